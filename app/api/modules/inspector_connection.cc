#include "app/api/modules/inspector_connection.h"

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-template.h>

#include <memory>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/page/page_view_object.h"
#include "base/callback/bind.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"

namespace app {

const ScriptClassTag InspectorConnection::kScriptClass = {"InspectorConnection", nullptr};

namespace {

const char kInspectorClassKey = 0;
const BuiltinModuleRecord kInspectorModule = {kInspectorModuleName, &InstallInspectorModule};
constexpr size_t kCommandReserve = 1024;

v8::Local<v8::FunctionTemplate> GetInspectorTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kInspectorClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, "InspectorConnection"));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallCheckedMethod(isolate, prototype, "connect", &InspectorConnection::Connect);
    InstallCheckedMethod(isolate, prototype, "isConnected", &InspectorConnection::IsConnected);
    InstallCheckedMethod(isolate, prototype, "disconnect", &InspectorConnection::Disconnect);
    InstallCheckedMethod(isolate, prototype, "send", &InspectorConnection::Send);
    return tmpl;
  });
}

// The member `key` of `message` when it is a dictionary; an empty dictionary otherwise.
base::ValueDictionary DictionaryMember(const base::ValueDictionary& message, const char* key) {
  const base::ValueDictionary* member = nullptr;
  base::ValueDictionary copy;
  if (message.LookupDictionaryForKey(key, &member)) {
    std::unique_ptr<base::Value> clone = member->Clone();
    copy.ExchangeStorage(clone.get());
  }
  return copy;
}

}  // namespace

InspectorConnection::InspectorConnection(TargetFinder find_target)
    : RegisteredScriptObject(&kScriptClass), find_target_(std::move(find_target)) {}

InspectorConnection::~InspectorConnection() {
  pending_.clear();
  // Detach first: the host must not call this client once it is gone.
  if (host_ != nullptr) host_->DetachClient(this);
  host_ = nullptr;
}

void InspectorConnection::Connect(v8::Isolate* isolate, ArgumentCursor* arguments) {
  std::string version;
  if (arguments->HasNext() && arguments->PeekNext()->IsString()) {
    v8::String::Utf8Value text(isolate, arguments->PeekNext());
    version.assign(*text, text.length());
    arguments->Advance();
  }
  if (!version.empty() && !runtime_base::IsSupportedProtocolVersion(version)) {
    ThrowErrorKindB(isolate, kUnsupportedVersionMessage);
    return;
  }
  base::RefPtr<runtime_base::InspectionTargetHost> found = find_target_.Run();
  // A different target than the one held: the old one must not keep this client.
  if (host_ != nullptr && host_ != found) host_->DetachClient(this);
  host_ = std::move(found);
  if (host_ == nullptr) {
    ThrowErrorKindB(isolate, kNoTargetMessage);
    return;
  }
  if (host_->IsAttached()) {
    ThrowErrorKindB(isolate, kAlreadyAttachedMessage);
    return;
  }
  host_->AttachClient(this);
}

bool InspectorConnection::IsConnected(v8::Isolate*) {
  return host_ != nullptr && host_->IsAttached();
}

void InspectorConnection::Disconnect(v8::Isolate*) {
  if (host_ == nullptr) return;
  base::RefPtr<runtime_base::InspectionTargetHost> host = host_;
  host->DetachClient(this);
  HandleTargetClosed(host.get(), false);
  host_ = nullptr;
}

void InspectorConnection::Send(v8::Isolate* isolate, ArgumentCursor* arguments) {
  if (host_ == nullptr) return;
  if (!arguments->HasNext() || !arguments->PeekNext()->IsString()) {
    arguments->ThrowError();
    return;
  }
  v8::String::Utf8Value method_text(isolate, arguments->PeekNext());
  const std::string method(*method_text, method_text.length());
  arguments->Advance();
  base::ValueDictionary params;
  if (arguments->HasNext() && !arguments->PeekNext()->IsFunction() &&
      ToValueDictionary(isolate, arguments->PeekNext(), &params)) {
    arguments->Advance();
  }
  ReplyCallback callback;
  if (arguments->HasNext() && ConvertFunctionArgument(isolate, arguments->PeekNext(), &callback)) {
    arguments->Advance();
  }
  const int32_t id = ++last_request_id_;
  pending_[id] = std::move(callback);

  base::ValueDictionary command;
  command.StoreIntegerForKey("id", id);
  command.StoreStringForKey("method", method);
  if (params.size() > 0) command.StoreForKey("params", params.Clone());
  std::string text;
  text.reserve(kCommandReserve);
  if (!base::JsonWriter::WriteDefault(command, &text)) return;
  host_->DispatchCommand(this, text);
}

