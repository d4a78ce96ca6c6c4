// StyleSheetParser: the CSS Syntax Level 3 consumer of rule lists and declaration blocks over the
// style tokenizer. Rules: every top-level rule of a sheet becomes a StyleRule appended to the
// ParsedStyleSheet (style_rule_parser.cc); an invalid rule is consumed whole and dropped, a rule
// not allowed where it stands (a late @charset, @import or @namespace) too, and an unclosed block
// runs to the end of the text. Declarations: every declaration of a block (name, colon, value, an
// optional "! important") goes to the property parser; junk is skipped to the next top-level
// semicolon, at-rules inside a block are consumed whole and dropped. BuildPropertySet keeps, for
// every property, its last declaration, an important one beating every normal one; the normal
// survivors come first, then the important ones, each in source order.
//
//   StyleSheetParser parser(context, nullptr);
//   parser.ConsumeDeclarationList(tokenizer.Range(), kRuleTypeStyle);
//   ImmutablePropertySet* set = parser.BuildPropertySet(context.mode());
//
// A StyleSourceObserver, when given, hears the body, every declaration (parsed or not) and the
// comments between declarations. One parser per parse, on the stack; main thread.

#ifndef ENGINE_CSS_RULES_STYLE_SHEET_PARSER_H_
#define ENGINE_CSS_RULES_STYLE_SHEET_PARSER_H_

#include <stdint.h>

#include <memory>
#include <optional>

#include "engine/css/parser/selector_parser.h"
#include "engine/css/properties/style_token_range.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/values/property_set.h"

namespace engine {

class DeferredDeclarationState;
class Element;
class ParsedStyleSheet;
class StyleParserContext;
class StyleRule;
class StyleRuleKeyframes;

// What an inspection tool hears of a parse (offsets in the text's code units).
class StyleSourceObserver {
 public:
  virtual ~StyleSourceObserver() = default;
  virtual void OnRuleHeaderStart(uint32_t rule_type, uint32_t offset) = 0;
  virtual void OnRuleHeaderEnd(uint32_t offset) = 0;
  virtual void OnSelector(uint32_t start, uint32_t end) = 0;
  virtual void OnRuleBodyStart(uint32_t offset) = 0;
  virtual void OnRuleBodyEnd(uint32_t offset) = 0;
  virtual void OnDeclaration(uint32_t start, uint32_t end, bool important, bool parsed) = 0;
  virtual void OnComment(uint32_t start, uint32_t end) = 0;
};

// Turns token positions into text offsets for the observer.
class SourceRangeRecorder {
 public:
  SourceRangeRecorder(StyleSourceObserver* observer, const StyleTokenizer& tokenizer,
                      const StyleTokenOffsets& offsets);
  StyleSourceObserver* observer() const { return observer_; }
  uint32_t OffsetOf(const StyleToken* token) const;
  uint32_t IndexOf(const StyleToken* token) const;
  // Reports the comments that come before token index `index`.
  void ReportCommentsUpTo(uint32_t index);
  void SkipCommentsUpTo(uint32_t index);

 private:
  StyleSourceObserver* observer_;
  const StyleToken* first_token_;
  const StyleTokenOffsets& offsets_;
  uint32_t comment_cursor_ = 0;
};

// Which rules a rule consumer accepts where it stands.
enum AllowedRules : int32_t {
  kAllowCharsetRules = 0,
  kAllowImportRules = 1,
  kAllowNamespaceRules = 2,
  kAllowRegularRules = 3,
  kAllowKeyframeRules = 4,
  kAllowApplyRules = 5,
  kAllowNoRules = 6,
};

class StyleSheetParser {
 public:
  StyleSheetParser(const StyleParserContext& context, SourceRangeRecorder* recorder,
                   ParsedStyleSheet* sheet = nullptr);

