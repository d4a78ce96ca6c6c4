// The message-log domain through a real inspection session of a running page: the page's console
// messages reach the tool, and so do the violations of the page's monitor once the tool watches
// them, as messages of the violation source.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/time/time_values.h"
#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/page_script_error_hooks.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/console/console_message_backlog.h"
#include "engine/html/console/violation_monitor.h"
#include "engine/html/window_object.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class ConsoleRelaySessionTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    // As a page's engine does: what no script caught reaches the page's error hooks.
    InstallPageScriptErrorHooks();
    isolate()->AddMessageListenerWithErrorLevel(&HandleMainThreadMessage,
                                                v8::Isolate::kMessageAll);
  }
  void TearDown() override {
    session_.reset();
    isolate()->RemoveMessageListeners(&HandleMainThreadMessage);
    UninstallPageScriptErrorHooks();
    RenderedFrameTest::TearDown();
  }

  void Open(std::string_view saved_state = {}) {
    session_ = PageInspectionSession::Open(
        frame_, [this](std::string text) { sent_.push_back(std::move(text)); }, saved_state);
  }
  // The texts of the message notifications sent since the last call.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> messages;
    for (const std::string& text : sent_) {
      if (Contains(text, R"("method":"MessageLog.entryAdded")")) messages.push_back(text);
    }
    sent_.clear();
    return messages;
  }

  std::unique_ptr<PageInspectionSession> session_;
  std::vector<std::string> sent_;
};

