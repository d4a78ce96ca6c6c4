// CustomPropertyResolver: resolves the var() references (and named-set references) of the custom
// properties an element declares against the element's own computed custom properties, whatever
// the order of the declarations, and substitutes them into standard properties.
//
//   ApplyProperty(kPropertyVariable, state, declaration);  // kept unresolved in the state
//   ResolveCustomPropertyReferences(state);                 // the style's table is now resolved
//   const StyleValue* width = SubstituteValueReferences(state, kPropertyWidth, value);
//
// A custom property on a reference cycle (through its value or its fallbacks) is invalid at
// computed-value time: it has no entry in the table, references to it take their fallbacks, and
// a standard property whose substitution fails (or whose substituted tokens do not parse) takes
// the unset keyword. A registered property takes its registered initial value when it has no
// value or its value does not match its syntax; a registered property that does not inherit never
// takes its parent's value unless it is inherited explicitly.
//
// The resolver lives in its resolution state and holds one reference to each record it resolved;
// records of other styles are never kept. Main thread only.

#ifndef ENGINE_CSS_RESOLVER_CUSTOM_PROPERTY_RESOLVER_H_
#define ENGINE_CSS_RESOLVER_CUSTOM_PROPERTY_RESOLVER_H_

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/css/properties/style_token.h"
#include "engine/css/properties/style_token_range.h"

namespace runtime_base {
class ComputedStyle;
}  // namespace runtime_base

namespace engine {

class RegisteredCustomProperty;
class PropertyRegistry;
class StyleResolutionState;
class StyleValue;
class TokenSequenceData;

// The longest chain of custom properties that refer to one another (and the deepest nesting of
// fallbacks) one resolution follows; past it the reference is treated as invalid, so page text
// cannot exhaust the thread's stack.
inline constexpr size_t kMaximumReferenceDepth = 1024;
// The most tokens one substitution may produce: values that reference each other repeatedly grow
// exponentially, and past the limit the value is invalid instead of exhausting memory.
inline constexpr size_t kMaximumSubstitutedTokens = 1 << 16;
// The most text one substitution may produce, counted as SubstitutedBytes does: a few long
// values that reference each other repeatedly grow exponentially within the token limit, and
// past this one the value is invalid likewise.
inline constexpr size_t kMaximumSubstitutedBytes = size_t{2} << 20;

// The text a token adds to a substitution: its characters (two bytes each in a 16-bit text) and
// one byte for what its serialisation writes around them.
inline size_t SubstitutedBytes(const StyleToken& token) {
  return size_t{token.length} * (token.Is8Bit() ? 1 : 2) + 1;
}

// Sets `name` in the style's inherited custom-property table to `text`, or removes it when `text`
// is null; the table is copied first when it is shared, and left alone when nothing changes.
void SetInheritedCustomPropertyValue(runtime_base::ComputedStyle& style, const std::string& name,
                                     const std::string* text);
// The same for the style's non-inherited table, which holds the registered properties that do
// not inherit.
void SetNonInheritedCustomPropertyValue(runtime_base::ComputedStyle& style, const std::string& name,
                                        const std::string* text);
// Sets `name` in the table of its kind: the non-inherited one when `inherits` is false.
void SetCustomPropertyValue(runtime_base::ComputedStyle& style, const std::string& name,
                            const std::string* text, bool inherits);

class CustomPropertyResolver {
 public:
  explicit CustomPropertyResolver(StyleResolutionState& state);
  ~CustomPropertyResolver();
  CustomPropertyResolver(const CustomPropertyResolver&) = delete;
  CustomPropertyResolver& operator=(const CustomPropertyResolver&) = delete;

  // The tokens a substitution builds, with the places where substituted values were joined to
  // their neighbours (serialising puts an empty comment there when the two would run together).
  // `bytes` is the sum of SubstitutedBytes over the tokens.
  struct TokenBuilder {
    std::vector<StyleToken> tokens;
    std::vector<size_t> joins;
    size_t bytes = 0;
  };

