// StylePropertyParser: parses the value of one declaration for one property into parsed
// property entries: CSS-wide keywords, the split between longhands and shorthands, the rule that
// a value uses up its tokens, values with var() references (kept unparsed), the important flag
// and the font-face descriptors. Longhands go through the single-value dispatch (keyword-only
// properties, the property's own grammar, the grammar family of the style tables); shorthands
// through the shorthand dispatch. A declaration is all or nothing: on failure the entries list is
// left exactly as it was.
//
//   PropertySetEntryVector parsed;
//   bool ok = StylePropertyParser::ParseDeclarationValue(kPropertyMargin, false, range, context,
//                                                        &parsed, kRuleTypeStyle);
//
// Grammar families and properties whose grammar is not built yet answer "unsupported": the
// declaration is dropped like any invalid value. Main thread.

#ifndef ENGINE_CSS_PARSER_STYLE_PROPERTY_PARSER_H_
#define ENGINE_CSS_PARSER_STYLE_PROPERTY_PARSER_H_

#include <stdint.h>

#include <utility>

#include "engine/css/properties/style_token_range.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"

namespace engine {

class MutablePropertySet;
class PropertyRegistry;
class StyleParserContext;

class StylePropertyParser {
 public:
  // The value of a declaration of `id` (alias bit included) in a rule of `rule_type`. With
  // `source_text`, the input the range was tokenized from, a value kept as tokens for var()
  // substitution points into that text instead of copying its texts.
  [[nodiscard]] static bool ParseDeclarationValue(int32_t id, bool important, StyleTokenRange range,
                                                  const StyleParserContext& context,
                                                  PropertySetEntryVector* parsed, int32_t rule_type,
                                                  const RefString* source_text = nullptr);
  // The value of a longhand for a text (no CSS-wide keywords, no var()); null when invalid.
  static const StyleValue* ParseValueForProperty(int32_t id, const RefString& text,
                                                 const StyleParserContext& context);

  StylePropertyParser(StyleTokenRange range, const StyleParserContext& context,
                      PropertySetEntryVector* parsed);

  // One longhand value from the current position (the range need not be used up).
  const StyleValue* ParseSingleValue(int32_t id, int32_t shorthand);
  StyleTokenRange& range() { return range_; }
  const StyleParserContext& context() const { return context_; }
  int32_t mode() const;
  void AddProperty(int32_t id, int32_t shorthand, const StyleValue* value, bool important,
                   bool implicit);

 private:
  bool ParsePropertyValue(int32_t id, bool important);
  bool ConsumeCssWideKeyword(int32_t id, bool important);
  void AddExpandedProperty(int32_t shorthand, const StyleValue* value, bool important);
  bool ParseShorthandValue(int32_t id, bool important);
  bool ParseFontFaceDescriptor(int32_t id);
  const StyleValue* ParseOwnGrammar(int32_t id);
  const StyleValue* ParseFamily(int32_t id, int32_t full_id, int32_t shorthand);

  // Shorthand grammars.
  bool ParseShorthandAnyOrder(int32_t shorthand, bool important);
  // list-style: its longhands in any order, where `none` goes to the image and the type that no
  // other value set (both for a lone `none`).
  bool ParseListStyleShorthand(bool important);
  bool ParseFourSidesShorthand(int32_t shorthand, bool important);
  bool ParseBorderShorthand(bool important);
  bool ParseLonghandPairShorthand(int32_t shorthand, bool important);
  const StyleValue* ParsePairPart(int32_t shorthand, int32_t longhand);
  bool ParseBorderRadiusShorthand(bool legacy_two_values, bool important);
  bool ParseColumnsShorthand(bool important);
  bool ParseGridGapShorthand(bool important);
  bool ParseFontShorthand(bool important);
  bool ParseSystemFont(bool important);
  bool ParseFlexShorthand(bool important);
  bool ParseMappedKeywordShorthand(int32_t shorthand, bool important);
  bool ParseFontVariantShorthand(bool important);
  bool ParseViewportDescriptor(int32_t id, bool important);
  const StyleValue* ConsumeViewportDescriptorValue(int32_t id);

  StyleTokenRange range_;
  const StyleParserContext& context_;
  PropertySetEntryVector* parsed_;
  const RefString* source_text_ = nullptr;
};

// Tokenises `text`, parses it for `id` and stores every entry in `set`: (parsed, changed).
std::pair<bool, bool> ParsePropertyValueIntoSet(MutablePropertySet* set, int32_t id,
                                                const RefString& text, bool important,
                                                const StyleParserContext& context);
// The same for a custom property. With a registry, a property registered there must also match
// its registered syntax, or nothing is stored and the result is (false, false).
std::pair<bool, bool> ParseCustomPropertyValueIntoSet(MutablePropertySet* set,
                                                      const InternedString& name,
                                                      const RefString& text, bool important,
                                                      const StyleParserContext& context,
                                                      const PropertyRegistry* registry = nullptr);
// The value of a custom property: a CSS-wide keyword alone, or its tokens (pointing into
// `source_text`, the range's tokenizer input, when it is given and holds their texts), marked as
// needing resolution when they hold references. Null for an empty or malformed range.
const StyleValue* ParseCustomPropertyDeclaration(const InternedString& name, StyleTokenRange range,
                                                 const RefString* source_text = nullptr,
                                                 bool animation_tainted = false);
// A standard property's value kept as tokens for substitution, or null: for an empty or
// malformed range, a lone CSS-wide keyword, and (with `require_references`) tokens without a
// var() reference.
const ValueWithReferences* ParseValueWithReferences(StyleTokenRange range, bool require_references,
                                                    bool animation_tainted,
                                                    const RefString* source_text = nullptr);
// Whether the range (after leading whitespace) holds a var() reference, no named-set reference,
// and is not a lone CSS-wide keyword.
bool ContainsOnlyVariableReferences(StyleTokenRange range);
// An identifier that starts with two hyphens.
bool IsCustomPropertyNameToken(const StyleToken& token);
// Whether the tokens may stand in a custom property or a value with references: blocks are
// balanced, every var() is well formed, and where the top-level rules hold (the whole range when
// `top_level` is set, and every var() fallback) neither "!" nor ";" appears. Sets `references`
// for a var() and `named_sets` for a named-set reference ("@apply --name", followed by nothing,
// a ";" or the end of its block).
bool ClassifyTokenRange(StyleTokenRange range, bool* references, bool* named_sets, bool top_level);
// Whether the contents of a var() are a custom property name, optionally followed by a comma and
// a non-empty fallback that classifies under the top-level rules. Sets `named_sets` for a
// named-set reference in the fallback.
bool IsWellFormedReference(StyleTokenRange contents, bool* named_sets);

// Font grammars shared with the descriptors.
const StyleValue* ParseFontWeight(StyleTokenRange& range);
const StyleValue* ParseFontFamilyList(StyleTokenRange& range);
const StyleValue* ParseFontFamilyName(StyleTokenRange& range);
// The src descriptor: url sources (with an optional format) and local sources.
const StyleValue* ConsumeFontFaceSrcList(StyleTokenRange& range, const StyleParserContext& context);

// The context a set's own text parses in: the sheet's context (null for none) in the set's
// parser mode.
const StyleParserContext* ContextForSet(const MutablePropertySet& set,
                                        const StyleParserContext* sheet_context);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_PROPERTY_PARSER_H_
