// The indent and outdent edit in laid-out pages: list items nested one level deeper and merged
// with a nested list beside them, paragraphs wrapped in one quoting block, and outdent taking
// paragraphs out of lists and quoting blocks again; one undo restores each change.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/edits/indent_edit.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/events/input_event.h"
#include "engine/testing/editing/paragraph_edit_fixture.h"

namespace engine {
namespace {

// Runs the indent and outdent edits over small marked-up pages and compares the resulting markup
// as strings. In the table tests each case goes through Show, which lays out the markup with its
// `|` marks, then Indent, which applies and undoes a fresh edit and hands back the markup with the
// long quoting start tag shortened. The last two tests apply no edit: they check what an edit
// reports about itself and which elements count as indented containers.
class IndentEditTest : public ParagraphEditTest {
 protected:
  // The markup with `Q` for the start tag of a quoting block made by indent.
  static std::string Short(std::string html) {
    // The style text is narrowed one code unit at a time, which keeps it intact only while it is
    // plain ASCII.
    std::string style;
    const RefString& text = IndentBlockStyleText();
    for (uint32_t i = 0; i < text.Length(); ++i) style += static_cast<char>(text[i]);
    const std::string open = "<blockquote style=\"" + style + "\">";
    // Ends because `Q` never contains the tag searched for, so each pass leaves one match fewer.
    // Only the start tag is replaced, hence expectations such as `Qab</blockquote>`; a quoting
    // block without this exact style attribute keeps its full tag.
    for (size_t at; (at = html.find(open)) != std::string::npos;) {
      html.replace(at, open.size(), "Q");
    }
    return html;
  }
  std::string Indent(int32_t kind) {
    return Short(ApplyAndUndo(MakeGarbageCollected<IndentEdit>(document(), kind)));
  }
};

TEST_F(IndentEditTest, IndentNestsItemsAndQuotesParagraphs) {
  struct Case {
    const char* name;
    const char* inside;
    const char* after;
  } cases[] = {
      {"a middle item nests into a new list", "<ul><li>a</li><li>b|</li><li>c</li></ul>",
       "<ul><li>a</li><ul><li>b</li></ul><li>c</li></ul>"},
      {"the new list merges with a nested list before it",
       "<ul><li>a</li><ul><li>b</li></ul><li>c|</li></ul>",
       "<ul><li>a</li><ul><li>b</li><li>c</li></ul></ul>"},
      {"the new list merges with a nested list after it", "<ol><li>a|</li><ol><li>b</li></ol></ol>",
       "<ol><ol><li>a</li><li>b</li></ol></ol>"},
      {"two paragraphs go into one quoting block", "<p>|a</p><p>b|</p><p>c</p>",
       "Q<p>a</p><p>b</p></blockquote><p>c</p>"},
      {"a line of the root", "a|b", "Qab</blockquote>"},
      {"inside a table cell only the cell's content is wrapped",
       "<table><tbody><tr><td>a|b</td><td>c</td></tr></tbody></table>",
       "<table><tbody><tr><td>Qab</blockquote></td><td>c</td></tr></tbody></table>"},
      {"paragraphs in two cells get a quoting block each",
       "<table><tbody><tr><td>|a</td><td>b|</td></tr></tbody></table>",
       "<table><tbody><tr><td>Qa</blockquote></td><td>Qb</blockquote></td></tr></tbody></table>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.inside);
    EXPECT_EQ(Indent(IndentEdit::kIndent), c.after);
  }
}

// Where a list or block boundary used to separate lines, a `<br>` takes over:
// `x<blockquote>ab</blockquote>y` becomes `x<br>ab<br>y`. Leaving from the middle splits the
// container in two, while leaving from an end keeps a single remainder.
TEST_F(IndentEditTest, OutdentUndoesTheNearestIndentation) {
  struct Case {
    const char* name;
    const char* inside;
    const char* after;
  } cases[] = {
      {"an ordered item leaves its list", "<ol><li>a</li><li>b|</li><li>c</li></ol>",
       "<ol><li>a</li></ol>b<br><ol><li>c</li></ol>"},
      {"an unordered item leaves its list", "<ul><li>a|</li><li>b</li></ul>",
       "a<br><ul><li>b</li></ul>"},
      {"a nested item goes up one level", "<ul><li>a</li><ul><li>b|</li></ul></ul>",
       "<ul><li>a</li><li>b<br></li></ul>"},
      {"the only paragraph of a quoting block unwraps it", "x<blockquote>a|b</blockquote>y",
       "x<br>ab<br>y"},
      {"one paragraph of several splits the block",
       "<blockquote><p>a</p><p>b|</p><p>c</p></blockquote>",
       "<blockquote><p>a</p></blockquote>b<br><blockquote><p>c</p></blockquote>"},
      {"several paragraphs each once", "<blockquote><p>|a</p><p>b|</p></blockquote>",
       "a<br><p>b</p>"},
      {"nothing to outdent", "<p>a|b</p>", "<p>ab</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.inside);
    EXPECT_EQ(Indent(IndentEdit::kOutdent), c.after);
  }
}

TEST_F(IndentEditTest, InputKindsAndTheQuotingStyle) {
  Show("a");
  EXPECT_EQ(MakeGarbageCollected<IndentEdit>(document(), IndentEdit::kIndent)->InputKind(),
            kInputTypeFormatIndent);
  EXPECT_EQ(MakeGarbageCollected<IndentEdit>(document(), IndentEdit::kOutdent)->InputKind(),
            kInputTypeFormatOutdent);
  // Short builds its search tag from this same text, so the markup cases would still pass if the
  // style changed; the fixed length notices a change of size.
  EXPECT_EQ(IndentBlockStyleText().Length(), 47u);
}

// Both the tag and the layout decide: `i` is a quoting block but inline, `n` is a list but
// `display:none` gives it no box, and `d` is a block with the wrong tag.
TEST_F(IndentEditTest, IndentedContainersAreListsAndQuotingBlocksLaidOutAsBlocks) {
  Show(
      "<ol id=o><li>a</li></ol><ul id=u><li>b</li></ul><blockquote id=q>c</blockquote>"
      "<blockquote id=i style=display:inline>d</blockquote><div id=d>e</div>"
      "<ul id=n style=display:none><li>f</li></ul>");
  struct Case {
    const char* id;
    bool expected;
  } cases[] = {{"o", true}, {"u", true}, {"q", true}, {"i", false}, {"d", false}, {"n", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsIndentedContainer(ById(c.id)), c.expected) << c.id;
  }
  EXPECT_FALSE(IsIndentedContainer(nullptr));
  // The first child of `q` is the text `c`: being inside a container is not enough.
  EXPECT_FALSE(IsIndentedContainer(ById("q")->firstChild()));
}

}  // namespace
}  // namespace engine
