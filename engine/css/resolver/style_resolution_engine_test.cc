#include "engine/css/resolver/style_resolution_engine.h"

#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include "engine/css/computed/computed_style_values.h"
#include "engine/css/computed/direction_aware_property.h"
#include "engine/css/computed/font_assembler.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/heap/gc_allocation.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

const PropertySet* ParsedDeclarations(const std::string& text) {
  MutablePropertySet* set = MutablePropertySet::Create(0);
  set->ParseDeclarationList(StyleText(text), nullptr);
  return set;
}

// A matched list from sets: the default origin first, then one author scope per entry of
// `author_scopes` (each a list of sets).
struct ListBuilder {
  MatchedDeclarationList list;
  ListBuilder& Default(const std::string& text) {
    list.Append(ParsedDeclarations(text), kLinkMatchAll, kAllowedAllProperties);
    return *this;
  }
  ListBuilder& StartAuthor() {
    list.SetAuthorStartIndex();
    return *this;
  }
  ListBuilder& Author(const std::string& text, uint32_t link_match = kLinkMatchAll) {
    list.Append(ParsedDeclarations(text), link_match, kAllowedAllProperties);
    return *this;
  }
  ListBuilder& CloseScope() {
    list.AddOriginBoundary();
    return *this;
  }
};

std::string Text(const ComputedStyle& style, int32_t property) {
  return StyleTextUtf8(ComputedTextForProperty(property, style));
}

class StyleResolutionTest : public testing::Test {
 protected:
  ~StyleResolutionTest() override {
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }
  ComputedStyle* Resolve(const MatchedDeclarationList& list, ComputedStyle* parent = nullptr,
                         StyleResolveOptions options = {}) {
    ComputedStyle* style = engine_.ResolveElementStyle(nullptr, list, parent, options);
    styles_.push_back(style);
    return style;
  }
  // The author-only list of one scope.
  ComputedStyle* ResolveText(const std::string& text, ComputedStyle* parent = nullptr) {
    ListBuilder builder;
    builder.StartAuthor().Author(text).CloseScope();
    return Resolve(builder.list, parent);
  }

  StyleResolutionEngine engine_{nullptr};
  std::vector<ComputedStyle*> styles_;
};

TEST_F(StyleResolutionTest, CascadeOrderFollowsOriginImportanceAndScopes) {
  struct Case {
    const char* name;
    std::vector<std::string> defaults;
    std::vector<std::vector<std::string>> scopes;
    int32_t property;
    const char* expected;
  } cases[] = {
      {"important author: the first scope wins",
       {},
       {{"color: red !important"}, {"color: blue !important"}},
       kPropertyColor,
       "rgb(255, 0, 0)"},
      {"normal author: the last scope wins",
       {},
       {{"margin-top: 1px"}, {"margin-top: 2px"}},
       kPropertyMarginTop,
       "2px"},
      {"important default beats important author",
       {"display: inline !important"},
       {{"display: flex !important"}},
       kPropertyDisplay,
       "inline"},
      {"normal author beats normal default",
       {"display: block"},
       {{"display: flex"}},
       kPropertyDisplay,
       "flex"},
      {"the last declaration of equal rank wins",
       {},
       {{"width: 1px", "width: 3px"}},
       kPropertyWidth,
       "3px"},
      {"inline style (the last author entry) beats the sheet",
       {},
       {{"height: 5px", "height: 7px"}},
       kPropertyHeight,
       "7px"},
      {"all resets longhands",
       {},
       {{"margin-left: 4px; all: initial"}},
       kPropertyMarginLeft,
       "0px"},
      {"all skips direction", {}, {{"direction: rtl; all: initial"}}, kPropertyDirection, "rtl"},
      {"all skips unicode-bidi",
       {},
       {{"unicode-bidi: isolate; all: initial"}},
       kPropertyUnicodeBidi,
       "isolate"},
  };
  for (const Case& c : cases) {
    ListBuilder builder;
    for (const std::string& d : c.defaults) builder.Default(d);
    builder.StartAuthor();
    for (const auto& scope : c.scopes) {
      for (const std::string& text : scope) builder.Author(text);
      builder.CloseScope();
    }
    EXPECT_EQ(Text(*Resolve(builder.list), c.property), c.expected) << c.name;
  }
}

TEST_F(StyleResolutionTest, AllLeavesCustomPropertiesAlone) {
  ComputedStyle* style = ResolveText("--x: 3px; all: initial; width: var(--x)");
  EXPECT_EQ(Text(*style, kPropertyWidth), "3px");
}

TEST_F(StyleResolutionTest, AVisitedOnlySetWritesVisitedFieldsOnly) {
  ComputedStyle* parent = ResolveText("color: black");
  ListBuilder builder;
  builder.StartAuthor()
      .Author("color: rgb(0, 128, 0)", kLinkMatchUnvisited)
      .Author("color: rgb(0, 0, 255); margin-top: 9px", kLinkMatchVisited)
      .CloseScope();
  // A style inside a link: the link state selects the per-entry link modes.
  StyleResolutionState state(nullptr, ElementStyleContext(), parent, nullptr);
  state.SetStyle(CreateInheritingStyle(*parent));
  state.SetHasParentNode(true);
  state.style()->SetLinkState(kInsideUnvisitedLink);
  ApplyMatchedDeclarations(nullptr, state, builder.list);
  EXPECT_EQ(state.style()->font().color, 0xFF008000u);
  EXPECT_EQ(state.style()->font().visited_color, 0xFF0000FFu);
  // margin-top has no visited twin: the visited-only set does not write it.
  EXPECT_EQ(Text(*state.style(), kPropertyMarginTop), "0px");
}

// Sizes, corner radii, dash lists, snap points and path rotations go through their converters:
// sizing keywords stay keywords, a lone radius is both radii, a reverse rotation turns half way.
TEST_F(StyleResolutionTest, ConvertedSizesPairsListsAndRotationsReadBack) {
  struct Case {
    const char* declaration;
    int32_t property;
    const char* expected;
  } cases[] = {
      {"width: min-content", kPropertyWidth, "min-content"},
      {"width: -webkit-fill-available", kPropertyWidth, "-webkit-fill-available"},
      {"max-height: none", kPropertyMaxHeight, "none"},
      {"min-width: 2em; font-size: 10px", kPropertyMinWidth, "20px"},
      {"border-top-left-radius: 10px 20%", kPropertyBorderTopLeftRadius, "10px 20%"},
      {"border-top-left-radius: 3px", kPropertyBorderTopLeftRadius, "3px"},
      {"stroke-dasharray: 1 2px 10%", kPropertyStrokeDasharray, "1px, 2px, 10%"},
      {"scroll-snap-points-x: repeat(10px)", kPropertyScrollSnapPointsX, "repeat(10px)"},
      {"offset-rotate: reverse 10deg", kPropertyOffsetRotate, "auto 190deg"},
      {"offset-rotate: 30deg", kPropertyOffsetRotate, "30deg"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.declaration);
    ComputedStyle* style = ResolveText(test.declaration);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(Text(*style, test.property), test.expected);
  }
}

