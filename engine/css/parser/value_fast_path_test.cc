// The fast path of property values: the cases of each simple form, the exact number syntax, and
// the differential test that every text the fast path accepts gives what the tokenizing parser
// gives, over tables of forms and fixed-seed random texts.

#include "engine/css/parser/value_fast_path.h"

#include <float.h>

#include <random>
#include <string>
#include <vector>

#include "engine/css/parser/simple_color_value.h"
#include "engine/css/parser/simple_keyword_value.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_number_text.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

std::string TextOf(const StyleValue* value) {
  return value == nullptr ? "(null)" : EscapeForDumpText(value->ToText());
}

// Copies each char into one 16-bit unit, so the input must be ASCII: UTF-8 sequences are not
// decoded. The result drives the char16_t side of the fast path, which the narrow form of the same
// text does not reach.
RefString Wide(const std::string& ascii) {
  std::u16string units(ascii.begin(), ascii.end());
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

std::string FastText(int32_t id, const std::string& text, int32_t mode = kStandardParserMode) {
  return TextOf(ParseValueFastPath(id, StyleText(text), mode));
}

// --- Differential test against the tokenizing parser ---

// Compares the fast path with the full parser for one text; counts the texts the fast path
// accepted. Both the value and the property-set entry (through ParseAndSetProperty, which runs
// the fast path first) must agree.
void ExpectSameAsFullParser(int32_t id, const RefString& text, int32_t mode, int* accepted) {
  const StyleValue* fast = ParseValueFastPath(id, text, mode);
  // Null only sends a text to the full parser, so there is nothing to compare. Refused texts
  // therefore pass silently, and callers need the accepted count to show that the comparison ran
  // at all.
  if (fast == nullptr) return;
  ++*accepted;
  SCOPED_TRACE(testing::Message() << "property " << id << " text '" << EscapeForDumpText(text)
                                  << "' mode " << mode);
  MutablePropertySet* full_set = MutablePropertySet::Create(mode);
  const StyleParserContext* context = StyleParserContext::Create(mode, 0, nullptr);
  auto [parsed, changed] = ParsePropertyValueIntoSet(full_set, id, text, false, *context);
  ASSERT_TRUE(parsed) << "the full parser refuses what the fast path gave as " << TextOf(fast);
  ASSERT_EQ(full_set->count(), 1u);
  const StyleValue* full = full_set->entry(0).value;
  EXPECT_TRUE(StyleValue::Equals(*fast, *full)) << TextOf(fast) << " vs " << TextOf(full);
  EXPECT_EQ(TextOf(fast), TextOf(full));
  // This set is filled with the important flag and the one above without it, so the two metadata
  // words may differ in kMetadataImportant and in nothing else.
  MutablePropertySet* fast_set = MutablePropertySet::Create(mode);
  EXPECT_EQ(fast_set->ParseAndSetProperty(id, text, true, nullptr), 0x101u);
  ASSERT_EQ(fast_set->count(), 1u);
  EXPECT_EQ(fast_set->entry(0).metadata, full_set->entry(0).metadata | kMetadataImportant);
  // The other entry point too, which never gives a CSS-wide keyword.
  const StyleValue* single = StylePropertyParser::ParseValueForProperty(id, text, *context);
  if (fast->IsA(StyleValueClass::kInherit) || fast->IsA(StyleValueClass::kInitial)) {
    EXPECT_EQ(single, nullptr);
  } else {
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(StyleValue::Equals(*fast, *single));
  }
}

// Runs the text through both character widths, so a text accepted in both adds two to the count.
// Wide limits these texts to ASCII.
void ExpectSameAsFullParser(int32_t id, const std::string& text, int32_t mode, int* accepted) {
  ExpectSameAsFullParser(id, StyleText(text), mode, accepted);
  ExpectSameAsFullParser(id, Wide(text), mode, accepted);
}

std::vector<int32_t> LengthProperties() {
  std::vector<int32_t> ids;
  // Written only when IsSimpleLengthProperty returns true, and not read here: negative texts go to
  // every simple length property, and the ones that refuse them just give null.
  bool allows_negative;
  for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
    if (IsSimpleLengthProperty(id, &allows_negative)) ids.push_back(id);
  }
  return ids;
}

