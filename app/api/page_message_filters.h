// The main side's filters of one page child: speech requests
// (app/api/speech/speech_message_filter.h), print-settings queries
// (app/api/printing/settings_message_filter.h) and, added by AttachPageMessageFilters, lookups in
// the process's name registry (app/api/process/utility_message_handlers.h) and the page's
// clipboard requests, answered against the desktop's clipboard
// (app/host/clipboard_message_filter.h).
//
//   // for each page child the main process makes, right after it launched (in the same task,
//   // so that no message of the child's is routed before):
//   if (page_host->Launch()) {
//     app::AttachPageMessageFilters(page_host, application_host->print_jobs()->GetQueue());
//   }
//
// Both filters serve the child's process id and send over the child's channel; the speech filter
// keys the page's utterances and voice lists by the child's id, which no other child of this
// process shares. The child holds the filters; destroying it lets them go (the speech filter then
// detaches from the speech service on the main thread), and each is deleted on the main thread.
// Main thread only.

#ifndef APP_API_PAGE_MESSAGE_FILTERS_H_
#define APP_API_PAGE_MESSAGE_FILTERS_H_

#include <stdint.h>

#include "app/api/printing/print_request.h"
#include "app/api/printing/settings_message_filter.h"
#include "app/api/speech/speech_message_filter.h"
#include "base/memory/ref_counted_object.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/process/child_process_host.h"

namespace app {

class SpeechController;

struct PageMessageFilters {
  base::RefPtr<SpeechMessageFilter> speech;
  base::RefPtr<SettingsMessageFilter> settings;
};

// The two filters for the page process `process_id` whose channel `page` (not owned) sends to;
// `page` must outlive the filters' sends. `speech` null: the process's speech controller.
PageMessageFilters MakePageMessageFilters(int32_t process_id, uint64_t speech_owner_id,
                                          runtime_base::HostMessageSender* page,
                                          base::RefPtr<PendingPrintRequestQueue> print_queue,
                                          SpeechController* speech = nullptr);

// Makes both filters for the launched `page` and adds them to it; false (logged, nothing added)
// when `page` has no process yet.
bool AttachPageMessageFilters(runtime_base::ChildProcessHost* page,
                              base::RefPtr<PendingPrintRequestQueue> print_queue,
                              SpeechController* speech = nullptr);

}  // namespace app

#endif  // APP_API_PAGE_MESSAGE_FILTERS_H_
