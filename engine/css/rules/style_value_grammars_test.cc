// The value grammars: golden tables (each case a declaration list, its dump the longhands it
// sets, no lines for a declaration that is dropped), and the cases that need a parser mode or a
// runtime switch.

#include <string.h>

#include <string>

#include "engine/css/parser/style_image_grammars.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/properties/test/style_golden.h"
#include "engine/css/rules/supports_condition_parser.h"
#include "engine/css/values/image_style_values.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// The text of `id`'s value parsed from `text` in `mode` (escaped as in the dumps), or
// "(invalid)".
std::string ValueText(int32_t id, const std::string& text, int32_t mode = kStandardParserMode) {
  // The context has a mode but no document. The use-count tests further down pass document() here
  // instead, since a count needs a document to land on.
  const StyleParserContext* context = StyleParserContext::Create(mode, 0, nullptr);
  const StyleValue* value =
      StylePropertyParser::ParseValueForProperty(id, StyleText(text), *context);
  // A rejected value comes back as null; the marker lets a table of cases expect a rejection in
  // the same column as a text.
  if (value == nullptr) return "(invalid)";
  return EscapeForDump(value->ToText());
}

// One image from the whole text: its text, and "font-dependent" for a gradient whose stops
// depend on the font or the current colour.
std::string DumpImage(const RefString& text) {
  StyleTokenizer tokenizer(text);
  StyleTokenRange range = tokenizer.Range();
  range.ConsumeWhitespace();
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  const StyleValue* image = ConsumeImage(range, *context);
  // Tokens left over make the whole text invalid, so an image followed by anything else does not
  // pass as one image.
  if (image == nullptr || !range.AtEnd()) return "(invalid)\n";
  std::string dump = EscapeForDump(image->ToText());
  // The class is checked before the cast, since ConsumeImage also returns images that are not
  // gradients, such as paint(). The range test needs the gradient classes to stand next to each
  // other in StyleValueClass, from kLinearGradient to kConicGradient.
  if (image->value_class() >= StyleValueClass::kLinearGradient &&
      image->value_class() <= StyleValueClass::kConicGradient &&
      !To<GradientStyleValue>(*image).IsFontIndependent()) {
    dump += " (font-dependent)";
  }
  return dump + "\n";
}

// These cases are single images, so they go through DumpImage; the other golden files hold
// declaration lists or whole rules and name DumpDeclarations or DumpRules.
TEST(StyleGoldenTest, ImageValues) { RunStyleGoldenFile("image-values", DumpImage); }

// Each conic case sets its switch explicitly inside its own block, so neither depends on the
// default and neither override reaches the paint() cases below.
TEST(StyleValueGrammarsTest, ConicGradientsAndPaintImagesFollowTheirSwitches) {
  {
    ScopedStyleSwitch off(StyleSwitch::kConicGradients, false);
    EXPECT_EQ(DumpImage(StyleText("conic-gradient(red, blue)")), "(invalid)\n");
  }
  {
    ScopedStyleSwitch on(StyleSwitch::kConicGradients, true);
    EXPECT_EQ(DumpImage(StyleText("conic-gradient(red, blue)")), "conic-gradient(red, blue)\n");
  }
  // This case runs before kPaintImages is turned on and so relies on the switch being off by
  // default.
  EXPECT_EQ(DumpImage(StyleText("paint(ripple)")), "(invalid)\n");
  ScopedStyleSwitch on(StyleSwitch::kPaintImages, true);
  EXPECT_EQ(DumpImage(StyleText("paint(ripple)")), "paint(ripple)\n");
  // A CSS-wide keyword is refused as a painter's name, even with the switch on.
  EXPECT_EQ(DumpImage(StyleText("paint(initial)")), "(invalid)\n");
  EXPECT_EQ(DumpImage(StyleText("paint(ripple, 1px)")), "(invalid)\n");
  // Arguments need this second switch on top of kPaintImages: the same kind of text, paint(ripple,
  // 1px), was invalid a line earlier. With it on, an empty argument, between two commas or after a
  // trailing one, still makes the image invalid.
  ScopedStyleSwitch arguments(StyleSwitch::kPaintArguments, true);
  EXPECT_EQ(DumpImage(StyleText("paint(ripple, 1px  red, f(a, b))")),
            "paint(ripple, 1pxred, f(a, b))\n");
  EXPECT_EQ(DumpImage(StyleText("paint(ripple, 1px, , red)")), "(invalid)\n");
  EXPECT_EQ(DumpImage(StyleText("paint(ripple,)")), "(invalid)\n");
}

