#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/inspector/cascade_agent.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/tracked_style_sheet.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

// One line of text: offsets are columns of line 0.
std::string Range(uint32_t start, uint32_t end) {
  return R"({"startLine":0,"startColumn":)" + std::to_string(start) +
         R"(,"endLine":0,"endColumn":)" + std::to_string(end) + "}";
}

// The range of the first `needle` in `text` (after `from`), widened by `extra` at the end.
std::string RangeOf(const std::string& text, const std::string& needle, uint32_t extra = 0,
                    const std::string& from = "") {
  size_t start = text.find(needle, from.empty() ? 0 : text.find(from));
  EXPECT_NE(start, std::string::npos) << needle << " in " << text;
  return Range(static_cast<uint32_t>(start), static_cast<uint32_t>(start + needle.size() + extra));
}

// A page whose one style element gives the sheet the edits change, with the style and node-tree
// domains enabled over a page session.
class CascadeEditTest : public FrameTest {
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
    session_.reset();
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

  void Open(const std::string& sheet_text) {
    frame_->LoadHtml("https://a.example/page",
                     runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                     "<!doctype html><html><head><style>" + sheet_text +
                         "</style></head><body><p style=\"margin: 0\">hi</p></body></html>");
    session_ =
        PageInspectionSession::Open(frame_, [this](std::string text) { sent_.push_back(text); });
    Send("NodeTree.enable");
    Send("NodeTree.getRootNode", R"({"depth":-1})");
    Send("Cascade.enable");
    for (const std::string& message : sent_) {
      size_t at = message.find(R"("sheetId":")");
      if (Contains(message, "Cascade.sheetAdded") && at != std::string::npos) {
        at += 11;
        sheet_id_ = message.substr(at, message.find('"', at) - at);
      }
    }
    ASSERT_FALSE(sheet_id_.empty());
  }

  // The reply to the command; every message sent meanwhile is kept in `sent_`.
  std::string Send(const std::string& method, const std::string& params = "{}") {
    session_->DispatchMessage(R"({"id":)" + std::to_string(++last_id_) + R"(,"method":")" + method +
                              R"(","params":)" + params + "}");
    return sent_.empty() ? std::string() : sent_.back();
  }
  std::string SheetParams(const std::string& rest) {
    return R"({"sheetId":")" + sheet_id_ + R"(",)" + rest + "}";
  }
  std::string Text() {
    std::string reply = Send("Cascade.readSheetText", SheetParams(R"("unused":0)"));
    size_t at = reply.find(R"("text":")");
    if (at == std::string::npos) return "<" + reply + ">";
    at += 8;
    return reply.substr(at, reply.find('"', at) - at);
  }
  std::string DeclarationEdit(const std::string& range, const std::string& text,
                              const std::string& id = "") {
    return R"({"sheetId":")" + (id.empty() ? sheet_id_ : id) + R"(","range":)" + range +
           R"(,"text":")" + text + R"("})";
  }

  InProcessFrame* frame_ = nullptr;
  std::unique_ptr<PageInspectionSession> session_;
  std::vector<std::string> sent_;
  std::string sheet_id_;
  int last_id_ = 0;
};

