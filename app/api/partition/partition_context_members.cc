// The members of a partition object whose work happens on the network thread: they read their
// arguments here, post the work (app/api/partition/partition_request_tasks.h) with a reference of
// their own to the session's getter, and bring answers back to the main thread, where the script
// functions run.

#include <v8-context.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <utility>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/partition/partition_context.h"
#include "app/api/partition/partition_request_tasks.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

namespace {

using Holder = base::RefPtr<ScriptFunctionHolder>;

// Lookup configuration keys.
constexpr char kScriptUrlKey[] = "scriptUrl";
constexpr char kRulesKey[] = "proxyRules";
constexpr char kExceptionsKey[] = "proxyBypassHosts";
// Credential removal keys.
constexpr char kKindKey[] = "kind";
constexpr char kOriginKey[] = "origin";
constexpr char kRealmKey[] = "realm";
constexpr char kUserKey[] = "username";
constexpr char kSecretKey[] = "password";
constexpr char kSchemeKey[] = "scheme";
// Verify request keys.
constexpr char kHostKey[] = "hostname";
constexpr char kCertificateKey[] = "certificate";
constexpr char kVerdictKey[] = "verificationResult";
constexpr char kCodeKey[] = "errorCode";

void PostToNetwork(base::BoundCallback task) {
  runtime_base::PostTaskToThread(runtime_base::kHostThreadIo, KILN_FROM_HERE, std::move(task));
}

void PostToMain(base::BoundCallback task) {
  runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE, std::move(task));
}

// Replies that, run on the network thread, run the script's callback on the main thread.
template <typename... Args>
base::Callback<void(Args...)> OnMainThread(base::Callback<void(Args...)> callback) {
  if (!callback) return {};
  return base::BindRepeating(
      [](const base::Callback<void(Args...)>& callback, Args... args) {
        PostToMain(base::BindOnce([](const base::Callback<void(Args...)>& callback,
                                     const std::decay_t<Args>&... args) { callback.Run(args...); },
                                  callback, std::decay_t<Args>(args)...));
      },
      std::move(callback));
}

// An optional function(): a missing argument only marks the cursor, a value that is no function
// is ignored.
DoneReply OptionalDoneCallback(ArgumentCursor* cursor) {
  NoArgumentScriptCallback callback;
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    return {};
  }
  ScriptFunctionToWillShowCallback(cursor->isolate(), cursor->PeekNext(), &callback);
  cursor->Advance();
  return OnMainThread(std::move(callback));
}

bool ReadLookupConfigArgument(v8::Isolate* isolate, v8::Local<v8::Value> value,
                              runtime_base::LookupConfig* config) {
  runtime_base::ParsedUrl url;
  std::string rules;
  std::string exceptions;
  std::string text;
  if (value->IsString() && ScriptValueToUtf8String(value, &text)) {
    url = runtime_base::ParsedUrl(text);
  } else {
    if (!value->IsObject() || value->IsFunction()) return false;
    ScriptDictionary options(isolate, value.As<v8::Object>());
    options.GetUrl(kScriptUrlKey, &url);
    options.GetString(kRulesKey, &rules);
    options.GetString(kExceptionsKey, &exceptions);
  }
  if (!url.is_empty() && url.is_valid()) {
    config->SetUrl(std::move(url));
  } else {
    config->SetRules(std::move(rules));
    config->SetExceptions(std::move(exceptions));
  }
  return true;
}

bool ReadCredentialRemovalOptions(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  CredentialRemovalOptions* options) {
  if (!value->IsObject() || value->IsFunction()) return false;
  ScriptDictionary dictionary(isolate, value.As<v8::Object>());
  dictionary.GetString(kKindKey, &options->kind);
  dictionary.GetUrl(kOriginKey, &options->origin);
  dictionary.GetString(kRealmKey, &options->realm);
  dictionary.GetWideString(kUserKey, &options->user);
  dictionary.GetWideString(kSecretKey, &options->secret);
  std::string scheme;
  if (dictionary.GetString(kSchemeKey, &scheme)) options->scheme = ParseAuthSchemeName(scheme);
  return true;
}

// Main thread: sends `code` to the request context's result callback on the network thread.
void AnswerCertificateQuestion(const runtime_base::VerifyResultCallback& result, int32_t code) {
  if (!result) return;
  PostToNetwork(base::BindOnce(
      [](const runtime_base::VerifyResultCallback& result, int32_t code) { result.Run(code); },
      result, code));
}

