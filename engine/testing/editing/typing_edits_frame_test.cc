// The typing insertion, line-break insertion and paragraph split edits in laid-out pages: what
// each leaves in the tree and where it leaves the caret, and that undo brings the tree back.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/line_break_insert_edit.h"
#include "engine/editing/edits/paragraph_separator_edit.h"
#include "engine/editing/edits/typing_insert_edit.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

RefString Str16(std::u16string_view text) {
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

// A script string literal of `text`, every unit escaped.
std::string JsString(std::u16string_view text) {
  std::string out = "'";
  char unit[8];
  for (char16_t c : text) {
    snprintf(unit, sizeof(unit), "\\u%04X", static_cast<unsigned>(c));
    out += unit;
  }
  return out + "'";
}

class TypingEditsTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  FrameEditor& Editor() { return *FrameEditor::Of(*frame_); }
  void Show(const std::string& markup) { ShowTextPage(markup); }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  void CaretAt(Node* node, int32_t offset) { Select(node, offset, node, offset); }
  Text* TextOf(const char* id) { return static_cast<Text*>(ById(id)->firstChild()); }
  std::string Html(const char* id = "e") {
    return Run(std::string("document.getElementById('") + id + "').innerHTML");
  }
  // The selection as the script sees it: the text before the anchor inside the editable root,
  // a bar for the caret (or the selected text in brackets).
  std::string Selection() {
    return Run(
        "(() => { const s = getSelection(); if (!s.rangeCount) return 'none';"
        "  const r = s.getRangeAt(0); const root = document.getElementById('e');"
        "  const before = document.createRange(); before.setStart(root, 0);"
        "  before.setEnd(r.startContainer, r.startOffset);"
        "  return JSON.stringify(before.toString()) +"
        "    (s.isCollapsed ? '|' : '[' + s.toString() + ']'); })()");
  }
  // Applies `edit` as a top-level command from the frame's selection.
  void ApplyEdit(CompoundEdit* edit) { (void)edit->Apply(); }
  void Type(const RefString& text, bool select = false, int32_t rebalance = 0) {
    ApplyEdit(InsertTextEdit::Create(frame_->document(), text, select, rebalance));
  }
  void BreakLine() { ApplyEdit(InsertLineBreakEdit::Create(frame_->document())); }
  void SplitParagraph() {
    ApplyEdit(InsertParagraphSeparatorEdit::Create(frame_->document(), false, false));
  }
};

// The common prefix ends after the last code point both strings hold whole: never between the
// halves of a surrogate pair, and it is a length, not the index of the last shared unit.
TEST(CommonCodePointPrefixTest, EndsAfterTheLastSharedCodePoint) {
  struct Case {
    std::u16string_view a, b;
    int32_t prefix;
  } cases[] = {
      {u"ab", u"ac", 1},
      {u"abc", u"abd", 2},
      {u"x", u"y", 0},
      {u"", u"", 0},
      {u"abc", u"abc", 3},
      {u"ab", u"abcd", 2},
      {u"a\U0001F600x", u"a\U0001F600y", 3},
      // The lead surrogates agree, the trails do not: the pair is not shared.
      {u"a\U0001F600", u"a\U0001F601", 1},
      // A lead the longer string completes is not shared either.
      {u"a\xD83D", u"a\U0001F600", 1},
      // After an unpaired trail surrogate nothing more counts.
      {u"a\xDC00" u"bc", u"a\xDC00" u"bd", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RefStringToUtf8(Str16(c.a)) + " / " + RefStringToUtf8(Str16(c.b)));
    EXPECT_EQ(CommonCodePointPrefix(c.a, c.b), c.prefix);
    EXPECT_EQ(CommonCodePointPrefix(c.b, c.a), c.prefix);
  }
}