TEST_F(StyleResolutionTest, AppliedValuesReadBackAsTheirComputedText) {
  ComputedStyle* parent = ResolveText("font-size: 16px; color: rgb(1, 2, 3)");
  struct Case {
    const char* declaration;
    int32_t property;
    const char* expected;
  } cases[] = {
      {"margin: 1em", kPropertyMarginTop, "16px"},
      {"margin: 1em", kPropertyMarginLeft, "16px"},
      {"padding-right: 10%", kPropertyPaddingRight, "10%"},
      {"width: auto", kPropertyWidth, "auto"},
      {"max-width: none", kPropertyMaxWidth, "none"},
      {"height: 2in", kPropertyHeight, "192px"},
      {"top: 3px", kPropertyTop, "3px"},
      {"display: list-item", kPropertyDisplay, "list-item"},
      {"display: inline-flex", kPropertyDisplay, "inline-flex"},
      {"display: none", kPropertyDisplay, "none"},
      {"display: flow-root", kPropertyDisplay, "flow-root"},
      {"position: sticky", kPropertyPosition, "sticky"},
      {"visibility: collapse", kPropertyVisibility, "collapse"},
      {"white-space: pre-wrap", kPropertyWhiteSpace, "pre-wrap"},
      {"text-align: right", kPropertyTextAlign, "right"},
      {"text-transform: uppercase", kPropertyTextTransform, "uppercase"},
      {"box-sizing: border-box", kPropertyBoxSizing, "border-box"},
      {"overflow-x: hidden", kPropertyOverflowX, "hidden"},
      {"overflow-x: hidden", kPropertyOverflowY, "auto"},
      {"border-top-style: dashed", kPropertyBorderTopStyle, "dashed"},
      {"border-top: 2px solid", kPropertyBorderTopWidth, "2px"},
      {"border-left-width: 0.5px; border-left-style: solid", kPropertyBorderLeftWidth, "1px"},
      // A width a hair below a whole pixel is taken as that pixel; the keywords are fixed widths.
      {"border-top: 2.995px solid", kPropertyBorderTopWidth, "3px"},
      {"border-top: thin solid", kPropertyBorderTopWidth, "1px"},
      {"border-top: thick solid", kPropertyBorderTopWidth, "5px"},
      {"border-bottom-width: 4px", kPropertyBorderBottomWidth, "0px"},
      {"border-right-color: rgb(9, 8, 7)", kPropertyBorderRightColor, "rgb(9, 8, 7)"},
      {"border-right-style: solid", kPropertyBorderRightColor, "rgb(1, 2, 3)"},
      {"background-color: rgb(0, 0, 255)", kPropertyBackgroundColor, "rgb(0, 0, 255)"},
      {"color: currentcolor", kPropertyColor, "rgb(1, 2, 3)"},
      {"font-size: 150%", kPropertyFontSize, "24px"},
      {"font-weight: bold", kPropertyFontWeight, "bold"},
      {"font-weight: 300", kPropertyFontWeight, "300"},
      {"font-style: italic", kPropertyFontStyle, "italic"},
      {"line-height: 1.5", kPropertyLineHeight, "24px"},
      {"line-height: 2", kPropertyLineHeight, "32px"},
      {"line-height: 150%", kPropertyLineHeight, "24px"},
      {"line-height: normal", kPropertyLineHeight, "normal"},
      {"opacity: 0.5", kPropertyOpacity, "0.5"},
      {"opacity: 7", kPropertyOpacity, "1"},
      {"z-index: 5; position: relative", kPropertyZIndex, "5"},
      {"z-index: auto", kPropertyZIndex, "auto"},
      {"vertical-align: middle", kPropertyVerticalAlign, "middle"},
      {"vertical-align: 3px", kPropertyVerticalAlign, "3px"},
      {"letter-spacing: 2px", kPropertyLetterSpacing, "2px"},
      {"text-indent: 5%", kPropertyTextIndent, "5%"},
      {"writing-mode: vertical-rl", kPropertyWritingMode, "vertical-rl"},
      {"direction: rtl", kPropertyDirection, "rtl"},
      {"float: left; position: absolute", kPropertyFloat, "none"},
      {"float: right", kPropertyFloat, "right"},
      {"clear: both", kPropertyClear, "both"},
      {"order: -2", kPropertyOrder, "-2"},
      {"list-style-type: none", kPropertyListStyleType, "none"},
      {"list-style-type: katakana-iroha", kPropertyListStyleType, "katakana-iroha"},
      {"resize: auto", kPropertyResize, "none"},
      {"resize: vertical", kPropertyResize, "vertical"},
      {"text-overflow: ellipsis", kPropertyTextOverflow, "ellipsis"},
      {"backface-visibility: hidden", kPropertyBackfaceVisibility, "hidden"},
      {"pointer-events: none", kPropertyPointerEvents, "none"},
      {"pointer-events: all", kPropertyPointerEvents, "all"},
      {"word-break: break-all", kPropertyWordBreak, "break-all"},
      {"overflow-wrap: break-word", kPropertyOverflowWrap, "break-word"},
      {"outline: 2px dotted rgb(3, 3, 3)", kPropertyOutlineColor, "rgb(3, 3, 3)"},
      {"outline: 2px dotted rgb(3, 3, 3)", kPropertyOutlineStyle, "dotted"},
      {"outline: 2px dotted rgb(3, 3, 3)", kPropertyOutlineWidth, "2px"},
      {"outline-style: auto", kPropertyOutlineStyle, "auto"},
      {"outline-width: thick", kPropertyOutlineWidth, "0px"},
      {"outline-style: solid", kPropertyOutlineWidth, "3px"},
      {"outline-style: solid; outline-offset: 4px", kPropertyOutlineOffset, "4px"},
      {"flex: 2 3 10px", kPropertyFlexGrow, "2"},
      {"flex: 2 3 10px", kPropertyFlexShrink, "3"},
      {"flex: 2 3 10px", kPropertyFlexBasis, "10px"},
      {"flex-direction: column-reverse", kPropertyFlexDirection, "column-reverse"},
      {"flex-wrap: wrap", kPropertyFlexWrap, "wrap"},
      {"widows: 4", kPropertyWidows, "4"},
      {"orphans: 3", kPropertyOrphans, "3"},
      {"text-decoration-color: rgb(7, 7, 7)", kPropertyTextDecorationColor, "rgb(7, 7, 7)"},
      {"direction: rtl; -webkit-margin-start: 6px", kPropertyMarginRight, "6px"},
      {"-webkit-margin-start: 6px", kPropertyMarginLeft, "6px"},
      {"writing-mode: vertical-rl; inline-size: 30px", kPropertyHeight, "30px"},
      {"inline-size: 30px", kPropertyInlineSize, "30px"},
      {"columns: 3 100px", kPropertyColumnCount, "3"},
      {"columns: 3 100px", kPropertyColumnWidth, "100px"},
      {"column-gap: 4px", kPropertyColumnGap, "4px"},
      {"column-gap: 12.5%", kPropertyColumnGap, "12.5%"},
      {"column-gap: calc(10% * 2)", kPropertyColumnGap, "20%"},
      {"column-gap: 3px; column-gap: -5%", kPropertyColumnGap, "3px"},
      {"column-gap: calc(10% + 2px)", kPropertyColumnGap, "normal"},
      {"column-gap: 10%; column-gap: normal", kPropertyColumnGap, "normal"},
      {"column-fill: auto", kPropertyColumnFill, "auto"},
      {"column-span: all", kPropertyColumnSpan, "all"},
      {"column-span: all; column-span: none", kPropertyColumnSpan, "none"},
      {"column-span: 2", kPropertyColumnSpan, "none"},
      {"column-rule: 2.5px solid rgb(4, 4, 4)", kPropertyColumnRuleColor, "rgb(4, 4, 4)"},
      {"column-rule: 2.5px solid rgb(4, 4, 4)", kPropertyColumnRuleWidth, "2px"},
      {"column-rule-style: groove", kPropertyColumnRuleStyle, "groove"},
      {"background-position-x: left, 10px, center", kPropertyBackgroundPositionX, "0%, 10px, 50%"},
      // From the far edge a position is 100% less its offset; from the near edge the offset.
      {"background-position: right 10px top 5%", kPropertyBackgroundPositionX, "calc(100% - 10px)"},
      {"background-position: left 10px bottom 5%", kPropertyBackgroundPositionY, "95%"},
      {"background-position: left 10px bottom 5%", kPropertyBackgroundPositionX, "10px"},
      // A border width past what the edge word holds keeps the largest it can.
      {"border-top: 1e9px solid", kPropertyBorderTopWidth, "1.04858e+06px"},
      {"background-size: 10px auto, cover, 1px 2px", kPropertyBackgroundSize,
       "10px, cover, 1px 2px"},
      {"background: url(a.png) left top / 10px repeat-x fixed padding-box",
       kPropertyBackgroundAttachment, "fixed"},
      {"background: url(a.png) left top / 10px repeat-x fixed padding-box",
       kPropertyBackgroundRepeatY, "no-repeat"},
      {"background: url(a.png) content-box, url(b.png)", kPropertyBackgroundOrigin,
       "content-box, padding-box"},
      {"background-clip: content-box, padding-box", kPropertyBackgroundClip,
       "content-box, padding-box"},
      {"background-origin: bogus", kPropertyBackgroundOrigin, "padding-box"},
      // A layer may be clipped to its text, but not placed by it.
      {"background-clip: text, border-box", kPropertyBackgroundClip, "text, border-box"},
      {"-webkit-background-clip: text", kPropertyBackgroundClip, "text"},
      {"-webkit-background-clip: padding", kPropertyBackgroundClip, "padding-box"},
      {"-webkit-background-origin: content", kPropertyBackgroundOrigin, "content-box"},
      {"background-origin: text", kPropertyBackgroundOrigin, "padding-box"},
      {"background: url(a.png) content-box text", kPropertyBackgroundClip, "text"},
      {"background: url(a.png) content-box text", kPropertyBackgroundOrigin, "content-box"},
      {"background: url(a.png) text", kPropertyBackgroundOrigin, "padding-box"},
      {"background: url(a.png) content-box", kPropertyBackgroundClip, "content-box"},
      {"background-attachment: local, scroll, fixed", kPropertyBackgroundAttachment,
       "local, scroll, fixed"},
      {"background-attachment: bogus", kPropertyBackgroundAttachment, "scroll"},
      {"background-blend-mode: screen, color-dodge", kPropertyBackgroundBlendMode,
       "screen, color-dodge"},
      {"color: red", kPropertyBackgroundBlendMode, "normal"},
      {"-webkit-mask-composite: destination-out, copy", kPropertyWebkitMaskComposite,
       "destination-out, copy"},
      {"color: red", kPropertyWebkitMaskComposite, "source-over"},
      {"mask-source-type: luminance, alpha, auto", kPropertyMaskSourceType,
       "luminance, alpha, auto"},
      {"color: red", kPropertyMaskSourceType, "auto"},
      {"align-content: unsafe center", kPropertyAlignContent, "center unsafe"},
      {"align-content: space-between flex-end", kPropertyAlignContent, "space-between flex-end"},
      {"align-content: last baseline", kPropertyAlignContent, "last baseline"},
      {"align-content: normal", kPropertyAlignContent, "normal"},
      {"justify-content: center", kPropertyJustifyContent, "center"},
      {"align-self: safe end", kPropertyAlignSelf, "end safe"},
      {"align-items: first baseline", kPropertyAlignItems, "baseline"},
      {"align-self: last baseline", kPropertyAlignSelf, "last baseline"},
      {"align-self: end safe", kPropertyAlignSelf, "end safe"},
      {"justify-items: legacy left", kPropertyJustifyItems, "legacy left"},
      {"justify-items: legacy", kPropertyJustifyItems, "legacy"},
      {"justify-self: stretch", kPropertyJustifySelf, "stretch"},
      {"text-decoration-style: wavy", kPropertyTextDecorationStyle, "wavy"},
      {"text-align-last: justify", kPropertyTextAlignLast, "justify"},
      {"hyphens: none", kPropertyHyphens, "none"},
      {"isolation: isolate", kPropertyIsolation, "isolate"},
      {"break-inside: avoid", kPropertyBreakInside, "avoid"},
      {"clear: left; break-inside: avoid", kPropertyClear, "left"},
      {"break-after: page", kPropertyBreakAfter, "page"},
      {"break-before: avoid-column", kPropertyBreakBefore, "avoid-column"},
      {"image-rendering: pixelated", kPropertyImageRendering, "pixelated"},
      {"mix-blend-mode: luminosity", kPropertyMixBlendMode, "luminosity"},
      {"object-fit: scale-down", kPropertyObjectFit, "scale-down"},
      {"box-decoration-break: clone", kPropertyWebkitBoxDecorationBreak, "clone"},
      {"-webkit-box-decoration-break: clone", kPropertyWebkitBoxDecorationBreak, "clone"},
      {"box-decoration-break: clone; box-decoration-break: slice",
       kPropertyWebkitBoxDecorationBreak, "slice"},
      {"box-decoration-break: bogus", kPropertyWebkitBoxDecorationBreak, "slice"},
      {"tab-size: 4", kPropertyTabSize, "4"},
      {"tab-size: 20px", kPropertyTabSize, "20px"},
      {"caret-color: rgb(6, 6, 6)", kPropertyCaretColor, "rgb(6, 6, 6)"},
      {"caret-color: auto", kPropertyCaretColor, "rgb(1, 2, 3)"},
      {"-webkit-text-fill-color: rgb(6, 6, 6)", kPropertyWebkitTextFillColor, "rgb(6, 6, 6)"},
      {"-webkit-text-stroke: 2px rgb(5, 5, 5)", kPropertyWebkitTextStrokeColor, "rgb(5, 5, 5)"},
      {"-webkit-text-stroke: 2px rgb(5, 5, 5)", kPropertyWebkitTextStrokeWidth, "2px"},
      {"border-radius: 4px", kPropertyBorderBottomRightRadius, "4px"},
      {"border-top-left-radius: 2px 10%", kPropertyBorderTopLeftRadius, "2px 10%"},
      {"text-decoration-line: underline line-through", kPropertyTextDecorationLine,
       "underline line-through"},
      // Mutually referring custom properties are both invalid: a reference to either takes its
      // fallback, and so does a third property that refers to one of them.
      {"--a: var(--b); --b: var(--a); margin-left: var(--a, 7px)", kPropertyMarginLeft, "7px"},
      {"--a: var(--b); --b: var(--a); --c: var(--a, 5px); margin-left: var(--c)",
       kPropertyMarginLeft, "5px"},
      {"--a: var(--a); margin-left: var(--a, 6px)", kPropertyMarginLeft, "6px"},
      {"--a: 2px; --b: var(--a); margin-left: var(--b)", kPropertyMarginLeft, "2px"},
      // A line width below one pixel draws one pixel.
      {"border-top: 0.5px solid", kPropertyBorderTopWidth, "1px"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(*ResolveText(c.declaration, parent), c.property), c.expected) << c.declaration;
  }
}

