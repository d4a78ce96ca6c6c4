/*
 * Checks how recorded entry counts become author scopes, and how the cacheable flag and the hash
 * react to what is appended. The property sets are parsed from short declaration texts, but the
 * list handles them only as pointers.
 */
#include "engine/css/resolver/matched_declaration_list.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

MutablePropertySet* Set(const char* text) {
  MutablePropertySet* set = MutablePropertySet::Create(0);
  set->ParseDeclarationList(StyleText(text), nullptr);
  return set;
}

TEST(MatchedDeclarationListTest, AuthorScopesFollowTheBoundariesAndEmptyScopesLeaveNone) {
  MatchedDeclarationList list;
  MutablePropertySet* a = Set("color: red");
  MutablePropertySet* b = Set("color: blue");
  list.Append(a, kLinkMatchAll, kAllowedAllProperties);
  list.SetAuthorStartIndex();
  // The count is 1 and so is the author start, so nothing is recorded.
  list.AddOriginBoundary();  // an empty first scope: no boundary
  EXPECT_EQ(list.boundary_count(), 0u);
  list.Append(b, kLinkMatchAll, kAllowedAllProperties);
  list.AddOriginBoundary();
  // The count is still 2, equal to the boundary just recorded.
  list.AddOriginBoundary();  // closing again records nothing
  list.Append(a, kLinkMatchVisited, kAllowedFirstLineProperties);
  list.Append(b, kLinkMatchUnvisited, kAllowedAllProperties);
  list.AddOriginBoundary();
  EXPECT_EQ(list.author_start_index(), 1u);
  ASSERT_EQ(list.boundary_count(), 2u);
  EXPECT_EQ(list.boundary(0), 2u);
  EXPECT_EQ(list.boundary(1), 4u);
  ASSERT_EQ(list.AuthorScopeCount(), 2u);
  EXPECT_EQ(list.AuthorScope(0).begin, 1u);
  EXPECT_EQ(list.AuthorScope(0).end, 2u);
  EXPECT_EQ(list.AuthorScope(1).begin, 2u);
  EXPECT_EQ(list.AuthorScope(1).end, 4u);
  EXPECT_EQ(list.entry(2).link_match_kind(), kLinkMatchVisited);
  EXPECT_EQ(list.entry(2).allowed_kind(), kAllowedFirstLineProperties);
  // An author entry after the last boundary is a scope of its own.
  list.Append(a, kLinkMatchAll, kAllowedAllProperties);
  EXPECT_EQ(list.AuthorScopeCount(), 3u);
  // The open tail runs from boundary 4 to the new size 5.
  EXPECT_EQ(list.AuthorScope(2).begin, 4u);
}

TEST(MatchedDeclarationListTest, AnUncacheableAdditionMarksTheListAndHashIgnoresAllowedKinds) {
  MutablePropertySet* a = Set("color: red");
  MatchedDeclarationList one, two, three;
  one.AddDeclarations(a, true);
  EXPECT_TRUE(one.is_cacheable());
  one.AddDeclarations(a, false);
  EXPECT_FALSE(one.is_cacheable());
  one.Clear();
  // Clear resets the flag as well as the entries, so this list can serve again for the hash checks
  // below.
  EXPECT_TRUE(one.is_cacheable());
  EXPECT_EQ(one.size(), 0u);
  one.Append(a, kLinkMatchAll, kAllowedAllProperties);
  two.Append(a, kLinkMatchAll, kAllowedCueProperties);
  three.Append(a, kLinkMatchVisited, kAllowedAllProperties);
  EXPECT_EQ(one.Hash(), two.Hash());
  // Kinds 3 and 2 go into the last mixing step, which maps different inputs to different outputs;
  // only the replacement of the reserved values by 1 could make the two hashes meet.
  EXPECT_NE(one.Hash(), three.Hash());
  one.Append(nullptr, kLinkMatchAll, kAllowedAllProperties);
  EXPECT_EQ(one.size(), 1u);
}

}  // namespace
}  // namespace engine
