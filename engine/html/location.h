// Location: the location object of a window, as far as cross-origin checks need it: the
// "Location" interface, reachable across origins like the window itself, so that every access to
// it from another window asks its own access check, with `href` answering the document's URL.
//
//   engine::Location* location = window->location();   // made on first use, one per window
//   engine::SetLocationAccessCheck(&engine::AllowAccessToWindowHolder);   // at start-up
//
// This is the least real location: it reads the URL and navigates nowhere. The window layer's
// location object (its URL parts, assignment and navigation, ancestor origins) replaces it.
// Lives on the collected heap of its window's thread; the window holds it.

#ifndef ENGINE_HTML_LOCATION_H_
#define ENGINE_HTML_LOCATION_H_

#include <v8.h>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class WindowObject;
class ScriptWorld;

class Location final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  explicit Location(WindowObject* window) : window_(window) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // The window the location belongs to.
  WindowObject* window() const { return window_; }

 private:
  WindowObject* window_;
};

// The interface template of locations for `world`'s class (made and cached on first use).
v8::Local<v8::FunctionTemplate> LocationInterfaceTemplate(v8::Isolate* isolate,
                                                          const ScriptWorld& world);

// The check of script in `accessing` reaching the location `target` when their contexts'
// security tokens differ. The frame layer installs its cross-origin check; without one nothing
// passes. Set once at start-up, before the first window context.
using LocationAccessCheck = bool (*)(WindowObject* accessing, const Location* target);
void SetLocationAccessCheck(LocationAccessCheck check);

}  // namespace engine

#endif  // ENGINE_HTML_LOCATION_H_
