// RequestContextOwner: the base of script-exposed objects that stand for a request context (a
// session's network state), so that a script can name the context a request should use by
// passing the object.
//
//   class Session : public app::RequestContextOwner {
//     base::RefPtr<runtime_base::RequestContextGetter> GetRequestContextGetter() override {
//       return getter_;
//     }
//   };
//   // script: answer({url: 'https://example.test/', session: someSession})
//   auto* owner = app::UnwrapScriptObject<app::RequestContextOwner>(isolate, value);
//
// Owned by its wrapper like every script-exposed object; GetRequestContextGetter is asked on the
// main thread and the getter it gives is then used on the network thread.

#ifndef APP_API_NETWORK_REQUEST_CONTEXT_OWNER_H_
#define APP_API_NETWORK_REQUEST_CONTEXT_OWNER_H_

#include "app/api/binding/script_exposed_object.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/request_context_getter.h"

namespace app {

class RequestContextOwner : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;

  // The getter of the context this object stands for; null when it has none (any more).
  virtual base::RefPtr<runtime_base::RequestContextGetter> GetRequestContextGetter() = 0;

 protected:
  explicit RequestContextOwner(const ScriptClassTag* class_tag) : ScriptExposedObject(class_tag) {}
};

}  // namespace app

#endif  // APP_API_NETWORK_REQUEST_CONTEXT_OWNER_H_
