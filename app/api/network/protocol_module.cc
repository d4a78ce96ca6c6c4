#include "app/api/network/protocol_module.h"

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include <memory>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/network/registered_names.h"
#include "app/host/application_object.h"
#include "app/services/partitions/browsing_context_base.h"
#include "base/callback/bind.h"
#include "base/process/command_line.h"
#include "base/tasks/post_task_with_reply.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/url/scheme_registry.h"

namespace app {

const ScriptClassTag PartitionHandlerObject::kScriptClass = {"PartitionHandlerObject", nullptr};

namespace {

using Kind = ScriptSchemeHandler::Kind;

const char kClassTemplateKey = 0;

// The member names, in installation order.
constexpr char kSetSharedNameListName[] = "setStandardSchemesForProcess";
constexpr char kRegisterNames[][24] = {"handleSchemeWithFile", "handleSchemeWithBuffer",
                                       "handleSchemeWithString", "handleSchemeWithHttp",
                                       "handleSchemeWithStream"};
constexpr char kUnregisterName[] = "clearSchemeHandler";
constexpr char kIsHandledName[] = "isSchemeSupported";
constexpr char kInterceptNames[][24] = {"interceptSchemeAsFile", "interceptSchemeAsBuffer",
                                        "interceptSchemeAsString", "interceptSchemeAsHttp",
                                        "interceptSchemeAsStream"};
constexpr char kRestoreName[] = "stopSchemeIntercept";
// The module's functions.
constexpr char kRegisterNamesWithRuntimeName[] = "declareSchemesToRuntime";
constexpr char kGetRegisteredNamesName[] = "getDeclaredSchemes";

// The handler kinds in member order (buffer, text, file, fetch, stream).
constexpr Kind kMemberKinds[] = {Kind::kBuffer, Kind::kText, Kind::kFile, Kind::kFetch,
                                 Kind::kStream};

// The flag standard schemes are declared with.
constexpr int32_t kStandardSchemeFlag = 1;

const BuiltinModuleRecord kProtocolModuleRecord = {ProtocolModule::kModuleName,
                                                   &ProtocolModule::Initialize};

// Network thread: the scheme registry of the getter's request context, made when it has none.
RequestJobFactory* RegistryOf(runtime_base::LazyRequestContextGetter* getter) {
  runtime_base::RequestContext* context = getter->GetContext();
  if (context->job_factory() == nullptr) {
    context->set_job_factory(std::make_unique<RequestJobFactory>(context));
  }
  return dynamic_cast<RequestJobFactory*>(context->job_factory());
}

base::RefPtr<base::TaskRunner> FileRunner() {
  return runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService);
}

int32_t RegisterHandlerTask(base::RefPtr<runtime_base::LazyRequestContextGetter> getter, Kind kind,
                            std::string name, base::RefPtr<ScriptFunctionHolder> handler) {
  RequestJobFactory* registry = RegistryOf(getter.get());
  if (registry == nullptr) return kHandlerRefused;
  if (registry->HandlesScheme(name)) return kHandlerAlreadyHandled;
  bool stored = registry->SetSchemeHandler(
      name, std::make_unique<ScriptSchemeHandler>(kind, std::move(handler), FileRunner()));
  return stored ? kHandlerOk : kHandlerRefused;
}

int32_t InterceptHandlerTask(base::RefPtr<runtime_base::LazyRequestContextGetter> getter, Kind kind,
                             std::string name, base::RefPtr<ScriptFunctionHolder> handler) {
  RequestJobFactory* registry = RegistryOf(getter.get());
  if (registry == nullptr) return kHandlerRefused;
  if (!registry->HandlesScheme(name)) return kHandlerNotHandled;
  if (!registry->HasHandler(name)) return kHandlerRefused;
  bool stored = registry->OverrideSchemeHandler(
      name, std::make_unique<ScriptSchemeHandler>(kind, std::move(handler), FileRunner()));
  return stored ? kHandlerOk : kHandlerAlreadyIntercepted;
}

int32_t UnregisterHandlerTask(base::RefPtr<runtime_base::LazyRequestContextGetter> getter,
                              std::string name) {
  RequestJobFactory* registry = RegistryOf(getter.get());
  if (registry == nullptr || !registry->HasHandler(name)) return kHandlerNotHandled;
  registry->SetSchemeHandler(name, nullptr);
  return kHandlerOk;
}

int32_t RestoreHandlerTask(base::RefPtr<runtime_base::LazyRequestContextGetter> getter,
                           std::string name) {
  RequestJobFactory* registry = RegistryOf(getter.get());
  if (registry == nullptr || !registry->RestoreSchemeHandler(name)) return kHandlerNotIntercepted;
  return kHandlerOk;
}

bool IsHandledTask(base::RefPtr<runtime_base::LazyRequestContextGetter> getter, std::string name) {
  RequestJobFactory* registry = RegistryOf(getter.get());
  return registry != nullptr && registry->HandlesScheme(name);
}

// Posts `task` to the network thread; `reply` gets its result back on this thread.
template <typename R>
void PostToNetworkWithReply(base::Callback<R()> task, base::Callback<void(R)> reply) {
  auto result = std::make_shared<R>();
  base::RefPtr<base::TaskRunner> network =
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadIo);
  if (network == nullptr) return;
  base::PostTaskWithReply(
      network.get(), KILN_FROM_HERE,
      base::BindOnce(
          [](base::Callback<R()> task, std::shared_ptr<R> result) { *result = task.RunOnce(); },
          std::move(task), result),
      base::BindOnce(
          [](base::Callback<void(R)> reply, std::shared_ptr<R> result) { reply.RunOnce(*result); },
          std::move(reply), result));
}