TEST(StyleGoldenTest, ListShadowFilterValues) {
  RunStyleGoldenFile("list-shadow-filter-values", DumpDeclarations);
}

TEST(StyleGoldenTest, PositionTransformValues) {
  RunStyleGoldenFile("position-transform-values", DumpDeclarations);
}

TEST(StyleGoldenTest, ShapeBorderImageGridValues) {
  RunStyleGoldenFile("shape-border-image-grid-values", DumpDeclarations);
}

// A repeat is expanded into the list in whole repetitions, up to 1000 tracks. repeat(400, 1px 2px
// 3px) would give 1200, so it stops after 333 repetitions, at 999 items, rather than cutting one
// short. Line names are list items too: repeat(2, [a] 1px) 5px gives 2 * 2 + 1 = 5 items for three
// tracks.
TEST(StyleValueGrammarsTest, CountedRepeatsExpandWithinTheTrackLimit) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  struct Case {
    const char* text;
    uint32_t items;
  } cases[] = {
      {"repeat(2000, 10px)", 1000},
      {"repeat(10, 1px 2px 3px)", 30},
      {"repeat(400, 1px 2px 3px)", 999},
      {"repeat(2, [a] 1px) 5px", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const StyleValue* value = StylePropertyParser::ParseValueForProperty(
        kPropertyGridTemplateColumns, StyleText(c.text), *context);
    // This must be an ASSERT: the next line dereferences the value.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(To<StyleValueList>(*value).size(), c.items);
  }
}

TEST(StyleGoldenTest, LayeredValues) { RunStyleGoldenFile("layered-values", DumpDeclarations); }

// Both parses append to the same vector. The position shorthand adds its two longhands, and the
// refused background adds none, so the final size of 2 also shows that the failure left nothing
// behind.
TEST(StyleValueGrammarsTest, UnitlessPositionsInQuirksOnlyInThePositionShorthand) {
  PropertySetEntryVector parsed;
  const StyleParserContext* quirks = StyleParserContext::Create(kQuirksParserMode, 0, nullptr);
  StyleTokenizer position(StyleText("10 20"));
  EXPECT_TRUE(StylePropertyParser::ParseDeclarationValue(
      kPropertyBackgroundPosition, false, position.Range(), *quirks, &parsed, kRuleTypeStyle));
  StyleTokenizer background(StyleText("10 20"));
  EXPECT_FALSE(StylePropertyParser::ParseDeclarationValue(
      kPropertyBackground, false, background.Range(), *quirks, &parsed, kRuleTypeStyle));
  EXPECT_EQ(parsed.size(), 2u);
}

