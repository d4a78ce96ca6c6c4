/*
 * Checks that generated identifiers pass the strict validator, carry the fixed digits and do not
 * repeat, and that the validators reject a wrong length, a misplaced hyphen and a wrong digit.
 */
#include "base/tasks/random_id_text.h"

#include <gtest/gtest.h>

#include <set>

namespace base {
namespace {

TEST(RandomIdTextTest, GeneratedTextsHaveTheVersionAndVariant) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = GenerateRandomIdText();
    ASSERT_TRUE(IsValidRandomIdTextLowerCase(id)) << id;
    // Index 14 opens the third group (8 + 1 + 4 + 1), and index 19 the fourth.
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(RandomIdTextTest, Validation) {
  const std::string good = "3f2a9c1e-7b4d-4e8a-9c3b-0d1e2f3a4b5c";
  EXPECT_TRUE(IsValidRandomIdText(good));
  EXPECT_FALSE(IsValidRandomIdText(good.substr(1)));                          // 35 characters
  EXPECT_FALSE(IsValidRandomIdText(good + "0"));                              // 37 characters
  // Still 36 characters long, so the hyphen's position alone causes the rejection.
  EXPECT_FALSE(IsValidRandomIdText("3f2a9c1e7-b4d-4e8a-9c3b-0d1e2f3a4b5c"));  // hyphen at 9
  EXPECT_FALSE(IsValidRandomIdText("3f2a9c1g-7b4d-4e8a-9c3b-0d1e2f3a4b5c"));
  const std::string upper = "3F2A9C1E-7B4D-4E8A-9C3B-0D1E2F3A4B5C";
  EXPECT_TRUE(IsValidRandomIdText(upper));
  EXPECT_FALSE(IsValidRandomIdTextLowerCase(upper));
}

}  // namespace
}  // namespace base
