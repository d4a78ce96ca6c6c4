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

#include "engine/css/parser/selector.h"
#include "engine/css/parser/selector_builder.h"
#include "engine/css/parser/style_token_range.h"
#include "engine/heap/ref_string.h"

namespace engine {

class StyleNamespaceMap;
class StyleParserContext;

// Reads An+B from the range ("odd", "2n+1", "-n+3", "5"), advancing it. Numbers outside the
// 32-bit range saturate toward their sign.
[[nodiscard]] bool ParseAnPlusB(StyleTokenRange& range, int32_t* a, int32_t* b);

// The pseudo names one sheet's parse has read lately, by their text as written, with the
// interned lower-case name and the pseudo type each resolved to. A sheet names the same few
// pseudo-classes thousands of times; this spares the interning and the table lookup of each. Only
// 8-bit names of up to kMaxLength units are kept. Owned by the sheet parser, for one parse (the
// style switches that decide some types do not change during it); main thread.
class PseudoNameCache {
 public:
  static constexpr uint32_t kMaxLength = 32;
  struct Entry {
    RefString name;
    uint64_t head = 0;  // the text's first eight units, zero-padded
    uint32_t type = 0;
    uint32_t length = 0;
    bool has_arguments = false;
    uint8_t text[kMaxLength];
  };

  // The entry for the text, or null.
  const Entry* Find(const uint8_t* text, uint32_t length, bool has_arguments) const;
  // Keeps the text's name and type in place of the oldest entry; longer texts are not kept.
  void Add(const uint8_t* text, uint32_t length, bool has_arguments, const RefString& name,
           uint32_t type);

 private:
  static constexpr uint32_t kEntries = 16;
  Entry entries_[kEntries];
  uint32_t count_ = 0;
  uint32_t next_ = 0;
  mutable uint32_t last_found_ = 0;
};

class SelectorParser {
 public:
  // `namespaces` (may be null: no sheet) supplies the prefixes and the default namespace;
  // `pseudo_names` (may be null) is the sheet parse's cache of pseudo names.
  SelectorParser(const StyleParserContext& context, const StyleNamespaceMap* namespaces,
                 PseudoNameCache* pseudo_names = nullptr)
      : context_(context), namespaces_(namespaces), pseudo_names_(pseudo_names) {}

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

  const StyleParserContext& context_;
  const StyleNamespaceMap* namespaces_;
  PseudoNameCache* pseudo_names_;
  bool failed_ = false;
  bool disallow_pseudo_elements_ = false;
  uint32_t nesting_ = 0;
};

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_SELECTOR_PARSER_H_