// One representative property per grammar family, with a value it accepts.
TEST(StyleValueGrammarsTest, EveryGrammarFamilyIsReached) {
  // The expected column is the dumped form, which can differ from the text: a missing half is
  // filled in (right becomes right center), keywords may become percentages (bottom becomes 100%),
  // inset moves to the end of a shadow, and double quotes are escaped.
  struct Case {
    int32_t family;
    const char* property;
    const char* text;
    const char* expected;
  } cases[] = {
      {0, "animation-delay", "1s, 2ms", "1s, 2ms"},
      {1, "color", "red", "red"},
      {2, "font-feature-settings", "\"kern\" 0", "'kern' 0"},
      {3, "font-weight", "bold", "bold"},
      {4, "-webkit-locale", "\"en\"", R"(\"en\")"},
      {5, "backdrop-filter", "blur(1px)", "blur(1px)"},
      {6, "background-attachment", "fixed, local", "fixed, local"},
      {7, "block-size", "min-content", "min-content"},
      {8, "border-bottom-color", "blue", "blue"},
      {9, "border-bottom-width", "thin", "thin"},
      {10, "border-image-outset", "1 2", "1 2"},
      {11, "border-image-repeat", "space", "space"},
      {12, "border-image-slice", "1 fill", "1 fill"},
      {13, "border-image-width", "auto", "auto"},
      {14, "box-shadow", "inset 0 0 1px", "0px 0px 1px inset"},
      {15, "cx", "5", "5"},
      {16, "d", "path('M 1 1')", R"(path(\"M 1 1\"))"},
      {17, "flex-grow", "2", "2"},
      {18, "grid-auto-columns", "1fr", "1fr"},
      {19, "grid-column-end", "span a", "span a"},
      {20, "grid-column-gap", "5%", "5%"},
      {22, "grid-template-columns", "[a] 10px", "[a] 10px"},
      {23, "height", "auto", "auto"},
      {24, "marker-end", "none", "none"},
      {25, "max-height", "none", "none"},
      {26, "object-position", "right", "right center"},
      {27, "offset-distance", "-5px", "-5px"},
      {28, "offset-path", "none", "none"},
      {29, "offset-rotate", "auto", "auto"},
      {30, "perspective", "10px", "10px"},
      {31, "scroll-snap-points-x", "repeat(10%)", "repeat(10%)"},
      {32, "text-decoration-line", "underline", "underline"},
      {33, "text-shadow", "1px 1px", "1px 1px"},
      {34, "transform", "rotate(1turn)", "rotate(1turn)"},
      {35, "-webkit-border-after-width", "2px", "2px"},
      {36, "-webkit-border-image", "url(a.png) 1", R"(url(\"a.png\") 1 fill)"},
      {37, "-webkit-box-flex", "-1", "-1"},
      {38, "-webkit-box-reflect", "above 1px", "above 1px"},
      {40, "-webkit-perspective-origin-x", "left", "0%"},
      {41, "-webkit-perspective-origin-y", "bottom", "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    int32_t id = StylePropertyIdFromName(c.property, strlen(c.property));
    // Ties the row to its family: if the property moved to another grammar, the value check alone
    // could still pass while the family went untested. Being an ASSERT, it also ends the test, so
    // later rows do not run.
    ASSERT_EQ(PropertyGrammarFamily(id), c.family);
    EXPECT_EQ(ValueText(id, c.text), c.expected);
  }
  // Family 39 takes no value at all.
  EXPECT_EQ(ValueText(kPropertyWebkitMaskRepeatX, "repeat"), "(invalid)");
}

TEST(StyleGoldenTest, ShorthandFontGridValues) {
  RunStyleGoldenFile("shorthand-font-grid-values", DumpDeclarations);
}

// Descriptors belong to their at-rule, so these cases are whole rules and are dumped with
// DumpRules, as the supports conditions are.
TEST(StyleGoldenTest, FontFaceDescriptors) {
  RunStyleGoldenFile("font-face-descriptors", DumpRules);
}

// Viewport descriptors parse in viewport rules: two-value width and height set the minimum and
// the maximum.
TEST(StyleValueGrammarsTest, ViewportDescriptors) {
  const StyleParserContext* context =
      StyleParserContext::Create(kViewportDescriptorParserMode, 0, nullptr);
  // Viewport descriptors need both the viewport mode in the context and the viewport rule type in
  // the call, so the helper fixes the two together. It appends to the caller's vector, which this
  // test lets grow from call to call.
  auto parse = [&](int32_t id, const char* text, PropertySetEntryVector* parsed) {
    StyleTokenizer tokenizer(StyleText(text));
    return StylePropertyParser::ParseDeclarationValue(id, false, tokenizer.Range(), *context,
                                                      parsed, kRuleTypeViewport);
  };
  PropertySetEntryVector parsed;
  ASSERT_TRUE(parse(kPropertyWidth, "200px", &parsed));
  // Stops here if the count is wrong, because the entries are indexed next.
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0].id(), kPropertyMinWidth);
  EXPECT_EQ(parsed[1].id(), kPropertyMaxWidth);
  // One width given for both ends is shared: the two entries hold the same value object, not two
  // equal ones.
  EXPECT_EQ(parsed[0].value, parsed[1].value);
  EXPECT_TRUE(parse(kPropertyHeight, "auto extend-to-zoom", &parsed));
  EXPECT_TRUE(parse(kPropertyZoom, "150%", &parsed));
  EXPECT_TRUE(parse(kPropertyUserZoom, "fixed", &parsed));
  // Three kinds of refusal: an unknown keyword, a negative zoom, and a property that is no
  // viewport descriptor.
  EXPECT_FALSE(parse(kPropertyOrientation, "sideways", &parsed));
  EXPECT_FALSE(parse(kPropertyMinZoom, "-1", &parsed));
  EXPECT_FALSE(parse(kPropertyColor, "red", &parsed));
  // Width and height add two entries each, zoom and user-zoom one each: 2 + 2 + 1 + 1 = 6. The
  // three refused declarations add none.
  EXPECT_EQ(parsed.size(), 6u);
}

