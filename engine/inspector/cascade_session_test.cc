#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"

#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/css/test/file_style_sheet_fetcher.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/protocol_messages.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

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

  InProcessFrame* frame_ = nullptr;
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
  EXPECT_EQ(sent[4], std::string(R"({"error":{"code":-32000,"message":")") +
                         kDocumentNotActiveMessage + R"("},"id":4})");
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

  // Nodes that are no element are refused; a value set for an element is written.
  session->DispatchMessage(
      R"({"id":5,"method":"Cascade.collectNodeMatches","params":{"nodeId":6}})");
  session->DispatchMessage(
      R"({"id":6,"method":"Cascade.setNodePropertyValue","params":{"nodeId":8,"propertyName":"color","value":"red"}})");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(Contains(sent[0], R"("code":-32000)")) << sent[0];
  EXPECT_EQ(sent[1], R"({"id":6,"result":{}})");
}

// Sheets that stay send nothing; a style element that leaves and comes back is removed, then
// added under a new id.
TEST_F(CascadeSessionTest, UnchangedSheetsSendNothingAndAReturningSheetIsNew) {
  frame_->LoadHtml("https://a.example/page",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                   "<!doctype html><html><head><style>p { color: red }</style>"
                   "<style>p { color: blue }</style></head><body><p>hi</p></body></html>");
  frame_->document()->SetLifecycleState(kLifecycleStyleClean);
  std::vector<std::string> sent;
  auto session =
      PageInspectionSession::Open(frame_, [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"({"id":1,"method":"NodeTree.enable"})");
  session->DispatchMessage(R"({"id":2,"method":"NodeTree.getRootNode","params":{"depth":-1}})");
  session->DispatchMessage(R"({"id":3,"method":"Cascade.enable"})");
  auto announced = [&](const char* kind) {
    std::vector<std::string> found;
    for (const std::string& message : sent) {
      if (Contains(message, std::string(R"("method":"Cascade.)") + kind + '"')) {
        found.push_back(message);
      }
    }
    return found;
  };
  ASSERT_EQ(announced("sheetAdded").size(), 2u);
  sent.clear();
  session->DispatchMessage(
      R"({"id":4,"method":"Cascade.collectNodeMatches","params":{"nodeId":9}})");
  EXPECT_TRUE(announced("sheetAdded").empty());
  EXPECT_TRUE(announced("sheetRemoved").empty());
  // Out and back in between two answers: gone, then new.
  ASSERT_NE(RunInFrame(frame_, "window.kept = document.head.lastChild;"
                               "document.head.removeChild(kept); 1"),
            "<threw>");
  session->DispatchMessage(
      R"({"id":5,"method":"Cascade.collectNodeMatches","params":{"nodeId":9}})");
  ASSERT_NE(RunInFrame(frame_, "document.head.appendChild(kept); 1"), "<threw>");
  session->DispatchMessage(
      R"({"id":6,"method":"Cascade.collectNodeMatches","params":{"nodeId":9}})");
  ASSERT_EQ(announced("sheetRemoved").size(), 1u);
  ASSERT_EQ(announced("sheetAdded").size(), 1u);
  const std::string removed_id = announced("sheetRemoved")[0];
  const std::string added = announced("sheetAdded")[0];
  // The returning sheet's id is not the one that was removed.
  const std::string key = R"("sheetId":")";
  auto id_of = [&](const std::string& message) {
    size_t at = message.find(key) + key.size();
    return message.substr(at, message.find('"', at) - at);
  };
  EXPECT_NE(id_of(added), id_of(removed_id));
}

// Stopping rule-use recording clears the recording flag the session keeps, so a restored session
// does not record again unasked; a second stop fails.
TEST_F(CascadeSessionTest, StoppedRecordingStaysStoppedAcrossRestore) {
  frame_->LoadHtml("https://a.example/page",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                   "<!doctype html><style>p { color: blue }</style><p>hi</p>");
  std::vector<std::string> sent;
  auto session =
      PageInspectionSession::Open(frame_, [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"({"id":1,"method":"Cascade.startRuleUsageTracking"})");
  EXPECT_TRUE(Contains(session->StateText(), R"("ruleUsageRecording":true)"))
      << session->StateText();
  session->DispatchMessage(R"({"id":2,"method":"Cascade.stopRuleUsageTracking"})");
  EXPECT_TRUE(Contains(sent.back(), R"("id":2,"result")")) << sent.back();
  EXPECT_TRUE(Contains(session->StateText(), R"("ruleUsageRecording":false)"))
      << session->StateText();
  const std::string saved = session->StateText();
  session.reset();
  sent.clear();
  auto restored = PageInspectionSession::Open(
      frame_, [&sent](std::string text) { sent.push_back(text); }, saved);
  restored->DispatchMessage(R"({"id":3,"method":"Cascade.takeRuleUsage"})");
  ASSERT_FALSE(sent.empty());
  EXPECT_TRUE(Contains(sent.back(), R"("code":-32000)")) << sent.back();
}

// A session saved while recording rule use records again once restored: the rules the page uses
// after the restore are there to take.
TEST_F(CascadeSessionTest, RecordingResumesInARestoredSession) {
  frame_->LoadHtml("https://a.example/page",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                   "<!doctype html><style>p { color: blue }</style><p>hi</p>");
  std::vector<std::string> sent;
  auto session =
      PageInspectionSession::Open(frame_, [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"({"id":1,"method":"Cascade.startRuleUsageTracking"})");
  const std::string saved = session->StateText();
  ASSERT_TRUE(Contains(saved, R"("ruleUsageRecording":true)")) << saved;
  session.reset();
  sent.clear();
  auto restored = PageInspectionSession::Open(
      frame_, [&sent](std::string text) { sent.push_back(text); }, saved);
  restored->DispatchMessage(R"({"id":2,"method":"Cascade.takeRuleUsage"})");
  ASSERT_FALSE(sent.empty());
  EXPECT_TRUE(Contains(sent.back(), R"({"id":2,"result":{"usageSinceLastTake":)")) << sent.back();
  restored->DispatchMessage(R"({"id":3,"method":"Cascade.stopRuleUsageTracking"})");
  EXPECT_TRUE(Contains(sent.back(), R"("id":3,"result")")) << sent.back();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Everything a styled element's answer carries beyond its matched rules.
TEST_F(CascadeSessionTest, InlineAttributePseudoInheritedAndKeyframes) {
  frame_->LoadHtml(
      "https://a.example/page", runtime_base::SecurityOrigin::Create("https", "a.example", 0),
      "<!doctype html><html><head><style>p::after, p::before { color: blue }"
      " div::before { color: red } @media (min-width: 9000px) { p::before { color: red } }"
      " @keyframes spin { from { opacity: 0 } to { opacity: 1 } }"
      " p { animation-name: spin, none, missing } div { color: green }</style></head>"
      "<body style=\"\"><div style=\"font-size: 10px\"><p align=\"center\""
      " style=\"color: red; /* margin: 0; */\">hi</p></div></body></html>");
  std::vector<std::string> sent;
  auto session =
      PageInspectionSession::Open(frame_, [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"({"id":1,"method":"NodeTree.enable"})");
  session->DispatchMessage(R"({"id":2,"method":"NodeTree.getRootNode","params":{"depth":-1}})");
  session->DispatchMessage(R"({"id":3,"method":"Cascade.enable"})");
  frame_->document()->SetLifecycleState(kLifecycleStyleClean);
  sent.clear();
  // Ids in tree order: the document, doctype, html, head, style, its text, body (7), div (8),
  // p (9).
  session->DispatchMessage(
      R"({"id":4,"method":"Cascade.collectNodeMatches","params":{"nodeId":9}})");
  ASSERT_EQ(sent.size(), 1u);
  std::string reply = sent[0];
  for (size_t at; (at = reply.find(R"("sheetId":")")) != std::string::npos;) {
    reply.replace(at, reply.find('"', at + 11) - at + 1, "SHEET");
  }
  // The inline style from the attribute's text: the comment holding one declaration is a
  // disabled property over the whole comment.
  EXPECT_TRUE(Contains(
      reply,
      R"("inlineDeclaration":{SHEET,"properties":[{"name":"color","value":"red","implicit":false,)"
      R"("text":"color: red;","disabled":false,)"
      R"("range":{"startLine":0,"startColumn":0,"endLine":0,"endColumn":11}},)"
      R"({"name":"margin","value":"0","text":"/* margin: 0; */","disabled":true,)"
      R"("range":{"startLine":0,"startColumn":12,"endLine":0,"endColumn":28}}],)"
      R"("shorthandEntries":[],"text":"color: red; /* margin: 0; */",)"
      R"("range":{"startLine":0,"startColumn":0,"endLine":0,"endColumn":28}},)"))
      << reply;
  // The presentation attribute's style has no text behind it.
  EXPECT_TRUE(Contains(reply, R"("attributeDeclaration":{"properties":[{"name":"text-align",)"
                              R"("value":"-webkit-center"}],"shorthandEntries":[]},)"))
      << reply;
  // Each pseudo-element kind with rules, with the indexes of the selectors naming it; the div's
  // pseudo-element rule is not the paragraph's.
  size_t pseudo = reply.find(R"("pseudoElementMatches":[{"pseudoKind":"before")");
  size_t after = reply.find(R"({"pseudoKind":"after")");
  size_t inherited = reply.find(R"("inherited":[)");
  ASSERT_NE(pseudo, std::string::npos) << reply;
  ASSERT_NE(after, std::string::npos) << reply;
  ASSERT_NE(inherited, std::string::npos) << reply;
  EXPECT_EQ(reply.find(R"("matchingSelectors":[1])", pseudo) < after, true) << reply;
  EXPECT_EQ(reply.find(R"("matchingSelectors":[0])", after) < inherited, true) << reply;
  EXPECT_EQ(reply.find("div::before"), std::string::npos) << reply;
  // Nor is one whose media do not hold.
  EXPECT_EQ(reply.find(R"("text":"p::before"})"), std::string::npos) << reply;
  // Ancestors nearest first: the div with its inline style and rule, the body whose style
  // attribute is empty (rules only), the html element.
  EXPECT_TRUE(
      Contains(reply.substr(inherited),
               R"("inherited":[{"inlineDeclaration":{SHEET,"properties":[{"name":"font-size",)"))
      << reply;
  EXPECT_TRUE(Contains(reply, R"("text":"div"},"origin":"regular")")) << reply;
  EXPECT_TRUE(Contains(reply, R"(},{"matchedRules":[]},{"matchedRules":[]}],"keyframesRules")"))
      << reply;
  // One keyframes rule: "none" and a name without keyframes give none.
  size_t keyframes = reply.find(R"("keyframesRules":[{"animationName":{"text":"spin",)");
  ASSERT_NE(keyframes, std::string::npos) << reply;
  EXPECT_TRUE(Contains(reply.substr(keyframes), R"("keyText":{"text":"0%")")) << reply;
  EXPECT_TRUE(Contains(reply.substr(keyframes), R"("keyText":{"text":"100%")")) << reply;
  EXPECT_EQ(reply.find(R"("animationName")", keyframes + 20), std::string::npos) << reply;

  // The body itself: its empty style attribute is an empty inline style; it has no presentation
  // attributes.
  sent.clear();
  session->DispatchMessage(
      R"({"id":5,"method":"Cascade.collectNodeMatches","params":{"nodeId":7}})");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(Contains(sent[0], R"("inlineDeclaration":{"sheetId":")")) << sent[0];
  EXPECT_TRUE(Contains(sent[0], R"("properties":[],"shorthandEntries":[],"text":"")")) << sent[0];
  EXPECT_FALSE(Contains(sent[0], "attributeDeclaration")) << sent[0];
  EXPECT_TRUE(Contains(sent[0], R"("pseudoElementMatches":[],"inherited":[{"matchedRules":[]}])"
                                R"(,"keyframesRules":[])"))
      << sent[0];

  // A pseudo-element node: only the rules its parent matches for its kind, with the indexes of the
  // selectors that name it.
  Element* paragraph =
      static_cast<Element*>(frame_->document()->Body()->firstChild()->firstChild());
  PseudoElement* before = PseudoElement::Create(paragraph, kPseudoKindBefore);
  paragraph->SetPseudoElement(kPseudoKindBefore, before);
  sent.clear();
  DomServices::Current().probes->PseudoElementCreated(before);
  // Queued notifications leave before the next reply.
  session->DispatchMessage(R"({"id":20,"method":"Cascade.listMediaEntries"})");
  ASSERT_EQ(sent.size(), 2u);
  size_t added = sent[0].find(R"("pseudoElement":{"nodeId":)");
  ASSERT_NE(added, std::string::npos) << sent[0];
  std::string pseudo_id = sent[0].substr(added + 26, sent[0].find(',', added) - added - 26);
  sent.clear();
  session->DispatchMessage(R"({"id":8,"method":"Cascade.collectNodeMatches","params":{"nodeId":)" +
                           pseudo_id + "}}");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(Contains(sent[0], R"("text":"p::after, p::before"})")) << sent[0];
  EXPECT_TRUE(Contains(sent[0], R"("matchingSelectors":[1]}]}})")) << sent[0];
  for (const char* absent : {"inlineDeclaration", "pseudoElementMatches", "inherited", "spin"}) {
    EXPECT_FALSE(Contains(sent[0], absent)) << absent << sent[0];
  }

  // The inline styles alone: the same two declarations; a node that is no element fails.
  sent.clear();
  session->DispatchMessage(
      R"({"id":6,"method":"Cascade.collectNodeInlineDeclarations","params":{"nodeId":9}})");
  session->DispatchMessage(
      R"({"id":7,"method":"Cascade.collectNodeInlineDeclarations","params":{"nodeId":6}})");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(Contains(sent[0], R"({"id":6,"result":{"inlineDeclaration":{"sheetId":")"))
      << sent[0];
  EXPECT_TRUE(Contains(sent[0], R"("attributeDeclaration":{"properties":[{"name":"text-align")"))
      << sent[0];
  EXPECT_TRUE(Contains(sent[1], R"("code":-32000)")) << sent[1];
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A matched rule carries the media conditions around it, innermost first.
TEST_F(CascadeSessionTest, MatchedRulesCarryTheirEnclosingMedia) {
  frame_->LoadHtml(
      "https://a.example/page", runtime_base::SecurityOrigin::Create("https", "a.example", 0),
      "<!doctype html><html><head><style media=\"all\">@media (max-width: 100em) and "
      "(min-resolution: 2dppx), not print and (min-width: 5000px), not all and (max-width: "
      "5000px) {\n@media all { p { color: red } } }</style></head><body><p>hi</p></body></html>");
  std::vector<std::string> sent;
  auto session =
      PageInspectionSession::Open(frame_, [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"({"id":1,"method":"NodeTree.enable"})");
  session->DispatchMessage(R"({"id":2,"method":"NodeTree.getRootNode","params":{"depth":-1}})");
  session->DispatchMessage(R"({"id":3,"method":"Cascade.enable"})");
  frame_->document()->SetLifecycleState(kLifecycleStyleClean);
  sent.clear();
  // Ids: the document, doctype, html, head, style, its text, body (7), p (8).
  session->DispatchMessage(
      R"({"id":4,"method":"Cascade.collectNodeMatches","params":{"nodeId":8}})");
  ASSERT_EQ(sent.size(), 1u);
  std::string reply = sent[0];
  for (size_t at; (at = reply.find(R"("sheetId":")")) != std::string::npos;) {
    reply.replace(at, reply.find('"', at + 11) - at + 1, "SHEET");
  }
  size_t media = reply.find(R"("media":[)");
  ASSERT_NE(media, std::string::npos) << reply;
  reply = reply.substr(media, reply.find(R"(,"matchingSelectors")") - media);
  EXPECT_EQ(reply,
            // The inner rule: a media type alone lists no queries.
            R"x("media":[{"text":"all","source":"mediaRule","sourceURL":"https://a.example/page",)x"
            R"x("range":{"startLine":1,"startColumn":7,"endLine":1,"endColumn":10},SHEET},)x"
            // The outer rule: each query with numeric values, the em length in pixels, the
            // resolution not convertible; the first query fails on its resolution, the negated
            // query whose type fails holds, the negated one whose type and value hold does not.
            R"x({"text":"(max-width: 100em) and (min-resolution: 2dppx), not print and )x"
            R"x((min-width: 5000px), not all and (max-width: 5000px)","source":"mediaRule",)x"
            R"x("sourceURL":"https://a.example/page",)x"
            R"x("range":{"startLine":0,"startColumn":7,"endLine":0,"endColumn":121},SHEET,)x"
            R"x("mediaQueries":[{"expressions":[{"value":100,"unit":"em","feature":"max-width",)x"
            R"x("computedLength":1600},{"value":2,"unit":"dppx","feature":"min-resolution"}],)x"
            R"x("active":false},{"expressions":[{"value":5000,"unit":"px","feature":"min-width",)x"
            R"x("computedLength":5000}],"active":true},{"expressions":[{"value":5000,"unit":"px",)x"
            R"x("feature":"max-width","computedLength":5000}],"active":false}]},)x"
            // The sheet's own list: a sheet with an owner node names no sheet and has no range.
            R"x({"text":"all","source":"nodeSheet","sourceURL":"https://a.example/page"}]})x");

  // The listing of every sheet's media: the sheet's own first, then its rules' in order.
  sent.clear();
  session->DispatchMessage(R"({"id":5,"method":"Cascade.listMediaEntries"})");
  ASSERT_EQ(sent.size(), 1u);
  size_t sheet_list = sent[0].find(R"("source":"nodeSheet")");
  size_t outer = sent[0].find(R"({"text":"(max-width: 100em))");
  size_t inner = sent[0].find(R"({"text":"all","source":"mediaRule")");
  ASSERT_NE(inner, std::string::npos) << sent[0];
  EXPECT_LT(sheet_list, outer) << sent[0];
  EXPECT_LT(outer, inner) << sent[0];
}

// The page's sheets import others, downloaded from files on disk through the loader's fetcher;
// tasks run on a manual runner.
class CascadeImportTest : public CascadeSessionTest {
 protected:
  void SetUp() override {
    // Installed first, so the page's own tasks run here too.
    handle_.Install(runner_);
    CascadeSessionTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "cascade-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fetcher_.set_root(dir_);
  }
  void TearDown() override {
    session_.reset();
    CascadeSessionTest::TearDown();
    handle_.Remove();
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ + "/" + name) << text;
  }
  void Open() {
    session_ =
        PageInspectionSession::Open(frame_, [this](std::string text) { sent_.push_back(text); });
  }
  void Send(const std::string& message) {
    session_->DispatchMessage(message);
    runner_->RunUntilIdle();
  }
  // The sent messages that contain `wanted`.
  std::vector<std::string> SentWith(const std::string& wanted) const {
    std::vector<std::string> out;
    for (const std::string& text : sent_) {
      if (Contains(text, wanted)) out.push_back(text);
    }
    return out;
  }
  // The value of the first `"name":"..."` member in `text` at or after `from`.
  static std::string Member(const std::string& text, const std::string& name, size_t from = 0) {
    std::string key = "\"" + name + "\":\"";
    size_t at = text.find(key, from);
    if (at == std::string::npos) return "";
    at += key.size();
    return text.substr(at, text.find('"', at) - at);
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  std::string dir_;
  FileStyleSheetFetcher fetcher_;
  std::unique_ptr<PageInspectionSession> session_;
  std::vector<std::string> sent_;
};

// Each imported sheet is a sheet of its own for the client: announced with its URL, its rules
// matched under its id with ranges in its own text and the import rule among their media, and
// removed with the rule that brought it in.
TEST_F(CascadeImportTest, ImportedSheetsAreTrackedWithTheirOwnRules) {
  Write("a.css", "@import 'b.css';\np.hi { color: red }");
  Write("b.css", "p { margin: 0 }");
  Write("c.css", "@keyframes spin { to { color: red } }");
  frame_->LoadHtml("https://a.example/page",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                   "<!doctype html><html><head><style>@import 'a.css' (max-width: 9000px);"
                   " @import 'c.css';"
                   " div { color: blue } body p { animation-name: spin }</style></head><body>"
                   "<p class=\"hi\">hi</p></body>"
                   "</html>");
  EXPECT_EQ(fetcher_.FinishPending(), 3);
  runner_->RunUntilIdle();
  Open();
  Send(R"({"id":1,"method":"NodeTree.enable"})");
  Send(R"({"id":2,"method":"NodeTree.getRootNode","params":{"depth":-1}})");
  Send(R"({"id":3,"method":"Cascade.enable"})");
  // The style element's sheet, then a, the b that a imports, then c.
  std::vector<std::string> added = SentWith(R"("method":"Cascade.sheetAdded")");
  ASSERT_EQ(added.size(), 4u);
  EXPECT_EQ(Member(added[3], "sourceURL"), "https://a.example/c.css") << added[3];
  EXPECT_EQ(Member(added[1], "sourceURL"), "https://a.example/a.css") << added[1];
  EXPECT_EQ(Member(added[2], "sourceURL"), "https://a.example/b.css") << added[2];
  for (const std::string& header : {added[1], added[2]}) {
    EXPECT_EQ(Member(header, "origin"), "regular") << header;
    EXPECT_FALSE(Contains(header, "ownerNode")) << header;
    EXPECT_TRUE(Contains(header, R"("isInline":false)")) << header;
  }
  EXPECT_TRUE(Contains(added[1], R"("length":36)")) << added[1];
  EXPECT_TRUE(Contains(added[2], R"("length":15)")) << added[2];
  const std::string page_id = Member(added[0], "sheetId");
  const std::string a_id = Member(added[1], "sheetId");
  const std::string b_id = Member(added[2], "sheetId");
  EXPECT_NE(a_id, page_id);
  EXPECT_NE(a_id, b_id);

  frame_->document()->SetLifecycleState(kLifecycleStyleClean);
  sent_.clear();
  // Ids: the document, doctype, html, head, style, its text, body (7), p (8).
  Send(R"({"id":4,"method":"Cascade.collectNodeMatches","params":{"nodeId":8}})");
  ASSERT_EQ(sent_.size(), 1u);
  const std::string& reply = sent_[0];
  // b's rule comes first in cascade order, then a's; each names its own sheet and stands where
  // its own text has it.
  size_t b_rule = reply.find(R"("text":"p"})");
  size_t a_rule = reply.find(R"("text":"p.hi"})");
  ASSERT_NE(b_rule, std::string::npos) << reply;
  ASSERT_NE(a_rule, std::string::npos) << reply;
  EXPECT_LT(b_rule, a_rule) << reply;
  EXPECT_EQ(Member(reply, "sheetId", reply.rfind(R"("rule":{)", b_rule)), b_id) << reply;
  EXPECT_EQ(Member(reply, "sheetId", reply.rfind(R"("rule":{)", a_rule)), a_id) << reply;
  EXPECT_TRUE(Contains(reply, R"("text":"p.hi","range":{"startLine":1,"startColumn":0,)"
                              R"("endLine":1,"endColumn":4})"))
      << reply;
  EXPECT_TRUE(Contains(reply, R"("text":"margin: 0 ","disabled":false,"range":{"startLine":0,)"
                              R"("startColumn":4,)"))
      << reply;
  EXPECT_FALSE(Contains(reply, "div")) << reply;
  // The keyframes the page's rule names stand in c.
  size_t keyframes = reply.find(R"("keyframesRules":[{"animationName":{"text":"spin",)");
  ASSERT_NE(keyframes, std::string::npos) << reply;
  EXPECT_EQ(Member(reply, "sheetId", keyframes), Member(added[3], "sheetId")) << reply;
  // Both rules sit under the import rule of the page's sheet, whose conditions come with them.
  std::string import_media = R"x({"text":"(max-width: 9000px)","source":"importRule",)x"
                             R"x("sourceURL":"https://a.example/page",)x";
  size_t first = reply.find(import_media);
  ASSERT_NE(first, std::string::npos) << reply;
  EXPECT_NE(reply.find(import_media, first + 1), std::string::npos) << reply;
  EXPECT_EQ(Member(reply, "sheetId", first + 1), page_id) << reply;

  // The listing of media names the import rule once, from the page's sheet.
  sent_.clear();
  Send(R"({"id":5,"method":"Cascade.listMediaEntries"})");
  ASSERT_EQ(sent_.size(), 1u);
  first = sent_[0].find(R"("source":"importRule")");
  ASSERT_NE(first, std::string::npos) << sent_[0];
  EXPECT_EQ(sent_[0].find(R"("source":"importRule")", first + 1), std::string::npos) << sent_[0];

  // The imported sheet's own import rule goes through the import rule's sheet object: b goes.
  ASSERT_EQ(RunInFrame(frame_,
                       "var rule = document.styleSheets[0].cssRules[0];"
                       "var a = rule.styleSheet; a.deleteRule(0);"
                       "[a === rule.styleSheet, a.ownerRule === rule,"
                       " a.parentStyleSheet === document.styleSheets[0], a.cssRules.length]"),
            "true,true,true,1");
  sent_.clear();
  Send(R"({"id":6,"method":"Cascade.collectNodeMatches","params":{"nodeId":8}})");
  std::vector<std::string> removed = SentWith(R"("method":"Cascade.sheetRemoved")");
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(Member(removed[0], "sheetId"), b_id);
  EXPECT_FALSE(Contains(sent_.back(), "margin")) << sent_.back();
  EXPECT_TRUE(Contains(sent_.back(), "p.hi")) << sent_.back();

  // The style element goes, and with it the sheets it imported.
  ASSERT_NE(RunInFrame(frame_, "document.head.removeChild(document.querySelector('style')); 1"),
            "<threw>");
  sent_.clear();
  Send(R"({"id":7,"method":"Cascade.collectNodeMatches","params":{"nodeId":8}})");
  removed = SentWith(R"("method":"Cascade.sheetRemoved")");
  ASSERT_EQ(removed.size(), 3u);
  std::string removed_ids = removed[0] + removed[1] + removed[2];
  for (const std::string& id : {page_id, a_id, Member(added[3], "sheetId")}) {
    EXPECT_TRUE(Contains(removed_ids, '"' + id + '"')) << id;
  }
  EXPECT_TRUE(Contains(sent_.back(), R"("matchedRules":[])")) << sent_.back();
}

// An import that arrives after the client enabled the agent is announced at once, with no
// command asked; one that arrives after a disable is not.
TEST_F(CascadeImportTest, AnImportArrivingLaterIsAnnouncedWithoutACommand) {
  Write("a.css", "p { color: red }");
  Write("b.css", "p { color: blue }");
  frame_->LoadHtml("https://a.example/page",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                   "<!doctype html><html><head><style>@import 'a.css';</style></head>"
                   "<body><p>hi</p></body></html>");
  Open();
  // The style domain names nodes by the node tree's ids: that domain goes first.
  Send(R"({"id":0,"method":"NodeTree.enable"})");
  Send(R"({"id":1,"method":"Cascade.enable"})");
  ASSERT_EQ(SentWith(R"("method":"Cascade.sheetAdded")").size(), 1u);
  sent_.clear();
  EXPECT_EQ(fetcher_.FinishPending(), 1);
  runner_->RunUntilIdle();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_TRUE(Contains(sent_[0], R"("method":"Cascade.sheetAdded")")) << sent_[0];
  EXPECT_EQ(Member(sent_[0], "sourceURL"), "https://a.example/a.css") << sent_[0];

  // A second import added by script arrives after the client disabled the agent.
  ASSERT_NE(RunInFrame(frame_, "document.styleSheets[0].insertRule(\"@import 'b.css';\", 1); 1"),
            "<threw>");
  Send(R"({"id":2,"method":"Cascade.disable"})");
  sent_.clear();
  EXPECT_EQ(fetcher_.FinishPending(), 1);
  runner_->RunUntilIdle();
  EXPECT_TRUE(sent_.empty()) << sent_[0];
}

}  // namespace
}  // namespace engine
