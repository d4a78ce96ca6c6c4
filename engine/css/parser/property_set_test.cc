/*
 * Fills property sets from ready entries, from the text of one property and from whole declaration
 * lists, then checks what was stored. DumpPropertySet writes the entries in stored order, so the
 * expected strings pin down position as well as value and importance.
 */
#include "engine/css/values/property_set.h"

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Packs the id and the importance bit into the metadata word. The inherited bit, which
// ParseAndSetProperty adds for inherited properties, is left out here.
PropertySetEntry Entry(int32_t id, const StyleValue* value, bool important = false) {
  return PropertySetEntry{static_cast<uint32_t>(id) | (important ? kMetadataImportant : 0u), value};
}

TEST(PropertySetTest, AnEqualValueAndImportanceReportNoChange) {
  StyleValuePool& pool = StyleValuePool::Instance();
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  EXPECT_TRUE(set->SetEntry(Entry(kPropertyWidth, pool.CreateNumeric(10, kUnitPixels))));
  EXPECT_TRUE(set->SetEntry(Entry(kPropertyColor, pool.GetIdentifierStyleValue(kKeywordRed))));
  EXPECT_FALSE(set->SetEntry(Entry(kPropertyWidth, pool.CreateNumeric(10, kUnitPixels))));
  // This value is made outside the pool, so the set has to compare contents, not pointers, to
  // report no change.
  EXPECT_FALSE(
      set->SetEntry(Entry(kPropertyWidth, MakeStyleValue<NumericStyleValue>(10.0, kUnitPixels))));
  // Changing only the importance is a change and keeps the entry's place.
  EXPECT_TRUE(set->SetEntry(Entry(kPropertyWidth, pool.CreateNumeric(10, kUnitPixels), true)));
  EXPECT_EQ(set->entry(0).id(), kPropertyWidth);
  EXPECT_TRUE(set->IsImportant(kPropertyWidth));
}

TEST(PropertySetTest, AShorthandReplacesItsLonghands) {
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  // The result carries two answers: bit 0 says the text parsed, 0x100 says the set changed. A new
  // entry gives both, 0x101.
  EXPECT_EQ(set->ParseAndSetProperty(kPropertyMarginTop, StyleText("1px"), false, nullptr), 0x101u);
  EXPECT_EQ(set->ParseAndSetProperty(kPropertyColor, StyleText("red"), false, nullptr), 0x101u);
  EXPECT_EQ(set->ParseAndSetProperty(kPropertyMargin, StyleText("2px"), true, nullptr), 0x101u);
  // Parsed entries are stored one by one: an existing longhand keeps its place.
  EXPECT_EQ(DumpPropertySet(*set),
            "margin-top !important = 2px\ncolor = red\nmargin-right !important = 2px\n"
            "margin-bottom !important = 2px\nmargin-left !important = 2px\n");
  // Setting the shorthand as a whole removes its longhands and appends them in list order.
  EXPECT_TRUE(set->SetExpandingShorthand(
      kPropertyMargin, StyleValuePool::Instance().CreateNumeric(3, kUnitPixels), false));
  // The margins now follow color because the old four entries were removed first, and they have
  // lost the importance that the parsed 2px gave them.
  EXPECT_EQ(DumpPropertySet(*set),
            "color = red\nmargin-top = 3px\nmargin-right = 3px\nmargin-bottom = 3px\n"
            "margin-left = 3px\n");
  EXPECT_FALSE(set->IsImportant(kPropertyMargin));
  // Parsed but equal to the stored red, so only bit 0 is set.
  EXPECT_EQ(set->ParseAndSetProperty(kPropertyColor, StyleText("red"), false, nullptr), 0x1u);
  // Text that does not parse returns 0 and leaves the stored red in place, as the later dump
  // shows.
  EXPECT_EQ(set->ParseAndSetProperty(kPropertyColor, StyleText("nonsense"), false, nullptr), 0u);
  EXPECT_EQ(set->ParseAndSetProperty(kPropertyColor, StyleText(""), false, nullptr), 0u);
  RefString text;
  // Removing a shorthand takes out its four longhands; the set holds no entry for margin itself.
  EXPECT_TRUE(set->RemoveProperty(kPropertyMargin, &text));
  EXPECT_EQ(DumpPropertySet(*set), "color = red\n");
  // No padding longhand was ever stored, so there is nothing to remove and the answer is false.
  EXPECT_FALSE(set->RemoveProperty(kPropertyPadding, &text));
}

