#include "runtime_base/url/scheme_registry.h"

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(SchemeRegistryTest, NamesAreKeptOnceLowerCaseAndBadOnesRefused) {
  SchemeRegistry registry;
  EXPECT_TRUE(registry.AddStandardScheme("Kiln-Test+1.x"));
  EXPECT_TRUE(registry.AddStandardScheme("kiln-test+1.x"));
  EXPECT_TRUE(registry.IsStandardScheme("KILN-TEST+1.X"));
  EXPECT_FALSE(registry.IsSecureScheme("kiln-test+1.x"));
  for (const char* bad : {"", "1abc", "-abc", "a b", "a:b", "a/b", "é"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(registry.AddStandardScheme(bad));
    EXPECT_FALSE(registry.IsStandardScheme(bad));
  }
  EXPECT_EQ(registry.GetStandardSchemes(), std::vector<std::string>{"kiln-test+1.x"});
  EXPECT_TRUE(registry.AddSecureScheme("kiln-secure"));
  EXPECT_TRUE(registry.IsSecureScheme("Kiln-Secure"));
  EXPECT_FALSE(registry.IsStandardScheme("kiln-secure"));
}

}  // namespace
}  // namespace runtime_base
