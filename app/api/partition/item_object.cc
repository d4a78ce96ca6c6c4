#include "app/api/partition/item_object.h"

#include <v8-context.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <limits>
#include <map>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"

namespace app {

const ScriptClassTag ItemObject::kScriptClass = {"ItemObject", nullptr};

namespace {

const char kItemClassKey = 0;

// The microseconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochOffset = 11644473600000000;

// Strong handles that keep each object's wrapper alive, by object id.
std::map<int32_t, v8::Global<v8::Object>>& KeepAliveMap() {
  static auto* map = new std::map<int32_t, v8::Global<v8::Object>>();
  return *map;
}

// The object id of each item that has an object.
std::map<const runtime_base::Item*, int32_t>& IdsByItem() {
  static auto* map = new std::map<const runtime_base::Item*, int32_t>();
  return *map;
}

void InitItemModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                    v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> function;
  if (ItemObject::GetClassTemplate(isolate)->GetFunction(context).ToLocal(&function)) {
    ScriptDictionary(isolate, exports).SetValue(ItemObject::kClassName, function);
  }
}

const BuiltinModuleRecord kItemModule = {ItemObject::kModuleName, &InitItemModule};

// A path a script may choose: empty (none), or absolute with no ".." component.
bool IsAcceptableSavePath(const base::FilePath& path) {
  if (path.empty()) return true;
  if (!path.HasAbsoluteForm()) return false;
  const std::u16string& text = path.value();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"/\\", start);
    if (end == std::u16string::npos) end = text.size();
    if (text.compare(start, end - start, u"..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// The file name a Content-Disposition value names (its filename parameter, quoted or not), with
// its directory parts dropped; empty when it names none.
std::string DispositionFileName(const std::string& disposition) {
  size_t at = disposition.find("filename=");
  if (at == std::string::npos) return std::string();
  std::string name = disposition.substr(at + 9);
  if (!name.empty() && name[0] == '"') {
    size_t close = name.find('"', 1);
    name = name.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    name = name.substr(0, name.find(';'));
  }
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  // The same characters as a URL's file name are kept.
  std::string safe = runtime_base::ItemManager::SafeFileName(name);
  return safe == ItemObject::kDefaultFileName ? std::string() : safe;
}

}  // namespace

const char* ItemObject::StateToScriptText(int32_t state) {
  switch (state) {
    case runtime_base::kItemInProgress:
      return "progressing";
    case runtime_base::kItemComplete:
      return "completed";
    case runtime_base::kItemCancelled:
      return "cancelled";
    case runtime_base::kItemInterrupted:
      return "interrupted";
  }
  return "";
}

double ItemObject::StartTimeSeconds(int64_t microseconds_since_1601) {
  if (microseconds_since_1601 == 0) return 0;
  if (microseconds_since_1601 == std::numeric_limits<int64_t>::max()) {
    return std::numeric_limits<double>::infinity();
  }
  return static_cast<double>(microseconds_since_1601 - kUnixEpochOffset) / 1000000.0;
}

ItemObject::ItemObject(v8::Isolate* isolate, runtime_base::Item* item)
    : RegisteredScriptObject(&kScriptClass), item_(item) {
  item_->AddObserver(this);
}

ItemObject::~ItemObject() {
  // Note: the item is checked before anything is read from it; it may have gone already.
  if (item_ != nullptr) {
    item_->RemoveObserver(this);
    IdsByItem().erase(item_);
    runtime_base::Item* item = item_;
    item_ = nullptr;
    item->Remove();
  }
  KeepAliveMap().erase(id());
}

std::pair<v8::Local<v8::Object>, ItemObject*> ItemObject::GetOrCreate(v8::Isolate* isolate,
                                                                      runtime_base::Item* item) {
  if (ItemObject* existing = FindForItem(isolate, item)) return {existing->GetWrapper(), existing};
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> wrapper;
  if (!GetClassTemplate(isolate)->InstanceTemplate()->NewInstance(context).ToLocal(&wrapper)) {
    return {};
  }
  auto* object = new ItemObject(isolate, item);
  object->AttachWrapper(isolate, wrapper);
  KeepAliveMap()[object->id()].Reset(isolate, wrapper);
  IdsByItem()[item] = object->id();
  return {wrapper, object};
}

ItemObject* ItemObject::FindForItem(v8::Isolate* isolate, const runtime_base::Item* item) {
  auto found = IdsByItem().find(item);
  if (found == IdsByItem().end()) return nullptr;
  return FindRegisteredObject<ItemObject>(isolate, found->second);
}

void ItemObject::OnItemUpdated(runtime_base::Item* item) {
  const bool finished = item_ != nullptr && item_->IsFinished();
  EmitEvent(this, finished ? kDoneEvent : kUpdatedEvent,
            std::string(StateToScriptText(item->GetState())));
  if (!finished) return;
  // Deleted between two tasks, never inside the notification that told the end.
  base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE,
                                         base::BindOnce(
                                             [](const base::WeakLink<ItemObject>& object) {
                                               if (object) delete object.get();
                                             },
                                             weak_links_.GetWeakLink()));
}

void ItemObject::OnItemDestroyed(runtime_base::Item* item) {
  IdsByItem().erase(item);
  item_ = nullptr;
  delete this;
}

void ItemObject::Pause() {
  if (item_) item_->Pause();
}
bool ItemObject::IsPaused() { return item_ && item_->IsPaused(); }
void ItemObject::Resume() {
  if (item_) item_->Resume();
}
bool ItemObject::CanResume() { return item_ && item_->CanResume(); }
void ItemObject::Cancel() {
  if (item_) item_->Cancel();
}
double ItemObject::GetReceivedBytes() {
  return item_ ? static_cast<double>(item_->GetReceivedBytes()) : 0;
}
double ItemObject::GetTotalBytes() {
  return item_ ? static_cast<double>(item_->GetTotalBytes()) : 0;
}
std::string ItemObject::GetMimeType() { return item_ ? item_->GetMimeType() : std::string(); }
// Items are started by the partition, never by a page's click.
bool ItemObject::HasUserGesture() { return false; }
std::string ItemObject::GetFileName() {
  if (item_ == nullptr) return kDefaultFileName;
  std::string named = DispositionFileName(item_->GetContentDisposition());
  // The name the page suggested comes after the response's, made safe like the URL's.
  if (named.empty() && !item_->suggested_name().empty()) {
    named = runtime_base::ItemManager::SafeFileName(item_->suggested_name());
  }
  return named.empty() ? runtime_base::ItemManager::FileNameForUrl(item_->GetAddress()) : named;
}
std::string ItemObject::GetContentDisposition() {
  return item_ ? item_->GetContentDisposition() : std::string();
}
std::string ItemObject::GetUrl() { return item_ ? item_->GetAddress().text() : std::string(); }
std::vector<std::string> ItemObject::GetUrlChain() {
  std::vector<std::string> chain;
  if (item_ == nullptr) return chain;
  for (const runtime_base::ParsedUrl& url : item_->GetAddressChain()) chain.push_back(url.text());
  return chain;
}
std::string ItemObject::GetState() { return item_ ? StateToScriptText(item_->GetState()) : ""; }
bool ItemObject::IsDone() { return item_ && item_->IsFinished(); }
void ItemObject::SetSavePath(const base::FilePath& path) {
  if (!IsAcceptableSavePath(path)) {
    ThrowErrorKindB(isolate(), kSavePathMessage);
    return;
  }
  save_path_ = path.value();
}
std::u16string ItemObject::GetSavePathMember() { return save_path_; }
std::string ItemObject::GetLastModifiedTime() {
  return item_ ? item_->GetLastModified() : std::string();
}
std::string ItemObject::GetEntityTag() { return item_ ? item_->GetEntityTag() : std::string(); }
double ItemObject::GetStartTime() {
  return item_ ? StartTimeSeconds(item_->GetStartTime().ToMicrosecondsSince1601()) : 0;
}

v8::Local<v8::FunctionTemplate> ItemObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kItemClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate);
    tmpl->SetClassName(MakeScriptString(isolate, kClassName));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallCommonTemplateMembers(isolate, prototype);
    auto add = [&](const char* name, v8::Local<v8::FunctionTemplate> member) {
      prototype->Set(
          v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked(),
          member);
    };
    add("pause", CreateMemberTemplate(isolate, BindMethod(&ItemObject::Pause)));
    add("isPaused", CreateMemberTemplate(isolate, BindMethod(&ItemObject::IsPaused)));
    add("resume", CreateMemberTemplate(isolate, BindMethod(&ItemObject::Resume)));
    add("canResume", CreateMemberTemplate(isolate, BindMethod(&ItemObject::CanResume)));
    add("cancel", CreateMemberTemplate(isolate, BindMethod(&ItemObject::Cancel)));
    add("getReceivedBytes",
        CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetReceivedBytes)));
    add("getTotalBytes", CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetTotalBytes)));
    add("getMimeType", CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetMimeType)));
    add("hasUserGesture", CreateMemberTemplate(isolate, BindMethod(&ItemObject::HasUserGesture)));
    add("getFilename", CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetFileName)));
    add("getContentDisposition",
        CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetContentDisposition)));
    add("getURL", CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetUrl)));
    add("getURLChain", CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetUrlChain)));
    add("getState", CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetState)));
    add("isDone", CreateMemberTemplate(isolate, BindMethod(&ItemObject::IsDone)));
    add("setSavePath", CreateMemberTemplate(isolate, BindMethod(&ItemObject::SetSavePath)));
    add("getSavePath", CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetSavePathMember)));
    add("getLastModifiedTime",
        CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetLastModifiedTime)));
    add("getETag", CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetEntityTag)));
    add("getStartTime", CreateMemberTemplate(isolate, BindMethod(&ItemObject::GetStartTime)));
    return tmpl;
  });
}

void ItemObject::RegisterModule() { RegisterBuiltinModule(&kItemModule); }

}  // namespace app