// Main thread: hands one certificate question to the script function. Its answer function reads
// one integer and sends it to the request context's result callback on the network thread. A
// question no function can take is answered with the verifier's verdict, so the transfer that
// waits for it goes on.
void AskScriptAboutCertificate(v8::Isolate* isolate, const Holder& holder,
                               const runtime_base::VerifyRequest& request,
                               const runtime_base::VerifyResultCallback& result) {
  v8::HandleScope scope(isolate);
  v8::Local<v8::Function> function = holder->Get();
  v8::Local<v8::Context> context;
  if (function.IsEmpty() || !function->GetCreationContext().ToLocal(&context)) {
    return AnswerCertificateQuestion(result, runtime_base::kVerifyUseVerifierVerdict);
  }
  v8::Context::Scope context_scope(context);
  ScriptDictionary details = ScriptDictionary::Create(isolate);
  details.SetString(kHostKey, request.host);
  details.SetCertificate(kCertificateKey, request.certificate);
  details.SetString(kVerdictKey, request.verdict);
  details.SetValue(kCodeKey, v8::Integer::New(isolate, request.code));
  v8::Local<v8::Function> answer = WrapCallbackAsScriptFunction(
      context, base::BindRepeating(
                   [](const runtime_base::VerifyResultCallback& result, ArgumentCursor* cursor) {
                     if (!cursor->HasNext()) {
                       cursor->SetInsufficient();
                       cursor->ThrowError();
                       return;
                     }
                     v8::Local<v8::Value> value = cursor->PeekNext();
                     if (!value->IsInt32()) {
                       cursor->ThrowError();
                       return;
                     }
                     AnswerCertificateQuestion(result, value.As<v8::Int32>()->Value());
                   },
                   result));
  v8::Local<v8::Value> argv[] = {details.GetHandle(), answer};
  CallScriptFunction(isolate, function, function, 2, argv);
}

// The hook the request context runs on the network thread: the question goes to the main thread,
// since the handler is script.
// Main thread: asks the handler in `weak`, when it is still the partition's.
void AskCurrentVerifyHandler(v8::Isolate* isolate, const std::weak_ptr<Holder>& weak,
                             const runtime_base::VerifyRequest& request,
                             const runtime_base::VerifyResultCallback& result) {
  std::shared_ptr<Holder> holder = weak.lock();
  if (holder == nullptr || *holder == nullptr) {
    return AnswerCertificateQuestion(result, runtime_base::kVerifyUseVerifierVerdict);
  }
  AskScriptAboutCertificate(isolate, *holder, request, result);
}

// The network thread's hook: it holds only a weak link to the handler, which lives on the main
// thread, and posts each question there.
runtime_base::VerifyHook VerifyHookFor(v8::Isolate* isolate, std::weak_ptr<Holder> handler) {
  return base::BindRepeating(
      [](v8::Isolate* isolate, const std::weak_ptr<Holder>& handler,
         runtime_base::VerifyRequest request, runtime_base::VerifyResultCallback result) {
        PostToMain(base::BindOnce(&AskCurrentVerifyHandler, isolate, handler, std::move(request),
                                  std::move(result)));
      },
      isolate, std::move(handler));
}

}  // namespace

struct PartitionContext::VerifyHandlerBox {
  Holder holder;
};

void PartitionContext::InstallRequestThreadMembers(v8::Isolate* isolate,
                                                   v8::Local<v8::ObjectTemplate> prototype) {
  auto add = [&](const char* name, v8::Local<v8::FunctionTemplate> member) {
    prototype->Set(isolate, name, member);
  };
  add(kLookupForUrlName, CreateMemberTemplate(isolate, BindMethod(&PartitionContext::ResolveUrl)));
  add(kReadStoreStatisticName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::ReadStoreStatistic)));
  add(kRemoveAllStoreEntriesName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::RemoveAllStoreEntries)));
  add(kSetLookupConfigName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::SetLookupConfig)));
  add(kSetVerifyHandlerName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::SetCertificateVerifyHandler)));
  add(kClearContextCacheName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::ClearContextCache)));
  add(kRemoveCredentialsName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::RemoveCredentials)));
  add(kSetAuthSettingsTextName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::SetAuthSettingsText)));
  add(kSetClientTextName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::SetClientText)));
  add(kReadBlobBytesName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::ReadBlobBytes)));
}

void PartitionContext::ResolveUrl(runtime_base::ParsedUrl url, const Holder& callback) {
  TextScriptCallback reply;
  HoldScriptFunctionAsTextCallback(callback->isolate(), callback->Get(), &reply);
  PostToNetwork(base::BindOnce(&LookupOnRequestThread,
                               RequestGetter(backend()->request_context_getter()), std::move(url),
                               OnMainThread(std::move(reply))));
}

void PartitionContext::ReadStoreStatistic(const Holder& callback) {
  IntegerScriptCallback reply;
  HoldScriptFunctionAsIntegerCallback(callback->isolate(), callback->Get(), &reply);
  PostToNetwork(base::BindOnce(&OpenStoreForOperation,
                               RequestGetter(backend()->request_context_getter()),
                               StoreOperation::kReadStatistic, OnMainThread(std::move(reply))));
}

