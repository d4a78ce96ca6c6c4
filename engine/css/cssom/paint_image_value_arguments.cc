// The painted image's arguments: parsed for the syntaxes its painter asks for and handed to the
// painter as the typed values scripts see of them. Here, above the values, because the parse and
// the typed values belong to the parser and the object model.

#include <vector>

#include "engine/css/cssom/typed_style_value.h"
#include "engine/css/cssom/typed_value_reification.h"
#include "engine/css/parser/property_syntax.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/style_painter.h"
#include "engine/css/values/token_sequence.h"

namespace engine {

base::RefPtr<gfx2d::Image> PaintImageValue::Image(const GeneratedImageClient& client,
                                                  gfx2d::ISize size, int32_t zoom) const {
  if (painter_ == nullptr) {
    StylePainterFactory factory = GetStylePainterFactory();
    if (factory == nullptr) return nullptr;
    painter_ = factory(name_.string(), client.ClientDocument(), &observer_);
    if (painter_ == nullptr) return nullptr;
  }
  if (!ParseArguments()) return nullptr;
  return painter_->Paint(client, size, zoom, parsed_arguments());
}

namespace {

void TraceArguments(GcTracer* tracer, const std::vector<TypedStyleValue*>& values) {
  for (const TypedStyleValue* value : values) tracer->TraceMember(value);
}

}  // namespace

bool PaintImageValue::ParseArguments() const {
  if (invalid_arguments_) return false;
  if (has_parsed_ || !IsStyleSwitchOn(StyleSwitch::kPaintImages) ||
      !IsStyleSwitchOn(StyleSwitch::kPaintArguments)) {
    return true;
  }
  if (painter_ == nullptr || !painter_->IsReady()) return false;
  const std::vector<const PropertySyntax*> syntaxes = painter_->InputArgumentSyntaxes();
  if (syntaxes.size() != arguments_.size()) {
    invalid_arguments_ = true;
    return false;
  }
  std::vector<TypedStyleValue*> parsed;
  for (uint32_t i = 0; i < arguments_.size(); ++i) {
    const StyleValue* value =
        syntaxes[i] != nullptr ? arguments_[i]->ParseForSyntax(*syntaxes[i]) : nullptr;
    if (value == nullptr) {
      invalid_arguments_ = true;
      return false;
    }
    // The painter sees what a script would of the value: its typed values, all of them in order.
    TypedValueList typed = ReifyStyleValueList(0, *value);
    parsed.insert(parsed.end(), typed.begin(), typed.end());
  }
  SetArgumentTrace(&TraceArguments);
  parsed_ = std::move(parsed);
  has_parsed_ = true;
  return true;
}

}  // namespace engine
