// Parsing text into a property set: one property's value (the fast path first) or a custom
// property's. Declared with the set (engine/css/values/property_set.h); defined with the property
// parser they use.

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/parser/value_fast_path.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/property_set.h"

namespace engine {

const StyleParserContext* ContextForSet(const MutablePropertySet& set,
                                        const StyleParserContext* sheet_context) {
  if (sheet_context != nullptr) {
    return StyleParserContext::CopyWithMode(*sheet_context, set.parser_mode(), nullptr);
  }
  return StyleParserContext::Create(set.parser_mode(), 0, nullptr);
}

uint32_t MutablePropertySet::ParseAndSetProperty(int32_t id, const RefString& text, bool important,
                                                 const StyleParserContext* sheet) {
  if (text.IsEmpty()) return 0;
  // Optimization: simple values are read from the characters without tokenizing; the fast path
  // accepts only texts for which it gives what the full parser gives, so the result is the same.
  // The descriptor modes read other grammars and always take the full parser.
  int32_t mode = parser_mode();
  if ((id & kPropertyIdAliasBit) == 0 && mode != kViewportDescriptorParserMode &&
      mode != kFontFaceDescriptorParserMode) {
    if (const StyleValue* value = ParseValueFastPath(id, text, mode)) {
      uint32_t metadata = (static_cast<uint32_t>(id) & kMetadataIdMask) |
                          (important ? kMetadataImportant : 0u) |
                          (IsInheritedProperty(id) ? kMetadataInherited : 0u);
      return 1u | (SetEntry(PropertySetEntry{metadata, value}) ? 0x100u : 0u);
    }
  }
  const StyleParserContext* context = ContextForSet(*this, sheet);
  auto [parsed, changed] = ParsePropertyValueIntoSet(this, id, text, important, *context);
  return (parsed ? 1u : 0u) | (changed ? 0x100u : 0u);
}

uint32_t MutablePropertySet::ParseAndSetCustomProperty(const InternedString& name,
                                                       const RefString& text, bool important,
                                                       const StyleParserContext* sheet,
                                                       const PropertyRegistry* registry) {
  if (text.IsEmpty()) return 0;
  const StyleParserContext* context = ContextForSet(*this, sheet);
  auto [parsed, changed] =
      ParseCustomPropertyValueIntoSet(this, name, text, important, *context, registry);
  return (parsed ? 1u : 0u) | (changed ? 0x100u : 0u);
}

}  // namespace engine