std::vector<int32_t> ColorProperties() {
  std::vector<int32_t> ids;
  for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
    if (IsSimpleColorProperty(id)) ids.push_back(id);
  }
  return ids;
}

// Accepted and refused forms are mixed, since a refused text is simply skipped. Some cases turn on
// how SplitLengthUnit cuts the text: "1epx" leaves "1e", which is no number; "px" is too short to
// hold a number and a unit, so all of it is read as a number and refused; "10em" fails the same
// way. "0e5" is zero and becomes 0px, while "12" needs the unitless mode or a geometry property.
const char* const kLengthTexts[] = {
    "0",
    "10px",
    "10PX",
    "10pX",
    "10%",
    "-5px",
    "+5px",
    ".5px",
    "-.5%",
    "1e3px",
    "1E-2px",
    "1e+2%",
    "0.0",
    "-0",
    "+0",
    "00",
    "0e5",
    "12",
    "-12",
    "1.25",
    "3.4e38px",
    "1e39px",
    "-1e39px",
    "1e400px",
    "-1e400%",
    "0px",
    "-0px",
    "1.px",
    ".px",
    "1e",
    "1epx",
    "--5px",
    "- 5px",
    "5 px",
    " 10px",
    "10px ",
    "nan",
    "NaNpx",
    "inf",
    "infpx",
    "-infinity%",
    "0x10px",
    "0x0",
    "1,5px",
    "px",
    "%",
    "10em",
    "0.000001px",
    "123456789012345678901234567890px",
};

// Bare digits such as "f00" are colours only in quirks mode and only for two grammar families, so
// the same text can be accepted for one property and refused for another. "auto" and "inherit"
// stay with the full parser, since colour properties never reach the keyword step.
const char* const kColorTexts[] = {
    "red",
    "RED",
    "currentcolor",
    "transparent",
    "menu",
    "blue ",
    "#f00",
    "#FF0000",
    "#ff00",
    "#ff000080",
    "#",
    "#12",
    "f00",
    "ff0000",
    "abc",
    "123",
    "123456",
    "ggg",
    "rgb(1,2,3)",
    "RGB(1,2,3)",
    "rgb (1,2,3)",
    "rgb( 1 , 2 , 3 )",
    "rgb(300, 0, 0)",
    "rgb(-5, 0, 0)",
    "rgb(50%, 0, 0)",
    "rgb(50%, 0%, 0%)",
    "rgb(60%, 20%, 100%)",
    "rgb(1.5, 0, 0)",
    "rgb(10.5%, 0%, 0%)",
    "rgb(10.%, 0%, 0%)",
    "rgb(0,0,0",
    "rgb(0,0,0))",
    "rgb(1,2,3,4)",
    "rgba(0, 0, 0, 0.5)",
    "rgba(0, 0, 0, .5)",
    "rgba(0, 0, 0, 0.25)",
    "rgba(0, 0, 0, 2)",
    "rgba(0, 0, 0, -1)",
    "rgba(0, 0, 0, 0.5 )",
    "rgba(0,0,0,1)",
    "rgba(0,0,0,0)",
    "rgba(0,0,0,1.)",
    "rgba(0,0,0,5.)",
    "rgba(0,0,0,0.)",
    "rgba(0,0,0,.)",
    "rgba(0,0,0,1e0)",
    "rgba(0,0,0,0.123456789012345678)",
    "rgba(0,0,0,0.3)",
    "rgba(0,0,0,0.7)",
    "rgba(0,0,0,0.9)",
    "rgba(0,0,0,0.1)",
    "rgba(1,2,3)",
    "rgba(1%,2%,3%,0.5)",
    "rgb(99999999999999999999, 0, 0)",
    "rgb(0\t,\n0\f,\r0)",
    "rgb(+5, 0, 0)",
    "rgb(5e1, 0, 0)",
    "hsl(0, 0%, 0%)",
    "auto",
    "inherit",
    "initial",
    "INHERIT",
};

