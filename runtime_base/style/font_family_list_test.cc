#include "runtime_base/style/font_family_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_base/style/style_groups.h"

namespace runtime_base {
namespace {

using Names = std::vector<std::string>;

TEST(FontFamilyListTest, CopiesShareTheChainAndOutliveTheOriginal) {
  FontFamilyList copy;
  const FontFamilyLink* shared = nullptr;
  {
    FontFamilyList families = FontFamilyList::FromNames({"Body Text", "Fallback", "serif"});
    EXPECT_EQ(families.Names(), (Names{"Body Text", "Fallback", "serif"}));
    copy = families;
    shared = families.next();
    EXPECT_EQ(copy.next(), shared);
    EXPECT_EQ(shared->count, 2);
    EXPECT_TRUE(copy == families);
  }
  // The original is gone: the copy's chain keeps its one remaining owner.
  EXPECT_EQ(copy.next()->count, 1);
  EXPECT_EQ(copy.Names(), (Names{"Body Text", "Fallback", "serif"}));
  // Assigning a list to itself keeps it.
  FontFamilyList& alias = copy;
  copy = alias;
  EXPECT_EQ(copy.Names(), (Names{"Body Text", "Fallback", "serif"}));
}

TEST(FontFamilyListTest, ReleasingStopsAtALinkThatIsStillShared) {
  FontFamilyList tail;
  {
    FontFamilyList families = FontFamilyList::FromNames({"a", "b", "c", "d"});
    // A list that shares the chain from "c" on, as the rest of link "b" does.
    tail = families.next()->list;
    EXPECT_EQ(tail.Names(), (Names{"b", "c", "d"}));
    EXPECT_EQ(tail.next()->count, 2);
  }
  // "b" went with the original; "c" and "d" stay with the tail.
  EXPECT_EQ(tail.next()->count, 1);
  EXPECT_EQ(tail.Names(), (Names{"b", "c", "d"}));
}

TEST(FontFamilyListTest, ALongChainIsReleasedWithoutDeepRecursion) {
  // Deep enough that releasing link by link through destructors would exhaust the stack.
  std::vector<std::string> names(1000000, "f");
  {
    FontFamilyList families = FontFamilyList::FromNames(names);
    FontFamilyList copy = families;
    EXPECT_EQ(copy.Names().size(), names.size());
  }
  FontFamilyList moved = FontFamilyList::FromNames(names);
  FontFamilyList target = FontFamilyList::FromNames({"x", "y"});
  target = std::move(moved);
  EXPECT_EQ(target.Names().size(), names.size());
  EXPECT_TRUE(moved.Names().empty());
}

TEST(FontFamilyListTest, DescriptionsCompareTheirFamilies) {
  FontSelectionSpec a;
  FontSelectionSpec b;
  EXPECT_TRUE(a == b);
  a.family_list = FontFamilyList::FromNames({"A", "serif"});
  EXPECT_FALSE(a == b);
  b.family_list = FontFamilyList::FromNames({"A", "serif"});
  EXPECT_TRUE(a == b);
  FontSelectionSpec c = a;
  EXPECT_EQ(c.family_list.next(), a.family_list.next());
  b.family_list = FontFamilyList::FromNames({"A", "sans-serif"});
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(FontFamilyList() == FontFamilyList::FromNames({}));
}

}  // namespace
}  // namespace runtime_base
