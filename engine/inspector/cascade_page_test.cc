#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/page_inspection_session.h"

namespace engine {
namespace {

// The style domain over a laid-out page's inspection session.
class CascadePageTest : public EnginePageTest {
 protected:
  // The session goes before the page it inspects (its agents unsubscribe from the page's
  // monitors).
  void TearDown() override {
    session_.reset();
    EnginePageTest::TearDown();
  }

  void Show(const std::string& markup) {
    Commit(markup);
    frame_ = MainInProcessFrame();
    frame_->document()->UpdateStyleAndLayoutForNode(frame_->document()->documentElement());
  }

  // Opens a session on the shown page with the node tree bound whole (ids in tree order).
  void OpenSession() {
    session_ =
        PageInspectionSession::Open(frame_, [this](std::string text) { sent.push_back(text); });
    session_->DispatchMessage(R"({"id":1,"method":"NodeTree.enable"})");
    session_->DispatchMessage(R"({"id":2,"method":"NodeTree.getRootNode","params":{"depth":-1}})");
  }

  InProcessFrame* frame_ = nullptr;
  std::vector<std::string> sent;
  std::unique_ptr<PageInspectionSession> session_;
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
  Show(
      "<!doctype html><html><head><style>p { color: blue } p:hover { color: red }"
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

// A value set for an element rewrites the declaration that decides it: the matched rule when the
// style attribute does not set the property (its important declaration over the later one, a
// commented-out one never), the attribute's shorthand (recomputed) when it does, an appended
// declaration when nothing sets it. Each is one undoable edit; the page restyles with it.
TEST_F(CascadePageTest, SettingANodesValueRewritesTheDeclarationThatDecidesIt) {
  const std::string sheet =
      "p { color: red; color: teal !important; /* color: gray; */ } b { color: blue }";
  Show("<!doctype html><html><head><style>" + sheet +
       "</style></head><body><p id=t style=\"margin: 0\">hi</p></body></html>");
  OpenSession();
  session_->DispatchMessage(R"({"id":3,"method":"Cascade.enable"})");
  std::string sheet_id;
  for (const std::string& message : sent) {
    size_t at = message.find(R"("sheetId":")");
    if (Contains(message, "Cascade.sheetAdded") && at != std::string::npos) {
      at += 11;
      sheet_id = message.substr(at, message.find('"', at) - at);
    }
  }
  ASSERT_FALSE(sheet_id.empty());
  auto text = [&] {
    session_->DispatchMessage(R"({"id":4,"method":"Cascade.readSheetText","params":{"sheetId":")" +
                              sheet_id + R"("}})");
    size_t at = sent.back().find(R"("text":")") + 8;
    return sent.back().substr(at, sent.back().find('"', at) - at);
  };
  Element* p = frame_->document()->GetElementById(InternedString("t"));
  ASSERT_NE(p, nullptr);
  auto attribute = [&] {
    RefString name;
    MakeRefString(&name, "style");
    return RefStringToUtf8(p->GetAttributeByName(name));
  };
  // Ids in tree order: the document, doctype, html, head, style, its text, body, p (8).
  auto set = [&](const char* name, const char* value) {
    session_->DispatchMessage(std::string(R"({"id":5,"method":"Cascade.setNodePropertyValue",)") +
                              R"("params":{"nodeId":8,"propertyName":")" + name + R"(","value":")" +
                              value + R"("}})");
    return sent.back();
  };
  EXPECT_EQ(set("color", "green"), R"({"id":5,"result":{}})");
  EXPECT_EQ(text(),
            "p { color: red; color: green !important; /* color: gray; */ } b { color: blue }");
  set("margin-top", "5px");
  EXPECT_EQ(attribute(), "margin: 5px 0px 0px;");
  set("padding-left", "4px");
  EXPECT_EQ(attribute(), "margin: 5px 0px 0px; padding-left: 4px;");
  session_->DispatchMessage(
      R"({"id":7,"method":"Cascade.listNodeComputedValues","params":{"nodeId":8}})");
  EXPECT_EQ(ComputedColor(sent.back()), "rgb(0, 128, 0)");
  EXPECT_TRUE(Contains(sent.back(), R"({"name":"padding-left","value":"4px"})")) << sent.back();
  EXPECT_TRUE(Contains(set("colour", "red"), "No property has that name"));
  for (int i = 0; i < 3; ++i) {
    session_->DispatchMessage(R"({"id":6,"method":"NodeTree.undoEdit"})");
  }
  EXPECT_EQ(attribute(), "margin: 0");
  EXPECT_EQ(text(), sheet);
}

