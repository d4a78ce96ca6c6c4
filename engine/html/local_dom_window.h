// LocalDomWindow: the window object of a frame in this process, as far as its script contexts
// need it: the "Window" interface whose instance template is every window context's global
// template (its prototype chain ends in the named-properties object), the document it shows and
// the frame it belongs to. `window.document` answers from the global object's cached-document
// slot, which the window proxy fills; `window.location` gives the window's location object.
//
//   auto* window = engine::MakeGarbageCollected<engine::LocalDomWindow>(frame, document);
//   v8::Local<v8::FunctionTemplate> t = engine::WindowInterfaceTemplate(isolate, world);
//
// This is the least real window: it has no members beyond `document` and `location`, and no
// timers, events or history; console errors are kept as a list. The window layer's window object
// (its members, event target, console and policies) replaces it. Lives on the collected heap of the
// frame's thread.

#ifndef ENGINE_HTML_LOCAL_DOM_WINDOW_H_
#define ENGINE_HTML_LOCAL_DOM_WINDOW_H_

#include <v8.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/wrappable_object.h"

namespace engine {

class Document;
class LocalFrame;
class Location;
class ScriptWorld;

class LocalDomWindow : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  LocalDomWindow(LocalFrame* frame, Document* document) : frame_(frame), document_(document) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  LocalFrame* frame() const { return frame_; }
  Document* document() const { return document_; }
  // The window's location object, made on first use.
  Location* location();
  // Cuts the link to the frame when the frame drops the window.
  void DetachFrame() { frame_ = nullptr; }
  // True for a window whose document lives in this process.
  virtual bool IsLocalWindow() const { return true; }

  // The messages of a refused access from `accessing`: the one script sees, which names no
  // origin, and the detailed one for the console.
  std::string SanitizedCrossOriginAccessMessage(const LocalDomWindow* accessing) const;
  std::string CrossOriginAccessMessage(const LocalDomWindow* accessing) const;
  // Records a console error of this window (the console replaces the record).
  void AddConsoleError(std::string message) { console_errors_.push_back(std::move(message)); }
  const std::vector<std::string>& console_errors() const { return console_errors_; }

 private:
  LocalFrame* frame_;
  Document* document_;
  Location* location_ = nullptr;
  std::vector<std::string> console_errors_;
};

// The interface template of windows for `world`'s class (made and cached on first use).
v8::Local<v8::FunctionTemplate> WindowInterfaceTemplate(v8::Isolate* isolate,
                                                        const ScriptWorld& world);

// The check of script in `accessing` reaching `target` when their contexts' security tokens
// differ. The frame layer installs its cross-origin check; without one only windows whose
// documents have the same origin pass. Set once at start-up, before the first window context.
using WindowAccessCheck = bool (*)(LocalDomWindow* accessing, const LocalDomWindow* target);
void SetWindowAccessCheck(WindowAccessCheck check);

// The private key of the global object's cached-document slot.
v8::Local<v8::Private> CachedDocumentKey(v8::Isolate* isolate);

}  // namespace engine

#endif  // ENGINE_HTML_LOCAL_DOM_WINDOW_H_
