/*
 * Checks how two computed styles are compared: ComputeStyleChange grades the whole difference,
 * while StylePropertiesEqual and CustomPropertiesEqual answer for one property. Styles come either
 * from declaration text, run through the resolution engine by the fixture, or from
 * CreateInitialStyle, after which a test changes single fields to reach states that are awkward to
 * write as text. Both kinds end up in the fixture's list, which releases them after the test. Many
 * tests first show that a pair is equal and then change one thing, so that a later difference has
 * one cause.
 */
#include "engine/css/computed/computed_style_difference.h"

#include <string>
#include <vector>

#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/heap/gc_allocation.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Owns the styles of a test. Resolve registers its result itself; a style made in any other way
// must be pushed to styles_ by the test, once, or it is not released.
class StyleDifferenceTest : public testing::Test {
 protected:
  ~StyleDifferenceTest() override {
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }
  // Parses the text into a fresh property set and resolves it as the single author entry of a
  // match list, with no element. The author start is marked before the set is appended and the
  // origin is closed after it. The pointer returned is borrowed: the fixture releases it, so a
  // test must not.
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

// Each row repeats all three declarations of the base and alters one, so the grade belongs to that
// property: a margin is not inherited, a colour is, and another display value calls for a
// reattach.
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
  // With no old style there is nothing to compare, so the answer is the same as for a changed
  // display. A style against itself is no change.
  EXPECT_EQ(ComputeStyleChange(nullptr, base), kStyleChangeReattach);
  EXPECT_EQ(ComputeStyleChange(base, base), kStyleChangeNone);
  // A style whose child inherited a non-inherited property explicitly forces its children.
  ComputedStyle* explicit_parent = Resolve("display: block; margin-top: 1px", parent);
  // The result is dropped on purpose: resolving this child is what leaves the mark on
  // explicit_parent, so it must come before the comparison. A lone margin change, graded
  // kStyleChangeNoInherit in the table above, then becomes kStyleChangeForce.
  Resolve("margin-top: inherit", explicit_parent);
  EXPECT_EQ(ComputeStyleChange(explicit_parent, Resolve("display: block; margin-top: 3px", parent)),
            kStyleChangeForce);
}

// One pair of styles answers differently per property: the unequal opacities, 0.5 and 0.25, must
// not leak into the answers for margin or position.
TEST_F(StyleDifferenceTest, PropertyEqualityReadsTheProperty) {
  ComputedStyle* a = Resolve("margin-top: 1px; opacity: 0.5; position: relative");
  ComputedStyle* b = Resolve("margin-top: 1px; opacity: 0.25; position: relative");
  EXPECT_TRUE(StylePropertiesEqual(kPropertyMarginTop, *a, *b));
  EXPECT_FALSE(StylePropertiesEqual(kPropertyOpacity, *a, *b));
  EXPECT_TRUE(StylePropertiesEqual(kPropertyPosition, *a, *b));
  // Ids without a comparison compare equal.
  EXPECT_TRUE(StylePropertiesEqual(kPropertyAnimationDuration, *a, *b));
}

// Another family list is a change of style (the text is laid out again); the family has no
// per-property comparison of its own, so it starts no transition.
TEST_F(StyleDifferenceTest, FamilyListsCompareTheirNamesInOrder) {
  ComputedStyle* a = Resolve("font-family: Alpha, serif");
  // Quoting a family name does not make it another name, so both spellings give equal lists.
  EXPECT_EQ(ComputeStyleChange(a, Resolve("font-family: 'Alpha', serif")), kStyleChangeNone);
  // In turn: the same names in another order, a shorter list, a longer list, and a list of the
  // same length with another last name.
  for (const char* other : {"font-family: serif, Alpha", "font-family: Alpha",
                            "font-family: Alpha, serif, Beta", "font-family: Alpha, monospace"}) {
    ComputedStyle* b = Resolve(other);
    EXPECT_NE(ComputeStyleChange(a, b), kStyleChangeNone) << other;
    EXPECT_TRUE(StylePropertiesEqual(kPropertyFontFamily, *a, *b)) << other;
  }
}

// The appended layer is left as it was created, so the length of the list is the whole difference.
// The last check swaps the arguments, because a walk over both lists has to notice when either one
// ends first.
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

