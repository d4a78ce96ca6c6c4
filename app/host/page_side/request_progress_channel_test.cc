/*
 * Drives a RequestProgressChannel from both ends without a main side: requests submitted to it are
 * checked through the messages the fixture collected, and hand-made notifications are fed straight
 * into its receive method. A recording client turns the callbacks into short log lines, which the
 * tests compare with the expected text. The fixture builds the channel after the base set-up and
 * destroys it before the base tear-down, because the channel registers with the process's thread
 * and unregisters from it.
 */
#include "app/host/page_side/request_progress_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/host/test/page_side_fixture.h"
#include "base/text/utf_conversion.h"

namespace app {
namespace {

// Logs a callback as what happened followed by the request's first text, so request "one" reaching
// first index 4 gives "first 4 one". The text identifies the request, which is why the tests give
// their requests different ones.
class RecordingClient final : public runtime_base::RequestProgressClient {
 public:
  void OnOptionList(const std::vector<runtime_base::EngineRequestOption>& options) override {
    log.push_back("options " + std::to_string(options.size()));
    // The parameter hides the member of the same name, hence the explicit this. The copy lets a
    // test look at the converted options after the call.
    this->options = options;
  }
  void OnRequestStarted(runtime_base::EngineRequest* r) override { Note("started", r); }
  void OnRequestPaused(runtime_base::EngineRequest* r) override { Note("paused", r); }
  void OnRequestResumed(runtime_base::EngineRequest* r) override { Note("resumed", r); }
  void OnRequestEnded(runtime_base::EngineRequest* r) override { Note("ended", r); }
  void OnRequestFailed(runtime_base::EngineRequest* r) override { Note("failed", r); }
  void OnFirstIndexReached(runtime_base::EngineRequest* r, uint32_t index) override {
    Note("first " + std::to_string(index), r);
  }
  void OnSecondIndexReached(runtime_base::EngineRequest* r, uint32_t index) override {
    Note("second " + std::to_string(index), r);
  }

  void Note(const std::string& what, runtime_base::EngineRequest* request) {
    log.push_back(what + " " + base::ConvertWideToUtf8(request->first_text()));
  }

  std::vector<std::string> log;
  std::vector<runtime_base::EngineRequestOption> options;
};

class RequestProgressChannelTest : public PageSideTest {
 protected:
  void SetUp() override {
    PageSideTest::SetUp();
    // The channel's constructor uses PageProcessThread::Get() without a null check, so the base
    // set-up has to come first.
    channel_ = std::make_unique<RequestProgressChannel>(&client_);
  }
  void TearDown() override {
    // Destroyed ahead of the base tear-down, so the destructor runs while the fixture's
    // environment still stands.
    channel_.reset();
    PageSideTest::TearDown();
  }

  // Only the text varies; the other five values are fixed and turn up again in the record that the
  // submission test expects.
  base::RefPtr<runtime_base::EngineRequest> Request(const char16_t* text) {
    return base::MakeRefCounted<runtime_base::EngineRequest>(text, u"en", u"voice", 1.5f, 2, 3);
  }
  // Hands a notification to the channel; whether the read failed.
  bool Notify(std::unique_ptr<runtime_base::HostMessage> message) {
    // Checks on the way that the channel leaves the message unclaimed. The message stays owned
    // here, so its error flag can be read after the call.
    EXPECT_FALSE(channel_->OnControlMessageReceived(*message));
    return message->dispatch_error();
  }

