#include "app/api/printing/print_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/values/value_dictionary.h"
#include "win/services/printers.h"

namespace app {
namespace {

class PrintRequestTest : public ::testing::Test {
 protected:
  // The desktop has a second printer, "Elsewhere", besides its default one.
  void SetUp() override {
    ASSERT_TRUE(win::SetPrinters({{win::kHeadlessPrinterName, true}, {u"Elsewhere"}}));
  }
  void TearDown() override { win::SetPrinters({{win::kHeadlessPrinterName, true}}); }
  // Runs the loop until `done` is set by a completion.
  void RunUntilDone() {
    base::LoopRun run;
    quit_ = run.QuitCallback();
    run.Run();
  }
  base::Callback<void()> Completion(const char* name) {
    return base::BindOnce(
        [](PrintRequestTest* test, const char* name) {
          test->completed_.push_back(name);
          test->quit_.Run();
        },
        this, name);
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::Callback<void()> quit_;
  std::vector<std::string> completed_;
};

TEST_F(PrintRequestTest, DefaultSettingsComeBackWithAFreshCookieAndTheDialogIsACancel) {
  base::RefPtr<PrintRequest> request = base::MakeRefCounted<PrintRequest>(7, 3);
  const int32_t first_cookie = request->document_cookie();
  EXPECT_NE(first_cookie, 0);
  EXPECT_EQ(request->last_result(), kPrintResultCancelled);

  request->RequestSettings(kUseDefaults, 1, false, 0, false, true, Completion("defaults"));
  EXPECT_FALSE(request->dialog_shown());
  RunUntilDone();
  EXPECT_EQ(request->last_result(), kPrintResultSuccess);
  EXPECT_EQ(request->settings(), DefaultPrintSettings());
  const int32_t second_cookie = request->document_cookie();
  EXPECT_NE(second_cookie, 0);
  EXPECT_NE(second_cookie, first_cookie);

  // The headless desktop answers the dialog as a cancel: the settings stay, the cookie is 0.
  request->RequestSettingsForPrinter(u"Elsewhere", Completion("printer"));
  RunUntilDone();
  EXPECT_EQ(request->settings().printer_name, u"Elsewhere");
  request->RequestSettings(kAskUser, 1, false, 0, false, true, Completion("dialog"));
  EXPECT_TRUE(request->dialog_shown());
  RunUntilDone();
  EXPECT_FALSE(request->dialog_shown());
  EXPECT_EQ(request->last_result(), kPrintResultCancelled);
  EXPECT_EQ(request->document_cookie(), 0);
  EXPECT_EQ(request->settings().printer_name, u"Elsewhere");
  EXPECT_EQ(completed_, (std::vector<std::string>{"defaults", "printer", "dialog"}));
  request->StopWorker();
  EXPECT_EQ(request->worker(), nullptr);
}

TEST_F(PrintRequestTest, ASecondRequestReleasesTheFirstCompletionUnrun) {
  base::RefPtr<PrintRequest> request = base::MakeRefCounted<PrintRequest>(7, 3);
  request->RequestSettings(kUseDefaults, 1, false, 0, false, true, Completion("first"));
  request->ApplySettings(std::make_unique<base::ValueDictionary>(), Completion("second"));
  RunUntilDone();
  // Both answers arrive; only the completion kept last runs, once.
  base::LoopRun drain;
  drain.StopWhenIdle();
  drain.Run();
  EXPECT_EQ(completed_, (std::vector<std::string>{"second"}));
  request->StopWorker();
}

TEST_F(PrintRequestTest, TheQueueHandsBackByCookieSkippingRequestsStillWaiting) {
  base::RefPtr<PendingPrintRequestQueue> queue = base::MakeRefCounted<PendingPrintRequestQueue>();
  base::RefPtr<PrintRequest> waiting = queue->CreateRequest(1, 1);
  base::RefPtr<PrintRequest> other = queue->CreateRequest(1, 2);
  // `waiting` keeps a completion; `other` has none but another cookie.
  waiting->RequestSettings(kUseDefaults, 1, false, 0, false, true, Completion("waiting"));
  const int32_t cookie = other->document_cookie();
  queue->Add(waiting);
  queue->Add(other);
  EXPECT_EQ(queue->TakeByCookie(waiting->document_cookie()), nullptr);
  EXPECT_EQ(queue->TakeByCookie(cookie), other);
  EXPECT_EQ(queue->TakeByCookie(cookie), nullptr);
  EXPECT_EQ(queue->size(), 1u);
  RunUntilDone();
  EXPECT_EQ(queue->TakeByCookie(waiting->document_cookie()), waiting);
  waiting->StopWorker();
}

TEST(PrintJobTrackerTest, JobEventsTrackAndReleaseJobs) {
  class Job final : public base::RefCountedObject {};
  PrintJobTracker tracker;
  base::RefPtr<base::RefCountedObject> job = base::MakeRefCounted<Job>();
  base::RefPtr<base::RefCountedObject> stranger = base::MakeRefCounted<Job>();
  const struct {
    int32_t event;
    base::RefCountedObject* job;
    size_t tracked;
  } steps[] = {{3, job.get(), 1},      {3, job.get(), 1}, {5, job.get(), 1},
               {7, stranger.get(), 1}, {9, job.get(), 0}, {7, job.get(), 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.event);
    tracker.Observe(step.event, base::RefPtr<base::RefCountedObject>(step.job));
    EXPECT_EQ(tracker.job_count(), step.tracked);
  }
  EXPECT_TRUE(job->HasOneRef());
  base::RefPtr<PendingPrintRequestQueue> queue = tracker.GetQueue();
  EXPECT_EQ(tracker.GetQueue(), queue);
}

TEST(PrintJobTrackerTest, JobsReportThroughTheHostEventBusWhileTheTrackerLives) {
  class Job final : public base::RefCountedObject {};
  runtime_base::HostEventBus* service = runtime_base::HostEventBus::Get();
  auto observers = [&] {
    const base::Value* record = service->Record().release();
    std::unique_ptr<const base::Value> owned(record);
    const base::ValueDictionary* kinds = nullptr;
    const base::ValueDictionary* kind = nullptr;
    int32_t count = 0;
    if (record->AsDictionary(&kinds) && kinds->LookupDictionaryForKey("80", &kind)) {
      kind->LookupIntegerForKey("observers", &count);
    }
    return count;
  };
  const int32_t before = observers();
  base::RefPtr<base::RefCountedObject> job = base::MakeRefCounted<Job>();
  {
    PrintJobTracker tracker;
    EXPECT_EQ(observers(), before + 1);
    service->Notify(runtime_base::kNotificationPrintJobEvent, job.get(),
                    {runtime_base::kPrintJobNewDocument});
    EXPECT_EQ(tracker.job_count(), 1u);
    // Another kind of notification is not a job event.
    service->Notify(81, job.get(), {runtime_base::kPrintJobDone});
    EXPECT_EQ(tracker.job_count(), 1u);
    service->Notify(runtime_base::kNotificationPrintJobEvent, job.get(),
                    {runtime_base::kPrintJobDone});
    EXPECT_EQ(tracker.job_count(), 0u);
    service->Notify(runtime_base::kNotificationPrintJobEvent, job.get(),
                    {runtime_base::kPrintJobNewDocument});
  }
  // The tracker let its job go and no longer listens.
  EXPECT_TRUE(job->HasOneRef());
  EXPECT_EQ(observers(), before);
  service->Notify(runtime_base::kNotificationPrintJobEvent, job.get(),
                  {runtime_base::kPrintJobNewDocument});
  EXPECT_TRUE(job->HasOneRef());
}

}  // namespace
}  // namespace app
