// History: the window's session history as script sees it ("History": length, state,
// scrollRestoration, go, back, forward, pushState, replaceState). The entries are the frame's
// (SessionHistory, reached through the frame hooks); pushState and replaceState add or replace an
// entry of the current document and change the document's URL without loading anything, and a
// traversal to an entry of the same document (go, back, forward) runs on a task of its own that
// moves the document to the entry's URL and fires popstate with the entry's state (and
// hashchange when the fragment changed). A traversal to an entry of another document asks the
// frame to load that entry's URL.
//
//   History* history = window->GetHistory();
//   history->StateObjectAdded(state, title, url, kScrollRestorationAuto, kFrameLoadStandard,
//                             &errors);   // a security error for a URL of another origin
//   history->Go(current_window, -1);      // back, on a task
//
// Script reads the state back once per change, so `history.state === history.state` until a new
// state is set, and a pop-state event carrying the current entry's state shares that object. A
// window without a frame (or a detached one) has no entries: length 0, state null, and the
// operations do nothing. Collected; main thread only.

#ifndef ENGINE_HTML_HISTORY_H_
#define ENGINE_HTML_HISTORY_H_

#include <v8.h>

#include <string>
#include <utility>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/ref_string.h"
#include "engine/html/frame_load_types.h"
#include "engine/html/session_history.h"

namespace runtime_base {
class ParsedUrl;
class SecurityOrigin;
}  // namespace runtime_base

namespace engine {

class BindingErrorState;
class ScriptWorld;
class WindowObject;

class History final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The history of `window` (may be null: a history of no window).
  explicit History(WindowObject* window = nullptr) : window_(window) {}
  static History* Construct(WindowObject* window);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // The frame's session history; null without a frame (a detached window included).
  SessionHistory* Session() const;

  // The serialized state of the current entry (null: none).
  ClonedValueData* current_entry_state() const;
  // Sets the current entry's state (the window's own when it has no session).
  void SetCurrentEntryState(PlainRefPointer<ClonedValueData> state);
  // The current entry's state, now remembered as the last one handed out.
  ClonedValueData* State();
  // True when the current entry's state is not the one script was last given.
  bool IsStateChanged() const { return current_entry_state() != last_state_requested_.get(); }
  void MarkStateHandedOut() {
    last_state_requested_ = PlainRefPointer<ClonedValueData>(current_entry_state());
  }

  // The number of entries (0 without a session).
  int32_t Length() const;
  // kScrollRestorationAuto or kScrollRestorationManual of the current entry.
  int32_t ScrollRestoration() const;
  // "manual" (exactly) makes the current entry's mode manual, any other text auto.
  void SetScrollRestoration(const RefString& value);
  // Traverses by `delta` entries for script of `current` (the window of the calling context);
  // 0 reloads the frame.
  void Go(WindowObject* current, int32_t delta);
  // pushState and replaceState: `url` null keeps the document's URL, empty gives the base URL,
  // else it is resolved against the base URL. The title is not used.
  void StateObjectAdded(PlainRefPointer<ClonedValueData> data, const RefString& title,
                        const RefString& url, int32_t scroll_restoration, int32_t frame_load_type,
                        BindingErrorState* errors);
  // Whether a document of `origin` at `document_url` may change its URL to `url` without a load.
  static bool CanChangeToUrl(const runtime_base::ParsedUrl& url,
                             const runtime_base::SecurityOrigin& origin,
                             const runtime_base::ParsedUrl& document_url);

 private:
  // Runs the traversal to `index` (from a task): same document, or the frame loads the other.
  void TraverseTo(int32_t index);

  WindowObject* window_;
  // The state of a window without a session (set by SetCurrentEntryState).
  PlainRefPointer<ClonedValueData> own_state_;
  // The state last handed out to script (compared only).
  PlainRefPointer<ClonedValueData> last_state_requested_;
};

// The private key under which the history's script object keeps the state it handed out.
v8::Local<v8::Private> HistoryStateKey(v8::Isolate* isolate);

}  // namespace engine

#endif  // ENGINE_HTML_HISTORY_H_