TEST(PropertySetTest, TheFifthEntryLeavesInlineStorage) {
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  StyleValuePool& pool = StyleValuePool::Instance();
  // Relies on the four margin longhands having consecutive ids, with bottom first and top last. A
  // change in the id order would alter how many entries the loop adds.
  for (int32_t id = kPropertyMarginBottom; id <= kPropertyMarginTop; ++id) {
    (void)set->SetEntry(Entry(id, pool.CreateNumeric(1, kUnitPixels)));
  }
  EXPECT_TRUE(set->IsOnInlineStorage());
  (void)set->SetEntry(Entry(kPropertyColor, pool.GetIdentifierStyleValue(kKeywordRed)));
  EXPECT_FALSE(set->IsOnInlineStorage());
  EXPECT_EQ(set->count(), 5u);
}

TEST(PropertySetTest, ImmutableSetsFindTheLaterDuplicateAndCopySubsetsDropImportance) {
  StyleValuePool& pool = StyleValuePool::Instance();
  PropertySetEntry entries[] = {Entry(kPropertyWidth, pool.CreateNumeric(1, kUnitPixels), true),
                                Entry(kPropertyWidth, pool.CreateNumeric(2, kUnitPixels), true)};
  ImmutablePropertySet* set = ImmutablePropertySet::Create(entries, 2, kStandardParserMode);
  // Both entries are kept at creation, and the lookup returns the later one, index 1.
  EXPECT_EQ(set->FindIndex(kPropertyWidth), 1);
  int32_t ids[] = {kPropertyWidth, kPropertyHeight};
  MutablePropertySet* subset = set->CopySubset(ids, 2);
  // The set has no height, so that id is skipped and adds no empty entry.
  ASSERT_EQ(subset->count(), 1u);
  EXPECT_FALSE(subset->entry(0).important());
}

TEST(PropertySetTest, DeclarationListsKeepTheLastAndImportantDeclarations) {
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  EXPECT_TRUE(set->ParseDeclarationList(
      StyleText("color: red !important; width: 1px; color: blue; width: 2px; --a: 1; --b: 2"),
      nullptr));
  // An important declaration beats a later normal one, so blue is dropped, while 2px replaces 1px
  // as the later of two equals in importance. Normal entries come first and important ones last,
  // which puts color at the end although it was declared first.
  EXPECT_EQ(DumpPropertySet(*set), "width = 2px\n--a = 1\n--b = 2\ncolor !important = red\n");
}

// Entries the other set holds with an equal value go, whatever their importance; different
// values, and properties the other set lacks, stay. A run of removals skips no entry.
TEST(PropertySetTest, RemovingEquivalentPropertiesKeepsOnlyWhatDiffers) {
  struct Case {
    const char* set;
    const char* other;
    const char* left;
  } cases[] = {
      {"color: red; width: 1px", "color: red", "width = 1px\n"},
      {"color: red; width: 1px; height: 2px", "color: red; width: 1px; height: 3px",
       "height = 2px\n"},
      {"color: red !important", "color: red", ""},
      {"color: red", "color: blue; width: 1px", "color = red\n"},
      {"--a: 1; color: red", "--a: 1; color: red", ""},
      {"--a: 1; --b: 2", "--b: 1; --a: 2", "--a = 1\n--b = 2\n"},
  };
  // Both sets are built afresh for each row, because the removal changes the first one in place.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " | " + c.other);
    MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
    MutablePropertySet* other = MutablePropertySet::Create(kStandardParserMode);
    ASSERT_TRUE(set->ParseDeclarationList(StyleText(c.set), nullptr));
    ASSERT_TRUE(other->ParseDeclarationList(StyleText(c.other), nullptr));
    // In the second row color and width are adjacent and both go, while height stays because 2px
    // differs from 3px. Custom properties are matched by name, not by position: in the last row
    // --a is compared with the other set's --a, 1 against 2, and stays.
    set->RemoveEquivalentProperties(*other);
    EXPECT_EQ(DumpPropertySet(*set), c.left);
  }
}

}  // namespace
}  // namespace engine
