// Gradient equality across the syntaxes one class serves (the texts are in the image-values
// golden file).

#include <string>

#include "engine/css/parser/style_image_grammars.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/image_style_values.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Tokenizes the text and has ConsumeImage read an image from it in standard mode, with no sheet or
// document behind the context. A text that gives no image is recorded as a non-fatal failure and
// null still comes back, so the caller has to test the result before using it.
const StyleValue* Image(const std::string& text) {
  StyleTokenizer tokenizer(StyleText(text));
  StyleTokenRange range = tokenizer.Range();
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  const StyleValue* image = ConsumeImage(range, *context);
  EXPECT_NE(image, nullptr) << text;
  return image;
}

// Each row parses two texts and compares the resulting values, so what counts is the parsed
// gradient. A missing direction means the standard default, towards the bottom, which is why "to
// top" differs from no direction at all. The same angle can also differ by syntax: a standard 0deg
// points up, while a prefixed 0deg points right.
TEST(GradientValueTextTest, EqualityFollowsWhatTheGradientDraws) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"linear-gradient(red, blue)", "linear-gradient(red, blue)", true},
      {"linear-gradient(to left, red, blue)", "linear-gradient(to left, red, blue)", true},
      {"linear-gradient(to left, red, blue)", "linear-gradient(to left top, red, blue)", false},
      {"linear-gradient(to top, red, blue)", "linear-gradient(red, blue)", false},
      {"linear-gradient(45deg, red, blue)", "linear-gradient(45deg, red, blue)", true},
      {"linear-gradient(45deg, red, blue)", "linear-gradient(to left, red, blue)", false},
      {"linear-gradient(red, blue)", "repeating-linear-gradient(red, blue)", false},
      {"linear-gradient(red, blue)", "linear-gradient(red, blue 90%)", false},
      {"linear-gradient(red, blue)", "linear-gradient(red, green)", false},
      {"linear-gradient(red, blue)", "linear-gradient(red, blue, green)", false},
      // A prefixed side is where the gradient starts, a standard one where it ends.
      {"-webkit-linear-gradient(left, red, blue)", "linear-gradient(to left, red, blue)", false},
      {"-webkit-linear-gradient(0deg, red, blue)", "linear-gradient(0deg, red, blue)", false},
      {"radial-gradient(circle closest-side, red, blue)",
       "radial-gradient(circle farthest-side, red, blue)", false},
      {"radial-gradient(circle at 10px 20px, red, blue)",
       "radial-gradient(circle at 10px 20px, red, blue)", true},
      {"radial-gradient(at 10px 20px, red, blue)", "radial-gradient(at 10px 30px, red, blue)",
       false},
      {"radial-gradient(10px, red, blue)", "radial-gradient(20px, red, blue)", false},
      {"-webkit-gradient(linear, 0 0, 1 1, from(red))",
       "-webkit-gradient(linear, 0 0, 1 1, from(red))", true},
      {"-webkit-gradient(linear, 0 0, 1 1, from(red))",
       "-webkit-gradient(linear, 0 0, 1 2, from(red))", false},
      {"-webkit-gradient(radial, 0 0, 1, 1 1, 2, from(red))",
       "-webkit-gradient(radial, 0 0, 1, 1 1, 3, from(red))", false},
      {"conic-gradient(from 10deg, red, blue)", "conic-gradient(from 10deg, red, blue)", true},
      {"conic-gradient(from 10deg, red, blue)", "conic-gradient(from 20deg, red, blue)", false},
      {"conic-gradient(red, blue)", "repeating-conic-gradient(red, blue)", false},
  };
  // Declared before the loop because the conic rows are parsed inside it; the switch has to be on
  // for each Image call, and one object covers the whole table.
  ScopedStyleSwitch conic(StyleSwitch::kConicGradients, true);
  for (const Case& c : cases) {
    // Names both texts in a failure message, since the assertions below are shared by all rows.
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const StyleValue* a = Image(c.a);
    const StyleValue* b = Image(c.b);
    // Image only records a failure, so this stops the test before Equals dereferences a null.
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(StyleValue::Equals(*a, *b), c.equal);
    // Asked in both orders because equality has to be symmetric: a comparison that looked only at
    // the left operand's stops could accept two stops against three one way round.
    EXPECT_EQ(StyleValue::Equals(*b, *a), c.equal);
  }
}

}  // namespace
}  // namespace engine