void PartitionContext::RemoveAllStoreEntries(const Holder& callback) {
  IntegerScriptCallback reply;
  HoldScriptFunctionAsIntegerCallback(callback->isolate(), callback->Get(), &reply);
  PostToNetwork(base::BindOnce(&OpenStoreForOperation,
                               RequestGetter(backend()->request_context_getter()),
                               StoreOperation::kRemoveAll, OnMainThread(std::move(reply))));
}

void PartitionContext::SetLookupConfig(ArgumentCursor* cursor) {
  runtime_base::LookupConfig config = runtime_base::LookupConfig::Create();
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    cursor->ThrowError();
    return;
  }
  if (!ReadLookupConfigArgument(cursor->isolate(), cursor->PeekNext(), &config)) {
    cursor->ThrowError();
    return;
  }
  cursor->Advance();
  NoArgumentScriptCallback done;
  if (!cursor->HasNext()) cursor->SetInsufficient();
  if (!cursor->HasNext() ||
      !ScriptFunctionToWillShowCallback(cursor->isolate(), cursor->PeekNext(), &done)) {
    cursor->ThrowError();
    return;
  }
  PostToNetwork(base::BindOnce(&ApplyLookupConfig,
                               RequestGetter(backend()->request_context_getter()),
                               std::move(config), OnMainThread(std::move(done))));
}

void PartitionContext::SetCertificateVerifyHandler(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  v8::Local<v8::Value> value = cursor->HasNext() ? cursor->PeekNext() : v8::Local<v8::Value>();
  runtime_base::VerifyHook hook;
  if (value.IsEmpty() || (!value->IsNull() && !value->IsFunction())) {
    ThrowErrorKindB(isolate, kVerifyHandlerMessage);
    return;
  }
  verify_handler_.reset();  // a handler replaced or removed goes here, on the main thread
  if (value->IsFunction()) {
    verify_handler_ = std::make_shared<VerifyHandlerBox>();
    verify_handler_->holder = ScriptFunctionHolder::Create(isolate, value.As<v8::Function>());
    hook =
        VerifyHookFor(isolate, std::shared_ptr<Holder>(verify_handler_, &verify_handler_->holder));
  }
  PostToNetwork(base::BindOnce(&SetVerifyHook, RequestGetter(backend()->request_context_getter()),
                               std::move(hook)));
}

void PartitionContext::ClearContextCache(ArgumentCursor* cursor) {
  PostToNetwork(base::BindOnce(&ClearCacheOnRequestThread,
                               RequestGetter(backend()->request_context_getter()),
                               OptionalDoneCallback(cursor)));
}

void PartitionContext::RemoveCredentials(ArgumentCursor* cursor) {
  CredentialRemovalOptions options;
  if (!cursor->HasNext() ||
      !ReadCredentialRemovalOptions(cursor->isolate(), cursor->PeekNext(), &options)) {
    ThrowErrorKindB(cursor->isolate(), kRemovalOptionsMessage);
    return;
  }
  cursor->Advance();
  DoneReply reply = OptionalDoneCallback(cursor);
  PostToNetwork(base::BindOnce(&RemoveCredentialsOnRequestThread,
                               RequestGetter(backend()->request_context_getter()),
                               std::move(options), std::move(reply)));
}

void PartitionContext::SetAuthSettingsText(const std::string& text) {
  PostToNetwork(base::BindOnce(&SetAuthTextOnRequestThread,
                               RequestGetter(backend()->request_context_getter()), text));
}

void PartitionContext::SetClientText(const std::string& text, ArgumentCursor* cursor) {
  backend()->SetUserAgent(text);
  std::string languages;
  if (!cursor->HasNext() || !cursor->PeekNext()->IsString() ||
      !ScriptValueToUtf8String(cursor->PeekNext(), &languages)) {
    languages = kDefaultLanguages;
  }
  // The task holds its own reference to the getter, so the context outlives the task.
  PostToNetwork(base::BindOnce(&ApplyClientSettings,
                               RequestGetter(backend()->request_context_getter()),
                               std::move(languages), text));
}

void PartitionContext::ReadBlobBytes(const std::string& id, v8::Local<v8::Value> callback) {
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  if (!callback->IsFunction()) return;
  auto holder = ScriptFunctionHolder::Create(isolate, callback.As<v8::Function>());
  BlobCompletion completion = base::BindRepeating(
      [](const Holder& holder, v8::Local<v8::Value> value) {
        v8::Local<v8::Function> function = holder->Get();
        if (function.IsEmpty()) return;
        v8::Local<v8::Value> argv[] = {value};
        CallScriptFunction(holder->isolate(), function, function, 1, argv);
      },
      std::move(holder));
  PostToNetwork(base::BindOnce(&ReadBlobOnNetworkThread, backend()->GetBlobReadContexts(), id,
                               std::move(completion)));
}

}  // namespace app