// Typed text at a caret or over a range: what the tree holds after, where the selection is, and
// that undo brings the tree back.
TEST_F(TypingEditsTest, TypedTextAtTheSelection) {
  struct Case {
    const char* name;
    const char* markup;  // inside the editable root #e; #t is the text the selection is in
    int32_t from, to;    // offsets in #t's first text
    const char* text;
    bool select;
    const char* html;
    const char* selection;
  } cases[] = {
      {"caret in text", "ab<i id=t>cd</i>", 1, 1, "xy", false, "ab<i id=\"t\">cxyd</i>",
       "\"abcxy\"|"},
      {"selects what it typed", "<span id=t>ab</span>", 1, 1, "xy", true,
       "<span id=\"t\">axyb</span>", "\"a\"[xy]"},
      {"range replaced in place", "<span id=t>abcd</span>", 1, 3, "x", false,
       "<span id=\"t\">axd</span>", "\"ax\"|"},
      {"range with a space in the text", "<span id=t>abcd</span>", 1, 3, "x y", false,
       "<span id=\"t\">ax yd</span>", "\"ax y\"|"},
      {"a space at the end stays visible", "<span id=t>ab</span>", 2, 2, " ", false,
       "<span id=\"t\">ab&nbsp;</span>", "\"ab\u00a0\"|"},
      {"a tab inside text", "<span id=t>ab</span>", 1, 1, "\t", false,
       "<span id=\"t\">a<span style=\"white-space:pre\">\t</span>b</span>", "\"a\\t\"|"},
      {"a tab at the end of text", "<span id=t>ab</span>", 2, 2, "\t", false,
       "<span id=\"t\">ab<span style=\"white-space:pre\">\t</span></span>", "\"ab\\t\"|"},
      {"a tab inside a tab span", "a<span id=t style=\"white-space:pre\">\t</span>", 1, 1, "\t",
       false, "a<span id=\"t\" style=\"white-space:pre\">\t\t</span>", "\"a\\t\\t\"|"},
      {"text after a tab span", "a<span id=t style=\"white-space:pre\">\t</span>", 1, 1, "x",
       false, "a<span id=\"t\" style=\"white-space:pre\">\t</span>x", "\"a\\tx\"|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    const std::string before = Html();
    Select(TextOf("t"), c.from, TextOf("t"), c.to);
    Type(Str(c.text), c.select);
    EXPECT_EQ(Html(), c.html);
    EXPECT_EQ(Selection(), c.selection);
    ASSERT_TRUE(Editor().Undo());
    EXPECT_EQ(Html(), before);
  }
}

// The line break that holds an empty paragraph open goes when text arrives in it.
TEST_F(TypingEditsTest, TypingIntoAnEmptyParagraphRemovesItsPlaceholder) {
  Show("<div id=e contenteditable><p>a</p><p id=p><br></p></div>");
  CaretAt(ById("p"), 0);
  Type(Str("x"));
  EXPECT_EQ(Html(), "<p>a</p><p id=\"p\">x</p>");
  EXPECT_EQ(Selection(), "\"ax\"|");
}

// Overwrite mode replaces what follows the caret, as far as the text reaches; at the end of a
// text it inserts.
TEST_F(TypingEditsTest, OverwriteModeReplacesWhatFollowsTheCaret) {
  struct Case {
    int32_t offset;
    const char* text;
    const char* html;
  } cases[] = {
      {0, "xyz", "<span id=\"t\">xyz</span>"},
      {1, "x", "<span id=\"t\">ax</span>"},
      {2, "x", "<span id=\"t\">abx</span>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Show("<div id=e contenteditable><span id=t>ab</span></div>");
    Editor().SetOverwriteMode(true);
    CaretAt(TextOf("t"), c.offset);
    Type(Str(c.text));
    EXPECT_EQ(Html(), c.html);
    Editor().SetOverwriteMode(false);
  }
}

// An input method's replacement of text it typed replaces only the middle that differs, and
// that middle never begins or ends inside a surrogate pair or a grapheme cluster; the text the
// page ends with is the new text.
TEST_F(TypingEditsTest, IncrementalTypingReplacesOnlyTheMiddle) {
  struct Case {
    std::u16string_view old_text, new_text;
    std::u16string_view middle;  // what the edit types
  } cases[] = {
      {u"ab", u"ac", u"c"},
      {u"abc", u"abxc", u"x"},
      {u"a\U0001F600", u"a\U0001F601", u"\U0001F601"},
      {u"x\U0001F600y", u"x\U0001F601y", u"\U0001F601"},
      // e with an acute accent, then with a circumflex: the cluster goes whole.
      {u"ae\u0301", u"ae\u0302", u"e\u0302"},
  };
  for (const Case& c : cases) {
    const std::string old_utf8 = RefStringToUtf8(Str16(c.old_text));
    SCOPED_TRACE(old_utf8);
    Show("<div id=e contenteditable><span id=t></span></div>");
    Run("document.getElementById('t').textContent = " + JsString(c.old_text) + ";");
    Select(TextOf("t"), 0, TextOf("t"), static_cast<int32_t>(c.old_text.size()));
    auto* edit = IncrementalTypingEdit::Create(frame_->document(), Str16(c.new_text), false, 0);
    ApplyEdit(edit);
    EXPECT_EQ(RefStringToUtf8(edit->Text()), RefStringToUtf8(Str16(c.middle)));
    EXPECT_EQ(RefStringToUtf8(TextOf("t")->data()), RefStringToUtf8(Str16(c.new_text)));
  }
  // What the old and the new text share keeps its markup: the bold letter stays bold.
  Show("<div id=e contenteditable><b>a</b>b</div>");
  Select(ById("e")->firstChild()->firstChild(), 0, ById("e")->lastChild(), 1);
  ApplyEdit(IncrementalTypingEdit::Create(frame_->document(), Str("ac"), false, 0));
  EXPECT_EQ(Html(), "<b>a</b>c");
}

// A soft line break: a second break where one alone would show no new line, a line feed where
// the style keeps newlines, a no-break space where the new line would start with a collapsed
// space, and the caret after the break.
TEST_F(TypingEditsTest, LineBreaks) {
  struct Case {
    const char* name;
    const char* markup;
    int32_t from, to;
    const char* html;
    const char* selection;  // null: not checked
  } cases[] = {
      {"end of the paragraph", "<span id=t>ab</span>", 2, 2, "<span id=\"t\">ab<br><br></span>",
       "\"ab\"|"},
      {"inside text", "<span id=t>ab</span>", 1, 1, "<span id=\"t\">a<br>b</span>", "\"a\"|"},
      {"before a space", "<span id=t>ab cd</span>", 2, 2,
       "<span id=\"t\">ab<br>&nbsp;cd</span>", "\"ab\"|"},
      {"over a range", "<span id=t>abcd</span>", 1, 3, "<span id=\"t\">a<br>d</span>", "\"a\"|"},
      {"style that keeps newlines", "<span id=t style=\"white-space:pre-wrap\">ab</span>", 1, 1,
       "<span id=\"t\" style=\"white-space:pre-wrap\">a\nb</span>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    const std::string before = Html();
    Select(TextOf("t"), c.from, TextOf("t"), c.to);
    BreakLine();
    EXPECT_EQ(Html(), c.html);
    // FIXME: check the caret after a line feed once caret places beside preserved line feeds
    // are told apart (it shows before the line feed now).
    if (c.selection != nullptr) {
      EXPECT_EQ(Selection(), c.selection);
    }
    ASSERT_TRUE(Editor().Undo());
    EXPECT_EQ(Html(), before);
  }
}

// At the end of a text control's value the second break is the control's own placeholder break,
// after the line feed the control's style keeps.
TEST_F(TypingEditsTest, LineBreakAtTheEndOfATextControl) {
  Show("<input id=a value=ab>");
  Run("const a = document.getElementById('a'); a.focus(); a.setSelectionRange(2, 2);");
  auto* control = static_cast<TextControlElement*>(ById("a"));
  HtmlElement* inner = control->InnerEditorElement();
  ASSERT_NE(inner, nullptr);
  BreakLine();
  Node* last = inner->lastChild();
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(IsLineBreakTagElement(last));
  ASSERT_NE(last->previousSibling(), nullptr);
  ASSERT_TRUE(last->previousSibling()->IsTextNode());
  EXPECT_EQ(RefStringToUtf8(static_cast<Text*>(last->previousSibling())->data()), "\n");
}

// Enter: the block is split (or a new one starts after or before it), list items make new
// items, the inline formatting at the caret is recreated without ids, and where no block can be
// split a line break goes in.
TEST_F(TypingEditsTest, ParagraphSplits) {
  struct Case {
    const char* name;
    const char* markup;
    int32_t offset;  // in #t's first text
    const char* html;
    const char* selection;
  } cases[] = {
      {"middle of a paragraph", "<p id=t>ab</p>", 1, "<p id=\"t\">a</p><p>b</p>", "\"a\"|"},
      {"end of a paragraph", "<p id=t>ab</p>", 2, "<p id=\"t\">ab</p><p><br></p>", "\"ab\"|"},
      {"start of a paragraph", "<p id=t>ab</p>", 0, "<p><br></p><p id=\"t\">ab</p>", "\"\"|"},
      {"a space before the split", "<p id=t>ab cd</p>", 3, "<p id=\"t\">ab&nbsp;</p><p>cd</p>",
       "\"ab\u00a0\"|"},
      {"a space after the split", "<p id=t>ab cd</p>", 2, "<p id=\"t\">ab</p><p>&nbsp;cd</p>",
       "\"ab\"|"},
      {"text of the editing root", "<span id=t>ab</span>", 1,
       "<span id=\"t\">a</span><div><span>b</span></div>", "\"a\"|"},
      {"end of a list item", "<ul><li id=t>ab</li></ul>", 2,
       "<ul><li id=\"t\">ab</li><li><br></li></ul>", "\"ab\"|"},
      {"middle of a list item", "<ol><li id=t>ab</li><li>c</li></ol>", 1,
       "<ol><li id=\"t\">a</li><li>b</li><li>c</li></ol>", "\"a\"|"},
      {"end of a heading", "<h1 id=t>ab</h1>", 2, "<h1 id=\"t\">ab</h1><div><br></div>",
       "\"ab\"|"},
      {"bold at the end", "<p><b id=t>ab</b></p>", 2,
       "<p><b id=\"t\">ab</b></p><p><b><br></b></p>", "\"ab\"|"},
      {"bold in the middle", "<p><b id=t>ab</b></p>", 1,
       "<p><b id=\"t\">a</b></p><p><b>b</b></p>", "\"a\"|"},
      {"table cell", "<table><tbody><tr><td id=t>ab</td></tr></tbody></table>", 1,
       "<table><tbody><tr><td id=\"t\">a<br>b</td></tr></tbody></table>", "\"a\"|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(std::string("<div id=e contenteditable>") + c.markup + "</div>");
    const std::string before = Html();
    Node* text = ById("t")->firstChild();
    CaretAt(text, c.offset);
    SplitParagraph();
    EXPECT_EQ(Html(), c.html);
    EXPECT_EQ(Selection(), c.selection);
    ASSERT_TRUE(Editor().Undo());
    EXPECT_EQ(Html(), before);
  }
  // An empty list item is left, not split.
  Show("<div id=e contenteditable><ul><li>a</li><li id=i><br></li></ul></div>");
  CaretAt(ById("i"), 0);
  SplitParagraph();
  EXPECT_EQ(Html(), "<ul><li>a</li></ul><div><br></div>");
}

// The frame editor's Enter and its line break reach the edits.
TEST_F(TypingEditsTest, TheEditorsEnterSplitsTheParagraph) {
  Show("<div id=e contenteditable><p id=t>abcd</p></div>");
  CaretAt(TextOf("t"), 2);
  ASSERT_TRUE(Editor().InsertParagraphSeparator());
  EXPECT_EQ(Html(), "<p id=\"t\">ab</p><p>cd</p>");
  ASSERT_TRUE(Editor().InsertLineBreak());
  EXPECT_EQ(Html(), "<p id=\"t\">ab</p><p><br>cd</p>");
}

}  // namespace
}  // namespace engine
