/*
 * Turns the page process's messages into one print run at a time and sees that run to its end. A
 * page count or printed page whose cookie matches a queued request takes that request and starts
 * the run; the first page's bytes are then copied out of shared memory and go to conversion. The
 * run's job events come back through Observe, which ends the run or wakes a nested loop waiting
 * for missing pages. The endings meet in DropRun, which reports the result while the run is still
 * held and then lets it go.
 */
#include "app/api/printing/page_print_manager.h"

#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "base/tasks/loop_timer.h"
#include "base/tasks/task_loop.h"
#include "base/trace/trace_scope.h"

namespace app {

// Mapping starts at the memory's beginning, because mmap takes only page-aligned offsets, and the
// answer points `offset` bytes in. For offset 100 and size 50, 150 bytes are mapped and base + 100
// is returned. Size 0 answers null.
const void* MapSharedMemoryAt(const runtime_base::SharedMemoryRegion& region, uint64_t offset,
                              uint64_t size) {
  if (!region.is_valid() || size == 0) return nullptr;
  struct stat facts;
  if (fstat(region.descriptor(), &facts) != 0 || facts.st_size < 0) return nullptr;
  uint64_t real_size = static_cast<uint64_t>(facts.st_size);
  // Touching a mapping beyond the memory's end faults, so the range is checked against what the
  // memory really holds.
  if (offset > real_size || size > real_size - offset) return nullptr;
  void* mapped = mmap(nullptr, offset + size, PROT_READ, MAP_SHARED, region.descriptor(), 0);
  if (mapped == MAP_FAILED) return nullptr;
  return static_cast<const char*>(mapped) + offset;
}

// Steps back to the start of the mapping, so offset and size must be the ones it was mapped with.
void UnmapSharedMemoryAt(const void* address, uint64_t offset, uint64_t size) {
  munmap(const_cast<char*>(static_cast<const char*>(address) - offset), offset + size);
}

namespace {

// A rendered document the converter can read: a PDF's header first.
bool LooksLikeRenderedDocument(const char* data, uint64_t size) {
  return size >= 5 && memcmp(data, "%PDF-", 5) == 0;
}

}  // namespace

PagePrintManager::PagePrintManager(PagePrintContents* contents,
                                   base::RefPtr<PendingPrintRequestQueue> queue)
    : contents_(contents), queue_(std::move(queue)) {}

// The completion is cleared only after the detach, since a run let go there still reports through
// it. The detach may run the loop, so the members it uses must stay whole until it returns.
PagePrintManager::~PagePrintManager() {
  DropQuery();
  DetachCurrentRun();
  completion_ = base::Callback<void(bool)>();
  queue_ = nullptr;
  run_ = nullptr;
}

bool PagePrintManager::RequestPrint(int32_t routing_id, bool first_flag, bool second_flag,
                                    const std::u16string& device_name) {
  auto message =
      std::make_unique<PrintFrameMessage>(routing_id, first_flag, second_flag, device_name);
  if (contents_->IsBlocked()) return false;
  if (!contents_->Send(std::move(message))) return false;
  // Kept only once the message is sent, so a refused request leaves the setting for the next run
  // as it was.
  requested_backgrounds_ = second_flag;
  return true;
}

bool PagePrintManager::HandlePageProcessMessage(const runtime_base::HostMessage& message) {
  switch (message.type()) {
    case PageCountMessage::kType: {
      KILN_TRACE_SCOPE("printing", "PagePrintManager::OnPageCount");
      PageCountMessage::Params fields;
      if (!PageCountMessage::Read(message, &fields)) break;
      OnPageCount(std::get<0>(fields), std::get<1>(fields));
      return true;
    }
    case SettingsInForceMessage::kType: {
      KILN_TRACE_SCOPE("printing", "PagePrintManager::OnDocumentCookie");
      SettingsInForceMessage::Params fields;
      if (!SettingsInForceMessage::Read(message, &fields)) break;
      document_cookie_ = std::get<0>(fields);
      return true;
    }
    case PrintedPageMessage::kType: {
      KILN_TRACE_SCOPE("printing", "PagePrintManager::OnDocumentRendered");
      PrintedPageMessage::Params fields;
      if (!PrintedPageMessage::Read(message, &fields)) break;
      OnDocumentRendered(std::get<0>(fields));
      return true;
    }
    case InvalidSettingsMessage::kType:
      KILN_LOG(base::kLogError) << "the page reports print settings it cannot use";
      return true;
    case PrintingFailedMessage::kType: {
      KILN_TRACE_SCOPE("printing", "PagePrintManager::OnFailureNotice");
      PrintingFailedMessage::Params fields;
      if (!PrintingFailedMessage::Read(message, &fields)) break;
      OnFailureNotice(std::get<0>(fields));
      return true;
    }
    default:
      return false;
  }
  // Reached when a payload did not read. The message still counts as handled, so the answer stays
  // true; false is kept for types that are not printing messages.
  message.set_dispatch_error();
  return true;
}

void PagePrintManager::OnPageCount(int32_t cookie, int32_t count) {
  // Stored before a run is made, because StartRunForQuery passes it to the new run. A count that
  // arrives during a run changes only this field.
  page_count_ = count;
  if (run_ != nullptr || cookie == 0) return;
  base::RefPtr<PrintRequest> query = queue_ != nullptr ? queue_->TakeByCookie(cookie) : nullptr;
  if (query != nullptr && StartRunForQuery(std::move(query))) run_->StartPrinting();
}

// True also for a run made with another cookie; the caller compares the cookies itself.
bool PagePrintManager::EnsureRunForCookie(int32_t cookie) {
  if (run_ != nullptr) return true;
  if (cookie == 0 || queue_ == nullptr) return false;
  base::RefPtr<PrintRequest> query = queue_->TakeByCookie(cookie);
  if (query == nullptr || !StartRunForQuery(std::move(query))) return false;
  run_->StartPrinting();
  return true;
}

void PagePrintManager::OnDocumentRendered(const PrintedPageRecord& record) {
  if (!EnsureRunForCookie(record.cookie)) return;
  // Tested before the first-page flag is used up, so a page with a stale cookie does not take the
  // place of the real first page.
  if (run_->document() == nullptr || run_->cookie() != record.cookie) return;
  bool must_be_valid = expecting_first_page_;
  expecting_first_page_ = false;
  if (!must_be_valid) {
    run_->page_mapping().push_back(record.page_number);
    return;
  }
  const void* mapped = MapSharedMemoryAt(record.region, 0, record.data_size);
  if (mapped == nullptr) {
    KILN_LOG(base::kLogError) << "the page's printed document does not fit its memory";
    contents_->Stop();
    return;
  }
  const char* bytes = static_cast<const char*>(mapped);
  if (!LooksLikeRenderedDocument(bytes, record.data_size)) {
    UnmapSharedMemoryAt(mapped, 0, record.data_size);
    KILN_LOG(base::kLogError) << "the page's printed document is not a document";
    contents_->Stop();
    return;
  }
  // The copy lets the mapping go before conversion starts, and the string then moves on to the
  // run.
  std::string data(bytes, record.data_size);
  UnmapSharedMemoryAt(mapped, 0, record.data_size);
  run_->page_mapping().push_back(record.page_number);
  run_->StartPageConversion(std::move(data), record.page_size, record.content_area,
                            /*text_through_gdi=*/false, launch_);
}

void PagePrintManager::OnFailureNotice(int32_t cookie) {
  // Notices for a cookie other than the current one are ignored. DropQuery sets the cookie to 0,
  // so repeating the same nonzero notice does nothing.
  if (cookie != document_cookie_) return;
  DropQuery();
  NotifyRunReleased();
}

void PagePrintManager::Observe(int32_t kind, base::RefCountedObject* source,
                               const runtime_base::HostEventDetails& details) {
  // Only events of the run now held count; one from an earlier run must not end its successor.
  if (kind != runtime_base::kNotificationPrintJobEvent || run_ == nullptr || source != run_.get()) {
    return;
  }
  switch (details.code) {
    case runtime_base::kPrintJobDone:
      // Set before DropRun, which reports this value to the page process and the completion.
      printing_succeeded_ = true;
      DropRun();
      NotifyRunReleased();
      break;
    case kPrintJobDocumentCheck:
      if (DocumentComplete() && inside_nested_loop_) {
        // Clearing the flag before quitting tells RunNestedLoop that the document was completed
        // and the time limit was not what ended the wait.
        inside_nested_loop_ = false;
        if (quit_nested_loop_) quit_nested_loop_.RunOnce();
      }
      break;
    case runtime_base::kPrintJobFailed:
      EndRun(/*cancel=*/true);
      NotifyRunReleased();
      break;
    default:
      break;
  }
}

bool PagePrintManager::StartRunForQuery(base::RefPtr<PrintRequest> query) {
  // The old run is finished and reported first, with its own success value; that value is reset
  // for the new run only below.
  DetachCurrentRun();
  if (!contents_->HasLivePageProcess() || query == nullptr) return false;
  // The page draws backgrounds as the print request asked, whatever the printer's settings
  // said; the job's settings say the same.
  if (requested_backgrounds_.has_value() && query->worker() != nullptr) {
    query->worker()->SetPrintBackgrounds(*requested_backgrounds_);
  }
  requested_backgrounds_.reset();
  run_ = base::MakeRefCounted<PrintRun>();
  run_->Initialize(query.get(), this, page_count_);
  registration_.Add(this, runtime_base::kNotificationPrintJobEvent, run_.get());
  printing_succeeded_ = false;
  return true;
}

void PagePrintManager::DetachCurrentRun() {
  FinishMissingPages();
  // Looked at afresh, because events handled during the wait may have completed the document or
  // already dropped the run.
  if (run_ != nullptr && run_->document() != nullptr && !DocumentComplete()) {
    EndRun(/*cancel=*/true);
  } else {
    DropRun();
  }
  expecting_first_page_ = true;
}

// No document or a count of zero or less is incomplete. With a count of 3 and pages 0 and 1
// present, GetPage(2) is null and the answer is false.
bool PagePrintManager::DocumentComplete() const {
  runtime_base::PrintedDocument* document = run_ != nullptr ? run_->document() : nullptr;
  if (document == nullptr) return false;
  int32_t count = document->page_count();
  if (count <= 0) return false;
  for (int32_t index = 0; index < count; ++index) {
    if (document->GetPage(index) == nullptr) return false;
  }
  return true;
}

bool PagePrintManager::FinishMissingPages() {
  // There is nothing to wait for without a pending job, and missing pages cannot come without a
  // live page process.
  if (run_ == nullptr || !run_->job_pending() || !contents_->HasLivePageProcess()) return false;
  if (DocumentComplete()) {
    printing_succeeded_ = true;
    return true;
  }
  return RunNestedLoop();
}

bool PagePrintManager::RunNestedLoop() {
  base::TaskLoop* loop = base::GetCurrentTaskLoop();
  if (loop == nullptr) return false;
  base::LoopRun nested;
  quit_nested_loop_ = nested.QuitCallback();
  base::LoopTimer give_up(/*retain_user_task=*/false, /*repeating=*/false);
  give_up.Start(KILN_FROM_HERE, nested_wait_limit_, nested.QuitCallback());
  inside_nested_loop_ = true;
  bool allowed = loop->TasksInNestedRunsAllowed();
  // Work posted to the loop must run inside the nested run, or the awaited pages could not arrive;
  // the earlier setting is put back afterwards.
  loop->AllowTasksInNestedRuns(true);
  nested.Run();
  loop->AllowTasksInNestedRuns(allowed);
  quit_nested_loop_ = base::Callback<void()>();
  // Still set means that no event ended the wait and the timer did.
  if (inside_nested_loop_) {
    KILN_LOG(base::kLogError) << "gave up waiting for the pages still to print";
    inside_nested_loop_ = false;
    return false;
  }
  return true;
}

void PagePrintManager::EndRun(bool cancel) {
  if (run_ == nullptr) return;
  // The run's own cancel event must not end it a second time from Observe.
  registration_.RemoveAll();
  if (cancel) {
    run_->Cancel();
    inside_nested_loop_ = false;
  } else {
    run_->Stop();
  }
  DropRun();
}

void PagePrintManager::DropRun() {
  if (run_ == nullptr) return;
  // Must come before run_ is cleared: the message to the page process is sent only while a run is
  // held.
  ReportPrintingDone(printing_succeeded_);
  registration_.RemoveAll();
  // The run was given this manager as its page source and is reference counted, so others may keep
  // it alive after this reference goes.
  run_->clear_page_source();
  run_ = nullptr;
}

void PagePrintManager::ReportPrintingDone(bool success) {
  if (run_ != nullptr) {
    contents_->Send(std::make_unique<PrintJobFinishedMessage>(contents_->routing_id(), success));
  }
  if (completion_) completion_.RunOnce(success && run_ != nullptr);
}

void PagePrintManager::DropQuery() {
  requested_backgrounds_.reset();
  if (document_cookie_ == 0) return;
  int32_t cookie = document_cookie_;
  // Zero stands for no settings announced. A request already taken for a run is no longer found by
  // its cookie, so its worker is not stopped here.
  document_cookie_ = 0;
  if (queue_ == nullptr) return;
  base::RefPtr<PrintRequest> query = queue_->TakeByCookie(cookie);
  if (query != nullptr) query->StopWorker();
}

void PagePrintManager::NotifyRunReleased() {
  runtime_base::HostEventBus::Get()->Notify(kNotificationPrintRunReleased,
                                            contents_->notification_source(), {});
}

void PagePrintManager::OnPageProcessGone() {
  DropQuery();
  // A complete document no longer needs the page process, so its run is stopped instead of
  // cancelled.
  if (run_ != nullptr && run_->document() != nullptr) EndRun(/*cancel=*/!DocumentComplete());
}

void PagePrintManager::OnPageCancel() {
  requested_backgrounds_.reset();
  EndRun(/*cancel=*/true);
}

}  // namespace app