// SimpleTransformText checks the whole text before any value is made. "translate(1px, 2px)x" fails
// there, because the one character left over is below the 12-character minimum. "translateW(1px)"
// passes it, since its ninth letter is e, and is refused later when w matches no axis.
// "translateX(1px)translateY(2px)" shows that functions need no blank between them. With 15
// numbers, matrix3d finds no comma after the last one and is refused.
const char* const kTransformTexts[] = {
    "translate(10px, 20px)",
    "translate(10px,20px)",
    "translate(10px)",
    "translateX(50%)",
    "translateX(0)",
    "translatex(0)",
    "translateY(-3px)",
    "TRANSLATEZ(4px)",
    "translate3d(1px, 2px, 3px)",
    "translate3d(1px,2px,3%)",
    "matrix3d(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1)",
    "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)",
    "matrix3d(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0)",
    "matrix3d(1e39,0,0,0,0,1,0,0,0,0,1,0,0,0,0,-1e39)",
    "matrix3d(nan,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1)",
    "matrix3d(0x1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1)",
    "scale3d(1, 2, 3)",
    "scale3d(1,2,inf)",
    "scale3d(1,2,3) translateX(1px)",
    "  translateX(1px)\ttranslateY(2px)\n",
    "translate(1px,2px) rotate(5deg)",
    "   ",
    "translate(1px, 2px)x",
    "translate( 1px , 2px )",
    "translateX(1px))",
    "translateX(1px)translateY(2px)",
    "translateX(1e39px)",
    "translateX(0.0)",
    "translateX(-0)",
    "translateW(1px)",
    "translate3D(1px,2px,3px)",
    "none",
};

TEST(ValueFastPathTest, AcceptedTablesGiveWhatTheFullParserGives) {
  int accepted = 0;
  for (int32_t id : LengthProperties()) {
    for (const char* text : kLengthTexts) {
      // SimpleLength returns null in the viewport descriptor mode before it looks at the text, so
      // that mode would add no length comparisons.
      for (int32_t mode : {kStandardParserMode, kQuirksParserMode, kUnitlessLengthParserMode,
                           kUserAgentSheetParserMode}) {
        ExpectSameAsFullParser(id, text, mode, &accepted);
      }
    }
  }
  for (int32_t id : ColorProperties()) {
    for (const char* text : kColorTexts) {
      // For colour families without quirky forms ParseValueFastPath lowers quirks mode to
      // standard. The full parser gets the mode unchanged, so a family put on the wrong side shows
      // up here as a mismatch.
      for (int32_t mode : {kStandardParserMode, kQuirksParserMode}) {
        ExpectSameAsFullParser(id, text, mode, &accepted);
      }
    }
  }
  for (const char* text : kTransformTexts) {
    // In the unitless mode the fast path leaves transform lists to the full parser. Without that
    // guard "translateX(0)" would give 0px where the grammar gives a length of unit 17, and this
    // pass would fail.
    for (int32_t mode : {kStandardParserMode, kQuirksParserMode, kUnitlessLengthParserMode}) {
      ExpectSameAsFullParser(kPropertyTransform, text, mode, &accepted);
    }
  }
  // Guards the comparison itself: most of the well-formed texts above take the fast path.
  EXPECT_GT(accepted, 1000);
}

TEST(ValueFastPathTest, EveryKeywordOfEveryPropertyGivesWhatTheFullParserGives) {
  int accepted = 0;
  std::vector<std::string> words = {"INHERIT", "Initial", "unset", "inherit ", "-inherit"};
  for (int32_t keyword = 1; keyword <= kKeywordCount; ++keyword) {
    StyleNameText name = KeywordNameText(keyword);
    words.emplace_back(name.characters, name.length);
  }
  for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
    if (!IsPropertyEnabled(id)) continue;
    // The answer can change with a runtime switch: align-content is keyword-only just while the
    // grid switch is off. So it is asked here for the current state.
    bool keyword_only = IsKeywordOnlyProperty(id);
    // The length test below is a cheap filter: "inherit" and "initial" both have 7 letters. Other
    // 7-letter keywords get through too, which only adds comparisons, while "unset" with 5
    // characters and "inherit " with 8 are dropped.
    for (const std::string& word : words) {
      // Properties that take more than keywords only meet the CSS-wide words here.
      if (!keyword_only && word.size() != 7) continue;
      ExpectSameAsFullParser(id, StyleText(word), kStandardParserMode, &accepted);
    }
  }
  EXPECT_GT(accepted, 1000);
}

