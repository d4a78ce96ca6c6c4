#include "engine/animation/timing/easing_text.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/ref_string_utf8.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Accepted texts give their function's text; refused ones a type error and no function.
TEST(EasingTextTest, ParsesOneTimingFunctionOrRefuses) {
  struct Case {
    const char* text;
    const char* result;  // null: refused
  } cases[] = {
      {"ease-in", "ease-in"},
      {"linear", "linear"},
      {"cubic-bezier(0.1, 0.7, 1, 0.1)", "cubic-bezier(0.1, 0.7, 1, 0.1)"},
      {"steps(4, end)", "steps(4)"},
      {"step-middle", "steps(1, middle)"},  // the middle position is honoured here
      {"", nullptr},
      {"ease, linear", nullptr},
      {"bogus", nullptr},
      {"cubic-bezier(2, 0, 0, 1)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BindingErrorState errors;
    RefString text;
    MakeRefStringFromUtf8(&text, c.text, std::char_traits<char>::length(c.text));
    TimingFunctionRef easing = ParseEasingText(text, nullptr, &errors);
    if (c.result == nullptr) {
      EXPECT_FALSE(easing);
      EXPECT_TRUE(errors.HadError());
      continue;
    }
    ASSERT_TRUE(easing);
    EXPECT_FALSE(errors.HadError());
    EXPECT_EQ(easing->ToText(), c.result);
  }
}

}  // namespace
}  // namespace engine