// The controls' accent-color and color-scheme: each form reads back, both inherit, the current
// colour follows the element's colour, and values outside the grammars leave the inherited ones.
TEST_F(StyleResolutionTest, AccentColorAndColorSchemeReadBackAndInherit) {
  ComputedStyle* parent =
      ResolveText("color: rgb(1, 2, 3); accent-color: rgb(9, 8, 7); color-scheme: dark");
  struct Case {
    const char* declaration;
    int32_t property;
    const char* expected;
  } cases[] = {
      {"", kPropertyAccentColor, "rgb(9, 8, 7)"},
      {"", kPropertyColorScheme, "dark"},
      {"accent-color: auto", kPropertyAccentColor, "auto"},
      {"accent-color: currentcolor; color: rgb(4, 5, 6)", kPropertyAccentColor, "rgb(4, 5, 6)"},
      {"accent-color: 12px", kPropertyAccentColor, "rgb(9, 8, 7)"},
      {"accent-color: initial", kPropertyAccentColor, "auto"},
      {"color-scheme: normal", kPropertyColorScheme, "normal"},
      {"color-scheme: light dark", kPropertyColorScheme, "light dark"},
      {"color-scheme: dark light dark", kPropertyColorScheme, "dark light dark"},
      {"color-scheme: light blue", kPropertyColorScheme, "dark"},
      {"color-scheme: normal dark", kPropertyColorScheme, "dark"},
      {"color-scheme: initial", kPropertyColorScheme, "normal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(*ResolveText(c.declaration, parent), c.property), c.expected) << c.declaration;
  }
  uint32_t accent = 0;
  EXPECT_TRUE(ResolveText("", parent)->GetAccentColor(&accent));
  EXPECT_EQ(accent, 0xFF090807u);
  EXPECT_TRUE(ResolveText("color-scheme: light dark", parent)->PrefersDarkColorScheme());
  EXPECT_FALSE(ResolveText("color-scheme: light", parent)->PrefersDarkColorScheme());
  EXPECT_FALSE(ResolveText("accent-color: auto", parent)->GetAccentColor(&accent));
}

// The enumerations and font fields beyond the box model: each keyword reads back, legacy
// spellings share their standard property's field, inherited ones pass to children and the
// others do not.
TEST_F(StyleResolutionTest, KeywordAndFontFieldsReadBackAndInheritAsTheirPropertiesSay) {
  ComputedStyle* parent = ResolveText(
      "font-size: 16px; stroke-linecap: round; user-select: none; -webkit-appearance: button;"
      " font-feature-settings: 'liga' 0; -webkit-locale: 'tr'; font-variant: small-caps");
  struct Case {
    const char* declaration;
    int32_t property;
    const char* expected;
  } cases[] = {
      {"font-kerning: none", kPropertyFontKerning, "none"},
      {"-webkit-font-smoothing: antialiased", kPropertyWebkitFontSmoothing, "antialiased"},
      {"text-rendering: geometricPrecision", kPropertyTextRendering, "geometricprecision"},
      {"text-orientation: upright", kPropertyTextOrientation, "upright"},
      {"text-orientation: sideways-right", kPropertyTextOrientation, "sideways"},
      {"-webkit-text-orientation: vertical-right", kPropertyTextOrientation, "mixed"},
      {"-webkit-writing-mode: vertical-lr", kPropertyWritingMode, "vertical-lr"},
      {"word-wrap: break-word", kPropertyOverflowWrap, "break-word"},
      {"-webkit-text-combine: horizontal", kPropertyTextCombineUpright, "all"},
      {"-webkit-user-modify: read-write", kPropertyWebkitUserModify, "read-write"},
      {"fill-rule: evenodd", kPropertyFillRule, "evenodd"},
      {"clip-rule: evenodd", kPropertyFillRule, "nonzero"},
      {"stroke-linejoin: bevel", kPropertyStrokeLinejoin, "bevel"},
      {"text-anchor: middle", kPropertyTextAnchor, "middle"},
      {"shape-rendering: crispEdges", kPropertyShapeRendering, "crispedges"},
      {"color-interpolation-filters: srgb", kPropertyColorInterpolationFilters, "srgb"},
      {"dominant-baseline: central", kPropertyDominantBaseline, "central"},
      {"alignment-baseline: hanging", kPropertyAlignmentBaseline, "hanging"},
      {"-webkit-appearance: textfield", kPropertyWebkitAppearance, "textfield"},
      {"-webkit-box-orient: block-axis", kPropertyWebkitBoxOrient, "vertical"},
      {"-webkit-box-pack: justify", kPropertyWebkitBoxPack, "justify"},
      {"-webkit-margin-before-collapse: discard", kPropertyWebkitMarginTopCollapse, "discard"},
      {"-webkit-margin-collapse: separate discard", kPropertyWebkitMarginBottomCollapse, "discard"},
      {"transform-style: preserve-3d", kPropertyTransformStyle, "preserve-3d"},
      {"scroll-behavior: smooth", kPropertyScrollBehavior, "smooth"},
      {"-webkit-text-security: square", kPropertyWebkitTextSecurity, "square"},
      {"-webkit-line-break: after-white-space", kPropertyWebkitLineBreak, "after-white-space"},
      {"-webkit-user-drag: element", kPropertyWebkitUserDrag, "element"},
      {"-webkit-background-clip: content-box", kPropertyBackgroundClip, "content-box"},
      {"border-spacing: 3px 1em", kPropertyWebkitBorderHorizontalSpacing, "3px"},
      {"border-spacing: 3px 1em", kPropertyWebkitBorderVerticalSpacing, "16px"},
      {"-webkit-tap-highlight-color: rgb(1, 9, 1)", kPropertyWebkitTapHighlightColor,
       "rgb(1, 9, 1)"},
      {"direction: rtl", kPropertyDirection, "rtl"},
      {"vertical-align: 2em", kPropertyVerticalAlign, "32px"},
      {"vertical-align: -webkit-baseline-middle", kPropertyVerticalAlign,
       "-webkit-baseline-middle"},
      // Inherited from the parent, or not.
      {"", kPropertyStrokeLinecap, "round"},
      {"", kPropertyUserSelect, "none"},
      {"", kPropertyWebkitAppearance, "none"},
      {"", kPropertyFontFeatureSettings, "'liga' 0"},
      {"", kPropertyWebkitLocale, "\"tr\""},
      {"", kPropertyFontVariantCaps, "small-caps"},
      // The font assembly's fields.
      {"font-feature-settings: 'kern', 'smcp' 2", kPropertyFontFeatureSettings,
       "'kern' 1, 'smcp' 2"},
      {"font-feature-settings: normal", kPropertyFontFeatureSettings, "normal"},
      {"font-size-adjust: 0.5", kPropertyFontSizeAdjust, "0.5"},
      {"font-size-adjust: none", kPropertyFontSizeAdjust, "none"},
      {"-webkit-locale: auto", kPropertyWebkitLocale, "auto"},
      {"font-variant: no-common-ligatures contextual", kPropertyFontVariantLigatures,
       "no-common-ligatures contextual"},
      {"font-variant: none", kPropertyFontVariantLigatures, "none"},
      {"font: small-caps 10px serif", kPropertyFontVariantCaps, "small-caps"},
      {"font: 10px serif", kPropertyFontVariantCaps, "normal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(*ResolveText(c.declaration, parent), c.property), c.expected) << c.declaration;
  }
  // Vertical text orients its font by the text orientation; horizontal text never does.
  EXPECT_EQ(
      FontOrientationOf(
          ResolveText("writing-mode: vertical-rl; text-orientation: upright")->FontDescription()),
      3u);
  EXPECT_EQ(FontOrientationOf(ResolveText("writing-mode: vertical-rl")->FontDescription()), 2u);
  EXPECT_EQ(FontOrientationOf(ResolveText("text-orientation: sideways", parent)->FontDescription()),
            0u);
}

// A control's own border and background come from the default style sheets; the author's
// changes of them are flagged, except a change of the repeat values alone.
TEST_F(StyleResolutionTest, AuthorChangesToAControlsBorderAndBackgroundAreFlagged) {
  const char kDefault[] =
      "-webkit-appearance: button; border: 2px outset rgb(1, 1, 1);"
      " background-color: rgb(9, 9, 9)";
  struct Case {
    const char* author;
    bool background;
    bool border;
  } cases[] = {
      {"color: red", false, false},
      {"border-top-color: rgb(2, 2, 2)", false, true},
      {"border-radius: 3px", false, true},
      {"background-color: rgb(9, 9, 8)", true, false},
      {"background-repeat: no-repeat", false, false},
      {"background-position-x: 10px", true, false},
      {"-webkit-appearance: none; border-top-color: rgb(2, 2, 2)", false, false},
  };
  for (const Case& c : cases) {
    ListBuilder builder;
    builder.Default(kDefault).StartAuthor().Author(c.author).CloseScope();
    ComputedStyle* style = Resolve(builder.list);
    EXPECT_EQ(HasAuthorBackgroundFlag(*style), c.background) << c.author;
    EXPECT_EQ(HasAuthorBorderFlag(*style), c.border) << c.author;
  }
  // Without a native appearance no snapshot is taken and nothing is flagged.
  ListBuilder plain;
  plain.Default("border: 2px solid").StartAuthor().Author("border-top-color: red").CloseScope();
  EXPECT_FALSE(HasAuthorBorderFlag(*Resolve(plain.list)));
}

std::string LayerLengthText(const runtime_base::Length& length) {
  auto number = [](float value) {
    char text[32];
    snprintf(text, sizeof(text), "%g", value);
    return std::string(text);
  };
  if (length.IsAuto()) return "auto";
  if (length.IsPercent()) return number(length.Value()) + "%";
  if (length.IsFixed()) return number(length.Value()) + "px";
  if (length.IsCalculated()) {
    return number(length.Calculation().percent) + "%" +
           (length.Calculation().pixels < 0 ? "" : "+") + number(length.Calculation().pixels) +
           "px";
  }
  return "none";
}

// Each layer of a chain as "x y size repeat-x/repeat-y clip/origin/attachment blend composite",
// the layers separated by " | ".
std::string LayerFieldsText(const runtime_base::LayerRecord& first) {
  std::string text;
  for (const runtime_base::LayerRecord* layer = &first; layer != nullptr; layer = layer->next()) {
    if (!text.empty()) text += " | ";
    const uint32_t bits = layer->bits;
    const uint32_t size_kind = (bits >> 16) & 3;
    text +=
        LayerLengthText(layer->x_position) + " " + LayerLengthText(layer->y_position) + " " +
        (size_kind == 0   ? std::string("contain")
         : size_kind == 1 ? std::string("cover")
                          : LayerLengthText(layer->width) + "x" + LayerLengthText(layer->height)) +
        " " + std::to_string((bits >> 6) & 7) + "/" + std::to_string((bits >> 9) & 7) + " " +
        std::to_string((bits >> 2) & 3) + "/" + std::to_string((bits >> 4) & 3) + "/" +
        std::to_string(bits & 3) + " " + std::to_string((bits >> 12) & 15) + " " +
        std::to_string((bits >> 18) & 31);
  }
  return text;
}

// What each mapper writes into a layer's fields, layer by layer.
TEST_F(StyleResolutionTest, LayerMappersWriteTheLayerFields) {
  struct Case {
    const char* declarations;
    bool mask;
    const char* expected;
  } cases[] = {
      {"", false, "0% 0% autoxauto 0/0 0/1/0 0 0"},
      {"", true, "0% 0% autoxauto 0/0 0/0/0 0 2"},
      // Repeat: repeat 0, no-repeat 1, round 2, space 3, per axis.
      {"background-repeat: no-repeat", false, "0% 0% autoxauto 1/1 0/1/0 0 0"},
      {"background-repeat: repeat-x, repeat-y, round space", false,
       "0% 0% autoxauto 0/1 0/1/0 0 0 | 0% 0% autoxauto 1/0 0/1/0 0 0 | "
       "0% 0% autoxauto 2/3 0/1/0 0 0"},
      // Sizes: contain and cover are kinds of their own; one length leaves the height auto.
      {"background-size: contain, cover, 10px, 50% 2em", false,
       "0% 0% contain 0/0 0/1/0 0 0 | 0% 0% cover 0/0 0/1/0 0 0 | "
       "0% 0% 10pxxauto 0/0 0/1/0 0 0 | 0% 0% 50%x32px 0/0 0/1/0 0 0"},
      // Positions: edge keywords as percentages; an offset from the far edge is 100% less it.
      {"background-position: right bottom, center top, left 3px bottom 10%, right 4px top 5px",
       false,
       "100% 100% autoxauto 0/0 0/1/0 0 0 | 50% 0% autoxauto 0/0 0/1/0 0 0 | "
       "3px 90% autoxauto 0/0 0/1/0 0 0 | 100%-4px 5px autoxauto 0/0 0/1/0 0 0"},
      {"background-position-x: 25%, 7px", false,
       "25% 0% autoxauto 0/0 0/1/0 0 0 | 7px 0% autoxauto 0/0 0/1/0 0 0"},
      // Clip, origin and attachment: the box codes 0 border, 1 padding, 2 content, 3 text.
      {"background-clip: content-box; background-origin: border-box; background-attachment: fixed",
       false, "0% 0% autoxauto 0/0 2/0/2 0 0"},
      {"-webkit-background-clip: text, padding; background-attachment: local", false,
       "0% 0% autoxauto 0/0 3/1/1 0 0 | 0% 0% autoxauto 0/0 1/1/1 0 0"},
      // Blend modes: normal 0, multiply 1, screen 2, overlay 3, darken 4 .. luminosity 15.
      {"background-blend-mode: multiply, overlay, darken, luminosity", false,
       "0% 0% autoxauto 0/0 0/1/0 1 0 | 0% 0% autoxauto 0/0 0/1/0 3 0 | "
       "0% 0% autoxauto 0/0 0/1/0 4 0 | 0% 0% autoxauto 0/0 0/1/0 15 0"},
      // The mask layers: their own origin (the border box) and composite operators (clear 0,
      // copy 1, source-over 2 .. plus-lighter 11).
      {"-webkit-mask-size: 5px 6px; -webkit-mask-repeat: space; -webkit-mask-composite: xor,"
       " destination-in, clear, plus-lighter",
       true,
       "0% 0% 5pxx6px 3/3 0/0/0 0 10 | 0% 0% 5pxx6px 3/3 0/0/0 0 7 | "
       "0% 0% 5pxx6px 3/3 0/0/0 0 0 | 0% 0% 5pxx6px 3/3 0/0/0 0 11"},
      {"-webkit-mask-position: right 2px bottom; -webkit-mask-origin: content", true,
       "100%-2px 100% autoxauto 0/0 0/2/0 0 2"},
      // A value a field cannot hold changes nothing of any layer.
      {"background-repeat: no-repeat; background-position-x: 1px, auto", false,
       "0% 0% autoxauto 1/1 0/1/0 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    ComputedStyle* style = ResolveText(c.declarations);
    EXPECT_EQ(LayerFieldsText(c.mask ? style->extra().mask_layers : style->layers().first),
              c.expected);
  }
}

// An identifier outside the repeat table repeats and still counts as the list's value; the
// keyword tables of the blend modes and composite operators.
TEST_F(StyleResolutionTest, LayerMapperEdgeCases) {
  StyleValuePool& pool = StyleValuePool::Instance();
  StyleResolutionState state(nullptr, ElementStyleContext(), nullptr, nullptr);
  state.SetStyle(CreateInitialStyle());
  runtime_base::LayerRecord layer;
  layer.bits |= 1u << 6;  // no-repeat across
  EXPECT_TRUE(style_appliers::ReadLayerValue(state, kPropertyBackgroundRepeatX,
                                             pool.GetIdentifierStyleValue(kKeywordAuto), &layer));
  EXPECT_EQ((layer.bits >> 6) & 7, 0u);
  EXPECT_EQ(layer.is_set, runtime_base::LayerFieldBit(runtime_base::LayerField::kRepeatX));
  // A value of another class is no repeat value: nothing is written or marked.
  runtime_base::LayerRecord untouched;
  EXPECT_FALSE(style_appliers::SetLayerRepeatY(
      &untouched, ParsedDeclarations("width: 3px")->GetPropertyValue(kPropertyWidth)));
  EXPECT_TRUE(untouched == runtime_base::LayerRecord());

  struct Table {
    int32_t keyword;
    uint32_t composite;
    uint32_t blend;
  } table[] = {
      {kKeywordClear, 0, 0},    {kKeywordCopy, 1, 0},         {kKeywordSourceOver, 2, 0},
      {kKeywordXor, 10, 0},     {kKeywordPlusLighter, 11, 0}, {kKeywordNormal, 0, 0},
      {kKeywordMultiply, 0, 1}, {kKeywordScreen, 0, 2},       {kKeywordOverlay, 0, 3},
      {kKeywordDarken, 0, 4},   {kKeywordExclusion, 0, 11},   {kKeywordLuminosity, 0, 15},
      {kKeywordAuto, 0, 0},
  };
  for (const Table& t : table) {
    SCOPED_TRACE(t.keyword);
    EXPECT_EQ(style_appliers::KeywordKindA(t.keyword), t.composite);
    EXPECT_EQ(style_appliers::KeywordKindC(t.keyword), t.blend);
  }
}

// The image list makes the layers; each other list of fields is repeated over the layers it is
// shorter than, so the style holds its used values. A list longer than the images keeps its
// entries (they read back) but makes no layers.
TEST_F(StyleResolutionTest, LayerListsShorterThanTheImagesRepeat) {
  struct Case {
    std::vector<std::string> scopes;
    const char* parent;
    int32_t property;
    const char* expected;
    uint32_t image_layers;
  } cases[] = {
      {{"background-image: url(a.png), url(b.png), url(c.png);"
        " background-repeat: no-repeat, repeat-x"},
       nullptr,
       kPropertyBackgroundRepeat,
       "no-repeat, repeat-x, no-repeat",
       3},
      {{"background-image: url(a.png), url(b.png), url(c.png); background-position: left 10px"},
       nullptr,
       kPropertyBackgroundPositionY,
       "10px, 10px, 10px",
       3},
      {{"background-image: url(a.png), url(b.png), url(c.png);"
        " background-position: right 4px top 0, 50%"},
       nullptr,
       kPropertyBackgroundPositionX,
       "calc(100% - 4px), 50%, calc(100% - 4px)",
       3},
      {{"background-image: url(a.png), none; background-size: contain"},
       nullptr,
       kPropertyBackgroundSize,
       "contain, contain",
       2},
      {{"background-image: url(a.png), url(b.png), url(c.png), url(d.png);"
        " background-size: 1px 2px, auto"},
       nullptr,
       kPropertyBackgroundSize,
       "1px 2px, auto, 1px 2px, auto",
       4},
      {{"background: url(a.png) content-box, url(b.png) fixed; background-clip: padding-box"},
       nullptr,
       kPropertyBackgroundClip,
       "padding-box, padding-box",
       2},
      {{"background: url(a.png) content-box, url(b.png) fixed; background-clip: padding-box"},
       nullptr,
       kPropertyBackgroundAttachment,
       "scroll, fixed",
       2},
      // A list longer than the images.
      {{"background-image: url(a.png); background-size: 1px, 2px"},
       nullptr,
       kPropertyBackgroundSize,
       "1px, 2px",
       1},
      {{"background-position-x: left, 10px, center"},
       nullptr,
       kPropertyBackgroundPositionX,
       "0%, 10px, 50%",
       1},
      // A later, shorter list replaces the whole earlier one.
      {{"background-image: url(a.png), url(b.png), url(c.png);"
        " background-origin: content-box, border-box, padding-box",
        "background-origin: border-box"},
       nullptr,
       kPropertyBackgroundOrigin,
       "border-box, border-box, border-box",
       3},
      // Back to the initial value: one value, repeated.
      {{"background-image: url(a.png), url(b.png); background-repeat: space, round",
        "background-repeat: initial"},
       nullptr,
       kPropertyBackgroundRepeat,
       "repeat, repeat",
       2},
      // An inherited list is the parent's whole list, then repeated over the child's layers.
      {{"background-image: url(a.png), url(b.png), url(c.png); background-clip: inherit"},
       "background-image: url(a.png), url(b.png); background-clip: content-box, border-box",
       kPropertyBackgroundClip,
       "content-box, border-box, content-box",
       3},
      {{"background-image: url(a.png); background-clip: inherit"},
       "background-image: url(a.png), url(b.png), url(c.png);"
       " background-clip: content-box, border-box, padding-box",
       kPropertyBackgroundClip,
       "content-box, border-box, padding-box",
       1},
      // The mask layers repeat their lists alike.
      {{"-webkit-mask-image: url(a.png), url(b.png), url(c.png); -webkit-mask-size: 3px,"
        " cover; -webkit-mask-repeat: no-repeat"},
       nullptr,
       kPropertyWebkitMaskSize,
       "3px, cover, 3px",
       1},
      {{"-webkit-mask-image: url(a.png), url(b.png), url(c.png); -webkit-mask-repeat: no-repeat"},
       nullptr,
       kPropertyWebkitMaskRepeat,
       "no-repeat, no-repeat, no-repeat",
       1},
  };
  for (const Case& c : cases) {
    std::string where = c.scopes[0] + (c.scopes.size() > 1 ? " | " + c.scopes[1] : "");
    SCOPED_TRACE(where);
    ComputedStyle* parent = c.parent != nullptr ? ResolveText(c.parent) : nullptr;
    ListBuilder builder;
    builder.StartAuthor();
    for (const std::string& scope : c.scopes) builder.Author(scope);
    builder.CloseScope();
    ComputedStyle* style = Resolve(builder.list, parent);
    EXPECT_EQ(Text(*style, c.property), c.expected);
    EXPECT_EQ(style->layers().first.ImageLayerCount(), c.image_layers);
    EXPECT_TRUE(style->layers().first.ShorterListsRepeated());
    EXPECT_TRUE(style->extra().mask_layers.ShorterListsRepeated());
  }
}

// The font style of a declaration block applies in place, the style being its own parent, and
// the line height measures the font built from the other six.
TEST_F(StyleResolutionTest, ComputeFontStyleAppliesTheFontLonghandsInPlace) {
  ComputedStyle* style = ResolveText("font-size: 10px");
  const PropertySet* font = ParsedDeclarations("font: italic small-caps bold 2em/1.5 monospace");
  engine_.ComputeFontStyle(style, *font);
  EXPECT_EQ(style->FontSize(), 20);
  EXPECT_EQ(Text(*style, kPropertyFontStyle), "italic");
  EXPECT_EQ(Text(*style, kPropertyFontWeight), "bold");
  EXPECT_EQ(Text(*style, kPropertyFontVariantCaps), "small-caps");
  EXPECT_EQ(Text(*style, kPropertyFontFamily), "monospace");
  EXPECT_EQ(Text(*style, kPropertyLineHeight), "30px");
}

// A snapshot applies one value to a copy of the base style: the base stays as it was, and
// relative values measure the parent given.
TEST_F(StyleResolutionTest, SnapshotsApplyOneValueToACopyOfTheBaseStyle) {
  ComputedStyle* parent = ResolveText("font-size: 20px");
  ComputedStyle* base = ResolveText("font-size: 12px; width: 5px", parent);
  const PropertySet* set = ParsedDeclarations("font-size: 2em; width: 3em");
  AppliedStyleValue size = StyleResolutionEngine::SnapshotAfterApplying(
      nullptr, *base, parent, kPropertyFontSize, set->GetPropertyValue(kPropertyFontSize));
  EXPECT_EQ(StyleTextUtf8(size.value()->ToText()), "40px");
  AppliedStyleValue width = StyleResolutionEngine::SnapshotAfterApplying(
      nullptr, *base, parent, kPropertyWidth, set->GetPropertyValue(kPropertyWidth));
  EXPECT_EQ(StyleTextUtf8(width.value()->ToText()), "36px");
  AppliedStyleValue unchanged =
      StyleResolutionEngine::SnapshotAfterApplying(nullptr, *base, parent, kPropertyWidth, nullptr);
  EXPECT_EQ(StyleTextUtf8(unchanged.value()->ToText()), "5px");
  EXPECT_EQ(base->FontSize(), 12);
}

// The document's own box: an absolutely positioned block that stacks its content and scrolls
// what overflows, with the initial font.
TEST_F(StyleResolutionTest, TheDocumentStyleStacksAndScrolls) {
  ComputedStyle* style = engine_.CreateDocumentStyle();
  styles_.push_back(style);
  EXPECT_EQ(Text(*style, kPropertyDisplay), "block");
  EXPECT_EQ(Text(*style, kPropertyPosition), "absolute");
  EXPECT_EQ(Text(*style, kPropertyZIndex), "0");
  EXPECT_EQ(Text(*style, kPropertyOverflowX), "auto");
  EXPECT_EQ(Text(*style, kPropertyOverflowY), "auto");
  EXPECT_EQ(Text(*style, kPropertyWebkitUserModify), "read-only");
  EXPECT_EQ(style->FontSize(), 16);
}

TEST_F(StyleResolutionTest, CssWideKeywordsAndVariableUse) {
  ComputedStyle* parent = ResolveText("margin-top: 7px; color: rgb(0, 128, 0); text-align: center");
  // inherit without a parent is the initial value.
  EXPECT_EQ(Text(*ResolveText("margin-top: inherit"), kPropertyMarginTop), "0px");
  ComputedStyle* child = ResolveText("margin-top: inherit", parent);
  EXPECT_EQ(Text(*child, kPropertyMarginTop), "7px");
  // Explicitly inheriting a non-inherited property marks the parent.
  EXPECT_TRUE(HasStyleFlag(*parent, kExplicitInheritanceFlag));
  // unset follows inheritance.
  EXPECT_EQ(Text(*ResolveText("color: unset", parent), kPropertyColor), "rgb(0, 128, 0)");
  ComputedStyle* unset_parent = ResolveText("margin-top: 7px");
  EXPECT_EQ(Text(*ResolveText("margin-top: unset", unset_parent), kPropertyMarginTop), "0px");
  EXPECT_FALSE(HasStyleFlag(*unset_parent, kExplicitInheritanceFlag));
  EXPECT_EQ(Text(*ResolveText("text-align: initial", parent), kPropertyTextAlign), "start");
  // A variable reference on a non-inherited property sets the variable-use flag; on an
  // inherited one it does not.
  ComputedStyle* uses = ResolveText("--w: 12px; width: var(--w)");
  EXPECT_EQ(Text(*uses, kPropertyWidth), "12px");
  EXPECT_TRUE(HasStyleFlag(*uses, kNonInheritedVariableUseFlag));
  ComputedStyle* inherited = ResolveText("--c: rgb(1, 1, 1); color: var(--c)");
  EXPECT_EQ(Text(*inherited, kPropertyColor), "rgb(1, 1, 1)");
  EXPECT_FALSE(HasStyleFlag(*inherited, kNonInheritedVariableUseFlag));
}

TEST_F(StyleResolutionTest, VarSubstitutesPlainlyWithFallbacksAndInheritance) {
  ComputedStyle* parent = ResolveText("--gap: 4px; --word: initial");
  struct Case {
    const char* declaration;
    int32_t property;
    const char* expected;
  } cases[] = {
      {"margin-top: var(--gap)", kPropertyMarginTop, "4px"},
      {"margin-top: var(--missing, 6px)", kPropertyMarginTop, "6px"},
      {"margin-top: var(--missing, var(--gap))", kPropertyMarginTop, "4px"},
      {"margin-top: var(--missing)", kPropertyMarginTop, "0px"},         // unset
      {"margin-top: var(--gap) var(--gap)", kPropertyMarginTop, "0px"},  // invalid: unset
      {"margin: var(--gap) 2px", kPropertyMarginLeft, "2px"},
      {"margin: var(--gap) 2px", kPropertyMarginTop, "4px"},
      {"--own: 9px; padding-left: var(--own)", kPropertyPaddingLeft, "9px"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(*ResolveText(c.declaration, parent), c.property), c.expected) << c.declaration;
  }
}

TEST_F(StyleResolutionTest, DoublingReferencesStopAtTheLengthLimit) {
  // Each property doubles the one before: 2^40 characters unless substitution stops.
  std::string text = "--v0: 1px;";
  for (int i = 1; i <= 40; ++i) {
    text += " --v" + std::to_string(i) + ": var(--v" + std::to_string(i - 1) + ") var(--v" +
            std::to_string(i - 1) + ");";
  }
  text += " margin-top: var(--v40, 5px); margin-left: var(--v1, 7px)";
  ComputedStyle* style = ResolveText(text);
  // --v40 never got a value, so its fallback applies; --v1 is "1px 1px", invalid for a margin.
  EXPECT_EQ(Text(*style, kPropertyMarginTop), "5px");
  EXPECT_EQ(Text(*style, kPropertyMarginLeft), "0px");
}

TEST_F(StyleResolutionTest, TextAlignFollowsTheParent) {
  ComputedStyle* start = ResolveText("text-align: start");
  ComputedStyle* justify = ResolveText("text-align: justify");
  ComputedStyle* rtl_start = ResolveText("direction: rtl; text-align: start");
  EXPECT_EQ(TextAlignKind(*ResolveText("text-align: -internal-center", start)), 2u);
  EXPECT_EQ(TextAlignKind(*ResolveText("text-align: -internal-center", justify)), 3u);
  EXPECT_EQ(TextAlignKind(*ResolveText("text-align: -webkit-match-parent", rtl_start)), 1u);
  EXPECT_EQ(TextAlignKind(*ResolveText("text-align: -webkit-match-parent", start)), 0u);
}

// A line height given as a number is kept as a percentage of the font size, so a child with a
// larger font scales it; a percentage resolves against the element's own font (truncated to a
// whole percent first) and a child inherits the pixels.
TEST_F(StyleResolutionTest, NumberLineHeightsStayRelativeAndPercentagesResolve) {
  const struct {
    const char* parent;
    runtime_base::Length stored;
    const char* child_text;
  } cases[] = {
      {"font-size: 16px; line-height: 1.5", runtime_base::Length::Percent(150), "30px"},
      {"font-size: 16px; line-height: 150%", runtime_base::Length::Fixed(24), "24px"},
      {"font-size: 16px; line-height: 150.9%", runtime_base::Length::Fixed(24), "24px"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parent);
    ComputedStyle* parent = ResolveText(c.parent);
    EXPECT_EQ(parent->font().line_height, c.stored);
    EXPECT_EQ(Text(*ResolveText("font-size: 20px", parent), kPropertyLineHeight), c.child_text);
  }
}

TEST_F(StyleResolutionTest, PlaceholderBeforeRenderingAndTheRoot) {
  MatchedDeclarationList list;
  StyleResolveOptions not_ready;
  not_ready.ready_to_render = false;
  ComputedStyle* a = Resolve(list, nullptr, not_ready);
  ComputedStyle* b = Resolve(list, nullptr, not_ready);
  EXPECT_EQ(a, b);
  EXPECT_EQ(DisplayKind(*a), kDisplayNone);
  EXPECT_TRUE(engine_.has_placeholder_styles());
  EXPECT_EQ(engine_.statistics().Get(StyleStatistics::kElementsStyled), 0u);
  // Another document gets the same placeholder, its font built from the initial values alone.
  StyleResolutionEngine other(nullptr);
  ComputedStyle* c = other.ResolveElementStyle(nullptr, list, nullptr, not_ready);
  styles_.push_back(c);
  EXPECT_EQ(a, c);
  // Asking whether a style is the placeholder takes no reference.
  const int32_t count = a->count();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(StyleResolutionEngine::IsPlaceholderStyle(a));
  EXPECT_FALSE(StyleResolutionEngine::IsPlaceholderStyle(nullptr));
  EXPECT_EQ(a->count(), count);
  ComputedStyle* initial = engine_.CreateInitialElementStyle();
  EXPECT_TRUE(a->FontDescription() == initial->FontDescription());
  ComputedStyle::Release(initial);
  // Sharing behaviour 1 resolves normally.
  not_ready.sharing_behaviour = 1;
  EXPECT_NE(Resolve(list, nullptr, not_ready), a);
  // The root inherits from a clone of the initial style: inherit reads initial values.
  ComputedStyle* root = ResolveText("color: inherit; font-size: inherit");
  EXPECT_EQ(Text(*root, kPropertyColor), "rgb(0, 0, 0)");
  EXPECT_EQ(Text(*root, kPropertyFontSize), "16px");
}

TEST_F(StyleResolutionTest, AdjustmentBlockifiesAndDropsUnusedZIndex) {
  ComputedStyle* block_parent = ResolveText("display: block");
  ComputedStyle* flex_parent = ResolveText("display: flex");
  struct Case {
    const char* declaration;
    ComputedStyle* parent;
    uint32_t display;
    int32_t z_index;
  } cases[] = {
      {"display: inline-flex; float: left", block_parent, kDisplayFlex, 0},
      {"display: table-cell; float: left", block_parent, kDisplayBlock, 0},
      {"display: contents; float: left", block_parent, kDisplayContents, 0},
      {"display: inline; position: absolute", block_parent, kDisplayBlock, 0},
      {"display: inline; z-index: 5", block_parent, kDisplayInline, 0},
      {"display: inline; z-index: 5; position: relative", block_parent, kDisplayInline, 5},
      {"display: inline; z-index: 5", flex_parent, kDisplayBlock, 5},
  };
  for (const Case& c : cases) {
    ComputedStyle* style = ResolveText(c.declaration, c.parent);
    EXPECT_EQ(DisplayKind(*style), c.display) << c.declaration;
    EXPECT_EQ(style->size().z_index, c.z_index) << c.declaration;
    EXPECT_EQ(HasStyleFlag(*style, kStackingContextFlag), c.z_index != 0) << c.declaration;
  }
}

TEST_F(StyleResolutionTest, AutoSelfAlignmentTakesTheParentsItemAlignment) {
  ComputedStyle* parent = ResolveText("display: flex; align-items: center; justify-items: end");
  ComputedStyle* child = ResolveText("align-self: auto", parent);
  EXPECT_EQ(Text(*child, kPropertyAlignSelf), "center");
  EXPECT_EQ(Text(*child, kPropertyJustifySelf), "end");
  EXPECT_EQ(Text(*ResolveText("align-self: start", parent), kPropertyAlignSelf), "start");
  ComputedStyle* legacy = ResolveText("justify-items: legacy right");
  EXPECT_EQ(Text(*ResolveText("", legacy), kPropertyJustifyItems), "legacy right");
}

TEST_F(StyleResolutionTest, FontSizes) {
  ComputedStyle* absolute_parent = ResolveText("font-size: 10px");
  ComputedStyle* large = ResolveText("font-size: large");
  EXPECT_EQ(KeywordSizeOf(large->FontDescription()), 5u);
  EXPECT_EQ(large->FontSize(), 18);
  ComputedStyle* percent = ResolveText("font-size: 150%", absolute_parent);
  EXPECT_EQ(percent->FontSize(), 15);
  EXPECT_TRUE(IsAbsoluteFontSize(percent->FontDescription()));
  EXPECT_EQ(ResolveText("font-size: 0px")->FontSize(), 0);
  // Leaving monospace divides a size that is not absolute by 13/16, an absolute one stays.
  ComputedStyle* mono_keyword = ResolveText("font-family: monospace; font-size: 2em");
  EXPECT_EQ(mono_keyword->FontSize(), 26);
  ComputedStyle* left = ResolveText("font-family: serif", mono_keyword);
  EXPECT_EQ(left->FontSize(), 32);
  ComputedStyle* mono_absolute = ResolveText("font-family: monospace; font-size: 20px");
  EXPECT_EQ(ResolveText("font-family: serif", mono_absolute)->FontSize(), 20);
  // The initial font is the standard family at the medium size, whatever the style held.
  ComputedStyle* initial = ResolveText("font: 30px monospace");
  FontAssembler().CreateInitialFont(initial);
  EXPECT_EQ(initial->FontSize(), 16);
  EXPECT_EQ(GenericFamilyOf(initial->FontDescription()), kGenericFamilyStandard);
  // Without a raised flag building the font changes nothing.
  FontAssembler builder;
  ComputedStyle* style = CreateInitialStyle();
  runtime_base::FontSelectionSpec before = style->FontDescription();
  builder.CreateFont(style);
  EXPECT_TRUE(style->FontDescription() == before);
  ComputedStyle::Release(style);
}

// The computed size under the frame's settings: the text zoom scales it with the style's zoom,
// the minimum font size raises every size, the minimum logical size raises sizes that follow
// their parent and absolute ones asked for at or above it, and a size of 0 stays 0.
TEST(ComputedFontSizeTest, TextZoomAndMinimumSizesShapeTheComputedSize) {
  runtime_base::FontSelectionSpec relative;
  runtime_base::FontSelectionSpec absolute;
  SetAbsoluteFontSize(&absolute, true);
  auto settings = [](int32_t minimum, int32_t logical, float text_zoom) {
    StyleBuildingSettings s;
    s.minimum_font_size = minimum;
    s.minimum_logical_font_size = logical;
    s.text_zoom_factor = text_zoom;
    return s;
  };
  const struct {
    const char* name;
    const runtime_base::FontSelectionSpec* spec;
    float zoom, specified;
    StyleBuildingSettings settings;
    float expected;
  } cases[] = {
      {"no minimums", &relative, 1, 10, settings(0, 0, 1), 10},
      {"text zoom times zoom", &relative, 2, 10, settings(0, 0, 1.5f), 30},
      {"raised to the minimum", &absolute, 1, 6, settings(9, 0, 1), 9},
      {"the minimum after zooming", &absolute, 2, 6, settings(9, 0, 1), 12},
      {"zero stays zero", &absolute, 1, 0, settings(9, 12, 1), 0},
      {"relative raised to logical", &relative, 1, 6, settings(0, 8, 1), 8},
      {"absolute below logical stays", &absolute, 1, 6, settings(0, 8, 1), 6},
      {"absolute zoomed under logical", &absolute, 0.5f, 10, settings(0, 8, 1), 8},
      {"largest size", &relative, 1, 50000, settings(0, 0, 1), kMaximumFontSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(ComputedFontSize(*c.spec, c.zoom, c.specified, &c.settings), c.expected);
  }
  EXPECT_FLOAT_EQ(ComputedFontSize(relative, 2, 10), 20);  // no settings: no minimums
  // The keyword table follows the medium size the settings give.
  EXPECT_FLOAT_EQ(FontSizeForKeyword(4, false, 20), 20);
  EXPECT_FLOAT_EQ(FontSizeForKeyword(6, false, 20), 30);
  EXPECT_FLOAT_EQ(FontSizeForKeyword(4, true, 13), 13);
}

TEST_F(StyleResolutionTest, TheMatchedStyleCacheFinishesSiblings) {
  ComputedStyle* parent = ResolveText("color: rgb(0, 0, 1)");
  ListBuilder builder;
  builder.StartAuthor().Author("margin-top: 3px; color: rgb(5, 5, 5)").CloseScope();
  ComputedStyle* first = Resolve(builder.list, parent);
  EXPECT_EQ(engine_.statistics().Get(StyleStatistics::kMatchedPropertyCacheAdded),
            1u);  // the root (no parent node) is not stored
  ComputedStyle* sibling = Resolve(builder.list, parent);
  EXPECT_EQ(engine_.statistics().Get(StyleStatistics::kMatchedPropertyCacheHits), 1u);
  EXPECT_EQ(engine_.statistics().Get(StyleStatistics::kMatchedPropertyCacheInheritedHits), 0u);
  EXPECT_EQ(Text(*sibling, kPropertyMarginTop), "3px");
  EXPECT_EQ(&first->box(), &sibling->box());  // the non-inherited data is shared
  // A parent differing only in inherited values: the cached non-inherited part, then only the
  // inherited declarations.
  ComputedStyle* cousin_parent = ResolveText("color: rgb(0, 0, 2)");
  ComputedStyle* cousin = Resolve(builder.list, cousin_parent);
  EXPECT_EQ(engine_.statistics().Get(StyleStatistics::kMatchedPropertyCacheInheritedHits), 1u);
  EXPECT_EQ(Text(*cousin, kPropertyMarginTop), "3px");
  EXPECT_EQ(Text(*cousin, kPropertyColor), "rgb(5, 5, 5)");
  // A mutable inline style makes the list uncacheable.
  MatchedDeclarationList inline_list;
  inline_list.SetAuthorStartIndex();
  MutablePropertySet* inline_style = MutablePropertySet::Create(0);
  inline_style->ParseDeclarationList(StyleText("margin-top: 3px"), nullptr);
  inline_list.AddDeclarations(inline_style, !inline_style->is_mutable());
  inline_list.AddOriginBoundary();
  uint32_t stores = engine_.statistics().Get(StyleStatistics::kMatchedPropertyCacheAdded);
  Resolve(inline_list, parent);
  Resolve(inline_list, parent);
  EXPECT_EQ(engine_.statistics().Get(StyleStatistics::kMatchedPropertyCacheAdded), stores);
  // Attribute-made inline styles are shared immutable sets, so they stay cacheable.
  const PropertySet* a = engine_.InlineStyleForText(StyleText("color: red"));
  EXPECT_EQ(a, engine_.InlineStyleForText(StyleText("color: red")));
  EXPECT_FALSE(a->is_mutable());
}

// A set of `text` followed by a named-set reference to `name`.
const PropertySet* SetWithReferences(const std::string& text, const std::string& name) {
  MutablePropertySet* set = MutablePropertySet::Create(0);
  set->ParseDeclarationList(StyleText(text), nullptr);
  PropertySetEntry entry{static_cast<uint32_t>(kPropertyApplyAtRule),
                         MakeGarbageCollected<CustomIdentStyleValue>(InternedString(name.c_str()))};
  EXPECT_TRUE(set->SetEntry(entry));
  return set;
}

TEST_F(StyleResolutionTest, NamedSetsStopAtThemselvesAndAtDepth) {
  ComputedStyle* parent = ResolveText("color: black");
  StyleResolutionState state(nullptr, ElementStyleContext(), parent, nullptr);
  state.SetStyle(CreateInheritingStyle(*parent));
  state.SetHasParentNode(true);
  // --a names itself; --b names --c, which names --b again; --d0 .. --d11 form a chain.
  auto& named = state.named_property_sets();
  named["--a"] = SetWithReferences("margin-top: 1px", "--a");
  named["--b"] = SetWithReferences("margin-left: 2px", "--c");
  named["--c"] = SetWithReferences("margin-right: 3px", "--b");
  for (int i = 0; i < 12; ++i) {
    named["--d" + std::to_string(i)] =
        SetWithReferences("z-index: " + std::to_string(i), "--d" + std::to_string(i + 1));
  }
  MatchedDeclarationList list;
  list.SetAuthorStartIndex();
  for (const char* name : {"--a", "--b", "--d0"}) {
    list.Append(SetWithReferences("", name), kLinkMatchAll, kAllowedAllProperties);
  }
  list.AddOriginBoundary();
  ApplyMatchedDeclarations(nullptr, state, list);
  EXPECT_EQ(Text(*state.style(), kPropertyMarginTop), "1px");
  EXPECT_EQ(Text(*state.style(), kPropertyMarginLeft), "2px");
  EXPECT_EQ(Text(*state.style(), kPropertyMarginRight), "3px");
  // The chain stops after kMaximumNamedSetDepth nested sets.
  EXPECT_EQ(Text(*state.style(), kPropertyZIndex), std::to_string(kMaximumNamedSetDepth - 1));
  EXPECT_TRUE(HasStyleFlag(*state.style(), kUsesNamedPropertySetsFlag));
}

TEST(KeywordFieldTest, StoredValuesWithoutAKeywordGiveNone) {
  const KeywordField* display = KeywordFieldFor(kPropertyDisplay);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->KeywordOf(2), kKeywordListItem);
  EXPECT_EQ(display->KeywordOf(21), kKeywordFlowRoot);
  EXPECT_EQ(display->KeywordOf(23), 0);
  const KeywordField* position = KeywordFieldFor(kPropertyPosition);
  EXPECT_EQ(position->KeywordOf(7), 0);
  // Every listed keyword stores a value that reads back as the same keyword.
  uint32_t count = 0;
  const KeywordField* fields = KeywordFields(&count);
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t v = 0; v < fields[i].keyword_count; ++v) {
      int32_t keyword = fields[i].keywords[v];
      uint32_t stored = 99;
      ASSERT_TRUE(fields[i].StoredValueOf(keyword, &stored));
      EXPECT_EQ(fields[i].KeywordOf(stored), keyword) << fields[i].property;
    }
  }
}

TEST_F(StyleResolutionTest, TransformOperationsKeepTheirParametersAndZoomTranslations) {
  using runtime_base::TransformOperation;
  using runtime_base::TransformOperationKind;
  StyleValuePool& pool = StyleValuePool::Instance();
  MutablePropertySet* zoom = MutablePropertySet::Create(0);
  ASSERT_TRUE(zoom->SetEntry(
      PropertySetEntry{static_cast<uint32_t>(kPropertyZoom), pool.CreateNumeric(2, kUnitNumber)}));
  MatchedDeclarationList zoomed;
  zoomed.SetAuthorStartIndex();
  zoomed.Append(zoom, kLinkMatchAll, kAllowedAllProperties);
  zoomed.AddOriginBoundary();
  ComputedStyle* parent = Resolve(zoomed);
  ComputedStyle* style =
      ResolveText("transform: matrix(1, 0, 0, 1, 5, 6) rotate3d(0, 0, 2, 90deg)", parent);
  const std::vector<TransformOperation>& operations = style->extra().transform->operations;
  ASSERT_EQ(operations.size(), 2u);
  // The matrix's translation is a length: it zooms; its other numbers do not.
  EXPECT_EQ(operations[0].kind, TransformOperationKind::kMatrix);
  EXPECT_EQ(operations[0].numbers[0], 1);
  EXPECT_EQ(operations[0].numbers[4], 10);
  EXPECT_EQ(operations[0].numbers[5], 12);
  // The rotation's axis is kept as given, not normalised.
  EXPECT_EQ(operations[1].kind, TransformOperationKind::kRotate3D);
  EXPECT_EQ(operations[1].numbers[2], 2);
  EXPECT_EQ(operations[1].numbers[3], 90);
  // An operation with a NaN parameter equals nothing, not even itself.
  TransformOperation nan =
      TransformOperation::Rotate(TransformOperationKind::kRotate, 0, 0, 1, std::nan(""));
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(operations[1] == operations[1]);
}

// Transform lists the engine builds itself, beside what style sheets can write: a rotation about
// a point, and lists no operation can be made of, which are dropped whole.
TEST_F(StyleResolutionTest, TransformListsBuiltByTheEngine) {
  using runtime_base::TransformOperation;
  using runtime_base::TransformOperationKind;
  StyleValuePool& pool = StyleValuePool::Instance();
  auto function = [&](int32_t keyword, std::vector<const StyleValue*> arguments) {
    FunctionStyleValue* value = FunctionStyleValue::Create(keyword);
    for (const StyleValue* argument : arguments) value->Append(argument);
    return value;
  };
  auto resolve = [&](std::vector<const StyleValue*> functions) {
    StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
    for (const StyleValue* item : functions) list->Append(item);
    MutablePropertySet* set = MutablePropertySet::Create(0);
    EXPECT_TRUE(set->SetEntry(PropertySetEntry{static_cast<uint32_t>(kPropertyTransform), list}));
    MatchedDeclarationList matched;
    matched.SetAuthorStartIndex();
    matched.Append(set, kLinkMatchAll, kAllowedAllProperties);
    matched.AddOriginBoundary();
    return Resolve(matched)->extra().transform->operations;
  };
  const StyleValue* quarter = pool.CreateNumeric(90, kUnitDegrees);
  const StyleValue* ten = pool.CreateNumeric(10, kUnitPixels);
  const StyleValue* zero = pool.CreateNumeric(0, kUnitPixels);
  const StyleValue* two = pool.CreateNumeric(2, kUnitNumber);

  // A quarter turn about (10, 0) takes the origin to (10, -10).
  std::vector<TransformOperation> about = resolve({function(kKeywordRotate, {quarter, ten, zero})});
  ASSERT_EQ(about.size(), 1u);
  EXPECT_EQ(about[0].kind, TransformOperationKind::kRotate);
  EXPECT_EQ(about[0].numbers[3], 90);
  EXPECT_EQ(about[0].numbers[4], 10);
  EXPECT_EQ(about[0].numbers[5], 0);
  runtime_base::TransformMatrix matrix;
  ApplyTransformOperations(about, 0, 0, &matrix);
  EXPECT_NEAR(matrix.m[3][0], 10, 1e-9);
  EXPECT_NEAR(matrix.m[3][1], -10, 1e-9);
  // It is not the plain rotation of the same angle, which is a rotation about (0, 0).
  std::vector<TransformOperation> plain = resolve({function(kKeywordRotate, {quarter})});
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FALSE(plain[0] == about[0]);
  EXPECT_TRUE(plain[0] == TransformOperation::RotateAboutPoint(90, 0, 0));

  // The rotate3d axis is kept unnormalised, in single precision.
  std::vector<TransformOperation> axis = resolve({function(
      kKeywordRotate3d, {pool.CreateNumeric(0.1, kUnitNumber), pool.CreateNumeric(0.2, kUnitNumber),
                         pool.CreateNumeric(3, kUnitNumber), quarter})});
  ASSERT_EQ(axis.size(), 1u);
  EXPECT_EQ(axis[0].numbers[0], static_cast<double>(0.1f));
  EXPECT_EQ(axis[0].numbers[1], static_cast<double>(0.2f));
  EXPECT_EQ(axis[0].numbers[2], 3);

  // A function that is no transform function, or one whose arguments do not fit, drops the
  // whole list (it is never read as a scale or any other guess).
  struct Case {
    const char* name;
    std::vector<const StyleValue*> functions;
  } dropped[] = {
      {"an unknown function", {function(kKeywordScale, {two}), function(kKeywordAuto, {two})}},
      {"a rotation with a point of one coordinate", {function(kKeywordRotate, {quarter, ten})}},
      {"a rotation about a point given as numbers",
       {function(kKeywordRotate, {quarter, two, two})}},
      {"a matrix of five numbers", {function(kKeywordMatrix, {two, two, two, two, two})}},
  };
  for (const Case& c : dropped) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(resolve(c.functions).empty());
  }
}

