// PropertyRegistry: the custom properties a document registered, from the interned property
// name to its RegisteredCustomProperty (syntax, inherits flag, initial value and the initial
// value's tokens). Registering a name again replaces the stored registration; holders of the old
// one keep a valid record.
//
//   PropertyRegistry* registry = PropertyRegistry::Create();
//   registry->Set(InternedString("--size"), PropertySyntax::Parse(text), false, initial,
//                 initial_tokens);                    // the token reference moves in
//   if (const RegisteredCustomProperty* r = registry->Find(name))
//     const StyleValue* value = r->ParseValue(range, context, 0);
//
// Both are collected; the registry traces its registrations, a registration its initial value.
// Validating a registration request belongs to the script-facing registration. Main thread only.

#ifndef ENGINE_CSS_PARSER_PROPERTY_REGISTRY_H_
#define ENGINE_CSS_PARSER_PROPERTY_REGISTRY_H_

#include <stdint.h>

#include <memory>
#include <utility>

#include "engine/css/parser/property_syntax.h"
#include "engine/css/properties/style_token_range.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class Document;
class StyleParserContext;
class StyleValue;
class TokenSequenceData;

class RegisteredCustomProperty {
 public:
  // Takes over the syntax and one reference of `initial_tokens` (which may be null).
  RegisteredCustomProperty(PropertySyntax syntax, bool inherits, const StyleValue* initial_value,
                           TokenSequenceData* initial_tokens);
  ~RegisteredCustomProperty();
  RegisteredCustomProperty(const RegisteredCustomProperty&) = delete;
  RegisteredCustomProperty& operator=(const RegisteredCustomProperty&) = delete;

  const PropertySyntax& syntax() const { return syntax_; }
  bool inherits() const { return inherits_ != 0; }
  const StyleValue* initial_value() const { return initial_value_; }
  const TokenSequenceData* initial_tokens() const { return initial_tokens_; }
  // A value of this property under its syntax (see PropertySyntax::ParseValue).
  const StyleValue* ParseValue(StyleTokenRange range, const StyleParserContext& context,
                               uint8_t flag) const {
    return syntax_.ParseValue(range, context, flag);
  }

  // What the animation engine keeps with the registration (its interpolator list): made on first
  // use, released with the registration.
  const std::shared_ptr<void>& animation_data() const { return animation_data_; }
  void set_animation_data(std::shared_ptr<void> data) const { animation_data_ = std::move(data); }

  void Trace(GcTracer* tracer) const;

 private:
  mutable std::shared_ptr<void> animation_data_;
  PropertySyntax syntax_;
  uint8_t inherits_;
  const StyleValue* initial_value_;
  TokenSequenceData* initial_tokens_;  // one reference
};

// The name the interpolation code knows the record by.
using PropertyRegistration = RegisteredCustomProperty;

class PropertyRegistry {
 public:
  using Table = InternedStringHashMap<RegisteredCustomProperty*>;

  static PropertyRegistry* Create();
  // The registry of `document`, or null (no document, or nothing registered in it yet). Defined
  // with the style engine state that holds it (engine/css/style_engine_state.cc).
  static const PropertyRegistry* OfDocument(const Document* document);

  // Makes and stores the registration of `name` (not null), replacing one stored before.
  RegisteredCustomProperty* Set(const InternedString& name, PropertySyntax syntax, bool inherits,
                                const StyleValue* initial_value, TokenSequenceData* initial_tokens);
  // The registration of `name`, or null.
  const RegisteredCustomProperty* Find(const InternedString& name) const;
  uint32_t size() const { return table_.size(); }
  uint32_t table_size() const { return table_.table_size(); }

  void Trace(GcTracer* tracer) const;

 private:
  Table table_;
};

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_PROPERTY_REGISTRY_H_
