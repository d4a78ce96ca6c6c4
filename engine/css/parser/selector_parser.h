// SelectorParser: style tokens to a SelectorList (selector.h): the selector grammar (type, id,
// class, attribute with the case flag, pseudo-classes and pseudo-elements with their arguments,
// the four combinators) plus the shadow-piercing ">>>", the "/deep/" combinator and
// pseudo-elements that join the compound on their left by an implicit relation. A list is
// all-or-nothing: one bad complex selector makes it invalid (an invalid SelectorList).
//
//   SelectorList list = SelectorParser::ParseSelector(text, *context, &sheet_namespaces);
//   if (!list.IsValid()) return SyntaxError();
//
// After a successful parse the pseudo types and relations used are counted on the context's
// document. One parser per parse, on the stack; main thread.

#ifndef ENGINE_CSS_PARSER_SELECTOR_PARSER_H_
#define ENGINE_CSS_PARSER_SELECTOR_PARSER_H_

#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/selectors/selector_builder.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/heap/ref_string.h"

namespace engine {

class StyleNamespaceMap;
class StyleParserContext;

// Reads An+B from the range ("odd", "2n+1", "-n+3", "5"), advancing it. Numbers outside the
// 32-bit range saturate toward their sign.
[[nodiscard]] bool ParseAnPlusB(StyleTokenRange& range, int32_t* a, int32_t* b);

// The names one sheet's parse has read lately in selectors, by their text as written and a kind
// of the caller's, with what each resolved to: for pseudo names the interned lower-case name and
// the pseudo type, for attribute names without a prefix the attribute's qualified name. A sheet
// names the same few pseudo-classes and attributes thousands of times; this spares the interning
// and the lookups of each. Only 8-bit texts of up to kMaxLength units are kept. Owned by the
// sheet parser, for one parse (the context, and the style switches that decide some pseudo
// types, do not change during it); main thread.
class SelectorNameCache {
 public:
  static constexpr uint32_t kMaxLength = 32;
  struct Entry {
    RefString name;
    QualifiedNameRef attribute;
    uint64_t head = 0;  // the text's first eight units, zero-padded
    uint32_t type = 0;
    uint32_t length = 0;
    uint32_t kind = 0;
    uint8_t text[kMaxLength];
  };

  // The entry for the text, or null.
  const Entry* Find(const uint8_t* text, uint32_t length, uint32_t kind) const;
  // The entry that now stands for the text (in place of the oldest), for the caller to fill in;
  // null for a text too long to keep.
  Entry* Add(const uint8_t* text, uint32_t length, uint32_t kind);

 private:
  static constexpr uint32_t kEntries = 16;
  Entry entries_[kEntries];
  uint32_t count_ = 0;
  uint32_t next_ = 0;
  mutable uint32_t last_found_ = 0;
};

// The caches of one sheet's parse.
struct SelectorNameCaches {
  SelectorNameCache pseudo_names;     // kind: 1 for functional names, 0 for the others
  SelectorNameCache attribute_names;  // kind 0
};

class SelectorParser {
 public:
  // `namespaces` (may be null: no sheet) supplies the prefixes and the default namespace;
  // `names` (may be null) are the sheet parse's caches of names.
  SelectorParser(const StyleParserContext& context, const StyleNamespaceMap* namespaces,
                 SelectorNameCaches* names = nullptr)
      : context_(context), namespaces_(namespaces), names_(names) {}

  // Skips leading whitespace, parses a list and accepts it only when the range is used up; then
  // counts the features used. Invalid on any error.
  static SelectorList ParseSelector(StyleTokenRange range, const StyleParserContext& context,
                                    const StyleNamespaceMap* namespaces);
  static SelectorList ParseSelector(const RefString& text, const StyleParserContext& context,
                                    const StyleNamespaceMap* namespaces);

  SelectorList ParseSelectorList(StyleTokenRange& range);
  SelectorList ParseCompoundSelectorList(StyleTokenRange& range);
  void CountSelectorFeatures(const SelectorList& list) const;

  // The deepest nesting of selector arguments (":host(:host(...))") accepted.
  static constexpr uint32_t kMaxNesting = 32;

 private:
  SelectorChain ParseComplexSelector(StyleTokenRange& range);
  SelectorChain ParseCompoundSelector(StyleTokenRange& range);
  SelectorChain ParseSimpleSelector(StyleTokenRange& range);
  bool ParseName(StyleTokenRange& range, RefString* name, RefString* prefix);
  SelectorChain ParseIdSelector(StyleTokenRange& range);
  SelectorChain ParseClassSelector(StyleTokenRange& range);
  SelectorChain ParseAttributeSelector(StyleTokenRange& range);
  // The attribute name without a prefix at the start of the block, when the sheet's parse read
  // the same text before (the block moves past it); else null and the block is untouched.
  QualifiedNameRef CachedAttributeName(StyleTokenRange& block);
  uint32_t ParseAttributeOperator(StyleTokenRange& range);
  int32_t ParseAttributeFlags(StyleTokenRange& range);
  SelectorChain ParsePseudo(StyleTokenRange& range);
  // Gives the record the pseudo name of an ident or function token, lower-cased, and its type.
  void ResolvePseudoToken(const StyleToken& token, bool has_arguments, Selector* record);
  uint32_t ParseCombinator(StyleTokenRange& range);
  bool ResolveNamespace(const RefString& prefix, InternedString* uri) const;
  // `written_name`: the name before it was lower-cased (kept for other namespaces than HTML).
  SelectorChain AddTypeSelectorToCompound(const RefString& prefix, const RefString& name,
                                          SelectorChain compound, const RefString& written_name);
  SelectorList ParseList(StyleTokenRange& range, bool compounds);
  const InternedString& DefaultNamespace() const;
  // Whether the default namespace is the any-namespace; asked once per parser.
  bool DefaultNamespaceIsAny();

  const StyleParserContext& context_;
  const StyleNamespaceMap* namespaces_;
  SelectorNameCaches* names_;
  bool failed_ = false;
  bool disallow_pseudo_elements_ = false;
  uint32_t nesting_ = 0;
  int8_t default_namespace_is_any_ = -1;  // -1 until asked
};

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_SELECTOR_PARSER_H_
