/*
 * Checks the settings conversions on their own and the worker through a fixture that replaces its
 * thread, the owner's thread and the UI thread with one manual-clock runner. A test posts nothing
 * itself: it calls the worker directly, lets the runner drain, then compares what came back.
 * Settings answers arrive in the recording owner's vectors, while job events arrive through the
 * notification subscription and are folded into one string, so both order and count are checked by
 * a single comparison. Time moves only when a test advances the clock.
 */
#include "app/api/printing/print_worker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "base/values/value_list.h"
#include "runtime_base/notifications/host_event_bus.h"
#include "win/services/printers.h"

namespace app {
namespace {

namespace keys = runtime_base::print_keys;

// Page ranges are zero-based in the record and one-based in the dictionary, both ends included:
// {0, 2} is written as 1 to 3 and {4, 4} as 5 to 5. Margins are written for type 3 alone.
TEST(PrintSettingsDictionaryTest, RangesAreWrittenOneBasedAndCustomMarginsAlone) {
  runtime_base::PrintSettingsRecord settings;
  settings.ranges = {{0, 2}, {4, 4}};
  // The margins are told apart by index alone, so four different values are used; a swap of two
  // sides would show up in the comparison below.
  settings.margins[2] = 10;  // left
  settings.margins[3] = 11;  // right
  settings.margins[4] = 12;  // top
  settings.margins[5] = 13;  // bottom
  settings.dpi_horizontal = 300;
  settings.dpi_vertical = 150;
  for (int32_t type = 0; type <= 4; ++type) {
    SCOPED_TRACE(type);
    settings.margin_type = type;
    std::unique_ptr<base::ValueDictionary> dictionary = PrintSettingsToDictionary(settings);
    const base::ValueDictionary* margins = nullptr;
    EXPECT_EQ(dictionary->LookupDictionaryForKey(keys::kMargins, &margins), type == 3);
    if (margins != nullptr) {
      double top = 0, bottom = 0, left = 0, right = 0;
      EXPECT_TRUE(margins->LookupDoubleForKey(keys::kMarginTop, &top));
      EXPECT_TRUE(margins->LookupDoubleForKey(keys::kMarginBottom, &bottom));
      EXPECT_TRUE(margins->LookupDoubleForKey(keys::kMarginLeft, &left));
      EXPECT_TRUE(margins->LookupDoubleForKey(keys::kMarginRight, &right));
      EXPECT_EQ(std::vector<double>({top, bottom, left, right}),
                std::vector<double>({12, 13, 10, 11}));
    }
  }
  // The loop has left margin type 4 in the record, so this dictionary has ranges but no margins.
  std::unique_ptr<base::ValueDictionary> dictionary = PrintSettingsToDictionary(settings);
  const base::ValueList* ranges = nullptr;
  ASSERT_TRUE(dictionary->LookupListForKey(keys::kPageRanges, &ranges));
  ASSERT_EQ(ranges->size(), 2u);
  std::vector<int32_t> written;
  for (size_t i = 0; i < ranges->size(); ++i) {
    const base::ValueDictionary* range;
    int32_t from = 0, to = 0;
    ASSERT_TRUE(ranges->LookupDictionaryAt(i, &range));
    range->LookupIntegerForKey(keys::kRangeFrom, &from);
    range->LookupIntegerForKey(keys::kRangeTo, &to);
    written.push_back(from);
    written.push_back(to);
  }
  EXPECT_EQ(written, (std::vector<int32_t>{1, 3, 5, 5}));
  int32_t dpi = 0;
  EXPECT_TRUE(dictionary->LookupIntegerForKey(keys::kDpi, &dpi));
  // The record has two resolutions and the dictionary one; of 300 across and 150 down, 150 is
  // written.
  EXPECT_EQ(dpi, 150);
  // Without ranges there is no list.
  settings.ranges.clear();
  EXPECT_FALSE(PrintSettingsToDictionary(settings)->ContainsKey(keys::kPageRanges));
}

// Left and right together make 4,000,000,000, beyond the int32_t maximum of 2,147,483,647, so a
// plain sum or difference would overflow. The content size has to stop at 0 and the left margin at
// the page width.
TEST(PrintSettingsDictionaryTest, HugeMarginsLeaveAnEmptyContentAreaNotANegativeOne) {
  runtime_base::PrintSettingsRecord settings;
  for (int i = 2; i < 6; ++i) settings.margins[i] = 2000000000;
  PrintWorkerSettings worker = WorkerSettingsFromRecord(settings);
  EXPECT_GE(worker.parameters.content_size.width, 0);
  EXPECT_GE(worker.parameters.content_size.height, 0);
  EXPECT_LE(worker.parameters.left_margin, worker.parameters.page_size.width);
}

// Keeps the answers in arrival order; entry i of both vectors belongs to the same request. The
// destructor is private because the reference count decides when the owner goes.
class RecordingOwner final : public PrintWorkerOwner {
 public:
  void OnSettingsDone(PrintWorkerSettings settings, int32_t result) override {
    settings_.push_back(settings);
    results_.push_back(result);
  }
  std::vector<PrintWorkerSettings> settings_;
  std::vector<int32_t> results_;