// rgb() channels read as plain tokens and channels written with math functions mix in one
// colour; the first channel decides whether the others are integers or percentages.
TEST(StyleValueGrammarsTest, RgbChannelsMixPlainTokensAndMathFunctions) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Percentages of 255 lose their fraction: 50% is 127.5 and gives 127, 10% is 25.5 and gives 25.
  // Numbers above the range are clamped, so 300 and 260 give 255. Alpha is rounded to a step of
  // 1/255 instead: 0.5 becomes 128/255, written 0.501961.
  const Case kCases[] = {
      {"rgb(calc(10), 20, 30)", "rgb(10, 20, 30)"},
      {"rgb(10, calc(20), 30)", "rgb(10, 20, 30)"},
      {"rgb(10, 20, calc(300))", "rgb(10, 20, 255)"},
      {"rgb(calc(50%), 10%, 0%)", "rgb(127, 25, 0)"},
      {"rgb(50%, calc(10%), 0%)", "rgb(127, 25, 0)"},
      {"rgba(1, 2, 3, calc(0.5))", "rgba(1, 2, 3, 0.501961)"},
      {"rgb(-0, calc(0), 0)", "rgb(0, 0, 0)"},
      {"rgb(-100000000000000000000000000000, calc(0), 260)", "rgb(0, 0, 255)"},
      // Below the lowest channel number read (-1e30): no colour.
      {"rgb(-10000000000000000000000000000000, calc(0), 0)", "(invalid)"},
      // An exponent makes a number that is no integer.
      {"rgb(1e1, calc(0), 0)", "(invalid)"},
      {"rgb(10, calc(20%), 30)", "(invalid)"},
      {"rgb(calc(10%), 20, 30)", "(invalid)"},
      {"rgb(10%, calc(20), 30%)", "(invalid)"},
      {"rgb(1.5, calc(2), 3)", "(invalid)"},
      {"rgb(1, 2.5, calc(3))", "(invalid)"},
      {"rgb(calc(1), 2, 3, 4)", "(invalid)"},
  };
  for (const Case& c : kCases) {
    // An EXPECT with the text attached, so one wrong row is named and the remaining rows still
    // run.
    EXPECT_EQ(ValueText(kPropertyColor, c.text), c.expected) << c.text;
  }
}

// Colour and math functions are known by their names in any ASCII case, escapes read, and by
// nothing that only folds to them.
TEST(StyleValueGrammarsTest, ColorAndMathFunctionNamesIgnoreAsciiCaseOnly) {
  struct Case {
    int32_t id;
    const char* text;
    const char* expected;
  };
  // Names must match in full, so rgbb and rg fail though they differ from rgb by one letter. The
  // escape \72 is the letter r, and the space after it only ends the escape. Setting bit 5 to
  // lower the case is right for letters alone: 0x0D | 0x20 is 0x2D, the hyphen, so a comparison
  // that did this to every character would take the escaped U+000D for the first character of
  // -webkit-calc.
  const Case kCases[] = {
      {kPropertyColor, "RGB(1, 2, calc(3))", "rgb(1, 2, 3)"},
      {kPropertyColor, "rGbA(1, 2, 3, CALC(1))", "rgb(1, 2, 3)"},
      {kPropertyColor, "\\72 gb(1, 2, calc(3))", "rgb(1, 2, 3)"},
      {kPropertyColor, "HSLA(calc(0), 0%, 0%, 1)", "rgb(0, 0, 0)"},
      {kPropertyColor, "rgbb(1, 2, calc(3))", "(invalid)"},
      {kPropertyColor, "rg(1, 2, calc(3))", "(invalid)"},
      {kPropertyColor, "hsl(0, 0%, calc(0%), 1)", "(invalid)"},
      {kPropertyWidth, "-WEBKIT-CALC(1px + 2px)", "calc(3px)"},
      {kPropertyWidth, "-webkit-Calc(1px + 2px)", "calc(3px)"},
      // U+000D sets bit 5 to '-', and U+00C3 folds nowhere.
      {kPropertyWidth, "\\d webkit-calc(1px + 2px)", "(invalid)"},
      {kPropertyWidth, "calc\\c3(1px + 2px)", "(invalid)"},
      {kPropertyWidth, "cal(1px + 2px)", "(invalid)"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ValueText(c.id, c.text), c.expected) << c.text;
  }
}

TEST(StyleGoldenTest, SupportsConditions) { RunStyleGoldenFile("supports-conditions", DumpRules); }

