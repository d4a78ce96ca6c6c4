#include "app/api/printing/print_run.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "base/threads/signal_event.h"
#include "win/services/printers.h"

namespace app {
namespace {

// A converter process that answers the start with ten pages and records the pages asked for.
std::vector<int32_t>* g_asked = nullptr;

class TenPageConverter final : public ConverterConnection {
 public:
  void SetClient(Client* client) override { client_ = client; }
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    if (message->type() == StartConversionMessage::kType) {
      base::GetCurrentTaskRunner()->PostTask(
          KILN_FROM_HERE, base::BindOnce(
                              [](Client** client) {
                                if (*client == nullptr) return;
                                (*client)->OnConverterMessage(ConversionPageCountMessage(
                                    runtime_base::kControlRoutingId, 10));
                              },
                              &client_));
    } else if (message->type() == ConvertPageMessage::kType) {
      ConvertPageMessage::Params fields;
      if (ConvertPageMessage::Read(*message, &fields)) g_asked->push_back(std::get<0>(fields));
    }
    return true;
  }

 private:
  Client* client_ = nullptr;
};

std::unique_ptr<ConverterConnection> LaunchTenPageConverter() {
  return std::make_unique<TenPageConverter>();
}

class TitledSource final : public PrintPageSource {
 public:
  std::u16string RenderedDocumentTitle() override { return u"Title"; }
};

// The run's thread is the test's, on a manual clock; its events are recorded by kind.
class PrintRunTest : public ::testing::Test, public runtime_base::NotificationObserver {
 protected:
  void SetUp() override {
    handle_.Install(runner_);
    g_asked = &asked_;
    auto query = base::MakeRefCounted<PrintRequest>(1, 2);
    run_ = base::MakeRefCounted<PrintRun>();
    run_->Initialize(query.get(), &source_, 10);
    registration_.Add(this, runtime_base::kNotificationPrintJobEvent, run_.get());
  }
  void TearDown() override {
    registration_.RemoveAll();
    run_->clear_page_source();
    run_ = nullptr;
    runner_->AdvanceBy(base::Duration::FromSeconds(1));
    g_asked = nullptr;
    handle_.Remove();
  }
  void Observe(int32_t kind, base::RefCountedObject* source,
               const runtime_base::HostEventDetails& details) override {
    events_.push_back(details.code);
  }
  void PagePrinted() {
    runtime_base::HostEventDetails details{runtime_base::kPrintJobPageDone};
    runtime_base::HostEventBus::Get()->Notify(runtime_base::kNotificationPrintJobEvent, run_.get(),
                                              details);
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  TitledSource source_;
  base::RefPtr<PrintRun> run_;
  runtime_base::HostEventSubscription registration_;
  std::vector<int32_t> events_;
  std::vector<int32_t> asked_;
};

TEST_F(PrintRunTest, TenPagesAskForThreeFirstThenOnePerPrintedPage) {
  EXPECT_EQ(run_->document()->name(), u"Title");
  EXPECT_EQ(run_->document()->page_count(), 10);
  PagePrinted();  // no conversion yet: nothing changes
  for (int32_t i = 0; i < 10; ++i) run_->page_mapping().push_back(i);
  run_->StartPageConversion("document", {612, 792}, {0, 0, 612, 792}, false,
                            &LaunchTenPageConverter);
  runner_->RunUntilIdle();
  EXPECT_EQ(asked_, (std::vector<int32_t>{0, 1, 2}));
  PagePrinted();
  EXPECT_EQ(asked_, (std::vector<int32_t>{0, 1, 2, 3}));
  PagePrinted();
  PagePrinted();
  EXPECT_EQ(asked_, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(PrintRunTest, StartingTwiceSendsOneNewDocumentEvent) {
  run_->StartPrinting();  // the worker's thread does not run: nothing
  EXPECT_TRUE(events_.empty());
  run_->worker()->UseRunnerForTesting(runner_);
  run_->StartPrinting();
  run_->StartPrinting();
  EXPECT_EQ(events_, std::vector<int32_t>{runtime_base::kPrintJobNewDocument});
  EXPECT_TRUE(run_->job_pending());
  run_->Cancel();
  EXPECT_EQ(events_, (std::vector<int32_t>{runtime_base::kPrintJobNewDocument,
                                           runtime_base::kPrintJobFailed}));
  EXPECT_FALSE(run_->job_pending());
  EXPECT_EQ(run_->document(), nullptr);
}

TEST_F(PrintRunTest, StopLooksAgainEvery100MillisecondsWhileTheWorkerRuns) {
  ASSERT_TRUE(run_->worker()->StartThread());
  base::SignalEvent busy(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
  base::SignalEvent release(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
  run_->worker()->runner()->PostTask(KILN_FROM_HERE,
                                     base::BindOnce(
                                         [](base::SignalEvent* busy, base::SignalEvent* release) {
                                           busy->Raise();
                                           release->WaitForever();
                                         },
                                         &busy, &release));
  busy.WaitForever();  // the worker's loop runs, held in a task
  run_->StartPrinting();
  run_->Stop();
  EXPECT_EQ(runner_->NextDelay(), base::Duration::FromMilliseconds(100));
  runner_->AdvanceBy(base::Duration::FromMilliseconds(100));
  EXPECT_TRUE(run_->job_pending());
  EXPECT_EQ(runner_->NextDelay(), base::Duration::FromMilliseconds(100));
  release.Raise();
  while (run_->worker()->IsThreadRunning()) std::this_thread::yield();
  runner_->AdvanceBy(base::Duration::FromMilliseconds(100));
  EXPECT_FALSE(run_->job_pending());
  EXPECT_EQ(run_->document(), nullptr);
  EXPECT_FALSE(run_->worker()->started());
}

TEST_F(PrintRunTest, AConversionOfNoPagesCancelsTheRun) {
  run_->StartPageConversion("not a document", {612, 792}, {0, 0, 612, 792}, false, nullptr);
  runner_->RunUntilIdle();
  EXPECT_FALSE(run_->converting());
  EXPECT_EQ(events_, std::vector<int32_t>{runtime_base::kPrintJobFailed});
}

}  // namespace
}  // namespace app