  // The top level of a sheet: appends every rule to the sheet; true when the first rule parsed.
  bool ConsumeRuleList(StyleTokenRange range);
  // The rules of a media or supports block.
  void ConsumeNestedRuleList(StyleTokenRange range, StyleRuleVector* rules);
  void ConsumeKeyframeList(StyleTokenRange range, StyleRuleKeyframes* keyframes);
  // One rule from the range (advanced past it); null when it is invalid or not allowed.
  StyleRule* ConsumeAtRule(StyleTokenRange& range, int32_t allowed);
  StyleRule* ConsumeQualifiedRule(StyleTokenRange& range, int32_t allowed);

  // Media blocks nested deeper than this are dropped (with their contents), so that no text can
  // make parsing, copying or indexing recurse without bound.
  static constexpr uint32_t kMaxRuleNesting = 64;

  void ConsumeDeclarationList(StyleTokenRange range, int32_t rule_type);
  void ConsumeDeclaration(StyleTokenRange range, int32_t rule_type);
  // An immutable set of the surviving declarations; empties the buffer.
  ImmutablePropertySet* BuildPropertySet(int32_t mode);
  // The surviving declarations in their set order; empties the buffer.
  void TakeSurvivingProperties(PropertySetEntryVector* out);
  void ClearParsedProperties() { parsed_.Clear(); }
  const PropertySetEntryVector& parsed() const { return parsed_; }
  // With a state (and no recorder), style rules whose blocks the state accepts keep a token copy
  // of the block and parse it on first use.
  void set_deferral_state(DeferredDeclarationState* state) { deferral_state_ = state; }
  // The tokenizer whose own tokens are parsed (it must outlive the parser): values kept as tokens
  // point into its text (and then hold it), and its rule blocks are passed over by their
  // recorded lengths.
  void set_tokenizer(const StyleTokenizer* tokenizer) {
    source_text_ = &tokenizer->text();
    tokens_first_ = tokenizer->tokens();
    tokens_last_ = tokenizer->tokens() + tokenizer->token_count();
  }

 private:
  StyleRule* ConsumeStyleRule(StyleTokenRange prelude, StyleTokenRange block);
  StyleRule* ConsumeKeyframeRule(StyleTokenRange prelude, StyleTokenRange block);
  StyleRule* ConsumeImportRule(StyleTokenRange prelude);
  StyleRule* ConsumeNamespaceRule(StyleTokenRange prelude);
  StyleRule* ConsumeMediaRule(StyleTokenRange prelude, StyleTokenRange block);
  StyleRule* ConsumeSupportsRule(StyleTokenRange prelude, StyleTokenRange block);
  StyleRule* ConsumeFontFaceRule(StyleTokenRange prelude, StyleTokenRange block);
  StyleRule* ConsumeViewportRule(StyleTokenRange prelude, StyleTokenRange block);
  // The declarations of a font-face or viewport block; null when the prelude is not empty.
  const PropertySet* ConsumeDeclarationsRule(int32_t type, StyleTokenRange prelude,
                                             StyleTokenRange block);
  // Tells the document's feature counter of a known at-rule.
  void CountAtRuleUse(int32_t id);
  StyleRule* ConsumeKeyframesRule(bool prefixed, StyleTokenRange prelude, StyleTokenRange block);
  StyleRule* ConsumePageRule(StyleTokenRange prelude, StyleTokenRange block);
  void ConsumeApplyRule(StyleTokenRange prelude);
  void ReportHeader(int32_t type, const StyleToken* start, const StyleToken* end);
  void ReportEmptyBody(const StyleToken* at);
  void ReportSelectors(StyleTokenRange prelude);
  // Whether no parsed entry repeats an earlier entry's property (or custom property name): then
  // every entry survives, and `any_important` says whether one is important.
  bool EveryParsedPropertySurvives(bool* any_important) const;
  // Writes the surviving parsed entries, in their set order, to the end of `out` (room for
  // every parsed entry); returns the index of the first.
  uint32_t CollectSurvivors(PropertySetEntry* out) const;
  // Blocks of more entries than kStackEntries collect their survivors in a vector.
  static constexpr uint32_t kStackEntries = 256;
  ImmutablePropertySet* BuildPropertySetOfManyEntries(int32_t mode);