TEST_F(StyleDifferenceTest, PropertyEqualityReadsOnlyTheListedFields) {
  // Rows compare resolved values, not spelling: 0.25turn is 0.25 x 360 = 90deg, and invert(50%) is
  // invert(0.5). Yet translate(1px) and translateX(1px) differ, as the kind of operation counts
  // even where the effect is the same. An empty text gives a style with nothing declared, which
  // tests a property against its initial value; that is how the slice rows show that the border
  // image starts at 100% and the mask box image at 0 with fill.
  struct Case {
    int32_t property;
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      // Properties without a comparison never differ, whatever their values.
      {kPropertyDirection, "direction: ltr", "direction: rtl", true},
      {kPropertyDisplay, "display: block", "display: inline", true},
      // Each corner reads its own radius pair.
      {kPropertyBorderTopLeftRadius, "border-top-left-radius: 1px", "border-top-left-radius: 2px",
       false},
      {kPropertyBorderBottomRightRadius, "border-top-left-radius: 1px",
       "border-top-left-radius: 2px", true},
      {kPropertyBorderBottomLeftRadius, "border-bottom-left-radius: 1px 2px",
       "border-bottom-left-radius: 1px 3px", false},
      // Colours by kind: the current colour equals itself whatever the colour property holds.
      {kPropertyCaretColor, "caret-color: auto", "caret-color: currentcolor", false},
      {kPropertyCaretColor, "color: red; caret-color: currentcolor",
       "color: blue; caret-color: currentcolor", true},
      {kPropertyCaretColor, "caret-color: red", "caret-color: blue", false},
      {kPropertyBorderTopColor, "color: red; border-top-color: currentcolor",
       "color: blue; border-top-color: currentcolor", true},
      // Keyword bits that do start transitions.
      {kPropertyFontWeight, "font-weight: bold", "font-weight: normal", false},
      {kPropertyVisibility, "visibility: hidden", "visibility: visible", false},
      // Used values: an outline without a line style has no offset.
      {kPropertyOutlineOffset, "outline-offset: 2px", "outline-offset: 3px", true},
      {kPropertyOutlineOffset, "outline: 1px solid; outline-offset: 2px",
       "outline: 1px solid; outline-offset: 3px", false},
      {kPropertyLetterSpacing, "letter-spacing: 1px", "letter-spacing: 2px", false},
      {kPropertyFlexBasis, "flex-basis: 1px", "flex-basis: 2px", false},
      {kPropertyObjectPosition, "object-position: 1px 2px", "object-position: 1px 2px", true},
      // Transforms compare operation by operation, kinds first.
      {kPropertyTransform, "transform: translate(1px, 5%)", "transform: translate(1px, 5%)", true},
      {kPropertyTransform, "transform: translate(1px)", "transform: translate(2px)", false},
      {kPropertyTransform, "transform: translate(1px)", "transform: translateX(1px)", false},
      {kPropertyTransform, "transform: scale(2)", "transform: scale(2) scale(1)", false},
      {kPropertyTransform, "transform: none", "transform: rotate(0deg)", false},
      {kPropertyTransform, "transform: rotate(90deg)", "transform: rotate(0.25turn)", true},
      // Filters compare operation by operation.
      {kPropertyFilter, "filter: blur(1px) invert(50%)", "filter: blur(1px) invert(0.5)", true},
      {kPropertyFilter, "filter: blur(1px)", "filter: blur(1px) blur(1px)", false},
      {kPropertyBackdropFilter, "backdrop-filter: sepia(1)", "backdrop-filter: grayscale(1)",
       false},
      // Shadows compare shadow by shadow; one more shadow is a change.
      {kPropertyBoxShadow, "box-shadow: 1px 2px red", "box-shadow: 1px 2px red", true},
      {kPropertyBoxShadow, "box-shadow: 1px 2px red", "box-shadow: 1px 2px red inset", false},
      {kPropertyBoxShadow, "box-shadow: 1px 2px", "box-shadow: 1px 2px, 1px 2px", false},
      {kPropertyBoxShadow, "box-shadow: none", "box-shadow: 0 0", false},
      {kPropertyTextShadow, "text-shadow: 1px 2px 3px", "text-shadow: 1px 2px 4px", false},
      {kPropertyTextShadow, "color: red; text-shadow: 1px 1px", "color: blue; text-shadow: 1px 1px",
       true},
      // Edge images: a style without a record has the initial one, and each part reads its
      // own fields (the fill flag with the slices, both repeat rules).
      {kPropertyBorderImageSlice, "", "border-image-width: 2", true},
      {kPropertyBorderImageSlice, "", "border-image-slice: 100%", true},
      {kPropertyBorderImageSlice, "border-image-slice: 5", "border-image-slice: 5 fill", false},
      {kPropertyBorderImageWidth, "", "border-image-outset: 1px", true},
      {kPropertyBorderImageWidth, "border-image-width: 1", "border-image-width: 1px", false},
      {kPropertyBorderImageRepeat, "", "border-image-repeat: stretch", true},
      {kPropertyBorderImageRepeat, "border-image-repeat: round", "border-image-repeat: round space",
       false},
      {kPropertyWebkitMaskBoxImageSlice, "", "-webkit-mask-box-image-slice: 0 fill", true},
      {kPropertyWebkitMaskBoxImageWidth, "", "-webkit-mask-box-image-width: 1", false},
  };
  for (const Case& c : cases) {
    // Both sides are resolved without a parent, so whatever a row does not declare is the same on
    // both and cannot cause a difference.
    EXPECT_EQ(StylePropertiesEqual(c.property, *Resolve(c.a), *Resolve(c.b)), c.equal)
        << c.property << ": " << c.a << " / " << c.b;
  }
}

