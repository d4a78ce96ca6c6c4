/*
 * Builds the main side's message filters for one page process and hands them to its child host.
 * The speech and settings filters come from a separate maker that needs just ids and a sender, so
 * they can also be used without a child process; attaching adds two more that need neither.
 */
#include "app/api/page_message_filters.h"

#include <utility>

#include "app/api/process/utility_message_handlers.h"
#include "app/host/clipboard_message_filter.h"
#include "base/process/logging.h"

namespace app {

PageMessageFilters MakePageMessageFilters(int32_t process_id, uint64_t speech_owner_id,
                                          runtime_base::HostMessageSender* page,
                                          base::RefPtr<PendingPrintRequestQueue> print_queue,
                                          SpeechController* speech) {
  PageMessageFilters filters;
  filters.speech =
      base::MakeRefCounted<SpeechMessageFilter>(process_id, speech_owner_id, page, speech);
  filters.settings =
      base::MakeRefCounted<SettingsMessageFilter>(process_id, std::move(print_queue), page);
  return filters;
}

bool AttachPageMessageFilters(runtime_base::ChildProcessHost* page,
                              base::RefPtr<PendingPrintRequestQueue> print_queue,
                              SpeechController* speech) {
  // The filters keep the process id they are made with, so attaching has to wait until the child
  // has launched.
  if (page->process_id() == 0) {
    KILN_LOG(base::kLogError) << "the " << page->process_type()
                              << " child has no process yet; its message filters are not added";
    return false;
  }
  // The child id serves as the speech owner id, separate from the process id.
  PageMessageFilters filters =
      MakePageMessageFilters(page->process_id(), static_cast<uint64_t>(page->child_id()), page,
                             std::move(print_queue), speech);
  // Moving passes this function's references on to the child.
  page->AddMessageFilter(std::move(filters.speech));
  page->AddMessageFilter(std::move(filters.settings));
  page->AddMessageFilter(base::MakeRefCounted<NameLookupFilter>());
  // The page's clipboard is the desktop's, held by this process: a copy in the page writes it.
  page->AddMessageFilter(base::MakeRefCounted<ClipboardMessageFilter>());
  return true;
}

}  // namespace app
