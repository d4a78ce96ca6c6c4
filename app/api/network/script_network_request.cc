#include "app/api/network/script_network_request.h"

#include <node_buffer.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <utility>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/native_object_construction.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/network/request_records.h"
#include "base/callback/bind.h"
#include "base/text/utf_conversion.h"

namespace app {

const ScriptClassTag ScriptNetworkRequest::kScriptClass = {"NetworkRequest", nullptr};

namespace {

const char kRequestClassKey = 0;
NetworkPartitionResolver g_resolver = nullptr;

v8::Local<v8::Value> HeadersToScript(v8::Isolate* isolate, const NetworkResponseHead* head) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (head == nullptr) return v8::Object::New(isolate);
  std::unique_ptr<base::ValueDictionary> headers = ResponseHeadersToValue(head->headers());
  return ValueToScriptValue(ValueConverterOptions(), base::Value(std::move(*headers)), context);
}

// Members as the bound-method frame calls them: the receiver first.
struct Members {
  // sendChunk(chunk, last): the chunk is a runtime buffer (an empty one carries no bytes).
  static bool SendChunk(ScriptNetworkRequest* request, ArgumentCursor* cursor) {
    if (!cursor->HasNext()) {
      cursor->SetInsufficient();
      cursor->ThrowError();
      return false;
    }
    v8::Local<v8::Value> value = cursor->PeekNext();
    if (!node::Buffer::HasInstance(value)) {
      cursor->ThrowError();
      return false;
    }
    base::RefPtr<runtime_base::ByteBlock> chunk;
    size_t length = node::Buffer::Length(value);
    if (length > 0) {
      const char* data = node::Buffer::Data(value);
      if (data == nullptr) {
        cursor->ThrowError();
        return false;
      }
      chunk = base::MakeRefCounted<runtime_base::ByteBlock>(length);
      std::copy(data, data + length, chunk->data());
    }
    cursor->Advance();
    if (!cursor->HasNext()) {
      cursor->SetInsufficient();
      cursor->ThrowError();
      return false;
    }
    if (!cursor->PeekNext()->IsBoolean()) {
      cursor->ThrowError();
      return false;
    }
    bool last = cursor->PeekNext()->IsTrue();
    cursor->Advance();
    return request->SendChunk(std::move(chunk), last);
  }
  static void Abort(ScriptNetworkRequest* request) { request->Abort(); }
  static bool PutHeader(ScriptNetworkRequest* request, const std::string& name,
                        const std::string& value) {
    return request->PutHeader(name, value);
  }
  static void DropHeader(ScriptNetworkRequest* request, const std::string& name) {
    request->DropHeader(name);
  }
  static void UseChunkedUpload(ScriptNetworkRequest* request, bool on) {
    request->UseChunkedUpload(on);
  }
  static void ContinueRedirect(ScriptNetworkRequest* request) { request->ContinueRedirect(); }
  static void AddLoadFlags(ScriptNetworkRequest* request, int32_t flags) {
    request->AddLoadFlags(flags);
  }
  static bool NotStarted(ScriptNetworkRequest* request) { return request->request_state() == 0; }
  static bool BodyComplete(ScriptNetworkRequest* request) {
    return (request->request_state() & ScriptNetworkRequest::kBodyComplete) != 0;
  }
  static int32_t ResponseStatus(ScriptNetworkRequest* request) {
    return request->response_head() ? request->response_head()->headers().status_code() : -1;
  }
  static std::string ResponseStatusText(ScriptNetworkRequest* request) {
    return request->response_head() ? request->response_head()->headers().status_text()
                                    : std::string();
  }
  static v8::Local<v8::Value> ResponseHeaders(ScriptNetworkRequest* request, v8::Isolate* isolate) {
    return HeadersToScript(isolate, request->response_head().get());
  }
  static uint32_t VersionMajor(ScriptNetworkRequest* request) {
    return request->response_head() ? request->response_head()->version_word() >> 16 : 0;
  }
  static uint32_t VersionMinor(ScriptNetworkRequest* request) {
    return request->response_head() ? request->response_head()->version_word() & 0xffff : 0;
  }
};

template <typename Function>
void InstallMethod(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype, const char* name,
                   Function function) {
  prototype->Set(MakeScriptString(isolate, name),
                 CreateMemberTemplate(isolate, base::BindRepeating(function)));
}

template <typename Function>
void InstallGetter(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype, const char* name,
                   Function function) {
  prototype->SetAccessorProperty(MakeScriptString(isolate, name),
                                 CreateMemberTemplate(isolate, base::BindRepeating(function)));
}

void ConstructRequest(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArgumentCursor cursor(info);
  ConstructNativeObject(&ScriptNetworkRequest::Construct, &cursor);
}

v8::Local<v8::FunctionTemplate> MakeRequestClassTemplate(v8::Isolate* isolate) {
  v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &ConstructRequest);
  tmpl->InstanceTemplate()->SetInternalFieldCount(1);
  tmpl->SetClassName(MakeScriptString(isolate, ScriptNetworkRequest::kClassName));
  v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
  InstallCommonTemplateMembers(isolate, prototype);
  InstallMethod(isolate, prototype, "sendChunk", &Members::SendChunk);
  InstallMethod(isolate, prototype, "abortRequest", &Members::Abort);
  InstallMethod(isolate, prototype, "putHeader", &Members::PutHeader);
  InstallMethod(isolate, prototype, "dropHeader", &Members::DropHeader);
  InstallMethod(isolate, prototype, "useChunkedUpload", &Members::UseChunkedUpload);
  InstallMethod(isolate, prototype, "continueRedirect", &Members::ContinueRedirect);
  InstallMethod(isolate, prototype, "addLoadFlags", &Members::AddLoadFlags);
  InstallGetter(isolate, prototype, "notStarted", &Members::NotStarted);
  InstallGetter(isolate, prototype, "bodyComplete", &Members::BodyComplete);
  InstallGetter(isolate, prototype, "responseStatus", &Members::ResponseStatus);
  InstallGetter(isolate, prototype, "responseStatusText", &Members::ResponseStatusText);
  InstallGetter(isolate, prototype, "responseHeaders", &Members::ResponseHeaders);
  InstallGetter(isolate, prototype, "responseVersionMajor", &Members::VersionMajor);
  InstallGetter(isolate, prototype, "responseVersionMinor", &Members::VersionMinor);
  return tmpl;
}

}  // namespace

