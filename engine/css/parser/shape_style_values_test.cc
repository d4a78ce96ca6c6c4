// Equality of the basic shapes (the texts are in the shape golden file).

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_shape_alignment_grammars.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/shape_style_values.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Returns null, with a failure recorded, when the text is no basic shape. EXPECT is used because
// the fatal ASSERT macros return without a value and so work only in void functions. The tokenizer
// and its range end with this call, while the returned shape is used after it.
const StyleValue* Shape(const std::string& text) {
  StyleTokenizer tokenizer(StyleText(text));
  StyleTokenRange range = tokenizer.Range();
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  const StyleValue* shape = ParseBasicShape(range, *context);
  EXPECT_NE(shape, nullptr) << text;
  return shape;
}

// Most unequal pairs differ in one part only, so a comparison that forgot that part would be
// caught: a radius, a position, a vertex, the fill rule or a corner rounding.
TEST(ShapeStyleValuesTest, EqualityFollowsWhatTheShapeClips) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"circle(10px at 1px 2px)", "circle(10px at 1px 2px)", true},
      {"circle(10px at 1px 2px)", "circle(11px at 1px 2px)", false},
      {"circle(10px at 1px 2px)", "circle(10px at 1px 3px)", false},
      {"circle(10px)", "circle(10px at 1px 2px)", false},
      {"ellipse(10px 20px)", "ellipse(10px 20px)", true},
      {"ellipse(10px 20px)", "ellipse(10px 30px)", false},
      {"polygon(0 0, 10px 20px)", "polygon(0 0, 10px 20px)", true},
      {"polygon(0 0, 10px 20px)", "polygon(0 0, 10px 21px)", false},
      {"polygon(0 0, 10px 20px)", "polygon(0 0, 10px 20px, 5px 5px)", false},
      // The fill rule decides which points are inside.
      {"polygon(evenodd, 0 0, 10px 20px)", "polygon(evenodd, 0 0, 10px 20px)", true},
      {"polygon(evenodd, 0 0, 10px 20px)", "polygon(0 0, 10px 20px)", false},
      {"polygon(evenodd, 0 0, 10px 20px)", "polygon(nonzero, 0 0, 10px 20px)", false},
      {"inset(1px 2px round 3px)", "inset(1px 2px round 3px)", true},
      {"inset(1px 2px round 3px)", "inset(1px 2px round 4px)", false},
      {"inset(1px 2px)", "inset(1px 3px)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const StyleValue* a = Shape(c.a);
    const StyleValue* b = Shape(c.b);
    // Equals takes references, so both pointers must be known to be non-null before they are
    // dereferenced.
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(StyleValue::Equals(*a, *b), c.equal);
    // Asked in both directions because equality must be symmetric: a polygon comparison that
    // looped over the first shape's points alone could accept two points against three and still
    // reject three against two.
    EXPECT_EQ(StyleValue::Equals(*b, *a), c.equal);
  }
}

}  // namespace
}  // namespace engine