  RecordingClient client_;
  std::unique_ptr<RequestProgressChannel> channel_;
};

TEST_F(RequestProgressChannelTest, SubmissionsGetConsecutiveIdsAndTheirRecords) {
  int32_t first = channel_->Submit(Request(u"one"));
  int32_t second = channel_->Submit(Request(u"two"));
  // Compares the two ids with each other and not with fixed numbers, because the counter is shared
  // by the whole process and earlier tests may have moved it on.
  EXPECT_EQ(second, first + 1);
  channel_->RequestOptionList();
  channel_->SendFirstControl();
  channel_->SendSecondControl();
  channel_->SendThirdControl();

  // The messages are compared in sending order: two submissions, the option list request, then the
  // three controls.
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
  std::vector<uint32_t> types;
  for (const auto& message : sent) {
    EXPECT_EQ(message->routing_id(), runtime_base::kControlRoutingId);
    EXPECT_EQ(message->priority(), 2);
    types.push_back(message->type());
  }
  EXPECT_EQ(types, (std::vector<uint32_t>{
                       QueueRequestMessage::kType, QueueRequestMessage::kType,
                       RequestOptionListMessage::kType, FirstControlRequestMessage::kType,
                       SecondControlRequestMessage::kType, ThirdControlRequestMessage::kType}));
  QueueRequestMessage::Params record;
  // Index 1 is the second submission, so the record must hold the second id and the text "two".
  // The read is an ASSERT because the comparison after it needs the fields.
  ASSERT_TRUE(QueueRequestMessage::Read(*sent[1], &record));
  EXPECT_EQ(std::get<0>(record), (RequestRecord{second, "two", "en", "voice", 1.5f, 2, 3}));
}

TEST_F(RequestProgressChannelTest, NotificationsReachTheClientWhileTheRequestIsMapped) {
  const int32_t id = channel_->Submit(Request(u"one"));
  const int32_t other = channel_->Submit(Request(u"two"));
  // Ids rise by one and this test submits nothing further, so this one is not mapped.
  const int32_t unknown = other + 100;
  struct Step {
    std::unique_ptr<runtime_base::HostMessage> message;
    const char* logged;  // null: nothing
  };
  // The order matters. The cancel unmaps `id`, so the pause after it logs nothing; the failure
  // does the same to `other`, so its later end is silent too. This is a plain array because a
  // vector filled from braces would have to copy the move-only messages.
  Step steps[] = {
      {std::make_unique<RequestStartedMessage>(runtime_base::kControlRoutingId, id), "started one"},
      {std::make_unique<RequestStartedMessage>(runtime_base::kControlRoutingId, unknown), nullptr},
      {std::make_unique<RequestPausedMessage>(runtime_base::kControlRoutingId, id), "paused one"},
      {std::make_unique<RequestResumedMessage>(runtime_base::kControlRoutingId, id), "resumed one"},
      {std::make_unique<RequestFirstIndexMessage>(runtime_base::kControlRoutingId, id, 4),
       "first 4 one"},
      {std::make_unique<RequestSecondIndexMessage>(runtime_base::kControlRoutingId, id, 9),
       "second 9 one"},
      {std::make_unique<RequestIgnoredIndexMessage>(runtime_base::kControlRoutingId, id, 1),
       nullptr},
      {std::make_unique<RequestCancelledMessage>(runtime_base::kControlRoutingId, id), "ended one"},
      {std::make_unique<RequestPausedMessage>(runtime_base::kControlRoutingId, id), nullptr},
      {std::make_unique<RequestFailedMessage>(runtime_base::kControlRoutingId, other, "why"),
       "failed two"},
      {std::make_unique<RequestEndedMessage>(runtime_base::kControlRoutingId, other), nullptr},
  };
  for (Step& step : steps) {
    // Names the step in a failure message, since the steps share the same checks.
    SCOPED_TRACE(step.logged != nullptr ? step.logged : "nothing");
    // Cleared for each step, so a callback is matched with the notification that caused it.
    client_.log.clear();
    // A notification for an unknown or ended id still reads well: it calls nothing, but it must
    // not be flagged.
    EXPECT_FALSE(Notify(std::move(step.message)));
    EXPECT_EQ(client_.log, step.logged != nullptr ? std::vector<std::string>{step.logged}
                                                  : std::vector<std::string>{});
  }
  EXPECT_EQ(channel_->FindRequest(id), nullptr);
  EXPECT_EQ(channel_->FindRequest(other), nullptr);
}

TEST_F(RequestProgressChannelTest, ANegativeIndexFailsTheRead) {
  const int32_t id = channel_->Submit(Request(u"one"));
  EXPECT_TRUE(
      Notify(std::make_unique<RequestFirstIndexMessage>(runtime_base::kControlRoutingId, id, -1)));
  EXPECT_TRUE(
      Notify(std::make_unique<RequestSecondIndexMessage>(runtime_base::kControlRoutingId, id, -5)));
  EXPECT_TRUE(client_.log.empty());
  // A refused index does not end the request, so it stays mapped for later notifications.
  EXPECT_NE(channel_->FindRequest(id), nullptr);
}

TEST_F(RequestProgressChannelTest, OptionListsArriveConvertedAndMayBeEmpty) {
  EXPECT_FALSE(Notify(std::make_unique<OptionListMessage>(runtime_base::kControlRoutingId,
                                                          std::vector<RequestOption>{})));
  EXPECT_EQ(client_.log, std::vector<std::string>{"options 0"});

  // The bytes C3 BC are the UTF-8 form of U+00FC, so the converted name must hold one wide
  // character in their place. The escape stops before the "r", which is not a hex digit.
  std::vector<RequestOption> options = {{"Anna", "de-DE", "anna", true, false},
                                        {"J\xc3\xbcrgen", "de-DE", "j", false, true}};
  EXPECT_FALSE(
      Notify(std::make_unique<OptionListMessage>(runtime_base::kControlRoutingId, options)));
  // Stops the test here if the size is wrong, as the lines below index the second entry.
  ASSERT_EQ(client_.options.size(), 2u);
  EXPECT_EQ(client_.options[1].first_text, u"J\u00fcrgen");
  EXPECT_TRUE(client_.options[1].second_flag);

  // A count that cannot fit is refused before anything is made.
  auto bad = std::make_unique<runtime_base::HostMessage>(runtime_base::kControlRoutingId,
                                                         OptionListMessage::kType);
  // The payload is this count alone, with no entries behind it.
  bad->WriteInt32(20648881);
  client_.log.clear();
  EXPECT_TRUE(Notify(std::move(bad)));
  EXPECT_TRUE(client_.log.empty());
}

}  // namespace
}  // namespace app
