// Location: the location object of a window: the "Location" interface, reachable across origins
// like the window itself (every access from another window asks its own access check), with its
// URL parts, its ancestor origins and the changes that navigate the window's frame.
//
//   engine::Location* location = window->GetLocationLikeMember();  // made once per window
//   location->SetHash(current, entered, hash, &errors);  // the same fragment navigates nowhere
//   engine::SetLocationAccessCheck(&engine::AllowAccessToWindowHolder);   // at start-up
//
// Every change ends in SetLocation: the URL text is resolved against the entered window's
// document and the location's frame is asked to navigate on behalf of the current window's
// document. A change from a window that may not reach the location's frame, or to a URL that
// does not resolve, is reported into the caller's error state (a security error; a syntax error,
// code 10) when one is given and is otherwise dropped without a word. A window without a frame
// changes nothing. Lives on the collected heap of its window's thread; the window holds it.

#ifndef ENGINE_HTML_LOCATION_H_
#define ENGINE_HTML_LOCATION_H_

#include <v8.h>

#include <string>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class StringList;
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

  // The URL of the window's document (empty without one).
  std::string Url() const;
  // A new list of the origins of the frame's ancestors, the nearest first, each as text; empty
  // for a window without a frame or a parent.
  StringList* AncestorOrigins() const;
  // The document's URL with its scheme replaced by `value` (up to its first ':'); a value that
  // makes no URL reports code 10 into `errors` (when given) and navigates nowhere.
  void SetProtocol(WindowObject* current, WindowObject* entered, const RefString& value,
                   BindingErrorState* errors);
  // The document's URL with its fragment replaced by `value` (a leading '#' dropped); the same
  // fragment as now navigates nowhere.
  void SetHash(WindowObject* current, WindowObject* entered, const RefString& value,
               BindingErrorState* errors);
  // The navigation behind every change (see above). `replace` replaces the current history
  // entry.
  void SetLocation(const std::string& url, WindowObject* current, WindowObject* entered,
                   BindingErrorState* errors, bool replace);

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
