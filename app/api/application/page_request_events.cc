#include "app/api/application/page_request_events.h"

#include <memory>
#include <string>
#include <utility>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-primitive.h>

#include "app/api/application/application_host.h"
#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/certificate_values.h"
#include "app/api/binding/script_events.h"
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

}  // namespace

base::ValueDictionary AuthChallengeToValue(const runtime_base::AuthChallengeInfo& challenge) {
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

}  // namespace app