TEST_F(StyleResolutionTest, ZoomMultipliesTheParentsEffectiveZoom) {
  StyleValuePool& pool = StyleValuePool::Instance();
  auto resolve_zoom = [&](const StyleValue* zoom, ComputedStyle* parent) {
    MutablePropertySet* set = MutablePropertySet::Create(0);
    EXPECT_TRUE(set->SetEntry(PropertySetEntry{static_cast<uint32_t>(kPropertyZoom), zoom}));
    MatchedDeclarationList list;
    list.SetAuthorStartIndex();
    list.Append(set, kLinkMatchAll, kAllowedAllProperties);
    list.AddOriginBoundary();
    return Resolve(list, parent);
  };
  ComputedStyle* parent = resolve_zoom(pool.CreateNumeric(1.5, kUnitNumber), nullptr);
  EXPECT_EQ(parent->EffectiveZoom(), 1.5f);
  ComputedStyle* child = resolve_zoom(pool.CreateNumeric(200, kUnitPercentage), parent);
  EXPECT_EQ(child->rect().zoom, 2);
  EXPECT_EQ(child->EffectiveZoom(), 3);
  // A zero zoom, as a number or a percentage, only takes the parent's effective zoom again.
  for (const StyleValue* zero :
       {pool.CreateNumeric(0, kUnitNumber), pool.CreateNumeric(0, kUnitPercentage)}) {
    ComputedStyle* reset = resolve_zoom(zero, parent);
    EXPECT_EQ(reset->rect().zoom, 1);
    EXPECT_EQ(reset->EffectiveZoom(), 1.5f);
  }
  // Font sizes follow the effective zoom; the computed text divides it out again.
  EXPECT_EQ(child->FontSize(), 48);
  EXPECT_EQ(Text(*child, kPropertyFontSize), "16px");
  // A pixel font size under a zoomed parent is zoomed once, by the font's computed size.
  ComputedStyle* sized = ResolveText("font-size: 10px", child);
  EXPECT_EQ(sized->FontDescription().specified_size, 10);
  EXPECT_EQ(sized->FontSize(), 30);
  ComputedStyle* relative = ResolveText("font-size: calc(50% + 2px)", sized);
  EXPECT_EQ(relative->FontDescription().specified_size, 7);
  EXPECT_FALSE(IsAbsoluteFontSize(ResolveText("font-size: 2em")->FontDescription()));
  EXPECT_TRUE(IsAbsoluteFontSize(ResolveText("font-size: 2em", sized)->FontDescription()));
  // Zero only resets to the parent's effective zoom.
  ComputedStyle* zero = resolve_zoom(pool.CreateNumeric(0, kUnitNumber), parent);
  EXPECT_EQ(zero->EffectiveZoom(), 1.5f);
  EXPECT_EQ(zero->rect().zoom, 1);
}