 private:
  ~RecordingOwner() override = default;
};

// One thread, one manual clock: the owner's, the worker's and the UI tasks all run on the test's
// runner, so the 500 ms polls can be stepped.
class PrintWorkerTest : public ::testing::Test, public runtime_base::NotificationObserver {
 protected:
  void SetUp() override {
    // The handle comes first: the owner's constructor needs a current task runner.
    handle_.Install(runner_);
    owner_ = base::MakeRefCounted<RecordingOwner>();
    worker_ = std::make_unique<PrintWorker>(1, 2, owner_.get());
    worker_->UseRunnerForTesting(runner_);
    // Only events whose source is this owner are observed.
    registration_.Add(this, runtime_base::kNotificationPrintJobEvent, owner_.get());
    ASSERT_TRUE(win::SetPrinters({{win::kHeadlessPrinterName, true, 72, 20, 10}}));
    win::ClearPrintJobsForTesting();
    // The context prints on the printer its settings name: the default one.
    worker_->RequestSettings(false, 1, false, 0, false, true, std::u16string());
    runner_->RunUntilIdle();
    // The settings request above has already been answered; without clearing, each test's first
    // answer would sit at index 1.
    owner_->settings_.clear();
    owner_->results_.clear();
  }
  void TearDown() override {
    // The worker goes before the last drain, so a poll still queued finds its weak link cut. The
    // printer list and the recorded jobs are not part of the fixture and are put back for the next
    // test, and the handle is removed once nothing is left to run.
    worker_.reset();
    runner_->RunUntilIdle();
    win::SetPrinters({{win::kHeadlessPrinterName, true}});
    win::ClearPrintJobsForTesting();
    handle_.Remove();
  }
  void Observe(int32_t kind, base::RefCountedObject* source,
               const runtime_base::HostEventDetails& details) override {
    auto* event = static_cast<PrintJobEvent*>(details.record.get());
    // Each event becomes its kind, then p and the page number if it has a page, then a space: page
    // 0 starting and finishing reads "4p0 5p0 ", the document's end "6 ".
    events_ += std::to_string(details.code);
    if (event != nullptr && event->page() != nullptr) {
      events_ += "p" + std::to_string(event->page()->page_number());
    }
    events_ += " ";
  }
  // A count of 0 stands for a page count not yet known. The paper is 20 by 10, the size of the
  // printer set up above.
  base::RefPtr<runtime_base::PrintedDocument> Document(int32_t count) {
    runtime_base::PrintSettingsRecord settings;
    settings.device_name = win::kHeadlessPrinterName;
    settings.paper_width = 20;
    settings.paper_height = 10;
    auto document = base::MakeRefCounted<runtime_base::PrintedDocument>(u"doc", settings);
    document->SetPageCount(count);
    return document;
  }
  static win::EnhancedMetafile RedPage() {
    win::MetafileRecorder recorder(4, 2);
    // The colour has red in its lowest byte, whereas the job's pixels have alpha on top and red
    // next, so this red is read back as 0xFFFF0000.
    recorder.FillRect({0, 0, 4, 2}, 0x000000FF);
    win::EnhancedMetafile page;
    std::string error;
    EXPECT_TRUE(page.Parse(recorder.Finish(), &error)) << error;
    return page;
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  base::RefPtr<RecordingOwner> owner_;
  std::unique_ptr<PrintWorker> worker_;
  runtime_base::HostEventSubscription registration_;
  std::string events_;
};

// Page 1 is missing when printing begins, so the worker prints page 0 and queues a poll for 500 ms
// later. The page arrives at 499 ms, but SetPage does not wake the worker; the step to 500 ms
// prints it and ends the document.
TEST_F(PrintWorkerTest, LatePagesArePolledEvery500Milliseconds) {
  base::RefPtr<runtime_base::PrintedDocument> document = Document(2);
  document->SetPage(0, RedPage());
  worker_->SetDocument(document);
  worker_->BeginDocument(document);
  runner_->RunUntilIdle();
  EXPECT_EQ(events_, "4p0 5p0 ");
  EXPECT_TRUE(worker_->printing());
  runner_->AdvanceBy(base::Duration::FromMilliseconds(499));
  document->SetPage(1, RedPage());
  runner_->AdvanceBy(base::Duration::FromMilliseconds(0));
  EXPECT_EQ(events_, "4p0 5p0 ");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(1));
  EXPECT_EQ(events_, "4p0 5p0 4p1 5p1 6 ");
  EXPECT_FALSE(worker_->printing());
  // Finishing clears both the cursor and the document, which leaves the worker free for another
  // run.
  EXPECT_EQ(worker_->document(), nullptr);
  std::vector<win::PrintJob> jobs = win::GetPrintJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, win::PrintJobState::kFinished);
  EXPECT_EQ(jobs[0].document_name, u"doc");
  ASSERT_EQ(jobs[0].pages.size(), 2u);
  EXPECT_EQ(jobs[0].pages[1].width, 20);
  EXPECT_EQ(jobs[0].pages[1].pixels[0], 0xFFFF0000u);  // the page's red reached the sheet
}

TEST_F(PrintWorkerTest, UnknownCountWaitsAndAnotherDocumentDoesNothing) {
  base::RefPtr<runtime_base::PrintedDocument> document = Document(0);
  base::RefPtr<runtime_base::PrintedDocument> other = Document(1);
  other->SetPage(0, RedPage());
  worker_->SetDocument(document);
  // The other document is complete and could print at once, yet it is not the one that was set, so
  // the call is ignored.
  worker_->BeginDocument(other);
  runner_->RunUntilIdle();
  EXPECT_TRUE(win::GetPrintJobs().empty());
  // The count is open: nothing prints and nothing polls until the next call.
  worker_->BeginDocument(document);
  // Two seconds would cover four polls. An open page count queues none, unlike a missing page, so
  // someone has to call PrintAvailablePages once the count is known.
  runner_->AdvanceBy(base::Duration::FromSeconds(2));
  EXPECT_EQ(events_, "");
  EXPECT_EQ(runner_->PendingCount(), 0u);
  document->SetPageCount(1);
  document->SetPage(0, RedPage());
  worker_->PrintAvailablePages();
  runner_->RunUntilIdle();
  EXPECT_EQ(events_, "4p0 5p0 6 ");
}

// The document names the headless printer, which is no longer in the list. The run fails before
// its ready page starts: 9 is the only event.
TEST_F(PrintWorkerTest, AMissingPrinterFailsTheRunAndResetsTheWorker) {
  ASSERT_TRUE(win::SetPrinters({{u"Another", true}}));
  base::RefPtr<runtime_base::PrintedDocument> document = Document(1);
  document->SetPage(0, RedPage());
  worker_->SetDocument(document);
  worker_->BeginDocument(document);
  runner_->RunUntilIdle();
  EXPECT_EQ(events_, "9 ");
  EXPECT_FALSE(worker_->printing());
  EXPECT_EQ(worker_->document(), nullptr);
}

TEST_F(PrintWorkerTest, SettingsComeFromDefaultsANamedPrinterOrTheDialog) {
  // The third value is the resolution, which differs between the two so that the answers show
  // which printer was used.
  ASSERT_TRUE(win::SetPrinters({{u"Main", true, 144}, {u"Side", false, 300}}));
  worker_->RequestSettings(false, 1, false, 0, false, true, std::u16string());
  runner_->RunUntilIdle();
  worker_->RequestSettings(false, 1, false, 0, false, true, u"Side");
  runner_->RunUntilIdle();
  worker_->RequestSettings(false, 1, false, 0, false, true, u"Nowhere");
  runner_->RunUntilIdle();
  // No canned answer: the dialog is the user's cancel.
  worker_->RequestSettings(true, 1, false, 0, false, true, std::u16string());
  runner_->RunUntilIdle();
  // Failed requests are answered as well, so four requests give four entries; the indexing below
  // relies on that.
  ASSERT_EQ(owner_->results_.size(), 4u);
  EXPECT_EQ(owner_->results_, (std::vector<int32_t>{kPrintResultSuccess, kPrintResultSuccess,
                                                    kPrintResultCancelled, kPrintResultCancelled}));
  EXPECT_EQ(owner_->settings_[0].printer_name, u"Main");
  EXPECT_EQ(owner_->settings_[0].parameters.resolution, 144);
  EXPECT_EQ(owner_->settings_[1].printer_name, u"Side");
  EXPECT_EQ(owner_->settings_[1].parameters.resolution, 300);
  EXPECT_EQ(owner_->settings_[2].printer_name, u"Side");  // a failed update changes nothing
}

}  // namespace
}  // namespace app
