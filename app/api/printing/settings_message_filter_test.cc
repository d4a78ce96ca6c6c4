#include "app/api/printing/settings_message_filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "app/messages/host_message_kinds.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/ipc/host_message.h"
#include "win/services/printers.h"

namespace app {
namespace {

using runtime_base::HostMessage;

constexpr int32_t kProcess = 7;
constexpr int32_t kFrame = 3;

class SentReplies final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<HostMessage> message) override {
    sent.push_back(std::move(message));
    if (quit) quit.Run();
    return true;
  }
  std::vector<std::unique_ptr<HostMessage>> sent;
  base::Callback<void()> quit;
};

class SettingsMessageFilterTest : public ::testing::Test {
 protected:
  // The desktop has a second printer, "Elsewhere", besides its default one.
  void SetUp() override {
    ASSERT_TRUE(win::SetPrinters({{win::kHeadlessPrinterName, true}, {u"Elsewhere"}}));
  }
  void TearDown() override { win::SetPrinters({{win::kHeadlessPrinterName, true}}); }
  base::RefPtr<SettingsMessageFilter> MakeFilter(int32_t process) {
    return base::MakeRefCounted<SettingsMessageFilter>(process, queue_, &replies_);
  }
  // Delivers `message` and waits for the reply the filter sends; returns that reply.
  const HostMessage& Deliver(SettingsMessageFilter* filter, const HostMessage& message,
                             int32_t expected_result = 0) {
    const size_t before = replies_.sent.size();
    EXPECT_EQ(filter->OnMessageReceived(message, &replies_), expected_result);
    if (replies_.sent.size() == before) {
      base::LoopRun run;
      replies_.quit = run.QuitCallback();
      run.Run();
      replies_.quit = base::Callback<void()>();
    }
    EXPECT_EQ(replies_.sent.size(), before + 1);
    return *replies_.sent.back();
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::RefPtr<PendingPrintRequestQueue> queue_ = base::MakeRefCounted<PendingPrintRequestQueue>();
  SentReplies replies_;
};

PrintParametersRecord ExpectedDefaults() {
  PrintParametersRecord record;
  FillSettingsReplyRecord(DefaultPrintSettings(), &record);
  return record;
}

TEST(SetClampedRectTest, FarEdgesStayWithinRangeAndNegativeExtentsBecomeZero) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    HostRect in;
    HostRect out;
  } cases[] = {
      {{kMax - 647, 5, 1000, 10}, {kMax - 647, 5, 647, 10}},
      {{5, kMax - 1, 10, 9}, {5, kMax - 1, 10, 1}},
      {{-100, -100, kMax, kMax}, {-100, -100, kMax, kMax}},
      {{10, 20, -5, -1}, {10, 20, 0, 0}},
      {{1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetClampedRect(c.in.x, c.in.y, c.in.width, c.in.height), c.out)
        << c.in.x << "," << c.in.y << " " << c.in.width << "x" << c.in.height;
  }
}

TEST(FillSettingsReplyRecordTest, NegativeSecondSizeIsSentAsZeroAndTheCookieIsCleared) {
  PrintWorkerSettings settings = DefaultPrintSettings();
  settings.parameters.content_size = {-4, 30};
  settings.parameters.page_size = {-1, -2};
  settings.parameters.printable_area = {std::numeric_limits<int32_t>::max() - 647, 0, 1000, -3};
  settings.parameters.cookie = 99;
  PrintParametersRecord record;
  FillSettingsReplyRecord(settings, &record);
  EXPECT_EQ(record.content_size, (HostSize{0, 30}));
  EXPECT_EQ(record.page_size, (HostSize{-1, -2}));
  EXPECT_EQ(record.printable_area.width, 647);
  EXPECT_EQ(record.printable_area.height, 0);
  EXPECT_EQ(record.cookie, 0);
  EXPECT_EQ(record.resolution, settings.parameters.resolution);
}

TEST_F(SettingsMessageFilterTest, DefaultAndPrinterSettingsAnswerWithTheRecordAndRequeue) {
  auto filter = MakeFilter(kProcess);
  PrintSettings ignored;
  const HostMessage& first = Deliver(filter.get(), DefaultPrintSettingsMessage(kFrame, &ignored));
  std::tuple<PrintSettings> record;
  ASSERT_TRUE(DefaultPrintSettingsMessage::ReadReplyFields(first, &record));
  EXPECT_TRUE(first.is_reply());
  EXPECT_FALSE(first.is_reply_error());
  const int32_t cookie = std::get<0>(record).cookie;
  EXPECT_NE(cookie, 0);
  PrintParametersRecord expected = ExpectedDefaults();
  expected.cookie = cookie;
  EXPECT_EQ(std::get<0>(record), expected);
  // A usable answer with a cookie keeps the request for the page's next question.
  EXPECT_EQ(queue_->size(), 1u);
  base::RefPtr<PrintRequest> kept = queue_->TakeByCookie(cookie);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->process_id(), kProcess);
  EXPECT_EQ(kept->routing_id(), kFrame);
  kept->StopWorker();

  const HostMessage& second =
      Deliver(filter.get(), DevicePrintSettingsMessage(kFrame, u"Elsewhere", &ignored));
  ASSERT_TRUE(DevicePrintSettingsMessage::ReadReplyFields(second, &record));
  EXPECT_NE(std::get<0>(record).cookie, 0);
  EXPECT_EQ(queue_->size(), 1u);
  queue_->TakeByCookie(std::get<0>(record).cookie)->StopWorker();
}

