#include "app/api/partition/partition_context.h"

#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <map>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/network/cookie_store_object.h"
#include "app/api/network/protocol_module.h"
#include "app/api/network/request_hooks_object.h"
#include "app/api/network/script_network_request.h"
#include "app/api/partition/item_object.h"
#include "app/host/application_object.h"
#include "base/process/random_bytes.h"

namespace app {

const ScriptClassTag PartitionContext::kScriptClass = {"PartitionContext", nullptr};

namespace {

const char kPartitionContextClassKey = 0;

// The wrappers kept alive, by object id.
std::map<int32_t, v8::Global<v8::Object>>& HandleMap() {
  static auto* map = new std::map<int32_t, v8::Global<v8::Object>>();
  return *map;
}

// The object of each session that has one. An object holds a use of its session, so an entry
// never outlives its session.
std::map<const SessionContext*, int32_t>& IdsByBackend() {
  static auto* map = new std::map<const SessionContext*, int32_t>();
  return *map;
}

const BuiltinModuleRecord kPartitionModule = {PartitionContext::kModuleName,
                                              &PartitionContext::InitModule};

void InstallAccessor(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype,
                     const char* name, v8::Local<v8::FunctionTemplate> getter) {
  prototype->SetAccessorProperty(
      v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked(),
      getter);
}

// A Session made by script with the class itself: its native field says "none", so every member
// refuses it with the holder error rather than reading a field that was never set.
}  // namespace

std::string GenerateRandomGuid() {
  uint8_t bytes[16];
  base::FillRandomBytes(bytes, sizeof(bytes));
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

void PartitionContext::ChooseBackend(const std::string& name, std::string* backend_name,
                                     bool* in_memory) {
  const std::string prefix = kPersistentPrefix;
  if (name.empty()) {
    backend_name->clear();
    *in_memory = false;
  } else if (name.compare(0, prefix.size(), prefix) == 0) {
    *backend_name = name.substr(prefix.size());
    *in_memory = false;
  } else {
    *backend_name = name;
    *in_memory = true;
  }
}

PartitionContext::PartitionContext(SessionContext* backend)
    : RegisteredScriptObject(&kScriptClass), backend_(backend), client_id_(GenerateRandomGuid()) {
  backend_->GetItemManager()->AddObserver(this);
}

PartitionContext::~PartitionContext() {
  backend_->GetItemManager()->RemoveObserver(this);
  HandleMap().erase(id());
  IdsByBackend().erase(backend_.get());
  request_hooks_.Reset();
  service_.Reset();
  data_access_.Reset();
}

std::pair<v8::Local<v8::Object>, PartitionContext*> PartitionContext::GetPartitionContext(
    v8::Isolate* isolate, const std::string& name, const base::ValueDictionary& options) {
  std::string backend_name;
  bool in_memory = false;
  ChooseBackend(name, &backend_name, &in_memory);
  BrowsingContextUse<SessionContext> use =
      GetOrCreateSessionContext(backend_name, in_memory, options);
  return WrapPartitionBackend(isolate, use.get());
}

std::pair<v8::Local<v8::Object>, PartitionContext*> PartitionContext::WrapPartitionBackend(
    v8::Isolate* isolate, SessionContext* backend) {
  auto known = IdsByBackend().find(backend);
  if (known != IdsByBackend().end()) {
    if (PartitionContext* existing =
            FindRegisteredObject<PartitionContext>(isolate, known->second)) {
      return {existing->GetWrapper(), existing};
    }
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> constructor;
  v8::Local<v8::Object> wrapper;
  if (!GetTemplate(isolate)->GetFunction(context).ToLocal(&constructor) ||
      !constructor->NewInstance(context).ToLocal(&wrapper)) {
    return {};
  }
  auto* object = new PartitionContext(backend);
  object->AttachWrapper(isolate, wrapper);
  HandleMap()[object->id()].Reset(isolate, wrapper);
  IdsByBackend()[backend] = object->id();
  return {wrapper, object};
}

v8::Local<v8::Value> PartitionContext::FromName(const std::string& name, ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  ApplicationObject* application = ApplicationObject::Current();
  if (application == nullptr || !application->launched()) {
    ThrowErrorKindB(isolate, kNotReadyMessage);
    return v8::Null(isolate);
  }
  base::ValueDictionary options;
  if (cursor->HasNext()) ToValueDictionary(isolate, cursor->PeekNext(), &options);
  v8::Local<v8::Object> wrapper = GetPartitionContext(isolate, name, options).first;
  if (wrapper.IsEmpty()) return v8::Null(isolate);
  return wrapper;
}

void PartitionContext::OnItemCreated(runtime_base::ItemManager*, runtime_base::Item* item) {
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr) return;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  auto [item_wrapper, item_object] = ItemObject::GetOrCreate(isolate, item);
  if (item_object == nullptr) return;
  // A restored item keeps the path it had.
  if (item->GetState() == runtime_base::kItemInterrupted) {
    item_object->SetSavePathText(item->GetPath().value());
  }
  // Items are started by the partition itself: there is no page view to name.
  bool handled = EmitEvent(this, kItemCreatedEvent, item_wrapper.As<v8::Value>(),
                           v8::Null(isolate).As<v8::Value>());
  if (!handled) return;
  item->Cancel();
  item->Remove();
}

template <typename Make>
v8::Local<v8::Value> PartitionContext::CachedObject(v8::Isolate* isolate,
                                                    v8::Global<v8::Object>* cache, Make make) {
  if (cache->IsEmpty()) {
    v8::Local<v8::Object> made = make();
    cache->Reset();
    if (!made.IsEmpty()) cache->Reset(isolate, made);
  }
  if (cache->IsEmpty()) return v8::Local<v8::Value>();
  return cache->Get(isolate);
}

v8::Local<v8::Value> PartitionContext::DataAccessObject(v8::Isolate* isolate) {
  return CachedObject(isolate, &data_access_, [&] {
    return CookieStoreObject::Create(
               isolate, backend()->request_context_getter(),
               base::RefPtr<CookieChangeRelay>(backend()->GetCookieChangeNotifier()))
        .first;
  });
}

v8::Local<v8::Value> PartitionContext::ServiceObject(v8::Isolate* isolate) {
  return CachedObject(isolate, &service_,
                      [&] { return CreatePartitionHandlerObject(isolate, backend()).first; });
}

v8::Local<v8::Value> PartitionContext::RequestHooks(v8::Isolate* isolate) {
  return CachedObject(isolate, &request_hooks_,
                      [&] { return RequestHooksObject::Create(isolate, backend()).first; });
}

v8::Local<v8::FunctionTemplate> PartitionContext::GetTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kPartitionContextClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, kClassName));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallAccessor(isolate, prototype, kCookiesName,
                    CreateMemberTemplate(isolate, BindMethod(&PartitionContext::DataAccessObject)));
    InstallAccessor(isolate, prototype, kProtocolName,
                    CreateMemberTemplate(isolate, BindMethod(&PartitionContext::ServiceObject)));
    InstallAccessor(isolate, prototype, kRequestHooksName,
                    CreateMemberTemplate(isolate, BindMethod(&PartitionContext::RequestHooks)));
    InstallRequestThreadMembers(isolate, prototype);
    InstallMainThreadMembers(isolate, prototype);
    return tmpl;
  });
}