// Random texts made of the pieces of the simple forms (and some of plain noise): whatever the
// fast path takes must be what the tokenizer and grammar make of it.
class RandomStyleText {
 public:
  // The seed fixes the mt19937 sequence, so a failing run can be repeated. Every draw moves the
  // sequence on: adding, removing or reordering one changes the texts after it.
  explicit RandomStyleText(uint32_t seed) : random_(seed) {}

  std::string Number() {
    // Sixteen of the 21 characters are digits, so many texts are real numbers, while the signs,
    // points and exponents still give broken ones such as "1.-e".
    static const char kNumberCharacters[] = "0123456789012345.+-eE";
    std::string text;
    for (size_t n = 1 + random_() % 6; n > 0; --n) {
      // sizeof counts the closing NUL of the literal; the - 1 keeps it out of the texts.
      text.push_back(kNumberCharacters[random_() % (sizeof(kNumberCharacters) - 1)]);
    }
    return text;
  }
  std::string Pick(const std::vector<std::string>& choices) {
    return choices[random_() % choices.size()];
  }
  std::string Blanks() { return Pick({"", "", "", " ", "\t", "  "}); }
  // "em" and "p" are endings SplitLengthUnit does not know. It needs both letters of px, so "12p"
  // goes to the number reader whole and is refused.
  std::string Length() { return Number() + Pick({"", "px", "PX", "%", "pX", "em", "p"}); }
  std::string Channel() { return Blanks() + Number() + Pick({"", "", "%"}) + Blanks(); }
  std::string Noise() {
    static const char kNoise[] = "0123456789.+-eEpPxX% #aAbcdfrgbRGB(),\t";
    std::string text;
    for (size_t n = 1 + random_() % 14; n > 0; --n) {
      text.push_back(kNoise[random_() % (sizeof(kNoise) - 1)]);
    }
    return text;
  }
  std::string Text() {
    switch (random_() % 7) {
      case 0:
        return Noise();
      case 1:
        return Length();
      case 2:
        return "rgb(" + Channel() + "," + Channel() + "," + Channel() + ")";
      case 3:
        return Pick({"rgba(", "RGBA("}) + Channel() + "," + Channel() + "," + Channel() + "," +
               Blanks() + Number() + Pick({")", ")", " )"});
      case 4:
        // The argument count does not follow the name, so translateX( may get two arguments and
        // translate( only one; the fast path must refuse both. The choices are built before Pick
        // selects one, so the second Length is drawn even when it is thrown away.
        return Pick({"translateX(", "translateZ(", "translate("}) + Blanks() + Length() +
               Pick({")", ",  " + Length() + ")"});
      case 5:
        return "scale3d(" + Number() + "," + Number() + "," + Blanks() + Number() + ")";
      default:
        return Pick({"#", ""}) + Pick({"abc", "0f0", "123", "00ff00", "1e3abc", "fff", "f"});
    }
  }
  uint32_t Next() { return static_cast<uint32_t>(random_()); }

 private:
  std::mt19937 random_;
};

TEST(ValueFastPathTest, RandomTextsGiveWhatTheFullParserGives) {
  RandomStyleText random(91);
  // These ids lead to the length, colour and transform steps. Text and property are drawn
  // separately, so many pairs do not fit, such as a colour for a width, and are skipped as
  // refused.
  static const int32_t kIds[] = {
      kPropertyWidth,     kPropertyMarginLeft, kPropertyColor, kPropertyBackgroundColor,
      kPropertyTransform, kPropertyFontSize,   kPropertyCx,    kPropertyOutlineColor};
  int accepted = 0;
  for (int i = 0; i < 40000; ++i) {
    std::string text = random.Text();
    int32_t id = kIds[random.Next() % (sizeof(kIds) / sizeof(kIds[0]))];
    // Gives modes 0 to 2, which include the unitless mode. Mode 3 is left out; simple lengths are
    // refused there.
    int32_t mode = static_cast<int32_t>(random.Next() % 3);
    // Every other text in 16-bit form, where the characters are read through the other width.
    ExpectSameAsFullParser(id, i % 2 == 0 ? StyleText(text) : Wide(text), mode, &accepted);
    // A failed ASSERT in the helper returns from the helper alone. Without this check the loop
    // would go on and could report the same mismatch for thousands of texts.
    if (HasFatalFailure()) return;
  }
  // More than one text in twenty must take the fast path (2000 of 40000, each run in one width
  // only). With fewer, the loop would compare too little to mean much.
  EXPECT_GT(accepted, 2000);
}