// Deep nesting is invalid rather than a deep recursion; the script-facing test answers from the
// text alone.
TEST(SupportsConditionTest, DeepNestingIsInvalidAndTextsEvaluate) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  // The parentheses balance and the declaration inside is supported, so depth is the one thing
  // that separates this text from the shallow one below, which is true with 10 levels.
  std::string deep = std::string(100000, '(') + "color: red" + std::string(100000, ')');
  EXPECT_FALSE(EvaluateSupportsConditionText(StyleText(deep), *context));
  std::string shallow = std::string(10, '(') + "color: red" + std::string(10, ')');
  EXPECT_TRUE(EvaluateSupportsConditionText(StyleText(shallow), *context));
  // A declaration that does not parse makes its condition false, not invalid, so the not turns it
  // into true.
  EXPECT_TRUE(EvaluateSupportsConditionText(StyleText("  not (color: bogus)"), *context));
  // The part before or holds, but an operator without a right-hand side makes the whole text
  // invalid, and invalid text evaluates to false.
  EXPECT_FALSE(EvaluateSupportsConditionText(StyleText("(color: red) or"), *context));
}

using StyleUseCountTest = DomTest;

// Prefixed and legacy forms count their uses on the document that owns the sheet.
TEST_F(StyleUseCountTest, PrefixedAndLegacyFormsAreCounted) {
  // Passing the document here is what gives the parser somewhere to count; the other tests in this
  // file pass null.
  const StyleParserContext* context =
      StyleParserContext::Create(kStandardParserMode, 0, document());
  // An id with kPropertyIdAliasBit set means the property was written under its alias. The bit
  // changes what is counted: the same path() text counts 1617 under the offset-path id and 1616
  // with the bit added.
  struct Case {
    int32_t property;
    const char* text;
    uint16_t feature;
  } cases[] = {
      {kPropertyWebkitAppearance, "none", 1351},
      {kPropertyWebkitAppearance, "button", 1354},
      {kPropertyWidth, "-webkit-fill-available", 924},
      {kPropertyAnimationName | kPropertyIdAliasBit, "\"spin\"", 571},
      {kPropertyFilter, "blur()", 1403},
      {kPropertyTransform | kPropertyIdAliasBit, "perspective(10)", 1672},
      {kPropertyBackgroundImage, "-webkit-gradient(linear, 0 0, 1 1)", 260},
      {kPropertyBackgroundImage, "-webkit-linear-gradient(red, blue)", 261},
      {kPropertyOffsetPath, "path('M 0 0')", 1617},
      {kPropertyOffset, "path('M 0 0') 1px 2deg", 1617},
      // The older motion names count apart.
      {kPropertyOffsetPath | kPropertyIdAliasBit, "path('M 0 0')", 1616},
      {kPropertyMotion, "path('M 0 0') 1px", 1616},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Read again for each row, since the rows share one document and some share a feature: 1617
    // and 1616 each appear twice, so a fixed expected total would depend on the order of the rows.
    int32_t before = document()->FeatureUseCount(c.feature);
    PropertySetEntryVector parsed;
    StyleTokenizer tokenizer(StyleText(c.text));
    // The forms counted here are accepted ones; a rejected value would make the count below
    // meaningless, so the test stops.
    ASSERT_TRUE(StylePropertyParser::ParseDeclarationValue(c.property, false, tokenizer.Range(),
                                                           *context, &parsed, kRuleTypeStyle));
    EXPECT_EQ(document()->FeatureUseCount(c.feature), before + 1);
  }
}

