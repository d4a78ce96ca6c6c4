// Test helpers for gradients: a gradient parsed from its text, and a client layout node with a
// style of its own.

#ifndef ENGINE_CSS_TEST_GRADIENT_TEST_SUPPORT_H_
#define ENGINE_CSS_TEST_GRADIENT_TEST_SUPPORT_H_

#include <string>

#include "engine/css/parser/style_image_grammars.h"
#include "engine/css/parser/style_tokenizer.h"
#include "engine/css/style_parser_context.h"
#include "engine/css/test/style_dump.h"
#include "engine/css/values/image_style_values.h"
#include "gtest/gtest.h"
#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

// The gradient of `text` (a test failure and null when it is not one).
inline const GradientStyleValue* ParseGradient(const std::string& text) {
  StyleTokenizer tokenizer(StyleText(text));
  StyleTokenRange range = tokenizer.Range();
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  const StyleValue* image = ConsumeImage(range, *context);
  bool gradient = image != nullptr && image->value_class() >= StyleValueClass::kLinearGradient &&
                  image->value_class() <= StyleValueClass::kConicGradient;
  EXPECT_TRUE(gradient) << text;
  return gradient ? &To<GradientStyleValue>(*image) : nullptr;
}

// A layout node without a DOM node, painting in its own style (black text by default).
class GradientClient : public runtime_base::LayoutNodeBase {
 public:
  GradientClient() : LayoutNodeBase(nullptr) {
    runtime_base::ComputedStyle* style = runtime_base::ComputedStyle::Create();
    SetStyleReference(style);
    runtime_base::ComputedStyle::Release(style);
  }
  runtime_base::ComputedStyle* mutable_style() { return style(); }
};

}  // namespace engine

#endif  // ENGINE_CSS_TEST_GRADIENT_TEST_SUPPORT_H_
