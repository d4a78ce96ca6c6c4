/*
 * Parses generated content lists, counter directives and quote pairs into space-separated lists.
 * Each of the three parsers first checks for a lone keyword, then reads items until the range is
 * empty, and one bad item rejects the whole value. Function arguments are parsed from a range of
 * their own, which must be used up completely. After the lone keyword the parsers return at once,
 * so tokens behind it stay in the range for the caller to notice.
 */
#include "engine/css/parser/style_content_grammars.h"

#include "engine/css/parser/style_image_grammars.h"
#include "engine/css/parser/style_list_grammars.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {
namespace {

bool IsQuoteKeyword(int32_t keyword) {
  return keyword == kKeywordOpenQuote || keyword == kKeywordCloseQuote ||
         keyword == kKeywordNoCloseQuote;
}

// no-open-quote: the keyword table is full (its ids are fixed), so this one quote kind is matched
// by name and kept as an identifier of its lower-case name, which serialises the same.
const StyleValue* ConsumeNoOpenQuote(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  // A token with a keyword id cannot be this name, which has none, so the text comparison runs
  // only for identifiers outside the table.
  if (token.type() != kIdentToken || token.KeywordId() != 0 ||
      !EqualsIgnoringAsciiCase(token.TextString(), "no-open-quote")) {
    return nullptr;
  }
  range.ConsumeIncludingWhitespace();
  return MakeStyleValue<CustomIdentStyleValue>(InternedString("no-open-quote"));
}

// The list style of a counter: a list-style-type keyword or none.
const StyleValue* ConsumeCounterStyle(StyleTokenRange& range, int32_t mode) {
  const StyleToken& token = range.Peek();
  if (token.type() != kIdentToken) return nullptr;
  int32_t keyword = token.KeywordId();
  // "none" is accepted here without asking the keyword set of list-style-type; other words depend
  // on that set and on the parser mode.
  if (keyword != kKeywordNone && !IsValidKeywordForProperty(kPropertyListStyleType, keyword, mode))
    return nullptr;
  return ConsumeIdent(range);
}

// attr(name): the name as a custom identifier inside a function value.
const StyleValue* ConsumeAttr(StyleTokenRange contents) {
  if (contents.Peek().type() != kIdentToken) return nullptr;
  RefString name = contents.ConsumeIncludingWhitespace().TextString();
  if (!contents.AtEnd()) return nullptr;
  FunctionStyleValue* value = FunctionStyleValue::Create(kKeywordAttr);
  value->Append(MakeStyleValue<CustomIdentStyleValue>(InternedString(name)));
  return value;
}

// counter(name[, style]) and counters(name, separator[, style]).
const StyleValue* ConsumeCounter(StyleTokenRange contents, bool with_separator, int32_t mode) {
  // "none" names no counter.
  if (contents.Peek().type() == kIdentToken && contents.Peek().KeywordId() == kKeywordNone) {
    return nullptr;
  }
  const StyleValue* name = ConsumeCustomIdent(contents);
  if (name == nullptr) return nullptr;
  const StyleValue* separator = nullptr;
  // counters() must have its separator: "counters(c)" fails at the missing comma. A counter()
  // value keeps a null separator, which tells the two forms apart.
  if (with_separator) {
    if (!ConsumeComma(contents)) return nullptr;
    separator = ConsumeString(contents);
    if (separator == nullptr) return nullptr;
  }
  const StyleValue* list_style = nullptr;
  // Once a comma is read a style must follow, so "counter(c,)" is refused. Without the comma
  // `list_style` stays null.
  if (ConsumeComma(contents)) {
    list_style = ConsumeCounterStyle(contents, mode);
    if (list_style == nullptr) return nullptr;
  }
  if (!contents.AtEnd()) return nullptr;
  return MakeStyleValue<CounterStyleValue>(name, list_style, separator);
}

const StyleValue* ConsumeContentItem(StyleTokenRange& range, const StyleParserContext& context) {
  const StyleToken& token = range.Peek();
  if (token.type() == kStringToken) return ConsumeString(range);
  if (token.type() == kIdentToken) {
    // Identifiers outside the quote keywords end up here and give null unless they are
    // no-open-quote. "none" and "normal" are thus refused as list items, since they are valid only
    // as the first word of the value.
    if (!IsQuoteKeyword(token.KeywordId())) return ConsumeNoOpenQuote(range);
    return ConsumeIdent(range);
  }
  if (token.type() == kFunctionToken) {
    int32_t function = token.FunctionKeywordId();
    if (function == kKeywordAttr || function == kKeywordCounter || function == kKeywordCounters) {
      // This moves `range` past the whole function before its arguments are checked. A null result
      // therefore leaves the range advanced, which is fine only because the list parser gives up
      // on the first null.
      StyleTokenRange contents = range.ConsumeBlockContents();
      if (function == kKeywordAttr) return ConsumeAttr(contents);
      return ConsumeCounter(contents, function == kKeywordCounters, context.mode());
    }
  }
  // Other functions, and tokens that are neither strings nor identifiers, are left to the image
  // grammar.
  return ConsumeImage(range, context);
}

}  // namespace

const StyleValue* ParseContentList(StyleTokenRange& range, const StyleParserContext& context) {
  int32_t keyword = range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
  if (keyword == kKeywordNone || keyword == kKeywordNormal) return ConsumeIdent(range);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  while (!range.AtEnd()) {
    const StyleValue* item = ConsumeContentItem(range, context);
    if (item == nullptr) return nullptr;
    list->Append(item);
  }
  // An empty range never enters the loop and gives null, not an empty list.
  return list->size() != 0 ? list : nullptr;
}

// Reads names, each with an optional integer; `default_value` stands in where the integer is
// missing. With a default of 1, "a 3 b" gives the pairs (a, 3) and (b, 1).
const StyleValue* ParseCounterDirectives(StyleTokenRange& range, int32_t default_value) {
  if (range.Peek().type() == kIdentToken && range.Peek().KeywordId() == kKeywordNone) {
    return ConsumeIdent(range);
  }
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  while (!range.AtEnd()) {
    const StyleValue* name = ConsumeCustomIdent(range);
    if (name == nullptr) return nullptr;
    // The lower bound is the smallest 32-bit integer, so negative counts are accepted.
    const StyleValue* value = ConsumeInteger(range, -2147483648.0);
    if (value == nullptr)
      value = StyleValuePool::Instance().CreateNumeric(default_value, kUnitInteger);
    list->Append(StyleValuePair::Create(name, value, 1));
  }
  return list->size() != 0 ? list : nullptr;
}

const StyleValue* ParseQuotes(StyleTokenRange& range) {
  if (range.Peek().type() == kIdentToken && range.Peek().KeywordId() == kKeywordNone) {
    return ConsumeIdent(range);
  }
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  while (!range.AtEnd()) {
    const StyleValue* open = ConsumeString(range);
    // Strings are taken two at a time, so an odd number of them fails. The list stays flat, with
    // opening marks at even positions and closing marks at odd ones: two pairs give four entries.
    const StyleValue* close = open != nullptr ? ConsumeString(range) : nullptr;
    if (close == nullptr) return nullptr;
    list->Append(open);
    list->Append(close);
  }
  return list->size() != 0 ? list : nullptr;
}

}  // namespace engine