// Both names of the offset rotation compare the same angle and kind, so either one starts a
// transition when either field changes, whichever name set it.
TEST_F(StyleDifferenceTest, OffsetRotationNamesCompareTheSameFields) {
  // A rotation is an angle plus a kind, fixed or automatic. "reverse" is auto with 180deg, and
  // 0.5turn is 0.5 x 360 = 180deg, so those pairs are equal. 30deg and "auto 30deg" share the
  // angle but not the kind. The last row differs for the same reason: 0deg is fixed, while the
  // initial value is auto.
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"", "offset-rotate: auto", true},
      {"offset-rotate: 30deg", "offset-rotation: 30deg", true},
      {"offset-rotate: reverse", "offset-rotate: auto 180deg", true},
      {"offset-rotate: 0.5turn", "offset-rotate: 180deg", true},
      {"offset-rotate: 30deg", "offset-rotate: 31deg", false},
      {"offset-rotate: 30deg", "offset-rotate: auto 30deg", false},
      {"offset-rotate: auto", "offset-rotate: reverse", false},
      {"offset-rotation: 0deg", "", false},
  };
  for (const Case& c : cases) {
    ComputedStyle* a = Resolve(c.a);
    ComputedStyle* b = Resolve(c.b);
    for (int32_t property : {kPropertyOffsetRotate, kPropertyOffsetRotation}) {
      EXPECT_EQ(StylePropertiesEqual(property, *a, *b), c.equal)
          << property << ": " << c.a << " / " << c.b;
    }
    // Nothing but the rotation is declared, so the whole-style comparison must report no change
    // exactly where the two property names report equality.
    EXPECT_EQ(ComputeStyleChange(a, b) == kStyleChangeNone, c.equal) << c.a << " / " << c.b;
  }
  // The rotation is no part of the transform list or its origin.
  ComputedStyle* turned = Resolve("offset-rotate: 45deg");
  // The same pair would differ if the rotation were folded into the transform fields.
  ComputedStyle* plain = Resolve("");
  EXPECT_TRUE(StylePropertiesEqual(kPropertyTransform, *turned, *plain));
  EXPECT_TRUE(StylePropertiesEqual(kPropertyTransformOrigin, *turned, *plain));
}