// Each edit of a rule's selector, key or declarations finds its rule by the exact range of that
// text: a selector range one space too wide names no rule, a keyframe takes a new key and
// declarations but no selector. Successes change the sheet's text in place; refusals leave it.
TEST_F(CascadeEditTest, RuleTextEditsFindTheirRuleByTheExactRange) {
  Open("p { color: red } @keyframes k { from { color: blue } }");
  struct Case {
    const char* method;
    const char* target;  // where the range starts
    uint32_t extra;      // widened by this many characters
    const char* from;    // searched from here
    const char* body;    // the params after the range
    const char* answer;  // in the reply
    const char* text;    // the sheet's text after it
  };
  const Case cases[] = {
      {"Cascade.editRuleSelectors", "p", 1, "", R"("selectorText":"div")", "No rule starts",
       "p { color: red } @keyframes k { from { color: blue } }"},
      {"Cascade.editRuleSelectors", "p", 0, "", R"("selectorText":"div")", R"("text":"div")",
       "div { color: red } @keyframes k { from { color: blue } }"},
      {"Cascade.editRuleSelectors", "from", 0, "", R"("selectorText":"b")", "cannot take this edit",
       "div { color: red } @keyframes k { from { color: blue } }"},
      {"Cascade.editKeyframeKey", "from", 0, "", R"("keyText":"to")", R"("keyText":{"text":")",
       "div { color: red } @keyframes k { to { color: blue } }"},
      {"Cascade.editRuleSelectors", "div", 0, "", R"("selectorText":"a{")", "is not valid",
       "div { color: red } @keyframes k { to { color: blue } }"},
  };
  for (const Case& c : cases) {
    std::string range = RangeOf(Text(), c.target, c.extra, c.from);
    std::string reply = Send(c.method, SheetParams(R"("range":)" + range + "," + c.body));
    EXPECT_TRUE(Contains(reply, c.answer)) << c.method << " " << c.target << ": " << reply;
    EXPECT_EQ(Text(), c.text) << c.method << " " << c.target;
  }
  // Declarations of a keyframe, by its body's range.
  std::string text = Text();
  std::string reply = Send(
      "Cascade.editDeclarationTexts",
      R"({"edits":[)" + DeclarationEdit(RangeOf(text, " color: blue "), " color: green ") + "]}");
  EXPECT_TRUE(Contains(reply, R"("value":"green")")) << reply;
  EXPECT_EQ(Text(), "div { color: red } @keyframes k { to { color: green } }");
  EXPECT_EQ(RunInFrame(frame_, "document.styleSheets[0].cssRules[0].cssText"),
            "div { color: red; }");
  // No edit announced its own change.
  for (const std::string& message : sent_)
    EXPECT_FALSE(Contains(message, "sheetChanged")) << message;
}

// Whole-text edits of one sheet merge: one undo goes back to the text before the first.
TEST_F(CascadeEditTest, WholeTextEditsMergeIntoOneUndo) {
  Open("p { color: red }");
  Send("Cascade.replaceSheetText", SheetParams(R"("text":"p { color: blue }")"));
  std::string reply = Send("Cascade.replaceSheetText", SheetParams(R"("text":"b { margin: 0 }")"));
  EXPECT_TRUE(Contains(reply, R"("result":{})")) << reply;
  EXPECT_EQ(Text(), "b { margin: 0 }");
  Send("NodeTree.undoEdit");
  EXPECT_EQ(Text(), "p { color: red }");
  // The live sheet was replaced too: its rules read back as the text's.
  EXPECT_EQ(RunInFrame(frame_, "document.styleSheets[0].cssRules[0].cssText"), "p { color: red; }");
}

// A selector typed back to its first text leaves no entry: the next undo takes back the edit
// before it. Edits of different rules stay apart.
TEST_F(CascadeEditTest, APartTypedBackLeavesNoHistoryEntry) {
  Open("p { color: red } b { color: red }");
  Send("Cascade.editDeclarationTexts",
       R"({"edits":[)" + DeclarationEdit(RangeOf(Text(), " color: red "), " color: blue ") + "]}");
  Send("Cascade.editDeclarationTexts",
       R"({"edits":[)" + DeclarationEdit(RangeOf(Text(), " color: red "), " margin: 0 ") + "]}");
  ASSERT_EQ(Text(), "p { color: blue } b { margin: 0 }");
  Send("NodeTree.markEditCheckpoint");
  Send("Cascade.editRuleSelectors",
       SheetParams(R"("range":)" + Range(0, 1) + R"(,"selectorText":"div")"));
  Send("Cascade.editRuleSelectors",
       SheetParams(R"("range":)" + Range(0, 3) + R"(,"selectorText":"p")"));
  ASSERT_EQ(Text(), "p { color: blue } b { margin: 0 }");
  Send("NodeTree.undoEdit");
  EXPECT_EQ(Text(), "p { color: red } b { color: red }");
}

