// Custom properties and var() substitution.

#include "engine/css/resolver/property_applier_groups.h"

namespace engine {
namespace style_appliers {

bool SubstituteReferences(const ComputedStyle& style, const std::string& text, int depth,
                          std::string* out) {
  if (depth > 16) return false;
  const runtime_base::CustomPropertyTable* table = style.inherited_extra().custom_properties.get();
  size_t i = 0;
  while (i < text.size()) {
    size_t at = text.find("var(", i);
    if (at == std::string::npos ||
        (at > 0 && (isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '-'))) {
      if (at == std::string::npos) {
        out->append(text, i, std::string::npos);
        return true;
      }
      out->append(text, i, at + 4 - i);
      i = at + 4;
      continue;
    }
    out->append(text, i, at - i);
    // The matching parenthesis, and the first top-level comma.
    size_t open = at + 4;
    int nesting = 0;
    size_t comma = std::string::npos;
    size_t close = std::string::npos;
    for (size_t j = open; j < text.size(); ++j) {
      char c = text[j];
      if (c == '(') {
        ++nesting;
      } else if (c == ')') {
        if (nesting == 0) {
          close = j;
          break;
        }
        --nesting;
      } else if (c == ',' && nesting == 0 && comma == std::string::npos) {
        comma = j;
      }
    }
    if (close == std::string::npos) return false;
    size_t name_end = comma == std::string::npos ? close : comma;
    std::string name = text.substr(open, name_end - open);
    name.erase(0, name.find_first_not_of(" \t\n"));
    name.erase(name.find_last_not_of(" \t\n") + 1);
    const std::string* found = table != nullptr ? table->Find(name) : nullptr;
    if (found != nullptr) {
      // Values that reference each other repeatedly grow exponentially: past the limit the
      // value is invalid instead of exhausting memory.
      if (out->size() + found->size() > kMaximumSubstitutedLength) return false;
      out->append(*found);
    } else if (comma != std::string::npos) {
      std::string fallback;
      if (!SubstituteReferences(style, text.substr(comma + 1, close - comma - 1), depth + 1,
                                &fallback)) {
        return false;
      }
      if (out->size() + fallback.size() > kMaximumSubstitutedLength) return false;
      out->append(fallback);
    } else {
      return false;
    }
    i = close + 1;
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\n\r\f");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\n\r\f");
  return text.substr(begin, end - begin + 1);
}

const StyleValue* CssWideValueForText(const std::string& text) {
  StyleValuePool& pool = StyleValuePool::Instance();
  if (text == "inherit") return pool.inherit_value();
  if (text == "initial") return pool.initial_value();
  if (text == "unset") return pool.unset_value();
  return nullptr;
}

RefString TextOf(const std::string& utf8) {
  RefString text;
  MakeRefStringFromUtf8(&text, utf8.data(), utf8.size());
  return text;
}

// The value a longhand gets from a value with var() references (or from its shorthand's), or
// unset when substitution or parsing fails.
const StyleValue* ResolveVariableValue(int32_t id, const StyleValue* value,
                                       const ComputedStyle& style) {
  const VariableReferenceValue* reference = nullptr;
  int32_t shorthand = 0;
  if (value->IsA(StyleValueClass::kPendingSubstitution)) {
    const auto& pending = To<PendingSubstitutionValue>(*value);
    reference = pending.value();
    shorthand = pending.shorthand();
  } else {
    reference = &To<VariableReferenceValue>(*value);
  }
  const StyleValue* unset = StyleValuePool::Instance().unset_value();
  if (reference == nullptr || reference->data() == nullptr) return unset;
  std::string substituted;
  if (!SubstituteReferences(style, StyleTextUtf8(reference->data()->Serialize()), 0,
                            &substituted)) {
    return unset;
  }
  std::string trimmed = Trimmed(substituted);
  if (const StyleValue* wide = CssWideValueForText(trimmed)) return wide;
  const StyleParserContext& context = *StyleParserContext::Default();
  if (shorthand == 0) {
    const StyleValue* parsed =
        StylePropertyParser::ParseValueForProperty(id, TextOf(trimmed), context);
    return parsed != nullptr ? parsed : unset;
  }
  MutablePropertySet* set = MutablePropertySet::Create(0);
  uint32_t result = set->ParseAndSetProperty(shorthand, TextOf(trimmed), false, nullptr);
  if ((result & 1) == 0) return unset;
  const StyleValue* longhand = set->GetPropertyValue(id);
  return longhand != nullptr ? longhand : unset;
}

void ApplyCustomProperty(StyleResolutionState& state, const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kCustomPropertyDeclaration)) return;
  const auto& declaration = To<CustomPropertyDeclarationValue>(*value);
  std::string name = StyleTextUtf8(declaration.name().string());
  ComputedStyle& style = S(state);
  const runtime_base::CustomPropertyTable* parent_table =
      state.parent_style() != nullptr
          ? state.parent_style()->inherited_extra().custom_properties.get()
          : nullptr;
  const std::string* inherited = parent_table != nullptr ? parent_table->Find(name) : nullptr;
  bool remove = false;
  std::string text;
  switch (declaration.data() == nullptr ? declaration.keyword() : 0) {
    case kKeywordInitial:
      remove = true;
      break;
    case kKeywordInherit:
    case kKeywordUnset:
      if (inherited == nullptr) {
        remove = true;
      } else {
        text = *inherited;
      }
      break;
    default:
      if (declaration.data() == nullptr) return;
      // A custom property's own references take what the style holds so far.
      if (!SubstituteReferences(style, StyleTextUtf8(declaration.data()->Serialize()), 0, &text)) {
        remove = true;
      }
      text = Trimmed(text);
      break;
  }
  const runtime_base::CustomPropertyTable* table = style.inherited_extra().custom_properties.get();
  if (remove) {
    if (table == nullptr || table->Find(name) == nullptr) return;
  } else if (table != nullptr) {
    const std::string* current = table->Find(name);
    if (current != nullptr && *current == text) return;
  }
  runtime_base::InheritedExtraData* extra = style.MutableInheritedExtra();
  if (!extra->custom_properties) {
    extra->custom_properties =
        runtime_base::StyleGroupRef<runtime_base::CustomPropertyTable>::Create();
  }
  runtime_base::CustomPropertyTable* mutable_table =
      runtime_base::CustomPropertyTable::MutableAccess(&extra->custom_properties);
  if (remove) {
    mutable_table->Remove(name);
  } else {
    mutable_table->Set(name, text);
  }
}

}  // namespace style_appliers
}  // namespace engine
