/*
 * Checks the text that resolved styles read back as, property by property. Declaration text goes
 * through Resolve, which parses it, runs it through the fixture's engine and keeps the resulting
 * style; Text then asks StyleValueForProperty for a value and serializes it. A parent style passed
 * to Resolve exercises inheritance, while a ComputedValueContext passed to Text supplies a fake
 * layout node or a parent style, so that percentages and automatic values can turn into used ones.
 * Where declarations cannot produce the state a case needs, the test writes into the style's
 * records after resolving and before reading. The styles belong to the fixture, so a test can use
 * one as a parent or read it again at any point in its body.
 */
#include "engine/css/computed/computed_style_values.h"

#include <limits>
#include <string>
#include <vector>

#include "engine/css/computed/test/fake_layout_node.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Fixture that owns the engine and the styles a test resolves. A test gets plain pointers from
// Resolve and must not release them, since the destructor does that for the whole list; a release
// in a test body would be a second one for the same style.
class ComputedValuesTest : public testing::Test {
 protected:
  // Runs after the test body, also when an ASSERT ended it early, so styles are given back on
  // failing paths too. The body of a destructor runs before the members are destroyed, so engine_
  // still exists while the styles are released.
  ~ComputedValuesTest() override {
    // The list is in order of creation, so a parent is released before the children that were
    // resolved from it.
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }
  // Builds a matched list holding one set of author declarations and resolves it. No default sheet
  // takes part, so an empty text gives the initial values plus whatever the parent passes down. A
  // null parent resolves the style as one without a parent. Options are left at their defaults, so
  // no root element style is named. A declaration the parser refuses doesn't fail here: it drops
  // out, and the value before it, inherited or initial, is what a case then reads.
  ComputedStyle* Resolve(const std::string& text, ComputedStyle* parent = nullptr) {
    MutablePropertySet* set = MutablePropertySet::Create(0);
    set->ParseDeclarationList(StyleText(text), nullptr);
    MatchedDeclarationList list;
    // Marked while the list is still empty, so the author's declarations start at its first entry
    // and none count as defaults. Marking it after the append would put the set on the other side
    // of that border.
    list.SetAuthorStartIndex();
    list.Append(set, kLinkMatchAll, kAllowedAllProperties);
    // Closes the origin after its declarations are in; the set has to be appended before this call
    // to belong to it.
    list.AddOriginBoundary();
    ComputedStyle* style = engine_.ResolveElementStyle(nullptr, list, parent, {});
    // Kept before it is handed out, so that the destructor finds the style even if the caller
    // drops the pointer at once, as the loops over cases do.
    styles_.push_back(style);
    return style;
  }
  // Reads one property as text. A missing value becomes "(null)", which keeps it apart from a
  // value whose text is empty: a border with unlike sides gives "(null)", while an animation
  // record without names gives "". Expected texts rely on that difference.
  std::string Text(int32_t property, const ComputedStyle& style,
                   const ComputedValueContext& context = {}) {
    // With the default context there is neither a layout node nor a parent style, so the answer
    // comes from the style alone: a margin of 10% reads "10%" and not a pixel length.
    const StyleValue* value = StyleValueForProperty(property, style, context);
    return value == nullptr ? "(null)" : StyleTextUtf8(value->ToText());
  }

  // Shared by the Resolve calls of one test. The test framework builds a new fixture for each
  // test, so nothing the engine may keep passes from one test to the next.
  StyleResolutionEngine engine_{nullptr};
  // Owns one reference per Resolve call, in the order of the calls.
  std::vector<ComputedStyle*> styles_;
};

// One row of a read-back table: resolve the declarations, read the property, compare the text. The
// property read need not be the one declared, which is how shorthands are read from longhands and
// the other way round. Empty declarations ask for the initial value, or for the inherited one
// where the loop passes a parent.
struct TextCase {
  int32_t property;
  const char* declarations;
  const char* text;
};

// Four-sided values shed members from the end, and each step depends on the one before it. "1px
// 2px 3px 2px" loses its left value because it equals the right one, and then stops at three
// because bottom differs from top. "1px 2px 1px 3px" keeps all four: top and bottom agree, but
// left differs from right, so nothing after the second value may go.
TEST_F(ComputedValuesTest, ShorthandsCollapseTheirLonghands) {
  // The border width row also sets a style, since a side whose style is none has no width to show.
  // The border row with one dotted side expects "(null)", not an empty text: the shorthand has no
  // single value to give when its sides disagree.
  const TextCase cases[] = {
      {kPropertyMargin, "margin: 1px", "1px"},
      {kPropertyMargin, "margin: 1px 2px", "1px 2px"},
      {kPropertyMargin, "margin: 1px 2px 3px", "1px 2px 3px"},
      {kPropertyMargin, "margin: 1px 2px 3px 4px", "1px 2px 3px 4px"},
      {kPropertyMargin, "margin: 1px 2px 1px 3px", "1px 2px 1px 3px"},
      {kPropertyPadding, "padding: 1px 2px 3px 2px", "1px 2px 3px"},
      {kPropertyBorderWidth, "border-style: solid; border-width: 2px 3px", "2px 3px"},
      // Corners: horizontal radii, then the vertical ones only when they differ.
      {kPropertyBorderRadius, "border-radius: 1px", "1px"},
      {kPropertyBorderRadius, "border-radius: 1px 2px", "1px 2px"},
      {kPropertyBorderRadius, "border-radius: 1px 2px 3px 4px", "1px 2px 3px 4px"},
      {kPropertyBorderRadius, "border-radius: 1px / 2px", "1px / 2px"},
      {kPropertyBorderRadius, "border-radius: 10%", "10%"},
      // The border only when all four sides agree.
      {kPropertyBorder, "border: 2px solid red", "2px solid rgb(255, 0, 0)"},
      {kPropertyBorder, "border: 2px solid red; border-left-style: dotted", "(null)"},
      {kPropertyFlex, "flex: 2 3 4px", "2 3 4px"},
      {kPropertyFont, "font: italic bold 12px/20px serif",
       "italic normal bold normal 12px / 20px serif"},
      {kPropertyFontVariant, "font: 12px serif", "normal"},
  };
  // Each row gets a new style without a parent, so rows can't influence one another and may be
  // reordered. The streamed declarations name the row that failed.
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
}

