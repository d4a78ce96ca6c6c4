#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/document.h"
#include "engine/dom/document_lifecycle.h"
#include "engine/dom/node_extra_data.h"
#include "engine/dom/tree_traversal.h"
#include "engine/frame/frame_html_hooks.h"
#include "engine/frame/local_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/html_style_element.h"
#include "engine/inspector/page_inspection_session.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A page frame whose document has the style engine: its style elements give sheets and rules.
class CascadeSessionTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    Document* document = frame_->document();
    document->TearDown();
    for (Node* node = document; node != nullptr; node = TreeTraversal::Next(node)) {
      if (!node->IsElementNode()) continue;
      if (ElementExtraData* extra = static_cast<Element*>(node)->ElementExtra()) {
        extra->SetNonAttachedStyle(nullptr);
      }
    }
    FrameTest::TearDown();
    SetStyleResolutionEngineHooks(nullptr);
    UninstallFrameHtmlHooks();
  }

  LocalFrame* frame_ = nullptr;
};

// The style agent over the same session: enabling it announces the page's sheet, and a styled
// element named by its tree id gets the rules of that sheet the style engine matched, each once
// in cascade order with the selectors that match it.
TEST_F(CascadeSessionTest, MatchedRulesThroughThePageSession) {
  frame_->LoadHtml("https://a.example/page",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                   "<!doctype html><html><head><style>.x, p.hi { margin: 0 } div { color: red }"
                   " p { color: blue } p, .hi { padding: 0 }</style></head><body><p "
                   "class=\"hi\">hi</p></body></html>");
  std::vector<std::string> sent;
  auto session =
      PageInspectionSession::Open(frame_, [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"({"id":1,"method":"NodeTree.enable"})");
  session->DispatchMessage(R"({"id":2,"method":"NodeTree.getRootNode","params":{"depth":-1}})");
  session->DispatchMessage(R"({"id":3,"method":"Cascade.enable"})");
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_TRUE(Contains(sent[2], R"("method":"Cascade.sheetAdded")")) << sent[2];
  EXPECT_EQ(sent[3], R"({"id":3,"result":{}})");
  // Ids in tree order: the document, doctype, html, head, style, its text, body (7), p (8).
  ASSERT_TRUE(Contains(sent[1], R"("nodeId":8,)")) << sent[1];
  // No view has run the document's updates yet: it is not active, so no rules are given.
  session->DispatchMessage(
      R"({"id":4,"method":"Cascade.collectNodeMatches","params":{"nodeId":8}})");
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[4], R"({"error":{"code":-32000,"message":"Document is not active"},"id":4})");
  frame_->document()->SetLifecycleState(kLifecycleStyleClean);
  session->DispatchMessage(
      R"({"id":4,"method":"Cascade.collectNodeMatches","params":{"nodeId":8}})");
  ASSERT_EQ(sent.size(), 6u);
  const std::string& reply = sent[5];
  // Cascade order: the type selector, then the class selectors; the rule both of whose selectors
  // match comes once, with both indexes.
  size_t plain = reply.find(R"("text":"p"},)");
  size_t classed = reply.find(R"("text":".x, p.hi"})");
  size_t both = reply.find(R"("text":"p, .hi"})");
  ASSERT_NE(plain, std::string::npos) << reply;
  ASSERT_NE(classed, std::string::npos) << reply;
  ASSERT_NE(both, std::string::npos) << reply;
  EXPECT_LT(plain, classed) << reply;
  EXPECT_EQ(reply.find(R"("text":"p, .hi"})", both + 1), std::string::npos) << reply;
  EXPECT_EQ(reply.find("div"), std::string::npos) << reply;
  EXPECT_TRUE(Contains(reply, R"("matchingSelectors":[1])")) << reply;
  EXPECT_TRUE(Contains(reply, R"("matchingSelectors":[0])")) << reply;
  EXPECT_TRUE(Contains(reply, R"("matchingSelectors":[0,1])")) << reply;

  // A sheet gone from the document and a new one are announced before the next answer.
  ASSERT_NE(RunInFrame(frame_,
                       "var head = document.querySelector('head');"
                       "head.removeChild(head.firstChild);"
                       "var style = document.createElement('style');"
                       "style.textContent = 'body p { color: green }';"
                       "head.appendChild(style); 1"),
            "<threw>");
  session->DispatchMessage(
      R"({"id":9,"method":"Cascade.collectNodeMatches","params":{"nodeId":8}})");
  ASSERT_GE(sent.size(), 9u);
  std::string removed = sent[sent.size() - 3];
  std::string added = sent[sent.size() - 2];
  std::string matched = sent.back();
  EXPECT_TRUE(Contains(removed, R"("method":"Cascade.sheetRemoved")")) << removed;
  EXPECT_TRUE(Contains(added, R"("method":"Cascade.sheetAdded")")) << added;
  EXPECT_TRUE(Contains(matched, R"("text":"body p"})")) << matched;
  EXPECT_FALSE(Contains(matched, "p.hi")) << matched;
  sent.clear();

  session->DispatchMessage(R"({"id":10,"method":"Cascade.disable"})");
  session->DispatchMessage(R"({"id":11,"method":"Cascade.disable"})");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], R"({"id":10,"result":{}})");
  EXPECT_TRUE(Contains(sent[1], R"("code":-32000)")) << sent[1];
  sent.clear();

  // Nodes that are no element, and edits, are refused.
  session->DispatchMessage(
      R"({"id":5,"method":"Cascade.collectNodeMatches","params":{"nodeId":6}})");
  session->DispatchMessage(
      R"({"id":6,"method":"Cascade.setNodePropertyValue","params":{"nodeId":8,"propertyName":"color","value":"red"}})");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(Contains(sent[0], R"("code":-32000)")) << sent[0];
  EXPECT_EQ(sent[1], R"({"error":{"code":-32000,"message":"not available"},"id":6})");
}

}  // namespace
}  // namespace engine
