// The breakpoint domain's listener listing through a real inspection session of a running page:
// the tool finds a node, takes it as a script object under a group of its own and lists the
// listeners the page's script added there.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/frame/in_process_frame.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class EventListenerSessionTest : public RenderedFrameTest {
 protected:
  void TearDown() override {
    session_.reset();
    RenderedFrameTest::TearDown();
  }

  // Sends `message` and answers the reply to it (the last text sent).
  std::string Send(const std::string& message) {
    sent_.clear();
    session_->DispatchMessage(message);
    return sent_.empty() ? std::string() : sent_.back();
  }
  // The first match of `pattern`'s one group in `text`, or "".
  static std::string Find(const std::string& text, const std::string& pattern) {
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : std::string();
  }

  std::unique_ptr<PageInspectionSession> session_;
  std::vector<std::string> sent_;
};

TEST_F(EventListenerSessionTest, TheToolListsTheListenersThePagesScriptAdded) {
  ShowPage(R"(<!doctype html><ul id=list><li id=first>a</li><li>b</li></ul>
<script>
  const list = document.getElementById('list');
  list.addEventListener('click', function onListClick() {});
  document.getElementById('first').addEventListener('click', {handleEvent() {}}, true);
  list.addEventListener('keydown', () => {}, {passive: true, once: true});
</script>)");
  session_ = PageInspectionSession::Open(
      frame_, [this](std::string text) { sent_.push_back(std::move(text)); });
  Send(R"({"id":1,"method":"NodeTree.enable"})");
  const std::string root =
      Find(Send(R"({"id":2,"method":"NodeTree.getRootNode"})"), R"re("nodeId":(\d+))re");
  ASSERT_FALSE(root.empty());
  const std::string list =
      Find(Send(R"({"id":3,"method":"NodeTree.findFirstBySelector","params":{"nodeId":)" + root +
                R"(,"selector":"#list"}})"),
           R"re("nodeId":(\d+))re");
  ASSERT_FALSE(list.empty());
  const std::string grouped =
      Send(R"({"id":4,"method":"NodeTree.scriptObjectForNode","params":{"nodeId":)" + list +
           R"(,"objectGroup":"panel"}})");
  const std::string object_id = Find(grouped, R"re("objectId":"([^"]+)")re");
  ASSERT_FALSE(object_id.empty()) << grouped;

  // The list alone, then with its items: the item's capturing listener comes first.
  std::string reply = Send(R"({"id":5,"method":"DomBreakpoint.listEventListeners","params":)"
                           R"({"objectId":")" +
                           object_id + R"("}})");
  EXPECT_TRUE(Contains(reply, R"("id":5,"result":{"listeners":[{"type":"click","capture":false)"))
      << reply;
  EXPECT_FALSE(Contains(reply, R"("capture":true)")) << reply;
  EXPECT_TRUE(Contains(reply, R"("type":"keydown","capture":false,"passive":true,"once":true)"))
      << reply;
  EXPECT_TRUE(Contains(reply, R"("handler":{)")) << reply;
  EXPECT_TRUE(Contains(reply, R"("registeredHandler":{)")) << reply;
  EXPECT_TRUE(Contains(reply, R"("backendNodeId":)")) << reply;
  reply = Send(R"({"id":6,"method":"DomBreakpoint.listEventListeners","params":)"
               R"({"depth":-1,"objectId":")" +
               object_id + R"("}})");
  EXPECT_TRUE(Contains(reply, R"("listeners":[{"type":"click","capture":true)")) << reply;
  EXPECT_LT(reply.rfind(R"("capture":true)"), reply.find(R"("capture":false)")) << reply;
  EXPECT_TRUE(Contains(reply, R"("type":"keydown")")) << reply;

  // Each handler reaches the tool as a script object of its own.
  const std::string handler_id = Find(reply, R"re("handler":\{.*?"objectId":"([^"]+)")re");
  EXPECT_FALSE(handler_id.empty()) << reply;

  // Unknown ids are refused with the debugger's reason.
  reply = Send(
      R"({"id":7,"method":"DomBreakpoint.listEventListeners","params":{"objectId":"nothing"}})");
  EXPECT_TRUE(Contains(reply, R"("code":-32000)")) << reply;
}

}  // namespace
}  // namespace engine
