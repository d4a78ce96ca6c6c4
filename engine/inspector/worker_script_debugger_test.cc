#include "engine/inspector/worker_script_debugger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

class TestWorker : public WorkerDebuggerTarget {
 public:
  struct Message {
    WorkerConsoleSource source;
    WorkerConsoleLevel level;
    std::string text;
    std::unique_ptr<ScriptSourceLocation> location;
  };
  TestWorker(int32_t group, ScriptContextState* state) : group_(group), state_(state) {}
  int32_t context_group_id() const override { return group_; }
  void ReportConsoleMessage(WorkerConsoleSource source, WorkerConsoleLevel level,
                            const RefString& message,
                            std::unique_ptr<ScriptSourceLocation> location) override {
    messages.push_back(Message{source, level, TextOf(message), std::move(location)});
  }
  RefString GlobalScopeUrl() const override { return Str("https://app.test/worker.js"); }
  ScriptContextState* MainWorldScriptState() const override { return state_; }
  void RunPausedDebuggerLoop() override { ++loops_run; }
  void set_paused_in_debugger(bool paused) override { this->paused = paused; }
  void ClearConsoleMessages() override { ++clears; }

  std::vector<Message> messages;
  int loops_run = 0;
  int clears = 0;
  bool paused = true;

 private:
  int32_t group_;
  ScriptContextState* state_;
};

class TestInspector : public WorkerScriptInspector {
 public:
  void ContextCreated(const ContextInfo& info) override {
    created.push_back(info.context_group_id);
    origin = TextOf(FromInspectorStringView(info.origin));
  }
  void ContextDestroyed(ScriptContextState* context) override { destroyed.push_back(context); }
  void ExceptionThrown(ExceptionInfo info) override {
    exceptions.push_back(TextOf(FromInspectorStringView(info.message)));
    exception_url = TextOf(FromInspectorStringView(info.url));
    exception_line = info.line;
    exception_has_trace = info.stack_trace != nullptr;
  }
  std::vector<int32_t> created;
  std::vector<ScriptContextState*> destroyed;
  std::string origin;
  std::vector<std::string> exceptions;
  std::string exception_url;
  int32_t exception_line = 0;
  bool exception_has_trace = false;
};

InspectorStringView View(const char* text) { return InspectorStringView{true, strlen(text), text}; }

class WorkerScriptDebuggerTest : public BindingTest {
 protected:
  TestInspector inspector_;
  WorkerScriptDebugger debugger_{&inspector_};
};

TEST_F(WorkerScriptDebuggerTest, RegisteredWorkersAreFoundByGroupUntilTheirContextGoes) {
  TestWorker worker(7, state());
  debugger_.ContextCreated(&worker, state());
  EXPECT_EQ(inspector_.created, std::vector<int32_t>{7});
  EXPECT_EQ(inspector_.origin, "https://app.test/worker.js");
  EXPECT_EQ(debugger_.EnsureDefaultContextInGroup(7), state());
  EXPECT_EQ(debugger_.EnsureDefaultContextInGroup(8), nullptr);

  debugger_.RunMessageLoopOnPause(7);
  EXPECT_EQ(worker.loops_run, 1);
  EXPECT_EQ(debugger_.paused_context_group_id(), 7);
  debugger_.QuitMessageLoopOnPause();
  EXPECT_FALSE(worker.paused);
  EXPECT_EQ(debugger_.paused_context_group_id(), 0);

  debugger_.ContextWillBeDestroyed(&worker, state());
  EXPECT_EQ(inspector_.destroyed, std::vector<ScriptContextState*>{state()});
  EXPECT_EQ(debugger_.EnsureDefaultContextInGroup(7), nullptr);
  debugger_.RunMessageLoopOnPause(7);
  EXPECT_EQ(worker.loops_run, 1);
  // Quitting with no registered worker still clears the paused group.
  debugger_.QuitMessageLoopOnPause();
  EXPECT_EQ(debugger_.paused_context_group_id(), 0);
}

