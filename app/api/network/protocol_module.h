// PartitionHandlerObject: the script object through which a partition's scripts register,
// intercept, remove and query the handlers of named schemes of the partition's session; and
// ProtocolModule, the module through which the application declares its schemes to the runtime
// before it is ready.
//
//   auto [wrapper, object] = app::CreatePartitionHandlerObject(isolate, session);
//   // in script:
//   handlers.handleSchemeWithString('app', (request, answer) => answer('hi'), (error) => {});
//   handlers.interceptSchemeAsFile('file', handler, done);   // in front of the built-in one
//   handlers.stopSchemeIntercept('file', done);
//   const schemes = process._linkedBinding('schemes');
//   schemes.declareSchemesToRuntime(['app'], {secure: true});   // before the application is ready
//
// Every operation is posted to the network thread (host thread 6), where the session's scheme
// registry lives, and its result comes back on the main thread as a call of the optional
// completion function: null for success, an error (kind B) with the text of the result code
// otherwise. A reply that arrives after the object died does nothing; the answer of
// isSchemeSupported always arrives. When the object dies, the handlers of script functions it
// put into the registry are removed there; where one had intercepted a handler, that handler
// comes back (the built-in schemes keep working).
//
// The object holds a counted reference to the session's request-context getter; every posted
// task holds its own, so the registry outlives pending work. Script values never reach the
// network thread: functions travel as ScriptFunctionHolders. Main thread only.

#ifndef APP_API_NETWORK_PROTOCOL_MODULE_H_
#define APP_API_NETWORK_PROTOCOL_MODULE_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/registered_script_object.h"
#include "app/api/binding/script_function_holder.h"
#include "app/api/network/request_job_factory.h"
#include "base/memory/weak_link.h"
#include "runtime_base/loader/request_context_getter.h"

namespace app {

class BrowsingContextBase;

// The results of the handler operations.
enum HandlerResultCode : int32_t {
  kHandlerOk = 0,
  // Register: a handler is there already; intercept: the name has no handler of the registry.
  kHandlerRefused = 1,
  kHandlerAlreadyHandled = 2,
  // Intercept: nothing handles the name; unregister: the name has no handler of the registry.
  kHandlerNotHandled = 3,
  kHandlerAlreadyIntercepted = 4,
  kHandlerNotIntercepted = 5,
};

// The error text of a result code (a fixed text for codes it does not know).
const char* ResultCodeMessage(int32_t code);

class PartitionHandlerObject final : public RegisteredScriptObject<PartitionHandlerObject> {
 public:
  static const ScriptClassTag kScriptClass;
  static constexpr char kClassName[] = "Handlers";

  ~PartitionHandlerObject() override;

  // The members, in installation order.
  void SetSharedNameList(const std::vector<std::string>& names);
  void RegisterHandler(ScriptSchemeHandler::Kind kind, const std::string& name,
                       const base::RefPtr<ScriptFunctionHolder>& handler, ArgumentCursor* cursor);
  void UnregisterHandler(const std::string& name, ArgumentCursor* cursor);
  void IsHandled(const std::string& name, const base::RefPtr<ScriptFunctionHolder>& callback);
  void InterceptHandler(ScriptSchemeHandler::Kind kind, const std::string& name,
                        const base::RefPtr<ScriptFunctionHolder>& handler, ArgumentCursor* cursor);
  void RestoreHandler(const std::string& name, ArgumentCursor* cursor);

  const base::RefPtr<runtime_base::LazyRequestContextGetter>& getter() const { return getter_; }

 private:
  friend std::pair<v8::Local<v8::Object>, PartitionHandlerObject*> CreatePartitionHandlerObject(
      v8::Isolate* isolate, BrowsingContextBase* session);

  explicit PartitionHandlerObject(base::RefPtr<runtime_base::LazyRequestContextGetter> getter);

  // Posts `task` (network thread, answering a result code) and replies through the completion.
  void PostWithCodeReply(base::Callback<int32_t()> task, ArgumentCursor* cursor);
  void ReplyWithResultCode(base::RefPtr<ScriptFunctionHolder> completion, int32_t code);

  base::RefPtr<runtime_base::LazyRequestContextGetter> getter_;
  base::WeakLinkIssuerFor<PartitionHandlerObject> weak_links_{this};
};

// Makes the handler object of a session and its wrapper (in the current context); an empty
// wrapper and null when the engine could not make one (the object is then deleted).
std::pair<v8::Local<v8::Object>, PartitionHandlerObject*> CreatePartitionHandlerObject(
    v8::Isolate* isolate, BrowsingContextBase* session);

struct ProtocolModule {
  static constexpr char kModuleName[] = "schemes";
  // The option key of declareSchemesToRuntime that makes the names secure as well.
  static constexpr char kSecureOptionKey[] = "secure";
  // The switches child processes inherit: the declared names, and the secure ones.
  static constexpr char kDeclaredSchemesSwitch[] = "declared-schemes";
  static constexpr char kSecureSchemesSwitch[] = "secure-schemes";
  static constexpr char kTooLateMessage[] =
      "Schemes can only be declared before the application has become ready.";

  static void Register();
  static void Initialize(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                         v8::Local<v8::Context> context);
  // Throws (kind B) once the application is ready; else declares the names.
  static void RegisterNamesWithRuntime(v8::Isolate* isolate, const std::vector<std::string>& names,
                                       ArgumentCursor* cursor);
  static std::vector<std::string> GetRegisteredNames();
};

}  // namespace app

#endif  // APP_API_NETWORK_PROTOCOL_MODULE_H_