  // Resolves every custom property the cascade left unresolved in the state and writes the
  // results (or their removal) to the style's custom property table.
  void ResolveDeclared();
  // The resolved value of `name`: declared on this element, else from the style's table, else a
  // registered initial value; null when the name has no valid value. The record stays owned by
  // the resolver.
  const TokenSequenceData* ResolveCustomPropertyEntry(const std::string& name);
  // The resolved record (one reference, or null) of custom property `name` whose declared tokens
  // are `data`: every reference substituted, outer whitespace dropped, and `text` set to the
  // result written back as text. Null when a reference without a fallback has no value or when
  // `name` is on a reference cycle.
  TokenSequenceData* ResolveCustomPropertyTokens(const std::string& name,
                                                 const TokenSequenceData& data, std::string* text);
  // Appends the range to `out` with every reference replaced; false when a reference without a
  // fallback has no value (substitution still walks the rest, so cycles are all found).
  bool SubstituteTokenRange(StyleTokenRange range, TokenBuilder* out);

  // The text of resolved tokens, with an empty comment at each join where the two tokens would
  // otherwise read back as one.
  static std::string Serialize(const TokenBuilder& builder);

 private:
  bool ResolveReferenceFunction(StyleTokenRange contents, TokenBuilder* out);
  void ResolveNamedSetReference(StyleTokenRange& range, TokenBuilder* out);
  // Appends the tokens of a resolved record, marking both ends as joins.
  bool AppendResolved(const TokenSequenceData& data, TokenBuilder* out);
  const TokenSequenceData* ResolveDeclaredValue(const std::string& name,
                                                const TokenSequenceData& declared,
                                                const RegisteredCustomProperty* registration);
  const TokenSequenceData* InitialValueOf(const RegisteredCustomProperty* registration);
  const TokenSequenceData* FromTable(const std::string& name);
  const RegisteredCustomProperty* RegistrationOf(const std::string& name) const;
  // Keeps `data` (one reference moves in, may be null) as the resolved value of `name`.
  const TokenSequenceData* Keep(const std::string& name, TokenSequenceData* data);
  void WriteToTable(const std::string& name, const std::string* text);

  StyleResolutionState& state_;
  const PropertyRegistry* registry_ = nullptr;
  // The names being resolved, outermost first.
  std::vector<std::string> resolving_;
  // The names found to be on a reference cycle while they were being resolved.
  std::set<std::string> in_cycle_;
  // Resolved values by name (null: no valid value); one reference each.
  std::map<std::string, TokenSequenceData*> resolved_;
  size_t fallback_depth_ = 0;
};

// The registration of custom property `name` in the state's document, or null.
const RegisteredCustomProperty* CustomPropertyRegistration(const StyleResolutionState& state,
                                                           const std::string& name);
// Removes from the style being built the registered properties that do not inherit (the style
// took them from its parent's table). Called before the custom property declarations apply.
void DropNonInheritedRegisteredProperties(StyleResolutionState& state);

// Resolves every custom property of the style being built (after the cascade's custom property
// passes, before any standard property reads them). Replaces the state's resolver.
void ResolveCustomPropertyReferences(StyleResolutionState& state);

// Computes the registered custom properties of the style being built, once its font is known:
// each value of a registered syntax other than the universal one is parsed by that syntax and
// its relative lengths (font and viewport units, calculations of lengths) become px, so that
// `calc(10px + 1em)` at a 10px font reads back as "20px".
void ComputeRegisteredCustomPropertyValues(StyleResolutionState& state);

// The value of longhand `id` from a value with references (class 35): the substituted tokens
// parsed as one value of `id`, or the pooled unset value when substitution or parsing fails.
const StyleValue* SubstituteValueReferences(StyleResolutionState& state, int32_t id,
                                            const StyleValue* value);

// The value of longhand `id` from its shorthand's value with references (class 37). The
// shorthand's tokens are substituted and parsed once per state; every longhand of it then reads
// the state's cache. The pooled unset value when the shorthand does not parse.
const StyleValue* ResolvePendingSubstitution(StyleResolutionState& state, int32_t id,
                                             const StyleValue* pending);

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_CUSTOM_PROPERTY_RESOLVER_H_
