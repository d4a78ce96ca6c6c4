#include "engine/css/cssom/supports_property_value.h"

#include "engine/css/cssom/declaration_operations.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"

namespace engine {

namespace {

// The name the custom-property test parses its value under; any custom name reads the same
// grammar.
constexpr char kScratchCustomPropertyName[] = "--valid";

}  // namespace

bool EvaluateSupportsPropertyValue(const RefString& name, const RefString& value) {
  int32_t id = DeclarationPropertyId(name);
  if (id == 0) return false;
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  if (id != kPropertyVariable)
    return (set->ParseAndSetProperty(id, value, false, nullptr) & 1) != 0;
  if (value.IsEmpty()) return false;
  return (set->ParseAndSetCustomProperty(InternedString(kScratchCustomPropertyName), value, false,
                                         nullptr) &
          1) != 0;
}

}  // namespace engine
