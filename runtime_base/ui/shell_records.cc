#include "runtime_base/ui/shell_records.h"

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/notifications/host_event_bus.h"
#include "runtime_base/ui/application_requests.h"
#include "runtime_base/ui/desktop_dump.h"
#include "win/shell/shell_opener.h"
#include "win/shell/trash.h"

namespace runtime_base {

std::unique_ptr<base::Value> ShellOpensRecord() {
  auto list = std::make_unique<base::ValueList>();
  for (const win::ShellOpenRequest& request : win::GetShellOpenRequests()) {
    auto entry = std::make_unique<base::ValueDictionary>();
    entry->StoreStringForKey("kind", request.kind);
    entry->StoreForKey("verb", std::make_unique<base::Value>(base::WideStringSpan(request.verb)));
    entry->StoreForKey("target",
                       std::make_unique<base::Value>(base::WideStringSpan(request.target)));
    entry->StoreForKey("selected",
                       std::make_unique<base::Value>(base::WideStringSpan(request.selected)));
    list->AddLast(std::move(entry));
  }
  return list;
}

std::unique_ptr<base::Value> TrashRecord() {
  auto list = std::make_unique<base::ValueList>();
  for (const win::TrashedItem& item : win::GetTrashedItems()) {
    auto entry = std::make_unique<base::ValueDictionary>();
    entry->StoreStringForKey("originalPath", item.original_path);
    entry->StoreStringForKey("trashDirectory", item.trash_directory);
    entry->StoreStringForKey("name", item.name);
    list->AddLast(std::move(entry));
  }
  return list;
}

std::unique_ptr<base::Value> NotificationsRecord() { return HostEventBus::Get()->Record(); }

void InstallShellRecords(bool record_opens) {
  if (record_opens) win::InstallShellOpenRecorder();
  RegisterDesktopDumpSection("shellOpens", &ShellOpensRecord);
  RegisterDesktopDumpSection("trash", &TrashRecord);
  RegisterDesktopDumpSection("applicationRequests", &ApplicationRequestsRecord);
  RegisterDesktopDumpSection("notifications", &NotificationsRecord);
}

}  // namespace runtime_base