  const StyleParserContext& context_;
  SourceRangeRecorder* recorder_;
  ParsedStyleSheet* sheet_;
  DeferredDeclarationState* deferral_state_ = nullptr;
  const RefString* source_text_ = nullptr;
  const StyleToken* tokens_first_ = nullptr;
  const StyleToken* tokens_last_ = nullptr;
  uint32_t nesting_ = 0;
  PropertySetEntryVector parsed_;
  // The interned names of custom properties declared lately, by a few bits of their texts.
  static constexpr uint32_t kRecentCustomNames = 16;
  InternedString recent_custom_names_[kRecentCustomNames];
  InternedString CustomPropertyName(const StyleToken& name);
  // The property ids of names of 8 to 16 characters met lately, by their exact text: the first
  // and the last eight bytes, which together cover the whole name.
  struct RecentPropertyName {
    uint64_t first = 0;
    uint64_t last = 0;
    uint32_t length = 0;  // 0 for an empty slot
    int32_t id = 0;
  };
  static constexpr uint32_t kRecentPropertyNameBits = 5;
  RecentPropertyName recent_property_names_[1u << kRecentPropertyNameBits];
  int32_t PropertyIdOfName(const StyleToken& name);
  // Made on the first style rule: a parser of declarations alone never needs it.
  std::optional<SelectorNameCaches> selector_names_;
  // What declarations parsed from the tokenizer's own tokens gave, by a key of the caller's (the
  // custom property's name; a property's id, importance and rule type) and the value's tokens. A
  // generated sheet writes the same few values in thousands of rules ("--tw-bg-opacity: 1",
  // "color: rgba(17, 24, 39, var(--tw-text-opacity))"); equal tokens parse to equal values,
  // which nothing changes once made, so the first parse serves every later declaration of the
  // same key and tokens, without a token record and a value of its own each. Held for one
  // parse, during which no collection runs (the values are held no better in the entries being
  // built): an open-addressed table, made on first use, that grows and never drops an entry.
  class SharedTokenValues {
   public:
    struct Slot {
      uintptr_t key;
      const StyleToken* tokens;  // the first declaration's, in the tokenizer
      uint32_t count;
      uint32_t hash;  // 0 for an empty slot
      // A custom property's value, or the entries (first, count) of a property's parse in
      // `entries`.
      const StyleValue* value;
      uint32_t first_entry;
      uint32_t entry_count;
    };
    // The filled slot of the key and the tokens [first, last) (not empty), or the empty slot
    // where Fill puts them.
    Slot* Find(uintptr_t key, const StyleToken* first, const StyleToken* last);
    void Fill(Slot* slot, uintptr_t key, const StyleToken* first, const StyleToken* last);
    BufferVector<PropertySetEntry>& entries() { return entries_; }