// Every property, longhand or shorthand, by name or alias, as a declaration or a descriptor,
// takes malformed and truncated texts without harm: it either parses or leaves nothing behind.
TEST(StyleValueGrammarsTest, EveryPropertyTakesMalformedTexts) {
  // The list mixes unclosed functions and blocks, stray separators, empty list items, too many
  // values and numbers such as 1e40 that are beyond the range of a float. Several begin with a
  // valid part, which lets a shorthand get some way before it has to refuse.
  const char* texts[] = {
      "",
      "(",
      ")",
      ",",
      "/",
      "1px / / 2",
      "none,",
      "url(",
      "repeat(",
      "[a",
      "\"x\"",
      "-1",
      "0",
      "calc(1px+)",
      "1 2 3 4 5 6 7 8 9",
      "auto auto auto auto auto",
      "linear-gradient(",
      "red 1px 2px 3px 4px 5px",
      "a b c d e f g h i j",
      "inset round",
      "span span",
      "\"a\" \"b c\"",
      "path(\"M\")",
      "1e40px 1e40",
      "left 1px top 2px center",
      "x, , y",
      "!important",
      "steps(",
      "translate(1px,",
  };
  // Each mode is paired with the rule type it is used in, so the descriptor grammars are reached
  // as well as the ordinary property grammars.
  struct Setting {
    const StyleParserContext* context;
    int32_t rule_type;
  } settings[] = {
      {StyleParserContext::Create(kStandardParserMode, 0, nullptr), kRuleTypeStyle},
      {StyleParserContext::Create(kQuirksParserMode, 0, nullptr), kRuleTypeStyle},
      {StyleParserContext::Create(kUnitlessLengthParserMode, 0, nullptr), kRuleTypeStyle},
      {StyleParserContext::Create(kFontFaceDescriptorParserMode, 0, nullptr), kRuleTypeFontFace},
      {StyleParserContext::Create(kViewportDescriptorParserMode, 0, nullptr), kRuleTypeViewport},
  };
  for (int32_t base = kFirstPropertyId; base <= 421; ++base) {
    // Each number is tried as the property itself and as its alias.
    for (int32_t id : {base, base | kPropertyIdAliasBit}) {
      // An id without a name is passed over, so gaps in the range and properties that have no
      // alias need no list of their own.
      if (PropertyNameText(id).length == 0) continue;
      for (const Setting& setting : settings) {
        for (const char* text : texts) {
          // A new vector for each call: after a refusal, any entry in it must have come from that
          // call.
          PropertySetEntryVector parsed;
          StyleTokenizer tokenizer(StyleText(text));
          bool ok = StylePropertyParser::ParseDeclarationValue(
              id, false, tokenizer.Range(), *setting.context, &parsed, setting.rule_type);
          // A shorthand may already have read some longhands when it meets the bad part. Those
          // must not stay in the vector, or half of a dropped declaration would take effect.
          if (!ok) {
            EXPECT_EQ(parsed.size(), 0u) << PropertyNameText(id).characters << ": " << text;
          }
          // Runs after success and failure alike: whatever entries exist must have a value.
          for (const PropertySetEntry& entry : parsed) ASSERT_NE(entry.value, nullptr);
        }
      }
    }
  }
}

TEST(StyleValueGrammarsTest, StepsAtTheMiddleNeedTheirSwitch) {
  // Depends on the switch being off by default; the same text is accepted once the switch is on
  // below.
  EXPECT_EQ(ValueText(kPropertyAnimationTimingFunction, "steps(3, middle)"), "(invalid)");
  ScopedStyleSwitch on(StyleSwitch::kStepsMiddlePosition, true);
  EXPECT_EQ(ValueText(kPropertyAnimationTimingFunction, "steps(3, middle)"), "steps(3, middle)");
}

// Quirks mode is not enough for unitless shadow lengths. In the unitless mode the numbers keep
// their form and are written back without a unit, whereas a plain 0 is a valid length in the
// standard mode too and is written as 0px.
TEST(StyleValueGrammarsTest, UnitlessShadowOffsetsOnlyInTheUnitlessMode) {
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "1 2"), "(invalid)");
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "1 2", kQuirksParserMode), "(invalid)");
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "1 2 3", kUnitlessLengthParserMode), "1 2 3");
  EXPECT_EQ(ValueText(kPropertyBoxShadow, "0 0"), "0px 0px");
}


// The value a sheet's declaration of `id` gets from `text`, read through the tokenizer as sheets
// are (the whole-text entry point takes simple transforms without it), or null.
const StyleValue* DeclarationValue(int32_t id, const RefString& text,
                                   int32_t mode = kStandardParserMode) {
  // Unlike ValueText, which hands over the whole text, this goes through ParseDeclarationValue
  // with a token range, the path on which repeated transforms are recognised.
  StyleTokenizer tokenizer(text);
  const StyleParserContext* context = StyleParserContext::Create(mode, 0, nullptr);
  PropertySetEntryVector parsed;
  // Success with more or fewer than one entry also gives null, so this helper suits longhands; a
  // shorthand that sets several would look invalid.
  if (!StylePropertyParser::ParseDeclarationValue(id, false, tokenizer.Range(), *context, &parsed,
                                                  kRuleTypeStyle) ||
      parsed.size() != 1) {
    return nullptr;
  }
  // The vector goes away on return, so the pointer handed back does not by itself keep the value
  // alive through a collection.
  return parsed[0].value;
}