TEST_F(WorkerScriptDebuggerTest, UncaughtErrorsReachTheConsoleAndTheInspector) {
  TestWorker worker(3, state());
  debugger_.ContextCreated(&worker, state());
  struct Case {
    const char* unsanitized;
    const char* sanitized;
    const char* reported;
  } cases[] = {
      {"Uncaught TypeError: x is null", "Script error.", "Uncaught TypeError: x is null"},
      {"", "Script error.", "Script error."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.reported);
    WorkerErrorReport report;
    report.unsanitized_message = Str(test.unsanitized);
    report.sanitized_message = Str(test.sanitized);
    auto trace = std::make_unique<ScriptStackTrace>();
    trace->AddFrame(
        ScriptStackTrace::Frame{Str("f"), Str("https://app.test/w.js"), Str("4"), 12, 5});
    report.location =
        ScriptSourceLocation::Create(Str("https://app.test/w.js"), 12, 5, std::move(trace), 4);
    debugger_.ExceptionThrown(&worker, std::move(report));
    ASSERT_FALSE(worker.messages.empty());
    const TestWorker::Message& message = worker.messages.back();
    EXPECT_EQ(message.source, WorkerConsoleSource::kScript);
    EXPECT_EQ(message.level, WorkerConsoleLevel::kError);
    EXPECT_EQ(message.text, test.reported);
    EXPECT_EQ(message.location->line_number(), 12);
    EXPECT_EQ(inspector_.exceptions.back(), test.reported);
    EXPECT_EQ(inspector_.exception_url, "https://app.test/w.js");
    EXPECT_EQ(inspector_.exception_line, 12);
    EXPECT_TRUE(inspector_.exception_has_trace);
  }

  // Without a script state only the console hears of it.
  TestWorker stateless(4, nullptr);
  WorkerErrorReport report;
  report.sanitized_message = Str("Script error.");
  debugger_.ExceptionThrown(&stateless, std::move(report));
  EXPECT_EQ(stateless.messages.size(), 1u);
  EXPECT_EQ(inspector_.exceptions.size(), 2u);
}

TEST_F(WorkerScriptDebuggerTest, ConsoleMessagesArriveAtTheWorkersLevels) {
  TestWorker worker(5, state());
  debugger_.ContextCreated(&worker, state());
  struct Case {
    int32_t engine_level;
    WorkerConsoleLevel level;
  } cases[] = {
      {2, WorkerConsoleLevel::kVerbose},  {8, WorkerConsoleLevel::kError},
      {16, WorkerConsoleLevel::kWarning}, {4, WorkerConsoleLevel::kInfo},
      {1, WorkerConsoleLevel::kInfo},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.engine_level);
    debugger_.ConsoleApiMessage(5, test.engine_level, View("hello"), View("https://app.test/w.js"),
                                3, 9, nullptr);
    const TestWorker::Message& message = worker.messages.back();
    EXPECT_EQ(message.source, WorkerConsoleSource::kConsoleApi);
    EXPECT_EQ(message.level, test.level);
    EXPECT_EQ(message.text, "hello");
    EXPECT_EQ(TextOf(message.location->url()), "https://app.test/w.js");
    EXPECT_EQ(message.location->line_number(), 3);
    EXPECT_EQ(message.location->column_number(), 9);
    EXPECT_EQ(message.location->script_id(), 0);
    EXPECT_EQ(message.location->stack_trace(), nullptr);
  }

  // A given trace is copied, and 16-bit texts arrive whole.
  ScriptStackTrace trace;
  trace.AddFrame(ScriptStackTrace::Frame{Str("g"), Str("u"), Str("1"), 1, 1});
  const char16_t wide[] = u"caf\u00e9 \u2603";
  debugger_.ConsoleApiMessage(5, 8, InspectorStringView{false, 6, wide}, View(""), 0, 0, &trace);
  const TestWorker::Message& last = worker.messages.back();
  ASSERT_NE(last.location->stack_trace(), nullptr);
  EXPECT_NE(last.location->stack_trace(), &trace);
  EXPECT_EQ(last.location->stack_trace()->frame_count(), 1u);
  EXPECT_EQ(last.text.size(), 6u);
  EXPECT_EQ(last.text.back(), static_cast<char>(0x03));  // low byte of the snowman
  EXPECT_EQ(last.location->url().Length(), 0u);

  size_t before = worker.messages.size();
  debugger_.ConsoleApiMessage(99, 8, View("lost"), View(""), 0, 0, nullptr);
  EXPECT_EQ(worker.messages.size(), before);
}

TEST_F(WorkerScriptDebuggerTest, ClearAndResumeReachOnlyTheNamedWorker) {
  TestWorker first(1, state()), second(2, state());
  debugger_.ContextCreated(&first, state());
  debugger_.ContextCreated(&second, state());
  debugger_.ConsoleClear(2);
  debugger_.ResumeWaitingWorker(1);
  debugger_.ConsoleClear(42);
  debugger_.ResumeWaitingWorker(42);
  EXPECT_EQ(first.clears, 0);
  EXPECT_EQ(second.clears, 1);
  EXPECT_FALSE(first.paused);
  EXPECT_TRUE(second.paused);
}

}  // namespace
}  // namespace engine