void SetNetworkPartitionResolver(NetworkPartitionResolver resolver) { g_resolver = resolver; }

v8::Local<v8::FunctionTemplate> ScriptNetworkRequest::GetClassTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kRequestClassKey,
                                                 [&] { return MakeRequestClassTemplate(isolate); });
}

ScriptNetworkRequest::ScriptNetworkRequest() : ScriptExposedObject(&kScriptClass) {}

ScriptNetworkRequest::~ScriptNetworkRequest() {
  if (backend_ != nullptr) backend_->Terminate();
  backend_ = nullptr;
  head_ = nullptr;
  pin_.Reset();
}

ScriptExposedObject* ScriptNetworkRequest::Construct(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  std::string method, url, policy, profile_name;
  v8::Local<v8::Value> profile = v8::Undefined(isolate);
  if (cursor->HasNext() && cursor->PeekNext()->IsObject()) {
    v8::Local<v8::Object> options = cursor->PeekNext().As<v8::Object>();
    cursor->Advance();
    ScriptDictionary dictionary(isolate, options);
    (void)dictionary.GetString("requestMethod", &method);
    (void)dictionary.GetString("targetUrl", &url);
    (void)dictionary.GetString("redirectPolicy", &policy);
    v8::Local<v8::Value> value;
    if (dictionary.GetValue("profile", &value)) profile = value;
    (void)dictionary.GetString("profileName", &profile_name);
  }
  auto* request = new ScriptNetworkRequest;
  request->AttachWrapper(isolate, cursor->info().This());
  BrowsingContextBase* partition =
      g_resolver == nullptr ? nullptr : g_resolver(isolate, profile, profile_name);
  if (partition != nullptr) {
    request->partition_ = BrowsingContextUse<BrowsingContextBase>(partition);
    request->backend_ = NativeNetworkRequest::Create(partition->request_context_getter(), method,
                                                     url, policy, request);
    if (request->backend_ == nullptr) request->partition_.reset();
  }
  return request;
}

