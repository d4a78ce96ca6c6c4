/*
 * Runs real scripts against the listeners and records what reaches the hooks. The fixture installs
 * three sets of hooks so that its global object resolves to an owner, and events and console
 * messages land in one global recorder. A reporting test registers the listener it wants, throws
 * through RunUncaught and reads the recorder. TearDown removes both listeners, whichever was
 * added, so none carries on past its test.
 */
#include "engine/bindings/callbacks/script_error_reporting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

std::string Utf8(const RefString& string) {
  std::string out;
  // Narrows each character to one byte, which is enough for the ASCII texts compared here.
  for (uint32_t i = 0; i < string.Length(); ++i) out.push_back(static_cast<char>(string[i]));
  return out;
}

struct Reported {
  std::string message;
  std::string console_message;
  int32_t line = 0;
  bool has_exception = false;
};

// The document stand-in's error event target and console: both record.
struct ReportingDocument {
  std::vector<Reported> events;
  std::vector<std::pair<int32_t, std::string>> console;
  // Runs inside the event hook, while the report is still under way; a test uses it to throw a
  // nested error.
  std::function<void()> on_event;
} g_reporting_document;

class ScriptErrorReportingTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    g_reporting_document = ReportingDocument();
    window_hooks_.window_record = &TestWrappable::kWrapperTypeRecord;
    SetWindowProxyHooks(&window_hooks_);
    owner_hooks_.window_owner = [](WrappableObject*) {
      return reinterpret_cast<ExecutionContext*>(&g_reporting_document);
    };
    SetScriptContextOwnerHooks(&owner_hooks_);
    // These hooks are plain function pointers, so the lambdas can capture nothing and reach the
    // recorder through the global.
    message_hooks_.report_error_event = [](ExecutionContext*, ScriptContextState*,
                                           UncaughtErrorReport* report) {
      // Line -1 marks a report that came without a location.
      g_reporting_document.events.push_back(
          {Utf8(report->message), Utf8(report->console_message),
           report->location ? report->location->line_number() : -1, !report->exception.IsEmpty()});
      if (g_reporting_document.on_event) g_reporting_document.on_event();
    };
    message_hooks_.add_console_message = [](ExecutionContext*, int32_t, int32_t level,
                                            const RefString& text,
                                            std::unique_ptr<ScriptSourceLocation>) {
      g_reporting_document.console.emplace_back(level, Utf8(text));
    };
    SetScriptMessageHooks(&message_hooks_);
    window_ = MakeGarbageCollected<TestWrappable>();
    SetGlobal("native", WrapNative(window_.Get(), {}, isolate()));
    // With an object of the window type as its prototype, the global object is taken for a window;
    // a context without this step has no owner, as the last test shows.
    Run("Object.setPrototypeOf(globalThis, native)");
    DefineFunction("failWithDomException", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
      BindingErrorState errors(info.GetIsolate(), kOperationContext, "Widget", "find");
      errors.ThrowDomException(8, "nothing here");
    });
  }
  void TearDown() override {
    isolate()->RemoveMessageListeners(&HandleMainThreadMessage);
    isolate()->RemoveMessageListeners(&HandleWorkerMessage);
    // The hook structures are members of this fixture, so the installed pointers must be cleared
    // before it is destroyed.
    SetScriptMessageHooks(nullptr);
    SetScriptContextOwnerHooks(nullptr);
    SetWindowProxyHooks(nullptr);
    BindingTest::TearDown();
  }

  // Runs `source` as if nothing caught what it throws.
  void RunUncaught(const char* source) {
    v8::TryCatch uncaught(isolate());
    // Verbose makes the engine call the message listeners even though this try-catch holds the
    // error, which also keeps it from the fixture's own try-catch.
    uncaught.SetVerbose(true);
    Run(source);
  }

  WindowProxyHooks window_hooks_;
  ScriptContextOwnerHooks owner_hooks_;
  ScriptMessageHooks message_hooks_;
  GcRootHandle<TestWrappable> window_;
};