TEST_F(StyleDifferenceTest, ColoursCompareTheirVisitedTwins) {
  using Mutation = void (*)(ComputedStyle*);
  // Each mutation leaves the ordinary colour alone and touches the data for visited links, so a
  // comparison that read just the ordinary colour would call the pair equal and fail. The lambdas
  // capture nothing, which lets them convert to the plain function pointer type.
  struct Case {
    int32_t property;
    Mutation change;
  } cases[] = {
      {kPropertyBackgroundColor,
       [](ComputedStyle* s) {
         s->MutableExtra()->visited_colors[runtime_base::kVisitedBackgroundColor] =
             runtime_base::StyleColor::FromArgb(0xFFFF0000);
       }},
      {kPropertyOutlineColor,
       [](ComputedStyle* s) {
         s->MutableExtra()->visited_colors[runtime_base::kVisitedOutlineColor] =
             runtime_base::StyleColor::FromArgb(0xFFFF0000);
       }},
      {kPropertyColumnRuleColor,
       [](ComputedStyle* s) {
         runtime_base::ColumnData::MutableAccess(&s->MutableExtra()->columns)->visited_rule_color =
             runtime_base::StyleColor::FromArgb(0xFFFF0000);
       }},
      {kPropertyCaretColor,
       [](ComputedStyle* s) { s->MutableInheritedExtra()->bits_a &= ~(3u << 8); }},
      {kPropertyWebkitTextStrokeColor,
       [](ComputedStyle* s) {
         // Here a flag, bit 5, is cleared together with storing the colour.
         s->MutableInheritedExtra()->bits_a &= ~(1u << 5);
         s->MutableInheritedExtra()->visited_text_stroke_color = 0xFF00FF00;
       }},
  };
  for (const Case& c : cases) {
    // A fresh pair per case keeps one mutation from showing up in the next. The equality check
    // before the change proves that the pair starts out alike.
    ComputedStyle* a = CreateInitialStyle();
    ComputedStyle* b = CreateInitialStyle();
    styles_.push_back(a);
    styles_.push_back(b);
    EXPECT_TRUE(StylePropertiesEqual(c.property, *a, *b)) << c.property;
    c.change(b);
    EXPECT_FALSE(StylePropertiesEqual(c.property, *a, *b)) << c.property;
  }
}

TEST_F(StyleDifferenceTest, MaskImageReadsTheFirstLayerOnly) {
  ComputedStyle* a = CreateInitialStyle();
  ComputedStyle* b = CreateInitialStyle();
  styles_.push_back(a);
  styles_.push_back(b);
  // Images compare by identity; any two addresses serve.
  static int first_image;
  static int second_image;
  auto* image = reinterpret_cast<runtime_base::StyleImage*>(&first_image);
  // Only the second layer of b gets an image; the first layers still match, so the mask image
  // compares equal although the lists differ in length.
  b->MutableExtra()->mask_layers.AppendLayer()->image =
      reinterpret_cast<runtime_base::StyleImage*>(&second_image);
  EXPECT_TRUE(StylePropertiesEqual(kPropertyWebkitMaskImage, *a, *b));
  // The other mask properties walk every layer: a second layer is a difference.
  EXPECT_FALSE(StylePropertiesEqual(kPropertyWebkitMaskPositionX, *a, *b));
  // Now the first layer of b has an image and that of a has none.
  b->MutableExtra()->mask_layers.image = image;
  EXPECT_FALSE(StylePropertiesEqual(kPropertyWebkitMaskImage, *a, *b));
  // With the same pointer in both first layers the images are equal again, even though b still has
  // its extra layer with another image.
  a->MutableExtra()->mask_layers.image = image;
  EXPECT_TRUE(StylePropertiesEqual(kPropertyWebkitMaskImage, *a, *b));
}

TEST_F(StyleDifferenceTest, AnAutomaticZIndexHasNoNumber) {
  ComputedStyle* a = CreateInitialStyle();
  ComputedStyle* b = CreateInitialStyle();
  styles_.push_back(a);
  styles_.push_back(b);
  b->MutableSize()->z_index = 3;  // still auto
  EXPECT_TRUE(StylePropertiesEqual(kPropertyZIndex, *a, *b));
  // Bit 0 of the flags marks the automatic index. Once it is cleared, the 3 stored earlier counts,
  // and b differs from a, which is still automatic.
  b->MutableSize()->flags &= ~1u;
  EXPECT_FALSE(StylePropertiesEqual(kPropertyZIndex, *a, *b));
}

