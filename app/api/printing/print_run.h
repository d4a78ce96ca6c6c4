// PrintRun: one rendered document of a page turned into printed pages. The page's print manager
// makes it from a settled settings request, starts it, has the rendered document converted page
// by page (app/api/printing/page_converter.h) and hands the pages to the document; the request's
// print worker, taken over by the run, prints them on its own thread.
//
//   auto run = base::MakeRefCounted<app::PrintRun>();
//   run->Initialize(request.get(), &manager, page_count);   // takes the request's worker
//   run->StartPrinting();                                    // job event 3
//   run->StartPageConversion(pdf, page_size, content_area, false, app::LaunchConverterProcess);
//   // the worker reports 4 and 5 per page, then 6; the run answers with 7 (job done), or 9
//
// Job events are notification kNotificationPrintJobEvent with the run as source and a
// PrintJobEvent record (app/api/printing/print_worker.h). At most kPagesInConversion pages are
// in conversion at once: the next is asked for when one is printed. A conversion of no pages, or
// a page that does not fit the page mapping or comes without data or document, cancels the run.
// Stopping while the worker's thread still runs asks it to end and looks again every
// kWorkerStopPollInterval until it has. Main thread (the thread that made the run); the worker's
// work reaches the run only through posted tasks and job events, and every task posted to
// another thread holds the run.

#ifndef APP_API_PRINTING_PRINT_RUN_H_
#define APP_API_PRINTING_PRINT_RUN_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/printing/page_converter.h"
#include "app/api/printing/print_request.h"
#include "app/api/printing/print_worker.h"
#include "base/memory/weak_link.h"
#include "base/time/time_values.h"
#include "runtime_base/notifications/host_event_bus.h"
#include "runtime_base/ui/printing_context.h"

namespace app {

inline constexpr int32_t kPagesInConversion = 3;
inline constexpr base::Duration kWorkerStopPollInterval = base::Duration::FromMilliseconds(100);

// What supplies a run's document title (the page print manager).
class PrintPageSource {
 public:
  virtual std::u16string RenderedDocumentTitle() = 0;

 protected:
  virtual ~PrintPageSource() = default;
};

using ConverterLauncher = std::unique_ptr<ConverterConnection> (*)();

class PrintRun final : public PrintWorkerOwner, private runtime_base::NotificationObserver {
 public:
  PrintRun() = default;

  // Takes `query`'s worker, settings and cookie; `source` must outlive the run or be cleared.
  void Initialize(PrintRequest* query, PrintPageSource* source, int32_t page_count);
  void StartPrinting();
  void Cancel();
  void Stop();
  void StartPageConversion(std::string data, HostSize page_size, HostRect content_area,
                           bool text_through_gdi, ConverterLauncher launch);

  // The page number in the document of each converted page, in conversion order.
  std::vector<int32_t>& page_mapping() { return page_mapping_; }
  void clear_page_source() { page_source_ = nullptr; }
  // Stop also runs `quit` (once), to end a run loop that waits for the run.
  void set_quit_on_stop(base::Callback<void()> quit) { quit_on_stop_ = std::move(quit); }

  const PrintWorkerSettings& settings() const { return settings_; }
  int32_t cookie() const { return document_ != nullptr ? cookie_ : 0; }
  bool job_pending() const { return job_pending_; }
  PrintWorker* worker() const { return worker_.get(); }
  runtime_base::PrintedDocument* document() const { return document_.get(); }
  bool converting() const { return conversion_ != nullptr; }

 private:
  struct PageConversionState {
    int32_t page_count = 0;
    int32_t next_page = 0;
    int32_t pages_in_progress = 0;
    HostSize page_size;
    HostRect content_area;
    std::unique_ptr<PageConverter> converter;
    void RequestMorePages(const base::WeakLink<PrintRun>& run);
  };

  ~PrintRun() override;

  void Observe(int32_t kind, base::RefCountedObject* source,
               const runtime_base::HostEventDetails& details) override;
  void SendJobEvent(int32_t kind);
  void ShutDownWorker();
  void SetDocument(base::RefPtr<runtime_base::PrintedDocument> document);
  void OnDocumentDone();
  void OnConversionStarted(int32_t page_count);
  void OnPageConverted(int32_t number, float scale, std::unique_ptr<ConvertedPage> page);

  runtime_base::HostEventSubscription registrar_;
  PrintPageSource* page_source_ = nullptr;
  std::unique_ptr<PrintWorker> worker_;
  PrintWorkerSettings settings_;
  int32_t cookie_ = 0;
  base::RefPtr<runtime_base::PrintedDocument> document_;
  bool job_pending_ = false;
  bool canceling_ = false;
  std::unique_ptr<PageConversionState> conversion_;
  std::vector<int32_t> page_mapping_;
  base::Callback<void()> quit_on_stop_;
  base::WeakLinkIssuerFor<PrintRun> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_PRINTING_PRINT_RUN_H_
