/*
 * Checks how a range's two boundaries behave when the tree or text beneath them changes, and what
 * its setters report. The fixture builds a small tree in the test document; tests place boundaries
 * directly through start().Set and end().Set or through the checked setters, change the DOM, and
 * read back container, child before and offset. A boundary among children may hold -1 as its raw
 * offset until Offset() is read, so some tests look at raw_offset() first. A recording hook counts
 * the change notifications that range operations send.
 */
#include "engine/dom/collections/range.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/hooks/range_editing_hooks.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

// Tree calls made for setup report into the shared errors_, while tests that examine error codes
// use their own BindingErrorState, so setup cannot affect the code they check.
class LiveRangeTest : public DomTest {
 protected:
  // A div with `count` span children, in the document.
  Element* ParentWithChildren(int count) {
    // A test may call this more than once: the html root is made when missing, and later parents
    // become further children of it.
    if (document()->documentElement() == nullptr) {
      document()->AppendChild(NewElement("html"), &errors_);
    }
    Element* parent = NewElement("div");
    document()->documentElement()->AppendChild(parent, &errors_);
    for (int i = 0; i < count; ++i) parent->AppendChild(NewElement("span"), &errors_);
    return parent;
  }
  Range* NewRange() { return Range::Create(document()); }
};

TEST_F(LiveRangeTest, RemovingTheChildBeforeABoundaryMovesItBack) {
  Element* parent = ParentWithChildren(4);
  Range* range = NewRange();
  range->start().Set(parent, 0);
  range->end().Set(parent, 3);
  // The end is at offset 3, so the child before it has index 2. Removing that child leaves the
  // second child before the boundary and offset 2; the start at 0 has no child before it and
  // stays.
  Node* third = parent->firstChild()->nextSibling()->nextSibling();
  parent->RemoveChild(third, &errors_);
  EXPECT_EQ(range->end().container(), parent);
  EXPECT_EQ(range->end().Offset(), 2);
  EXPECT_EQ(range->end().child_before(), parent->firstChild()->nextSibling());
  EXPECT_EQ(range->start().Offset(), 0);

  // An offset to be recomputed keeps only the child pointer.
  range->end().Set(parent, 3);
  parent->AppendChild(NewElement("b"), &errors_);  // the stamp is stale now
  // No Offset() call comes between the append and the removal. The parent has four children here
  // and the third goes, which leaves two before the boundary.
  Node* last_before = range->end().child_before();
  parent->RemoveChild(last_before, &errors_);
  EXPECT_EQ(range->end().Offset(), 2);
}

TEST_F(LiveRangeTest, ABoundaryInsideARemovedSubtreeMovesBeforeIt) {
  Element* parent = ParentWithChildren(2);
  Element* second = static_cast<Element*>(parent->lastChild());
  second->AppendChild(NewText("inner"), &errors_);
  Range* range = NewRange();
  // The start is at character 2 of the text inside the second span and the end is in the first
  // span, so each of the two removals below takes away the subtree that holds one of them.
  range->start().Set(second->firstChild(), 2);
  range->end().Set(parent->firstChild(), 0);
  parent->RemoveChild(second, &errors_);
  EXPECT_EQ(range->start().container(), parent);
  EXPECT_EQ(range->start().raw_offset(), -1);  // a previous sibling: recomputed when read
  EXPECT_EQ(range->start().Offset(), 1);
  parent->RemoveChild(parent->firstChild(), &errors_);
  EXPECT_EQ(range->end().container(), parent);
  // The first span had no sibling before it, so the boundary lands at the front of the parent.
  EXPECT_EQ(range->end().Offset(), 0);

  Element* full = ParentWithChildren(3);
  Range* inside = NewRange();
  inside->SetStart(full->lastChild(), 0);
  inside->SetEnd(full, 3);
  // The start is inside the last span and the end after it; with the three spans gone at once,
  // both must be at offset 0 of the emptied parent.
  full->RemoveChildren();
  EXPECT_EQ(inside->start().container(), full);
  EXPECT_EQ(inside->start().Offset(), 0);
  EXPECT_EQ(inside->end().Offset(), 0);
}