// Line heights are of the font size: numbers, percentages and calculations read as pixels.
TEST_F(ComputedValuesTest, LineHeightsResolveAgainstTheFontSize) {
  // With a font size of 20px, the factor 2 gives 40px, 150% gives 30px, and calc(50% + 10px) gives
  // 10 + 10 = 20px. A plain 0 is a factor as well and reads as 0px, so zero must not be taken for
  // an unset line height, which reads as "normal".
  const TextCase cases[] = {
      {kPropertyLineHeight, "font-size: 20px", "normal"},
      {kPropertyLineHeight, "font-size: 20px; line-height: 2", "40px"},
      {kPropertyLineHeight, "font-size: 20px; line-height: 150%", "30px"},
      {kPropertyLineHeight, "font-size: 20px; line-height: 7px", "7px"},
      {kPropertyLineHeight, "font-size: 20px; line-height: calc(50% + 10px)", "20px"},
      {kPropertyLineHeight, "font-size: 20px; line-height: 0", "0px"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
}

// A corner reads as one radius when its two say the same, else as the pair.
TEST_F(ComputedValuesTest, CornersCollapseEqualRadii) {
  // Equality covers the unit as well as the number: "10% 10px" stays a pair although both numbers
  // are 10, while "4px 4px" and "10% 10%" become one radius.
  const TextCase cases[] = {
      {kPropertyBorderTopLeftRadius, "", "0px"},
      {kPropertyBorderTopLeftRadius, "border-top-left-radius: 4px", "4px"},
      {kPropertyBorderTopRightRadius, "border-top-right-radius: 4px 4px", "4px"},
      {kPropertyBorderBottomLeftRadius, "border-bottom-left-radius: 10% 10%", "10%"},
      {kPropertyBorderBottomRightRadius, "border-bottom-right-radius: 10px 20%", "10px 20%"},
      {kPropertyBorderBottomRightRadius, "border-bottom-right-radius: 10% 10px", "10% 10px"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
}

// The individual transforms read back as their records, with the parts that say nothing left
// out; they exist only while their switch is on.
TEST_F(ComputedValuesTest, IndividualTransformsReadBackTheirRecords) {
  // Set before the first Resolve and held to the end of the test, because the parent and child
  // styles after the loop parse these properties too.
  ScopedStyleSwitch on(StyleSwitch::kIndividualTransforms, true);
  // Parts are left out only where the reader would fill them in again. A y translation of 0 goes
  // in "10px 0px" but stays in "1px 0px 3px", since z follows it. One scale number sets both x and
  // y, so "2" reads "2 2", and "2 1" reads "2". The z axis is the unnamed one, so "0 0 1 10deg"
  // reads "10deg"; other axes are written as given, not normalized. In the row with 1em the font
  // size comes later in the text and still applies: 1em reads 10px.
  const TextCase cases[] = {
      {kPropertyTranslate, "", "none"},
      {kPropertyTranslate, "translate: 10px", "10px"},
      {kPropertyTranslate, "translate: 10px 0px", "10px"},
      {kPropertyTranslate, "translate: 10% 5px", "10% 5px"},
      {kPropertyTranslate, "translate: 1px 0px 3px", "1px 0px 3px"},
      {kPropertyTranslate, "translate: calc(50% + 2px) 1em; font-size: 10px",
       "calc(50% + 2px) 10px"},
      {kPropertyTranslate, "translate: 1px 2px 3%", "none"},
      {kPropertyRotate, "", "none"},
      {kPropertyRotate, "rotate: 45deg", "45deg"},
      {kPropertyRotate, "rotate: 0.5turn", "180deg"},
      {kPropertyRotate, "rotate: z 45deg", "45deg"},
      {kPropertyRotate, "rotate: X 10deg", "1 0 0 10deg"},
      {kPropertyRotate, "rotate: 10deg y", "0 1 0 10deg"},
      {kPropertyRotate, "rotate: 1 2 3 10deg", "1 2 3 10deg"},
      {kPropertyRotate, "rotate: 0 0 1 10deg", "10deg"},
      {kPropertyRotate, "rotate: x y 10deg", "none"},
      {kPropertyRotate, "rotate: 10deg 20deg", "none"},
      {kPropertyRotate, "rotate: x", "none"},
      {kPropertyScale, "", "none"},
      {kPropertyScale, "scale: 1", "1"},
      {kPropertyScale, "scale: 2", "2 2"},
      {kPropertyScale, "scale: 2 1", "2"},
      {kPropertyScale, "scale: 1 1 3", "1 1 3"},
      {kPropertyScale, "scale: 2 3 4 5", "none"},
      {kPropertyScale, "scale: 2px", "none"},
      {kPropertyScale, "scale: none", "none"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
  // Inherited only when asked, and zoom does not scale the factors.
  ComputedStyle* parent = Resolve("rotate: 1 1 0 30deg; scale: 2 3; translate: 4px");
  // An empty child takes nothing from the parent here, which shows that the texts read from the
  // next child come from the inherit keywords alone.
  EXPECT_EQ(Text(kPropertyRotate, *Resolve("", parent)), "none");
  ComputedStyle* child = Resolve("rotate: inherit; scale: inherit; translate: inherit", parent);
  EXPECT_EQ(Text(kPropertyRotate, *child), "1 1 0 30deg");
  EXPECT_EQ(Text(kPropertyScale, *child), "2 3");
  EXPECT_EQ(Text(kPropertyTranslate, *child), "4px");
  // A later initial in the same declarations has to undo the factors set before it and give
  // "none", not "1", which is what a stored factor of 1 reads as.
  EXPECT_EQ(Text(kPropertyScale, *Resolve("scale: 2 3; scale: initial")), "none");
}

// The properties that say how a page uses or paints an element read back as keyword lists.
TEST_F(ComputedValuesTest, HintsReadBackAsTheirKeywords) {
  // Lists come back in a fixed order, not the declared one: "pinch-zoom pan-left" reads "pan-left
  // pinch-zoom", and contents and scroll-position come before named properties. Sets with a word
  // of their own collapse to it, so layout, style and paint read "content", and with size added
  // "strict". Paint order drops a last member that follows from the others: "stroke markers fill"
  // reads "stroke markers". A repeated keyword refuses most of these values whole, yet a property
  // named twice in will-change is accepted and listed once. Refused values read as the initial
  // one.
  const TextCase cases[] = {
      {kPropertyTouchAction, "", "auto"},
      {kPropertyTouchAction, "touch-action: none", "none"},
      {kPropertyTouchAction, "touch-action: manipulation", "manipulation"},
      {kPropertyTouchAction, "touch-action: pan-x pan-y pinch-zoom", "manipulation"},
      {kPropertyTouchAction, "touch-action: pinch-zoom pan-left", "pan-left pinch-zoom"},
      {kPropertyTouchAction, "touch-action: pan-down pan-x", "pan-x pan-down"},
      {kPropertyTouchAction, "touch-action: pan-x pan-left", "auto"},
      {kPropertyTouchAction, "touch-action: none pan-x", "auto"},
      {kPropertyWillChange, "", "auto"},
      {kPropertyWillChange, "will-change: transform, opacity", "transform, opacity"},
      {kPropertyWillChange, "will-change: opacity, contents, scroll-position",
       "contents, scroll-position, opacity"},
      // A name of no property is allowed and means nothing.
      {kPropertyWillChange, "will-change: no-such-thing", "auto"},
      {kPropertyWillChange, "will-change: transform, transform", "transform"},
      {kPropertyWillChange, "will-change: will-change", "auto"},
      {kPropertyWillChange, "will-change: none", "auto"},
      {kPropertyWillChange, "will-change: transform,", "auto"},
      {kPropertyPaintOrder, "", "normal"},
      {kPropertyPaintOrder, "paint-order: stroke", "stroke"},
      {kPropertyPaintOrder, "paint-order: fill", "fill"},
      {kPropertyPaintOrder, "paint-order: fill markers", "fill markers"},
      {kPropertyPaintOrder, "paint-order: stroke markers fill", "stroke markers"},
      {kPropertyPaintOrder, "paint-order: markers stroke", "markers stroke"},
      {kPropertyPaintOrder, "paint-order: stroke stroke", "normal"},
      {kPropertyTextDecorationSkip, "", "objects"},
      {kPropertyTextDecorationSkip, "text-decoration-skip: ink", "ink"},
      {kPropertyTextDecorationSkip, "text-decoration-skip: ink objects", "objects ink"},
      {kPropertyTextDecorationSkip, "text-decoration-skip: ink ink", "objects"},
      {kPropertyOffsetAnchor, "", "auto"},
      {kPropertyOffsetAnchor, "offset-anchor: left bottom", "0% 100%"},
      {kPropertyOffsetPosition, "offset-position: 10px 20%", "10px 20%"},
      {kPropertyOffsetPosition, "offset-position: 10px 20%; offset-position: auto", "auto"},
      {kPropertyContain, "", "none"},
      {kPropertyContain, "contain: strict", "strict"},
      {kPropertyContain, "contain: paint style layout", "content"},
      {kPropertyContain, "contain: paint size", "size paint"},
      {kPropertyContain, "contain: size layout style paint", "strict"},
      {kPropertyContain, "contain: paint paint", "none"},
      {kPropertyContain, "contain: none paint", "none"},
      {kPropertyStrokeDasharray, "", "none"},
      {kPropertyStrokeDasharray, "stroke-dasharray: 1px, 2 10%", "1px, 2px, 10%"},
      {kPropertyStrokeDasharray, "stroke-dasharray: 3, 4; zoom: 2", "3px, 4px"},
      {kPropertyStrokeDasharray, "stroke-dasharray: 1px,", "none"},
      {kPropertyStrokeDasharray, "stroke-dasharray: -1px", "none"},
      {kPropertyScrollSnapCoordinate, "", "none"},
      {kPropertyScrollSnapCoordinate, "scroll-snap-coordinate: 1px 2px, center",
       "1px 2px, 50% 50%"},
      {kPropertyScrollSnapCoordinate, "scroll-snap-coordinate: 1px 2px,", "none"},
      {kPropertyScrollSnapDestination, "", "0px 0px"},
      {kPropertyScrollSnapDestination, "scroll-snap-destination: 10% 3px", "10% 3px"},
      {kPropertyScrollSnapPointsX, "", "none"},
      {kPropertyScrollSnapPointsX, "scroll-snap-points-x: repeat(50%)", "repeat(50%)"},
      {kPropertyScrollSnapPointsY, "scroll-snap-points-y: repeat(2em); font-size: 10px",
       "repeat(20px)"},
      {kPropertyScrollSnapPointsY, "scroll-snap-points-y: repeat(0px)", "none"},
  };
  // In the rows with zoom or em units the other declaration comes last, so they also hold that
  // zoom and font size take effect wherever they stand: repeat(2em) with a font size of 10px reads
  // repeat(20px), and dashes of 3 and 4 under zoom 2 read unscaled.
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
  // Paint order and decoration skipping inherit; the others do not.
  ComputedStyle* parent = Resolve(
      "paint-order: markers; text-decoration-skip: ink; touch-action: none;"
      " will-change: opacity");
  // Empty on purpose: whatever differs from the initial values in this child came from the parent
  // without being asked for.
  ComputedStyle* child = Resolve("", parent);
  EXPECT_EQ(Text(kPropertyPaintOrder, *child), "markers");
  EXPECT_EQ(Text(kPropertyTextDecorationSkip, *child), "ink");
  EXPECT_EQ(Text(kPropertyTouchAction, *child), "auto");
  EXPECT_EQ(Text(kPropertyWillChange, *child), "auto");
  // The same two properties the empty child left at auto now read the parent's values, so the
  // keyword works even though they don't pass down by themselves.
  ComputedStyle* inheriting = Resolve("touch-action: inherit; will-change: inherit", parent);
  EXPECT_EQ(Text(kPropertyTouchAction, *inheriting), "none");
  EXPECT_EQ(Text(kPropertyWillChange, *inheriting), "opacity");
  // Announcing a change of contents marks the element and everything below it, whatever those
  // announce themselves; other announcements mark nothing.
  ComputedStyle* contents = Resolve("will-change: contents");
  // There is an undeclared style between the two, so the mark has to travel through an element
  // that announces nothing, and then survive on one that announces something else.
  ComputedStyle* below = Resolve("will-change: opacity", Resolve("", contents));
  EXPECT_TRUE(contents->inherited_extra().change_hint_subtree);
  EXPECT_TRUE(below->inherited_extra().change_hint_subtree);
  // This parent announced opacity, and the style below it announces scroll-position; neither may
  // set the mark, which stands for a change of contents in the element or above it.
  EXPECT_FALSE(parent->inherited_extra().change_hint_subtree);
  EXPECT_FALSE(
      Resolve("will-change: scroll-position", parent)->inherited_extra().change_hint_subtree);
}

// Double-tap zoom alone has no word of its own.
TEST_F(ComputedValuesTest, TouchActionsWithoutAWordReadAsAnEmptyList) {
  // Starts from a style whose action is the initial one, so the assignment below replaces the
  // whole value and no keyword remains to be printed.
  ComputedStyle* style = Resolve("");
  // Written into the record directly, because no keyword sets this state alone. The read has to
  // give an empty text, not "(null)" and not "auto": there is a value, but no word in its list.
  style->MutableExtra()->touch_action = 0x20;
  EXPECT_EQ(Text(kPropertyTouchAction, *style), "");
}

// Family lists keep their order; names are quoted as declarations write them, and the generic
// names read as keywords.
TEST_F(ComputedValuesTest, FamilyListsReadBackInOrder) {
  // Quotes follow from the name and not from how it was declared: the unquoted words Alpha Beta
  // form one name with a space and gain quotes, 'Gamma' loses the ones it had, and "1st" keeps
  // them because an identifier can't start with a digit. In the font shorthand the list comes
  // last, after the size and line height.
  const TextCase cases[] = {
      {kPropertyFontFamily, "", "serif"},
      {kPropertyFontFamily, "font-family: monospace", "monospace"},
      {kPropertyFontFamily, "font-family: Alpha Beta, 'Gamma', sans-serif",
       "\"Alpha Beta\", Gamma, sans-serif"},
      {kPropertyFontFamily, "font-family: \"1st\", cursive, fantasy", "\"1st\", cursive, fantasy"},
      {kPropertyFontFamily, "font-family: \"serif\", Delta", "serif, Delta"},
      {kPropertyFont, "font: 12px/20px Alpha, monospace",
       "normal normal normal normal 12px / 20px Alpha, monospace"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
  // Inherited, and given back by inherit and initial.
  ComputedStyle* parent = Resolve("font-family: Alpha, serif");
  // An undeclared list and an explicit inherit must agree. Initial must go past the parent and
  // give the single default family, so it can't be treated like a missing declaration.
  EXPECT_EQ(Text(kPropertyFontFamily, *Resolve("", parent)), "Alpha, serif");
  EXPECT_EQ(Text(kPropertyFontFamily, *Resolve("font-family: inherit", parent)), "Alpha, serif");
  EXPECT_EQ(Text(kPropertyFontFamily, *Resolve("font-family: initial", parent)), "serif");
}

// Reads one style under both states of the switch. The style is resolved before the switch goes
// off and isn't resolved again, so the difference comes from reading: with the switch on the value
// has line, style and colour, with it off just the line.
TEST_F(ComputedValuesTest, TextDecorationIsAShorthandOnlyBehindItsSwitch) {
  ComputedStyle* style = Resolve("text-decoration-line: underline");
  EXPECT_EQ(Text(kPropertyTextDecoration, *style), "underline solid rgb(0, 0, 0)");
  // Created after the first check on purpose; moved above it, that check would see the short form.
  // It stays in effect for the rest of the test.
  ScopedStyleSwitch off(StyleSwitch::kTextDecorationLevel3, false);
  EXPECT_EQ(Text(kPropertyTextDecoration, *style), "underline");
}

// The font shorthand can express small-caps and none of the other variants in the table, so for
// those it must give no value at all instead of silently dropping the variant. font-variant, read
// from the same style, still has to name what is stored.
TEST_F(ComputedValuesTest, TheFontShorthandRefusesVariantsItCannotSay) {
  // The first two members are added to the two words of packed font state, and the others are the
  // texts expected from font and from font-variant for the same style.
  struct FontCase {
    uint32_t bits_a;
    uint32_t bits_b;
    const char* font;
    const char* variant;
  } cases[] = {
      {1u << 6, 0, "normal small-caps normal normal 16px / normal serif", "small-caps"},
      {2u << 6, 0, "(null)", "all-small-caps"},
      {1u << 23, 0, "(null)", "no-common-ligatures"},
      {0x55u << 23, 0, "(null)", "none"},
      {0, 1u << 20, "(null)", "ordinal"},
  };
  for (const FontCase& c : cases) {
    // The size is declared so that the one row with a font text has a known size to expect. Each
    // row needs its own style, as the bits below are added and not cleared again.
    ComputedStyle* style = Resolve("font-size: 16px");
    // Combined with the bits already there, not assigned, so that the other settings packed in the
    // same word keep their values.
    style->MutableFont()->font.bits_a |= c.bits_a;
    style->MutableFont()->font.bits_b |= c.bits_b;
    EXPECT_EQ(Text(kPropertyFont, *style), c.font) << c.variant;
    EXPECT_EQ(Text(kPropertyFontVariant, *style), c.variant);
  }
}

// Length of a list follows from the layers or records, with a fallback of one member. The
// background row has two layers because two x positions are declared; the single colour is printed
// with the second layer, and the first one shows none. The parts not declared repeat their initial
// texts in both layers.
TEST_F(ComputedValuesTest, ListsHaveOneMemberPerLayerOrAnimation) {
  // A pair of repeat keywords shrinks where one word says both: "space" stays one word, and "round
  // space" has no shorter form. The colour row declares its colour before the positions, so
  // placing it can't rely on how many layers exist when it is parsed.
  const TextCase cases[] = {
      // Styles hold no animation records: the lists of a style without animations.
      {kPropertyAnimationDuration, "", "0s"},
      {kPropertyAnimationIterationCount, "", "1"},
      {kPropertyAnimation, "", "none 0s ease 0s 1 normal none running"},
      {kPropertyTransition, "", "all 0s ease 0s"},
      {kPropertyTransitionProperty, "", "all"},
      // Repeat pairs read as one keyword where one says both.
      {kPropertyBackgroundRepeat, "background-repeat: repeat-x", "repeat-x"},
      {kPropertyBackgroundRepeat, "background-repeat: repeat-y", "repeat-y"},
      {kPropertyBackgroundRepeat, "background-repeat: space", "space"},
      {kPropertyBackgroundRepeat, "background-repeat: round space", "round space"},
      {kPropertyBackgroundPositionX, "background-position-x: 1px, 2px", "1px, 2px"},
      // The colour belongs to the last layer.
      {kPropertyBackground, "background-color: red; background-position-x: 1px, 2px",
       "none repeat scroll 1px 0% / auto padding-box border-box, "
       "rgb(255, 0, 0) none repeat scroll 2px 0% / auto padding-box border-box"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
}

TEST_F(ComputedValuesTest, MaskLayersReadLikeBackgroundLayers) {
  // The style begins with one mask layer at its initial values. The layer appended below becomes
  // the second, so each mask list must have two members with the initial value first.
  ComputedStyle* style = Resolve("");
  EXPECT_EQ(Text(kPropertyBackgroundImage, *style), "none");
  runtime_base::LayerRecord* second = style->MutableExtra()->mask_layers.AppendLayer();
  // Sets just the x position; image and size are left alone and therefore read the same in both
  // layers.
  second->x_position = runtime_base::Length::Fixed(4);
  // The second layer doesn't repeat across but still repeats down, which reads as the single word
  // "repeat-y". The image list above it shows that a layer without an image still counts as a
  // member.
  second->bits |= 1u << 6;  // no-repeat across
  EXPECT_EQ(Text(kPropertyWebkitMaskImage, *style), "none, none");
  EXPECT_EQ(Text(kPropertyWebkitMaskPositionX, *style), "0%, 4px");
  EXPECT_EQ(Text(kPropertyWebkitMaskRepeat, *style), "repeat, repeat-y");
  EXPECT_EQ(Text(kPropertyWebkitMaskSize, *style), "auto, auto");
}

// Goes from the stored side order to the order of CSS text and then checks the collapse. Records
// are filled by hand, so the numbers, lengths and flags can be mixed freely within one style.
TEST_F(ComputedValuesTest, EdgeImageBoxesShareTheValuesTheyRepeat) {
  using runtime_base::ImageSide;
  using runtime_base::Length;
  ComputedStyle* style = Resolve("");
  runtime_base::BoxData* box = style->MutableBox();
  // A resolved style without edge image declarations has no such record, so one has to be created
  // before mutable access can be asked for. What the record itself starts with differs from what a
  // style without a record reads: its slices start at 0, while the missing record reads 100%.
  box->edges.image = runtime_base::StyleGroupRef<runtime_base::EdgeImageData>::Create();
  runtime_base::EdgeImageData* image =
      runtime_base::EdgeImageData::MutableAccess(&box->edges.image);
  // Stored left, right, top, bottom: (top, right, bottom, left) = (1, 2, 1, 2).
  image->outsets[runtime_base::kLeftSide] = ImageSide{Length::Fixed(2), 0, 0};
  // The third member of an ImageSide tells which of the first two counts: 0 here, so the length is
  // read; the widths further down use 1 and are read as plain numbers.
  image->outsets[runtime_base::kRightSide] = ImageSide{Length::Fixed(2), 0, 0};
  image->outsets[runtime_base::kTopSide] = ImageSide{Length::Fixed(1), 0, 0};
  image->outsets[runtime_base::kBottomSide] = ImageSide{Length::Fixed(1), 0, 0};
  // Calls the function directly instead of going through Text, because the structure of the value
  // is checked here and not just its text.
  const StyleValue* outsets = StyleValueForProperty(kPropertyBorderImageOutset, *style);
  // Both checks are ASSERTs because the lines after them dereference the value and cast it to a
  // quad; carrying on after a failure would read through a null or wrongly typed pointer.
  ASSERT_NE(outsets, nullptr);
  ASSERT_TRUE(outsets->IsA(StyleValueClass::kQuad));
  const auto& quad = To<QuadStyleValue>(*outsets);
  // Quad sides run top, right, bottom, left, so this compares bottom with top, and the next line
  // left with right. The text check after them could pass without this, as "1px 2px" says nothing
  // about how the repeated sides are held.
  EXPECT_EQ(quad.side(2), quad.side(0));
  EXPECT_EQ(quad.side(3), quad.side(1));
  EXPECT_EQ(StyleTextUtf8(outsets->ToText()), "1px 2px");
  // Numbers, lengths and the four-way collapse of widths; slices with the fill flag.
  for (int side = 0; side < 4; ++side) image->widths[side] = ImageSide{Length(), 3, 1};
  // Replaces the number 3 on the left side with a percentage. Left now differs from right, so all
  // four members must be written: "3 3 3 10%".
  image->widths[runtime_base::kLeftSide] = ImageSide{Length::Percent(10), 0, 0};
  // The other three slices stay 0. Top is 25%, right 0 and bottom 0, with left dropped because it
  // equals right, which gives "25% 0 0", and the fill word comes after the numbers.
  image->slices[runtime_base::kTopSide] = Length::Percent(25);
  // One word of flags holds the fill switch in its lowest bit and the two repeat keywords above
  // it, so a single assignment feeds both the slice text and the repeat text.
  image->flags = 1 | (3u << 1) | (2u << 3);
  EXPECT_EQ(Text(kPropertyBorderImageWidth, *style), "3 3 3 10%");
  EXPECT_EQ(Text(kPropertyBorderImageSlice, *style), "25% 0 0 fill");
  EXPECT_EQ(Text(kPropertyBorderImageRepeat, *style), "repeat space");
  EXPECT_EQ(Text(kPropertyBorderImageSource, *style), "none");
  // A style without a mask edge image reads as the initial one.
  EXPECT_EQ(Text(kPropertyWebkitMaskBoxImageRepeat, *style), "stretch");
}

// A style without edge image records reads the initial values of each part, and the whole edge
// image reads as none.
TEST_F(ComputedValuesTest, WithoutRecordsEdgeImagesReadTheirInitialValues) {
  // One style serves all rows, since nothing in the table declares or changes anything.
  ComputedStyle* style = Resolve("");
  // Border images and mask images start from different values, so one can't stand in for the
  // other: the slice is "100%" against "0 fill", the width "1" against "auto".
  const TextCase cases[] = {
      {kPropertyBorderImage, "", "none"},
      {kPropertyWebkitBorderImage, "", "none"},
      {kPropertyBorderImageSource, "", "none"},
      {kPropertyBorderImageSlice, "", "100%"},
      {kPropertyBorderImageWidth, "", "1"},
      {kPropertyBorderImageOutset, "", "0"},
      {kPropertyBorderImageRepeat, "", "stretch"},
      {kPropertyWebkitMaskBoxImage, "", "none"},
      {kPropertyWebkitMaskBoxImageSlice, "", "0 fill"},
      {kPropertyWebkitMaskBoxImageWidth, "", "auto"},
      {kPropertyWebkitMaskBoxImageOutset, "", "0"},
  };
  for (const TextCase& c : cases) {
    // The declarations are empty in every row and can't tell the rows apart, so the property is
    // put in the trace.
    SCOPED_TRACE(c.property);
    EXPECT_EQ(Text(c.property, *style), c.text);
  }
}

// Paints read as none or their colour; a stroke width is not scaled by zoom, unlike other
// lengths.
TEST_F(ComputedValuesTest, PaintsAndStrokeWidths) {
  // Read before any record is edited, to pin the starting point: fill is black, stroke is none,
  // and the width is 1px.
  ComputedStyle* initial = Resolve("");
  EXPECT_EQ(Text(kPropertyFill, *initial), "rgb(0, 0, 0)");
  EXPECT_EQ(Text(kPropertyStroke, *initial), "none");
  EXPECT_EQ(Text(kPropertyStrokeWidth, *initial), "1px");

  ComputedStyle* style = Resolve("");
  runtime_base::PaintData* paint = style->MutablePaint();
  // Replaces the default black with a paint that holds no colour, which must read as "none" and
  // not as black or transparent.
  runtime_base::FillData::MutableAccess(&paint->fill)->paint = {0, 0, 0, 0};
  runtime_base::StrokeData* stroke = runtime_base::StrokeData::MutableAccess(&paint->stroke);
  stroke->paint = {1, 0xff00ff00u, 1, 0xff00ff00u};
  stroke->width = runtime_base::Length::Fixed(4);
  // Zoom is raised after the width is stored. A length treated like the others would be divided on
  // reading and give 2px; the expected 4px shows that the stroke width stays in the drawing's
  // units.
  style->MutableInheritedExtra()->effective_zoom = 2;
  EXPECT_EQ(Text(kPropertyFill, *style), "none");
  EXPECT_EQ(Text(kPropertyStroke, *style), "rgb(0, 255, 0)");
  EXPECT_EQ(Text(kPropertyStrokeWidth, *style), "4px");
  // Written through the same pointer as before, so it changes the record the style reads. A
  // percentage has to read as one, without being resolved against anything.
  stroke->width = runtime_base::Length::Percent(5);
  EXPECT_EQ(Text(kPropertyStrokeWidth, *style), "5%");
}

// The vector-graphics properties store what they are given (lengths in the drawing's own units,
// unzoomed) and read it back; values their grammar or range refuses leave the initial value.
TEST_F(ComputedValuesTest, VectorGraphicsPropertiesReadBackWhatTheyStore) {
  // Two kinds of bad value are told apart. Opacities out of range are clamped: 2 reads 1 and -1
  // reads 0. A negative miter limit, stroke width or radius is refused, so the initial 4, 1px or
  // 0px shows. A negative dash offset is legal and kept. Bare numbers are lengths here, so "cx:
  // 10" reads 10px. The currentcolor rows set color too, as the text must show the resolved colour
  // and not the keyword.
  const TextCase cases[] = {
      {kPropertyFill, "fill: none", "none"},
      {kPropertyFill, "fill: red", "rgb(255, 0, 0)"},
      {kPropertyFill, "color: blue; fill: currentcolor", "rgb(0, 0, 255)"},
      {kPropertyFill, "fill: 10px", "rgb(0, 0, 0)"},
      {kPropertyStroke, "stroke: lime", "rgb(0, 255, 0)"},
      {kPropertyStroke, "stroke: none", "none"},
      {kPropertyFillOpacity, "fill-opacity: 0.5", "0.5"},
      {kPropertyFillOpacity, "fill-opacity: 2", "1"},
      {kPropertyStrokeOpacity, "stroke-opacity: 0.4", "0.4"},
      {kPropertyStopOpacity, "stop-opacity: -1", "0"},
      {kPropertyFloodOpacity, "", "1"},
      {kPropertyStopColor, "color: red; stop-color: currentcolor", "rgb(255, 0, 0)"},
      {kPropertyFloodColor, "flood-color: blue", "rgb(0, 0, 255)"},
      {kPropertyLightingColor, "", "rgb(255, 255, 255)"},
      {kPropertyLightingColor, "lighting-color: red", "rgb(255, 0, 0)"},
      {kPropertyStrokeMiterlimit, "", "4"},
      {kPropertyStrokeMiterlimit, "stroke-miterlimit: 7.5", "7.5"},
      {kPropertyStrokeMiterlimit, "stroke-miterlimit: -1", "4"},
      {kPropertyStrokeWidth, "zoom: 2; stroke-width: 4px", "4px"},
      {kPropertyStrokeWidth, "stroke-width: -4px", "1px"},
      {kPropertyStrokeDashoffset, "stroke-dashoffset: -3px", "-3px"},
      {kPropertyCx, "cx: 10", "10px"},
      {kPropertyCy, "zoom: 3; cy: 5px", "5px"},
      {kPropertyR, "r: 5%", "5%"},
      {kPropertyR, "r: -1px", "0px"},
      {kPropertyRx, "", "auto"},
      {kPropertyRx, "rx: 4px", "4px"},
      {kPropertyRy, "ry: 4px; ry: auto", "auto"},
      {kPropertyX, "x: 7px", "7px"},
      {kPropertyY, "y: 50%", "50%"},
      {kPropertyD, "", "none"},
      {kPropertyD, "d: path('M 0 0 L 10 10')", "path(\"M 0 0 L 10 10\")"},
      {kPropertyD, "d: path('M 0 0 L 10 10'); d: none", "none"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
}

// The paint group holds inherited paints beside the filter paint and the shape geometry, which
// are not inherited: a child takes its parent's fill, but starts from its own baseline shift,
// flood colour and shape lengths.
TEST_F(ComputedValuesTest, OnlyTheInheritedVectorGraphicsPropertiesPassToChildren) {
  // Sets properties of both kinds on one parent, each to something other than its initial value;
  // otherwise an inherited value couldn't be told from an initial one.
  ComputedStyle* parent = Resolve(
      "fill: red; stroke-width: 3px; baseline-shift: 5px; flood-color: blue; cx: 5px; "
      "d: path('M 0 0 L 1 1')");
  // Each property that doesn't pass down appears with empty declarations and again with inherit,
  // so the table shows both that the child starts afresh and that the parent's value can still be
  // fetched. The fill row with initial goes the other way and gives up an inherited red for black.
  const TextCase cases[] = {
      {kPropertyFill, "", "rgb(255, 0, 0)"},
      {kPropertyStrokeWidth, "", "3px"},
      {kPropertyBaselineShift, "", "0px"},
      {kPropertyBaselineShift, "baseline-shift: super", "super"},
      {kPropertyBaselineShift, "baseline-shift: inherit", "5px"},
      {kPropertyFloodColor, "", "rgb(0, 0, 0)"},
      {kPropertyCx, "", "0px"},
      {kPropertyD, "", "none"},
      {kPropertyCx, "cx: inherit", "5px"},
      {kPropertyFloodColor, "flood-color: inherit", "rgb(0, 0, 255)"},
      {kPropertyFill, "fill: initial", "rgb(0, 0, 0)"},
      {kPropertyD, "d: inherit", "path(\"M 0 0 L 1 1\")"},
  };
  for (const TextCase& c : cases) {
    // Every row resolves a new child of the same parent, so a value asked for in one row can't
    // show up in the next.
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations, parent)), c.text) << c.declarations;
  }
}

// Box properties that keep one field each: the single-axis origins of the older names write one
// axis of the origin the two-axis property also writes, in declaration order.
TEST_F(ComputedValuesTest, SingleFieldBoxPropertiesReadBackWhatTheyStore) {
  // The pair of transform-origin rows differs only in order: with the single-axis y last the
  // result is "1px 30%", with the two-axis property last it is "1px 2px", because that one writes
  // both axes. The z axis takes lengths alone, so 10% leaves 0px. Line clamps of 0 and 2.5, a
  // quoted page name, a flex group of 0 and a unitless size adjustment are refused. An offset
  // shorthand missing one of its parts changes nothing, not even the parts it names.
  const TextCase cases[] = {
      {kPropertyWebkitTransformOriginX, "-webkit-transform-origin-x: 10px", "10px"},
      {kPropertyWebkitTransformOriginX, "-webkit-transform-origin-x: right", "100%"},
      {kPropertyWebkitTransformOriginY, "", "50%"},
      {kPropertyTransformOrigin, "transform-origin: 1px 2px; -webkit-transform-origin-y: 30%",
       "1px 30%"},
      {kPropertyTransformOrigin, "-webkit-transform-origin-y: 30%; transform-origin: 1px 2px",
       "1px 2px"},
      {kPropertyTransformOrigin, "transform-origin: 1px 2px; -webkit-transform-origin-z: 3px",
       "1px 2px 3px"},
      {kPropertyWebkitTransformOriginZ, "-webkit-transform-origin-z: 3px", "3px"},
      {kPropertyWebkitTransformOriginZ, "-webkit-transform-origin-z: 10%", "0px"},
      {kPropertyPerspectiveOrigin, "-webkit-perspective-origin-y: bottom", "50% 100%"},
      {kPropertyWebkitPerspectiveOriginX, "-webkit-perspective-origin-x: 4px", "4px"},
      {kPropertyWebkitLineClamp, "", "none"},
      {kPropertyWebkitLineClamp, "-webkit-line-clamp: 3", "3"},
      {kPropertyWebkitLineClamp, "-webkit-line-clamp: 50%", "50%"},
      {kPropertyWebkitLineClamp, "-webkit-line-clamp: 0", "none"},
      {kPropertyWebkitLineClamp, "-webkit-line-clamp: 2.5", "none"},
      {kPropertyWebkitLineClamp, "-webkit-line-clamp: 3; -webkit-line-clamp: none", "none"},
      {kPropertyPage, "", "auto"},
      {kPropertyPage, "page: cover", "cover"},
      {kPropertyPage, "page: cover; page: auto", "auto"},
      {kPropertyPage, "page: 'cover'", "auto"},
      {kPropertyWebkitBoxFlexGroup, "", "1"},
      {kPropertyWebkitBoxFlexGroup, "-webkit-box-flex-group: 2", "2"},
      {kPropertyWebkitBoxFlexGroup, "-webkit-box-flex-group: 0", "1"},
      {kPropertyTextSizeAdjust, "", "auto"},
      {kPropertyTextSizeAdjust, "text-size-adjust: none", "none"},
      {kPropertyTextSizeAdjust, "text-size-adjust: 150%", "150%"},
      {kPropertyTextSizeAdjust, "text-size-adjust: 1.5", "auto"},
      {kPropertyOffsetDistance, "", "0px"},
      {kPropertyOffsetDistance, "offset-distance: 20px", "20px"},
      {kPropertyOffsetDistance, "offset-distance: 50%", "50%"},
      {kPropertyOffsetPath, "", "none"},
      {kPropertyOffsetPath, "offset-path: path('M 0 0 H 10')", "path(\"M 0 0 H 10\")"},
      // The shorthand reads back from the stored path, distance and rotation.
      {kPropertyOffset, "", "none 0px auto 0deg"},
      // The shorthand takes all three parts or nothing.
      {kPropertyOffset, "offset: path('M 0 0 H 10') 20px", "none 0px auto 0deg"},
      {kPropertyOffset, "offset: path('M 0 0 H 10') reverse 20px", "none 0px auto 0deg"},
      {kPropertyOffset, "offset: none 1px auto", "none 1px auto 0deg"},
      {kPropertyOffset, "offset: path('M 0 0 H 10') 50% 30deg", "path(\"M 0 0 H 10\") 50% 30deg"},
      {kPropertyOffset, "offset-path: path('M 1 2 V 5'); offset-distance: 4px",
       "path(\"M 1 2 V 5\") 4px auto 0deg"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
  // Inheritance: text-size-adjust passes to children, the line clamp and the page name do not
  // unless asked.
  ComputedStyle* parent =
      Resolve("text-size-adjust: 80%; -webkit-line-clamp: 2; page: cover; offset-distance: 3px");
  // The parent's values all differ from the initial ones, so the empty children below show which
  // property passes down: 80% arrives, the clamp and the page name don't.
  EXPECT_EQ(Text(kPropertyTextSizeAdjust, *Resolve("", parent)), "80%");
  EXPECT_EQ(Text(kPropertyWebkitLineClamp, *Resolve("", parent)), "none");
  EXPECT_EQ(Text(kPropertyPage, *Resolve("", parent)), "auto");
  // Fetches the number 2 from the parent, the same clamp that the empty child two lines above
  // didn't get.
  EXPECT_EQ(Text(kPropertyWebkitLineClamp, *Resolve("-webkit-line-clamp: inherit", parent)), "2");
  EXPECT_EQ(Text(kPropertyPage, *Resolve("page: inherit", parent)), "cover");
  EXPECT_EQ(Text(kPropertyOffsetDistance, *Resolve("offset-distance: inherit", parent)), "3px");
}

// Inherited properties that keep one field each: what the grammar takes reads back, children
// inherit it, and what it refuses leaves the initial value.
TEST_F(ComputedValuesTest, SingleFieldInheritedPropertiesReadBackAndPassToChildren) {
  // Underline positions come back with "under" first, so "right under" reads "under right". Naming
  // both sides, or one word twice, refuses the whole value. An angle is no longer a valid image
  // orientation here and leaves "from-image". Strings read back in double quotes whichever kind
  // they were written with, which keeps the quoted "mark" apart from the keyword none.
  const TextCase cases[] = {
      {kPropertyImageOrientation, "", "from-image"},
      {kPropertyImageOrientation, "image-orientation: none", "none"},
      {kPropertyImageOrientation, "image-orientation: 90deg", "from-image"},
      {kPropertyTextUnderlinePosition, "", "auto"},
      {kPropertyTextUnderlinePosition, "text-underline-position: under", "under"},
      {kPropertyTextUnderlinePosition, "text-underline-position: right under", "under right"},
      {kPropertyTextUnderlinePosition, "text-underline-position: left", "left"},
      {kPropertyTextUnderlinePosition, "text-underline-position: left right", "auto"},
      {kPropertyTextUnderlinePosition, "text-underline-position: under under", "auto"},
      {kPropertyWebkitHyphenateCharacter, "", "auto"},
      {kPropertyWebkitHyphenateCharacter, "-webkit-hyphenate-character: '~'", "\"~\""},
      {kPropertyWebkitHighlight, "", "none"},
      {kPropertyWebkitHighlight, "-webkit-highlight: 'mark'", "\"mark\""},
      {kPropertyWebkitHighlight, "-webkit-highlight: 'mark'; -webkit-highlight: none", "none"},
      {kPropertyMarkerStart, "", "none"},
      {kPropertyMarkerMid, "marker-mid: url(https://a.example/m.svg#dot)",
       "url(\"https://a.example/m.svg#dot\")"},
      {kPropertyMarkerEnd, "marker-end: url(https://a.example/m.svg#e); marker-end: none", "none"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
  // Four values of different kinds, a keyword, a flag set, a string and a reference, so that
  // inheritance is checked for each way of storing them.
  ComputedStyle* parent = Resolve(
      "image-orientation: none; text-underline-position: under; -webkit-hyphenate-character: "
      "'-'; marker-start: url(https://a.example/m.svg#s)");
  // Declares nothing; the four reads after it must give the parent's values in full, including the
  // quotes and the whole reference.
  ComputedStyle* child = Resolve("", parent);
  EXPECT_EQ(Text(kPropertyImageOrientation, *child), "none");
  EXPECT_EQ(Text(kPropertyTextUnderlinePosition, *child), "under");
  EXPECT_EQ(Text(kPropertyWebkitHyphenateCharacter, *child), "\"-\"");
  EXPECT_EQ(Text(kPropertyMarkerStart, *child), "url(\"https://a.example/m.svg#s\")");
  // Initial has to clear an inherited reference as well, not merely a declared one.
  EXPECT_EQ(Text(kPropertyMarkerStart, *Resolve("marker-start: initial", parent)), "none");
}

// Against a laid-out box a single-axis origin reads in pixels of the box's width or height.
TEST_F(ComputedValuesTest, SingleAxisOriginsResolveAgainstTheLaidOutBox) {
  FakeLayoutNode node;
  // frame holds x, y, width and height, so this box is 200 wide and 100 high. Unequal sides make a
  // mix-up of the axes visible.
  node.frame[2] = 200;
  node.frame[3] = 100;
  // The first member is the layout node, the second the parent's style, which this test has no use
  // for.
  const ComputedValueContext context{&node, nullptr};
  ComputedStyle* style =
      Resolve("-webkit-transform-origin-x: 25%; -webkit-perspective-origin-y: 10%");
  // Here 25% of the width 200 is 50px. The next line gives 50px too, but from the undeclared y
  // origin: 50% of the height 100. The perspective row takes 10% of the same height.
  EXPECT_EQ(Text(kPropertyWebkitTransformOriginX, *style, context), "50px");
  EXPECT_EQ(Text(kPropertyWebkitTransformOriginY, *style, context), "50px");
  EXPECT_EQ(Text(kPropertyWebkitPerspectiveOriginY, *style, context), "10px");
}

// Fills an animation record with lists of unlike lengths and compares the longhands with the
// shorthand. A longhand prints what its own list holds; the shorthand prints one entry per name
// and wraps the shorter lists.
TEST_F(ComputedValuesTest, AnimationRecordsGiveOneMemberPerEntry) {
  using runtime_base::StyleTimingFunction;
  ComputedStyle* style = Resolve("");
  runtime_base::ExtraData* extra = style->MutableExtra();
  // The record doesn't exist on a style without animations and must be created before the mutable
  // access below.
  extra->animations = runtime_base::StyleGroupRef<runtime_base::AnimationDataList>::Create();
  runtime_base::AnimationDataList* animations =
      runtime_base::AnimationDataList::MutableAccess(&extra->animations);
  StyleTimingFunction one_step{StyleTimingFunction::kSteps, 0, 1, StyleTimingFunction::kStepStart};
  StyleTimingFunction three_steps{StyleTimingFunction::kSteps, 0, 3,
                                  StyleTimingFunction::kStepMiddle};
  // The braces set just the kind of function and the kind of curve; the four control points follow
  // by name, as the fields between them and the start aren't written here.
  StyleTimingFunction curve{StyleTimingFunction::kCubicBezier, StyleTimingFunction::kCustomCurve};
  curve.x1 = 0.1;
  curve.y1 = 0.2;
  curve.x2 = 0.3;
  curve.y2 = 0.4;
  animations->delays = {0};
  animations->durations = {1.5};
  animations->timing_functions = {one_step, three_steps, curve};
  // Infinity is how an endless count is stored and reads "infinite"; the 0 beside it is a real
  // count and must not be dropped or read as the default 1.
  animations->iteration_counts = {std::numeric_limits<double>::infinity(), 0};
  animations->directions = {2};
  animations->fill_modes = {3};
  animations->play_states = {0, 1};
  // A record without names: the longhands hold what is stored, the shorthand nothing.
  EXPECT_EQ(Text(kPropertyAnimation, *style), "");
  // Read while the record still has no names: the durations are there in full, although the
  // shorthand above has nothing to list them under.
  EXPECT_EQ(Text(kPropertyAnimationDuration, *style), "1.5s");
  EXPECT_EQ(Text(kPropertyAnimationName, *style), "");
  // Each single-step function reads as its keyword; one of more steps as a function.
  EXPECT_EQ(Text(kPropertyAnimationTimingFunction, *style),
            "step-start, steps(3, middle), cubic-bezier(0.1, 0.2, 0.3, 0.4)");
  EXPECT_EQ(Text(kPropertyAnimationIterationCount, *style), "infinite, 0");
  // Three names: the shorter vectors repeat.
  animations->names = {"a", "b", "c"};
  EXPECT_EQ(Text(kPropertyAnimation, *style),
            "a 1.5s step-start 0s infinite alternate both running, "
            "b 1.5s steps(3, middle) 0s 0 alternate both paused, "
            "c 1.5s cubic-bezier(0.1, 0.2, 0.3, 0.4) 0s infinite alternate both running");
  // Step-end is set apart from the earlier functions to show that a single step at the end also
  // reads as its keyword and not as steps().
  animations->timing_functions = {
      {StyleTimingFunction::kSteps, 0, 1, StyleTimingFunction::kStepEnd}};
  EXPECT_EQ(Text(kPropertyAnimationTimingFunction, *style), "step-end");
}

// The list of properties decides the number of entries, and the shorter lists repeat beneath it.
// The three entries are the three kinds a transition can target: a known property, a custom name,
// and none.
TEST_F(ComputedValuesTest, TransitionRecordsNameTheirProperties) {
  using runtime_base::TransitionProperty;
  ComputedStyle* style = Resolve("");
  runtime_base::ExtraData* extra = style->MutableExtra();
  extra->transitions = runtime_base::StyleGroupRef<runtime_base::TransitionDataList>::Create();
  runtime_base::TransitionDataList* transitions =
      runtime_base::TransitionDataList::MutableAccess(&extra->transitions);
  // Two delays serve three properties: the third wraps round to index 0 and reads 0s, while --x
  // gets 1s. The single duration gives 2s to all three.
  transitions->delays = {0, 1};
  transitions->durations = {2};
  transitions->timing_functions = {runtime_base::StyleTimingFunction()};
  // The kind in the first member decides which of the other two is read: the id for a known
  // property, the string for a custom name, and neither for none.
  transitions->properties = {{TransitionProperty::kPropertyId, kPropertyOpacity, ""},
                             {TransitionProperty::kCustomName, 0, "--x"},
                             {TransitionProperty::kNone, 0, ""}};
  EXPECT_EQ(Text(kPropertyTransitionProperty, *style), "opacity, --x, none");
  EXPECT_EQ(Text(kPropertyTransition, *style),
            "opacity 2s ease 0s, --x 2s ease 1s, none 2s ease 0s");
}

// Reads insets against a fake node whose kind of positioning is set apart from the declarations.
// The node's answer and the declared position are kept in step by the rows, so a new row has to
// set both.
TEST_F(ComputedValuesTest, InsetsUseThePositioningOfTheLaidOutBox) {
  // Which rule applies follows from positioning; the declarations supply the stored insets that
  // the rule works on.
  struct InsetCase {
    const char* declarations;
    ComputedValueLayout::Positioning positioning;
    int32_t property;
    const char* text;
  } cases[] = {
      // A relatively positioned box's automatic inset is its negated opposite.
      {"position: relative", ComputedValueLayout::kRelativePositioning, kPropertyTop, "0px"},
      {"position: relative; bottom: 10px", ComputedValueLayout::kRelativePositioning, kPropertyTop,
       "-10px"},
      {"position: relative; right: 10%", ComputedValueLayout::kRelativePositioning, kPropertyLeft,
       "-20px"},
      // Percentages resolve for positioned boxes only.
      {"top: 10%", ComputedValueLayout::kStaticPositioning, kPropertyTop, "10%"},
      {"position: relative; top: 10%", ComputedValueLayout::kRelativePositioning, kPropertyTop,
       "5px"},
      {"left: 3px", ComputedValueLayout::kStaticPositioning, kPropertyLeft, "3px"},
      {"", ComputedValueLayout::kStaticPositioning, kPropertyLeft, "auto"},
      // An out-of-flow box measures from its containing block's client edges.
      {"position: absolute", ComputedValueLayout::kOutOfFlowPositioning, kPropertyLeft, "8px"},
      {"position: absolute", ComputedValueLayout::kOutOfFlowPositioning, kPropertyTop, "6px"},
      {"position: absolute", ComputedValueLayout::kOutOfFlowPositioning, kPropertyRight, "142px"},
      {"position: absolute", ComputedValueLayout::kOutOfFlowPositioning, kPropertyBottom, "64px"},
  };
  // The containing block's client area starts at x = 5 + 15 = 20, past the border and the
  // scrollbar on its left, and at y = 4. With a size of 200 by 100 it ends at x = 220 and y = 104.
  // The out-of-flow rows measure from these edges.
  FakeLayoutNode container;
  container.border_left = 5;
  container.border_top = 4;
  // Without this the scrollbar would not move the left client edge, and both horizontal results
  // for the out-of-flow box would shift by 15.
  container.scrollbar_on_left = true;
  container.vertical_scrollbar_width = 15;
  container.client_width = 200;
  container.client_height = 100;
  for (const InsetCase& c : cases) {
    FakeLayoutNode node;
    node.positioning = c.positioning;
    // Percentages of left and right use the width of 200, those of top and bottom the height of
    // 50: "right: 10%" gives 20 and so a left of -20px, and "top: 10%" gives 5px.
    node.percent_base_width = 200;
    node.percent_base_height = 50;
    // For the out-of-flow rows the margins belong to the box. Left is 30 - 2 - 20 = 8 and top is
    // 12 - 2 - 4 = 6. Right is 220 - (30 + 40 + 8) = 142, and bottom is 104 - (12 + 20 + 8) = 64.
    node.frame[0] = 30;
    node.frame[1] = 12;
    node.frame[2] = 40;
    node.frame[3] = 20;
    node.margin_left = 2;
    node.margin_top = 2;
    node.margin_right = 8;
    node.margin_bottom = 8;
    node.containing_block = &container;
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations), {&node, nullptr}), c.text)
        << c.declarations;
  }
  // Without a layout node the stored value stands.
  EXPECT_EQ(Text(kPropertyTop, *Resolve("position: relative; top: 10%")), "10%");
  // An automatic inset turns into 0px or a negated opposite only with a node that says the box is
  // relative; the declared position alone doesn't do it.
  EXPECT_EQ(Text(kPropertyTop, *Resolve("position: relative")), "auto");
}

// Tells apart the values that come from layout, the ones worked out from the style, and the stored
// ones. The node's numbers are chosen so that each source gives a different text.
TEST_F(ComputedValuesTest, SpacingsAndSizesReportUsedValues) {
  FakeLayoutNode node;
  node.percent_base_width = 200;
  // The right margin of 50 is there to be ignored: the expected 20px is 10% of the percentage base
  // 200. The left margin of 30 also differs from that 20px, so reading the wrong source for either
  // side shows.
  node.margin_left = 30;
  node.margin_right = 50;
  node.margin_top = 7;
  node.frame[2] = 120;
  node.frame[3] = 60;
  node.client_width = 110;
  node.client_height = 50;
  // Against the base of 200 the side paddings of 5% come to 10px each, which the width check below
  // depends on.
  ComputedStyle* style = Resolve("margin: 5% 10%; padding: 10px 5%");
  const ComputedValueContext context{&node, nullptr};
  // The right margin resolves its own percentage; the others are what layout made of them.
  EXPECT_EQ(Text(kPropertyMarginRight, *style, context), "20px");
  EXPECT_EQ(Text(kPropertyMarginLeft, *style, context), "30px");
  EXPECT_EQ(Text(kPropertyMarginTop, *style, context), "7px");
  EXPECT_EQ(Text(kPropertyMarginRight, *style), "10%");
  EXPECT_EQ(Text(kPropertyPaddingLeft, *style, context), "10px");
  // The content box: the client area less the paddings (10px each side, 10px top and bottom).
  EXPECT_EQ(Text(kPropertyWidth, *style, context), "90px");
  // 50 of client height less 10 at the top and 10 at the bottom. The width above is 110 - 10 - 10
  // = 90 in the same way.
  EXPECT_EQ(Text(kPropertyHeight, *style, context), "30px");
  EXPECT_EQ(Text(kPropertyWidth, *style), "auto");
  // Sizes that measure the border box report the frame.
  ComputedStyle* border_box = Resolve("box-sizing: border-box; padding: 10px");
  // The frame width of 120 is reported as it is, without taking off the paddings that this style
  // also has; the client width of 110 plays no part.
  EXPECT_EQ(Text(kPropertyWidth, *border_box, context), "120px");
  // A node without a used size of its own.
  node.flags = ComputedValueLayout::kSizeUnresolvedFlag;
  EXPECT_EQ(Text(kPropertyWidth, *style, context), "auto");
  // Added to the first flag and not put in its place: the second one overrides the first, and the
  // used width of 90px comes back.
  node.flags |= ComputedValueLayout::kSizeResolvedAnywayFlag;
  EXPECT_EQ(Text(kPropertyWidth, *style, context), "90px");
  // Stronger than the flags: both are still set, and the size reads auto all the same.
  node.unsized_kind = true;
  EXPECT_EQ(Text(kPropertyHeight, *style, context), "auto");
  // Such a node reports the size its style gives, not auto.
  ComputedStyle* sized = Resolve("width: 50px; height: 25%");
  EXPECT_EQ(Text(kPropertyWidth, *sized, context), "50px");
  EXPECT_EQ(Text(kPropertyHeight, *sized, context), "25%");
}

// ComputedValueNeedsLayout has to answer from the property, the node and the stored value without
// running layout. An answer of false where the box matters would let a stale number be read; true
// where it doesn't would cost a layout for nothing.
TEST_F(ComputedValuesTest, OnlyValuesThatReadTheBoxNeedLayoutFirst) {
  // Just the bottom margin is a percentage. That makes it need layout while the fixed top margin
  // does not, and the margin shorthand needs it because one of its four sides does. The paddings
  // are all fixed, so neither the shorthand nor a side needs a box.
  ComputedStyle* style = Resolve("margin: 1px 2px 5% 3px; padding: 1px");
  FakeLayoutNode box;
  FakeLayoutNode text;
  // A node that is not a box has no width to wait for, so it answers like a missing node.
  text.box = false;
  FakeLayoutNode tracks;
  tracks.box = false;
  // Tracks depend on this flag and not on box: the plain box says no for grid-template-rows and
  // this node says yes, although box is off.
  tracks.track_container = true;
  struct Case {
    int32_t property;
    const FakeLayoutNode* node;
    bool needs;
  } cases[] = {
      {kPropertyWidth, &box, true},
      {kPropertyWidth, &text, false},
      {kPropertyWidth, nullptr, false},
      {kPropertyTop, &box, true},
      {kPropertyColor, &box, false},
      {kPropertyMargin, &box, true},
      {kPropertyMarginBottom, &box, true},
      {kPropertyMarginTop, &box, false},
      {kPropertyPadding, &box, false},
      {kPropertyPaddingLeft, &box, false},
      {kPropertyGridTemplateRows, &box, false},
      {kPropertyGridTemplateRows, &tracks, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComputedValueNeedsLayout(c.property, c.node, *style), c.needs) << c.property;
  }
}

// Composes the list into one matrix, leftmost function outermost. That is why scale(2) before
// translateX(10px) gives a shift of 20 and the opposite order gives 10.
TEST_F(ComputedValuesTest, TransformsReadAsOneMatrixOfTheLaidOutBox) {
  FakeLayoutNode node;
  node.frame[2] = 200;
  node.frame[3] = 100;
  const ComputedValueContext context{&node, nullptr};
  // The six numbers of matrix() go down the columns. skewY(45deg) puts tan 45° = 1 below the first
  // entry, and scaleX(3) then multiplies that column, giving 3, 3, 0, 1. perspective(100px) adds
  // -1/100 = -0.01. The longer matrix3d() form appears once the result leaves the plane, not
  // merely because a 3D function was written: translate3d with a z of 0px still reads as matrix().
  const TextCase cases[] = {
      {kPropertyTransform, "transform: none", "none"},
      // Percentages of translations are of the border box, applied in list order.
      {kPropertyTransform, "transform: translate(50%, 4px)", "matrix(1, 0, 0, 1, 100, 4)"},
      {kPropertyTransform, "transform: scale(2) translateX(10px)", "matrix(2, 0, 0, 2, 20, 0)"},
      {kPropertyTransform, "transform: translateX(10px) scale(2)", "matrix(2, 0, 0, 2, 10, 0)"},
      {kPropertyTransform, "transform: matrix(1, 2, 3, 4, 5, 6)", "matrix(1, 2, 3, 4, 5, 6)"},
      {kPropertyTransform, "transform: skewY(45deg) scaleX(3)", "matrix(3, 3, 0, 1, 0, 0)"},
      // A 3D function that stays in the plane still reads as matrix().
      {kPropertyTransform, "transform: translate3d(1px, 2px, 0px)", "matrix(1, 0, 0, 1, 1, 2)"},
      {kPropertyTransform, "transform: scale3d(2, 2, 1)", "matrix(2, 0, 0, 2, 0, 0)"},
      {kPropertyTransform, "transform: translateZ(5px)",
       "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1)"},
      {kPropertyTransform, "transform: perspective(100px)",
       "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.01, 0, 0, 0, 1)"},
      {kPropertyTransform, "transform: scaleZ(2)",
       "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1)"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations), context), c.text) << c.declarations;
  }
  // Lengths are stored zoomed and the box is in zoomed pixels: the translation reads unzoomed.
  ComputedStyle* zoomed = Resolve("transform: translate(20px, 50%) scale(2)");
  // Raised after resolving, so the stored 20px now counts as a zoomed length and reads 10. The 50%
  // is of the box height 100, which makes 50 zoomed pixels and reads 25. The scale factors carry
  // no length and stay 2.
  zoomed->MutableInheritedExtra()->effective_zoom = 2;
  EXPECT_EQ(Text(kPropertyTransform, *zoomed, context), "matrix(2, 0, 0, 2, 10, 25)");
  // Factors that overflow the composition read as the largest number, never as NaN, and a
  // plane transform stays one.
  std::string huge = "transform:";
  // Ten factors of 1e38 multiply to 1e380, beyond the largest double of about 1.8e308. An infinity
  // that then meets the zeros of the matrix would become NaN, which is why both words are searched
  // for.
  for (int i = 0; i < 10; ++i) huge += " scale(1e38)";
  std::string overflowed = Text(kPropertyTransform, *Resolve(huge), context);
  EXPECT_EQ(overflowed.find("nan"), std::string::npos) << overflowed;
  EXPECT_EQ(overflowed.find("inf"), std::string::npos) << overflowed;
  // Searching backwards from position 0 can match at the start alone, so this is a prefix check.
  // The open bracket matters: matrix3d( doesn't match.
  EXPECT_EQ(overflowed.rfind("matrix(", 0), 0u) << overflowed;
  // Before layout there is no box to resolve against.
  EXPECT_EQ(Text(kPropertyTransform, *Resolve("transform: scale(2)")), "none");
  // A node that is not a box resolves percentages against nothing.
  node.box = false;
  // The percentage gives 0 for want of a box, but the fixed 3px beside it is kept, so the
  // transform still reads as a matrix and not as none.
  EXPECT_EQ(Text(kPropertyTransform, *Resolve("transform: translate(50%, 3px)"), context),
            "matrix(1, 0, 0, 1, 0, 3)");
}

TEST_F(ComputedValuesTest, PerspectiveIsADistanceOrNone) {
  // The row with zoom holds that the distance is given back unscaled. In the last row the refused
  // 0px must not act as "none": the earlier 5px stands.
  const TextCase cases[] = {
      {kPropertyPerspective, "", "none"},
      {kPropertyPerspective, "perspective: 100px", "100px"},
      {kPropertyPerspective, "zoom: 2; perspective: 100px", "100px"},
      {kPropertyPerspective, "perspective: 100px; perspective: none", "none"},
      // Zero and negative distances are refused by the parser and leave the value alone.
      {kPropertyPerspective, "perspective: 5px; perspective: 0px", "5px"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
}

// Values whose records hold several parts read back whole (origins, individual transforms,
// generated content and its counters, cursor lists, positions) and a threshold as its number.
TEST_F(ComputedValuesTest, OriginsPositionsContentAndThresholdsReadBack) {
  // A threshold outside 0 to 1 is clamped, so 7 reads 1 and -2 reads 0, while one in the wrong
  // unit is dropped and the earlier 0.5 stands. A counter reset without a number reads with its
  // default 0 written out.
  const TextCase cases[] = {
      {kPropertyShapeImageThreshold, "", "0"},
      {kPropertyShapeImageThreshold, "shape-image-threshold: 0.25", "0.25"},
      // The grammar is a plain number: a percentage is refused and leaves the value alone.
      {kPropertyShapeImageThreshold, "shape-image-threshold: 0.5; shape-image-threshold: 40%",
       "0.5"},
      {kPropertyShapeImageThreshold, "shape-image-threshold: 7", "1"},
      {kPropertyShapeImageThreshold, "shape-image-threshold: -2", "0"},
      {kPropertyTransformOrigin, "transform-origin: 10px 20px", "10px 20px"},
      {kPropertyTranslate, "translate: 10px 5px", "10px 5px"},
      {kPropertyRotate, "rotate: 45deg", "45deg"},
      {kPropertyScale, "scale: 2 3", "2 3"},
      {kPropertyContent, "content: 'a' counter(x)", "\"a\" counter(x)"},
      {kPropertyCounterIncrement, "counter-increment: x 2", "x 2"},
      {kPropertyCounterReset, "counter-reset: x", "x 0"},
      {kPropertyQuotes, "quotes: '<' '>'", "\"<\" \">\""},
      {kPropertyCursor, "cursor: pointer", "pointer"},
      {kPropertyObjectPosition, "object-position: 10px 30%", "10px 30%"},
      {kPropertyPerspectiveOrigin, "perspective-origin: 5px 6px", "5px 6px"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
}

// The inherited transform keeps its percentage and resolves it on reading against the box in the
// context: 50% of the height 100 gives 50. Nothing is worked out from the parent's own box.
TEST_F(ComputedValuesTest, TransformsInheritAndResetWithTheirOrigin) {
  FakeLayoutNode node;
  node.frame[2] = 200;
  node.frame[3] = 100;
  const ComputedValueContext context{&node, nullptr};
  ComputedStyle* parent = Resolve("transform: translateY(50%)");
  EXPECT_EQ(Text(kPropertyTransform, *Resolve("transform: inherit", parent), context),
            "matrix(1, 0, 0, 1, 0, 50)");
  EXPECT_EQ(Text(kPropertyTransform, *Resolve("", parent), context), "none");
  EXPECT_EQ(Text(kPropertyTransform, *Resolve("transform: initial", parent), context), "none");
  // The origin: x and y against the box, z only when set.
  ComputedStyle* style = Resolve("");
  // The undeclared origin is 50% on both axes: 100px of the width 200 and 50px of the height 100.
  // Without a node the next line shows the percentages themselves.
  EXPECT_EQ(Text(kPropertyTransformOrigin, *style, context), "100px 50px");
  EXPECT_EQ(Text(kPropertyTransformOrigin, *style), "50% 50%");
  runtime_base::TransformData* transform =
      runtime_base::TransformData::MutableAccess(&style->MutableExtra()->transform);
  // The y origin becomes a fixed length, so it reads 10px with and without a box, while the
  // untouched x goes on depending on the context.
  transform->origin_y = runtime_base::Length::Fixed(10);
  // Any z other than the initial one adds a third member to the text; the reads before this line
  // had two.
  transform->origin_z = 3;
  EXPECT_EQ(Text(kPropertyTransformOrigin, *style, context), "100px 10px 3px");
  EXPECT_EQ(Text(kPropertyTransformOrigin, *style), "50% 10px 3px");
}

// Calculated lengths and positions read as their calculation where no box resolves them.
TEST_F(ComputedValuesTest, CalculatedLengthsReadAsTheirCalculation) {
  // The percentage is written first whatever the declared order, so calc(5px + 5%) reads "calc(5%
  // + 5px)". An offset from the right or bottom is turned into one from the left or top: "right
  // 10px" becomes 100% - 10px, which needs a calculation, and "bottom 20%" becomes plain 80%. An
  // axis that isn't named is centred: a lone "bottom" gives "50% 100%".
  const TextCase cases[] = {
      {kPropertyWidth, "width: calc(50% + 10px)", "calc(50% + 10px)"},
      {kPropertyMarginLeft, "margin-left: calc(20% - 4px)", "calc(20% - 4px)"},
      {kPropertyMinHeight, "min-height: calc(10% + 1px)", "calc(10% + 1px)"},
      {kPropertyTextIndent, "text-indent: calc(5px + 5%)", "calc(5% + 5px)"},
      // Positions: edge keywords, offsets from either edge, calculations.
      {kPropertyObjectPosition, "", "50% 50%"},
      {kPropertyObjectPosition, "object-position: right top", "100% 0%"},
      {kPropertyObjectPosition, "object-position: right 10px bottom 20%", "calc(100% - 10px) 80%"},
      {kPropertyObjectPosition, "object-position: calc(10% + 2px) 3px", "calc(10% + 2px) 3px"},
      {kPropertyPerspectiveOrigin, "perspective-origin: left 5px top calc(50% + 1px)",
       "5px calc(50% + 1px)"},
      {kPropertyPerspectiveOrigin, "perspective-origin: bottom", "50% 100%"},
      {kPropertyTransformOrigin, "transform-origin: calc(50% + 10px) calc(20% - 4px)",
       "calc(50% + 10px) calc(20% - 4px)"},
      {kPropertyTransformOrigin, "transform-origin: top right 3px", "100% 0% 3px"},
      {kPropertyTransformOrigin, "transform-origin: 2px", "2px 50%"},
      {kPropertyTransformOrigin, "transform-origin: 1px 2px 3%", "50% 50%"},  // refused
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.declarations);
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text);
  }
}

// A calculation of one term reads as that term, kept at 0 where the calculation takes no
// negative values; two terms stay a calculation.
TEST_F(ComputedValuesTest, StoredCalculationsReadAsTheirTerms) {
  using runtime_base::Length;
  // The arguments are the pixels, the percentage, and whether negative results are ruled out. With
  // one term the sign is known, so -5 pixels can be raised to 0px, in its own unit. With 10% - 5px
  // the sign depends on the box, so the calculation is left as it stands even though the flag is
  // set.
  const struct {
    Length length;
    const char* text;
  } cases[] = {
      {Length::Calculated(-5, 0, true), "0px"},
      {Length::Calculated(-5, 0, false), "-5px"},
      {Length::Calculated(0, -10, true), "0%"},
      {Length::Calculated(0, 10, true), "10%"},
      {Length::Calculated(-5, 10, true), "calc(10% - 5px)"},
  };
  for (const auto& c : cases) {
    ComputedStyle* style = Resolve("");
    // Stored directly in the size record, which lets the table combine terms and the flag without
    // depending on how the parser would build them.
    style->MutableSize()->width = c.length;
    EXPECT_EQ(Text(kPropertyWidth, *style), c.text);
  }
}

// The rotation along the offset path: both names read and write one stored rotation, and the
// angle is always written, after "auto" when the rotation follows the path.
TEST_F(ComputedValuesTest, OffsetRotationNamesTheKindThenTheAngle) {
  // Reverse is stored as auto plus half a turn, so the word itself never reads back: -45deg
  // reverse gives -45 + 180 = 135. The order of angle and keyword doesn't matter. Two keywords at
  // once are refused, and so is a length, while a bare 0 is taken as an angle.
  const TextCase cases[] = {
      {kPropertyOffsetRotate, "", "auto 0deg"},
      {kPropertyOffsetRotate, "offset-rotate: auto", "auto 0deg"},
      {kPropertyOffsetRotate, "offset-rotate: auto 30deg", "auto 30deg"},
      {kPropertyOffsetRotate, "offset-rotate: 30deg auto", "auto 30deg"},
      {kPropertyOffsetRotate, "offset-rotate: 30deg", "30deg"},
      {kPropertyOffsetRotate, "offset-rotate: 0.25turn", "90deg"},
      {kPropertyOffsetRotate, "offset-rotate: 0", "0deg"},
      // Reverse follows the path turned by half a turn.
      {kPropertyOffsetRotate, "offset-rotate: reverse", "auto 180deg"},
      {kPropertyOffsetRotate, "offset-rotate: -45deg reverse", "auto 135deg"},
      {kPropertyOffsetRotation, "offset-rotate: 30deg", "30deg"},
      {kPropertyOffsetRotate, "offset-rotation: reverse", "auto 180deg"},
      {kPropertyOffsetRotate, "offset-rotate: 30deg; offset-rotate: initial", "auto 0deg"},
      // A refused value leaves the one before it.
      {kPropertyOffsetRotate, "offset-rotate: 5deg; offset-rotate: auto reverse", "5deg"},
      {kPropertyOffsetRotate, "offset-rotate: 5deg; offset-rotate: 1px", "5deg"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
  // The rotation is not inherited unless asked for; the transform beside it is kept.
  ComputedStyle* parent = Resolve("offset-rotate: reverse 10deg; transform: scale(2)");
  EXPECT_EQ(Text(kPropertyOffsetRotate, *Resolve("", parent)), "auto 0deg");
  ComputedStyle* child = Resolve("offset-rotate: inherit", parent);
  // The parent's reverse 10deg was stored as 180 + 10, and the child gets that sum, not the words.
  EXPECT_EQ(Text(kPropertyOffsetRotate, *child), "auto 190deg");
  // Inheriting the rotation must copy that one field. Sharing the parent's whole record would
  // bring its scale along, so the child's list of operations has to be empty and the parent's must
  // still have its one.
  EXPECT_TRUE(child->extra().transform->operations.empty());
  EXPECT_EQ(parent->extra().transform->operations.size(), 1u);
}

// Writes each shadow as colour, offsets, blur and, for boxes, spread, with inset last wherever it
// was declared. Left-out lengths are filled in as 0px, so "1px 2px" on a box reads with four
// lengths, but on text with three.
TEST_F(ComputedValuesTest, ShadowsReadInOrderWithTheirColours) {
  const TextCase cases[] = {
      {kPropertyBoxShadow, "", "none"},
      {kPropertyBoxShadow, "box-shadow: 1px 2px; box-shadow: none", "none"},
      // A shadow without a colour takes the current colour; box shadows always say their spread.
      {kPropertyBoxShadow, "color: red; box-shadow: 1px 2px", "rgb(255, 0, 0) 1px 2px 0px 0px"},
      {kPropertyBoxShadow, "box-shadow: inset 1px 2px 3px 4px blue, 5px -6px 7px green",
       "rgb(0, 0, 255) 1px 2px 3px 4px inset, rgb(0, 128, 0) 5px -6px 7px 0px"},
      {kPropertyBoxShadow, "zoom: 2; box-shadow: 1px 2px 3px 4px blue",
       "rgb(0, 0, 255) 1px 2px 3px 4px"},
      // Text shadows have no spread.
      {kPropertyTextShadow, "", "none"},
      {kPropertyTextShadow, "text-shadow: 1px 2px 3px red, 0 0 blue",
       "rgb(255, 0, 0) 1px 2px 3px, rgb(0, 0, 255) 0px 0px 0px"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
  // Text shadows inherit, box shadows do not; the current colour is the child's.
  ComputedStyle* parent = Resolve("box-shadow: 1px 1px red; text-shadow: 2px 2px");
  // The text shadow without a colour is inherited as such and takes the child's blue. Had the
  // parent settled the colour before passing it down, this would read the parent's.
  ComputedStyle* child = Resolve("color: blue", parent);
  EXPECT_EQ(Text(kPropertyTextShadow, *child), "rgb(0, 0, 255) 2px 2px 0px");
  EXPECT_EQ(Text(kPropertyBoxShadow, *child), "none");
  EXPECT_EQ(Text(kPropertyBoxShadow, *Resolve("box-shadow: inherit", parent)),
            "rgb(255, 0, 0) 1px 1px 0px 0px");
  EXPECT_EQ(Text(kPropertyTextShadow, *Resolve("text-shadow: initial", parent)), "none");
}

// Keeps every function, in the declared order, even one that has no effect such as blur() or a
// function that occurs twice.
TEST_F(ComputedValuesTest, FiltersReadOneFunctionPerOperation) {
  // An empty function reads as its default, which depends on the function: sepia() is a full 1,
  // while blur() is 0px and hue-rotate() is 0deg. The 0.5turn is written as 180deg. A drop shadow
  // puts its colour first and, unlike a box shadow, has no spread to print.
  const TextCase cases[] = {
      {kPropertyFilter, "", "none"},
      {kPropertyBackdropFilter, "backdrop-filter: blur(2px); backdrop-filter: none", "none"},
      // Percentages read as factors; empty functions as their default amounts.
      {kPropertyFilter, "filter: grayscale(50%) sepia() brightness(1.5)",
       "grayscale(0.5) sepia(1) brightness(1.5)"},
      {kPropertyFilter, "filter: hue-rotate(0.5turn) hue-rotate() blur() blur(3px)",
       "hue-rotate(180deg) hue-rotate(0deg) blur(0px) blur(3px)"},
      {kPropertyFilter, "zoom: 2; filter: blur(3px) drop-shadow(1px 2px 3px red)",
       "blur(3px) drop-shadow(rgb(255, 0, 0) 1px 2px 3px)"},
      {kPropertyBackdropFilter, "color: blue; backdrop-filter: drop-shadow(1px 2px)",
       "drop-shadow(rgb(0, 0, 255) 1px 2px 0px)"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
  // A reference keeps its place among the functions.
  std::string reference =
      Text(kPropertyFilter, *Resolve("filter: url(#f) invert(0.25) opacity(0)"));
  // Looks for a part of the text, so the check doesn't depend on how the rest of the reference is
  // written.
  EXPECT_NE(reference.find("#f"), std::string::npos) << reference;
  // The leading space makes this more than a search for the two functions: something has to come
  // before invert, which can only be the reference.
  EXPECT_NE(reference.find(" invert(0.25) opacity(0)"), std::string::npos) << reference;
  ComputedStyle* parent = Resolve("filter: contrast(2)");
  EXPECT_EQ(Text(kPropertyFilter, *Resolve("", parent)), "none");
  EXPECT_EQ(Text(kPropertyFilter, *Resolve("filter: inherit", parent)), "contrast(2)");
}

// Covers the three forms of the value: none, a shape with an optional box, and a reference. An
// unnamed centre is written out, so circle() reads "circle(at 50% 50%)", yet its unnamed radius is
// left out.
TEST_F(ComputedValuesTest, ClipPathsReadAsShapeAndBoxOrReference) {
  // The 1em row reads 16px because nothing declares a font size and the initial one applies. Bare
  // zeros in a polygon gain their unit. A box with no shape beside it, two shapes, or two boxes
  // are each refused.
  const TextCase cases[] = {
      {kPropertyClipPath, "", "none"},
      {kPropertyClipPath, "clip-path: circle(10px); clip-path: none", "none"},
      {kPropertyClipPath, "clip-path: inset(10px 20%)", "inset(10px 20%)"},
      {kPropertyClipPath, "clip-path: inset(1em round 4px)", "inset(16px round 4px)"},
      {kPropertyClipPath, "clip-path: circle(40% at left 10px top 5px)", "circle(40% at 10px 5px)"},
      {kPropertyClipPath, "clip-path: ellipse(closest-side 20px)",
       "ellipse(closest-side 20px at 50% 50%)"},
      {kPropertyClipPath, "clip-path: polygon(evenodd, 0 0, 100% 0, 50% 100%)",
       "polygon(evenodd, 0px 0px, 100% 0px, 50% 100%)"},
      // The box follows the shape whichever came first; a missing box stays missing.
      {kPropertyClipPath, "clip-path: content-box circle()", "circle(at 50% 50%) content-box"},
      {kPropertyClipPath, "clip-path: inset(5px) padding-box", "inset(5px) padding-box"},
      {kPropertyClipPath, "clip-path: border-box inset(5px)", "inset(5px) border-box"},
      {kPropertyClipPath, "clip-path: margin-box inset(5px)", "inset(5px) margin-box"},
      // Lengths read unzoomed.
      {kPropertyClipPath, "zoom: 2; clip-path: circle(10px at 4px 6px)", "circle(10px at 4px 6px)"},
      // Refused values leave the property at its initial value.
      {kPropertyClipPath, "clip-path: border-box", "none"},
      {kPropertyClipPath, "clip-path: circle() circle()", "none"},
      {kPropertyClipPath, "clip-path: inset(5px) border-box padding-box", "none"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
  // A reference keeps its URL as written; clip paths are not inherited.
  std::string reference = Text(kPropertyClipPath, *Resolve("clip-path: url(#clip)"));
  EXPECT_NE(reference.find("#clip"), std::string::npos) << reference;
  // The parent's shape has no centre, so the inherited text also shows that the default centre
  // travels with the shape.
  ComputedStyle* parent = Resolve("clip-path: circle(5px)");
  EXPECT_EQ(Text(kPropertyClipPath, *Resolve("", parent)), "none");
  EXPECT_EQ(Text(kPropertyClipPath, *Resolve("clip-path: inherit", parent)),
            "circle(5px at 50% 50%)");
}

TEST_F(ComputedValuesTest, GridTracksPlacementsAndAreasReadAsGiven) {
  // Some texts gain what was implied: "span x" reads "span 1 x" and "dense" alone reads "row
  // dense". Others lose it: minmax(auto, 2fr) reads "2fr", though minmax(1px, 1fr) has a real
  // minimum and is kept. repeat(2, 5px [x]) becomes two tracks because its count is known, while
  // auto-fill and auto-fit must stay repeats until layout picks a count. Lengths inside such a
  // repeat are unzoomed like those outside.
  const TextCase cases[] = {
      {kPropertyGridTemplateColumns, "", "none"},
      {kPropertyGridTemplateColumns, "grid-template-columns: 100px 1fr 10%", "100px 1fr 10%"},
      {kPropertyGridTemplateRows, "grid-template-rows: min-content max-content auto",
       "min-content max-content auto"},
      // Named lines stay between their tracks; minmax(auto, <flex>) is the factor alone.
      {kPropertyGridTemplateColumns,
       "grid-template-columns: [a] 10px [b c] minmax(auto, 2fr) minmax(5px, auto) [d]",
       "[a] 10px [b c] 2fr minmax(5px, auto) [d]"},
      {kPropertyGridTemplateColumns, "grid-template-columns: fit-content(20%) 0.5fr",
       "fit-content(20%) 0.5fr"},
      // Counted repeats are expanded; an automatic one keeps its place and its own lines.
      {kPropertyGridTemplateColumns, "grid-template-columns: repeat(2, 5px [x])",
       "5px [x] 5px [x]"},
      {kPropertyGridTemplateRows,
       "grid-template-rows: [s] repeat(auto-fill, [r] 10px [q]) [e] 20px [f]",
       "[s] repeat(auto-fill, [r] 10px [q]) [e] 20px [f]"},
      {kPropertyGridTemplateRows, "zoom: 2; grid-template-rows: 10px repeat(auto-fit, 4px)",
       "10px repeat(auto-fit, 4px)"},
      {kPropertyGridAutoRows, "", "auto"},
      {kPropertyGridAutoColumns, "grid-auto-columns: 10px minmax(1px, 1fr)",
       "10px minmax(1px, 1fr)"},
      {kPropertyGridAutoFlow, "", "row"},
      {kPropertyGridAutoFlow, "grid-auto-flow: column dense", "column dense"},
      {kPropertyGridAutoFlow, "grid-auto-flow: dense", "row dense"},
      {kPropertyGridTemplateAreas, "", "none"},
      {kPropertyGridTemplateAreas, "grid-template-areas: 'a a' 'b .'", "\"a a\" \"b .\""},
      {kPropertyGridRowStart, "", "auto"},
      {kPropertyGridRowStart, "grid-row-start: 2", "2"},
      {kPropertyGridRowEnd, "grid-row-end: -1 x", "-1 x"},
      {kPropertyGridColumnStart, "grid-column-start: span 3 x", "span 3 x"},
      {kPropertyGridColumnStart, "grid-column-start: span x", "span 1 x"},
      {kPropertyGridColumnEnd, "grid-column-end: x", "x"},
      {kPropertyGridRow, "grid-row: 1 / span 2", "1 / span 2"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(Text(c.property, *Resolve(c.declarations)), c.text) << c.declarations;
  }
  // Grid values are not inherited unless asked.
  ComputedStyle* parent = Resolve("grid-template-columns: [a] 1fr; grid-row-start: 3");
  EXPECT_EQ(Text(kPropertyGridTemplateColumns, *Resolve("", parent)), "none");
  ComputedStyle* child = Resolve("grid-template-columns: inherit; grid-row-start: inherit", parent);
  EXPECT_EQ(Text(kPropertyGridTemplateColumns, *child), "[a] 1fr");
  EXPECT_EQ(Text(kPropertyGridRowStart, *child), "3");
  EXPECT_EQ(Text(kPropertyGridRowStart, *Resolve("grid-row-start: 3; grid-row-start: initial")),
            "auto");
}

// Merges two sources: the line names come from the style and the track sizes from the node. The
// stored track sizes (10%, 20px, 5em) don't show in the text while the node reports its own.
TEST_F(ComputedValuesTest, ALaidOutGridReportsItsUsedTracks) {
  FakeLayoutNode grid;
  grid.box = false;
  grid.track_container = true;
  // Two tracks stand outside the repeat and two inside, which accounts for the four sizes. The
  // list and repeated_columns have to be changed together, or the sizes after the repeat would
  // fall under the wrong names.
  grid.used_columns = {10, 20, 20, 30};
  grid.repeated_columns = 2;
  grid.used_rows = {15};
  const ComputedValueContext context{&grid, nullptr};
  // Each line around and inside the repeat has its own name, so the expected text shows where
  // every name ends up. Where two lines meet, their names share one pair of brackets: [b r] before
  // the first repetition, [s r] between the two, [s e] after the last.
  ComputedStyle* style = Resolve(
      "grid-template-columns: [a] 10% [b] repeat(auto-fill, [r] 20px [s]) [e] 5em [f]; "
      "grid-template-rows: [top] auto");
  // Each repetition starts with the names of the one before it; the lines after it move along.
  EXPECT_EQ(Text(kPropertyGridTemplateColumns, *style, context),
            "[a] 10px [b r] 20px [s r] 20px [s e] 30px [f]");
  EXPECT_EQ(Text(kPropertyGridTemplateRows, *style, context), "[top] 15px");
  // A repetition that made no tracks leaves its surrounding names on one line.
  grid.used_columns = {10, 30};
  // With no repetitions the names r and s disappear along with their tracks, and the line before
  // the repeat joins the one after it as [b e].
  grid.repeated_columns = 0;
  EXPECT_EQ(Text(kPropertyGridTemplateColumns, *style, context), "[a] 10px [b e] 30px [f]");
  // Without tracks laid out, and for a style without tracks, the stored lists stand.
  EXPECT_EQ(Text(kPropertyGridTemplateRows, *Resolve(""), context), "none");
  // The used sizes are still in the node, but it no longer says it lays out tracks, so the stored
  // "auto" is read instead of 15px.
  grid.track_container = false;
  EXPECT_EQ(Text(kPropertyGridTemplateRows, *style, context), "[top] auto");
}

// The stored minimum is the same automatic one in every row; the parent's display alone decides
// whether it reads "auto", for flex and grid containers and their inline forms, or "0px".
TEST_F(ComputedValuesTest, AnAutomaticMinimumSizeFollowsTheParentDisplay) {
  struct ParentCase {
    const char* parent;
    const char* text;
  } cases[] = {
      {"display: flex", "auto"},        {"display: inline-flex", "auto"}, {"display: grid", "auto"},
      {"display: inline-grid", "auto"}, {"display: block", "0px"},        {"display: table", "0px"},
  };
  for (const ParentCase& c : cases) {
    ComputedStyle* parent = Resolve(c.parent);
    ComputedStyle* style = Resolve("", parent);
    // The parent's style is handed over a second time here, because reading takes it from the
    // context and not from the way the style was resolved. No node is needed, as only the display
    // is looked at.
    const ComputedValueContext context{nullptr, parent};
    EXPECT_EQ(Text(kPropertyMinWidth, *style, context), c.text) << c.parent;
    EXPECT_EQ(Text(kPropertyMinHeight, *style, context), c.text) << c.parent;
  }
  // With no parent in the context the automatic minimum falls back to 0px, and a declared minimum
  // reads as declared.
  EXPECT_EQ(Text(kPropertyMinWidth, *Resolve("")), "0px");
  EXPECT_EQ(Text(kPropertyMinWidth, *Resolve("min-width: 5px")), "5px");
}

}  // namespace
}  // namespace engine