// --- The forms, case by case ---

TEST(ValueFastPathTest, SimpleLengths) {
  // Font-size refuses the negative length that bottom takes. "+.5e1px" loses its px, and +.5e1 is
  // 5. A leading blank, or a point with no digit after it, makes the text fail, since it is
  // neither trimmed nor repaired.
  struct Case {
    int32_t id;
    const char* text;
    int32_t mode;
    const char* expected;
  } cases[] = {
      {kPropertyFontSize, "10px", kStandardParserMode, "10px"},
      {kPropertyFontSize, "10PX", kStandardParserMode, "10px"},
      {kPropertyFontSize, "10%", kStandardParserMode, "10%"},
      {kPropertyFontSize, "-5px", kStandardParserMode, "(null)"},
      {kPropertyBottom, "-5px", kStandardParserMode, "-5px"},
      {kPropertyWidth, "0", kStandardParserMode, "0px"},
      {kPropertyWidth, "0", kQuirksParserMode, "0px"},
      {kPropertyWidth, "12", kStandardParserMode, "(null)"},
      {kPropertyWidth, "12", kUnitlessLengthParserMode, "12"},
      {kPropertyWidth, "10px", kViewportDescriptorParserMode, "(null)"},
      // Numbers as number tokens read them: clamped to the float range, and nothing but the
      // CSS number syntax.
      {kPropertyWidth, "1e39px", kStandardParserMode, "3.40282e+38px"},
      {kPropertyLeft, "-1e400px", kStandardParserMode, "-3.40282e+38px"},
      {kPropertyLeft, "nan", kUnitlessLengthParserMode, "(null)"},
      {kPropertyLeft, "NaNpx", kStandardParserMode, "(null)"},
      {kPropertyLeft, "infpx", kStandardParserMode, "(null)"},
      {kPropertyLeft, "-infinity%", kStandardParserMode, "(null)"},
      {kPropertyLeft, "0x10px", kStandardParserMode, "(null)"},
      {kPropertyLeft, " 10px", kStandardParserMode, "(null)"},
      {kPropertyLeft, "1.px", kStandardParserMode, "(null)"},
      {kPropertyLeft, "+.5e1px", kStandardParserMode, "5px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FastText(c.id, c.text, c.mode), c.expected);
  }
  // The text "12" shows no unit, so the unit is checked directly: it must be kUnitUserUnits, not
  // the plain kUnitNumber.
  const NumericStyleValue* unitless =
      ParseSimpleLengthValue(kPropertyWidth, StyleText("12"), kUnitlessLengthParserMode);
  ASSERT_NE(unitless, nullptr);
  EXPECT_EQ(unitless->UnitType(), kUnitUserUnits);
  // The printed 3.40282e+38 is rounded; this checks that the clamp lands exactly on FLT_MAX.
  const NumericStyleValue* huge =
      ParseSimpleLengthValue(kPropertyWidth, StyleText("1e39px"), kStandardParserMode);
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(huge->DoubleValue(), static_cast<double>(FLT_MAX));
}

TEST(ValueFastPathTest, NumberTextIsExactlyTheTokenizersNumberSyntax) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"0", true, 0},      {"-1.5e3", true, -1500}, {"+.5", true, 0.5},
      {"1E+2", true, 100}, {"1e39", true, FLT_MAX}, {"-1e400", true, -FLT_MAX},
      {"", false, 0},      {" 1", false, 0},        {"1 ", false, 0},
      {"nan", false, 0},   {"inf", false, 0},       {"-Infinity", false, 0},
      {"0x1A", false, 0},  {"1.", false, 0},        {".", false, 0},
      {"1e", false, 0},    {"1e+", false, 0},       {"+-1", false, 0},
      {"1..2", false, 0},  {"\xC2\xB9", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A value that no case expects, so the last check shows that a refused text leaves the output
    // untouched.
    double value = -7;
    uint32_t length = static_cast<uint32_t>(strlen(c.text));
    EXPECT_EQ(ConvertStyleNumberText(c.text, length, &value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -7);
  }
}

