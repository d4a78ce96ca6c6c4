// The list edit and its list operations in laid-out pages: paragraphs put into new lists and
// joined to lists beside them, items taken out of their lists (splitting a list around a middle
// item), a whole list of the other kind converted in one piece, several paragraphs toggled
// together, and every change undone by one undo.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/edits/list_edit.h"
#include "engine/editing/edits/list_operations.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/events/input_event.h"
#include "engine/testing/editing/paragraph_edit_fixture.h"

namespace engine {
namespace {

using ListEditTest = ParagraphEditTest;

// Applies the list edit to small pieces of editable markup and compares the markup it leaves,
// mostly through tables of cases. The markup is shown first, with bars marking the caret or the
// range where one matters, because the edit works from the selection. The list queries and the
// merge and wrap operations are also called directly. Merge and wrap take a compound edit as their
// first argument, so a small one is defined here to host them and to keep the list they answer.
constexpr int32_t kOrdered = 0;
constexpr int32_t kUnordered = 1;

TEST_F(ListEditTest, ACaretTogglesItsParagraph) {
  struct Case {
    const char* name;
    const char* inside;
    // The kind asked for, not the kind present. An item already in a list of this kind is taken
    // out of it; anything else ends up in a list of this kind. So asking for unordered on the
    // middle of the ordered items a, b, c does not free b: it moves b into an unordered list of
    // its own and leaves a and c in two ordered lists.
    int32_t kind;
    const char* after;
  } cases[] = {
      {"a paragraph becomes the only item of a new list", "<p>a|b</p>", kUnordered,
       "<ul><li>ab</li></ul>"},
      {"a line of the root", "a|b", kOrdered, "<ol><li>ab</li></ol>"},
      // The moved line break keeps no style of its own: the decorations in effect are the
      // list's as well.
      {"an empty paragraph", "<p><br></p>", kUnordered, "<ul><li><br></li></ul>"},
      {"a middle item leaves and splits its list", "<ul><li>a</li><li>b|</li><li>c</li></ul>",
       kUnordered, "<ul><li>a</li></ul>b<br><ul><li>c</li></ul>"},
      {"a first item goes before its list", "<ul><li>|a</li><li>b</li></ul>", kUnordered,
       "a<br><ul><li>b</li></ul>"},
      {"a last item goes after its list", "<ul><li>a</li><li>b|</li></ul>", kUnordered,
       "<ul><li>a</li></ul>b<br>"},
      {"an item of the other kind joins a list of this kind",
       "<ol><li>a</li><li>b|</li><li>c</li></ol>", kUnordered,
       "<ol><li>a</li></ol><ul><li>b</li></ul><ol><li>c</li></ol>"},
      {"a paragraph after a list joins it", "<ul><li>a</li></ul><p>b|</p>", kUnordered,
       "<ul><li>a</li><li>b</li></ul>"},
      {"a paragraph before a list joins it", "<p>|a</p><ul><li>b</li></ul>", kUnordered,
       "<ul><li>a</li><li>b</li></ul>"},
      {"a paragraph between two lists joins them",
       "<ul><li>a</li></ul><p>b|</p><ul><li>c</li></ul>", kUnordered,
       "<ul><li>a</li><li>b</li><li>c</li></ul>"},
      {"a list of the other kind beside it is left alone", "<ol><li>a</li></ol><p>b|</p>",
       kUnordered, "<ol><li>a</li></ol><ul><li>b</li></ul>"},
      {"a nested item lands in an item of the outer list",
       "<ul><li>a</li><ul><li>b|</li></ul></ul>", kUnordered, "<ul><li>a</li><li>b<br></li></ul>"},
      // A list nested inside an outer item: the new item goes beside that item, never inside it.
      {"the last item of a list nested in an item", "<ul><li>a<ul><li>b|</li></ul></li></ul>",
       kUnordered, "<ul><li>a</li><li>b<br></li></ul>"},
      {"the first item of a list nested in an item",
       "<ul><li>a<ul><li>b|</li><li>c</li></ul></li></ul>", kUnordered,
       "<ul><li>a</li><li>b<br></li><li><ul><li>c</li></ul></li></ul>"},
      {"a middle item of a list nested in an item",
       "<ul><li>a<ul><li>b</li><li>c|</li><li>d</li></ul></li></ul>", kUnordered,
       "<ul><li>a<ul><li>b</li></ul></li><li>c<br></li><li><ul><li>d</li></ul></li></ul>"},
      {"a nested last item with text after its list", "<ul><li>a<ul><li>b|</li></ul>z</li></ul>",
       kUnordered, "<ul><li>a</li><li>b<br></li><li>z</li></ul>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.inside);
    // The string compared is the markup with the edit applied, not the markup after the undo.
    EXPECT_EQ(ApplyAndUndo(MakeGarbageCollected<ListEdit>(document(), c.kind)), c.after);
  }
}

// The direction is decided once for the whole selection. Only when all its paragraphs are in lists
// of the kind do they leave; with a mixed selection those outside are brought in. With a, b and c
// selected and only b in an unordered list, b stays an item and a and c join it.
TEST_F(ListEditTest, ARangeTogglesEachParagraph) {
  struct Case {
    const char* name;
    // The two bars are the start and the end of the range. In the last case the end is at offset 0
    // of the second paragraph, so only the first one is wrapped.
    const char* inside;
    int32_t kind;
    const char* after;
  } cases[] = {
      {"a whole list of the other kind converts in one piece",
       "<ol><li>|a</li><li>b</li><li>c|</li></ol>", kUnordered,
       "<ul><li>a</li><li>b</li><li>c</li></ul>"},
      {"paragraphs and a list of the kind end up in one list",
       "<p>|a</p><ul><li>b</li></ul><p>c|</p>", kUnordered,
       "<ul><li>a</li><li>b</li><li>c</li></ul>"},
      {"items all in lists of the kind leave them", "<ul><li>|a</li><li>b|</li></ul>", kUnordered,
       "a<br>b<br>"},
      // An item already in a list of the kind stays when another paragraph is not in one.
      {"the last paragraph counts", "<ul><li>|a</li></ul><ol><li>b|</li><li>c</li></ol>",
       kUnordered, "<ul><li>a</li><li>b</li></ul><ol><li>c</li></ol>"},
      {"a selection ending at a paragraph's start leaves that paragraph", "<p>|a</p><p>|b</p>",
       kOrdered, "<ol><li>a</li></ol><p>b</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.inside);
    EXPECT_EQ(ApplyAndUndo(MakeGarbageCollected<ListEdit>(document(), c.kind)), c.after);
  }
}

// After a whole list was converted, the selection is put back on the same characters.
TEST_F(ListEditTest, AConvertedListKeepsTheSelectedCharacters) {
  Show("<ol><li>|a</li><li>b|</li></ol>");
  // Stops here on failure, since the checks below only mean something for a converted list.
  ASSERT_TRUE(MakeGarbageCollected<ListEdit>(document(), kUnordered)->Apply());
  EXPECT_EQ(Html(), "<ul><li>a</li><li>b</li></ul>");
  // The text node's data, the offset in it, and whether the selection is a range.
  EXPECT_EQ(Caret(), "a@0 range");
  EXPECT_EQ(Selected(), "a\nb");
}

// The edits are only created, never applied: the input kind depends on the number passed in. A
// value that is neither constant, such as 7, is reported as unordered, so just 0 gives the ordered
// kind.
TEST_F(ListEditTest, TheInputKindFollowsTheListKind) {
  Show("a");
  EXPECT_EQ(MakeGarbageCollected<ListEdit>(document(), kOrdered)->InputKind(),
            kInputTypeInsertOrderedList);
  EXPECT_EQ(MakeGarbageCollected<ListEdit>(document(), kUnordered)->InputKind(),
            kInputTypeInsertUnorderedList);
  EXPECT_EQ(MakeGarbageCollected<ListEdit>(document(), 7)->InputKind(),
            kInputTypeInsertUnorderedList);
}

// Every paragraph from the start's through the end's must be in a list of the tag; the end's
// paragraph is tested too, and so is the tag of a single paragraph's list.
TEST_F(ListEditTest, AllParagraphsInListsOfTagTestsEveryParagraph) {
  struct Case {
    const char* inside;
    // The tag asked about, independent of the markup: the first two cases show the same two items
    // and differ only here.
    const char* tag;
    bool expected;
  } cases[] = {
      {"<ul><li>|a</li><li>b|</li></ul>", "ul", true},
      {"<ul><li>|a</li><li>b|</li></ul>", "ol", false},
      {"<ul><li>|a</li></ul><p>b|</p>", "ul", false},
      {"<p>|a</p><ul><li>b|</li></ul>", "ul", false},
      {"<ul><li>|a</li></ul><ol><li>b|</li></ol>", "ul", false},
      {"<ol><li>a|b</li></ol>", "ul", false},
      {"<ol><li>a|b</li></ol>", "ol", true},
      {"<p>a|b</p>", "ul", false},
  };
  for (const Case& c : cases) {
    // Markup and tag together name the case, because the markup alone is repeated between rows.
    SCOPED_TRACE(std::string(c.inside) + " " + c.tag);
    Show(c.inside);
    const DisplaySelection& selection = SelectionOwner::Of(*frame_)->DisplaySelectionAfterUpdate();
    // This handle keeps the name alive for the rest of the pass; the call below only borrows the
    // pointer.
    QualifiedNameRef tag = QualifiedNameRef::Adopt(HtmlTagName(c.tag));
    EXPECT_EQ(AllParagraphsInListsOfTag(selection.start(), selection.end(), tag.get()), c.expected);
  }
}

// A small edit that runs one list operation on the elements named by id.
class ListOperationEdit final : public CompoundEdit {
 public:
  enum Operation { kMerge, kWrap };
  ListOperationEdit(Document* document, Operation operation, Node* node)
      : CompoundEdit(document), operation_(operation), node_(node) {}
  // For a merge the node is cast to an element without a check, so the caller must pass one;
  // wrapping accepts any node. The abort flag is handed straight on, so what the operation sets in
  // it reaches whoever applied this edit.
  void DoApply(EditAbortFlag* abort) override {
    result_ = operation_ == kMerge
                  ? MergeWithNeighbourLists(this, static_cast<Element*>(node_), abort)
                  : WrapListChildInList(this, node_, abort);
  }
  // Both members are plain pointers to collected objects, so they have to be reported here for the
  // collector to know this edit refers to them. The base call does the same for what the compound
  // edit holds.
  void Trace(runtime_base::GcTracer* tracer) const override {
    CompoundEdit::Trace(tracer);
    tracer->TraceMember(node_);
    tracer->TraceMember(result_);
  }
  // Null until the edit has been applied.
  Element* result() const { return result_; }

 private:
  Operation operation_;
  Node* node_;
  Element* result_ = nullptr;
};

TEST_F(ListEditTest, MergeWithNeighbourListsJoinsIdenticalLists) {
  struct Case {
    const char* name;
    const char* inside;
    const char* after;
    // A one-character string, as only its first character is compared below.
    const char* result_first_item;
  } cases[] = {
      {"between two joinable lists the next one holds all items",
       "<ul><li>a</li></ul><ul id=m><li>b</li></ul><ul><li>c</li></ul>",
       "<ul><li>a</li><li>b</li><li>c</li></ul>", "a"},
      {"a text before the list is skipped", "<ul><li>a</li></ul>\n<ul id=m><li>b</li></ul>",
       "<ul id=\"m\"><li>a</li><li>b</li></ul>\n", "a"},
      {"lists of another tag stay", "<ol><li>a</li></ol><ul id=m><li>b</li></ul>",
       "<ol><li>a</li></ol><ul id=\"m\"><li>b</li></ul>", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.inside);
    // The pointer is kept because the answered list is read from the edit after it has run.
    auto* edit =
        MakeGarbageCollected<ListOperationEdit>(document(), ListOperationEdit::kMerge, ById("m"));
    EXPECT_EQ(ApplyAndUndo(edit), c.after);
    ASSERT_NE(edit->result(), nullptr);
    // These checks need the merge to be in effect when ApplyAndUndo returns. In the first case the
    // answer is the third list, as the id m is gone from the expected markup; with the merge
    // undone that list would start with c instead of a.
    EXPECT_TRUE(edit->result()->IsConnected());
    // The list answered is the one that holds the items.
    Node* first_text = edit->result()->firstChild()->firstChild();
    // Must hold before the cast below, which does not check the node's type.
    ASSERT_TRUE(first_text != nullptr && first_text->IsTextNode());
    const RefString& data = static_cast<Text*>(first_text)->data();
    EXPECT_EQ(data.Length(), 1u);
    EXPECT_EQ(data[0], static_cast<char16_t>(c.result_first_item[0]));
  }
}

// No kind is passed to the wrap, and the new list is an unordered one. It takes the item's place
// between the texts a and c, and the item keeps its id.
TEST_F(ListEditTest, WrapListChildInListPutsTheItemIntoANewList) {
  Show("a<li id=i>b</li>c");
  auto* edit =
      MakeGarbageCollected<ListOperationEdit>(document(), ListOperationEdit::kWrap, ById("i"));
  EXPECT_EQ(ApplyAndUndo(edit), "a<ul><li id=\"i\">b</li></ul>c");
}

// The item has no list around it at first. Once wrapped in an unordered list it counts as an item
// of the kind asked for, so the same edit then takes it out, leaving its text and a line break.
TEST_F(ListEditTest, AStrayItemIsWrappedInANewListFirst) {
  Show("<li>a|b</li>");
  EXPECT_EQ(ApplyAndUndo(MakeGarbageCollected<ListEdit>(document(), kUnordered)), "ab<br>");
}

TEST_F(ListEditTest, ListChildUnderListClimbsToTheGivenList) {
  Show("<ul id=o><li id=a>a<ul id=n><li id=b>b</li></ul></li></ul>");
  Node* text = ById("b")->firstChild();
  EXPECT_EQ(ListChildUnderList(text, ById("n")), ById("b"));
  // The climb passes item b, the inner list n and then item a, which is the direct child of o.
  EXPECT_EQ(ListChildUnderList(text, ById("o")), ById("a"));
  // The editable root lies outside the list, so no ancestor of it is a child of o.
  EXPECT_EQ(ListChildUnderList(ById("e"), ById("o")), nullptr);
}

TEST_F(ListEditTest, NothingHappensOutsideEditableContent) {
  ShowTextPage("<p id=p>ab</p><div contenteditable>c</div>");
  Run("getSelection().collapse(document.getById('p').firstChild, 1)");
  Relayout();
  EXPECT_FALSE(MakeGarbageCollected<ListEdit>(document(), kUnordered)->Apply());
  // Differs from the source above only in how attributes are written back: quoted, and with an
  // empty value where none was given.
  EXPECT_EQ(Run("document.body.innerHTML"), "<p id=\"p\">ab</p><div contenteditable=\"\">c</div>");
}

}  // namespace
}  // namespace engine
