#include "app/api/network/request_hooks_object.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-template.h>

#include <string>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/script_function_holder.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

const ScriptClassTag RequestHooksObject::kScriptClass = {"RequestHooksObject", nullptr};

namespace {

const char kRequestHooksClassKey = 0;

struct ResponseMember {
  const char* name;
  ResponseEventKind kind;
};
constexpr ResponseMember kResponseMembers[] = {
    {"onBeforeRequest", ResponseEventKind::kBeforeRequest},
    {"onBeforeSendHeaders", ResponseEventKind::kBeforeSendHeaders},
    {"onHeadersReceived", ResponseEventKind::kHeadersReceived},
};
struct SimpleMember {
  const char* name;
  SimpleEventKind kind;
};
constexpr SimpleMember kSimpleMembers[] = {
    {"onSendHeaders", SimpleEventKind::kSendHeaders},
    {"onBeforeRedirect", SimpleEventKind::kBeforeRedirect},
    {"onResponseStarted", SimpleEventKind::kResponseStarted},
    {"onCompleted", SimpleEventKind::kCompleted},
    {"onErrorOccurred", SimpleEventKind::kError},
};

const char* ParseResultText(UrlPattern::ParseResult result) {
  switch (result) {
    case UrlPattern::kParseSuccess:
      return "no error";
    case UrlPattern::kMissingSchemeSeparator:
      return "missing scheme separator";
    case UrlPattern::kInvalidScheme:
      return "invalid scheme";
    case UrlPattern::kWrongSchemeSeparator:
      return "wrong scheme separator";
    case UrlPattern::kEmptyHost:
      return "empty host";
    case UrlPattern::kInvalidHostWildcard:
      return "invalid host wildcard";
    case UrlPattern::kEmptyPath:
      return "empty path";
    case UrlPattern::kInvalidPort:
      return "invalid port";
    case UrlPattern::kInvalidHost:
      return "invalid host";
  }
  return "invalid pattern";
}

// Calls the listener with the function itself as receiver, in its own context.
void CallListener(const ScriptFunctionHolder& holder, int argc, v8::Local<v8::Value>* argv) {
  v8::Local<v8::Function> function = holder.Get();
  CallScriptFunction(holder.isolate(), function, function, argc, argv);
}

void CallSimpleListener(const base::RefPtr<ScriptFunctionHolder>& holder,
                        std::unique_ptr<base::ValueDictionary> details) {
  v8::Isolate* isolate = holder->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Function> function = holder->Get();
  if (function.IsEmpty()) return;
  v8::Context::Scope context_scope(function->GetCreationContextChecked());
  v8::Local<v8::Value> argv[] = {ToScriptValue(isolate, *details)};
  CallListener(*holder, 1, argv);
}

// The script's answer: one dictionary; anything else throws and sends nothing.
void OnScriptAnswer(HookResponseCallback respond, ArgumentCursor* cursor) {
  auto response = std::make_unique<base::ValueDictionary>();
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    cursor->ThrowError();
    return;
  }
  if (!ToValueDictionary(cursor->isolate(), cursor->PeekNext(), response.get())) {
    cursor->ThrowError();
    return;
  }
  cursor->Advance();
  respond.Run(std::move(response));
}

void CallResponseListener(const base::RefPtr<ScriptFunctionHolder>& holder,
                          std::unique_ptr<base::ValueDictionary> details,
                          HookResponseCallback respond) {
  v8::Isolate* isolate = holder->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Function> function = holder->Get();
  if (function.IsEmpty()) return;
  v8::Local<v8::Context> context = function->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Function> callback =
      WrapCallbackAsScriptFunction(context, base::BindOnce(&OnScriptAnswer, std::move(respond)));
  if (callback.IsEmpty()) return;
  v8::Local<v8::Value> argv[] = {ToScriptValue(isolate, *details), callback};
  CallListener(*holder, 2, argv);
}

// Reads the listener argument: a function gives its holder, null an empty one (true either
// way); anything else throws the listener error.
bool ReadListener(ArgumentCursor* cursor, base::RefPtr<ScriptFunctionHolder>* holder) {
  if (cursor->HasNext() && cursor->PeekNext()->IsFunction()) {
    *holder =
        ScriptFunctionHolder::Create(cursor->isolate(), cursor->PeekNext().As<v8::Function>());
    cursor->Advance();
    return true;
  }
  if (cursor->HasNext() && cursor->PeekNext()->IsNull()) {
    cursor->Advance();
    return true;
  }
  ThrowErrorKindB(cursor->isolate(), RequestHooksObject::kListenerExpectedMessage);
  return false;
}

void PostToDelegate(base::BoundCallback task) {
  runtime_base::PostTaskToThread(runtime_base::kHostThreadIo, KILN_FROM_HERE, std::move(task));
}

