// The members of a partition object served on the main thread: clearing and flushing its stored
// data, the items folder, the emulated network conditions of this object's client, the
// permission handler, the user agent and restoring an interrupted item. They call the session
// directly; the session's services take the work to other threads where it goes on there.

#include <v8-context.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <memory>
#include <utility>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/partition/item_object.h"
#include "app/api/partition/partition_context.h"
#include "app/api/partition/partition_storage_options.h"
#include "app/services/partitions/emulated_network_transaction.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

namespace {

using Holder = base::RefPtr<ScriptFunctionHolder>;

PartitionContext::PageViewObjectFinder g_page_view_finder = nullptr;

// The page view of the page asking, or null.
v8::Local<v8::Value> PageViewOf(v8::Isolate* isolate, runtime_base::HostedPage* page) {
  runtime_base::PageProcessHost* host = page != nullptr ? page->GetProcessHost() : nullptr;
  if (host == nullptr || g_page_view_finder == nullptr) return v8::Null(isolate);
  v8::Local<v8::Object> view = g_page_view_finder(isolate, host->GetId());
  if (view.IsEmpty()) return v8::Null(isolate);
  return view;
}

// Main thread: asks the script function about one permission. Its answer function takes one
// boolean: true grants, false refuses.
void AskScriptAboutPermission(const Holder& holder, runtime_base::HostedPage* page, int32_t kind,
                              PermissionResponse respond) {
  v8::Isolate* isolate = holder->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Function> function = holder->Get();
  if (function.IsEmpty()) return;
  v8::Local<v8::Context> context;
  if (!function->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> view = PageViewOf(isolate, page);
  v8::Local<v8::Function> answer = WrapCallbackAsScriptFunction(
      context, base::BindOnce([](const PermissionResponse& respond,
                                 TwoValuedChoice choice) { respond.Run(choice.value); },
                              std::move(respond)));
  if (answer.IsEmpty()) return;
  v8::Local<v8::Value> argv[] = {view, MakeScriptString(isolate, PermissionNameOfCode(kind)),
                                 answer};
  CallScriptFunction(isolate, function, function, 3, argv);
}

PermissionRequestHandler HoldScriptFunctionAsPermissionHandler(v8::Isolate* isolate,
                                                               v8::Local<v8::Function> function) {
  return base::BindRepeating(&AskScriptAboutPermission,
                             ScriptFunctionHolder::Create(isolate, function));
}

// Main thread, in a task of its own: the manager may have gone since the member posted it.
void MakeRestoredItem(const base::WeakLink<runtime_base::ItemManager>& manager,
                      const ItemCreationRecord& record) {
  if (!manager) return;
  runtime_base::ItemDescription description;
  description.guid = GenerateRandomGuid();
  description.url_chain = record.urls;
  description.path = record.path;
  description.mime_type = record.mime_type;
  description.etag = record.etag;
  description.last_modified = record.last_modified;
  description.received = record.offset;
  description.total = record.length;
  description.start_time = record.start_time;
  manager.get()->RestoreItem(description);
}

}  // namespace

void PartitionContext::SetPageViewObjectFinder(PageViewObjectFinder finder) {
  g_page_view_finder = finder;
}

void PartitionContext::InstallMainThreadMembers(v8::Isolate* isolate,
                                                v8::Local<v8::ObjectTemplate> prototype) {
  auto add = [&](const char* name, v8::Local<v8::FunctionTemplate> member) {
    prototype->Set(isolate, name, member);
  };
  add(kClearDataName, CreateMemberTemplate(isolate, BindMethod(&PartitionContext::ClearData)));
  add(kFlushStorageName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::FlushStorage)));
  add(kSetPathPreferenceName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::SetPathPreference)));
  add(kEnableConditionsName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::EnableConditions)));
  add(kDisableConditionsName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::DisableConditions)));
  add(kSetPermissionHandlerName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::SetPermissionRequestHandler)));
  add(kGetClientTextName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::GetClientText)));
  add(kCreateRestoredItemName,
      CreateMemberTemplate(isolate, BindMethod(&PartitionContext::CreateRestoredItem)));
}

void PartitionContext::ClearData(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  // Options that do not read leave the defaults, and the argument for the function.
  ClearDataOptions options;
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
  } else if (ReadClearDataOptions(isolate, cursor->PeekNext(), &options)) {
    cursor->Advance();
  }
  NoArgumentScriptCallback callback;
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
  } else if (ScriptFunctionToWillShowCallback(isolate, cursor->PeekNext(), &callback)) {
    cursor->Advance();
  }
  runtime_base::StorageArea* area = backend()->GetStorageArea();
  // The stamp is in the store before any cookie goes.
  if (options.kind_mask & runtime_base::kStorageCookies) {
    StampPreferenceTime(backend()->GetPreferences(), SessionContext::kCookiesClearedPreference);
  }
  area->ClearData(options.kind_mask, options.quota_mask, options.origin, {}, base::WallTime(),
                  base::WallTime::Max(), std::move(callback));
}

void PartitionContext::FlushStorage() { backend()->GetStorageArea()->Flush({}); }

void PartitionContext::SetPathPreference(const base::FilePath& path) {
  backend()->SetItemsFolder(path);
}

void PartitionContext::EnableConditions(const ScriptDictionary& options) {
  // Applied on the network thread, in order with the requests already posted there; from then
  // on the partition's requests carry its client id and run under these conditions.
  SetNetworkConditions(backend()->GetConditionsHolder(), client_id(),
                       std::make_unique<NetworkConditions>(ReadConditionsRecord(options)));
}

void PartitionContext::DisableConditions() {
  SetNetworkConditions(backend()->GetConditionsHolder(), client_id(), nullptr);
}

void PartitionContext::SetPermissionRequestHandler(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    cursor->ThrowError();
    return;
  }
  v8::Local<v8::Value> value = cursor->PeekNext();
  PermissionRequestHandler handler;
  if (value->IsFunction()) {
    handler = HoldScriptFunctionAsPermissionHandler(isolate, value.As<v8::Function>());
  } else if (!value->IsNull()) {
    ThrowErrorKindB(isolate, kVerifyHandlerMessage);
    return;
  }
  cursor->Advance();
  backend()->GetPermissionManager()->SetRequestHandler(std::move(handler));
}

std::string PartitionContext::GetClientText() { return backend()->GetUserAgent(); }

void PartitionContext::CreateRestoredItem(const ScriptDictionary& options) {
  v8::Isolate* isolate = options.isolate();
  ItemCreationRecord record = ReadItemCreationRecord(options);
  if (record.path.empty() || record.urls.empty() || record.length == 0) {
    ThrowErrorKindB(isolate, kItemFieldsMessage);
    return;
  }
  if (!(record.offset < record.length)) {
    ThrowErrorKindB(isolate, kItemOffsetMessage);
    return;
  }
  // A path from script names where bytes are kept: it must say where, and stay there.
  if (!record.path.HasAbsoluteForm() || record.path.ReferencesParent()) {
    ThrowErrorKindB(isolate, ItemObject::kSavePathMessage);
    return;
  }
  // Made in a task of the main thread, bound weakly: the session may go before it runs.
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(&MakeRestoredItem, backend()->GetItemManager()->GetWeakLink(),
                     std::move(record)));
}

}  // namespace app
