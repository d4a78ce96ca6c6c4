// PagePrintManager: the main side of one page's printing. It asks the page process to print,
// reads the page process's printing messages, matches them with the settings request the page
// process used (by cookie), makes and drives the print run (app/api/printing/print_run.h), hands it
// the rendered document, and tells the page process and the caller when printing is over.
//
//   app::PagePrintManager manager(&contents, tracker.GetQueue());
//   manager.set_completion(base::BindOnce(&Caller::Printed, caller));   // once, with the success
//   manager.RequestPrint(routing_id, /*silent=*/true, /*view_flag=*/false, u"Headless Printer");
//   ...each of the page's messages: manager.HandlePageProcessMessage(message)
//
// The page process announces its settings' cookie (SettingsInForceMessage), the page count
// (PageCountMessage) and each printed page (PrintedPageMessage, the first with the rendered
// document in shared memory); the first page's count or document that matches a waiting request
// makes the run. Only the first document after a run was made is checked and converted; later
// pages only add their number to the run's page mapping. The run's job events 7 (done) and 9
// (failed) end it, and the page process then hears PrintJobFinishedMessage with the success.
//
// Destroying the manager while the run's document still misses pages waits for them in a nested
// run of the thread's loop, for at most nested_wait_limit (60 s). Main thread only.

#ifndef APP_API_PRINTING_PAGE_PRINT_MANAGER_H_
#define APP_API_PRINTING_PAGE_PRINT_MANAGER_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>

#include "app/api/printing/print_request.h"
#include "app/api/printing/print_run.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/callback.h"
#include "base/time/time_values.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/notifications/host_event_bus.h"

namespace app {

// Sent with the page's contents as source when a page's print run is let go.
inline constexpr int32_t kNotificationPrintRunReleased = 81;
// Job event: the run's document may now be complete.
inline constexpr int32_t kPrintJobDocumentCheck = 8;

inline constexpr base::Duration kNestedPrintWaitLimit = base::Duration::FromSeconds(60);

// What the manager needs of the page it prints.
class PagePrintContents {
 public:
  virtual int32_t routing_id() = 0;
  virtual bool Send(std::unique_ptr<runtime_base::HostMessage> message) = 0;
  // The page is showing a modal dialog or otherwise cannot print now.
  virtual bool IsBlocked() = 0;
  virtual bool HasLivePageProcess() = 0;
  // Stops the page (a page process that sent a broken document).
  virtual void Stop() = 0;
  virtual std::u16string Title() = 0;
  // The source of kNotificationPrintRunReleased; may be null.
  virtual base::RefCountedObject* notification_source() = 0;

 protected:
  virtual ~PagePrintContents() = default;
};

// Maps `size` bytes of `region` from `offset`, read-only; null when the range goes past what the
// region's memory really holds (its size as the system knows it, not what a message said).
const void* MapSharedMemoryAt(const runtime_base::SharedMemoryRegion& region, uint64_t offset,
                              uint64_t size);
// Undoes MapSharedMemoryAt(region, offset, size) that answered `address`.
void UnmapSharedMemoryAt(const void* address, uint64_t offset, uint64_t size);

class PagePrintManager : public PrintPageSource, private runtime_base::NotificationObserver {
 public:
  // `contents` must outlive the manager.
  PagePrintManager(PagePrintContents* contents, base::RefPtr<PendingPrintRequestQueue> queue);
  PagePrintManager(const PagePrintManager&) = delete;
  PagePrintManager& operator=(const PagePrintManager&) = delete;
  ~PagePrintManager() override;

  // Asks the page process to print frame `routing_id`; false when the page is blocked or the
  // message cannot be sent. The flags go through unchanged; the second (draw the backgrounds)
  // also becomes the backgrounds setting the printer gets for the run this print makes.
  bool RequestPrint(int32_t routing_id, bool first_flag, bool second_flag,
                    const std::u16string& device_name);
  // True for the page process's printing messages; a payload that does not read flags the
  // message (its dispatch error) and is not acted on.
  bool HandlePageProcessMessage(const runtime_base::HostMessage& message);

  // Called once, with whether printing succeeded, when the run is let go.
  void set_completion(base::Callback<void(bool)> completion) {
    completion_ = std::move(completion);
  }
  void set_converter_launcher(ConverterLauncher launch) { launch_ = launch; }
  void set_nested_wait_limit(base::Duration limit) { nested_wait_limit_ = limit; }

  // The page process went away, or the page was cancelled.
  void OnPageProcessGone();
  void OnPageCancel();
  // The page process reports that printing with `cookie` failed.
  virtual void OnFailureNotice(int32_t cookie);

  // PrintPageSource.
  std::u16string RenderedDocumentTitle() override { return contents_->Title(); }

  PrintRun* run() const { return run_.get(); }
  int32_t document_cookie() const { return document_cookie_; }
  int32_t page_count() const { return page_count_; }
  bool printing_succeeded() const { return printing_succeeded_; }

 private:
  void Observe(int32_t kind, base::RefCountedObject* source,
               const runtime_base::HostEventDetails& details) override;

  void OnPageCount(int32_t cookie, int32_t count);
  void OnDocumentRendered(const PrintedPageRecord& record);
  bool EnsureRunForCookie(int32_t cookie);
  bool StartRunForQuery(base::RefPtr<PrintRequest> query);
  void DetachCurrentRun();
  bool FinishMissingPages();
  bool RunNestedLoop();
  void EndRun(bool cancel);
  void DropRun();
  void ReportPrintingDone(bool success);
  void DropQuery();
  void NotifyRunReleased();
  bool DocumentComplete() const;

  PagePrintContents* const contents_;
  base::RefPtr<PendingPrintRequestQueue> queue_;
  runtime_base::HostEventSubscription registration_;
  base::RefPtr<PrintRun> run_;
  int32_t page_count_ = 0;
  bool printing_succeeded_ = false;
  bool inside_nested_loop_ = false;
  bool expecting_first_page_ = true;
  int32_t document_cookie_ = 0;
  // The backgrounds flag of the print asked for and not yet made into a run; none for a print
  // the page started itself.
  std::optional<bool> requested_backgrounds_;
  base::Callback<void(bool)> completion_;
  base::Callback<void()> quit_nested_loop_;
  ConverterLauncher launch_ = LaunchConverterProcess;
  base::Duration nested_wait_limit_ = kNestedPrintWaitLimit;
};

}  // namespace app

#endif  // APP_API_PRINTING_PAGE_PRINT_MANAGER_H_
