#include "engine/dom/collections/range.h"

#include <gtest/gtest.h>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

class LiveRangeTest : public DomTest {
 protected:
  // A div with `count` span children, in the document.
  Element* ParentWithChildren(int count) {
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
  Node* third = parent->firstChild()->nextSibling()->nextSibling();
  parent->RemoveChild(third, &errors_);
  EXPECT_EQ(range->end().container(), parent);
  EXPECT_EQ(range->end().Offset(), 2);
  EXPECT_EQ(range->end().child_before(), parent->firstChild()->nextSibling());
  EXPECT_EQ(range->start().Offset(), 0);

  // An offset to be recomputed keeps only the child pointer.
  range->end().Set(parent, 3);
  parent->AppendChild(NewElement("b"), &errors_);  // the stamp is stale now
  Node* last_before = range->end().child_before();
  parent->RemoveChild(last_before, &errors_);
  EXPECT_EQ(range->end().Offset(), 2);
}

TEST_F(LiveRangeTest, ABoundaryInsideARemovedSubtreeMovesBeforeIt) {
  Element* parent = ParentWithChildren(2);
  Element* second = static_cast<Element*>(parent->lastChild());
  second->AppendChild(NewText("inner"), &errors_);
  Range* range = NewRange();
  range->start().Set(second->firstChild(), 2);
  range->end().Set(parent->firstChild(), 0);
  parent->RemoveChild(second, &errors_);
  EXPECT_EQ(range->start().container(), parent);
  EXPECT_EQ(range->start().raw_offset(), -1);  // a previous sibling: recomputed when read
  EXPECT_EQ(range->start().Offset(), 1);
  parent->RemoveChild(parent->firstChild(), &errors_);
  EXPECT_EQ(range->end().container(), parent);
  EXPECT_EQ(range->end().Offset(), 0);

  Element* full = ParentWithChildren(3);
  Range* inside = NewRange();
  inside->SetStart(full->lastChild(), 0);
  inside->SetEnd(full, 3);
  full->RemoveChildren();
  EXPECT_EQ(inside->start().container(), full);
  EXPECT_EQ(inside->start().Offset(), 0);
  EXPECT_EQ(inside->end().Offset(), 0);
}

TEST_F(LiveRangeTest, TextRemovalSplitAndMergeMoveOffsets) {
  Element* parent = ParentWithChildren(0);
  Text* text = NewText("0123456789");
  parent->AppendChild(text, &errors_);
  struct Case {
    int32_t before;
    int32_t after;
  } removal[] = {{4, 2}, {7, 4}, {2, 2}, {1, 1}};
  for (const Case& c : removal) {
    text->SetData(Str("0123456789"));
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
  Text* rest = text->SplitText(4, &errors_);
  EXPECT_EQ(split->start().container(), rest);
  EXPECT_EQ(split->start().Offset(), 3);
  EXPECT_EQ(split->end().child_before(), rest);
  EXPECT_EQ(split->end().Offset(), 2);

  Range* before_rest = NewRange();
  before_rest->SetStart(parent, 1);  // just before the node that merges away
  before_rest->SetEnd(parent, 1);
  parent->Normalize();
  EXPECT_EQ(split->start().container(), text);
  EXPECT_EQ(split->start().Offset(), 7);
  EXPECT_EQ(split->end().container(), parent);  // after the merged node: one child less
  EXPECT_EQ(split->end().Offset(), 1);
  EXPECT_EQ(before_rest->start().container(), text);
  EXPECT_EQ(before_rest->start().Offset(), 4);

  text->InsertData(1, Str("ab"), &errors_);
  EXPECT_EQ(split->start().Offset(), 9);
}

TEST_F(LiveRangeTest, ARangeFollowsItsStartIntoAnotherDocument) {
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

}  // namespace
}  // namespace engine