// Takes null and gives the same marker as ValueText, so a table can name a rejection as its
// expected text.
std::string TextOf(const StyleValue* value) {
  return value == nullptr ? "(invalid)" : EscapeForDump(value->ToText());
}

// The transform property as written under its alias. It parses to the same values, except that
// perspective() also takes a plain number under this id.
constexpr int32_t kPrefixedTransform = kPropertyTransform | kPropertyIdAliasBit;

// A transform read again from the same tokens (the prefixed declaration beside the standard one,
// another keyframe) is the value made the first time, whatever the whitespace, the case of the
// names or the width of the text, and it stays through collections.
TEST(StyleValueGrammarsTest, ARepeatedTransformIsTheValueMadeFirst) {
  const StyleValue* first =
      DeclarationValue(kPrefixedTransform, StyleText("translate3d(0, -30px, 0) scaleY(1.1)"));
  // Checks the text once at the start, and stops on null too, since the later comparisons are
  // between pointers and two nulls would compare equal.
  ASSERT_EQ(TextOf(first), "translate3d(0px, -30px, 0px) scaleY(1.1)");
  // Compares addresses, not texts: a second value with equal content would fail. This text differs
  // from the first in its spaces and in the property id.
  EXPECT_EQ(DeclarationValue(kPropertyTransform, StyleText("translate3d(0,-30px,0)scaleY(1.1) ")),
            first);
  EXPECT_EQ(DeclarationValue(kPropertyTransform, StyleText("TRANSLATE3D(0, -30px, 0) ScaleY(1.1)")),
            first);
  // The same list as 16-bit characters and with scaley in lower case: neither the width of the
  // string nor the case of the names may lead to a new value.
  std::u16string wide = u"translate3d(0, -30px, 0) scaley(1.1)";
  EXPECT_EQ(DeclarationValue(kPropertyTransform,
                             MakeRefString16(wide.data(), static_cast<uint32_t>(wide.size()))),
            first);
  // Nothing but the kept list holds the value through the collection; the values made after it
  // would take its memory if it went.
  ASSERT_TRUE(CollectGarbageNow());
  // Each round makes a different calc() value, from 0px + 1em to 999px + 1em, so there are many
  // new allocations that could land on freed memory.
  for (int i = 0; i < 1000; ++i) {
    (void)DeclarationValue(kPropertyWidth, StyleText("calc(" + std::to_string(i) + "px + 1em)"));
  }
  const StyleValue* again =
      DeclarationValue(kPropertyTransform, StyleText("translate3d(0, -30px, 0) scaleY(1.1)"));
  // The address alone proves little, since a new value could have been placed where the old one
  // was; the text check after it shows that the content is intact.
  EXPECT_EQ(again, first);
  EXPECT_EQ(TextOf(again), "translate3d(0px, -30px, 0px) scaleY(1.1)");
}