template <typename Member, typename Method>
void InstallMember(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype,
                   const Member& member, Method method) {
  v8::Local<v8::String> name =
      v8::String::NewFromUtf8(isolate, member.name, v8::NewStringType::kInternalized)
          .ToLocalChecked();
  prototype->Set(
      name,
      CreateMemberTemplate(
          isolate, base::BindRepeating(
                       [](Method method, decltype(member.kind) kind, RequestHooksObject* object,
                          ArgumentCursor* cursor) { (object->*method)(kind, cursor); },
                       method, member.kind)));
}

v8::Local<v8::FunctionTemplate> RequestHooksClass(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kRequestHooksClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate);
    tmpl->SetClassName(MakeScriptString(isolate, RequestHooksObject::kClassName));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    for (const ResponseMember& member : kResponseMembers) {
      InstallMember(isolate, prototype, member, &RequestHooksObject::SetResponseListenerFromScript);
    }
    for (const SimpleMember& member : kSimpleMembers) {
      InstallMember(isolate, prototype, member, &RequestHooksObject::SetSimpleListenerFromScript);
    }
    return tmpl;
  });
}

}  // namespace

RequestHooksObject::RequestHooksObject(RequestHooksSession* session)
    : RegisteredScriptObject(&kScriptClass), session_(session) {
  session_->AddSessionUse();
}

RequestHooksObject::~RequestHooksObject() { session_->ReleaseSessionUse(); }

std::pair<v8::Local<v8::Object>, RequestHooksObject*> RequestHooksObject::Create(
    v8::Isolate* isolate, RequestHooksSession* session) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> constructor;
  v8::Local<v8::Object> wrapper;
  if (!RequestHooksClass(isolate)->GetFunction(context).ToLocal(&constructor) ||
      !constructor->NewInstance(context).ToLocal(&wrapper)) {
    return {};
  }
  auto* object = new RequestHooksObject(session);
  object->AttachWrapper(isolate, wrapper);
  return {wrapper, object};
}

bool RequestHooksObject::ReadFilter(ArgumentCursor* cursor, UrlPatternSet* patterns) {
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    return true;
  }
  v8::Local<v8::Value> filter = cursor->PeekNext();
  if (!filter->IsObject() || filter->IsFunction()) return true;
  cursor->Advance();
  v8::Isolate* isolate = cursor->isolate();
  v8::Local<v8::Value> urls;
  if (!ScriptDictionary(isolate, filter.As<v8::Object>()).GetValue(kFilterUrlsKey, &urls) ||
      !urls->IsArray()) {
    return true;  // no list of patterns: no filter
  }
  v8::Local<v8::Array> list = urls.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  UrlPatternSet read;
  for (uint32_t i = 0; i < list->Length(); ++i) {
    v8::Local<v8::Value> element;
    std::string text;
    if (!list->Get(context, i).ToLocal(&element) || !ScriptValueToUtf8String(element, &text)) {
      cursor->ThrowMessage("URL pattern " + std::to_string(i) + " is not a string");
      return false;
    }
    UrlPattern pattern(UrlPattern::kAllSchemes);
    UrlPattern::ParseResult result = pattern.ParseText(text);
    if (result != UrlPattern::kParseSuccess) {
      // A filter that cannot be read must not widen to every request.
      cursor->ThrowMessage("Invalid URL pattern '" + text + "': " + ParseResultText(result));
      return false;
    }
    read.insert(std::move(pattern));
  }
  *patterns = std::move(read);
  return true;
}

void RequestHooksObject::SetResponseListenerFromScript(ResponseEventKind kind,
                                                       ArgumentCursor* cursor) {
  UrlPatternSet patterns;
  if (!ReadFilter(cursor, &patterns)) return;
  base::RefPtr<ScriptFunctionHolder> holder;
  if (!ReadListener(cursor, &holder)) return;
  ResponseHookListener listener;
  if (holder) listener = base::BindRepeating(&CallResponseListener, std::move(holder));
  PostToDelegate(base::BindOnce(&RequestHookDelegate::SetResponseListener,
                                session_->GetRequestHookDelegate(), kind, std::move(patterns),
                                std::move(listener)));
}

void RequestHooksObject::SetSimpleListenerFromScript(SimpleEventKind kind, ArgumentCursor* cursor) {
  UrlPatternSet patterns;
  if (!ReadFilter(cursor, &patterns)) return;
  base::RefPtr<ScriptFunctionHolder> holder;
  if (!ReadListener(cursor, &holder)) return;
  SimpleHookListener listener;
  if (holder) listener = base::BindRepeating(&CallSimpleListener, std::move(holder));
  PostToDelegate(base::BindOnce(&RequestHookDelegate::SetSimpleListener,
                                session_->GetRequestHookDelegate(), kind, std::move(patterns),
                                std::move(listener)));
}

}  // namespace app
