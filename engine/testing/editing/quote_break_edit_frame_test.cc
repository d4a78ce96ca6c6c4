// The quote break in laid-out pages: where the line break goes, what moves into the copy of the
// quote, the numbering of a cut ordered list, and that one undo restores the quote.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/quote_break_edit.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class QuoteBreakEditTest : public LaidOutPageTest {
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
  // Shows `inside` in an editable root with `Q` standing for a quoted-mail blockquote's start
  // tag and the caret where `|` is (inside a text), or selecting the text between two `|`.
  void ShowWithCaret(std::string inside) {
    for (size_t at; (at = inside.find('Q')) != std::string::npos;) {
      inside.replace(at, 1, "<blockquote type=cite>");
    }
    ShowTextPage("<div id=e contenteditable>" + inside + "</div>");
    Run("(() => {"
        "  const w = document.createTreeWalker(document.getElementById('e'), NodeFilter.SHOW_TEXT);"
        "  const ends = [];"
        "  for (let t; (t = w.nextNode());) {"
        "    for (let i; (i = t.data.indexOf('|')) >= 0;) {"
        "      t.deleteData(i, 1); ends.push([t, i]);"
        "    }"
        "  }"
        "  const b = ends[0], x = ends[ends.length - 1];"
        "  getSelection().setBaseAndExtent(b[0], b[1], x[0], x[1]);"
        "})()");
    Relayout();
  }
  std::string Html() { return Run("document.getElementById('e').innerHTML"); }
  // The markup with `Q` for the blockquote start tag, and `/Q` for its end tag.
  static std::string Short(std::string html) {
    const std::string open = "<blockquote type=\"cite\">", close = "</blockquote>";
    for (size_t at; (at = html.find(open)) != std::string::npos;)
      html.replace(at, open.size(), "Q");
    for (size_t at; (at = html.find(close)) != std::string::npos;) {
      html.replace(at, close.size(), "/Q");
    }
    return html;
  }
  // The caret's container and offset, as "text@offset" or "tag@offset".
  std::string Caret() {
    return Run(
        "(() => { const s = getSelection(); const n = s.anchorNode;"
        " return (n.nodeType == 3 ? n.data : n.nodeName) + '@' + s.anchorOffset"
        " + (s.isCollapsed ? '' : ' range'); })()");
  }
};

TEST_F(QuoteBreakEditTest, BreaksTheQuoteAtTheCaret) {
  struct Case {
    const char* name;
    const char* inside;
    const char* after;
    const char* caret;
  } cases[] = {
      {"middle of a text", "Qab|cd</blockquote>", "Qab/Q<br>Qcd/Q", "DIV@1"},
      {"end of the quote", "Qabcd|</blockquote>", "Qabcd/Q<br>", "DIV@1"},
      {"start of the quote", "Q|abcd</blockquote>", "<br>Qabcd/Q", "DIV@0"},
      {"inner element split, its rest follows", "Q<b>ab|cd</b>ef<i>g</i></blockquote>",
       "Q<b>ab</b>/Q<br>Q<b>cd</b>ef<i>g</i>/Q", "DIV@1"},
      {"nested quotes are split together", "Qa<div>Qb|c</blockquote></div></blockquote>",
       "Qa<div>Qb/Q</div>/Q<br>Q<div>Qc/Q</div>/Q", "DIV@1"},
      {"a selection is deleted first", "Qa|bc|d</blockquote>", "Qa/Q<br>Qd/Q", "DIV@1"},
      // The caret goes before the new line break, which the page shows as the quote's end.
      {"a quote with one place gets the break after it", "Q|<br></blockquote>", "Q<br>/Q<br>",
       "BLOCKQUOTE@1"},
      {"a line break at the caret stays in the first half", "Qab|<br>cd</blockquote>",
       "Qab<br>/Q<br>Qcd/Q", "DIV@1"},
      {"outside a quote nothing happens", "ab|cd", "abcd", "abcd@2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowWithCaret(c.inside);
    const std::string before = Html();
    EXPECT_TRUE(BreakQuotedContentEdit::Create(frame_->document())->Apply());
    EXPECT_EQ(Short(Html()), c.after);
    EXPECT_EQ(Caret(), c.caret);
    if (before != Html()) {
      EXPECT_TRUE(FrameEditor::Of(*frame_)->Undo());
      EXPECT_EQ(Html(), before);
    }
  }
}

// A cut ordered list goes on in the copy from the number of its first moved item, and the item
// the caret left empty goes.
TEST_F(QuoteBreakEditTest, ACutOrderedListKeepsItsNumbering) {
  ShowWithCaret("Q<ol><li>a</li><li>b</li><li>|c</li><li>d</li></ol></blockquote>");
  EXPECT_TRUE(BreakQuotedContentEdit::Create(frame_->document())->Apply());
  EXPECT_EQ(Short(Html()),
            "Q<ol><li>a</li><li>b</li></ol>/Q<br>Q<ol start=\"3\"><li>c</li><li>d</li></ol>/Q");
}

// Breaking just before an inner quote splits before it: no empty inner quote stays behind.
TEST_F(QuoteBreakEditTest, ABreakBeforeAnInnerQuoteMovesTheWholeInnerQuote) {
  ShowWithCaret("Qab<div>x</div>Q|cd</blockquote></blockquote>");
  EXPECT_TRUE(BreakQuotedContentEdit::Create(frame_->document())->Apply());
  EXPECT_EQ(Short(Html()), "Qab<div>x</div>/Q<br>QQcd/Q/Q");
}

}  // namespace
}  // namespace engine