// A batch enters whole or not at all: a third edit that fails undoes the first two and names its
// index; an unknown sheet in the second names its position before anything changes.
TEST_F(CascadeEditTest, ADeclarationBatchAppliesWholeOrNotAtAll) {
  Open("p { color: red } b { color: red } i { color: red }");
  const std::string text = Text();
  // Texts of the same length, so the ranges read before the batch still hold within it.
  std::string first = DeclarationEdit(RangeOf(text, " color: red "), " color: tan ");
  std::string second = DeclarationEdit(RangeOf(text, " color: red ", 0, "b {"), " color: tan ");
  std::string bad_third =
      DeclarationEdit(RangeOf(text, " color: red ", 0, "i {"), " color: blue; } x { ");
  std::string reply = Send("Cascade.editDeclarationTexts",
                           R"({"edits":[)" + first + "," + second + "," + bad_third + "]}");
  EXPECT_TRUE(Contains(reply, "Edit 2 failed")) << reply;
  EXPECT_FALSE(Contains(reply, "partly")) << reply;
  EXPECT_EQ(Text(), text);
  reply = Send("Cascade.editDeclarationTexts", R"({"edits":[)" + first + "," +
                                                   DeclarationEdit(RangeOf(text, "p"), "", "none") +
                                                   "," + second + "]}");
  EXPECT_TRUE(Contains(reply, "edit 2 of 3")) << reply;
  EXPECT_EQ(Text(), text);
  reply = Send("Cascade.editDeclarationTexts", R"({"edits":[]})");
  EXPECT_TRUE(Contains(reply, "No edits")) << reply;
  // Nothing of the batches was recorded: an undo changes nothing.
  Send("Cascade.replaceSheetText", SheetParams(R"("text":"a { }")"));
  Send("NodeTree.markEditCheckpoint");
  Send("NodeTree.undoEdit");
  EXPECT_EQ(Text(), text);
}

// An element's style attribute is a sheet for the whole-text edit (undone with the rest), not for
// the edits of a rule's selector, key or declarations.
TEST_F(CascadeEditTest, AStyleAttributeTakesWholeTextEditsOnly) {
  Open("p { color: red }");
  // Ids in tree order: the document, doctype, html, head, style, its text, body, p (8).
  std::string reply = Send("Cascade.collectNodeInlineDeclarations", R"({"nodeId":8})");
  size_t at = reply.find(R"("sheetId":")");
  ASSERT_NE(at, std::string::npos) << reply;
  at += 11;
  std::string inline_id = reply.substr(at, reply.find('"', at) - at);
  reply = Send("Cascade.replaceSheetText",
               R"({"sheetId":")" + inline_id + R"(","text":"margin: 1px"})");
  EXPECT_TRUE(Contains(reply, R"("result":{})")) << reply;
  EXPECT_EQ(RunInFrame(frame_, "document.querySelector('p').getAttribute('style')"), "margin: 1px");
  reply = Send("Cascade.editRuleSelectors", R"({"sheetId":")" + inline_id + R"(","range":)" +
                                                Range(0, 1) + R"(,"selectorText":"b"})");
  EXPECT_TRUE(Contains(reply, "No style sheet has that id")) << reply;
  Send("NodeTree.undoEdit");
  EXPECT_EQ(RunInFrame(frame_, "document.querySelector('p').getAttribute('style')"), "margin: 0");
}

