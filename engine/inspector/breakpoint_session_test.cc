// Breakpoints over a running page's inspection session: the page's own script removes a watched
// node and dispatches a watched event, and the connection's script debugger is asked to pause.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/test/recording_script_debugger.h"

namespace engine {
namespace {

class BreakpointSessionTest : public EnginePageTest {};

// The node id a reply's result names, or -1.
int NodeIdOf(const std::string& reply) {
  // The first nodeId in the text wins, so a reply holding "nodeId":12 gives 12. An error reply has
  // no match and gives -1, which the ASSERT_GT checks below turn into an early stop.
  std::smatch match;
  static const std::regex kNodeId(R"re("nodeId":(\d+))re");
  return std::regex_search(reply, match, kNodeId) ? std::stoi(match[1]) : -1;
}

TEST_F(BreakpointSessionTest, ThePageScriptPausesAtAWatchedRemovalAndListener) {
  Commit(R"(<div id=box><p id=gone>x</p></div><button id=b>b</button>
<script>
  const button = document.getElementById('b');
  button.addEventListener('ping', () => { document.title = 'pinged'; });
  setTimeout(() => {
    document.getElementById('gone').remove();
    button.dispatchEvent(new Event('ping'));
    button.dispatchEvent(new Event('pong'));
    document.body.appendChild(document.createElement('img')).src = 'pictures/api/one.png';
  }, 100);
  setTimeout(() => button.dispatchEvent(new Event('ping')), 500);
</script>)");
  // The inspector and the list of sent texts are declared before the session, which is handed
  // pointers to both, so they are destroyed after it.
  RecordingScriptInspector inspector;
  std::vector<std::string> sent;
  auto session = PageInspectionSession::Open(
      MainInProcessFrame(), [&sent](std::string text) { sent.push_back(std::move(text)); }, {},
      &inspector);
  session->DispatchMessage(R"({"id":1,"method":"NodeTree.enable"})");
  session->DispatchMessage(R"({"id":2,"method":"NodeTree.getRootNode"})");
  // Reading the last sent text right after a dispatch relies on the reply arriving before
  // DispatchMessage returns.
  const int root = NodeIdOf(sent.back());
  ASSERT_GT(root, 0) << sent.back();
  session->DispatchMessage(
      R"({"id":3,"method":"NodeTree.findFirstBySelector","params":{"nodeId":)" +
      std::to_string(root) + R"(,"selector":"#gone"}})");
  const int gone = NodeIdOf(sent.back());
  ASSERT_GT(gone, 0) << sent.back();
  // From here the indexes into the sent list count just the four breakpoint replies.
  sent.clear();
  session->DispatchMessage(
      R"({"id":4,"method":"DomBreakpoint.setNodeBreakpoint","params":{"nodeId":)" +
      std::to_string(gone) + R"(,"type":"nodeRemoval"}})");
  session->DispatchMessage(
      R"({"id":5,"method":"DomBreakpoint.setListenerBreakpoint","params":{"eventName":"ping"}})");
  session->DispatchMessage(
      R"({"id":7,"method":"DomBreakpoint.setRequestBreakpoint","params":{"url":"/api/"}})");
  session->DispatchMessage(
      R"({"id":6,"method":"DomBreakpoint.setNodeBreakpoint","params":{"nodeId":)" +
      std::to_string(gone) + R"(,"type":"attributeChange"}})");
  // Replies come in dispatch order, not id order: request 7 goes out before request 6, so it is
  // found at index 2.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], R"({"id":4,"result":{}})");
  EXPECT_EQ(sent[1], R"({"id":5,"result":{}})");
  EXPECT_EQ(sent[2], R"({"id":7,"result":{}})");
  EXPECT_EQ(
      sent[3],
      R"({"error":{"code":-32000,"message":"unknown node breakpoint kind: attributeChange"},"id":6})");
  // The clock has not moved yet, so neither page timer has run and setting breakpoints alone must
  // not pause.
  EXPECT_TRUE(inspector.pauses.empty());

  // At 200 ms the timer set for 100 has fired and the one set for 500 has not.
  runner_->AdvanceBy(base::Duration::FromMilliseconds(200));
  runner_->RunUntilIdle();
  // The removal and the request break at once, while the listener pause is scheduled. The 'pong'
  // event leaves no entry because just 'ping' is watched.
  EXPECT_EQ(
      inspector.pauses,
      (std::vector<std::string>{
          "break nodeChange {\"nodeId\":" + std::to_string(gone) + ",\"type\":\"nodeRemoval\"}",
          R"(schedule engineEvent {"eventName":"on:ping","targetName":"BUTTON"})",
          R"(break requestUrl {"breakpointUrl":"/api/","url":"https://a.example/pictures/api/one.png"})"}));
  // The recorded pauses do not stop the script, so the 'ping' listener still ran.
  EXPECT_EQ(main_.title, u"pinged");

  // The listener and request breakpoints are in the session's state: a later session over it
  // watches them again (the node breakpoints went with the old session).
  const std::string state = session->StateText();
  // The state text has to be taken before this, since the session that holds it ends here.
  session.reset();
  inspector.pauses.clear();
  auto resumed = PageInspectionSession::Open(
      MainInProcessFrame(), [&sent](std::string text) { sent.push_back(std::move(text)); }, state,
      &inspector);
  // 200 plus 400 makes 600 ms, past the timer at 500. That timer just dispatches 'ping', so one
  // listener pause is expected and no request pause.
  runner_->AdvanceBy(base::Duration::FromMilliseconds(400));
  runner_->RunUntilIdle();
  EXPECT_EQ(inspector.pauses,
            (std::vector<std::string>{
                R"(schedule engineEvent {"eventName":"on:ping","targetName":"BUTTON"})"}));
}

}  // namespace
}  // namespace engine
