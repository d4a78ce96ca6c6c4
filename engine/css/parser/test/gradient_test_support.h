// Test helpers for gradients: a gradient parsed from its text, and a client with a style and a
// document of its own, as a layout node paints it.

#ifndef ENGINE_CSS_PARSER_TEST_GRADIENT_TEST_SUPPORT_H_
#define ENGINE_CSS_PARSER_TEST_GRADIENT_TEST_SUPPORT_H_

#include <string>

#include "engine/css/parser/style_image_grammars.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/image_style_values.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_root_handle.h"
#include "gtest/gtest.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

// The gradient of `text` (a test failure and null when it is not one).
// The value is the parser's; its client and image tables are the part tests change.
inline GradientStyleValue* ParseGradient(const std::string& text) {
  StyleTokenizer tokenizer(StyleText(text));
  StyleTokenRange range = tokenizer.Range();
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  const StyleValue* image = ConsumeImage(range, *context);
  bool gradient = image != nullptr && image->value_class() >= StyleValueClass::kLinearGradient &&
                  image->value_class() <= StyleValueClass::kConicGradient;
  EXPECT_TRUE(gradient) << text;
  return gradient ? const_cast<GradientStyleValue*>(&To<GradientStyleValue>(*image)) : nullptr;
}

// A client painting in its own style (black text by default), in a document without a frame.
class GradientClient final : public GeneratedImageClient {
 public:
  GradientClient()
      : document_(Document::Create(DocumentInit::Create("https://a.example/", nullptr))),
        style_(runtime_base::ComputedStyle::Create()) {}
  ~GradientClient() { runtime_base::ComputedStyle::Release(style_); }
  GradientClient(const GradientClient&) = delete;
  GradientClient& operator=(const GradientClient&) = delete;

  Document& ClientDocument() const override { return *document_; }
  runtime_base::ComputedStyle* ClientStyle() const override { return style_; }
  void GeneratedImageChanged(const StyleValue&) override {}
  bool WillRenderGeneratedImage() override { return true; }
  runtime_base::ComputedStyle* mutable_style() { return style_; }

 private:
  GcRootHandle<Document> document_;
  runtime_base::ComputedStyle* style_;
};

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_TEST_GRADIENT_TEST_SUPPORT_H_