TEST_F(StyleDifferenceTest, PaintColoursCountOnlyForColourPaints) {
  ComputedStyle* a = CreateInitialStyle();
  ComputedStyle* b = CreateInitialStyle();
  styles_.push_back(a);
  styles_.push_back(b);
  // The initial stroke is no paint: a stored colour behind it is not a difference.
  runtime_base::StrokeData::MutableAccess(&b->MutablePaint()->stroke)->paint.color = 0xFF0000FF;
  EXPECT_TRUE(StylePropertiesEqual(kPropertyStroke, *a, *b));
  // The initial fill, unlike the initial stroke, is a colour paint, so the same kind of write now
  // makes a difference.
  runtime_base::FillData::MutableAccess(&b->MutablePaint()->fill)->paint.color = 0xFF0000FF;
  EXPECT_FALSE(StylePropertiesEqual(kPropertyFill, *a, *b));
  runtime_base::FillData::MutableAccess(&a->MutablePaint()->fill)->paint.color = 0xFF0000FF;
  // The line above gave both fills the same colour, so the remaining difference must come from
  // this field, which b still holds at its initial value.
  runtime_base::FillData::MutableAccess(&a->MutablePaint()->fill)->paint.visited_kind = 0;
  EXPECT_FALSE(StylePropertiesEqual(kPropertyFill, *a, *b));
}

// A property missing on one side is a difference (--x against none), while one missing on both
// sides is equal (--z). Names are passed with their leading dashes.
TEST_F(StyleDifferenceTest, CustomPropertiesCompareTheirTokenText) {
  ComputedStyle* a = Resolve("--x: 1px; --y: a");
  ComputedStyle* b = Resolve("--x: 1px; --y: b");
  ComputedStyle* none = Resolve("");
  EXPECT_TRUE(CustomPropertiesEqual("--x", *a, *b));
  EXPECT_FALSE(CustomPropertiesEqual("--y", *a, *b));
  EXPECT_FALSE(CustomPropertiesEqual("--x", *a, *none));
  EXPECT_TRUE(CustomPropertiesEqual("--z", *a, *none));
}

TEST_F(StyleDifferenceTest, NaNNeverReachesAComputedFloat) {
  // A NaN value (as a calculation could give) is stored as a number that equals itself.
  MutablePropertySet* set = MutablePropertySet::Create(0);
  // The entry is built by hand because Resolve takes only text; the match list below then follows
  // the same steps as in Resolve.
  PropertySetEntry entry{static_cast<uint32_t>(kPropertyOpacity),
                         MakeStyleValue<NumericStyleValue>(__builtin_nan(""), kUnitNumber)};
  EXPECT_TRUE(set->SetEntry(entry));
  MatchedDeclarationList list;
  list.SetAuthorStartIndex();
  list.Append(set, kLinkMatchAll, kAllowedAllProperties);
  list.AddOriginBoundary();
  ComputedStyle* style = engine_.ResolveElementStyle(nullptr, list, nullptr, {});
  styles_.push_back(style);
  // Not a tautology: NaN is unequal to itself, so this fails if the NaN reached the style. Such a
  // style would seem changed whenever it was compared, even with itself.
  EXPECT_EQ(style->extra().opacity, style->extra().opacity);
  EXPECT_TRUE(StylePropertiesEqual(kPropertyOpacity, *style, *style));
  ComputedStyle* zoomed = CreateInitialStyle();
  styles_.push_back(zoomed);
  // SetZoom answers whether the zoom changed: from the initial 1 to 2 it did, from 2 to 2 it did
  // not.
  EXPECT_TRUE(SetZoom(zoomed, 2));
  EXPECT_FALSE(SetZoom(zoomed, 2));
  EXPECT_EQ(zoomed->EffectiveZoom(), 2);
  // True because the stored zoom goes from 2 back to 1. Were the NaN kept, the check on the next
  // line would fail, as NaN equals no number.
  EXPECT_TRUE(SetZoom(zoomed, __builtin_nanf("")));  // taken as 1
  EXPECT_EQ(zoomed->rect().zoom, 1);
  EXPECT_EQ(ComputeStyleChange(zoomed, zoomed), kStyleChangeNone);
}

}  // namespace
}  // namespace engine