// Filters converted away from any element: lengths against the fixed context (the initial 16 px
// font, a 300 x 150 view), url() references left out, a shadow without a colour in opaque black;
// a keyword or an item that does not convert gives no operations.
// The emphasis mark and text-align keyword tables, with the value of keywords outside them.
TEST(KeywordTableTest, EmphasisMarksAndTextAlignKinds) {
  const struct {
    int32_t keyword;
    uint32_t mark;
    uint32_t align;
  } cases[] = {
      {kKeywordCircle, 3, 7},   {kKeywordDot, 2, 7},    {kKeywordDoubleCircle, 4, 7},
      {kKeywordTriangle, 5, 7}, {kKeywordSesame, 6, 7}, {kKeywordNone, 0, 7},
      {kKeywordFilled, 0, 7},   {kKeywordLeft, 0, 0},   {kKeywordWebkitCenter, 0, 6},
      {kKeywordEnd, 0, 8},      {kKeywordStart, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    EXPECT_EQ(style_appliers::EmphasisMarkForKeyword(c.keyword), c.mark);
    EXPECT_EQ(style_appliers::TextAlignKindForKeyword(c.keyword), c.align);
  }
}

TEST(OffscreenFilterTest, FiltersConvertAgainstAFixedContext) {
  using runtime_base::FilterOperation;
  const StyleValue* value =
      ParsedDeclarations("filter: url(#f) drop-shadow(1px 2px) blur(1em) hue-rotate() opacity(50%)")
          ->GetPropertyValue(kPropertyFilter);
  ASSERT_NE(value, nullptr);
  runtime_base::StyleGroupRef<runtime_base::FilterOperationList> filters =
      ConvertOffscreenFilterOperations(*value);
  ASSERT_NE(filters.get(), nullptr);
  const std::vector<FilterOperation>& operations = filters->operations;
  ASSERT_EQ(operations.size(), 4u);
  EXPECT_EQ(operations[0].kind, FilterOperation::kDropShadow);
  EXPECT_EQ(operations[0].shadow.color.Resolve(0x12345678), 0xFF000000u);
  const struct {
    FilterOperation::Kind kind;
    double amount;
  } cases[] = {{FilterOperation::kBlur, 16},
               {FilterOperation::kHueRotate, 0},
               {FilterOperation::kOpacity, 0.5}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(operations[i + 1].kind, cases[i].kind);
    EXPECT_FLOAT_EQ(operations[i + 1].amount, cases[i].amount);
  }
  const StyleValue* viewport =
      ParsedDeclarations("filter: blur(10vw)")->GetPropertyValue(kPropertyFilter);
  ASSERT_NE(viewport, nullptr);
  ASSERT_EQ(ConvertOffscreenFilterOperations(*viewport)->operations.size(), 1u);
  EXPECT_FLOAT_EQ(ConvertOffscreenFilterOperations(*viewport)->operations[0].amount, 30);
  const StyleValue* none = ParsedDeclarations("filter: none")->GetPropertyValue(kPropertyFilter);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(ConvertOffscreenFilterOperations(*none)->operations.empty());
}

TEST(PropertyDispatchTest, EveryIdTakesTheCssWideKeywords) {
  StyleValuePool& pool = StyleValuePool::Instance();
  ComputedStyle* parent = CreateInitialStyle();
  StyleResolutionState state(nullptr, ElementStyleContext(), parent, nullptr);
  ComputedStyle::Release(parent);
  state.SetStyle(CreateInheritingStyle(*state.parent_style()));
  state.SetHasParentNode(true);
  ComputedStyle* initial = CreateInitialStyle();
  for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
    ApplyProperty(id, state, pool.inherit_value());
    ApplyProperty(id, state, pool.unset_value());
    ApplyProperty(id, state, pool.initial_value());
    // Initial values read back as the initial style's.
    EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(id, *state.style())),
              StyleTextUtf8(ComputedTextForProperty(id, *initial)))
        << id;
  }
  ComputedStyle::Release(initial);
}

