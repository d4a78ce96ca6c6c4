#include "engine/css/values/style_value_constructors.h"

#include <string.h>

#include <string>
#include <vector>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/css/values/token_sequence.h"
#include "gtest/gtest.h"
#include "runtime_base/heap/partitioned_allocator.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

RefString L(const char* text) {
  return RefString::Adopt(runtime_base::MakeStringRecord8(reinterpret_cast<const uint8_t*>(text),
                                                          static_cast<uint32_t>(strlen(text))));
}
std::string TextOf(const StyleValue* value) {
  RefString text = value->ToText();
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
  return out;
}

TEST(StyleValueConstructorsTest, EachValueCarriesItsClassAndNothingBelow) {
  StyleValuePool& pool = StyleValuePool::Instance();
  const StyleValue* a = pool.GetIdentifierStyleValue(kKeywordAuto);
  const StyleValue* b = pool.GetIdentifierStyleValue(kKeywordNone);
  InternedString tag("liga");
  TokenSequenceData* data = nullptr;
  struct Case {
    const StyleValue* value;
    StyleValueClass value_class;
  };
  const Case cases[] = {
      {CreateCounterValue(a, b, nullptr), StyleValueClass::kCounter},
      {CreateQuadValue(1, a, a, b, b), StyleValueClass::kQuad},
      {CreatePropertyIdValue(kPropertyWidth), StyleValueClass::kCustomIdent},
      {CreateStringValue(RefString()), StyleValueClass::kString},
      {CreateTaggedValue(a, 3, 4, true), StyleValueClass::kCursorImage},
      {CreateCubicBezierValue(0.25, 0.1, 0.25, 1), StyleValueClass::kCubicBezierTiming},
      {CreateStepsValue(4, 1), StyleValueClass::kStepsTiming},
      {CreateImageSliceValue(a, true), StyleValueClass::kImageSlice},
      {CreateFeatureValue(tag, 1), StyleValueClass::kFontFeature},
      {CreateVariationValue(tag, 1.5f), StyleValueClass::kFontVariation},
      {CreatePositionedPathValue(a, b, nullptr), StyleValueClass::kKeywordOffset},
      {CreateShadowValue(a, a, nullptr, nullptr, nullptr, b), StyleValueClass::kShadow},
      {CreateAreasValue(NamedGridAreaMap(), 0, 0), StyleValueClass::kGridTemplateAreas},
      {CreateCustomPropertyValue(InternedString("--x"), &data),
       StyleValueClass::kCustomPropertyDeclaration},
      {CreateLineNameList(), StyleValueClass::kGridLineNames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.value_class));
    EXPECT_EQ(c.value->value_class(), c.value_class);
    EXPECT_EQ(c.value->header() & 0xFFFF, static_cast<uint32_t>(c.value_class) << 10);
    EXPECT_TRUE(StyleValue::Equals(*c.value, *c.value) ||
                c.value_class == StyleValueClass::kCustomPropertyDeclaration);
  }
  EXPECT_EQ(To<CustomIdentStyleValue>(*cases[2].value).property(), kPropertyWidth);
  EXPECT_EQ(To<QuadStyleValue>(*cases[1].value).side(2), b);
}

TEST(StyleValueConstructorsTest, StringValueHoldsOneReference) {
  RefString text =
      RefString::Adopt(runtime_base::MakeStringRecord8(reinterpret_cast<const uint8_t*>("abc"), 3));
  int32_t before = text.record()->count;
  const StringStyleValue* value = CreateStringValue(text);
  EXPECT_EQ(text.record()->count, before + 1);
  EXPECT_EQ(value->text().record(), text.record());
}

// The custom property value takes the caller's reference of the token data.
TEST(StyleValueConstructorsTest, CustomPropertyValueTakesTheTokenReference) {
  TokenSequenceData* data = TokenSequenceData::Create(StyleTokenRange(nullptr, nullptr));
  TokenSequenceData* kept = data;
  const CustomPropertyDeclarationValue* value =
      CreateCustomPropertyValue(InternedString("--a"), &data);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(value->data(), kept);
  EXPECT_EQ(kept->count(), 1);
}