// A list read right after another whose tokens differ in one thing the grammar reads gets its
// own value (or none), never the other's.
TEST(StyleValueGrammarsTest, TransformsThatDifferInOneTokenKeepTheirOwnValues) {
  // One reading of a transform: the property id, which may carry the alias bit, the parser mode
  // and the text.
  struct Side {
    int32_t property;
    int32_t mode;
    const char* text;
  };
  // second_text is what the second side must give when read straight after the first. Where the
  // second is invalid on its own, the value kept from the first must not make it pass.
  struct Case {
    Side first;
    Side second;
    const char* second_text;
  } cases[] = {
      {{kPropertyTransform, 0, "translateX(1px)"}, {kPropertyTransform, 0, "translateX(2px)"},
       "translateX(2px)"},
      {{kPropertyTransform, 0, "translateX(1px)"}, {kPropertyTransform, 0, "translateX(1em)"},
       "translateX(1em)"},
      {{kPropertyTransform, 0, "translateX(10px)"}, {kPropertyTransform, 0, "translateX(10%)"},
       "translateX(10%)"},
      {{kPropertyTransform, 0, "translateX(-1px)"}, {kPropertyTransform, 0, "translateX(+1px)"},
       "translateX(1px)"},
      {{kPropertyTransform, 0, "scaleX(2)"}, {kPropertyTransform, 0, "scaleY(2)"}, "scaleY(2)"},
      {{kPropertyTransform, 0, "rotate(1deg)"}, {kPropertyTransform, 0, "rotateZ(1deg)"},
       "rotateZ(1deg)"},
      {{kPropertyTransform, 0, "scale(2) rotate(1deg)"},
       {kPropertyTransform, 0, "rotate(1deg) scale(2)"}, "rotate(1deg) scale(2)"},
      {{kPropertyTransform, 0, "translate(1px, 2px)"},
       {kPropertyTransform, 0, "translate(1px 2px)"}, "(invalid)"},
      {{kPropertyTransform, 0, "translate(1px) scale(2)"},
       {kPropertyTransform, 0, "translate(1px scale(2))"}, "(invalid)"},
      {{kPropertyTransform, 0, "translateX(1px)"},
       {kPropertyTransform, 0, "translateX(calc(1px + 1em))"}, "translateX(calc(1px + 1em))"},
      // Names that share a stem with a transform function.
      {{kPropertyTransform, 0, "skewX(1deg)"}, {kPropertyTransform, 0, "skewz(1deg)"},
       "(invalid)"},
      {{kPropertyTransform, 0, "scale(2)"}, {kPropertyTransform, 0, "scalew(2)"}, "(invalid)"},
      {{kPropertyTransform, 0, "translate3d(1px, 2px, 3px)"},
       {kPropertyTransform, 0, "translate3e(1px, 2px, 3px)"}, "(invalid)"},
      {{kPropertyTransform, 0, "rotate3d(1, 0, 0, 1deg)"},
       {kPropertyTransform, 0, "rotate4d(1, 0, 0, 1deg)"}, "(invalid)"},
      {{kPropertyTransform, 0, "matrix(1, 2, 3, 4, 5, 6)"},
       {kPropertyTransform, 0, "matriX(1, 2, 3, 4, 5, 6)"}, "matrix(1, 2, 3, 4, 5, 6)"},
      {{kPropertyTransform, 0, "translateX(1px)"}, {kPropertyTransform, 0, "transl\\61 teX(1px)"},
       "translateX(1px)"},
      // What the grammar takes depends on the mode and, for perspective(), on the name.
      {{kPropertyTransform, kUnitlessLengthParserMode, "translateX(1)"},
       {kPropertyTransform, 0, "translateX(1)"}, "(invalid)"},
      {{kPrefixedTransform, 0, "perspective(100)"}, {kPropertyTransform, 0, "perspective(100)"},
       "(invalid)"},
      {{kPropertyTransform, 0, "perspective(100px)"}, {kPrefixedTransform, 0, "perspective(100)"},
       "perspective(100px)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first.text) + " then " + c.second.text);
    // The order matters: reading the first side puts its value in place just before the second
    // side is looked up.
    const StyleValue* first =
        DeclarationValue(c.first.property, StyleText(c.first.text), c.first.mode);
    // If the first side failed to parse there would be nothing for the second to be confused with,
    // and the row would test nothing.
    ASSERT_NE(first, nullptr);
    const StyleValue* second =
        DeclarationValue(c.second.property, StyleText(c.second.text), c.second.mode);
    EXPECT_EQ(TextOf(second), c.second_text);
    // Different objects are required only when the texts differ. Where both sides mean the same,
    // as with matrix and matriX or translateX spelled with the escape \61 for a, sharing one value
    // is allowed but not demanded.
    if (second != nullptr && TextOf(first) != TextOf(second)) {
      EXPECT_NE(second, first);
    }
  }
}

// A plain-number perspective counts its use at every declaration, repeats included.
TEST_F(StyleUseCountTest, RepeatedUnitlessPerspectivesCountEachTime) {
  const StyleParserContext* context =
      StyleParserContext::Create(kStandardParserMode, 0, document());
  int32_t before = document()->FeatureUseCount(1672);
  // The second round reads the same tokens and may be given the value kept from the first.
  // Counting must therefore not depend on the list being parsed anew.
  for (int i = 0; i < 2; ++i) {
    PropertySetEntryVector parsed;
    StyleTokenizer tokenizer(StyleText("perspective(10) rotate(1deg)"));
    ASSERT_TRUE(StylePropertyParser::ParseDeclarationValue(kPrefixedTransform, false,
                                                           tokenizer.Range(), *context, &parsed,
                                                           kRuleTypeStyle));
  }
  // Two declarations, two counts; an increase of 1 would mean that the repeat was not counted.
  EXPECT_EQ(document()->FeatureUseCount(1672), before + 2);
}

}  // namespace
}  // namespace engine