// A rule added by the tool applies to the page, answers its record, is refused for a style
// attribute's id, and its undo takes its text out again; the frame's editing sheet is made once
// (the same id twice), has the inspection origin and takes rules as any sheet does.
TEST_F(CascadeEditTest, AddedRulesApplyAndUndoTakesThemOut) {
  Open("p { color: red } .x, b.y { margin: 0 }");
  const std::string text = Text();
  std::string end = Range(static_cast<uint32_t>(text.size()), static_cast<uint32_t>(text.size()));
  std::string reply = Send("Cascade.insertRule",
                           SheetParams(R"("ruleText":" p { color: green }","location":)" + end));
  EXPECT_TRUE(Contains(reply, R"("selectorList":{"selectors":[{"text":"p")")) << reply;
  EXPECT_EQ(Text(), text + " p { color: green }");
  EXPECT_EQ(RunInFrame(frame_, "document.styleSheets[0].cssRules[2].cssText"),
            "p { color: green; }");
  reply = Send("Cascade.listSheetClassNames", SheetParams(R"("unused":0)"));
  EXPECT_TRUE(Contains(reply, R"("classNames":["x","y"])")) << reply;
  // Refused where the location is not an empty range.
  reply = Send("Cascade.insertRule",
               SheetParams(R"("ruleText":"i { margin: 0 }","location":)" + Range(0, 1)));
  EXPECT_TRUE(Contains(reply, "must be an empty range")) << reply;
  Send("NodeTree.undoEdit");
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(RunInFrame(frame_, "String(document.styleSheets[0].cssRules.length)"), "2");

  const std::string frame_params =
      R"({"frameId":")" + RefStringToUtf8(ProtocolIdOfFrame(frame_)) + R"("})";
  reply = Send("Cascade.getFrameEditingSheet", frame_params);
  size_t at = reply.find(R"("sheetId":")");
  ASSERT_NE(at, std::string::npos) << reply;
  at += 11;
  const std::string editing_id = reply.substr(at, reply.find('"', at) - at);
  EXPECT_NE(editing_id, sheet_id_);
  EXPECT_TRUE(Contains(Send("Cascade.getFrameEditingSheet", frame_params), editing_id));
  bool announced = false;
  for (const std::string& message : sent_) {
    announced |= Contains(message, "Cascade.sheetAdded") && Contains(message, editing_id) &&
                 Contains(message, R"("origin":"inspection")");
  }
  EXPECT_TRUE(announced) << sent_.back();
  reply = Send("Cascade.insertRule", R"({"sheetId":")" + editing_id +
                                         R"(","ruleText":"p { outline-style: dotted }",)"
                                         R"("location":)" +
                                         Range(0, 0) + "}");
  EXPECT_TRUE(Contains(reply, R"("origin":"inspection")")) << reply;
  // Scripts never see the editing sheet.
  EXPECT_EQ(RunInFrame(frame_, "String(document.styleSheets.length)"), "1");
  reply = Send("Cascade.getFrameEditingSheet", R"({"frameId":"nope.77"})");
  EXPECT_TRUE(Contains(reply, "No inspected frame")) << reply;
}

// Ranges are checked before anything is edited, each fault with its own message.
TEST_F(CascadeEditTest, EditRangesAreChecked) {
  TrackedStyleSheet sheet(nullptr, kRegularSheetOrigin);
  RefString text;
  MakeRefString(&text, "p { }\nb { }");
  sheet.InnerSetText(text);
  struct Case {
    int32_t start_line, start_column, end_line, end_column;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      {-1, 0, 0, 0, "start line is negative"},
      {0, -1, 0, 0, "start column is negative"},
      {0, 0, -1, 0, "end line is negative"},
      {0, 0, 0, -1, "end column is negative"},
      {0, 0, 2, 0, "outside"},
      {0, 6, 0, 0, "outside"},
      {1, 0, 0, 3, "ends before it starts"},
      {0, 2, 1, 5, ""},
  };
  for (const Case& c : cases) {
    CascadeSourceRange range;
    range.start_line = c.start_line;
    range.start_column = c.start_column;
    range.end_line = c.end_line;
    range.end_column = c.end_column;
    SourceOffsetRange offsets{0, 0};
    ResponseStatus status = ConvertEditRange(&sheet, range, &offsets);
    std::string message = RefStringToUtf8(status.message);
    if (*c.message == '\0') {
      EXPECT_TRUE(status.IsSuccess()) << message;
      EXPECT_EQ(offsets.start, 2u);
      EXPECT_EQ(offsets.end, 11u);
    } else {
      EXPECT_TRUE(Contains(message, c.message)) << message << " for " << c.message;
    }
  }
}

}  // namespace
}  // namespace engine
