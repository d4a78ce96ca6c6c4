// FontFaceSet: the document's set of font faces as scripts see it (document.fonts): the faces
// scripts added, besides those its style sheets define; which faces are loading; the loading,
// loadingdone and loadingerror events; and the ready promise, settled once loading has finished
// and layout is up to date. Load and Check resolve a font string ("bold 12px Body") against the
// document's faces.
//
//   FontFaceSet* set = FontFaceSet::From(document);
//   set->Add(face);                        // a loading face starts the loading state
//   set->DidLayout();                      // the frame after each layout
//
// Events and the ready settlement run from one posted task (coalesced while one is queued),
// wait while the context is paused and while the document's view needs layout. Operations on a
// set whose document is not active are ignored. Collected; the document's thread only.

#ifndef ENGINE_CSS_CSSOM_FONT_FACE_SET_H_
#define ENGINE_CSS_CSSOM_FONT_FACE_SET_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/bindings/callbacks/promise_handle.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/css/cssom/font_face.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "runtime_base/fonts/font.h"

namespace engine {

class BindingErrorState;
class Document;
class FontFaceSet;
class PendingPromise;
class ScriptContextState;

// What the font set asks of the frame layer, installed at start-up. Without it a document has
// no view, so done events and ready never come.
struct FontFrameHooks {
  // Whether the document's frame has a view; `needs_layout` then says whether it needs layout.
  bool (*view_state)(Document& document, bool* needs_layout) = nullptr;
};
void SetFontFrameHooks(const FontFrameHooks* hooks);

// The ready promise's settlement in one script context, installed by the script binding on that
// context's first read of ready: each world sees the set through a wrapper of its own, so each
// context that reads ready has a promise and a settlement of its own.
class FontFaceSetReadySettlement {
 public:
  virtual ~FontFaceSetReadySettlement() = default;
  // Whether this settlement serves the context of `state`.
  virtual bool Serves(const ScriptContextState* state) const = 0;
  // False once its context is gone: the set then drops it.
  virtual bool IsLive() const = 0;
  // Settles the promise handed out with the set.
  virtual void Resolve(FontFaceSet* set) = 0;
  // Loading began again: the next read of ready gets a new pending promise.
  virtual void Reset() = 0;
  virtual void Trace(GcTracer*) const {}
};

// The loading, loadingdone and loadingerror events: a list of faces with the event.
class FontFaceSetLoadEvent final : public Event {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  static FontFaceSetLoadEvent* Create(const RefString& type, std::vector<FontFace*> faces);
  FontFaceSetLoadEvent(const RefString& type, std::vector<FontFace*> faces);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "FontFaceSetLoadEvent"; }
  const std::vector<FontFace*>& fontfaces() const { return faces_; }
  void Trace(GcTracer* tracer) const override;

 private:
  std::vector<FontFace*> faces_;
};

class FontFaceSet final : public EventTargetWithStore,
                          public LifecycleObserver,
                          public FontLoadCallback {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The document's set, made on first use; null for a document without a style record.
  static FontFaceSet* From(Document& document);
  // The document's set when one was made.
  static FontFaceSet* FromIfExists(Document& document);
  explicit FontFaceSet(Document* document);
  ~FontFaceSet() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "FontFaceSet"; }
  ExecutionContext* GetExecutionContext() const override { return context(); }

  // "loading" while loading, else "loaded".
  const char* Status() const { return is_loading_ ? "loading" : "loaded"; }
  bool is_loading() const { return is_loading_; }
  // Adds a script face (a face already in the set, or one a style sheet defines, changes
  // nothing); a loading face starts the loading state.
  FontFaceSet* Add(FontFace* face);
  // False for a face scripts did not add (style sheets' faces included).
  bool Delete(FontFace* face);
  // Removes every script face.
  void Clear();
  // Whether the face is a script face or one the document's style sheets define.
  bool Has(FontFace* face);
  bool IsCssConnectedFace(FontFace* face);
  // Has without bringing the active sheets up to date (safe inside layout).
  bool Contains(const FontFace* face) const;
  // The faces in iteration order: style sheets' faces in rule order, then script faces in the
  // order they were added (empty for an inactive document). A snapshot.
  std::vector<FontFace*> Faces();

  void AddToLoadingFonts(FontFace* face);
  void RemoveFromLoadingFonts(FontFace* face);
  // FontLoadCallback.
  void NotifyLoaded(FontFace* face) override;
  void NotifyError(FontFace* face) override;
  // The frame after layout: schedules the events and ready when loading has finished.
  void DidLayout();

  // Resolves `font` and gives the promise of a request for the matching faces' loads: resolved
  // with the faces once all loaded (at once with none), rejected with the first face error; a
  // font string that does not resolve rejects with a syntax error. Empty for an inactive
  // document.
  PromiseHandle Load(ScriptContextState* state, const RefString& font, const RefString& text);
  // Whether text in `font` can be drawn now without waiting for a load: false while a matching
  // face is not loaded, else whether some face or an installed family matches. A font string
  // that does not resolve is a syntax error on `errors`.
  bool Check(const RefString& font, const RefString& text, BindingErrorState* errors);

  // The ready settlement of the context of `state`, or null before that context read ready.
  FontFaceSetReadySettlement* ReadySettlementFor(const ScriptContextState* state) const;
  // Adds a context's ready settlement (dropping those whose context is gone), resolving it at
  // once when ready is already resolved.
  void AddReadySettlement(FontFaceSetReadySettlement* settlement);
  bool ready_resolved() const { return ready_resolved_; }

  void OnContextDestroyed() override;
  void OnContextResumed() override;
  bool HasPendingActivity() const override;
  void Trace(GcTracer* tracer) const override;

 private:
  bool IsContextActive() const;
  Document* document() const;
  void ScheduleEventsAndPromises();
  void HandleEventsAndPromises();
  void FireDoneEventIfPossible();

  Document* document_;
  std::vector<FontFace*> loading_;
  bool should_fire_loading_event_ = false;
  bool is_loading_ = false;
  bool ready_resolved_ = false;
  // One per script context that read ready, in the order they first read it.
  std::vector<FontFaceSetReadySettlement*> ready_settlements_;
  std::vector<FontFace*> loaded_faces_;
  std::vector<FontFace*> failed_faces_;
  std::vector<FontFace*> script_faces_;
  // The posted run: queued, and asked for while the context was paused.
  bool run_queued_ = false;
  bool run_when_unpaused_ = false;
  uint64_t run_generation_ = 0;
};

// Resolves a font string as the font shorthand would set it onto a 10px default: the families in
// order, and the size, weight and style as `document`'s style resolution computes them (em and
// keyword sizes included; without a document only px sizes count). False for an empty string,
// one that does not parse, and a CSS-wide keyword.
bool ResolveFontString(Document* document, const RefString& font,
                       runtime_base::FontDescription* out);

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_FONT_FACE_SET_H_