namespace {

// The session a script's network request names: its `profile` partition object, else the
// partition of its `profileName`. None before the application is ready.
BrowsingContextBase* ResolveNetworkPartition(v8::Isolate* isolate, v8::Local<v8::Value> profile,
                                             const std::string& name) {
  if (PartitionContext* partition = UnwrapScriptObject<PartitionContext>(isolate, profile)) {
    return partition->backend();
  }
  ApplicationObject* application = ApplicationObject::Current();
  if (application == nullptr || !application->launched()) return nullptr;
  PartitionContext* partition =
      PartitionContext::GetPartitionContext(isolate, name, base::ValueDictionary()).second;
  return partition == nullptr ? nullptr : partition->backend();
}

}  // namespace

void PartitionContext::RegisterModule() {
  RegisterBuiltinModule(&kPartitionModule);
  SetNetworkPartitionResolver(&ResolveNetworkPartition);
}

void PartitionContext::InitModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                  v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> function;
  if (GetTemplate(isolate)->GetFunction(context).ToLocal(&function)) {
    exports->Set(context, MakeScriptString(isolate, kClassName), function).Check();
  }
  if (CookieStoreObject::GetClassTemplate(isolate)->GetFunction(context).ToLocal(&function)) {
    exports->Set(context, MakeScriptString(isolate, CookieStoreObject::kClassName), function)
        .Check();
  }
  SetModuleFunction(context, exports, kFromNameExport, &PartitionContext::FromName);
}

}  // namespace app