TEST_F(LiveRangeTest, TextRemovalSplitAndMergeMoveOffsets) {
  Element* parent = ParentWithChildren(0);
  Text* text = NewText("0123456789");
  parent->AppendChild(text, &errors_);
  // DeleteData(2, 3) removes characters 2 to 4. An offset up to 2 stays, one inside the removed
  // run falls back to 2 (4 becomes 2), and one past it drops by the removed length (7 becomes 4).
  struct Case {
    int32_t before;
    int32_t after;
  } removal[] = {{4, 2}, {7, 4}, {2, 2}, {1, 1}};
  for (const Case& c : removal) {
    text->SetData(Str("0123456789"));
    // Made after the text is restored, so SetData cannot move the boundary under test.
    Range* range = NewRange();
    range->start().Set(text, c.before);
    range->end().Set(text, c.before);
    text->DeleteData(2, 3, &errors_);
    EXPECT_EQ(range->start().Offset(), c.after) << c.before;
    range->Detach();
  }

  text->SetData(Str("0123456789"));
  Range* split = NewRange();
  split->SetStart(text, 7);
  split->SetEnd(parent, 1);
  // The split leaves 0123 in text and puts 456789 in rest. Offset 7 becomes 7 - 4 = 3 in rest, and
  // the end, which stood directly after text, must now stand after rest.
  Text* rest = text->SplitText(4, &errors_);
  EXPECT_EQ(split->start().container(), rest);
  EXPECT_EQ(split->start().Offset(), 3);
  EXPECT_EQ(split->end().child_before(), rest);
  EXPECT_EQ(split->end().Offset(), 2);

  Range* before_rest = NewRange();
  before_rest->SetStart(parent, 1);  // just before the node that merges away
  before_rest->SetEnd(parent, 1);
  // Joining rest back into text adds the 4 characters before it to a boundary inside rest (3 + 4 =
  // 7). A boundary between the two nodes becomes offset 4 in text, the point where they met.
  parent->Normalize();
  EXPECT_EQ(split->start().container(), text);
  EXPECT_EQ(split->start().Offset(), 7);
  EXPECT_EQ(split->end().container(), parent);  // after the merged node: one child less
  EXPECT_EQ(split->end().Offset(), 1);
  EXPECT_EQ(before_rest->start().container(), text);
  EXPECT_EQ(before_rest->start().Offset(), 4);

  // Two characters inserted ahead of offset 7 push it to 9.
  text->InsertData(1, Str("ab"), &errors_);
  EXPECT_EQ(split->start().Offset(), 9);
}

