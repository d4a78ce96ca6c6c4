// StyleSheetParser: the CSS Syntax Level 3 consumer of declaration blocks over the style
// tokenizer: every declaration of a block (name, colon, value, an optional "! important") goes to
// the property parser; junk is skipped to the next top-level semicolon, at-rules inside a block
// are consumed whole and dropped. BuildPropertySet keeps, for every property, its last
// declaration, an important one beating every normal one; the normal survivors come first, then
// the important ones, each in source order.
//
//   StyleSheetParser parser(context, nullptr);
//   parser.ConsumeDeclarationList(tokenizer.Range(), kRuleTypeStyle);
//   ImmutablePropertySet* set = parser.BuildPropertySet(context.mode());
//
// A StyleSourceObserver, when given, hears the body, every declaration (parsed or not) and the
// comments between declarations. One parser per parse, on the stack; main thread.

#ifndef ENGINE_CSS_PARSER_STYLE_SHEET_PARSER_H_
#define ENGINE_CSS_PARSER_STYLE_SHEET_PARSER_H_

#include <stdint.h>

#include "engine/css/parser/style_token_range.h"
#include "engine/css/parser/style_tokenizer.h"
#include "engine/css/property_set.h"

namespace engine {

class Element;
class StyleParserContext;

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

class StyleSheetParser {
 public:
  StyleSheetParser(const StyleParserContext& context, SourceRangeRecorder* recorder);

  void ConsumeDeclarationList(StyleTokenRange range, int32_t rule_type);
  void ConsumeDeclaration(StyleTokenRange range, int32_t rule_type);
  // An immutable set of the surviving declarations; empties the buffer.
  ImmutablePropertySet* BuildPropertySet(int32_t mode);
  // The surviving declarations in their set order; empties the buffer.
  void TakeSurvivingProperties(PropertySetEntryVector* out);
  void ClearParsedProperties() { parsed_.Clear(); }
  const PropertySetEntryVector& parsed() const { return parsed_; }

 private:
  const StyleParserContext& context_;
  SourceRangeRecorder* recorder_;
  PropertySetEntryVector parsed_;
};

// The property set of an element's style attribute: standard mode for an HTML element of a
// document in no-quirks or limited-quirks mode, quirks mode otherwise.
ImmutablePropertySet* ParseInlineStyleDeclarations(const RefString& text, Element& element);
// Reports the declarations of a style attribute's text to an observer; builds nothing.
void ParseDeclarationListForInspection(const RefString& text, const StyleParserContext& context,
                                       StyleSourceObserver* observer);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_STYLE_SHEET_PARSER_H_