// Every longhand the parser may store has an applier (flow-relative ones through the physical
// property they stand for), except the animation lists, motion paths, vector-graphics and a few
// legacy properties whose values the resolver does not convert yet; a property listed as such has
// no applier, so the list shrinks as appliers arrive and none of them goes untested.
TEST(PropertyDispatchTest, EveryStoredLonghandHasAnApplierButTheUnconvertedOnes) {
  static const std::set<int32_t> kNotYetConverted = {
      // `all` is expanded by the cascade itself.
      41,
      // The vector-graphics mask reference, the legacy font-size delta of editing, and the
      // decorations in effect (derived from the ancestors' decorations, never declared).
      193, 348, 397};
  for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
    if (!IsPropertyEnabled(id) || IsShorthandProperty(id) || !IsAssignableLonghand(id)) continue;
    int32_t physical = ResolveDirectionAwareProperty(id, 0, 0);
    StyleNameText name = PropertyNameText(id);
    EXPECT_EQ(HasPropertyApplier(physical), kNotYetConverted.count(id) == 0)
        << id << " " << std::string(name.characters, name.length);
  }
}

TEST(PropertyDispatchTest, IdsWithoutAnApplierAreNoOps) {
  EXPECT_TRUE(HasPropertyApplier(kPropertyDisplay));
  EXPECT_TRUE(HasPropertyApplier(kPropertyVariable));
  EXPECT_FALSE(HasPropertyApplier(kPropertyWebkitFontSizeDelta));
  ComputedStyle* parent = CreateInitialStyle();
  StyleResolutionState state(nullptr, ElementStyleContext(), parent, nullptr);
  ComputedStyle::Release(parent);
  state.SetStyle(CreateInitialStyle());
  ComputedStyle* before = ComputedStyle::CreateCopy(*state.style());
  MutablePropertySet* set = MutablePropertySet::Create(0);
  set->ParseDeclarationList(StyleText("-webkit-text-decorations-in-effect: underline"), nullptr);
  ASSERT_NE(set->GetPropertyValue(kPropertyWebkitTextDecorationsInEffect), nullptr);
  ApplyProperty(kPropertyWebkitTextDecorationsInEffect, state,
                set->GetPropertyValue(kPropertyWebkitTextDecorationsInEffect));
  EXPECT_EQ(state.style()->word(0), before->word(0));
  EXPECT_EQ(&state.style()->extra(), &before->extra());
  ComputedStyle::Release(before);
}

}  // namespace
}  // namespace engine
