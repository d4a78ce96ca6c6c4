/*
 * Pins the property predicates to known answers: the animatable ids against a written-out list,
 * the enabled set against the live switches and its trap limits, and the name conversions against
 * sample names. The enabled set is built once per process, so its test compares answers with each
 * other or with a value read earlier, instead of expecting a fixed state for a given property.
 */
#include "engine/css/properties/property_predicates.h"

#include <set>
#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Turns a comma-separated list of ids and inclusive ranges into a set: "15,20-21" gives 15, 20 and
// 21. Each part must start with a number, since std::stoi throws on text that has none.
std::set<int32_t> Expand(const std::string& spec) {
  std::set<int32_t> ids;
  size_t start = 0;
  while (start < spec.size()) {
    size_t end = spec.find(',', start);
    if (end == std::string::npos) end = spec.size();
    std::string part = spec.substr(start, end - start);
    size_t dash = part.find('-');
    int32_t first = std::stoi(part.substr(0, dash));
    int32_t last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
    for (int32_t id = first; id <= last; ++id) ids.insert(id);
    start = end + 1;
  }
  return ids;
}

TEST(PropertyPredicatesTest, TheAnimatableSetIsExactlyTheListedIds) {
  std::set<int32_t> expected = Expand(
      "15,20-21,28,43,49-50,53-54,58-59,63-65,67,71,73-75,77,79,82,84,88-90,92,94-95,102,"
      "104-105,110,112,114,116,118,125-127,131-132,134,136,139-140,143-144,166,175-178,181,"
      "185-188,197,199,202,204,209,211-212,214-218,220,222-223,225,232-235,241-242,249,251-255,"
      "262-264,269-273,276-278,286,290,293,297,299,301,304,310-311,328,334,366,368-370,373,"
      "376-377,381,390-391,405,407-409,413-414,417,419-421,570,576-577,601-602,607,617,622,624,"
      "626,628,630,646,648,651-652,724,728-730,753-754,774-776,811,813,885,893");
  // Guards the list itself: a lost or repeated entry changes the size of the set, and the loop
  // below would otherwise blame the predicate for it.
  ASSERT_EQ(expected.size(), 157u);
  // Starts below the first id and runs on through the alias range, so ids that belong to no
  // property are checked to be not animatable as well.
  for (int32_t id = -1; id <= 931; ++id) {
    EXPECT_EQ(IsAnimatableProperty(id), expected.count(id) != 0) << id;
  }
}

TEST(PropertyPredicatesTest, TheEnabledSetIsTakenOnceAndAliasesFollowTheirProperty) {
  EnabledPropertySet::Build();
  EXPECT_TRUE(EnabledPropertySet::IsEnabled(kPropertyVariable));
  EXPECT_EQ(EnabledPropertySet::IsEnabled(0), IsStyleSwitchOn(StyleSwitch::kApplyRule));
  // Both ids are below 2, so both answers come from the same switch, whatever its setting.
  EXPECT_EQ(EnabledPropertySet::IsEnabled(-5), EnabledPropertySet::IsEnabled(1));
  for (int32_t id = 3; id <= kLastPropertyId; ++id) {
    EXPECT_EQ(EnabledPropertySet::IsEnabled(id | 0x200), EnabledPropertySet::IsEnabled(id)) << id;
  }
  // A switch changed after the build changes the parser's answer, never the set's.
  const int32_t kTextDecoration = 285;
  // Read before the switch is forced off, because the set may have been built with this property
  // either on or off.
  bool built = EnabledPropertySet::IsEnabled(kTextDecoration);
  {
    ScopedStyleSwitch off(StyleSwitch::kTextDecorationLevel3, false);
    EXPECT_FALSE(IsPropertyEnabled(kTextDecoration));
    EXPECT_EQ(EnabledPropertySet::IsEnabled(kTextDecoration), built);
  }
  // Id 425 maps to bit 422, one past the last valid bit, 421.
  EXPECT_DEATH(EnabledPropertySet::IsEnabled(kLastPropertyId + 1), "out of range");
  PropertyBitSet bits;
  // One bit per property: the last property's bit is the last one.
  const int32_t last = kLastPropertyId - kFirstPropertyId;
  ASSERT_EQ(PropertyBitSet::kBitCount, last + 1);
  bits.Set(last);
  EXPECT_TRUE(PropertyBitSet::Test(bits, last));
  EXPECT_FALSE(PropertyBitSet::Test(bits, last - 1));
  EXPECT_DEATH(PropertyBitSet::Test(bits, last + 1), "out of range");
}

std::string Text(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

TEST(PropertyPredicatesTest, NamesForScriptsAndSharedNameStrings) {
  EXPECT_EQ(Text(PropertyScriptName(kPropertyMarginTop)), "marginTop");
  EXPECT_EQ(Text(PropertyScriptName(515)), "webkitAnimationDelay");  // a leading hyphen
  EXPECT_EQ(Text(PropertyScriptName(kPropertyColor)), "color");
  const RefString& first = PropertyNameString(kPropertyMarginTop);
  EXPECT_EQ(Text(first), "margin-top");
  // Equal text would not prove sharing; the same record does.
  EXPECT_EQ(first.record(), PropertyNameString(kPropertyMarginTop).record());
  RefString alias;
  MakeRefString(&alias, "-webkit-animation-delay");
  // The alias resolves to 515, and clearing bit 0x200 leaves 3.
  EXPECT_EQ(PropertyIdFromString(alias), 3);
  RefString unknown;
  MakeRefString(&unknown, "no-such-property");
  EXPECT_EQ(PropertyIdFromString(unknown), 0);
}

}  // namespace
}  // namespace engine