void InspectorConnection::HandleProtocolMessage(runtime_base::InspectionTargetHost*,
                                                const std::string& message) {
  // Cut at the first NUL, as the text a peer gives may carry one.
  const std::string text = message.substr(0, message.find('\0'));
  std::unique_ptr<base::Value> parsed = base::ReadJson(text);
  if (parsed == nullptr || !parsed->is_dictionary()) return;
  const auto& dictionary = static_cast<const base::ValueDictionary&>(*parsed);

  const base::Value* id_value = nullptr;
  int32_t id = 0;
  if (dictionary.LookupForKey("id", &id_value) && dictionary.LookupIntegerForKey("id", &id)) {
    auto found = pending_.find(id);
    if (found == pending_.end()) return;
    ReplyCallback callback = std::move(found->second);
    pending_.erase(found);
    if (callback.is_empty()) return;
    callback.Run(DictionaryMember(dictionary, "error"), DictionaryMember(dictionary, "result"));
    return;
  }
  std::string method;
  if (!dictionary.LookupStringForKey("method", &method)) return;
  const base::ValueDictionary params = DictionaryMember(dictionary, "params");
  EmitEvent(this, "notification", method, static_cast<const base::Value&>(params));
}

void InspectorConnection::HandleTargetClosed(runtime_base::InspectionTargetHost*, bool replaced) {
  EmitEvent(this, "disconnect", std::string(replaced ? kReplacedReason : kClosedReason));
}

namespace {

std::pair<v8::Local<v8::Object>, InspectorConnection*> MakeConnection(
    v8::Isolate* isolate, InspectorConnection::TargetFinder find_target) {
  v8::Local<v8::Object> wrapper;
  if (!GetInspectorTemplate(isolate)
           ->InstanceTemplate()
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&wrapper)) {
    return {};
  }
  auto* connection = new InspectorConnection(std::move(find_target));
  connection->AttachWrapper(isolate, wrapper);
  return {wrapper, connection};
}

}  // namespace

std::pair<v8::Local<v8::Object>, InspectorConnection*> CreateInspectorConnection(
    v8::Isolate* isolate, runtime_base::HostedPageContents* contents) {
  return MakeConnection(isolate,
                        base::BindRepeating(&runtime_base::GetInspectionTargetHost, contents));
}

std::pair<v8::Local<v8::Object>, InspectorConnection*> CreateInspectorConnectionForEntry(
    v8::Isolate* isolate, base::RefPtr<runtime_base::InspectableAgentEntry> entry) {
  return MakeConnection(isolate,
                        base::BindRepeating(
                            [](const base::RefPtr<runtime_base::InspectableAgentEntry>& entry) {
                              return runtime_base::GetInspectionTargetHostForEntry(entry);
                            },
                            std::move(entry)));
}

namespace {

// The page view's `inspector` accessor makes its connection here. The connection holds the
// page's agent entry, not the contents, so it stays safe to use after the page went (its target
// is then closed, and `connect` finds none).
v8::Local<v8::Object> MakeConnectionForPageView(v8::Isolate* isolate,
                                                runtime_base::HostedPageContents* contents) {
  return CreateInspectorConnectionForEntry(isolate, contents->agent_entry()).first;
}

}  // namespace

void RegisterInspectorModule() {
  RegisterBuiltinModule(&kInspectorModule);
  PageViewObject::SetInspectorConnectionMaker(&MakeConnectionForPageView);
}

void InstallInspectorModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                            v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> constructor;
  if (GetInspectorTemplate(isolate)->GetFunction(context).ToLocal(&constructor)) {
    exports->Set(context, MakeScriptString(isolate, "InspectorConnection"), constructor).Check();
  }
}

}  // namespace app
