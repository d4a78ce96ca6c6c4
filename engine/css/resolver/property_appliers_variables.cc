// Custom property declarations and the var() references of standard properties.

#include "engine/css/computed/style_flags.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/resolver/custom_property_resolver.h"
#include "engine/css/resolver/property_applier_groups.h"

namespace engine {
namespace style_appliers {

// The value a longhand gets from a value with var() references (or from its shorthand's), or
// unset when substitution or parsing fails.
const StyleValue* ResolveVariableValue(int32_t id, const StyleValue* value,
                                       StyleResolutionState& state) {
  if (value->IsA(StyleValueClass::kPendingSubstitution)) {
    return ResolvePendingSubstitution(state, id, value);
  }
  return SubstituteValueReferences(state, id, value);
}

// A declared value is kept unresolved in the state: its references resolve once every custom
// property of the element is known (ResolveCustomPropertyReferences), so the order of the
// declarations does not matter. The CSS-wide keywords take effect at once.
void ApplyValueCustomProperty(StyleResolutionState& state, const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kCustomPropertyDeclaration)) return;
  const auto& declaration = To<CustomPropertyDeclarationValue>(*value);
  std::string name = StyleTextUtf8(declaration.name().string());
  auto& declared = state.declared_custom_properties();
  if (declaration.data() != nullptr) {
    declared[name] = declaration.data();
    return;
  }
  declared.erase(name);
  // A registered property that does not inherit lives in the non-inherited tables, the parent's
  // as well as this style's.
  const RegisteredCustomProperty* registration = CustomPropertyRegistration(state, name);
  const bool inherits = registration == nullptr || registration->inherits();
  const runtime_base::CustomPropertyTable* parent_table =
      state.parent_style() != nullptr ? CustomPropertyTableOf(*state.parent_style(), inherits)
                                      : nullptr;
  const std::string* inherited = parent_table != nullptr ? parent_table->Find(name) : nullptr;
  int32_t keyword = declaration.keyword();
  // unset inherits, except on a registered property that does not inherit.
  if (keyword == kKeywordUnset) keyword = inherits ? kKeywordInherit : kKeywordInitial;
  switch (keyword) {
    case kKeywordInherit:
      SetCustomPropertyValue(S(state), name, inherited, inherits);
      return;
    case kKeywordInitial:
      SetCustomPropertyValue(S(state), name, nullptr, inherits);
      return;
    default:
      return;
  }
}

}  // namespace style_appliers
}  // namespace engine
