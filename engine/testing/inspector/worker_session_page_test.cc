// A page's dedicated workers over the page's inspection connection: with auto-connect on, a worker
// the page starts is reported as a session, the client's script-engine commands for it run on the
// worker's own thread and its answers come back as the session's messages; a worker held at its
// start waits, its context reachable, until the client lets it run; a worker's uncaught error
// reaches both the page and the session; a terminated worker's session closes, as does the session
// of a worker that closes itself. Each wait has a deadline.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/heap/test/test_strings.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/testing/script_fetch_answers.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

class WorkerSessionPageTest : public WorkerFrameTest {
 protected:
  void SetUp() override {
    WorkerFrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    AnswerScriptFetchesFrom(frame_, &scripts_);
    frame_->LoadHtml("https://a.example/",
                     runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                     "<!doctype html><script>var log = [];</script>");
    session_ = PageInspectionSession::Open(frame_,
                                           [this](std::string text) { sent_.push_back(text); });
  }
  void TearDown() override {
    RunInFrame(frame_, "for (const w of self.workers || []) w.terminate()");
    session_.reset();
    WorkerFrameTest::TearDown();
  }

  // Runs the page's tasks until a text the session sent holds `part` (that text), for at most ten
  // seconds (empty when none came).
  std::string WaitForSent(const std::string& part) {
    std::string found;
    (void)RunTasksUntil([&] {
      for (const std::string& text : sent_) {
        if (found.empty() && Contains(text, part)) found = text;
      }
      return !found.empty();
    });
    return found;
  }
  bool WaitInFrame(const std::string& condition) {
    return RunTasksUntil([&] { return RunInFrame(frame_, condition) == "true"; });
  }
  void Enable(bool hold) {
    session_->DispatchMessage(
        std::string(R"({"id":1,"method":"ChildContext.setEnabled","params":{"enabled":true,)") +
        R"("holdNewChildren":)" + (hold ? "true" : "false") + "}}");
  }
  // Starts a worker of the page and gives the id of the session it is reported as.
  std::string StartWorker(const std::string& script) {
    RunInFrame(frame_, "self.workers = self.workers || []; { const w = new Worker('" + script +
                           "'); w.onmessage = (e) => log.push(e.data); workers.push(w); }");
    const std::string attached = WaitForSent("ChildContext.attached");
    const std::string key = R"("childId":")";
    const size_t start = attached.find(key);
    if (start == std::string::npos) return std::string();
    const size_t end = attached.find('"', start + key.size());
    return attached.substr(start + key.size(), end - start - key.size());
  }
  // Sends a script-engine command (a JSON object's text, its quotes escaped) to the worker's
  // session.
  void SendToWorker(int id, const std::string& child, const std::string& escaped_command) {
    session_->DispatchMessage("{\"id\":" + std::to_string(id) +
                              R"(,"method":"ChildContext.sendMessage","params":{"childId":")" +
                              child + R"(","text":")" + escaped_command + "\"}}");
  }
  // Starts, with auto-connect on, a worker that throws on "throw" and closes itself on "close";
  // gives its session's id once its script ran (empty when it did not).
  std::string StartObedientWorker() {
    scripts_["https://a.example/obedient.js"] =
        "onmessage = (e) => {"
        "  if (e.data == 'throw') throw new Error('boom from the worker');"
        "  if (e.data == 'close') { postMessage('closing'); close(); }"
        "};"
        "postMessage('ready');";
    Enable(/*hold=*/false);
    const std::string child = StartWorker("obedient.js");
    return !child.empty() && WaitInFrame("log[0] == 'ready'") ? child : std::string();
  }
  void Evaluate(int id, const std::string& child, int worker_id, const std::string& expression) {
    SendToWorker(id, child,
                 R"({\"id\":)" + std::to_string(worker_id) +
                     R"(,\"method\":\"Runtime.evaluate\",\"params\":{\"expression\":\")" +
                     expression + R"(\",\"returnByValue\":true}})");
  }

  InProcessFrame* frame_ = nullptr;
  std::map<std::string, std::string> scripts_;
  std::vector<std::string> sent_;
  std::unique_ptr<PageInspectionSession> session_;
};