TEST_F(LiveRangeTest, ARangeFollowsItsStartIntoAnotherDocument) {
  // The subtree is not inserted in the document, yet the range is registered there. Adoption must
  // move that registration too, so the old document's set empties and the new one's holds one
  // range.
  Element* detached = NewElement("div");
  detached->AppendChild(NewElement("span"), &errors_);
  Range* range = NewRange();
  range->start().Set(detached->firstChild(), 0);
  range->end().Set(detached->firstChild(), 0);
  GcRootHandle<Document> other(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  other->AdoptNode(detached, &errors_);
  EXPECT_EQ(range->owner_document(), other.Get());
  EXPECT_EQ(document()->live_ranges().size(), 0u);
  EXPECT_EQ(other->live_ranges().size(), 1u);
}

// Every boundary check in one table: the code and the message the record-only error state keeps.
TEST_F(LiveRangeTest, BoundaryChecksReportTheirCodesAndMessages) {
  // Two spans and the text give the parent three children, so 3 is its last valid offset, just as
  // it is for the three characters of the text.
  Element* parent = ParentWithChildren(2);
  Text* text = NewText("abc");
  parent->AppendChild(text, &errors_);
  Node* comment = NewComment("xy");
  struct Case {
    const char* what;
    Node* node;
    uint32_t offset;
    int32_t code;
    const char* message;
  };
  // The 2^31 row is one past the largest int32_t: an offset narrowed to a signed type before the
  // check would turn negative. The message must show the unsigned number.
  const Case cases[] = {
      {"text at its length", text, 3, kNoError, ""},
      {"text past its length", text, 4, kIndexSizeErrorCode,
       "The offset (4) is larger than the node's length (3)."},
      {"comment past its length", comment, 3, kIndexSizeErrorCode,
       "The offset (3) is larger than the node's length (2)."},
      {"element at its child count", parent, 3, kNoError, ""},
      {"element past its children", parent, 4, kIndexSizeErrorCode,
       "There is no child at offset 4."},
      {"element at 2^31", parent, 2147483648u, kIndexSizeErrorCode,
       "There is no child at offset 2147483648."},
      {"null node", nullptr, 0, kTypeErrorCode, "The node given is null."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new range and error state per row keep the start at the document until the call and stop a
    // code from carrying over.
    Range* range = NewRange();
    BindingErrorState errors;
    range->SetStart(c.node, c.offset, &errors);
    EXPECT_EQ(errors.code(), c.code);
    EXPECT_EQ(Utf8(errors.message()), c.message);
    // A failed check leaves the boundary where it was.
    if (c.code != kNoError) {
      EXPECT_EQ(range->start().container(), document());
    }
  }
}

// Selecting an element's contents stores its last child and leaves the count to the first reader.
TEST_F(LiveRangeTest, SelectingContentsCountsChildrenOnlyWhenAsked) {
  Element* parent = ParentWithChildren(3);
  Range* range = NewRange();
  range->SelectNodeContents(parent);
  EXPECT_EQ(range->end().child_before(), parent->lastChild());
  EXPECT_EQ(range->end().raw_offset(), -1);
  EXPECT_EQ(range->end().Offset(), 3);
  EXPECT_EQ(range->start().Offset(), 0);
  BindingErrorState errors;
  // The new element has no parent and so no position that could be selected around it; the call
  // must fail and leave the end as it was.
  range->SelectNode(NewElement("b"), &errors);
  EXPECT_EQ(errors.code(), kInvalidNodeTypeErrorCode);
  EXPECT_EQ(range->end().Offset(), 3);
}

// Counts BoundariesChanged calls and ignores the other hooks. The constructor installs the object
// and keeps the hooks it replaced, and the destructor puts those back, so nested instances must be
// destroyed in reverse order.
class RecordingRangeHooks final : public RangeEditingHooks {
 public:
  RecordingRangeHooks() : previous_(SetRangeEditingHooks(this)) {}
  ~RecordingRangeHooks() override { SetRangeEditingHooks(previous_); }
  void Expand(Range&, const RefString&) override {}
  void BoundariesChanged(Range&, Document*) override { ++changes; }
  void SyncSelection(Range&) override {}
  RefString PlainText(Range&, uint16_t) override { return RefString(); }
  int changes = 0;

 private:
  RangeEditingHooks* previous_;
};

// Each operation closes one outermost scope, however many boundaries it moves.
TEST_F(LiveRangeTest, EveryBoundaryOperationEndsOneOutermostChange) {
  Element* parent = ParentWithChildren(3);
  Range* range = NewRange();
  // Installed after the tree and the range are built, so the count starts with the first operation
  // below.
  RecordingRangeHooks hooks;
  BindingErrorState errors;
  range->SetStart(parent, 2, &errors);  // collapses the end onto the start in a nested scope
  EXPECT_EQ(hooks.changes, 1);
  range->SelectNode(parent->firstChild(), &errors);
  EXPECT_EQ(hooks.changes, 2);
  // Two operations run before the next check, which takes the count from 2 to 4.
  range->SelectNodeContents(parent, &errors);
  range->Collapse(true);
  EXPECT_EQ(hooks.changes, 4);
  range->SetEnd(parent, 9, &errors);  // fails, yet its scope closes
  EXPECT_EQ(errors.code(), kIndexSizeErrorCode);
  EXPECT_EQ(hooks.changes, 5);
  EXPECT_EQ(RangeMutationScope::Depth(), 0u);
}

}  // namespace
}  // namespace engine