void ScriptNetworkRequest::Pin() {
  if (!pin_.IsEmpty() || isolate() == nullptr) return;
  v8::HandleScope scope(isolate());
  v8::Local<v8::Object> wrapper = GetWrapper();
  if (!wrapper.IsEmpty()) pin_.Reset(isolate(), wrapper);
}

void ScriptNetworkRequest::RaiseChannelEvent(const char* method, bool flag, const char* name,
                                             int argc, v8::Local<v8::Value>* argv) {
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    std::vector<v8::Local<v8::Value>> values = {v8::Boolean::New(isolate, flag),
                                                MakeScriptString(isolate, name)};
    for (int i = 0; i < argc; ++i) values.push_back(argv[i]);
    (void)CallScriptFunction(isolate, GetWrapper(), method, static_cast<int>(values.size()),
                             values.data());
    return true;
  });
}

bool ScriptNetworkRequest::SendChunk(base::RefPtr<runtime_base::ByteBlock> chunk, bool last) {
  if ((request_state_ & (kBodyComplete | kAborted | kFailed | kClosed)) != 0) return false;
  if (request_state_ == 0) {
    request_state_ |= kStarted;
    Pin();
  }
  if (last) {
    request_state_ |= kBodyComplete;
    RaiseChannelEvent(kRequestChannelMethod, true, "bodySent", 0, nullptr);
  }
  if (backend_ == nullptr) {
    // A started request without a network side would stay pinned for ever: its last chunk
    // closes it.
    if (last) Close();
    return false;
  }
  return backend_->Write(std::move(chunk), last);
}

void ScriptNetworkRequest::Abort() {
  if ((request_state_ & (kAborted | kClosed)) != 0) return;
  request_state_ |= kAborted;
  if (backend_ != nullptr && (request_state_ & kStarted) != 0) backend_->Cancel();
  RaiseChannelEvent(kRequestChannelMethod, true, "aborted", 0, nullptr);
  if ((response_state_ & kResponseStarted) != 0 && (response_state_ & kResponseEnded) == 0) {
    RaiseChannelEvent(kResponseChannelMethod, true, "responseAborted", 0, nullptr);
  }
  Close();
}

void ScriptNetworkRequest::Close() {
  if ((request_state_ & kClosed) == 0) {
    request_state_ |= kClosed;
    if ((response_state_ & kResponseStarted) != 0) {
      RaiseChannelEvent(kResponseChannelMethod, true, "closed", 0, nullptr);
    }
    RaiseChannelEvent(kRequestChannelMethod, true, "closed", 0, nullptr);
  }
  pin_.Reset();
  if (backend_ != nullptr) {
    backend_->Terminate();
    backend_ = nullptr;
  }
  partition_.reset();
}

bool ScriptNetworkRequest::PutHeader(const std::string& name, const std::string& value) {
  if (request_state_ != 0) return false;
  if (!runtime_base::ResponseHeaders::IsToken(name) ||
      !runtime_base::ResponseHeaders::IsSafeHeaderText(value)) {
    return false;
  }
  if (backend_ != nullptr) (void)backend_->SetExtraHeader(name, value);
  return true;
}

void ScriptNetworkRequest::DropHeader(const std::string& name) {
  if (request_state_ == 0 && backend_ != nullptr) backend_->PostRemoveExtraHeader(name);
}

void ScriptNetworkRequest::UseChunkedUpload(bool on) {
  if (request_state_ == 0 && backend_ != nullptr) backend_->set_chunked_upload(on);
}

void ScriptNetworkRequest::ContinueRedirect() {
  if ((request_state_ & (kAborted | kClosed)) == 0 && backend_ != nullptr) {
    backend_->PostFollowRedirect();
  }
}

void ScriptNetworkRequest::AddLoadFlags(int32_t flags) {
  if (request_state_ == 0 && backend_ != nullptr) backend_->PostAddLoadFlags(flags);
}

