/*
 * Tests the way from script name to property id and the enumerated name list. Table-driven cases
 * run each name through both the plain and the memoised lookup, and further tests cover the prefix
 * rule, custom properties and the growth of the memo. The memo and the list are shared by the
 * whole process, so the tests compare sizes before and after or count enabled ids afresh rather
 * than assume an empty start.
 */
#include "engine/css/properties/script_property_names.h"

#include <gtest/gtest.h>

#include <string.h>

#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"

namespace engine {
namespace {

RefString Text(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

// Keeps the alias bit, unlike PropertyIdFromString, so an expected id can be compared directly
// with what the script lookup returns.
int32_t IdOf(const char* css_name) {
  return StylePropertyIdFromName(css_name, static_cast<uint32_t>(strlen(css_name)));
}

TEST(ScriptPropertyNamesTest, ScriptNamesResolveToTheirProperties) {
  struct Case {
    const char* script_name;
    const char* css_name;  // nullptr: no property
  } cases[] = {
      {"backgroundColor", "background-color"},
      {"background-color", "background-color"},
      {"color", "color"},
      {"webkitTextOrientation", "-webkit-text-orientation"},
      {"WebkitTextOrientation", "-webkit-text-orientation"},
      {"webkitAnimationDelay", "-webkit-animation-delay"},  // an alias keeps its alias bit
      {"cssFloat", "float"},
      {"BackgroundColor", nullptr},   // upper-case start without the vendor prefix
      {"background-Color", nullptr},  // '-' mixed with upper case
      {"webkit", nullptr},            // the prefix alone
      {"webkittextOrientation", nullptr},
      {"noSuchProperty", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script_name);
    int32_t expected = c.css_name != nullptr ? IdOf(c.css_name) : 0;
    if (c.css_name != nullptr) {
      // Without this, a CSS name that the table does not know would give an expected id of 0, and
      // a failed lookup would pass as correct.
      ASSERT_NE(expected, 0);
    }
    EXPECT_EQ(ScriptNameToPropertyId(Text(c.script_name)), expected);
    EXPECT_EQ(CachedScriptNameToPropertyId(Text(c.script_name)), expected);
  }
  // Confirms that the alias case above really exercises an alias id and not a plain property.
  EXPECT_NE(IdOf("-webkit-animation-delay") & kPropertyIdAliasBit, 0);
}

TEST(ScriptPropertyNamesTest, VendorPrefixNeedsAnUpperCaseLetterAfterIt) {
  EXPECT_TRUE(HasVendorPrefixedScriptName(Text("webkitX")));
  EXPECT_TRUE(HasVendorPrefixedScriptName(Text("WebkitX")));
  EXPECT_FALSE(HasVendorPrefixedScriptName(Text("webkit")));
  EXPECT_FALSE(HasVendorPrefixedScriptName(Text("webkitx")));
  // Only the first letter of the prefix may be in either case; the other five must match exactly.
  EXPECT_FALSE(HasVendorPrefixedScriptName(Text("wEbkitX")));
  // Shorter than the prefix, so it has to be refused before its letters are compared.
  EXPECT_FALSE(HasVendorPrefixedScriptName(Text("web")));
}

TEST(ScriptPropertyNamesTest, CustomPropertiesAreNoNamedProperties) {
  EXPECT_EQ(ScriptNameToPropertyId(Text("--accent")), kPropertyVariable);
  EXPECT_EQ(CachedScriptNameToPropertyId(Text("--accent")), 0);
}

TEST(ScriptPropertyNamesTest, UnknownNamesDoNotGrowTheMemo) {
  // Resolves one real name first, so that it is already counted in the size taken next and asking
  // for it again at the end must not add an entry.
  CachedScriptNameToPropertyId(Text("marginTop"));
  uint32_t before = ScriptNameMemoSize();
  for (int i = 0; i < 100; ++i) {
    std::string name = "unknownName" + std::to_string(i);
    EXPECT_EQ(CachedScriptNameToPropertyId(Text(name.c_str())), 0);
  }
  EXPECT_EQ(ScriptNameMemoSize(), before);
  EXPECT_EQ(CachedScriptNameToPropertyId(Text("marginTop")), IdOf("margin-top"));
  EXPECT_EQ(ScriptNameMemoSize(), before);
}

TEST(ScriptPropertyNamesTest, EnumeratedNamesAreEnabledAndSortedByCodeUnit) {
  const std::vector<RefString>& names = DeclarationPropertyScriptNames();
  uint32_t enabled = 0;
  for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
    enabled += IsPropertyEnabled(id) ? 1 : 0;
  }
  // The list keeps the switches of its first use while the count is taken now, so this holds only
  // if no test leaves a switch changed.
  ASSERT_EQ(names.size(), enabled);
  auto text = [](const RefString& s) {
    std::u16string out;
    for (uint32_t i = 0; i < s.Length(); ++i) out.push_back(s[i]);
    return out;
  };
  // Strictly less, so two equal neighbours fail as well as two in the wrong order.
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(text(names[i - 1]), text(names[i]));
  bool has_margin_top = false;
  for (const RefString& name : names) has_margin_top |= name.EqualsCString("marginTop");
  EXPECT_TRUE(has_margin_top);
  // Built once: the same list on every call.
  EXPECT_EQ(&names, &DeclarationPropertyScriptNames());
}

// The last ids of the table (added after the rest) are listed like every other property, and the
// first and a middle one stay listed.
TEST(ScriptPropertyNamesTest, EnumerationReachesEveryPropertyId) {
  const std::vector<RefString>& names = DeclarationPropertyScriptNames();
  // A plain scan that does not depend on the sort order, so an ordering mistake cannot hide a name
  // that is present.
  auto listed = [&names](const char* script_name) {
    for (const RefString& name : names) {
      if (name.EqualsCString(script_name)) return true;
    }
    return false;
  };
  struct Case {
    const char* script_name;
    int32_t id;
  };
  const Case cases[] = {
      {"animationDelay", kPropertyAnimationDelay},
      {"widows", kPropertyWidows},
      {"accentColor", kPropertyAccentColor},
      {"colorScheme", kPropertyColorScheme},
      {"inset", kPropertyInset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script_name);
    // Stops early if a property is switched off, since its name would then be rightly absent from
    // the list.
    ASSERT_TRUE(IsPropertyEnabled(c.id));
    EXPECT_TRUE(PropertyScriptName(c.id).EqualsCString(c.script_name));
    EXPECT_TRUE(listed(c.script_name));
  }
  // Each enabled id appears once.
  for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
    if (!IsPropertyEnabled(id)) continue;
    RefString script_name = PropertyScriptName(id);
    size_t count = 0;
    // Counts matches over the whole list, so two ids that share a script name would show up as 2
    // rather than 1.
    for (const RefString& name : names) count += name == script_name ? 1 : 0;
    EXPECT_EQ(count, 1u) << id;
  }
}

}  // namespace
}  // namespace engine