// The page child went while the print worker was still answering: the answer that arrives after
// that is not sent over the gone child's sender, and the request is still kept or stopped.
TEST_F(SettingsMessageFilterTest, AnswersArrivingAfterTheChildWentAreNotSent) {
  auto filter = MakeFilter(kProcess);
  PrintSettings ignored;
  ASSERT_EQ(filter->OnMessageReceived(DefaultPrintSettingsMessage(kFrame, &ignored), &replies_), 0);
  ASSERT_TRUE(replies_.sent.empty());
  filter->ScheduleDetach();
  // The usable answer puts the request back into the queue once it is handled.
  for (int i = 0; i < 5000 && queue_->size() == 0; ++i) {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
    if (queue_->size() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(queue_->size(), 1u);
  EXPECT_TRUE(replies_.sent.empty());
}

TEST_F(SettingsMessageFilterTest, AskedSettingsCancelledByTheUserAnswerDefaultsAndStop) {
  auto filter = MakeFilter(kProcess);
  PrintSettingsWithPages ignored;
  const HostMessage& reply = Deliver(
      filter.get(), UserPrintSettingsMessage(kFrame, ViewRequestRecord{0, 4, true, 3}, &ignored));
  std::tuple<PrintSettingsWithPages> answer;
  ASSERT_TRUE(UserPrintSettingsMessage::ReadReplyFields(reply, &answer));
  // The headless desktop cancels the dialog: the default record, no pages, the request ended.
  EXPECT_EQ(std::get<0>(answer).settings, PrintSettings());
  EXPECT_TRUE(std::get<0>(answer).pages.empty());
  EXPECT_EQ(queue_->size(), 0u);
}

TEST_F(SettingsMessageFilterTest, UpdatedSettingsAnswerWithTheReportedFlag) {
  auto filter = MakeFilter(kProcess);
  PrintSettingsWithPages ignored_settings;
  bool ignored_flag = true;
  base::ValueDictionary settings;
  const HostMessage& reply =
      Deliver(filter.get(),
              DocumentPrintSettingsMessage(kFrame, 0, settings, &ignored_settings, &ignored_flag));
  std::tuple<PrintSettingsWithPages, bool> answer;
  ASSERT_TRUE(DocumentPrintSettingsMessage::ReadReplyFields(reply, &answer));
  EXPECT_FALSE(reply.is_reply_error());
  // The dictionary is applied as the defaults: a usable answer, not a reported state, so the
  // request is kept for this process and the message's frame.
  EXPECT_TRUE(std::get<0>(answer).pages.empty());
  EXPECT_FALSE(std::get<1>(answer));
  const int32_t cookie = std::get<0>(answer).settings.cookie;
  ASSERT_NE(cookie, 0);
  PrintParametersRecord expected = ExpectedDefaults();
  expected.cookie = cookie;
  EXPECT_EQ(std::get<0>(answer).settings, expected);
  base::RefPtr<PrintRequest> kept = queue_->TakeByCookie(cookie);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->process_id(), kProcess);
  EXPECT_EQ(kept->routing_id(), kFrame);
  kept->StopWorker();
}

TEST_F(SettingsMessageFilterTest, UnreadableRequestsGetTheErrorReplyAndAreMarkedBad) {
  auto filter = MakeFilter(kProcess);
  PrintSettingsWithPages ignored;
  UserPrintSettingsMessage bad_choice(kFrame, ViewRequestRecord{0, 1, false, 4}, &ignored);
  HostMessage truncated(kFrame, UserPrintSettingsMessage::kType);
  truncated.WriteInt32(0);
  for (const HostMessage* message : {static_cast<const HostMessage*>(&bad_choice),
                                     static_cast<const HostMessage*>(&truncated)}) {
    const HostMessage& reply = Deliver(filter.get(), *message, -1);
    EXPECT_TRUE(reply.is_reply());
    EXPECT_TRUE(reply.is_reply_error());
    EXPECT_TRUE(message->dispatch_error());
  }
  EXPECT_EQ(queue_->size(), 0u);
}

TEST_F(SettingsMessageFilterTest, AnotherProcesssRequestIsRefusedAndStaysQueued) {
  auto owner = MakeFilter(kProcess);
  PrintSettings ignored;
  std::tuple<PrintSettings> record;
  ASSERT_TRUE(DefaultPrintSettingsMessage::ReadReplyFields(
      Deliver(owner.get(), DefaultPrintSettingsMessage(kFrame, &ignored)), &record));
  const int32_t cookie = std::get<0>(record).cookie;
  ASSERT_EQ(queue_->size(), 1u);

  auto other = MakeFilter(kProcess + 1);
  PrintSettingsWithPages ignored_pages;
  bool ignored_flag = false;
  base::ValueDictionary settings;
  UserPrintSettingsMessage ask(kFrame, ViewRequestRecord{cookie, 1, false, 0}, &ignored_pages);
  DocumentPrintSettingsMessage update(kFrame, cookie, settings, &ignored_pages, &ignored_flag);
  for (const HostMessage* message :
       {static_cast<const HostMessage*>(&ask), static_cast<const HostMessage*>(&update)}) {
    const HostMessage& reply = Deliver(other.get(), *message, -1);
    EXPECT_TRUE(reply.is_reply_error());
    EXPECT_FALSE(message->dispatch_error());
  }
  base::RefPtr<PrintRequest> kept = queue_->TakeByCookie(cookie);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->process_id(), kProcess);
  EXPECT_FALSE(kept->has_pending_completion());
  kept->StopWorker();
}

}  // namespace
}  // namespace app
