// HostedPagePrintContents: what the page print manager (app/api/printing/page_print_manager.h)
// needs of a page, answered by the page's HostedPageContents: its main frame's routing id, its
// channel to the page process, whether that process lives, its title and stopping its load.
//
//   app::HostedPagePrintContents print_contents(contents);
//   app::PagePrintManager manager(&print_contents, queue);
//
// The page is never blocked for printing here: the contents shows no modal dialogs of its own.
// No notification source: the contents is not reference counted. Main thread only; the
// contents must outlive the adapter.

#ifndef APP_API_PAGE_HOSTED_PAGE_PRINT_CONTENTS_H_
#define APP_API_PAGE_HOSTED_PAGE_PRINT_CONTENTS_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "app/api/printing/page_print_manager.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class HostedPagePrintContents final : public PagePrintContents {
 public:
  explicit HostedPagePrintContents(runtime_base::HostedPageContents* contents)
      : contents_(contents) {}
  HostedPagePrintContents(const HostedPagePrintContents&) = delete;
  HostedPagePrintContents& operator=(const HostedPagePrintContents&) = delete;
  ~HostedPagePrintContents() override = default;

  int32_t routing_id() override;
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override;
  bool IsBlocked() override { return false; }
  bool HasLivePageProcess() override;
  void Stop() override;
  std::u16string Title() override;
  base::RefCountedObject* notification_source() override { return nullptr; }

 private:
  runtime_base::HostedPageContents* const contents_;
};

// Whether `type` is a message of the printing class (0x20).
constexpr bool IsPrintingMessageType(uint32_t type) { return (type >> 16) == 0x20; }

}  // namespace app

#endif  // APP_API_PAGE_HOSTED_PAGE_PRINT_CONTENTS_H_