TEST(StyleValueConstructorsTest, CursorImageHotSpot) {
  const StyleValue* image = CreateStringValue(L("i"));
  const StyleValue* with_spot = CreateTaggedValue(image, 3, 4, true);
  EXPECT_EQ(TextOf(with_spot), "\"i\" 3 4");
  EXPECT_EQ(TextOf(CreateTaggedValue(image, 3, 4, false)), "\"i\"");
  EXPECT_TRUE(StyleValue::Equals(*with_spot, *CreateTaggedValue(image, 3, 4, true)));
  EXPECT_FALSE(StyleValue::Equals(*with_spot, *CreateTaggedValue(image, 3, 5, true)));
  EXPECT_FALSE(StyleValue::Equals(*with_spot, *CreateTaggedValue(image, 3, 4, false)));
  EXPECT_TRUE(StyleValue::Equals(*CreateTaggedValue(image, 1, 2, false),
                                 *CreateTaggedValue(image, 5, 6, false)));
}

// The areas value holds its own copy of the map it was made from.
TEST(StyleValueConstructorsTest, AreasValueCopiesItsMap) {
  auto* parsed = MakeStyleValue<GridTemplateAreasValue>();
  ASSERT_TRUE(parsed->AddRow(L("a a b")));
  ASSERT_TRUE(parsed->AddRow(L("a a .")));
  NamedGridAreaMap map;
  NamedGridAreaMap::Copy(&map, parsed->areas());
  const GridTemplateAreasValue* copy = CreateAreasValue(map, 2, 3);
  map.Add(L("c"), GridCellRect{});
  EXPECT_EQ(copy->areas().size(), 2u);
  EXPECT_TRUE(StyleValue::Equals(*copy, *parsed));
  EXPECT_EQ(TextOf(copy), TextOf(parsed));
  EXPECT_EQ(TextOf(copy), "\"a a b\" \"a a .\"");
  EXPECT_FALSE(StyleValue::Equals(*copy, *CreateAreasValue(parsed->areas(), 3, 3)));
}

// The text of a template with as many areas as cells, and areas reaching past the template.
TEST(StyleValueConstructorsTest, AreasTextOfALargeTemplateAndOfAreasPastItsEdge) {
  constexpr int kSide = 400;  // 160,000 one-cell areas
  auto* large = MakeStyleValue<GridTemplateAreasValue>();
  std::string first_row;
  for (int row = 0; row < kSide; ++row) {
    std::string text;
    for (int column = 0; column < kSide; ++column) {
      if (column != 0) text += ' ';
      text += "n" + std::to_string(row) + "_" + std::to_string(column);
    }
    if (row == 0) first_row = text;
    ASSERT_TRUE(large->AddRow(L(text.c_str())));
  }
  std::string text = TextOf(large);
  EXPECT_EQ(text.substr(0, first_row.size() + 2), "\"" + first_row + "\"");
  EXPECT_EQ(text.substr(text.size() - 10), " n399_399\"");

  NamedGridAreaMap map;
  map.Add(L("wide"), GridCellRect{GridSpan{0, 5}, GridSpan{0, 3}});
  map.Add(L("gone"), GridCellRect{GridSpan{7, 9}, GridSpan{0, 1}});
  EXPECT_EQ(TextOf(CreateAreasValue(map, 2, 3)), "\"wide wide wide\" \"wide wide wide\"");
}

// Copy, membership, removal and equality of item lists.
TEST(StyleValueListTest, ListOperations) {
  StyleValuePool& pool = StyleValuePool::Instance();
  const StyleValue* auto_value = pool.GetIdentifierStyleValue(kKeywordAuto);
  const StyleValue* none = pool.GetIdentifierStyleValue(kKeywordNone);
  const StyleValue* one = pool.CreateNumeric(1, kUnitPixels);
  StyleValueList* list = StyleValueList::Create(kSlashSeparator);
  const StyleValue* items[] = {auto_value, one, nullptr, auto_value, none};
  for (const StyleValue* v : items) list->Append(v);

  StyleValueList* copy = list->Copy();
  EXPECT_EQ(copy->separator(), kSlashSeparator);
  ASSERT_EQ(copy->size(), 5u);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(copy->item(i), list->item(i));
  EXPECT_TRUE(StyleValueList::ItemsEqual(*copy, *list));

  EXPECT_TRUE(list->Contains(*pool.CreateNumeric(1, kUnitPixels)));
  EXPECT_TRUE(list->RemoveAll(*auto_value));
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ(list->item(0), one);
  EXPECT_EQ(list->item(1), nullptr);
  EXPECT_EQ(list->item(2), none);
  EXPECT_FALSE(list->RemoveAll(*auto_value));
  EXPECT_FALSE(list->Contains(*auto_value));
  EXPECT_EQ(list->size(), 3u);

  EXPECT_TRUE(StyleValueList::ItemsEqual(*StyleValueList::Create(kSpaceSeparator),
                                         *StyleValueList::Create(kCommaSeparator)));
  EXPECT_FALSE(StyleValueList::ItemsEqual(*list, *copy));
  // Leading items without text write no separator; later ones are still preceded by one.
  StyleValueList* comma = StyleValueList::Create(kCommaSeparator);
  for (const StyleValue* v : {static_cast<const StyleValue*>(nullptr), auto_value, none}) {
    comma->Append(v);
  }
  EXPECT_EQ(TextOf(comma), "auto, none");
}

