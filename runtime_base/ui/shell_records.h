// The headless desktop's records of shell requests in its dump: "shellOpens" (every request the
// opener recorder kept: kind, verb, target, selected) and "trash" (every item this process moved
// into a trash: originalPath, trashDirectory, name), "applicationRequests" (the desktop's requests
// to the application, runtime_base/ui/application_requests.h) and "notifications" (per kind, the
// observers registered with the host event bus and the notifications sent, such as print
// jobs' events, kind 80), as sections of desktop.json (runtime_base/ui/desktop_dump.h).
//
//   runtime_base::InstallShellRecords(/*record_opens=*/true);   // at start-up of a headless run
//
// With record_opens the opener recorder is installed, so that a recorded run starts no other
// program. Any thread; registering twice changes nothing.

#ifndef RUNTIME_BASE_UI_SHELL_RECORDS_H_
#define RUNTIME_BASE_UI_SHELL_RECORDS_H_

#include <memory>

#include "base/values/value.h"

namespace runtime_base {

void InstallShellRecords(bool record_opens);

// The sections as the dump writes them.
std::unique_ptr<base::Value> ShellOpensRecord();
std::unique_ptr<base::Value> TrashRecord();
std::unique_ptr<base::Value> NotificationsRecord();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_SHELL_RECORDS_H_