// A change of the page's media query results and a web font's arrival reach the tool as the
// domain's two signals, after the sheets are read again.
TEST_F(CascadePageTest, MediaResultsAndArrivedFontsSignalTheTool) {
  Show(
      "<!doctype html><html><head><style>@media (min-width: 500px) { p { color: red } }"
      "</style></head><body><p>hi</p></body></html>");
  OpenSession();
  session_->DispatchMessage(R"({"id":3,"method":"Cascade.enable"})");
  // Notifications leave with the session's next message.
  auto signals = [&](const std::string& name) {
    session_->DispatchMessage(R"({"id":9,"method":"Cascade.listMediaEntries"})");
    size_t count = 0;
    for (const std::string& message : sent) count += Contains(message, "Cascade." + name);
    return count;
  };
  EXPECT_EQ(signals("firstChangeSignal"), 0u);
  view_->Resize(400, 300);
  frame_->document()->UpdateStyleAndLayoutForNode(frame_->document()->documentElement());
  EXPECT_EQ(signals("firstChangeSignal"), 1u);
  EXPECT_EQ(RunInFrame(frame_, "getComputedStyle(document.querySelector('p')).color"),
            "rgb(0, 0, 0)");
  EXPECT_EQ(signals("secondChangeSignal"), 0u);
  DomServices::Current().probes->DidLoadWebFont(frame_->document());
  EXPECT_EQ(signals("secondChangeSignal"), 1u);
  // A disabled domain hears nothing.
  session_->DispatchMessage(R"({"id":4,"method":"Cascade.disable"})");
  DomServices::Current().probes->DidLoadWebFont(frame_->document());
  EXPECT_EQ(signals("secondChangeSignal"), 1u);
}

size_t Count(const std::string& text, const std::string& wanted) {
  size_t count = 0;
  for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
    ++count;
  }
  return count;
}

// Fonts: the node's text, its children's and its grandchildren's count; text deeper down does
// not. Ids: document 1, doctype 2, html 3, head 4, body 5, div#a 6.
TEST_F(CascadePageTest, FontUsageCountsTwoLevelsOfText) {
  Show("<!doctype html><body><div id=a>ab<span>cd<b>ef<i>gh</i></b></span></div></body>");
  OpenSession();
  PageInspectionSession* session = session_.get();
  session->DispatchMessage(
      R"({"id":3,"method":"Cascade.listNodeFontUsage","params":{"nodeId":6}})");
  const std::string reply = sent.back();
  // One family for all of it: ab and cd (children and grandchildren), not ef or gh.
  EXPECT_EQ(Count(reply, R"("familyName")"), 1u) << reply;
  EXPECT_TRUE(Contains(reply, R"("glyphCount":4)")) << reply;
  EXPECT_TRUE(Contains(reply, R"("isCustomFont":false)")) << reply;
  session->DispatchMessage(
      R"({"id":4,"method":"Cascade.listNodeFontUsage","params":{"nodeId":999}})");
  EXPECT_TRUE(Contains(sent.back(), R"("code":-32000)")) << sent.back();
}

