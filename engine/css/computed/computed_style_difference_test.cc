#include "engine/css/computed/computed_style_difference.h"

#include <string>
#include <vector>

#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_ids.h"
#include "engine/css/test/style_dump.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/heap/gc_allocation.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

class StyleDifferenceTest : public testing::Test {
 protected:
  ~StyleDifferenceTest() override {
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }
  ComputedStyle* Resolve(const std::string& text, ComputedStyle* parent = nullptr) {
    MutablePropertySet* set = MutablePropertySet::Create(0);
    set->ParseDeclarationList(StyleText(text), nullptr);
    MatchedDeclarationList list;
    list.SetAuthorStartIndex();
    list.Append(set, kLinkMatchAll, kAllowedAllProperties);
    list.AddOriginBoundary();
    ComputedStyle* style = engine_.ResolveElementStyle(nullptr, list, parent, {});
    styles_.push_back(style);
    return style;
  }
  StyleResolutionEngine engine_{nullptr};
  std::vector<ComputedStyle*> styles_;
};

TEST_F(StyleDifferenceTest, ChangesFollowTheScale) {
  ComputedStyle* parent = Resolve("color: black");
  ComputedStyle* base = Resolve("display: block; margin-top: 1px; color: rgb(1, 1, 1)", parent);
  struct Case {
    const char* text;
    StyleChange expected;
  } cases[] = {
      {"display: block; margin-top: 1px; color: rgb(1, 1, 1)", kStyleChangeNone},
      {"display: block; margin-top: 2px; color: rgb(1, 1, 1)", kStyleChangeNoInherit},
      {"display: block; margin-top: 1px; color: rgb(2, 2, 2)", kStyleChangeInherit},
      {"display: inline; margin-top: 1px; color: rgb(1, 1, 1)", kStyleChangeReattach},
      {"display: none; margin-top: 1px; color: rgb(1, 1, 1)", kStyleChangeReattach},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeStyleChange(base, Resolve(c.text, parent)), c.expected) << c.text;
  }
  EXPECT_EQ(ComputeStyleChange(nullptr, base), kStyleChangeReattach);
  EXPECT_EQ(ComputeStyleChange(base, base), kStyleChangeNone);
  // A style whose child inherited a non-inherited property explicitly forces its children.
  ComputedStyle* explicit_parent = Resolve("display: block; margin-top: 1px", parent);
  Resolve("margin-top: inherit", explicit_parent);
  EXPECT_EQ(ComputeStyleChange(explicit_parent, Resolve("display: block; margin-top: 3px", parent)),
            kStyleChangeForce);
}

TEST_F(StyleDifferenceTest, PropertyEqualityReadsTheProperty) {
  ComputedStyle* a = Resolve("margin-top: 1px; opacity: 0.5; position: relative");
  ComputedStyle* b = Resolve("margin-top: 1px; opacity: 0.25; position: relative");
  EXPECT_TRUE(StylePropertiesEqual(kPropertyMarginTop, *a, *b));
  EXPECT_FALSE(StylePropertiesEqual(kPropertyOpacity, *a, *b));
  EXPECT_TRUE(StylePropertiesEqual(kPropertyPosition, *a, *b));
  // Ids without a comparison compare equal.
  EXPECT_TRUE(StylePropertiesEqual(kPropertyAnimationDuration, *a, *b));
}

TEST_F(StyleDifferenceTest, LayerListsOfDifferentLengthsDiffer) {
  ComputedStyle* a = CreateInitialStyle();
  ComputedStyle* b = CreateInitialStyle();
  styles_.push_back(a);
  styles_.push_back(b);
  EXPECT_TRUE(StylePropertiesEqual(kPropertyBackgroundPositionX, *a, *b));
  b->MutableLayers()->first.AppendLayer();
  EXPECT_FALSE(StylePropertiesEqual(kPropertyBackgroundPositionX, *a, *b));
  EXPECT_FALSE(StylePropertiesEqual(kPropertyBackgroundImage, *b, *a));
}

TEST_F(StyleDifferenceTest, NaNNeverReachesAComputedFloat) {
  // A NaN value (as a calculation could give) is stored as a number that equals itself.
  MutablePropertySet* set = MutablePropertySet::Create(0);
  PropertySetEntry entry{static_cast<uint32_t>(kPropertyOpacity),
                         MakeStyleValue<NumericStyleValue>(__builtin_nan(""), kUnitNumber)};
  EXPECT_TRUE(set->SetEntry(entry));
  MatchedDeclarationList list;
  list.SetAuthorStartIndex();
  list.Append(set, kLinkMatchAll, kAllowedAllProperties);
  list.AddOriginBoundary();
  ComputedStyle* style = engine_.ResolveElementStyle(nullptr, list, nullptr, {});
  styles_.push_back(style);
  EXPECT_EQ(style->extra().opacity, style->extra().opacity);
  EXPECT_TRUE(StylePropertiesEqual(kPropertyOpacity, *style, *style));
  ComputedStyle* zoomed = CreateInitialStyle();
  styles_.push_back(zoomed);
  EXPECT_TRUE(SetZoom(zoomed, 2));
  EXPECT_FALSE(SetZoom(zoomed, 2));
  EXPECT_EQ(zoomed->EffectiveZoom(), 2);
  EXPECT_TRUE(SetZoom(zoomed, __builtin_nanf("")));  // taken as 1
  EXPECT_EQ(zoomed->rect().zoom, 1);
  EXPECT_EQ(ComputeStyleChange(zoomed, zoomed), kStyleChangeNone);
}

}  // namespace
}  // namespace engine