TEST(ValueFastPathTest, ColourPropertiesTakeOnlySimpleColours) {
  // A colour property never reaches the keyword step: "auto" is a keyword of caret-color, but
  // not a colour.
  EXPECT_EQ(FastText(kPropertyCaretColor, "auto"), "(null)");
  EXPECT_EQ(FastText(kPropertyCaretColor, "red"), "red");
  const StyleValue* red = ParseValueFastPath(kPropertyColor, StyleText("red"), 0);
  ASSERT_NE(red, nullptr);
  EXPECT_TRUE(red->IsA(StyleValueClass::kIdentifier));
  // ParseValueFastPath returns from the colour step, so even a CSS-wide word on a colour property
  // is left to the full parser.
  EXPECT_EQ(FastText(kPropertyColor, "inherit"), "(null)");
}

TEST(ValueFastPathTest, Transforms) {
  const StyleValue* translate =
      ParseValueFastPath(kPropertyTransform, StyleText("translate(10px, 20px)"), 0);
  ASSERT_NE(translate, nullptr);
  const auto& list = To<StyleValueList>(*translate);
  ASSERT_EQ(list.size(), 1u);
  const auto& function = To<FunctionStyleValue>(*list.item(0));
  EXPECT_EQ(function.function(), kKeywordTranslate);
  ASSERT_EQ(function.size(), 2u);
  EXPECT_EQ(To<NumericStyleValue>(*function.item(1)).UnitType(), kUnitPixels);
  EXPECT_EQ(To<NumericStyleValue>(*function.item(1)).DoubleValue(), 20);

  // "translate(10px)" fails because two arguments are needed and the reader finds no comma after
  // the first. Percentages are refused as lengths here, while a zero without a unit becomes 0px.
  // One unknown function refuses the whole list: "translate(1px,2px)" alone would pass, but with
  // rotate after it the result is null. Two blanks between functions print as one, since only the
  // functions are kept.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"translate(10px)", "(null)"},
      {"translateX(50%)", "(null)"},
      {"translateX(0)", "translateX(0px)"},
      {"translate3d(1px, 2px, 3px)", "translate3d(1px, 2px, 3px)"},
      {"matrix3d(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1)",
       "matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)"},
      {"matrix3d(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0)", "(null)"},
      // Number arguments are read and clamped as number tokens are.
      {"scale3d(1e39, 1, 1)", "scale3d(3.40282e+38, 1, 1)"},
      {"scale3d(nan, 1, 1)", "(null)"},
      {"scale3d(0x1, 1, 1)", "(null)"},
      {"translate(1px,2px) rotate(5deg)", "(null)"},
      {"scale3d(1, 2, 3)  translateY(2px)", "scale3d(1, 2, 3) translateY(2px)"},
      {"   ", "(null)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FastText(kPropertyTransform, c.text), c.expected);
  }
  const StyleValue* matrix = ParseValueFastPath(
      kPropertyTransform, StyleText("matrix3d(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1)"), 0);
  ASSERT_NE(matrix, nullptr);
  const auto& matrix_function = To<FunctionStyleValue>(*To<StyleValueList>(*matrix).item(0));
  EXPECT_EQ(matrix_function.function(), kKeywordMatrix3d);
  // Plain numbers (the pool keeps small integers under the integer unit).
  int32_t unit = To<NumericStyleValue>(*matrix_function.item(15)).UnitType();
  EXPECT_TRUE(unit == kUnitNumber || unit == kUnitInteger) << unit;
  // The text is exactly 12 characters long, so it passes the minimum length and is refused by its
  // first letter.
  EXPECT_FALSE(IsSimpleTransformText("rotate(1deg)", 12));
}

// --- Keyword-only properties ---