// The snapshot lists laid-out nodes with their boxes and text; nodes with equal values share a
// style index, a node whose values are all empty has none, names that are no property are
// dropped and a name listed twice gives two pairs.
TEST_F(CascadePageTest, LayoutSnapshotSharesEqualValueLists) {
  Show(
      "<!doctype html><body style='margin:0'><p style='color:red'>x</p>"
      "<p style='color:red'>y</p><p style='color:blue'>z</p></body>");
  OpenSession();
  PageInspectionSession* session = session_.get();
  session->DispatchMessage(
      R"({"id":3,"method":"Cascade.captureLayoutSnapshot","params":{"propertyNames":)"
      R"(["color","nonesuch","color"]}})");
  const std::string reply = sent.back();
  // Two distinct colour sets among the paragraphs (and more for the rest of the page), each
  // with the colour twice.
  EXPECT_TRUE(Contains(reply, R"x({"values":[{"name":"color","value":"rgb(255, 0, 0)"},)x"
                              R"x({"name":"color","value":"rgb(255, 0, 0)"}]})x"))
      << reply;
  EXPECT_EQ(Count(reply, R"x("value":"rgb(255, 0, 0)")x"), 2u) << reply;
  EXPECT_FALSE(Contains(reply, "nonesuch")) << reply;
  EXPECT_TRUE(Contains(reply, R"("layoutText":"x")")) << reply;
  EXPECT_TRUE(Contains(reply, R"("inlineTextBoxes":[{"boundingBox")")) << reply;
  // The two red paragraphs (ids 6 and 8) name the same style index.
  auto index_of = [&](int id) {
    const std::string key = "{\"nodeId\":" + std::to_string(id) + ",";
    size_t at = reply.find(key);
    if (at == std::string::npos) return std::string("<none>");
    size_t end = reply.find("{\"nodeId\"", at + 1);
    std::string entry = reply.substr(at, end - at);
    size_t index = entry.find("\"styleIndex\":");
    return index == std::string::npos
               ? std::string("<no index>")
               : entry.substr(index + 13, entry.find_first_of(",}", index) - index - 13);
  };
  EXPECT_EQ(index_of(6), index_of(8)) << reply;
  EXPECT_NE(index_of(6), index_of(10)) << reply;
  EXPECT_NE(index_of(6), "<none>") << reply;
  // With no properties, no node has values.
  session->DispatchMessage(
      R"({"id":4,"method":"Cascade.captureLayoutSnapshot","params":{"propertyNames":[]}})");
  EXPECT_FALSE(Contains(sent.back(), "styleIndex")) << sent.back();
  EXPECT_TRUE(Contains(sent.back(), R"("computedStyles":[])")) << sent.back();
}

// Backdrop colours of an element's text: the view's base colour, then the page's; nothing for an
// element without text of its own.
TEST_F(CascadePageTest, BackdropColoursOfAnElementsText) {
  Show("<!doctype html><body style='margin:0; background:#0000ff'><p>text</p><div></div></body>");
  OpenSession();
  PageInspectionSession* session = session_.get();
  // Ids: document 1, doctype 2, html 3, head 4, body 5, p 6, its text 7, div 8.
  session->DispatchMessage(
      R"({"id":3,"method":"Cascade.listBackdropColors","params":{"nodeId":6}})");
  EXPECT_TRUE(Contains(sent.back(), R"x("rgb(0, 0, 255)"])x")) << sent.back();
  session->DispatchMessage(
      R"({"id":4,"method":"Cascade.listBackdropColors","params":{"nodeId":8}})");
  EXPECT_EQ(sent.back(), R"({"id":4,"result":{}})");
}

// A transparent child frame shows its owner document behind it: the owner's colours behind the
// same rectangle are added until one is opaque. (The frame's owner gets no box here; the owner's
// coloured block covers the frame's place.)
TEST_F(CascadePageTest, BackdropColoursClimbToTheOwnerDocument) {
  Show(
      "<!doctype html><body style='margin:0'><div style='background:#00ff00; height:200px'>"
      "<iframe style='border:0; display:block' srcdoc='<body style=\"margin:0\">"
      "<p id=inner>text</p>'></iframe></div></body>");
  InProcessFrame* child = frame_->first_child();
  ASSERT_NE(child, nullptr);
  child->document()->UpdateStyleAndLayoutForNode(child->document()->documentElement());
  OpenSession();
  session_->DispatchMessage(
      R"({"id":3,"method":"NodeTree.getRootNode","params":{"depth":-1,"pierce":true}})");
  const std::string tree = sent.back();
  // The paragraph is the parent of the frame's one text node (children come before attributes).
  const size_t text = tree.find(R"("nodeValue":"text")");
  ASSERT_NE(text, std::string::npos) << tree;
  const size_t record = tree.rfind(R"("parentId":)", text);
  const std::string id = tree.substr(record + 11, tree.find(',', record) - record - 11);
  session_->DispatchMessage(R"({"id":4,"method":"Cascade.listBackdropColors","params":{"nodeId":)" +
                            id + "}}");
  EXPECT_EQ(sent.back(), R"x({"id":4,"result":{"backdropColors":["rgb(0, 255, 0)"]}})x") << tree;
}

}  // namespace
}  // namespace engine
