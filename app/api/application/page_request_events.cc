#include "app/api/application/page_request_events.h"

#include <memory>
#include <string>
#include <utility>

#include <v8-container.h>
#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-primitive.h>

#include "app/api/application/application_host.h"
#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/certificate_values.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/page/page_view_object.h"
#include "base/callback/bind.h"
#include "runtime_base/loader/net_errors.h"

namespace app {
namespace {

// Reads the next argument as a text; false (nothing consumed) when it is missing or no string.
bool NextText(ArgumentCursor* cursor, std::u16string* out) {
  if (!cursor->HasNext() || !cursor->PeekNext()->IsString()) return false;
  if (!ScriptValueToWideString(cursor->PeekNext(), out)) return false;
  cursor->Advance();
  return true;
}

void WakeRuntimeLoop() {
  if (ApplicationHost* host = ApplicationHost::Get()) host->bridge()->WakeUp();
}

// A client-certificate question shared by the reply and the default answer; one that nobody
// answered fails the load when the last holder lets it go (the reply's own rule).
struct ClientCertificateQuestion {
  std::vector<base::RefPtr<runtime_base::ClientIdentity>> identities;
  std::unique_ptr<runtime_base::ClientCertificateReply> reply;
};

}  // namespace

base::ValueDictionary AuthChallengeToValue(const runtime_base::AuthChallengeRecord& challenge) {
  base::ValueDictionary out;
  out.StoreBooleanForKey("isProxy", challenge.is_proxy);
  out.StoreStringForKey("scheme", challenge.scheme);
  out.StoreStringForKey("host", challenge.challenger_host);
  out.StoreIntegerForKey("port", challenge.challenger_port);
  out.StoreStringForKey("realm", challenge.realm);
  return out;
}

void AnswerLogin(LoginRequest* request, ArgumentCursor* cursor) {
  std::u16string username;
  std::u16string password;
  if (!NextText(cursor, &username) || !NextText(cursor, &password)) return request->Cancel();
  request->Login(username, password);
  runtime_base::WipeText(&password);
}

void EmitLoginEvent(ScriptExposedObject* application, LoginRequest* request,
                    const base::ValueDictionary* details) {
  v8::Isolate* isolate = application->isolate();
  if (isolate == nullptr || !application->HasWrapper()) return request->Cancel();
  v8::HandleScope scope(isolate);
  PageViewObject* view = PageViewObject::FindForPageProcess(isolate, request->process_id());
  if (view == nullptr || !view->HasWrapper()) return request->Cancel();
  const base::ValueDictionary empty;
  base::Callback<void(ArgumentCursor*)> reply =
      base::BindOnce([](base::RefPtr<LoginRequest> held,
                        ArgumentCursor* cursor) { AnswerLogin(held.get(), cursor); },
                     base::RefPtr<LoginRequest>(request));
  const bool prevented = EmitEvent(
      application, kLoginEvent, v8::Local<v8::Value>(view->GetWrapper()),
      details != nullptr ? *details : empty, AuthChallengeToValue(request->challenge()), reply);
  WakeRuntimeLoop();
  if (!prevented) request->Cancel();
}

void EmitCertificateErrorEvent(ScriptExposedObject* application,
                               runtime_base::HostedPageContents* contents, const std::string& url,
                               int net_error,
                               const base::RefPtr<runtime_base::X509Certificate>& certificate,
                               base::Callback<void(bool)>* decide) {
  v8::Isolate* isolate = application->isolate();
  if (isolate == nullptr || !application->HasWrapper()) return;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context;
  if (!application->GetWrapper()->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> view = PageViewObject::GetOrCreatePageViewObject(isolate, contents).first;
  if (view.IsEmpty()) return;
  // The reply and the default answer share the question; whichever comes first answers it.
  auto question = std::make_shared<base::Callback<void(bool)>>(std::move(*decide));
  base::Callback<void(TwoValuedChoice)> reply = base::BindOnce(
      [](std::shared_ptr<base::Callback<void(bool)>> question, TwoValuedChoice choice) {
        if (*question) question->RunOnce(choice.value == kChoiceForTrue);
      },
      question);
  v8::Local<v8::Value> certificate_value = v8::Null(isolate);
  if (certificate) certificate_value = CertificateToScriptObject(isolate, *certificate);
  const bool prevented =
      EmitEvent(application, kCertificateErrorEvent, v8::Local<v8::Value>(view), url,
                runtime_base::NetErrorText(net_error), certificate_value, reply);
  WakeRuntimeLoop();
  if (!prevented && *question) question->RunOnce(false);
}

void AnswerClientCertificate(
    const std::vector<base::RefPtr<runtime_base::ClientIdentity>>& identities,
    runtime_base::ClientCertificateReply* choose, ArgumentCursor* cursor) {
  if (choose->answered()) return;
  v8::Isolate* isolate = cursor->isolate();
  const v8::Local<v8::Value> first =
      cursor->count() > 0 ? cursor->ArgumentAt(0) : v8::Local<v8::Value>(v8::Undefined(isolate));
  if (cursor->count() == 2 || first->IsNull()) {
    return choose->Choose(runtime_base::ClientCertificateChoice{true, nullptr});
  }
  if (!first->IsObject() || first->IsFunction()) {
    ThrowErrorKindB(isolate, kClientCertificateReplyMessage);
    return;
  }
  ScriptDictionary certificate;
  std::string text;
  if (!ObjectArgumentToDictionary(isolate, first, &certificate) ||
      !certificate.GetString(kCertificateDataKey, &text)) {
    return;
  }
  std::vector<base::RefPtr<runtime_base::X509Certificate>> parsed =
      runtime_base::X509Certificate::CreateListFromText(text, runtime_base::kCertificateFormatPem);
  if (parsed.empty()) return;
  base::RefPtr<runtime_base::ClientIdentity> identity =
      runtime_base::FindClientIdentity(identities, parsed[0]->der());
  // Note: only a certificate whose key the store holds can be presented.
  if (identity) choose->Choose(runtime_base::ClientCertificateChoice{true, std::move(identity)});
}

void EmitClientCertificateEvent(ScriptExposedObject* application,
                                runtime_base::HostedPageContents* contents,
                                const runtime_base::ClientCertificateRequest& request,
                                std::unique_ptr<runtime_base::ClientCertificateReply> reply) {
  const std::vector<base::RefPtr<runtime_base::ClientIdentity>>& identities = request.certificates;
  v8::Isolate* isolate = application->isolate();
  if (isolate == nullptr || !application->HasWrapper() || identities.empty()) return;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context;
  if (!application->GetWrapper()->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> view = PageViewObject::GetOrCreatePageViewObject(isolate, contents).first;
  if (view.IsEmpty()) return;
  auto question = std::make_shared<ClientCertificateQuestion>();
  question->identities = identities;
  question->reply = std::move(reply);
  v8::Local<v8::Array> certificates = v8::Array::New(isolate, static_cast<int>(identities.size()));
  for (size_t i = 0; i < identities.size(); ++i) {
    certificates
        ->Set(context, static_cast<uint32_t>(i),
              CertificateToScriptObject(isolate, *identities[i]->certificate()))
        .Check();
  }
  base::Callback<void(ArgumentCursor*)> answer = base::BindOnce(
      [](std::shared_ptr<ClientCertificateQuestion> question, ArgumentCursor* cursor) {
        AnswerClientCertificate(question->identities, question->reply.get(), cursor);
      },
      question);
  const bool prevented = EmitEvent(application, kClientCertificateEvent, v8::Local<v8::Value>(view),
                                   request.url, v8::Local<v8::Value>(certificates), answer);
  WakeRuntimeLoop();
  if (!prevented) {
    question->reply->Choose(runtime_base::ClientCertificateChoice{true, identities[0]});
  }
}

}  // namespace app