TEST(SimpleKeywordValueTest, KeywordSetsAndCssWideWords) {
  // Results are compared by pointer: the keyword path must return the pool's shared values, not
  // equal copies.
  StyleValuePool& pool = StyleValuePool::Instance();
  auto parse = [](int32_t id, const char* text) {
    return ParseSimpleKeywordValue(id, StyleText(text), kStandardParserMode);
  };
  // Property 41 has an empty set: the CSS-wide words only.
  EXPECT_EQ(parse(kPropertyAll, "auto"), nullptr);
  EXPECT_EQ(parse(kPropertyAll, "inherit"), pool.inherit_value());
  EXPECT_EQ(parse(kPropertyAll, "initial"), pool.initial_value());
  EXPECT_EQ(parse(kPropertyAll, "unset"), nullptr);
  EXPECT_EQ(parse(kPropertyAll, "nokeyword"), nullptr);
  // Direction takes exactly ltr and rtl.
  EXPECT_EQ(parse(kPropertyDirection, "rtl"), pool.GetIdentifierStyleValue(kKeywordRtl));
  EXPECT_EQ(parse(kPropertyDirection, "LTR"), pool.GetIdentifierStyleValue(kKeywordLtr));
  EXPECT_EQ(parse(kPropertyDirection, "auto"), nullptr);
  EXPECT_EQ(parse(kPropertyDirection, " rtl"), nullptr);
  // Other longhands: the two CSS-wide words; shorthands: nothing.
  EXPECT_EQ(parse(kPropertyWidth, "INHERIT"), pool.inherit_value());
  EXPECT_EQ(parse(kPropertyWidth, "auto"), nullptr);
  EXPECT_EQ(parse(kPropertyMargin, "inherit"), nullptr);
  // 43 characters are never a keyword, even starting with one.
  EXPECT_EQ(parse(kPropertyAll, "inherit____________________________________"), nullptr);
  EXPECT_EQ(parse(kPropertyWidth, "inherit____________________________________"), nullptr);
  // The same in 16-bit text.
  EXPECT_EQ(ParseSimpleKeywordValue(kPropertyDirection, Wide("rtl"), 0),
            pool.GetIdentifierStyleValue(kKeywordRtl));
}

TEST(SimpleKeywordValueTest, SwitchGatedKeywordsAndProperties) {
  auto parse = [](int32_t id, const char* text) {
    return ParseSimpleKeywordValue(id, StyleText(text), kStandardParserMode);
  };
  {
    // The guards need names: an unnamed one would be destroyed, and its override ended, before the
    // next line. They put each switch in one state and the lines after the block put it in the
    // opposite one, so the defaults do not matter.
    ScopedStyleSwitch grid(StyleSwitch::kGrid, false);
    ScopedStyleSwitch contents(StyleSwitch::kContents, true);
    ScopedStyleSwitch sticky(StyleSwitch::kSticky, false);
    EXPECT_EQ(parse(kPropertyDisplay, "grid"), nullptr);
    EXPECT_NE(parse(kPropertyDisplay, "contents"), nullptr);
    EXPECT_EQ(parse(kPropertyPosition, "sticky"), nullptr);
    // align-content is keyword-only while the grid switch is off.
    EXPECT_NE(parse(kPropertyAlignContent, "center"), nullptr);
  }
  ScopedStyleSwitch grid(StyleSwitch::kGrid, true);
  ScopedStyleSwitch contents(StyleSwitch::kContents, false);
  ScopedStyleSwitch sticky(StyleSwitch::kSticky, true);
  EXPECT_NE(parse(kPropertyDisplay, "grid"), nullptr);
  EXPECT_EQ(parse(kPropertyDisplay, "contents"), nullptr);
  EXPECT_NE(parse(kPropertyPosition, "sticky"), nullptr);
  EXPECT_FALSE(IsKeywordOnlyProperty(kPropertyAlignContent));
  // With the grid switch on, align-content takes more than keywords, so "center" is left to the
  // full parser and the keyword path keeps only the CSS-wide words.
  EXPECT_EQ(parse(kPropertyAlignContent, "center"), nullptr);
  EXPECT_NE(parse(kPropertyAlignContent, "inherit"), nullptr);
}

}  // namespace
}  // namespace engine