// The optional completion: the next argument when it is a function.
base::RefPtr<ScriptFunctionHolder> ReadCompletion(ArgumentCursor* cursor) {
  if (!cursor->HasNext()) return nullptr;
  v8::Local<v8::Value> next = cursor->PeekNext();
  if (!next->IsFunction()) return nullptr;
  cursor->Advance();
  return ScriptFunctionHolder::Create(cursor->isolate(), next.As<v8::Function>());
}

void CallWith(const base::RefPtr<ScriptFunctionHolder>& function, v8::Local<v8::Value> value) {
  v8::Isolate* isolate = function->isolate();
  CallHeldFunction(isolate, *function, 1, &value);
}

void ReplyWithBoolean(base::RefPtr<ScriptFunctionHolder> callback, bool value) {
  v8::Isolate* isolate = callback->isolate();
  v8::HandleScope scope(isolate);
  CallWith(callback, v8::Boolean::New(isolate, value));
}

void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  class_template->SetClassName(MakeScriptString(isolate, PartitionHandlerObject::kClassName));
  v8::Local<v8::ObjectTemplate> prototype = class_template->PrototypeTemplate();
  auto add = [&](const char* name, v8::Local<v8::FunctionTemplate> member) {
    prototype->Set(MakeScriptString(isolate, name), member);
  };
  using Object = PartitionHandlerObject;
  add(kSetSharedNameListName,
      CreateMemberTemplate(isolate, BindMethod(&Object::SetSharedNameList)));
  for (size_t i = 0; i < std::size(kMemberKinds); ++i) {
    Kind kind = kMemberKinds[i];
    add(kRegisterNames[static_cast<int>(kind)],
        CreateMemberTemplate(isolate, base::BindRepeating(
                                          [](Kind kind, Object* self, const std::string& name,
                                             const base::RefPtr<ScriptFunctionHolder>& handler,
                                             ArgumentCursor* cursor) {
                                            self->RegisterHandler(kind, name, handler, cursor);
                                          },
                                          kind)));
  }
  add(kUnregisterName, CreateMemberTemplate(isolate, BindMethod(&Object::UnregisterHandler)));
  add(kIsHandledName, CreateMemberTemplate(isolate, BindMethod(&Object::IsHandled)));
  for (size_t i = 0; i < std::size(kMemberKinds); ++i) {
    Kind kind = kMemberKinds[i];
    add(kInterceptNames[static_cast<int>(kind)],
        CreateMemberTemplate(isolate, base::BindRepeating(
                                          [](Kind kind, Object* self, const std::string& name,
                                             const base::RefPtr<ScriptFunctionHolder>& handler,
                                             ArgumentCursor* cursor) {
                                            self->InterceptHandler(kind, name, handler, cursor);
                                          },
                                          kind)));
  }
  add(kRestoreName, CreateMemberTemplate(isolate, BindMethod(&Object::RestoreHandler)));
}

v8::Local<v8::FunctionTemplate> ClassTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kClassTemplateKey, [&] {
    v8::Local<v8::FunctionTemplate> class_template = v8::FunctionTemplate::New(isolate);
    class_template->InstanceTemplate()->SetInternalFieldCount(1);
    BuildPrototype(isolate, class_template);
    return class_template;
  });
}

}  // namespace

const char* ResultCodeMessage(int32_t code) {
  switch (code) {
    case kHandlerOk:
      return "";
    case kHandlerRefused:
      return "The registry refused the scheme name.";
    case kHandlerAlreadyHandled:
      return "The scheme is already handled.";
    case kHandlerNotHandled:
      return "The scheme has no current handler.";
    case kHandlerAlreadyIntercepted:
      return "The scheme is already replaced.";
    case kHandlerNotIntercepted:
      return "The scheme has no replaced handler.";
    default:
      return "Unknown failure.";
  }
}

PartitionHandlerObject::PartitionHandlerObject(
    base::RefPtr<runtime_base::LazyRequestContextGetter> getter)
    : RegisteredScriptObject(&kScriptClass), getter_(std::move(getter)) {}

PartitionHandlerObject::~PartitionHandlerObject() {
  // The registry drops the script handlers this object's partition put there; the task keeps
  // the getter alive until it ran.
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(
          [](base::RefPtr<runtime_base::LazyRequestContextGetter> getter) {
            if (RequestJobFactory* registry = RegistryOf(getter.get())) {
              registry->RemoveHandlersWhere([](const SchemeHandler& handler) {
                return dynamic_cast<const ScriptSchemeHandler*>(&handler) != nullptr;
              });
            }
          },
          getter_));
  weak_links_.Invalidate();
}

