/*
 * Exercises the registry through its public methods: name checking and lower-casing, flag updates,
 * and the separation between kinds. Each test builds its own SchemeRegistry instead of using
 * Get(), so no names carry over from one test to the next.
 */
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
  // "1abc" and "-abc" fail on their first character, the ones with a space, colon or slash on
  // their second, and the accented letter because its bytes lie outside ASCII.
  for (const char* bad : {"", "1abc", "-abc", "a b", "a:b", "a/b", "é"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(registry.AddStandardScheme(bad));
    EXPECT_FALSE(registry.IsStandardScheme(bad));
  }
  // One entry proves both that the second spelling was merged and that the refused names left
  // nothing behind.
  EXPECT_EQ(registry.GetStandardSchemes(), std::vector<std::string>{"kiln-test+1.x"});
  EXPECT_TRUE(registry.AddSecureScheme("kiln-secure"));
  EXPECT_TRUE(registry.IsSecureScheme("Kiln-Secure"));
  EXPECT_FALSE(registry.IsStandardScheme("kiln-secure"));
}

TEST(SchemeRegistryTest, StandardSchemesKeepTheirLatestFlags) {
  SchemeRegistry registry;
  // The starting -1 shows that a failed lookup leaves the out parameter alone.
  int32_t flags = -1;
  EXPECT_FALSE(registry.IsStandardScheme("app", &flags));
  EXPECT_EQ(flags, -1);
  EXPECT_TRUE(registry.AddStandardScheme("app", 1));
  // The same scheme in another case replaces flags 1 with 3 and adds no second entry.
  EXPECT_TRUE(registry.AddStandardScheme("APP", 3));
  EXPECT_TRUE(registry.IsStandardScheme("app", &flags));
  EXPECT_EQ(flags, 3);
  EXPECT_EQ(registry.GetStandardSchemes(), std::vector<std::string>{"app"});
  EXPECT_TRUE(registry.AddFetchableScheme("app"));
  EXPECT_TRUE(registry.IsFetchableScheme("App"));
  EXPECT_FALSE(registry.AddFetchableScheme("a b"));
  registry.ClearForTesting();
  EXPECT_FALSE(registry.IsStandardScheme("app"));
  EXPECT_FALSE(registry.IsFetchableScheme("app"));
}

TEST(SchemeRegistryTest, EveryKindKeepsItsOwnNamesOnceInLowerCase) {
  SchemeRegistry registry;
  EXPECT_TRUE(registry.Add(SchemeKind::kCorsEnabled, "Notes"));
  EXPECT_TRUE(registry.Add(SchemeKind::kCorsEnabled, "notes"));
  EXPECT_TRUE(registry.Add(SchemeKind::kCorsEnabled, "a+b-c.d"));
  // The last name starts with three valid letters, so it is refused only at its fourth byte, which
  // shows that the whole name is checked.
  for (const char* bad : {"", "1abc", "a b", "a:b", "caf\xC3\xA9"}) {
    EXPECT_FALSE(registry.Add(SchemeKind::kCorsEnabled, bad)) << bad;
  }
  EXPECT_EQ(registry.List(SchemeKind::kCorsEnabled),
            (std::vector<std::string>{"notes", "a+b-c.d"}));
  EXPECT_TRUE(registry.Has(SchemeKind::kCorsEnabled, "NOTES"));
  // Adding a name to one kind must not make it visible under another, whether that kind is kept in
  // a list or in the standard table.
  EXPECT_FALSE(registry.Has(SchemeKind::kOpenableOutside, "notes"));
  EXPECT_FALSE(registry.Has(SchemeKind::kStandard, "notes"));
  // A standard scheme added by kind keeps the flags it was given.
  EXPECT_TRUE(registry.AddStandardScheme("app", 3));
  // Adding by kind returns true for the known scheme but must not reset its flags to 0, the value
  // a new one would get.
  EXPECT_TRUE(registry.Add(SchemeKind::kStandard, "app"));
  int32_t flags = 0;
  EXPECT_TRUE(registry.IsStandardScheme("app", &flags));
  EXPECT_EQ(flags, 3);
  EXPECT_TRUE(registry.Add(SchemeKind::kFetchAllowed, "app"));
  EXPECT_TRUE(registry.IsFetchableScheme("app"));
}

}  // namespace
}  // namespace runtime_base
