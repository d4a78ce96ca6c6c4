#include "runtime_base/url/scheme_registry.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(SchemeRegistryTest, RegistersValidNamesOncePerKindInLowerCase) {
  ResetSchemeRegistryForTesting();
  EXPECT_TRUE(RegisterScheme("Notes", SchemeKind::kSecure));
  EXPECT_TRUE(RegisterScheme("notes", SchemeKind::kSecure));
  EXPECT_TRUE(RegisterScheme("a+b-c.d", SchemeKind::kSecure));
  for (const char* bad : {"", "1abc", "a b", "a:b", "caf\xC3\xA9"}) {
    EXPECT_FALSE(RegisterScheme(bad, SchemeKind::kSecure)) << bad;
  }
  EXPECT_EQ(RegisteredSchemes(SchemeKind::kSecure), (std::vector<std::string>{"notes", "a+b-c.d"}));
  EXPECT_TRUE(IsSchemeRegistered("NOTES", SchemeKind::kSecure));
  EXPECT_FALSE(IsSchemeRegistered("notes", SchemeKind::kStandard));
  ResetSchemeRegistryForTesting();
  EXPECT_FALSE(IsSchemeRegistered("notes", SchemeKind::kSecure));
}

}  // namespace
}  // namespace runtime_base