TEST_F(ScriptErrorReportingTest, AnUncaughtErrorBecomesAnErrorEvent) {
  isolate()->AddMessageListenerWithErrorLevel(&HandleMainThreadMessage, v8::Isolate::kMessageAll);
  RunUncaught("\n throw new TypeError('broken')");
  ASSERT_EQ(g_reporting_document.events.size(), 1u);
  EXPECT_EQ(g_reporting_document.events[0].message, "Uncaught TypeError: broken");
  EXPECT_EQ(g_reporting_document.events[0].console_message, "");  // the engine's text stays
  EXPECT_EQ(g_reporting_document.events[0].line, 2);
  EXPECT_TRUE(g_reporting_document.events[0].has_exception);
}

TEST_F(ScriptErrorReportingTest, AnUncaughtDomExceptionNamesItselfOnTheConsole) {
  isolate()->AddMessageListenerWithErrorLevel(&HandleMainThreadMessage, v8::Isolate::kMessageAll);
  RunUncaught("failWithDomException()");
  ASSERT_EQ(g_reporting_document.events.size(), 1u);
  std::string expected = std::string("Uncaught ") + DomExceptionName(8);
  // rfind with start 0 can match only at position 0, so this tests for a prefix.
  EXPECT_EQ(g_reporting_document.events[0].console_message.rfind(expected, 0), 0u)
      << g_reporting_document.events[0].console_message;
  EXPECT_NE(g_reporting_document.events[0].console_message.find("nothing here"), std::string::npos);
}

TEST_F(ScriptErrorReportingTest, MessageLevelsMapToConsoleLevels) {
  struct Case {
    int32_t engine_level;
    int32_t console_level;
  };
  // 0 and 32 match no case of the switch and fall to its default.
  const Case kCases[] = {{1, kConsoleInfo},  {2, kConsoleVerbose},  {4, kConsoleInfo},
                         {8, kConsoleInfo},  {16, kConsoleWarning}, {0, kConsoleError},
                         {32, kConsoleError}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.engine_level);
    EXPECT_EQ(ConsoleLevelOfMessageLevel(c.engine_level), c.console_level);
  }
}

TEST_F(ScriptErrorReportingTest, AnErrorRaisedWhileAWorkerReportsOneIsNotReportedAgain) {
  isolate()->AddMessageListenerWithErrorLevel(&HandleWorkerMessage, v8::Isolate::kMessageAll);
  // The nested throw reenters HandleWorkerMessage while the reporting flag is set and returns
  // there at once, so the count of events stays at 1.
  g_reporting_document.on_event = [this] { RunUncaught("throw new Error('from the handler')"); };
  RunUncaught("throw new Error('first')");
  ASSERT_EQ(g_reporting_document.events.size(), 1u);
  EXPECT_EQ(g_reporting_document.events[0].message, "Uncaught Error: first");
  EXPECT_FALSE(EngineInstanceData::From(isolate())->reporting_exception());
  // Once the report is over, the next error is reported again.
  g_reporting_document.on_event = nullptr;
  RunUncaught("throw new Error('second')");
  EXPECT_EQ(g_reporting_document.events.size(), 2u);
}

TEST_F(ScriptErrorReportingTest, WithoutAnOwnerNothingIsReported) {
  isolate()->AddMessageListenerWithErrorLevel(&HandleMainThreadMessage, v8::Isolate::kMessageAll);
  v8::Local<v8::Context> plain = NewContext(&MainScriptWorld());
  // The listener looks at the current context, so the plain one has to be entered for the missing
  // owner to be noticed.
  v8::Context::Scope in_plain(plain);
  RunUncaught("throw 1");
  EXPECT_TRUE(g_reporting_document.events.empty());
}

}  // namespace
}  // namespace engine
