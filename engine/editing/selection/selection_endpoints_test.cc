/*
 * Checks the numeric values of the combined option bits and the rule that records without a base
 * are equal.
 */
#include "engine/editing/selection/selection_endpoints.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(SelectionEndpointsTest, OptionCombinations) {
  EXPECT_EQ(SelectionOptions::Programmatic, 6u);
  EXPECT_EQ(SelectionOptions::User, 7u);
  EXPECT_EQ(SelectionOptions::ExtentMove, 0x17u);
}

TEST(SelectionEndpointsTest, NullBasesAreEqualWhateverTheRestHolds) {
  SelectionEndpoints a = SelectionEndpoints::MakeDefault();
  SelectionEndpoints b = SelectionEndpoints::MakeDefault();
  // These two fields would make records with real bases unequal, which shows that the null bases
  // decide first.
  b.affinity = 0;
  b.directional = 1;
  EXPECT_TRUE(SelectionEndpoints::Equals(a, b));
  EXPECT_EQ(a.KindOf(), kNoSelection);
}

}  // namespace
}  // namespace engine
