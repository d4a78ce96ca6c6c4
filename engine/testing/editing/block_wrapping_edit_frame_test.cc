// The format-block edit in laid-out pages: a line wrapped in a new block, a block of a
// block-format tag replaced (keeping its inline style), several paragraphs sharing one new
// block, lists and table cells wrapped inside, tags outside the block-format set refused, and
// the reported block-format element around a selection.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/edits/block_wrapping_edit.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/gc_allocation.h"
#include "engine/testing/editing/paragraph_edit_fixture.h"

namespace engine {
namespace {

// Tests here call Show first, then Make, then ApplyAndUndo, whose result is compared with the
// markup expected once the edit has been applied.
class BlockWrappingEditTest : public ParagraphEditTest {
 protected:
  // Only builds the edit; the page stays as it is until ApplyAndUndo runs it.
  BlockWrappingEdit* Make(const char* tag) {
    QualifiedNameRef name = QualifiedNameRef::Adopt(HtmlTagName(tag));
    return MakeGarbageCollected<BlockWrappingEdit>(document(), name.get());
  }
};

TEST_F(BlockWrappingEditTest, ParagraphsBecomeBlocksOfTheTag) {
  struct Case {
    const char* name;
    const char* inside;
    const char* tag;
    // The `|` marks in `inside` give the selection's ends and are absent here. In "a|b<br>c" the
    // br goes too, since the end of the new h1 already breaks the line; in "|a<br>b|" it stays,
    // because it still parts two lines within one h3.
    const char* after;
  } cases[] = {
      {"a p becomes an h2 with its style", "<p style=\"color: red;\">a|b</p>", "h2",
       "<h2 style=\"color: red;\">ab</h2>"},
      {"a line of the root moves into a new block", "a|b<br>c", "h1", "<h1>ab</h1>c"},
      {"a block with the tag already is left alone", "<h2>a|b</h2>", "h2", "<h2>ab</h2>"},
      {"lines without a block share one new block", "|a<br>b|", "h3", "<h3>a<br>b</h3>"},
      {"inside a list item the list is wrapped", "<ul><li>a|b</li></ul>", "h1",
       "<h1><ul><li>ab</li></ul></h1>"},
      {"inside a table cell the cell's content is wrapped",
       "<table><tbody><tr><td>a|b</td></tr></tbody></table>", "p",
       "<table><tbody><tr><td><p>ab</p></td></tr></tbody></table>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.inside);
    BlockWrappingEdit* edit = Make(c.tag);
    EXPECT_EQ(ApplyAndUndo(edit), c.after);
    // True even for the h2 that was already an h2, so it tells that the tag was accepted, not that
    // the markup changed.
    EXPECT_TRUE(edit->did_apply());
  }
}

// Unchanged markup alone would not show a refusal, as an accepted tag can leave the markup alone
// too; did_apply tells the two apart.
TEST_F(BlockWrappingEditTest, TagsOutsideTheSetChangeNothing) {
  for (const char* tag : {"span", "li", "table", "b"}) {
    SCOPED_TRACE(tag);
    Show("<p>a|b</p>");
    BlockWrappingEdit* edit = Make(tag);
    EXPECT_EQ(ApplyAndUndo(edit), "<p>ab</p>");
    EXPECT_FALSE(edit->did_apply());
  }
}

TEST_F(BlockWrappingEditTest, TheBlockFormatTagSet) {
  int members = 0;
  for (const char* tag :
       {"h1",     "h2",     "h3",      "h4",      "h5",    "h6",     "blockquote", "div",
        "dl",     "p",      "address", "article", "aside", "dd",     "dt",         "footer",
        "header", "hgroup", "main",    "nav",     "pre",   "section"}) {
    QualifiedNameRef name = QualifiedNameRef::Adopt(HtmlTagName(tag));
    EXPECT_TRUE(IsBlockFormatTag(name.get())) << tag;
    ++members;
  }
  // Counts the entries of the list above, so the number has to move with that list.
  EXPECT_EQ(members, 22);
  // "h7" and "1h" are near misses of the heading names: a leading h or a digit is not enough.
  for (const char* tag : {"span", "li", "ul", "td", "h7", "1h"}) {
    QualifiedNameRef name = QualifiedNameRef::Adopt(HtmlTagName(tag));
    EXPECT_FALSE(IsBlockFormatTag(name.get())) << tag;
  }
  EXPECT_FALSE(IsBlockFormatTag(nullptr));
}

// The innermost match around both ends wins: p rather than d when both ends lie in the p, but d
// when they lie in two different paragraphs.
TEST_F(BlockWrappingEditTest, EnclosingBlockFormatElementOfTheSelection) {
  struct Case {
    const char* inside;
    const char* expected_id;  // null: none
  } cases[] = {
      {"<h1 id=h>a|b</h1>", "h"},
      {"<div id=d><p id=p>a|b</p></div>", "p"},
      {"<div id=d><p>|a</p><p>b|</p></div>", "d"},
      {"<ul><li>a|b</li></ul>", nullptr},  // the editing root itself never counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inside);
    Show(c.inside);
    // Read again for each case, because Show has just set a new selection.
    const DisplaySelection& selection = SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate();
    Element* found = EnclosingBlockFormatElement(selection.start(), selection.end());
    EXPECT_EQ(found, c.expected_id != nullptr ? ById(c.expected_id) : nullptr);
  }
}

}  // namespace
}  // namespace engine
