/*
 * Drives a PagePrintManager through the messages a page process would send and checks the run it
 * makes, the messages it sends back and the completion flag it reports. The fixture puts one
 * PrintRequest in a shared queue, so a delivered message starts a run when its cookie matches that
 * request; job events are then raised on the process-wide event bus with the run as their source.
 * Fixture tests use a manual clock, while the two wait tests need a real TaskLoop because the
 * manager's destructor nests a run of it. The last test stands apart and checks the bounds of
 * shared memory mappings.
 */
#include "app/api/printing/page_print_manager.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "win/services/enhanced_metafile.h"

namespace app {
namespace {

// The contents, the request and the messages share this route, so a mismatch of routes never
// decides a result here.
constexpr int32_t kRoute = 9;

// The page side of the conversation: what the manager sends is kept, and the page's states are
// set by the test.
class RecordingContents final : public PagePrintContents {
 public:
  int32_t routing_id() override { return kRoute; }
  // Takes ownership of the message so that a test can read its fields later. It reports success in
  // every case, so no test here covers a failed send.
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    sent.push_back(std::move(message));
    return true;
  }
  bool IsBlocked() override { return blocked; }
  bool HasLivePageProcess() override { return live; }
  void Stop() override { ++stops; }
  std::u16string Title() override { return u"Page"; }
  base::RefCountedObject* notification_source() override { return nullptr; }

  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent;
  bool blocked = false;
  bool live = true;
  int stops = 0;
};

// A converter process that takes every message and answers none.
class SilentConverter final : public ConverterConnection {
 public:
  // The client is dropped, so no answer can reach the manager: a conversion that has started stays
  // under way, which lets a test check converting() without a race.
  void SetClient(Client*) override {}
  bool Send(std::unique_ptr<runtime_base::HostMessage>) override { return true; }
};
std::unique_ptr<ConverterConnection> LaunchSilentConverter() {
  return std::make_unique<SilentConverter>();
}

// The stated size is kept apart from the real data so that the two can disagree: a 28-byte text
// with a stated 4096 describes a document that its region does not hold. Empty data leaves the
// region as default-constructed, the form later pages arrive in.
PrintedPageRecord PageRecord(int32_t cookie, int32_t page, const std::string& data,
                             uint32_t stated_size) {
  PrintedPageRecord record;
  if (!data.empty()) {
    record.region = runtime_base::SharedMemoryRegion::Create(data.size());
    void* mapped = record.region.Map(true);
    memcpy(mapped, data.data(), data.size());
    runtime_base::SharedMemoryRegion::Unmap(mapped, data.size());
  }
  record.data_size = stated_size;
  record.cookie = cookie;
  record.page_number = page;
  record.page_size = {612, 792};
  record.content_area = {0, 0, 612, 792};
  return record;
}

class PagePrintManagerTest : public ::testing::Test {
 protected:
  // The runner is installed first because a PrintRequest needs a current task runner when it is
  // made. The launcher is replaced before any message is delivered, so a conversion goes to the
  // silent converter.
  void SetUp() override {
    handle_.Install(runner_);
    queue_ = base::MakeRefCounted<PendingPrintRequestQueue>();
    query_ = base::MakeRefCounted<PrintRequest>(1, kRoute);
    queue_->Add(query_);
    manager_ = std::make_unique<PagePrintManager>(&contents_, queue_);
    manager_->set_converter_launcher(&LaunchSilentConverter);
    manager_->set_completion(
        base::BindOnce([](std::vector<bool>* out, bool ok) { out->push_back(ok); }, &completions_));
  }
  // The manager goes first, while the contents and the completion list it reaches still exist. The
  // clock then moves on with the handle still installed, so that tasks posted during the teardown
  // can come due before the runner is removed.
  void TearDown() override {
    manager_.reset();
    query_ = nullptr;
    queue_ = nullptr;
    runner_->AdvanceBy(base::Duration::FromSeconds(1));
    handle_.Remove();
  }
  bool Deliver(const runtime_base::HostMessage& message) {
    return manager_->HandlePageProcessMessage(message);
  }
  // Read from the request itself, so it works after the queue has given the request up. No fixture
  // test asks for settings, so the value stays the same throughout a test.
  int32_t cookie() const { return query_->document_cookie(); }
  // The success flags of the PrintJobFinishedMessages sent so far.
  std::vector<bool> FinishedFlags() {
    std::vector<bool> flags;
    for (const auto& message : contents_.sent) {
      PrintJobFinishedMessage::Params fields;
      if (message->type() == PrintJobFinishedMessage::kType &&
          PrintJobFinishedMessage::Read(*message, &fields)) {
        EXPECT_EQ(message->routing_id(), kRoute);
        flags.push_back(std::get<0>(fields));
      }
    }
    return flags;
  }
  // The source is whatever run the manager holds at that moment; once the run has ended it is
  // null.
  void JobEvent(int32_t kind) {
    runtime_base::HostEventBus::Get()->Notify(runtime_base::kNotificationPrintJobEvent,
                                              manager_->run(), {kind});
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  RecordingContents contents_;
  base::RefPtr<PendingPrintRequestQueue> queue_;
  base::RefPtr<PrintRequest> query_;
  std::unique_ptr<PagePrintManager> manager_;
  // Declared after manager_, so it would be destroyed before it. The bound completion writes here
  // through a raw pointer, and that is why TearDown resets the manager explicitly.
  std::vector<bool> completions_;
};

TEST_F(PagePrintManagerTest, APrintRequestIsSentUnlessThePageIsBlocked) {
  EXPECT_TRUE(manager_->RequestPrint(kRoute, true, false, u"Headless Printer"));
  ASSERT_EQ(contents_.sent.size(), 1u);
  PrintFrameMessage::Params fields;
  ASSERT_TRUE(PrintFrameMessage::Read(*contents_.sent[0], &fields));
  EXPECT_EQ(fields, std::make_tuple(true, false, std::u16string(u"Headless Printer")));
  contents_.blocked = true;
  EXPECT_FALSE(manager_->RequestPrint(kRoute, true, false, u""));
  EXPECT_EQ(contents_.sent.size(), 1u);
}

TEST_F(PagePrintManagerTest, PageCountsMakeARunOnlyForAWaitingRequest) {
  EXPECT_TRUE(Deliver(PageCountMessage(kRoute, 0, 4)));
  EXPECT_EQ(manager_->run(), nullptr);
  EXPECT_TRUE(Deliver(PageCountMessage(kRoute, cookie() + 1000, 4)));
  EXPECT_EQ(manager_->run(), nullptr);
  // The cookie matches this time, so the dead page process alone is what prevents a run.
  contents_.live = false;
  EXPECT_TRUE(Deliver(PageCountMessage(kRoute, cookie(), 4)));
  EXPECT_EQ(manager_->run(), nullptr);

  // The request has to be queued again because the message from the dead process already took it
  // out. The size check at the end depends on this: one taken, one added, one taken leaves 0,
  // whereas an untouched first entry would leave 1.
  queue_->Add(query_);
  contents_.live = true;
  EXPECT_TRUE(Deliver(PageCountMessage(kRoute, cookie(), 4)));
  ASSERT_NE(manager_->run(), nullptr);
  EXPECT_EQ(manager_->run()->document()->page_count(), 4);
  EXPECT_EQ(manager_->run()->document()->name(), u"Page");
  EXPECT_EQ(queue_->size(), 0u);
}

TEST_F(PagePrintManagerTest, DoneAndFailureEndTheRunAndTellThePageAndTheCaller) {
  struct Case {
    int32_t event;
    bool success;
  };
  for (const Case& c :
       {Case{runtime_base::kPrintJobDone, true}, Case{runtime_base::kPrintJobFailed, false}}) {
    SCOPED_TRACE(c.event);
    contents_.sent.clear();
    completions_.clear();
    // A completion runs once, so each case needs a new one.
    manager_->set_completion(
        base::BindOnce([](std::vector<bool>* out, bool ok) { out->push_back(ok); }, &completions_));
    // In the first case SetUp has already queued the same request, so the queue holds it twice;
    // one message takes out a single entry, and the leftover does no harm to the second case.
    queue_->Add(query_);
    ASSERT_TRUE(Deliver(PageCountMessage(kRoute, cookie(), 2)));
    ASSERT_NE(manager_->run(), nullptr);
    JobEvent(c.event);
    EXPECT_EQ(manager_->run(), nullptr);
    EXPECT_EQ(FinishedFlags(), std::vector<bool>{c.success});
    EXPECT_EQ(completions_, std::vector<bool>{c.success});
    JobEvent(c.event);  // no run: nothing more
    EXPECT_EQ(completions_.size(), 1u);
  }
}

TEST_F(PagePrintManagerTest, OnlyTheFirstPrintedPageIsCheckedAndConverted) {
  const std::string pdf = "%PDF-1.4 a rendered document";
  // A page of another document changes nothing, a first page without the document it states
  // stops the page, and one that is no document stops it too.
  EXPECT_TRUE(Deliver(PrintedPageMessage(kRoute, PageRecord(cookie() + 1000, 0, pdf, pdf.size()))));
  EXPECT_EQ(manager_->run(), nullptr);
  // The cookie fits, so a run is made, but 4096 stated bytes exceed the 28 in the region. The page
  // is stopped before its number is recorded, which leaves the mapping empty.
  EXPECT_TRUE(Deliver(PrintedPageMessage(kRoute, PageRecord(cookie(), 0, pdf, 4096))));
  ASSERT_NE(manager_->run(), nullptr);
  EXPECT_EQ(contents_.stops, 1);
  EXPECT_FALSE(manager_->run()->converting());
  EXPECT_TRUE(manager_->run()->page_mapping().empty());

  // A new run expects a valid first page again.
  manager_->OnPageCancel();
  queue_->Add(query_);
  // The stated 7 bytes match the data exactly, so here the content is what fails and not the size.
  EXPECT_TRUE(Deliver(PrintedPageMessage(kRoute, PageRecord(cookie(), 0, "garbage", 7))));
  EXPECT_EQ(contents_.stops, 2);

  manager_->OnPageCancel();
  queue_->Add(query_);
  // The first page to arrive has number 2: being first is a matter of arrival, not of page number.
  EXPECT_TRUE(Deliver(PrintedPageMessage(kRoute, PageRecord(cookie(), 2, pdf, pdf.size()))));
  ASSERT_NE(manager_->run(), nullptr);
  EXPECT_TRUE(manager_->run()->converting());
  // Later pages carry no document: only their numbers are kept.
  EXPECT_TRUE(Deliver(PrintedPageMessage(kRoute, PageRecord(cookie(), 0, "", 4096))));
  EXPECT_TRUE(Deliver(PrintedPageMessage(kRoute, PageRecord(cookie(), 1, "", 4096))));
  // The mapping keeps the order of arrival, 2, 0, 1, and is not sorted. The stated 4096 bytes
  // without data were accepted for the later two pages, since the document came with the first.
  EXPECT_EQ(manager_->run()->page_mapping(), (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(contents_.stops, 2);
}

TEST_F(PagePrintManagerTest, PayloadsThatDoNotReadAreFlaggedAndOthersAreNotOurs) {
  for (uint32_t type : {PageCountMessage::kType, SettingsInForceMessage::kType,
                        PrintedPageMessage::kType, PrintingFailedMessage::kType}) {
    runtime_base::HostMessage message(kRoute, type);  // no payload at all
    EXPECT_TRUE(Deliver(message));
    EXPECT_TRUE(message.dispatch_error()) << type;
  }
  // Half a payload: the cookie reads, the page count is missing. The message still counts as
  // handled, with the error flagged on it.
  runtime_base::HostMessage short_count(kRoute, PageCountMessage::kType);
  short_count.WriteInt32(cookie());
  EXPECT_TRUE(Deliver(short_count));
  EXPECT_TRUE(short_count.dispatch_error());
  EXPECT_TRUE(Deliver(InvalidSettingsMessage(kRoute)));
  // This kind travels from the manager to the page, so the manager returns false and leaves it to
  // others.
  EXPECT_FALSE(Deliver(PrintFrameMessage(kRoute, true, true, u"")));
  EXPECT_EQ(manager_->run(), nullptr);
}

TEST_F(PagePrintManagerTest, AFailureNoticeForTheCookieInForceReleasesTheRequest) {
  EXPECT_TRUE(Deliver(SettingsInForceMessage(kRoute, cookie())));
  EXPECT_EQ(manager_->document_cookie(), cookie());
  // A notice for another cookie must leave the waiting request alone, so the queue still holds it.
  EXPECT_TRUE(Deliver(PrintingFailedMessage(kRoute, cookie() + 1)));
  EXPECT_EQ(queue_->size(), 1u);
  EXPECT_TRUE(Deliver(PrintingFailedMessage(kRoute, cookie())));
  EXPECT_EQ(manager_->document_cookie(), 0);
  EXPECT_EQ(queue_->size(), 0u);
  // The request survives through query_, but it has lost its worker, so it can't ask for settings
  // again.
  EXPECT_EQ(query_->worker(), nullptr);
}

// Letting the manager go while its run still misses pages waits in a nested run of the loop, and
// gives up (cancelling the run) once the wait's limit has passed.
TEST(PagePrintManagerWaitTest, DestroyingWithPagesMissingWaitsForTheLimitThenCancels) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  RecordingContents contents;
  auto queue = base::MakeRefCounted<PendingPrintRequestQueue>();
  auto query = base::MakeRefCounted<PrintRequest>(1, kRoute);
  queue->Add(query);
  std::vector<bool> completions;
  int other_tasks = 0;
  {
    // The contents, queue and completion list are declared outside this scope because the
    // manager's destructor, at the closing brace, still uses them.
    PagePrintManager manager(&contents, queue);
    manager.set_nested_wait_limit(base::Duration::FromMilliseconds(20));
    manager.set_completion(
        base::BindOnce([](std::vector<bool>* out, bool ok) { out->push_back(ok); }, &completions));
    ASSERT_TRUE(
        manager.HandlePageProcessMessage(PageCountMessage(kRoute, query->document_cookie(), 3)));
    ASSERT_NE(manager.run(), nullptr);
    // The worker gets the loop's own runner, so its tasks share this thread with the waiting
    // manager.
    manager.run()->worker()->UseRunnerForTesting(loop.task_runner());
    manager.run()->StartPrinting();
    ASSERT_TRUE(manager.run()->job_pending());
    // Other work of the thread still runs while the manager waits.
    loop.task_runner()->PostTask(KILN_FROM_HERE,
                                 base::BindOnce([](int* count) { ++*count; }, &other_tasks));
  }
  // Nothing in the test runs the loop itself, so the posted task can only have run inside the
  // destructor's nested wait.
  EXPECT_EQ(other_tasks, 1);
  EXPECT_EQ(completions, std::vector<bool>{false});
  ASSERT_FALSE(contents.sent.empty());
  EXPECT_EQ(contents.sent.back()->type(), PrintJobFinishedMessage::kType);
}

// The wait ends as soon as the run reports its document complete (job event 8), before the limit.
TEST(PagePrintManagerWaitTest, TheWaitEndsWhenTheDocumentIsComplete) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  RecordingContents contents;
  auto queue = base::MakeRefCounted<PendingPrintRequestQueue>();
  auto query = base::MakeRefCounted<PrintRequest>(1, kRoute);
  queue->Add(query);
  std::vector<bool> completions;
  // Held outside the scope so that the run can be examined after the manager is gone; it also
  // keeps the raw pointer bound into the task below valid.
  base::RefPtr<PrintRun> run;
  {
    PagePrintManager manager(&contents, queue);
    manager.set_completion(
        base::BindOnce([](std::vector<bool>* out, bool ok) { out->push_back(ok); }, &completions));
    ASSERT_TRUE(
        manager.HandlePageProcessMessage(PageCountMessage(kRoute, query->document_cookie(), 1)));
    run = manager.run();
    ASSERT_NE(run, nullptr);
    run->worker()->UseRunnerForTesting(loop.task_runner());
    run->StartPrinting();
    // This runs only once the destructor starts its nested wait. The page is set before the event
    // is raised, because the event makes the manager look at the document, which must then have
    // its single page.
    loop.task_runner()->PostTask(KILN_FROM_HERE, base::BindOnce(
                                                     [](PrintRun* run) {
                                                       run->document()->SetPage(
                                                           0, win::EnhancedMetafile());
                                                       runtime_base::HostEventBus::Get()->Notify(
                                                           runtime_base::kNotificationPrintJobEvent,
                                                           run, {kPrintJobDocumentCheck});
                                                     },
                                                     run.get()));
  }
  // Not cancelled: the run keeps its document, and the page and the caller heard the end.
  ASSERT_NE(run->document(), nullptr);
  EXPECT_EQ(run->document()->page_count(), 1);
  // Checks only that the completion ran once, not which flag it was given.
  EXPECT_EQ(completions.size(), 1u);
  ASSERT_FALSE(contents.sent.empty());
  EXPECT_EQ(contents.sent.back()->type(), PrintJobFinishedMessage::kType);
  run->Stop();
}

TEST(SharedMemoryMappingTest, RangesPastTheRealSizeAreRefused) {
  runtime_base::SharedMemoryRegion region = runtime_base::SharedMemoryRegion::Create(4096);
  struct Case {
    uint64_t offset;
    uint64_t size;
    bool maps;
  };
  // The cases sit around the edges of 4096 bytes: 100 + 3996 ends exactly at the end and maps,
  // 4097 is one byte too many, and 4096 + 1 starts past the last byte. Zero sizes are refused even
  // at offset 0. In the last case 1 + UINT64_MAX wraps to 0, so a check on the plain sum would let
  // it through.
  const Case cases[] = {
      {0, 4096, true},  {0, 1, true},     {100, 3996, true}, {0, 4097, false},
      {4096, 1, false}, {5000, 0, false}, {0, 0, false},     {1, UINT64_MAX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size);
    const void* mapped = MapSharedMemoryAt(region, c.offset, c.size);
    EXPECT_EQ(mapped != nullptr, c.maps);
    if (mapped != nullptr) {
      // Reading the last byte must not fault.
      EXPECT_EQ(static_cast<const char*>(mapped)[c.size - 1], 0);
      // Takes the same offset and size as the mapping call; 100 is no multiple of a memory page,
      // so the pointer alone need not be where the mapping begins.
      UnmapSharedMemoryAt(mapped, c.offset, c.size);
    }
  }
}

}  // namespace
}  // namespace app
