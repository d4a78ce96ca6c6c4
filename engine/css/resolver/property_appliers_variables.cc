// Custom property declarations and the var() references of standard properties.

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
  const runtime_base::CustomPropertyTable* parent_table =
      state.parent_style() != nullptr
          ? state.parent_style()->inherited_extra().custom_properties.get()
          : nullptr;
  const std::string* inherited = parent_table != nullptr ? parent_table->Find(name) : nullptr;
  int32_t keyword = declaration.keyword();
  if (keyword == kKeywordUnset) {
    // unset inherits, except on a registered property that does not inherit.
    const RegisteredCustomProperty* registration = CustomPropertyRegistration(state, name);
    keyword =
        registration != nullptr && !registration->inherits() ? kKeywordInitial : kKeywordInherit;
  }
  switch (keyword) {
    case kKeywordInherit:
      SetInheritedCustomPropertyValue(S(state), name, inherited);
      return;
    case kKeywordInitial:
      SetInheritedCustomPropertyValue(S(state), name, nullptr);
      return;
    default:
      return;
  }
}

}  // namespace style_appliers
}  // namespace engine