TEST_F(WorkerSessionPageTest, TheWorkersOwnDebuggerAnswersTheClientsCommands) {
  scripts_["https://a.example/w.js"] = "self.answer = 6 * 7; postMessage('ready');";
  Enable(/*hold=*/false);
  const std::string child = StartWorker("w.js");
  ASSERT_FALSE(child.empty());
  EXPECT_TRUE(Contains(WaitForSent("ChildContext.attached"),
                       R"("url":"https://a.example/w.js")"));
  ASSERT_TRUE(WaitInFrame("log[0] == 'ready'"));

  // The worker's answer, evaluated on its thread, wraps the worker session's own reply.
  Evaluate(2, child, 7, "self.answer + 1");
  const std::string answer = WaitForSent(R"(\"id\":7)");
  EXPECT_TRUE(Contains(answer, "ChildContext.messageReceived")) << answer;
  EXPECT_TRUE(Contains(answer, R"(\"value\":43)")) << answer;
  // The worker's global is a worker's, not the page's window.
  Evaluate(3, child, 8, "typeof document + ' ' + typeof postMessage");
  EXPECT_TRUE(Contains(WaitForSent(R"(\"id\":8)"), R"(\"value\":\"undefined function\")"));

  // Terminated: the session closes and takes no more messages.
  RunInFrame(frame_, "workers[0].terminate()");
  EXPECT_TRUE(Contains(WaitForSent("ChildContext.detached"), child));
  sent_.clear();
  Evaluate(4, child, 9, "1");
  EXPECT_TRUE(Contains(WaitForSent(R"("id":4)"), "-32000"));
}

TEST_F(WorkerSessionPageTest, AHeldWorkerRunsItsScriptOnlyWhenTheClientLetsIt) {
  scripts_["https://a.example/held.js"] = "self.ran = true; postMessage('ran');";
  Enable(/*hold=*/true);
  const std::string child = StartWorker("held.js");
  ASSERT_FALSE(child.empty());
  EXPECT_TRUE(Contains(WaitForSent("ChildContext.attached"), R"("held":true)"));

  // Waiting: its context answers, its script has not run.
  Evaluate(2, child, 5, "typeof self.ran");
  EXPECT_TRUE(Contains(WaitForSent(R"(\"id\":5)"), R"(\"value\":\"undefined\")"));
  EXPECT_EQ(RunInFrame(frame_, "log.length"), "0");

  SendToWorker(3, child, R"({\"id\":6,\"method\":\"Runtime.runIfWaitingForDebugger\"})");
  EXPECT_TRUE(WaitInFrame("log.length == 1 && log[0] == 'ran'"));
}

TEST_F(WorkerSessionPageTest, AWorkersUncaughtErrorReachesThePageAndTheSession) {
  const std::string child = StartObedientWorker();
  ASSERT_FALSE(child.empty());
  RunInFrame(frame_, "workers[0].onerror = (e) => log.push('error: ' + e.message)");
  SendToWorker(2, child, R"({\"id\":5,\"method\":\"Runtime.enable\"})");
  ASSERT_FALSE(WaitForSent(R"(\"id\":5)").empty());

  RunInFrame(frame_, "workers[0].postMessage('throw')");
  const std::string thrown = WaitForSent(R"(Runtime.exceptionThrown)");
  EXPECT_TRUE(Contains(thrown, "ChildContext.messageReceived")) << thrown;
  EXPECT_TRUE(Contains(thrown, child)) << thrown;
  EXPECT_TRUE(Contains(thrown, "boom from the worker")) << thrown;
  EXPECT_TRUE(Contains(thrown, "obedient.js")) << thrown;
  // The page still hears of it as its worker's error event.
  EXPECT_TRUE(WaitInFrame("log.some((m) => m.includes('boom from the worker'))"))
      << RunInFrame(frame_, "JSON.stringify(log)");
}

TEST_F(WorkerSessionPageTest, AWorkerThatClosesItselfClosesItsSession) {
  const std::string child = StartObedientWorker();
  ASSERT_FALSE(child.empty());

  RunInFrame(frame_, "workers[0].postMessage('close')");
  EXPECT_TRUE(Contains(WaitForSent("ChildContext.detached"), child));
  EXPECT_TRUE(WaitInFrame("log[1] == 'closing'"));
  // A message for it is refused, not dropped.
  sent_.clear();
  Evaluate(3, child, 9, "1");
  EXPECT_TRUE(Contains(WaitForSent(R"("id":3)"), "-32000"));
}

}  // namespace
}  // namespace engine