   private:
    void Grow();
    std::unique_ptr<Slot[]> slots_;
    uint32_t mask_ = 0;  // the slot count minus 1
    uint32_t size_ = 0;
    uint32_t pending_hash_ = 0;  // the hash of the last Find, for Fill
    BufferVector<PropertySetEntry> entries_;
  };
  std::optional<SharedTokenValues> shared_custom_values_;
  std::optional<SharedTokenValues> shared_reference_values_;
  // The value of a custom property declaration, from the shared values or parsed and then shared;
  // null when the value is malformed.
  const StyleValue* CustomPropertyValue(const InternedString& name, StyleTokenRange value);
  // For a value with var() of a property: appends the entries of the shared parse, or parses
  // and shares them when they are all kept for substitution. False when the value has no var(),
  // does not end in a parenthesis, or its tokens are not the tokenizer's, and once the sheet
  // showed that few of its values have var(); the caller parses it then.
  bool ParseSharedReferenceValue(int32_t id, bool important, StyleTokenRange value,
                                 int32_t rule_type);
  // For a short value of a style rule's property made of words, numbers, colours and their
  // separators (no string, url or function but a colour's): appends the entries of an earlier
  // declaration of the same property, importance and tokens, or parses them and keeps them for
  // the later ones. Such values hold nothing of their declaration, and nothing changes them once
  // made, so one parse serves every equal declaration of the sheet ("display: flex" in every
  // variant of a utility class). False for any other value, which the caller parses; true
  // otherwise, whether or not the value parsed.
  bool ParseSharedPlainValue(int32_t id, bool important, StyleTokenRange value, int32_t rule_type);
  // Appends the entries `shared` keeps for the key and the tokens [first, last) and answers true;
  // else parses the value and keeps the entries it gave there for the later declarations (with
  // `substitutions_only`, only when every one is a value kept as tokens for substitution).
  bool ShareOrParseValue(SharedTokenValues& shared, uintptr_t key, const StyleToken* first,
                         const StyleToken* last, int32_t id, bool important, StyleTokenRange value,
                         int32_t rule_type, bool substitutions_only);
  static constexpr int64_t kMaxSharedPlainTokens = 16;
  std::optional<SharedTokenValues> shared_plain_values_;
  // The plain values looked up among the shared ones, those found there, and whether looking
  // stopped.
  uint32_t plain_lookups_ = 0;
  uint32_t plain_hits_ = 0;
  bool plain_sharing_off_ = false;
  // The values ending in a parenthesis looked through for var(), those that had it, and whether
  // looking stopped.
  uint32_t reference_scans_ = 0;
  uint32_t references_found_ = 0;
  bool reference_scan_off_ = false;
};

// The trace events of a whole-sheet parse: the parse (begun with the base URL and the parser mode,
// ended with the token count and the text length) around its tokenizing and its rules.
inline constexpr char kStyleSheetParseTraceCategory[] = "kiln.style";
inline constexpr char kStyleSheetParseTraceEvent[] = "ParseStyleSheet";
inline constexpr char kStyleSheetTokenizeTraceEvent[] = "TokenizeStyleSheet";
inline constexpr char kStyleSheetRulesTraceEvent[] = "ParseStyleSheetRules";

// Parses a whole sheet text into `sheet` (rules appended) and records in its flags whether the
// first rule parsed. With `defer_declarations`, most style rules keep their blocks as tokens
// until their properties are first asked for (deferred_property_set.h).
void ParseStyleSheetText(const RefString& text, const StyleParserContext& context,
                         ParsedStyleSheet* sheet, bool defer_declarations = false);
// The same, reporting every rule's header, selectors, body and declarations to `observer`.
void ParseStyleSheetTextForInspection(const RefString& text, const StyleParserContext& context,
                                      ParsedStyleSheet* sheet, StyleSourceObserver* observer);
// The one rule the text holds (whitespace around it allowed), or null.
StyleRule* ParseSingleRule(const RefString& text, const StyleParserContext& context,
                           ParsedStyleSheet* sheet, int32_t allowed);
// The keys of a keyframe selector ("from", "to" and percentages 0..100, comma-separated) as
// fractions; false (and `keys` untouched) for any other text.
[[nodiscard]] bool ParseKeyframeKeyText(const RefString& text, KeyframeKeyList* keys);
// The selector of a page rule's prelude ("name:pseudo", either part optional); an invalid list
// for any other text. An empty text gives the selector that matches every page.
SelectorList ParsePageSelectorText(const RefString& text, const ParsedStyleSheet* sheet);

// The immutable property set of a stored style-rule block, parsed in `context`'s mode.
ImmutablePropertySet* ParseDeferredDeclarations(StyleTokenRange range,
                                                const StyleParserContext& context);
// The declarations written as one braced block (whitespace around it allowed), parsed as a style
// rule's block in the default context; apply rules inside leave no entry. Null when the range is
// not exactly one block.
ImmutablePropertySet* ParsePropertySetFromBlockTokens(StyleTokenRange range);
// The property set of an element's style attribute: standard mode for an HTML element of a
// document in no-quirks or limited-quirks mode, quirks mode otherwise.
ImmutablePropertySet* ParseInlineStyleDeclarations(const RefString& text, Element& element);
// Reports the declarations of a style attribute's text to an observer; builds nothing.
void ParseDeclarationListForInspection(const RefString& text, const StyleParserContext& context,
                                       StyleSourceObserver* observer);

}  // namespace engine

#endif  // ENGINE_CSS_RULES_STYLE_SHEET_PARSER_H_
