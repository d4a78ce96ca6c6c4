// The console's command-line functions in a running page: a tool evaluates console expressions
// through the script engine's own debugger over the page's inspection connection, and the debugger
// host has added this program's functions to the command-line scope of each evaluation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/inspector/main_thread_script_debugger_host.h"
#include "engine/inspector/page_inspection_session.h"

namespace engine {
namespace {

TEST_F(EnginePageTest, ConsoleEvaluationReachesTheCommandLineFunctions) {
  // The host is there before the page's scripts, as in a page process with a debugger.
  ASSERT_NE(MainThreadScriptDebuggerHost::EnsureForEngine(MainInProcessFrame()->isolate(), nullptr),
            nullptr);
  Commit(
      "<body><p id=a>one</p><div><p id=b>two</p></div>"
      "<script>document.body.addEventListener('click', function onClick() {});"
      "document.body.addEventListener('click', function again() {}, true);</script></body>");
  std::vector<std::string> sent;
  auto session = PageInspectionSession::Open(
      MainInProcessFrame(), [&sent](std::string text) { sent.push_back(std::move(text)); });
  session->DispatchMessage(R"({"id":1,"method":"Runtime.enable"})");
  const struct {
    const char* expression;
    bool command_line;
    const char* answer;
  } cases[] = {
      {"listEventListeners(document.body).click.length", true, R"("value":2)"},
      {"listEventListeners(document.body).click[1].useCapture", true, R"("value":true)"},
      {"queryFirst('p').id", true, R"("value":"a")"},
      {"queryAll('p', document.querySelector('div')).map(p => p.id).join()", true,
       R"("value":"b")"},
      {"queryPath('count(//p)')", true, R"("value":2)"},
      {"queryPath(`//p = 'two'`)", true, R"("type":"boolean","value":true)"},
      {"typeof queryFirst('p', document.body.firstChild.firstChild)", true,
       R"("value":"undefined")"},
      {"String(watchEvents).startsWith('watchEvents(')", true, R"("value":true)"},
      {"watchEvents(document.body, 'key');"
       "Object.keys(listEventListeners(document.body)).join()",
       true, R"("value":"click,keydown,keyup,keypress,input")"},
      {"unwatchEvents(document.body, 'key');"
       "Object.keys(listEventListeners(document.body)).join()",
       true, R"("value":"click")"},
      // Outside the command line the page's own scope has none of them.
      {"typeof queryFirst", false, R"("value":"undefined")"},
  };
  int id = 10;
  for (const auto& c : cases) {
    sent.clear();
    const std::string message = "{\"id\":" + std::to_string(++id) +
                                R"(,"method":"Runtime.evaluate","params":{"expression":")" +
                                c.expression + R"(","includeCommandLineAPI":)" +
                                (c.command_line ? "true" : "false") + R"(,"returnByValue":true}})";
    session->DispatchMessage(message);
    std::string answer;
    for (const std::string& text : sent) {
      if (text.find("\"id\":" + std::to_string(id) + ",") != std::string::npos) answer = text;
    }
    EXPECT_NE(answer.find(c.answer), std::string::npos) << c.expression << "\n" << answer;
  }
  session.reset();
}

}  // namespace
}  // namespace engine
