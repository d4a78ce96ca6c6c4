#include "app/api/page/hosted_page_print_contents.h"

#include <utility>

namespace app {

int32_t HostedPagePrintContents::routing_id() { return contents_->routing_id(); }

bool HostedPagePrintContents::Send(std::unique_ptr<runtime_base::HostMessage> message) {
  return contents_->Send(std::move(message));
}

bool HostedPagePrintContents::HasLivePageProcess() {
  runtime_base::ChildProcessHost* process = contents_->process();
  return process != nullptr && process->joined();
}

void HostedPagePrintContents::Stop() { contents_->navigator()->Stop(); }

std::u16string HostedPagePrintContents::Title() { return contents_->title(); }

}  // namespace app
