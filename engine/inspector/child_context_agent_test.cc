// The child-context agent behind its generated dispatcher, over a page frame: which children are
// reported attached and gone, what they are sent, and what a reconnected client hears.

#include "engine/inspector/child_context_agent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int Count(const std::vector<std::string>& texts, const std::string& part) {
  int count = 0;
  for (const std::string& text : texts) count += Contains(text, part) ? 1 : 0;
  return count;
}

// A child's target as the inspector reaches it: what it was posted and told.
class RecordingTarget final : public ChildContextTarget {
 public:
  void PostInspectionMessage(const RefString& text) override {
    posted.push_back(RefStringToUtf8(text));
  }
  void SetTraceCaptureId(const RefString& id) override {
    capture_ids.push_back(RefStringToUtf8(id));
  }
  std::vector<std::string> posted;
  std::vector<std::string> capture_ids;
};

// A child that starts with the test and ends with it.
class TestChild {
 public:
  TestChild(const char* id, Document* document, bool with_target = true) {
    child_.id = MakeProtocolText(id);
    child_.url = MakeProtocolText("https://a.example/worker.js");
    child_.document = document;
    child_.target = with_target ? &target_ : nullptr;
  }
  ~TestChild() { End(); }
  bool Start() {
    started_ = true;
    return ChildContextStarted(&child_);
  }
  void End() {
    if (started_) ChildContextEnded(&child_);
    started_ = false;
  }
  ChildContext* get() { return &child_; }
  RecordingTarget& target() { return target_; }

 private:
  ChildContext child_;
  RecordingTarget target_;
  bool started_ = false;
};

class ChildContextAgentTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    root_ = NewFrame("https", "a.example");
    other_ = NewFrame("https", "b.example");
    router_ = std::make_unique<ProtocolRouter>(&channel_, false);
    instrumentation_ = std::make_unique<ScopedPageInstrumentation>(root_, &agents_);
    Connect();
  }
  void TearDown() override {
    agent_.reset();
    instrumentation_.reset();
    router_.reset();
    FrameTest::TearDown();
  }

  void Connect() {
    agent_ = std::make_unique<ChildContextAgent>();
    agent_->Attach(&agents_, router_.get(), &state_);
  }
  std::string Reply(const std::string& command) {
    channel_.replies.clear();
    router_->Dispatch(ParseJsonValueFromText(command));
    return channel_.replies.empty() ? std::string() : channel_.replies.back();
  }
  std::string SetEnabled(bool enabled, bool hold) {
    return Reply(std::string(R"({"id":1,"method":"ChildContext.setEnabled","params":{"enabled":)") +
                 (enabled ? "true" : "false") + R"(,"holdNewChildren":)" +
                 (hold ? "true" : "false") + "}}");
  }

  InProcessFrame* root_ = nullptr;
  InProcessFrame* other_ = nullptr;
  RecordingChannel channel_;
  ProtocolObject state_;
  InstrumentingAgents agents_;
  std::unique_ptr<ProtocolRouter> router_;
  std::unique_ptr<ScopedPageInstrumentation> instrumentation_;
  std::unique_ptr<ChildContextAgent> agent_;
};

