#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/inspector/page_inspection_session.h"

namespace engine {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The style domain over a laid-out page's inspection session.
class CascadePageTest : public EnginePageTest {
 protected:
  void Show(const std::string& markup) {
    Commit(markup);
    frame_ = MainInProcessFrame();
    frame_->document()->UpdateStyleAndLayoutForNode(frame_->document()->documentElement());
  }

  InProcessFrame* frame_ = nullptr;
};

// The color value the computed-value listing gives in a reply.
std::string ComputedColor(const std::string& reply) {
  const std::string key = R"({"name":"color","value":")";
  size_t at = reply.find(key);
  if (at == std::string::npos) return "<none>";
  at += key.size();
  return reply.substr(at, reply.find('"', at) - at);
}

// A forced hover makes the element's hover rule apply; forcing the same states again changes
// nothing, an empty list ends the forcing, and disabling the domain ends it too. The domain is
// refused while the node-tree domain is off.
TEST_F(CascadePageTest, ForcedPseudoClassesChangeComputedValues) {
  Show("<!doctype html><html><head><style>p { color: blue } p:hover { color: red }"
       "</style></head><body><p class=\"hi\">hi</p></body></html>");
  std::vector<std::string> sent;
  auto session =
      PageInspectionSession::Open(frame_, [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"({"id":1,"method":"Cascade.enable"})");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(Contains(sent[0], R"("code":-32000)")) << sent[0];
  session->DispatchMessage(R"({"id":2,"method":"NodeTree.enable"})");
  session->DispatchMessage(R"({"id":3,"method":"NodeTree.getRootNode","params":{"depth":-1}})");
  session->DispatchMessage(R"({"id":4,"method":"Cascade.enable"})");
  ASSERT_TRUE(Contains(sent.back(), R"({"id":4,"result":{}})")) << sent.back();
  auto color = [&]() {
    session->DispatchMessage(
        R"({"id":5,"method":"Cascade.listNodeComputedValues","params":{"nodeId":8}})");
    return ComputedColor(sent.back());
  };
  auto force = [&](const char* states) {
    session->DispatchMessage(
        std::string(R"({"id":6,"method":"Cascade.setForcedStates","params":{"nodeId":8,)") +
        R"("forcedStates":)" + states + "}}");
    return sent.back();
  };
  EXPECT_EQ(color(), "rgb(0, 0, 255)");
  EXPECT_EQ(force(R"(["nonesuch","hover"])"), R"({"id":6,"result":{}})");
  EXPECT_EQ(color(), "rgb(255, 0, 0)");
  // The same states again: no restyle is asked for.
  EXPECT_EQ(frame_->document()->StyleChangeType(), 0u);
  force(R"(["hover"])");
  EXPECT_EQ(frame_->document()->StyleChangeType(), 0u);
  force("[]");
  EXPECT_EQ(color(), "rgb(0, 0, 255)");
  force(R"(["hover"])");
  EXPECT_EQ(color(), "rgb(255, 0, 0)");
  session->DispatchMessage(R"({"id":7,"method":"Cascade.disable"})");
  EXPECT_EQ(color(), "rgb(0, 0, 255)");
  // Nodes that are not elements are refused.
  session->DispatchMessage(
      R"({"id":8,"method":"Cascade.setForcedStates","params":{"nodeId":1,"forcedStates":[]}})");
  EXPECT_TRUE(Contains(sent.back(), R"("code":-32000)")) << sent.back();
}

}  // namespace
}  // namespace engine
