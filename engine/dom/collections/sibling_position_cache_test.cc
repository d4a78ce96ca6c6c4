/*
 * Compares position queries made with and without an installed cache, and pins down when a record
 * appears. The fixture puts text nodes between the elements, so counting nodes instead of elements
 * would give wrong numbers. The trees are complete before a Scope is opened, because a record does
 * not follow later changes.
 */
#include "engine/dom/collections/sibling_position_cache.h"

#include <vector>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

class SiblingPositionCacheTest : public DomTest {
 protected:
  // A parent with `count` element children, a text node between every two of them.
  std::vector<Element*> Children(int count) {
    // The element at index i of the result has position i + 1, which the checks rely on.
    parent_ = NewElement("div");
    document()->AppendChild(parent_, &errors_);
    std::vector<Element*> children;
    for (int i = 0; i < count; ++i) {
      if (i > 0) parent_->AppendChild(NewText("t"), &errors_);
      children.push_back(static_cast<Element*>(parent_->AppendChild(NewElement("p"), &errors_)));
    }
    return children;
  }

  Element* parent_ = nullptr;
};

TEST_F(SiblingPositionCacheTest, ThePositionPastThirtyTwoRecordsTheParent) {
  std::vector<Element*> children = Children(40);
  SiblingPositionCache::Scope scope(*document());
  SiblingPositionCache* cache = document()->sibling_position_cache();
  ASSERT_NE(cache, nullptr);
  // The order matters: position 32 is asked for first and must leave no record, then position 33
  // builds it.
  EXPECT_EQ(SiblingPositionCache::PositionAmongSiblings(*children[31]), 32u);
  EXPECT_EQ(cache->RecordOfParent(*parent_), nullptr);
  EXPECT_EQ(SiblingPositionCache::PositionAmongSiblings(*children[32]), 33u);
  const SiblingPositionRecord* record = cache->RecordOfParent(*parent_);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->count(), 40u);
  // Every third element is recorded, text nodes never count.
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record->IsRecorded(*children[i]), (i + 1) % 3 == 0);
  }
  // The record exists by now and answers these queries. The rows cover positions 1 and 2, which
  // have no recorded element before them, recorded positions such as 3 and 33, and the last child.
  // From the end, position 33 of 40 is 41 - 33 = 8.
  struct Case {
    int index;
    uint32_t position;
  } cases[] = {{0, 1}, {1, 2}, {2, 3}, {31, 32}, {32, 33}, {33, 34}, {39, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(SiblingPositionCache::PositionAmongSiblings(*children[c.index]), c.position);
    EXPECT_EQ(SiblingPositionCache::PositionFromEnd(*children[c.index]), 41 - c.position);
  }
}

TEST_F(SiblingPositionCacheTest, WithoutAnInstalledCacheEveryQueryCounts) {
  std::vector<Element*> children = Children(40);
  EXPECT_EQ(document()->sibling_position_cache(), nullptr);
  EXPECT_EQ(SiblingPositionCache::PositionAmongSiblings(*children[35]), 36u);
  EXPECT_EQ(SiblingPositionCache::PositionFromEnd(*children[39]), 1u);
  // This element does have a parent, the document, so its position comes from a count that finds
  // no earlier element.
  EXPECT_EQ(SiblingPositionCache::PositionAmongSiblings(*parent_), 1u);
  {
    SiblingPositionCache::Scope scope(*document());
    EXPECT_NE(document()->sibling_position_cache(), nullptr);
  }
  EXPECT_EQ(document()->sibling_position_cache(), nullptr);
}

// Elements of one type share local name and namespace; prefixes do not separate them, with or
// without a record (a record would once have counted by the prefixed name).
TEST_F(SiblingPositionCacheTest, OfTypePositionsIgnorePrefixesWithAndWithoutRecords) {
  Element* parent = NewElement("div");
  document()->AppendChild(parent, &errors_);
  std::vector<Element*> children;
  RefString ns = Str("urn:k");
  for (int i = 0; i < 45; ++i) {
    // Remainders 0 and 1 share the local name item under different prefixes, which gives 30
    // elements of that type and 15 of the other.
    const char* name = i % 3 == 0 ? "a:item" : (i % 3 == 1 ? "b:item" : "other");
    Element* child = document()->CreateElementNS(ns, Str(name), &errors_);
    ASSERT_NE(child, nullptr);
    children.push_back(static_cast<Element*>(parent->AppendChild(child, &errors_)));
  }
  // A reference count over the vector: the element itself is the initial 1, and from_end picks the
  // side to compare.
  auto expected = [&](int index, bool from_end) {
    uint32_t count = 1;
    for (int i = 0; i < 45; ++i) {
      bool counted = from_end ? i > index : i < index;
      if (counted && SiblingPositionCache::SameType(*children[i], *children[index])) ++count;
    }
    return count;
  };
  // Filled while no cache is installed, so these values come from plain walks and can be held
  // against the recorded ones.
  std::vector<uint32_t> plain_front, plain_back;
  for (int i = 0; i < 45; ++i) {
    plain_front.push_back(SiblingPositionCache::PositionAmongSameType(*children[i]));
    plain_back.push_back(SiblingPositionCache::PositionFromEndAmongSameType(*children[i]));
    EXPECT_EQ(plain_front.back(), expected(i, false));
    EXPECT_EQ(plain_back.back(), expected(i, true));
  }
  SiblingPositionCache::Scope scope(*document());
  SiblingPositionCache* cache = document()->sibling_position_cache();
  // Walking 44 siblings (of any type) builds the records for the element's type.
  SiblingPositionCache::PositionAmongSameType(*children[44]);
  // Child 44 is of type other and child 0 of type item, so the two calls build one record each.
  // Child 44 is only at position 15 within its type; the length of the walk, not the position,
  // causes the record.
  SiblingPositionCache::PositionFromEndAmongSameType(*children[0]);
  ASSERT_NE(cache->FindSameTypeRecord(*children[1]), nullptr);
  // Children 0 and 1 differ in prefix alone and must share one record.
  EXPECT_EQ(cache->FindSameTypeRecord(*children[0]), cache->FindSameTypeRecord(*children[1]));
  for (int i = 0; i < 45; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SiblingPositionCache::PositionAmongSameType(*children[i]), plain_front[i]);
    EXPECT_EQ(SiblingPositionCache::PositionFromEndAmongSameType(*children[i]), plain_back[i]);
  }
}

}  // namespace
}  // namespace engine
