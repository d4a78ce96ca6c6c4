#include "app/api/application/page_request_events.h"

#include <string>

#include <v8-context.h>
#include <v8-local-handle.h>

#include "app/api/application/application_host.h"
#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/script_events.h"
#include "app/api/page/page_view_object.h"
#include "base/callback/bind.h"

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

}  // namespace app