void ScriptNetworkRequest::OnRedirectReceived(int32_t status_code, const std::string& new_method,
                                              const std::string& new_url,
                                              const base::RefPtr<NetworkResponseHead>& head) {
  if ((request_state_ & (kAborted | kClosed)) != 0 || backend_ == nullptr) return;
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    v8::Local<v8::Value> argv[] = {
        v8::Integer::New(isolate, status_code), MakeScriptString(isolate, new_method),
        MakeScriptString(isolate, new_url), HeadersToScript(isolate, head.get())};
    RaiseChannelEvent(kRequestChannelMethod, false, "redirected", 4, argv);
    return true;
  });
}

void ScriptNetworkRequest::OnAuthenticationRequired(
    const base::RefPtr<runtime_base::AuthChallengeRecord>& challenge) {
  if ((request_state_ & (kAborted | kClosed)) != 0 || backend_ == nullptr) return;
  base::RefPtr<NativeNetworkRequest> backend = backend_;
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    // The credentials function: (user, password), both texts; empty ones refuse the challenge.
    v8::Local<v8::Function> answer = WrapCallbackAsScriptFunction(
        context, base::BindOnce(
                     [](const base::RefPtr<NativeNetworkRequest>& backend, ArgumentCursor* cursor) {
                       std::u16string user, password;
                       if (!cursor->HasNext() ||
                           !ParameterFromValue(cursor->isolate(), cursor->PeekNext(), &user)) {
                         if (!cursor->HasNext()) cursor->SetInsufficient();
                         cursor->ThrowError();
                         return;
                       }
                       cursor->Advance();
                       if (!cursor->HasNext() ||
                           !ParameterFromValue(cursor->isolate(), cursor->PeekNext(), &password)) {
                         if (!cursor->HasNext()) cursor->SetInsufficient();
                         cursor->ThrowError();
                         return;
                       }
                       backend->AnswerAuthentication(user, password);
                     },
                     std::move(backend)));
    v8::Local<v8::Value> challenge_object = AuthChallengeToScriptObject(isolate, *challenge);
    return EmitEventObject(this, "authRequired", CreateEventObject(isolate, GetWrapper()),
                           challenge_object, v8::Local<v8::Value>(answer));
  });
}

void ScriptNetworkRequest::OnResponseStarted(const base::RefPtr<NetworkResponseHead>& head) {
  if ((request_state_ & (kAborted | kFailed | kClosed)) != 0) return;
  head_ = head;
  response_state_ |= kResponseStarted;
  EmitEvent(this, "responseStarted");
}

void ScriptNetworkRequest::OnResponseData(const base::RefPtr<runtime_base::ByteBlock>& data) {
  if ((request_state_ & (kAborted | kFailed | kClosed)) != 0 ||
      (response_state_ & kResponseFailed) != 0 || data == nullptr || data->size() == 0) {
    return;
  }
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    v8::Local<v8::Object> bytes;
    if (!node::Buffer::Copy(isolate, data->data(), data->size()).ToLocal(&bytes)) return false;
    return EmitEventObject(this, "bodyData", CreateEventObject(isolate, GetWrapper()),
                           v8::Local<v8::Value>(bytes));
  });
}

void ScriptNetworkRequest::OnResponseCompleted() {
  if ((request_state_ & (kAborted | kFailed | kClosed)) != 0 ||
      (response_state_ & kResponseFailed) != 0) {
    return;
  }
  response_state_ |= kResponseEnded;
  EmitEvent(this, "responseEnded");
  Close();
}

void ScriptNetworkRequest::OnRequestError(const std::string& text, bool is_request_error) {
  if ((request_state_ & kClosed) != 0) return;
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    v8::Local<v8::Value> error = MakeErrorKindB(isolate, text);
    if (is_request_error) {
      request_state_ |= kFailed;
      RaiseChannelEvent(kRequestChannelMethod, false, "requestFailed", 1, &error);
    } else {
      response_state_ |= kResponseFailed;
      RaiseChannelEvent(kResponseChannelMethod, false, "requestFailed", 1, &error);
    }
    return true;
  });
  if (is_request_error) {
    request_state_ |= kFailed;
  } else {
    response_state_ |= kResponseFailed;
  }
  Close();
}

}  // namespace app