void PartitionHandlerObject::SetSharedNameList(const std::vector<std::string>& names) {
  SetSharedNameListText(JoinNameList(names));
}

void PartitionHandlerObject::RegisterHandler(Kind kind, const std::string& name,
                                             const base::RefPtr<ScriptFunctionHolder>& handler,
                                             ArgumentCursor* cursor) {
  PostWithCodeReply(base::BindOnce(&RegisterHandlerTask, getter_, kind, name, handler), cursor);
}

void PartitionHandlerObject::UnregisterHandler(const std::string& name, ArgumentCursor* cursor) {
  PostWithCodeReply(base::BindOnce(&UnregisterHandlerTask, getter_, name), cursor);
}

void PartitionHandlerObject::IsHandled(const std::string& name,
                                       const base::RefPtr<ScriptFunctionHolder>& callback) {
  // The answer goes to the script function itself, so it arrives even when this object is gone.
  PostToNetworkWithReply<bool>(base::BindOnce(&IsHandledTask, getter_, name),
                               base::BindOnce(&ReplyWithBoolean, callback));
}

void PartitionHandlerObject::InterceptHandler(Kind kind, const std::string& name,
                                              const base::RefPtr<ScriptFunctionHolder>& handler,
                                              ArgumentCursor* cursor) {
  PostWithCodeReply(base::BindOnce(&InterceptHandlerTask, getter_, kind, name, handler), cursor);
}

void PartitionHandlerObject::RestoreHandler(const std::string& name, ArgumentCursor* cursor) {
  PostWithCodeReply(base::BindOnce(&RestoreHandlerTask, getter_, name), cursor);
}

void PartitionHandlerObject::PostWithCodeReply(base::Callback<int32_t()> task,
                                               ArgumentCursor* cursor) {
  base::RefPtr<ScriptFunctionHolder> completion = ReadCompletion(cursor);
  PostToNetworkWithReply<int32_t>(std::move(task),
                                  base::BindOnce(&PartitionHandlerObject::ReplyWithResultCode,
                                                 weak_links_.GetWeakLink(), std::move(completion)));
}

void PartitionHandlerObject::ReplyWithResultCode(base::RefPtr<ScriptFunctionHolder> completion,
                                                 int32_t code) {
  if (completion == nullptr) return;
  v8::Isolate* isolate = completion->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> value = code == kHandlerOk
                                   ? v8::Local<v8::Value>(v8::Null(isolate))
                                   : MakeErrorKindB(isolate, ResultCodeMessage(code));
  CallWith(completion, value);
}

std::pair<v8::Local<v8::Object>, PartitionHandlerObject*> CreatePartitionHandlerObject(
    v8::Isolate* isolate, BrowsingContextBase* session) {
  auto* object = new PartitionHandlerObject(session->request_context_getter());
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> constructor;
  v8::Local<v8::Object> wrapper;
  if (!ClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor) ||
      !constructor->NewInstance(context).ToLocal(&wrapper)) {
    delete object;
    return {};
  }
  object->AttachWrapper(isolate, wrapper);
  return {wrapper, object};
}

void ProtocolModule::Register() { RegisterBuiltinModule(&kProtocolModuleRecord); }

void ProtocolModule::Initialize(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                v8::Local<v8::Context> context) {
  SetModuleFunction(context, exports, kRegisterNamesWithRuntimeName,
                    &ProtocolModule::RegisterNamesWithRuntime);
  SetModuleFunction(context, exports, kGetRegisteredNamesName, &ProtocolModule::GetRegisteredNames);
}

void ProtocolModule::RegisterNamesWithRuntime(v8::Isolate* isolate,
                                              const std::vector<std::string>& names,
                                              ArgumentCursor* cursor) {
  ApplicationObject* application = ApplicationObject::Current();
  if (application != nullptr && application->launched()) {
    ThrowErrorKindB(isolate, kTooLateMessage);
    return;
  }
  SetRegisteredNameList(names);
  bool secure = false;
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
  } else if (v8::Local<v8::Value> next = cursor->PeekNext();
             next->IsObject() && !next->IsFunction()) {
    cursor->Advance();
    ScriptDictionary(isolate, next.As<v8::Object>()).GetBoolean(kSecureOptionKey, &secure);
  }
  runtime_base::SchemeRegistry* registry = runtime_base::SchemeRegistry::Get();
  for (const std::string& name : names) {
    registry->AddStandardScheme(name, kStandardSchemeFlag);
    if (secure) registry->AddSecureScheme(name);
    registry->AddFetchableScheme(name);
  }
  base::CommandLine* line = base::CommandLine::MutableProcessInstance();
  if (line == nullptr) return;
  std::string joined = JoinNameList(names);
  line->AddSwitchAscii(kDeclaredSchemesSwitch, joined);
  if (secure) line->AddSwitchAscii(kSecureSchemesSwitch, joined);
}

std::vector<std::string> ProtocolModule::GetRegisteredNames() { return RegisteredNameList(); }

}  // namespace app