int g_buffer_allocations = 0;
void CountAllocation(void*, uint64_t, const char*) { ++g_buffer_allocations; }

TEST(StyleValueConstructorsTest, LineNameListNeedsNoStorageUntilTheFifthName) {
  GridLineNamesValue* names = CreateLineNameList();
  const StyleValue* name = CreateStringValue(RefString());
  g_buffer_allocations = 0;
  runtime_base::SetPartitionHooks(&CountAllocation, nullptr);
  for (int i = 0; i < 4; ++i) names->Append(name);
  int after_four = g_buffer_allocations;
  names->Append(name);
  int after_five = g_buffer_allocations;
  runtime_base::SetPartitionHooks(nullptr, nullptr);
  EXPECT_EQ(after_four, 0);
  EXPECT_EQ(after_five, 1);
  EXPECT_EQ(names->size(), 5u);
}

// AssignItems: to itself, from a shorter list, and from one longer than the storage.
TEST(StyleValueListTest, AssignItems) {
  StyleValuePool& pool = StyleValuePool::Instance();
  std::vector<const StyleValue*> values;
  for (int i = 0; i < 9; ++i) values.push_back(pool.CreateNumeric(i, kUnitPixels));
  auto make = [&](int count) {
    StyleValueList* list = StyleValueList::Create(kCommaSeparator);
    for (int i = 0; i < count; ++i) list->Append(values[i]);
    return list;
  };
  StyleValueList* list = make(3);
  list->AssignItems(*list);
  EXPECT_EQ(list->size(), 3u);
  EXPECT_EQ(list->item(2), values[2]);

  StyleValueList* slash = StyleValueList::Create(kSlashSeparator);
  slash->AssignItems(*make(9));
  EXPECT_EQ(slash->size(), 9u);
  EXPECT_EQ(slash->item(8), values[8]);
  EXPECT_EQ(slash->separator(), kSlashSeparator);
  slash->AssignItems(*make(2));
  EXPECT_EQ(slash->size(), 2u);
  EXPECT_TRUE(StyleValueList::ItemsEqual(*slash, *make(2)));
  slash->Append(values[5]);  // reuses the larger storage
  EXPECT_EQ(slash->item(2), values[5]);
  slash->AssignItems(*StyleValueList::Create(kSpaceSeparator));
  EXPECT_EQ(slash->size(), 0u);
}

TEST(StyleValueConstructorsTest, EdgeImageValueLeavesOutWhatIsMissing) {
  StyleValuePool& pool = StyleValuePool::Instance();
  const StyleValue* image = pool.GetIdentifierStyleValue(kKeywordNone);
  const StyleValue* slice = pool.CreateNumeric(30, kUnitPercentage);
  const StyleValue* width = pool.CreateNumeric(2, kUnitPixels);
  const StyleValue* outset = pool.CreateNumeric(1, kUnitNumber);
  const StyleValue* repeat = pool.GetIdentifierStyleValue(kKeywordAuto);
  struct Case {
    const StyleValue* parts[5];
    const char* text;
  } cases[] = {
      {{image, slice, nullptr, outset, repeat}, "none 30% / 1 auto"},
      {{image, slice, width, outset, repeat}, "none 30% / 2px / 1 auto"},
      {{image, slice, nullptr, nullptr, repeat}, "none 30% auto"},
      {{nullptr, nullptr, width, nullptr, nullptr}, "2px"},
      {{image, nullptr, nullptr, nullptr, nullptr}, "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        TextOf(CreateEdgeImageValue(c.parts[0], c.parts[1], c.parts[2], c.parts[3], c.parts[4])),
        c.text);
  }
  const StyleValueList* no_width = CreateEdgeImageValue(image, slice, nullptr, outset, repeat);
  ASSERT_EQ(no_width->size(), 3u);
  const auto* sizes = static_cast<const StyleValueList*>(no_width->item(1));
  EXPECT_EQ(sizes->separator(), kSlashSeparator);
  EXPECT_EQ(sizes->size(), 2u);
}

}  // namespace
}  // namespace engine