// A slow wheel listener holds up the event; the tool that watches delayed input gets the report
// as a message of the violation source, once, with where it happened.
TEST_F(ConsoleRelaySessionTest, ASlowWheelListenerReachesTheToolAsAViolation) {
  frame_ = NewFrame("https", "a.example");
  ShowPage(R"(<!doctype html><div id=target></div>
<script>
  function busy(ms) { const end = Date.now() + ms; while (Date.now() < end) {} }
  const target = document.getElementById('target');
  target.addEventListener('wheel', () => busy(80), {passive: true});
  document.addEventListener('wheel', () => {}, {passive: false});
  function spin() {
    target.dispatchEvent(new WheelEvent('wheel', {bubbles: true, cancelable: true}));
  }
</script>)");
  Open();
  session_->DispatchMessage(R"({"id":1,"method":"MessageLog.enable"})");
  TakeMessages();
  // Before the watch begins the monitor has no subscriber: nothing is measured.
  EXPECT_EQ(Run("spin(); 'done'"), "done");
  EXPECT_TRUE(TakeMessages().empty());

  session_->DispatchMessage(
      R"({"id":2,"method":"MessageLog.startViolationReports","params":{"config":[)"
      R"({"name":"delayedInput","threshold":50},{"name":"noSuchKind","threshold":1}]}})");
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.back(), R"({"id":2,"result":{}})");
  EXPECT_EQ(frame_->violation_monitor()->threshold(kViolationBlockedEventKind), 0.05);
  sent_.clear();
  EXPECT_EQ(Run("spin(); 'done'"), "done");
  std::vector<std::string> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  const std::string& report = messages[0];
  EXPECT_TRUE(Contains(report, R"("source":"violation","level":"verbose")")) << report;
  EXPECT_TRUE(Contains(report, R"("text":"Handling of 'wheel' input event was delayed for )"))
      << report;
  EXPECT_TRUE(Contains(report, R"("url":"https://a.example/")")) << report;
  // Nothing of the violation enters the page's own messages.
  for (const ConsoleMessage& kept : frame_->window()->console_messages()) {
    EXPECT_NE(kept.source, kConsoleSourceViolation);
  }

  // The watch ends with the domain.
  session_->DispatchMessage(R"({"id":3,"method":"MessageLog.disable"})");
  EXPECT_EQ(frame_->violation_monitor()->threshold(kViolationBlockedEventKind), 0);
  EXPECT_FALSE(frame_->violation_monitor()->enabled());
}

// A running page: its uncaught error reaches the tool as a message of the script source, with
// where it was thrown, and a task the page's script kept busy past the tool's threshold arrives
// as a violation; a quicker one does not.
TEST_F(ConsoleRelaySessionTest, APagesErrorAndItsLongTaskReachTheTool) {
  frame_ = NewFrame("https", "a.example");
  ShowPage(R"(<!doctype html>
<script>
  function busy(ms) { const end = Date.now() + ms; while (Date.now() < end) {} }
  function fail() {
    throw new Error('broken on purpose');
  }
</script>)");
  Open();
  session_->DispatchMessage(R"({"id":1,"method":"MessageLog.enable"})");
  TakeMessages();
  session_->DispatchMessage(
      R"({"id":2,"method":"MessageLog.startViolationReports","params":{"config":[)"
      R"({"name":"longTask","threshold":50}]}})");
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_.back(), R"({"id":2,"result":{}})");
  sent_.clear();

  EXPECT_EQ(Run("setTimeout(fail, 0); 'posted'"), "posted");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  std::vector<std::string> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Contains(messages[0], R"("source":"script","level":"error")")) << messages[0];
  EXPECT_TRUE(Contains(messages[0], "broken on purpose")) << messages[0];
  // The throw is on the document's fifth line, line 4 counted from 0.
  EXPECT_TRUE(Contains(messages[0], R"("url":"https://a.example/","line":4)")) << messages[0];

  EXPECT_EQ(Run("setTimeout(() => busy(1), 0); 'posted'"), "posted");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Run("setTimeout(() => busy(80), 0); 'posted'"), "posted");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(
      Contains(messages[0], R"("source":"violation","level":"verbose","text":"A task took )"))
      << messages[0];
}

// Enabling sends what the ring kept, oldest first, after a warning of how many it pushed out;
// a second enable sends nothing more; new messages follow as they come; clearing empties the
// ring. Thresholds come in milliseconds, refused when they would report everything, and a
// restored session resumes the domain and its watch.
TEST_F(ConsoleRelaySessionTest, RelaysKeptAndNewMessagesAndResumesFromItsState) {
  frame_ = NewFrame("https", "a.example");
  ShowPage("<!doctype html>x");
  ConsoleMessageBacklog* ring = frame_->window()->console_ring();
  ASSERT_NE(ring, nullptr);
  ring->Clear();
  for (size_t i = 0; i < kConsoleRingSize + 3; ++i) {
    ConsoleMessage message{kConsoleSourceSecurity, kConsoleLevelError, "m" + std::to_string(i)};
    message.timestamp = 5;
    ring->AddConsoleMessage(frame_->document(), message);
  }
  ConsoleMessage placed{kConsoleSourceOther, kConsoleLevelInfo, "placed", "https://a.example/x"};
  placed.line = 11;
  ring->AddConsoleMessage(frame_->document(), placed);
  ConsoleMessage network{kConsoleSourceNetwork, 7, "gone"};
  network.request_identifier = 9;
  ring->AddConsoleMessage(frame_->document(), network);
  EXPECT_EQ(ring->dropped_count(), 5u);

  Open();
  session_->DispatchMessage(R"({"id":1,"method":"MessageLog.enable"})");
  std::vector<std::string> messages = TakeMessages();
  ASSERT_EQ(messages.size(), kConsoleRingSize + 1);
  EXPECT_TRUE(Contains(messages[0], R"("source":"other","level":"warning","text":"5 older)"))
      << messages[0];
  EXPECT_TRUE(Contains(messages[0], R"("timestamp":0})")) << messages[0];
  EXPECT_TRUE(Contains(messages[1], R"("source":"security","level":"error","text":"m5")"))
      << messages[1];
  // A zero-based line goes as it is; an unknown level is sent as info; a load's message names
  // its request.
  EXPECT_TRUE(Contains(messages[kConsoleRingSize - 1], R"("url":"https://a.example/x","line":11)"))
      << messages[kConsoleRingSize - 1];
  EXPECT_TRUE(Contains(messages[kConsoleRingSize], R"("source":"network","level":"info")"));
  EXPECT_TRUE(Contains(messages[kConsoleRingSize], R"("networkRequestId":")"));
  session_->DispatchMessage(R"({"id":2,"method":"MessageLog.enable"})");
  EXPECT_TRUE(TakeMessages().empty());
  frame_->window()->AddConsoleMessage({kConsoleSourceDeprecation, kConsoleLevelWarning, "new"});
  messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Contains(messages[0], R"("source":"deprecation","level":"warning","text":"new")"));
  session_->DispatchMessage(R"({"id":3,"method":"MessageLog.clear"})");
  EXPECT_TRUE(ring->messages().empty());
  EXPECT_EQ(ring->dropped_count(), 0u);

  // Thresholds: a negative one only for discouraged interfaces; a bad list changes nothing.
  ViolationMonitor* monitor = frame_->violation_monitor();
  struct Case {
    const char* config;
    bool accepted;
  } cases[] = {
      {R"([{"name":"longTask","threshold":-1}])", false},
      {R"([{"name":"longTask","threshold":"50"}])", false},
      {R"([{"name":"longTask","threshold":50},{"name":"discouragedInterface","threshold":-1}])",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    sent_.clear();
    session_->DispatchMessage(
        std::string(R"({"id":4,"method":"MessageLog.startViolationReports",)") +
        R"("params":{"config":)" + c.config + "}}");
    ASSERT_FALSE(sent_.empty());
    EXPECT_EQ(Contains(sent_.back(), R"("result":{})"), c.accepted) << sent_.back();
  }
  EXPECT_EQ(monitor->threshold(kViolationLongTask), 0.05);
  EXPECT_EQ(monitor->threshold(kViolationDiscouragedApi), -0.001);
  std::string state = session_->StateText();

  // A new session from the saved state is enabled and watching again.
  session_.reset();
  EXPECT_FALSE(monitor->enabled());
  sent_.clear();
  Open(state);
  EXPECT_EQ(monitor->threshold(kViolationLongTask), 0.05);
  EXPECT_EQ(monitor->threshold(kViolationDiscouragedApi), -0.001);
  frame_->window()->AddConsoleMessage({kConsoleSourceSecurity, kConsoleLevelError, "again"});
  messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Contains(messages[0], R"("text":"again")"));
}

}  // namespace
}  // namespace engine