TEST_F(ChildContextAgentTest, EnablingReportsThePagesLiveChildrenOnce) {
  TestChild mine("w1", root_->document());
  TestChild foreign("w2", other_->document());
  EXPECT_FALSE(mine.Start());
  EXPECT_FALSE(foreign.Start());
  EXPECT_TRUE(channel_.notifications.empty());

  EXPECT_TRUE(Contains(SetEnabled(true, false), R"("result":{})"));
  ASSERT_EQ(channel_.notifications.size(), 1u);
  const std::string& attached = channel_.notifications[0];
  EXPECT_TRUE(Contains(attached, "ChildContext.attached"));
  EXPECT_TRUE(Contains(attached, R"("childId":"w1")"));
  // The URL twice, as title and as URL; existing children are reported as not held.
  EXPECT_EQ(Count({attached}, "worker.js"), 1);
  EXPECT_TRUE(Contains(attached, R"("title":"https://a.example/worker.js")"));
  EXPECT_TRUE(Contains(attached, R"("url":"https://a.example/worker.js")"));
  EXPECT_TRUE(Contains(attached, R"("held":false)"));

  // A second enable changes only the flag for new children.
  EXPECT_TRUE(Contains(SetEnabled(true, true), R"("result":{})"));
  EXPECT_EQ(channel_.notifications.size(), 1u);
  TestChild held("w3", root_->document());
  EXPECT_TRUE(held.Start());
  ASSERT_EQ(channel_.notifications.size(), 2u);
  EXPECT_TRUE(Contains(channel_.notifications[1], R"("held":true)"));

  // Off: every attached child is reported gone, and new ones no longer reach the agent.
  channel_.notifications.clear();
  EXPECT_TRUE(Contains(SetEnabled(false, true), R"("result":{})"));
  EXPECT_EQ(Count(channel_.notifications, "ChildContext.detached"), 2);
  TestChild late("w4", root_->document());
  EXPECT_FALSE(late.Start());
  EXPECT_EQ(channel_.notifications.size(), 2u);
  EXPECT_EQ(agent_->attached_count(), 0u);
}

TEST_F(ChildContextAgentTest, MessagesGoBothWaysForAttachedChildrenOnly) {
  TestChild child("w1", root_->document());
  TestChild gone("w2", root_->document(), /*with_target=*/false);
  child.Start();
  gone.Start();
  (void)SetEnabled(true, false);

  EXPECT_TRUE(Contains(
      Reply(
          R"({"id":2,"method":"ChildContext.sendMessage","params":{"childId":"w1","text":"hi"}})"),
      R"("result":{})"));
  EXPECT_EQ(child.target().posted, (std::vector<std::string>{"hi"}));
  // A child that can take nothing still answers success.
  EXPECT_TRUE(Contains(
      Reply(R"({"id":3,"method":"ChildContext.sendMessage","params":{"childId":"w2","text":"x"}})"),
      R"("result":{})"));
  EXPECT_TRUE(Contains(
      Reply(
          R"({"id":4,"method":"ChildContext.sendMessage","params":{"childId":"nope","text":"x"}})"),
      "-32000"));
  EXPECT_TRUE(Contains(
      Reply(R"({"id":5,"method":"ChildContext.sendMessage","params":{"childId":"w1","text":7}})"),
      "-32602"));

  channel_.notifications.clear();
  ChildContextMessage(child.get(), MakeProtocolText("from child"));
  ASSERT_EQ(channel_.notifications.size(), 1u);
  EXPECT_TRUE(Contains(channel_.notifications[0], "ChildContext.messageReceived"));
  EXPECT_TRUE(Contains(channel_.notifications[0], R"("text":"from child")"));

  // An ended child is reported gone and can no longer be sent to.
  child.End();
  EXPECT_TRUE(Contains(channel_.notifications.back(), "ChildContext.detached"));
  EXPECT_TRUE(Contains(
      Reply(R"({"id":6,"method":"ChildContext.sendMessage","params":{"childId":"w1","text":"x"}})"),
      "-32000"));
}

TEST_F(ChildContextAgentTest, CaptureIdsReachAttachedChildren) {
  TestChild child("w1", root_->document());
  child.Start();
  agent_->SetCaptureId(MakeProtocolText("capture-1"));
  EXPECT_TRUE(child.target().capture_ids.empty());  // not attached yet
  (void)SetEnabled(true, false);
  // Attaching hands over the running capture; a new one reaches it too, no capture does not.
  agent_->SetCaptureId(MakeProtocolText("capture-2"));
  agent_->SetCaptureId(RefString());
  EXPECT_EQ(child.target().capture_ids, (std::vector<std::string>{"capture-1", "capture-2"}));
  EXPECT_TRUE(agent_->capture_id().IsNull());
}

TEST_F(ChildContextAgentTest, AReconnectedClientHearsTheOldChildrenGoneAndTheLiveOnesAgain) {
  TestChild child("w1", root_->document());
  child.Start();
  (void)SetEnabled(true, true);
  ASSERT_EQ(channel_.notifications.size(), 1u);

  // The connection goes, its state stays; a new agent restores from it.
  agent_.reset();
  channel_.notifications.clear();
  router_ = std::make_unique<ProtocolRouter>(&channel_, false);
  Connect();
  agent_->Restore();
  ASSERT_EQ(channel_.notifications.size(), 2u);
  EXPECT_TRUE(Contains(channel_.notifications[0], "ChildContext.detached"));
  EXPECT_TRUE(Contains(channel_.notifications[1], "ChildContext.attached"));
  EXPECT_TRUE(agent_->enabled());
  // The flag for new children came back with the state.
  TestChild next("w2", root_->document());
  EXPECT_TRUE(next.Start());
}

TEST_F(ChildContextAgentTest, ANewRootDocumentForgetsTheChildren) {
  TestChild child("w1", root_->document());
  child.Start();
  (void)SetEnabled(true, false);
  channel_.notifications.clear();
  agent_->OnRootDocumentCommitted();
  ASSERT_EQ(channel_.notifications.size(), 1u);
  EXPECT_TRUE(Contains(channel_.notifications[0], "ChildContext.detached"));
  EXPECT_EQ(agent_->attached_count(), 0u);
  // The child's own end later reports nothing more.
  child.End();
  EXPECT_EQ(channel_.notifications.size(), 1u);
}

}  // namespace
}  // namespace engine
