/*
 * Turns the tokens of a CSS declaration value into style values and appends them as property set
 * entries. ParseDeclarationValue picks the viewport, font-face or ordinary grammar by rule type
 * and, on failure, cuts the shared output vector back to its earlier size. An ordinary value is
 * tried as a CSS-wide keyword, then by its shorthand or single-value grammar, and last as a var()
 * reference kept for substitution. The grammars advance one token range and refuse with null or
 * false; many leave trailing tokens behind, so their callers check for the end. The text entry
 * points at the bottom tokenize a string, parse it and store the result in a set.
 */
#include "engine/css/parser/style_property_parser.h"

#include <algorithm>

#include "base/check/check.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/parser/style_border_image_grammars.h"
#include "engine/css/parser/style_content_grammars.h"
#include "engine/css/parser/style_grid_grammars.h"
#include "engine/css/parser/style_grid_shorthand_grammars.h"
#include "engine/css/parser/style_image_grammars.h"
#include "engine/css/parser/style_layer_grammars.h"
#include "engine/css/parser/style_list_grammars.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_position_grammars.h"
#include "engine/css/parser/style_shape_alignment_grammars.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/parser/value_fast_path.h"
#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/values/font_face_source_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_constructors.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/css/values/token_sequence.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

// Clears the alias bit, so that a property's older name selects the same grammar and tables as its
// plain id. The unmasked id travels beside the masked one wherever the two names parse differently
// or are counted apart.
constexpr int32_t kBaseIdMask = ~kPropertyIdAliasBit;

// Works on bare keyword ids while token ranges are being classified. ConsumeCssWideKeyword does
// not use it; it asks the value pool for a CSS-wide value instead, so a new keyword of this kind
// has to be known in both places.
bool IsCssWideKeyword(int32_t keyword) {
  return keyword == kKeywordInherit || keyword == kKeywordInitial || keyword == kKeywordUnset;
}

// auto, or what `consume` takes from `range`. Note: auto is looked for before `consume` runs: a
// value consumed first would otherwise be dropped for an auto that follows it (the next side of
// a shorthand).
template <typename Consume>
const StyleValue* AutoOr(StyleTokenRange& range, Consume consume) {
  if (range.Peek().KeywordId() == kKeywordAuto) return ConsumeIdent(range);
  return consume();
}

// Relies on consecutive ids with the prefixed keywords first: kKeywordWebkitMinContent opens the
// range, kKeywordWebkitFitContent ends its prefixed part and kKeywordFitContent closes it.
// Renumbering the keywords changes what this test and the counting below accept.
bool IsSizingKeyword(int32_t keyword) {
  return keyword >= kKeywordWebkitMinContent && keyword <= kKeywordFitContent;
}

// The sizing keywords, counting the prefixed ones.
bool IsSizingKeywordAndCount(int32_t keyword, const StyleParserContext& context) {
  // Indexed by the distance from kKeywordWebkitMinContent, so the entries follow the order of the
  // keyword ids and not of the counters: a distance of 2 counts as 924 and a distance of 3 as 923.
  static constexpr uint16_t kPrefixedSizingFeatures[] = {921, 922, 924, 923};
  if (!IsSizingKeyword(keyword)) return false;
  // The use is counted while the keyword is only being looked at. A declaration that is refused
  // afterwards, for instance because tokens follow the keyword, has been counted all the same.
  if (keyword <= kKeywordWebkitFitContent) {
    context.CountFeatureUse(kPrefixedSizingFeatures[keyword - kKeywordWebkitMinContent]);
  }
  return true;
}

// Uses of some keywords of keyword-only properties are counted.
void RecordKeywordUse(int32_t property, int32_t keyword, const StyleParserContext& context) {
  if (property == kPropertyWebkitAppearance) {
    struct Entry {
      int32_t keyword;
      uint16_t feature;
    };
    static constexpr Entry kAppearanceFeatures[] = {
        {kKeywordNone, 1351},           {kKeywordCheckbox, 1356}, {kKeywordRadio, 1360},
        {kKeywordButton, 1354},         {kKeywordListbox, 1359},  {kKeywordMenulist, 1357},
        {kKeywordMenulistButton, 1358}, {kKeywordCaret, 1355},    {kKeywordSearchfield, 1361},
        {kKeywordTextfield, 1362}};
    // Counts any appearance keyword that has no entry of its own in the table. The loop overwrites
    // it on a match: checkbox ends as 1356, while a valid keyword missing from the table stays
    // 1353.
    uint16_t feature = 1353;
    for (const Entry& entry : kAppearanceFeatures) {
      if (entry.keyword == keyword) feature = entry.feature;
    }
    context.CountFeatureUse(feature);
  } else if (property == kPropertyWebkitUserModify) {
    if (keyword >= kKeywordReadOnly && keyword <= kKeywordReadWritePlaintextOnly) {
      // The counters run in step with the keyword ids: read-only gives 1798 + 0, the next id 1799,
      // and so on up to the plaintext-only keyword that ends the range.
      context.CountFeatureUse(static_cast<uint16_t>(1798 + keyword - kKeywordReadOnly));
    }
  }
}

}  // namespace

namespace {

// The name of the rule that a named-set reference ("@apply --name") stands on.
constexpr char kNamedSetReferenceName[] = "apply";

// The head of a reference's contents, up to the end of the range or the block closer that ends
// them: whitespace, a custom property name with the whitespace after it, then nothing, or a
// comma followed by at least one token (left in `range`, `has_fallback` set).
bool ConsumeReferenceHead(StyleTokenRange& range, bool* has_fallback) {
  // A block closer counts as the end because ClassifyTokenRange calls this in the middle of a
  // longer range, with the closing parenthesis of var() still ahead. IsWellFormedReference passes
  // the contents alone, where the end of the range does the same job.
  auto at_end = [&] { return range.AtEnd() || range.Peek().block_kind() == kTokenBlockEnd; };
  range.ConsumeWhitespace();
  // An empty head, as in var(), is refused before anything is consumed, so the closer is never
  // taken for the name.
  if (at_end() || !IsCustomPropertyNameToken(range.ConsumeIncludingWhitespace())) return false;
  *has_fallback = false;
  if (at_end()) return true;
  // Whitespace after the comma is not skipped and counts as the one token a fallback needs: "--a,
  // " passes with a fallback, whereas "--a," with nothing behind the comma is refused.
  if (range.Consume().type() != kCommaToken || at_end()) return false;
  *has_fallback = true;
  return true;
}

}  // namespace

// The length test comes first so that both character reads stay within the token. Two dashes alone
// are accepted as a name, since nothing asks for a third character.
bool IsCustomPropertyNameToken(const StyleToken& token) {
  return token.type() == kIdentToken && token.length >= 2 && token.CharacterAt(0) == '-' &&
         token.CharacterAt(1) == '-';
}

// Note: nested blocks are walked with a stack of their own, so page text nested arbitrarily deep
// cannot exhaust the thread's stack.
bool ClassifyTokenRange(StyleTokenRange whole, bool* references, bool* named_sets, bool top_level) {
  // One pass over the tokens: `levels` holds, for each open block, whether the top-level rules
  // hold inside it (the whole value and a var() fallback), so each token is looked at once
  // however deep the blocks nest. Room for the usual depths is on the stack.
  InlineVector<uint8_t, 64> levels;
  // The bottom entry stands for the whole range and is never removed, as the pop further down
  // needs more than one entry. That is why levels.back() can be read on every turn.
  levels.Append(top_level ? 1 : 0);
  StyleTokenRange& range = whole;
  auto at_block_end = [&] { return range.AtEnd() || range.Peek().block_kind() == kTokenBlockEnd; };
  // The token types that are looked at beyond their block kind.
  constexpr uint64_t kTypesLookedAt =
      (uint64_t{1} << kAtKeywordToken) | (uint64_t{1} << kBadUrlToken) |
      (uint64_t{1} << kRightParenthesisToken) | (uint64_t{1} << kRightBracketToken) |
      (uint64_t{1} << kRightBraceToken) | (uint64_t{1} << kBadStringToken) |
      (uint64_t{1} << kDelimiterToken) | (uint64_t{1} << kSemicolonToken);
  // The mask above shifts by the token type, and a shift of 64 or more would be undefined. This
  // holds the enumeration within the 64 bits of the mask.
  static_assert(kCommentToken < 64, "every token type has a bit");
  while (!range.AtEnd()) {
    const StyleToken& token = range.Consume();
    // Optimization: most tokens (names, numbers, whitespace, commas) neither open nor close a
    // block and are fine anywhere; one test of the header passes them.
    if (token.block_kind() == kTokenBlockNone && ((kTypesLookedAt >> token.type()) & 1) == 0) {
      continue;
    }
    if (token.block_kind() == kTokenBlockStart) {
      if (token.type() == kFunctionToken && TextIsIgnoringAsciiCase(token, "var")) {
        // The reference's head is checked here as IsWellFormedReference checks it, and its
        // fallback is walked on as a level of its own under the top-level rules.
        bool has_fallback = false;
        // Consumes the name and, when there is one, the comma, but leaves the closing parenthesis
        // in the range. The main loop then meets that closer as an ordinary block end and removes
        // the level pushed here.
        if (!ConsumeReferenceHead(range, &has_fallback)) return false;
        *references = true;
        // The fallback gets the top-level rules back, even when the var() itself stands inside
        // braces. So var(--a, ;) is refused, while var(--a, {;}) passes because the braces push a
        // level of 0 above this one.
        levels.Append(1);
      } else {
        // Inside any other block, or a function that is not var(), a "!" or ";" is ordinary
        // content. Bad strings, bad URLs and unmatched closers are refused at whatever depth they
        // stand.
        levels.Append(0);
      }
      continue;
    }
    if (token.block_kind() == kTokenBlockEnd) {
      // A closer with no open block is refused below, as at the top level.
      if (levels.size() > 1) {
        // The closer is not compared with its opener; the pairing is taken from the block kind
        // already set on the token. A closer that opens no block carries no such kind and reaches
        // the switch below.
        levels.RemoveLast();
        continue;
      }
    }
    const bool at_top_level = levels.back() != 0;
    switch (token.type()) {
      case kAtKeywordToken:
        if (TextIsIgnoringAsciiCase(token, kNamedSetReferenceName)) {
          range.ConsumeWhitespace();
          if (!IsCustomPropertyNameToken(range.ConsumeIncludingWhitespace())) return false;
          // The semicolon is looked at but not consumed, so the next turn still judges it: within
          // braces "@apply --a;" goes on, at the top level the semicolon refuses the whole value.
          // Any other token after the name is refused here.
          if (!at_block_end() && range.Peek().type() != kSemicolonToken) return false;
          *named_sets = true;
        }
        break;
      case kBadUrlToken:
      case kRightParenthesisToken:
      case kRightBracketToken:
      case kRightBraceToken:
      case kBadStringToken:
        // These tokens cannot be part of a balanced value. A matched closer was handled above, so
        // a right parenthesis, bracket or brace that arrives here has no open block.
        return false;
      case kDelimiterToken:
        if (at_top_level && token.delimiter() == '!') return false;
        break;
      case kSemicolonToken:
        if (at_top_level) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// Takes its range by value, so the caller's position does not move. The out parameter is only ever
// raised to true by the classification; the caller has to set it to false beforehand.
bool IsWellFormedReference(StyleTokenRange contents, bool* named_sets) {
  bool has_fallback = false;
  if (!ConsumeReferenceHead(contents, &has_fallback)) return false;
  // Stricter than the end test used for the head: a stray block closer also stops the head, but
  // then tokens remain in the contents and the reference is refused.
  if (!has_fallback) return contents.AtEnd();
  // The fallback's own references do not count for the caller; its named-set references do.
  bool references = false;
  return ClassifyTokenRange(contents, &references, named_sets, true);
}

namespace {

// Skips leading whitespace and a leading identifier with the whitespace after it. True when the
// identifier was a CSS-wide keyword and nothing followed it (`*keyword` is then its id); `rest`
// is the range after the identifier.
bool IsLoneCssWideKeyword(StyleTokenRange& range, StyleTokenRange* rest, int32_t* keyword) {
  // The range comes in by reference, so leading whitespace is dropped for the caller as well.
  // ParseCustomPropertyDeclaration depends on this to store a value without its leading
  // whitespace.
  range.ConsumeWhitespace();
  *rest = range;
  // Any other first token leaves the rest equal to the whole range, and the keyword untouched. The
  // callers can therefore classify the rest in both cases without asking which one occurred.
  if (rest->AtEnd() || rest->Peek().type() != kIdentToken) return false;
  *keyword = rest->ConsumeIncludingWhitespace().KeywordId();
  // The keyword counts only when it stands alone. In "inherit var(--a)" the identifier is stepped
  // over, false is returned, and the caller goes on to classify the var() behind it.
  return rest->AtEnd() && IsCssWideKeyword(*keyword);
}

}  // namespace

// Decides whether a value that failed its grammar may wait for substitution. "solid var(--w)"
// qualifies: the identifier is skipped and one reference is found. "solid 1px" has no reference
// and a value with a named-set reference is turned down, so both stay invalid.
bool ContainsOnlyVariableReferences(StyleTokenRange range) {
  StyleTokenRange rest;
  int32_t keyword = 0;
  if (IsLoneCssWideKeyword(range, &rest, &keyword)) return false;
  bool references = false;
  bool named_sets = false;
  return ClassifyTokenRange(rest, &references, &named_sets, true) && references && !named_sets;
}

const StyleValue* ParseCustomPropertyDeclaration(const InternedString& name, StyleTokenRange range,
                                                 const RefString* source_text,
                                                 bool animation_tainted) {
  // Refuses only a range without a single token. Whitespace alone gets through: it is skipped
  // below, the empty rest classifies as well formed, and an empty token sequence is stored.
  if (range.AtEnd()) return nullptr;
  StyleTokenRange rest;
  int32_t keyword = 0;
  if (IsLoneCssWideKeyword(range, &rest, &keyword)) {
    // A CSS-wide keyword is stored without token data. ParseCustomPropertyValueIntoSet recognizes
    // it by that null data and does not hold it against the registered syntax.
    return CustomPropertyDeclarationValue::CreateWithKeyword(name, keyword);
  }
  // A malformed value (unbalanced, a top-level "!" or ";", a broken var()) is no declaration.
  // The leading identifier is always acceptable and is not classified, but it stays part of
  // the stored tokens.
  bool references = false;
  bool named_sets = false;
  // Only the rest after a leading identifier is examined, which loses nothing: an identifier
  // cannot open a block, be a reference or break a rule.
  if (!ClassifyTokenRange(rest, &references, &named_sets, true)) return nullptr;
  // Trailing whitespace is not part of the value.
  const StyleToken* end = range.end();
  while (end != range.begin() && end[-1].type() == kWhitespaceToken) --end;
  // Runs from the first token after the leading whitespace, the leading identifier included, to
  // the last token that is not whitespace. With nothing but whitespace both bounds meet and the
  // sequence is empty.
  StyleTokenRange value = range.MakeSubRange(end);
  // Either kind of reference marks the value as one to resolve later. ParseValueWithReferences
  // differs: it sets the same mark for var() references alone.
  const uint8_t needs_resolution = references || named_sets ? 1 : 0;
  TokenSequenceData* data =
      source_text != nullptr
          ? TokenSequenceData::CreateInText(value, *source_text, animation_tainted ? 1 : 0,
                                            needs_resolution)
          : TokenSequenceData::Create(value, animation_tainted ? 1 : 0, needs_resolution);
  return MakeStyleValue<CustomPropertyDeclarationValue>(name, data, 0);
}

const ValueWithReferences* ParseValueWithReferences(StyleTokenRange range, bool require_references,
                                                    bool animation_tainted,
                                                    const RefString* source_text) {
  if (range.AtEnd()) return nullptr;
  // Copied before the call below skips leading whitespace in the range, so the stored sequence
  // holds the tokens exactly as they were passed in, unlike a custom property's trimmed value.
  StyleTokenRange whole = range;
  StyleTokenRange rest;
  int32_t keyword = 0;
  // A lone CSS-wide keyword is no value with references; it has a style value of its own, which
  // ConsumeCssWideKeyword hands out.
  if (IsLoneCssWideKeyword(range, &rest, &keyword)) return nullptr;
  bool references = false;
  bool named_sets = false;
  if (!ClassifyTokenRange(rest, &references, &named_sets, true)) return nullptr;
  // With the flag off, a well-formed value without var() is kept as well and is marked as needing
  // no resolution. The driver passes true, since it comes here only for values that wait for
  // substitution.
  if (require_references && !references) return nullptr;
  const uint8_t tainted = animation_tainted ? 1 : 0;
  TokenSequenceData* data =
      source_text != nullptr
          ? TokenSequenceData::CreateInText(whole, *source_text, tainted, references ? 1 : 0)
          : TokenSequenceData::Create(whole, tainted, references ? 1 : 0);
  return MakeStyleValue<ValueWithReferences>(data);
}

// --- Font grammars ---

const StyleValue* ParseFontWeight(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  int32_t keyword = token.KeywordId();
  // Covers the weight words through their consecutive ids, from normal up to lighter. A number is
  // judged separately below.
  if (keyword >= kKeywordNormal && keyword <= kKeywordLighter) return ConsumeIdent(range);
  if (token.type() != kNumberToken || token.HasFraction()) return nullptr;
  double weight = token.number();
  // Lets through the hundreds from 100 to 900. The range test comes first, so the casts work on
  // small values: 450 fails with a remainder of 50, 950 fails on the range, and the last
  // comparison refuses what a cast would have cut off.
  if (weight < 100 || weight > 900 || static_cast<int32_t>(weight) % 100 != 0 ||
      weight != static_cast<int32_t>(weight)) {
    return nullptr;
  }
  range.ConsumeIncludingWhitespace();
  // A numeric weight is stored as an identifier, which depends on the numeric weight keywords
  // having the ids 51 to 59: 400 gives 4 + 50 = 54 and 900 gives 59.
  return Pool().GetIdentifierStyleValue(static_cast<int32_t>(weight) / 100 + 50);
}

const StyleValue* ParseFontFamilyName(StyleTokenRange& range) {
  // A quoted name is taken as it stands. It skips the reserved-word test below, so a reserved word
  // can still name a family when it is written in quotes.
  if (range.Peek().type() == kStringToken) {
    return Pool().FontFamilyNameValue(range.ConsumeIncludingWhitespace().TextString());
  }
  if (range.Peek().type() != kIdentToken) return nullptr;
  // Identifiers joined with single spaces; a lone reserved word is no name.
  StringAccumulator name;
  int count = 0;
  bool reserved = false;
  while (range.Peek().type() == kIdentToken) {
    const StyleToken& token = range.ConsumeIncludingWhitespace();
    // Only the first word is tested. A reserved word followed by further identifiers is an
    // acceptable name, which is why the decision waits for the count after the loop.
    if (count == 0) reserved = IsReservedIdentifier(token);
    // Writes one space between two words, however much whitespace stood between them in the text:
    // "Times   New Roman" and "Times New Roman" give the same name.
    if (count++ != 0) name.AppendByte(' ');
    for (uint32_t i = 0; i < token.length; ++i) name.AppendUnit16(token.CharacterAt(i));
  }
  // The identifier has already been consumed when this refuses, so a caller cannot try another
  // grammar from the same place without a copy of the range.
  if (count == 1 && reserved) return nullptr;
  RefString text;
  name.ToString(&text);
  return Pool().FontFamilyNameValue(text);
}

const StyleValue* ParseFontFamilyList(StyleTokenRange& range) {
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  do {
    // The generic families are tried before names, so a leading serif becomes an identifier value
    // and not a family name. In "serif foo" the second word is then left in the range, and the
    // callers refuse the value because it is not at its end.
    const StyleValue* family = ConsumeIdentRange(range, kKeywordSerif, kKeywordWebkitBody);
    if (family == nullptr) family = ParseFontFamilyName(range);
    if (family == nullptr) return nullptr;
    list->Append(family);
  } while (ConsumeComma(range));
  return list;
}

namespace {

const StyleValue* ParseSizeKeywordOrLengthPercent(StyleTokenRange& range, int32_t mode,
                                                  int32_t unitless_quirk) {
  int32_t keyword = range.Peek().KeywordId();
  // The size keywords have consecutive ids from xx-small to larger, covering the absolute and the
  // relative ones. The quirk is the caller's choice: the longhand font-size allows unitless
  // numbers, the font shorthand does not.
  if (keyword >= kKeywordXxSmall && keyword <= kKeywordLarger) return ConsumeIdent(range);
  return ConsumeLengthOrPercent(range, mode, kValueRangeNonNegative, unitless_quirk);
}

bool IsPageSizeKeyword(int32_t keyword) {
  switch (keyword) {
    case kKeywordA3:
    case kKeywordA4:
    case kKeywordA5:
    case kKeywordB4:
    case kKeywordB5:
    case kKeywordLetter:
    case kKeywordLegal:
    case kKeywordLedger:
      return true;
    default:
      return false;
  }
}

// The page box size: "auto", one or two non-negative lengths (width, then height), or a paper
// name and an orientation in either order, each optional but not both. One item stands alone;
// two make a space-separated list.
const StyleValue* ParsePageSize(StyleTokenRange& range, int32_t mode) {
  // Only an identifier may supply the keyword here; any other token counts as keyword 0 and goes
  // on to the lengths.
  int32_t keyword = range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
  if (keyword == kKeywordAuto) return ConsumeIdent(range);
  if (const StyleValue* width =
          ConsumeLength(range, mode, kValueRangeNonNegative, kUnitlessQuirkForbid)) {
    const StyleValue* height =
        ConsumeLength(range, mode, kValueRangeNonNegative, kUnitlessQuirkForbid);
    // A missing second length does not say that the value is over: in "10cm landscape" the width
    // comes back and the keyword stays in the range, where the caller's test for the end refuses
    // it.
    if (height == nullptr) return width;
    StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
    list->Append(width);
    list->Append(height);
    return list;
  }
  return ConsumeKeywordPairInAnyOrder(
      range, [](int32_t keyword) { return IsPageSizeKeyword(keyword); },
      [](int32_t keyword) { return keyword == kKeywordPortrait || keyword == kKeywordLandscape; });
}

const StyleValue* ParseNormalNumberOrLengthPercent(StyleTokenRange& range, int32_t mode) {
  if (range.Peek().KeywordId() == kKeywordNormal) return ConsumeIdent(range);
  // Numbers are tried before lengths, so 1.5 is kept as a plain factor, and a unitless 0 is also a
  // number here and not a zero length.
  if (const StyleValue* number = ConsumeNumber(range, kValueRangeNonNegative)) return number;
  return ConsumeLengthOrPercent(range, mode, kValueRangeNonNegative, kUnitlessQuirkForbid);
}

// zoom: normal, or a non-negative number or percentage (0 and 0% count as normal).
const StyleValue* ParseZoom(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordNormal) return ConsumeIdent(range);
  if (const StyleValue* number = ConsumeNumber(range, kValueRangeNonNegative)) return number;
  return ConsumePercent(range, kValueRangeNonNegative);
}

// fill, stroke: none or a colour (the current colour among them).
// FIXME: paint server references (url() with a fallback) arrive with the paint records that
// keep them.
const StyleValue* ParseVectorPaint(StyleTokenRange& range, int32_t mode) {
  if (range.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(range);
  return ConsumeColor(range, mode, false);
}

// rx, ry: auto, or a length or percentage that is not negative (a bare number is user units).
const StyleValue* ParseShapeRadius(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordAuto) return ConsumeIdent(range);
  // Passes the unitless-length mode in place of the mode of the sheet, which is what lets a bare
  // number stand for a length here. The quirk argument stays off because the mode already covers
  // the case.
  return ConsumeLengthOrPercent(range, kUnitlessLengthParserMode, kValueRangeNonNegative,
                                kUnitlessQuirkForbid);
}

// -webkit-line-clamp: none, a count of lines from 1, or a percentage of the block's lines.
const StyleValue* ParseLineClamp(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(range);
  // Decided by the token type before anything is consumed: a percentage that is out of range is
  // refused here at once and is not tried again as a line count.
  if (range.Peek().type() == kPercentageToken) return ConsumePercent(range, kValueRangeNonNegative);
  return ConsumeInteger(range, 1);
}

// baseline-shift: baseline, sub, super, or a length or percentage (a bare number is user units).
const StyleValue* ParseBaselineShift(StyleTokenRange& range) {
  const int32_t keyword = range.Peek().KeywordId();
  if (keyword == kKeywordBaseline || keyword == kKeywordSub || keyword == kKeywordSuper) {
    return ConsumeIdent(range);
  }
  return ConsumeLengthOrPercent(range, kUnitlessLengthParserMode, kValueRangeAll,
                                kUnitlessQuirkForbid);
}

// image-orientation: from-image or none.
const StyleValue* ParseImageOrientation(StyleTokenRange& range) {
  const int32_t keyword = range.Peek().KeywordId();
  if (keyword != kKeywordFromImage && keyword != kKeywordNone) return nullptr;
  return ConsumeIdent(range);
}

// text-underline-position: auto, or under and one of left and right, each at most once, in
// either order (a list when both are given).
const StyleValue* ParseUnderlinePosition(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordAuto) return ConsumeIdent(range);
  return ConsumeKeywordPairInAnyOrder(
      range, [](int32_t keyword) { return keyword == kKeywordUnder; },
      [](int32_t keyword) { return keyword == kKeywordLeft || keyword == kKeywordRight; });
}

// -webkit-highlight: none or a string.
const StyleValue* ParseHighlightName(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(range);
  return ConsumeString(range);
}

// page: auto or the name of a page.
const StyleValue* ParsePageName(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordAuto) return ConsumeIdent(range);
  return ConsumeCustomIdent(range);
}

// text-size-adjust: none, auto or a percentage that is not negative.
const StyleValue* ParseTextSizeAdjust(StyleTokenRange& range) {
  const int32_t keyword = range.Peek().KeywordId();
  if (keyword == kKeywordNone || keyword == kKeywordAuto) return ConsumeIdent(range);
  return ConsumePercent(range, kValueRangeNonNegative);
}

// text-indent: a length or percentage with each-line and hanging, each at most once and in any
// order around it. A lone length stands alone; with a keyword the three make a space-separated
// list.
const StyleValue* ParseTextIndent(StyleTokenRange& range, int32_t mode) {
  const StyleValue* length = nullptr;
  const StyleValue* each_line = nullptr;
  const StyleValue* hanging = nullptr;
  // Each turn fills one of three slots and the loop ends only at the end of the range, so trailing
  // tokens cannot be left over. A repeated keyword finds its slot full, falls to the length branch
  // and is refused there.
  while (!range.AtEnd()) {
    const int32_t keyword = range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
    if (keyword == kKeywordEachLine && each_line == nullptr) {
      each_line = ConsumeIdent(range);
    } else if (keyword == kKeywordHanging && hanging == nullptr) {
      hanging = ConsumeIdent(range);
    } else if (length == nullptr) {
      // The quirk lets a bare number through as a length where the mode allows it. Identifiers
      // other than the two keywords also land here and fail as lengths.
      length = ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkAllow);
      if (length == nullptr) return nullptr;
    } else {
      return nullptr;
    }
  }
  if (length == nullptr) return nullptr;
  if (each_line == nullptr && hanging == nullptr) return length;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(length);
  if (hanging != nullptr) list->Append(hanging);
  if (each_line != nullptr) list->Append(each_line);
  return list;
}

}  // namespace

// --- The driver ---

StylePropertyParser::StylePropertyParser(StyleTokenRange range, const StyleParserContext& context,
                                         PropertySetEntryVector* parsed)
    : range_(range), context_(context), parsed_(parsed) {}

int32_t StylePropertyParser::mode() const { return context_.mode(); }

bool StylePropertyParser::ParseDeclarationValue(int32_t id, bool important, StyleTokenRange range,
                                                const StyleParserContext& context,
                                                PropertySetEntryVector* parsed, int32_t rule_type,
                                                const RefString* source_text) {
  // The vector may already hold entries of earlier declarations, so the size is kept to undo just
  // this one. Nothing before this index is touched by a failure.
  uint32_t size_before = parsed->size();
  range.ConsumeWhitespace();
  StylePropertyParser parser(range, context, parsed);
  parser.source_text_ = source_text;
  bool ok = false;
  if (rule_type == kRuleTypeViewport) {
    // Descriptors are looked up by the plain id, since their grammars make no difference between a
    // property and its alias. Ordinary properties below receive the id with its alias bit.
    ok = parser.ParseViewportDescriptor(id & kBaseIdMask, important);
  } else if (rule_type == kRuleTypeFontFace) {
    // The important flag is not passed on: a font-face descriptor is added without it.
    ok = parser.ParseFontFaceDescriptor(id & kBaseIdMask);
  } else {
    ok = parser.ParsePropertyValue(id, important);
  }
  if (ok) {
    // The page counts the property, as written (an alias is its own use).
    context.CountPropertyUse(id);
    return true;
  }
  // Several grammars append entries before they have read everything. The font shorthand, for one,
  // adds style and weight before it looks for the size; a failure there must not leave those
  // entries in the declaration.
  parsed->Resize(size_before);
  return false;
}

const StyleValue* StylePropertyParser::ParseValueForProperty(int32_t id, const RefString& text,
                                                             const StyleParserContext& context) {
  if (text.IsEmpty()) return nullptr;
  // Optimization: simple values skip the tokenizer (they give what the grammar gives); a lone
  // CSS-wide keyword is no value of this entry point, so it still goes to the grammar, which
  // refuses it.
  int32_t mode = context.mode();
  // The fast path is left out for aliases, which may follow other rules than the plain name, and
  // in the two descriptor modes, whose values have grammars of their own.
  if ((id & kPropertyIdAliasBit) == 0 && mode != kViewportDescriptorParserMode &&
      mode != kFontFaceDescriptorParserMode) {
    const StyleValue* fast = ParseValueFastPath(id, text, mode);
    if (fast != nullptr && !fast->IsA(StyleValueClass::kInherit) &&
        !fast->IsA(StyleValueClass::kInitial)) {
      return fast;
    }
  }
  StyleTokenizer tokenizer(text);
  StyleTokenRange range = tokenizer.Range();
  range.ConsumeWhitespace();
  // ParseSingleValue hands its value back without adding entries, but the parser's constructor
  // wants an output vector. This one only fills that place.
  PropertySetEntryVector unused;
  StylePropertyParser parser(range, context, &unused);
  const StyleValue* value = parser.ParseSingleValue(id, 0);
  // Success needs both a value and an exhausted range. Because the single-value grammar is called
  // directly, a value that holds var() is not kept for later here; it comes back as null.
  return value != nullptr && parser.range_.AtEnd() ? value : nullptr;
}

bool StylePropertyParser::ParsePropertyValue(int32_t id, bool important) {
  // Goes first so that inherit, initial and unset reach every property in the same way, and no
  // individual grammar has to know them.
  if (ConsumeCssWideKeyword(id, important)) return true;
  int32_t base = id & kBaseIdMask;
  // The grammars move range_ even when they fail, so the var() attempt at the end needs the
  // untouched start of the value.
  StyleTokenRange saved = range_;
  bool shorthand = ShorthandLonghands(base).count != 0;
  if (shorthand) {
    if (ParseShorthandValue(id, important)) return true;
  } else {
    const StyleValue* value = ParseSingleValue(id, 0);
    // Trailing tokens make the single value invalid, but do not end the matter: "1px var(--a)" on
    // a length property fails here and is still looked at as a value with references.
    if (value != nullptr && range_.AtEnd()) {
      AddProperty(base, 0, value, important, false);
      return true;
    }
  }
  // A value that fails its grammar but holds var() (and no named-set reference) is kept for
  // substitution.
  if (!ContainsOnlyVariableReferences(saved)) return false;
  // Puts the range back to where the grammar began, so that the parser's position agrees with the
  // value that is now stored whole.
  range_ = saved;
  const ValueWithReferences* reference = ParseValueWithReferences(saved, true, false, source_text_);
  if (reference == nullptr) return false;
  if (shorthand) {
    // The shorthand cannot be split before its references are known, so each of its longhands gets
    // the same pending value, which names the shorthand and holds its full text of tokens. For
    // "margin: var(--m)" that makes four entries sharing one value.
    AddExpandedProperty(base, MakeStyleValue<PendingSubstitutionValue>(base, reference), important);
  } else {
    AddProperty(base, 0, reference, important, false);
  }
  return true;
}

bool StylePropertyParser::ConsumeCssWideKeyword(int32_t id, bool important) {
  // Optimization: a CSS-wide keyword is a lone identifier; any other value leaves here.
  if (range_.Peek().type() != kIdentToken) return false;
  // Works on a copy, so that a refusal leaves range_ for the ordinary grammar. In "initial 2px"
  // the copy is not at its end after the first identifier, and false is returned with nothing
  // consumed.
  StyleTokenRange copy = range_;
  const StyleToken& token = copy.ConsumeIncludingWhitespace();
  if (!copy.AtEnd()) return false;
  // The pool answers null for an identifier that is no CSS-wide keyword. This is the way out for
  // lone keywords such as auto or none.
  const StyleValue* value = Pool().CssWideValue(token.KeywordId());
  if (value == nullptr) return false;
  int32_t base = id & kBaseIdMask;
  LonghandList longhands = ShorthandLonghands(base);
  if (longhands.count != 0) {
    // A shorthand is never stored under its own id. Each longhand gets the keyword and records the
    // shorthand it came from.
    for (uint32_t i = 0; i < longhands.count; ++i) {
      AddProperty(longhands.longhands[i], base, value, important, false);
    }
  } else {
    // Refuses an id that is neither a shorthand nor a longhand that a declaration may set. range_
    // has not moved at this point.
    if (!IsAssignableLonghand(id)) return false;
    AddProperty(base, 0, value, important, false);
  }
  range_ = copy;
  return true;
}

void StylePropertyParser::AddProperty(int32_t id, int32_t shorthand, const StyleValue* value,
                                      bool important, bool implicit) {
  // Packs an entry's header into one word: the property id in the masked bits, with the flags and
  // the shorthand index added on top. A shorthand of 0 means that the longhand was written by
  // itself.
  uint32_t metadata = static_cast<uint32_t>(id) & kMetadataIdMask;
  if (shorthand != 0) {
    metadata |= kMetadataFromShorthand;
    // The index tells which of a longhand's shorthands was used. It is looked up only for ids up
    // to 406; a longhand above that carries the from-shorthand flag without an index.
    if (id >= kFirstPropertyId && id <= 406) {
      metadata |= ShorthandIndexForLonghand(id, shorthand) << kMetadataShorthandIndexShift;
    }
  }
  if (important) metadata |= kMetadataImportant;
  if (implicit) metadata |= kMetadataImplicit;
  // Inheritance belongs to the property and not to the declaration. It is copied into the entry so
  // that it can be read without asking the property tables.
  if (IsInheritedProperty(id)) metadata |= kMetadataInherited;
  // Stops the process when the vector already holds 0x800000 entries, which is 8388608, before
  // another one is appended.
  KILN_CHECK(parsed_->size() < 0x800000, "too many parsed properties");
  AppendPropertySetEntry(parsed_, metadata, value);
}

void StylePropertyParser::AddExpandedProperty(int32_t shorthand, const StyleValue* value,
                                              bool important) {
  LonghandList longhands = ShorthandLonghands(shorthand);
  // All entries share the one value object, and none of them is marked implicit, since the
  // author's text does cover each longhand.
  for (uint32_t i = 0; i < longhands.count; ++i) {
    AddProperty(longhands.longhands[i], shorthand, value, important, false);
  }
}

// --- Single values ---

// transform-origin: a one- or two-value position, then an optional length (the depth).
static const StyleValue* ParseTransformOrigin(StyleTokenRange& range, int32_t mode) {
  const StyleValue* x = nullptr;
  const StyleValue* y = nullptr;
  if (!ConsumeTwoValuePosition(range, mode, &x, &y)) return nullptr;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(x);
  list->Append(y);
  // Whatever follows the position must be a length: "left top 5px" gives a list of three, "left
  // top 5%" is refused. Without a depth the list has two items, so its size tells the two forms
  // apart.
  if (!range.AtEnd()) {
    const StyleValue* z = ConsumeLength(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
    if (z == nullptr) return nullptr;
    list->Append(z);
  }
  return list;
}

// translate: none, or x, then an optional y, then (after a y) an optional z length.
static const StyleValue* ParseTranslate(StyleTokenRange& range, int32_t mode) {
  if (range.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(range);
  const StyleValue* x = ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
  if (x == nullptr) return nullptr;
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(x);
  // The list is returned even for a single component, so a reader of the value always finds a list
  // unless the keyword none was given. Its size, 1 to 3, says how many components were written.
  if (range.AtEnd()) return list;
  const StyleValue* y = ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
  if (y == nullptr) return nullptr;
  list->Append(y);
  if (range.AtEnd()) return list;
  // The depth takes a length only, unlike the first two components, which also accept percentages.
  // Tokens after it are left for the caller's test for the end.
  const StyleValue* z = ConsumeLength(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
  if (z == nullptr) return nullptr;
  list->Append(z);
  return list;
}

// The axis word of a rotation (x, y or z), written back in lower case.
static const StyleValue* ConsumeRotationAxisName(StyleTokenRange& range) {
  const StyleToken& token = range.Peek();
  if (token.type() != kIdentToken) return nullptr;
  for (const char* name : {"x", "y", "z"}) {
    if (!token.TextEqualsIgnoringCase(name)) continue;
    range.ConsumeIncludingWhitespace();
    RefString text;
    // Stores the lower-case name from the table and not the token's own text, so "X" and "x" give
    // equal values.
    MakeRefString(&text, name);
    return CreateCustomIdentValue(text);
  }
  return nullptr;
}

// rotate: none, or an angle with an optional axis before or after it (a word or three numbers).
// The value is the axis (when given) followed by the angle.
static const StyleValue* ParseRotate(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(range);
  StyleValueList* axis = StyleValueList::Create(kSpaceSeparator);
  const StyleValue* angle = nullptr;
  while (!range.AtEnd()) {
    // Note: a number is never taken as an angle here (even a unitless zero), so that the
    // axis "0 0 1" reads as numbers.
    if (angle == nullptr && range.Peek().type() != kNumberToken) {
      angle = ConsumeAngle(range);
      if (angle != nullptr) continue;
    }
    // Reached when the token can no longer be an angle. An axis that is already filled means a
    // second axis, which is refused. A second angle also gets past this line when there is no axis
    // yet, and fails below because it is no number.
    if (axis->size() != 0) return nullptr;
    if (const StyleValue* name = ConsumeRotationAxisName(range)) {
      axis->Append(name);
      continue;
    }
    // A numeric axis needs all three numbers; "0 1 45deg" fails on the third turn.
    for (int i = 0; i < 3; ++i) {
      const StyleValue* number = ConsumeNumber(range, kValueRangeAll);
      if (number == nullptr) return nullptr;
      axis->Append(number);
    }
  }
  if (angle == nullptr) return nullptr;
  // The list was built as the axis and becomes the value by taking the angle last. With no axis it
  // holds the angle alone, and a reader finds the angle in the last position in either case.
  axis->Append(angle);
  return axis;
}

// scale: none, or one to three numbers.
static const StyleValue* ParseScale(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(range);
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  // Stops after three numbers even if more follow, and the test for the end below then refuses "1
  // 1 1 1". The same line refuses an empty value, for which the list stays empty.
  while (!range.AtEnd() && list->size() < 3) {
    const StyleValue* number = ConsumeNumber(range, kValueRangeAll);
    if (number == nullptr) return nullptr;
    list->Append(number);
  }
  return list->size() != 0 && range.AtEnd() ? list : nullptr;
}

// The keyword of an identifier value, else 0.
static int32_t KeywordIdOf(const StyleValue* value) {
  // Accepts null, so that list items can be compared without a test at each place. The 0 equals no
  // item's keyword in the duplicate checks that use it.
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return To<IdentifierStyleValue>(*value).keyword();
}

// touch-action: auto, none, manipulation, or any of a horizontal pan, a vertical pan and
// pinch-zoom, each at most once and in any order.
static const StyleValue* ParseTouchAction(StyleTokenRange& range) {
  int32_t keyword = range.Peek().KeywordId();
  if (keyword == kKeywordAuto || keyword == kKeywordNone || keyword == kKeywordManipulation) {
    return ConsumeIdent(range);
  }
  // The arrays end with a 0, which is how ConsumeIdentIfOneOf is told where the choices stop. An
  // array without it would be read past its end.
  static constexpr int32_t kHorizontal[] = {kKeywordPanX, kKeywordPanLeft, kKeywordPanRight, 0};
  static constexpr int32_t kVertical[] = {kKeywordPanY, kKeywordPanUp, kKeywordPanDown, 0};
  static constexpr int32_t kZoom[] = {kKeywordPinchZoom, 0};
  const int32_t* groups[] = {kHorizontal, kVertical, kZoom};
  bool seen[3] = {};
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  while (!range.AtEnd()) {
    const StyleValue* item = nullptr;
    // Each item takes the first open group that knows it and closes that group. "pan-left
    // pinch-zoom" fills two groups; "pan-left pan-right" fails, because both belong to the
    // horizontal group, closed by the first.
    for (int group = 0; group < 3 && item == nullptr; ++group) {
      if (seen[group]) continue;
      item = ConsumeIdentIfOneOf(range, groups[group]);
      seen[group] = item != nullptr;
    }
    if (item == nullptr) return nullptr;
    list->Append(item);
  }
  return list->size() != 0 ? list : nullptr;
}

// contain: none, strict, content, or any of size, layout, style and paint, each at most once.
static const StyleValue* ParseContain(StyleTokenRange& range) {
  int32_t keyword = range.Peek().KeywordId();
  if (keyword == kKeywordNone || keyword == kKeywordStrict || keyword == kKeywordContent) {
    return ConsumeIdent(range);
  }
  static constexpr int32_t kItems[] = {kKeywordSize, kKeywordLayout, kKeywordStyle, kKeywordPaint,
                                       0};
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  while (!range.AtEnd()) {
    int32_t next = range.Peek().KeywordId();
    // Compares the coming keyword with what the list already holds, before it is consumed. The
    // list can hold only the four items below, so this scan stays short and also limits the list
    // to four.
    for (uint32_t i = 0; i < list->size(); ++i) {
      if (KeywordIdOf(list->item(i)) == next) return nullptr;
    }
    const StyleValue* item = ConsumeIdentIfOneOf(range, kItems);
    if (item == nullptr) return nullptr;
    list->Append(item);
  }
  return list->size() != 0 ? list : nullptr;
}

// clip: auto, or rect() with its four sides (top, right, bottom, left), each a length or auto,
// separated all by commas or all by spaces.
static const StyleValue* ParseClipRect(StyleTokenRange& range, int32_t mode) {
  if (range.Peek().KeywordId() == kKeywordAuto) return ConsumeIdent(range);
  if (range.Peek().FunctionKeywordId() != kKeywordRect) return nullptr;
  StyleTokenRange copy = range;
  // Both the block and its contents come from the copy. range moves to the copy only after all
  // four sides are read, so a refused rect() leaves the caller's position alone.
  StyleTokenRange contents = copy.ConsumeBlockContents();
  const StyleValue* sides[4] = {};
  bool commas = false;
  for (int i = 0; i < 4; ++i) {
    // The separator after the first side says which the others take.
    if (i == 1) {
      // A comma after the first side makes commas obligatory before the third and fourth:
      // "rect(1px, 2px 3px 4px)" fails at the third side. Without one, a later comma is in the
      // place of a side and fails there as a length.
      commas = ConsumeComma(contents);
    } else if (i > 1 && commas && !ConsumeComma(contents)) {
      return nullptr;
    }
    sides[i] = AutoOr(contents, [&] {
      return ConsumeLength(contents, mode, kValueRangeAll, kUnitlessQuirkAllow);
    });
    if (sides[i] == nullptr) return nullptr;
  }
  if (!contents.AtEnd()) return nullptr;
  range = copy;
  return CreateQuadValue(0, sides[0], sides[1], sides[2], sides[3]);
}

// will-change: auto, or a comma-separated list of contents, scroll-position and property names
// (names of no property are kept and mean nothing; will-change itself, none, all and auto may
// not be named).
static const StyleValue* ParseWillChange(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordAuto) return ConsumeIdent(range);
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  do {
    const StyleToken& token = range.Peek();
    if (token.type() != kIdentToken) return nullptr;
    int32_t keyword = token.KeywordId();
    if (keyword == kKeywordContents || keyword == kKeywordScrollPosition) {
      list->Append(ConsumeIdent(range));
      // In a do loop, continue jumps to the condition, so ConsumeComma still runs and decides
      // whether another name follows. The same holds for the other continue in this loop.
      continue;
    }
    if (keyword == kKeywordNone || keyword == kKeywordAll || keyword == kKeywordAuto) {
      return nullptr;
    }
    RefString name = token.TextString();
    // The alias bit is masked off, so a property's older name is stored as the id of the property
    // itself and is caught by the will-change test below too.
    int32_t property = PropertyIdFromString(name) & kBaseIdMask;
    if (property == kPropertyWillChange) return nullptr;
    if (property >= kFirstPropertyId && property <= kLastPropertyId) {
      range.ConsumeIncludingWhitespace();
      // Known properties are stored by id and not by text. The token has to be consumed by hand
      // here, because the value is built from the id and no consumer was called.
      list->Append(CreatePropertyIdValue(property));
      continue;
    }
    const StyleValue* ident = ConsumeCustomIdent(range);
    if (ident == nullptr) return nullptr;
    list->Append(ident);
  } while (ConsumeComma(range));
  return list;
}

// paint-order: normal, or fill, stroke and markers in the order they paint, each at most once
// (those left out follow in their usual order).
static const StyleValue* ParsePaintOrder(StyleTokenRange& range) {
  if (range.Peek().KeywordId() == kKeywordNormal) return ConsumeIdent(range);
  static constexpr int32_t kItems[] = {kKeywordFill, kKeywordStroke, kKeywordMarkers, 0};
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  while (!range.AtEnd()) {
    int32_t keyword = range.Peek().KeywordId();
    // Refuses a repeated keyword before it is consumed. The list keeps the order of the text,
    // which is the point of this property, so the items must not be sorted.
    for (uint32_t i = 0; i < list->size(); ++i) {
      if (KeywordIdOf(list->item(i)) == keyword) return nullptr;
    }
    const StyleValue* item = ConsumeIdentIfOneOf(range, kItems);
    if (item == nullptr) return nullptr;
    list->Append(item);
  }
  return list->size() != 0 ? list : nullptr;
}

// text-decoration-skip: objects, ink, or both.
static const StyleValue* ParseDecorationSkip(StyleTokenRange& range) {
  static constexpr int32_t kItems[] = {kKeywordObjects, kKeywordInk, 0};
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  while (!range.AtEnd()) {
    int32_t keyword = range.Peek().KeywordId();
    // With at most two items, comparing against the first is enough to find a repetition. A third
    // keyword gets null from the line below and is refused.
    if (list->size() == 1 && KeywordIdOf(list->item(0)) == keyword) return nullptr;
    const StyleValue* item = list->size() < 2 ? ConsumeIdentIfOneOf(range, kItems) : nullptr;
    if (item == nullptr) return nullptr;
    list->Append(item);
  }
  return list->size() != 0 ? list : nullptr;
}

// scroll-snap-coordinate: none or a comma-separated list of positions.
static const StyleValue* ParseSnapCoordinates(StyleTokenRange& range, int32_t mode) {
  if (range.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(range);
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  do {
    const StyleValue* x = nullptr;
    const StyleValue* y = nullptr;
    // A position takes one to four values, so it ends where no further component follows; the
    // comma then starts the next one. A refused position refuses the whole list.
    if (!ConsumePosition(range, mode, kUnitlessQuirkForbid, &x, &y)) return nullptr;
    list->Append(StyleValuePair::Create(x, y, 1));
  } while (ConsumeComma(range));
  return list;
}

// stroke-dasharray: none, or dash lengths (lengths, percentages or plain numbers of user units)
// separated by commas, spaces or both.
static const StyleValue* ParseDashArray(StyleTokenRange& range, int32_t mode) {
  if (range.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(range);
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  while (!range.AtEnd()) {
    const StyleValue* dash =
        ConsumeLengthOrPercent(range, mode, kValueRangeNonNegative, kUnitlessQuirkForbid);
    // The length is tried first, so a number is taken only where the length grammar declines it.
    // Both forms can stand in one list, as in "5 10%".
    if (dash == nullptr) dash = ConsumeNumber(range, kValueRangeNonNegative);
    if (dash == nullptr) return nullptr;
    list->Append(dash);
    // The comma is optional between dashes, but one that ends the value is refused: "5, 3" and "5
    // 3" give the same list, "5, 3," gives null.
    if (ConsumeComma(range) && range.AtEnd()) return nullptr;
  }
  return list->size() != 0 ? list : nullptr;
}

// offset-anchor, offset-position: auto or a position.
static const StyleValue* ParseOptionalPosition(StyleTokenRange& range, int32_t mode) {
  if (range.Peek().KeywordId() == kKeywordAuto) return ConsumeIdent(range);
  const StyleValue* x = nullptr;
  const StyleValue* y = nullptr;
  if (!ConsumePosition(range, mode, kUnitlessQuirkForbid, &x, &y)) return nullptr;
  return StyleValuePair::Create(x, y, 1);
}

// A cursor keyword: one the cursor kinds are stored for (the legacy grab keywords included).
static bool IsCursorKeyword(const StyleToken& token) {
  uint32_t stored = 0;
  // Asks the stored-value table of the cursor property, so the accepted keywords are exactly those
  // the computed style can hold. Only the answer matters; the stored number is dropped.
  return token.type() == kIdentToken &&
         KeywordFieldFor(kPropertyCursor)->StoredValueOf(token.KeywordId(), &stored);
}

// cursor: [ <url or image set> [<x> <y>]? , ]* then its keyword; null when the value does not
// end in one cursor keyword.
static const StyleValue* ParseCursor(StyleTokenRange& range, const StyleParserContext& context) {
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  for (;;) {
    StyleTokenRange attempt = range;
    const StyleValue* image = ConsumeImageOrNull(attempt, context);
    // No image at this place ends the list of images. range still stands before the attempt, so
    // the cursor keyword can be read from it.
    if (image == nullptr) break;
    // An image function of another class, such as a gradient, refuses the value. It must not end
    // the loop in the same way as a missing image, since the text did name an image here.
    if (!image->IsA(StyleValueClass::kImage) && !image->IsA(StyleValueClass::kImageSet)) {
      return nullptr;
    }
    range = attempt;
    // The hot spot, in image pixels: both numbers or neither.
    double x = 0;
    double y = 0;
    const bool has_hot_spot = ConsumeNumberRaw(range, &x);
    // One number alone is refused. The flag passed on below keeps an explicit hot spot of 0 0
    // apart from a hot spot that was not given, although both store zeros.
    if (has_hot_spot && !ConsumeNumberRaw(range, &y)) return nullptr;
    // The comma is required behind each image, so the value cannot end in one: "url(a.png)" fails
    // here, and "url(a.png), pointer" goes on to the keyword.
    if (!ConsumeComma(range)) return nullptr;
    auto to_int = [](double v) {
      // The clamp comes before the cast because converting a double outside the range of the
      // integer is undefined. Fractions are cut towards zero: 3.9 becomes 3.
      return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
    };
    list->Append(CreateTaggedValue(image, to_int(x), to_int(y), has_hot_spot));
  }
  if (!IsCursorKeyword(range.Peek())) return nullptr;
  const StyleValue* keyword = ConsumeIdent(range);
  // A keyword without images is returned bare. Only a value with images is a list, and its last
  // item is then the keyword.
  if (list->size() == 0) return keyword;
  list->Append(keyword);
  return list;
}

// Chooses the grammar in a fixed order: properties named here, keyword-only properties, a
// property's own grammar, then its family. The first that applies decides, and its null is final.
// The shorthand argument is 0 for a longhand written alone and otherwise names the shorthand being
// read, which turns some quirks off. The end of the range is for the caller to check.
const StyleValue* StylePropertyParser::ParseSingleValue(int32_t full_id, int32_t shorthand) {
  int32_t id = full_id & kBaseIdMask;
  if (id == kPropertySize) return ParsePageSize(range_, mode());
  if (id == kPropertyTransformOrigin) return ParseTransformOrigin(range_, mode());
  if (id == kPropertyTranslate) return ParseTranslate(range_, mode());
  if (id == kPropertyRotate) return ParseRotate(range_);
  if (id == kPropertyScale) return ParseScale(range_);
  if (id == kPropertyTouchAction) return ParseTouchAction(range_);
  if (id == kPropertyContain) return ParseContain(range_);
  if (id == kPropertyClip) return ParseClipRect(range_, mode());
  if (id == kPropertyWillChange) return ParseWillChange(range_);
  if (id == kPropertyPaintOrder) return ParsePaintOrder(range_);
  if (id == kPropertyTextDecorationSkip) return ParseDecorationSkip(range_);
  if (id == kPropertyScrollSnapCoordinate) return ParseSnapCoordinates(range_, mode());
  if (id == kPropertyStrokeDasharray) return ParseDashArray(range_, mode());
  if (id == kPropertyOffsetAnchor || id == kPropertyOffsetPosition) {
    return ParseOptionalPosition(range_, mode());
  }
  if (id == kPropertyContent) return ParseContentList(range_, context_);
  if (id == kPropertyCounterReset) return ParseCounterDirectives(range_, 0);
  if (id == kPropertyCounterIncrement) return ParseCounterDirectives(range_, 1);
  if (id == kPropertyQuotes) return ParseQuotes(range_);
  if (id == kPropertyZoom) return ParseZoom(range_);
  if (id == kPropertyFill || id == kPropertyStroke) return ParseVectorPaint(range_, mode());
  if (id == kPropertyRx || id == kPropertyRy) return ParseShapeRadius(range_);
  if (id == kPropertyWebkitLineClamp) return ParseLineClamp(range_);
  if (id == kPropertyPage) return ParsePageName(range_);
  if (id == kPropertyImageOrientation) return ParseImageOrientation(range_);
  if (id == kPropertyTextUnderlinePosition) return ParseUnderlinePosition(range_);
  if (id == kPropertyWebkitHighlight) return ParseHighlightName(range_);
  if (id == kPropertyBaselineShift) return ParseBaselineShift(range_);
  if (id == kPropertyTextSizeAdjust) return ParseTextSizeAdjust(range_);
  if (id == kPropertyCursor) return ParseCursor(range_, context_);
  // 1. Keyword-only properties.
  if (IsKeywordOnlyProperty(id)) {
    int32_t keyword = range_.Peek().KeywordId();
    // Validity depends on the parser mode as well as on the property. The check precedes the
    // counting, so an invalid keyword is not counted as a use.
    if (!IsValidKeywordForProperty(id, keyword, mode())) return nullptr;
    RecordKeywordUse(id, keyword, context_);
    return ConsumeIdent(range_);
  }
  // 2. The property's own grammar.
  if (PropertyOwnGrammar(id) != PropertyGrammar::kNone) return ParseOwnGrammar(id);
  // 3. The grammar family.
  if (id < kFirstPropertyId || id > 420) return nullptr;
  // Ids above 420 have been turned away before this. The full id goes along because some families
  // read the alias bit.
  return ParseFamily(id, full_id, shorthand);
}

const StyleValue* StylePropertyParser::ParseOwnGrammar(int32_t id) {
  // A reference and not a copy: whatever a case consumes moves the parser itself. The cases that
  // may refuse after reading work on a copy of their own and assign it back on success.
  StyleTokenRange& r = range_;
  int32_t m = mode();
  switch (PropertyOwnGrammar(id)) {
    case PropertyGrammar::kNone:
      return nullptr;
    case PropertyGrammar::kMargin:
    case PropertyGrammar::kInset:
      // Margins and insets may be negative and accept unitless numbers as a quirk; the logical
      // margins below take the same values without the quirk, and paddings refuse negative values.
      return AutoOr(
          r, [&] { return ConsumeLengthOrPercent(r, m, kValueRangeAll, kUnitlessQuirkAllow); });
    case PropertyGrammar::kMarginLogical:
      return AutoOr(
          r, [&] { return ConsumeLengthOrPercent(r, m, kValueRangeAll, kUnitlessQuirkForbid); });
    case PropertyGrammar::kPadding:
      return ConsumeLengthOrPercent(r, m, kValueRangeNonNegative, kUnitlessQuirkAllow);
    case PropertyGrammar::kPaddingLogical:
    case PropertyGrammar::kNonNegativeLengthPercent:
      return ConsumeLengthOrPercent(r, m, kValueRangeNonNegative, kUnitlessQuirkForbid);
    case PropertyGrammar::kFontSize:
      return ParseSizeKeywordOrLengthPercent(r, m, kUnitlessQuirkAllow);
    case PropertyGrammar::kLineHeight:
      return ParseNormalNumberOrLengthPercent(r, m);
    case PropertyGrammar::kFontFamily:
      return ParseFontFamilyList(r);
    case PropertyGrammar::kOpacity:
      // The full range of numbers is let through, so an opacity such as 1.5 is a valid declaration
      // and keeps its value at this stage.
      return ConsumeNumber(r, kValueRangeAll);
    case PropertyGrammar::kSpacing:
      if (r.Peek().KeywordId() == kKeywordNormal) return ConsumeIdent(r);
      return ConsumeLength(r, m, kValueRangeAll, kUnitlessQuirkAllow);
    case PropertyGrammar::kZIndex:
      // The lower limit is the smallest 32-bit integer, so in effect no integer of that type is
      // too small. Column counts and the positive integers use the same function with a limit of
      // 1.
      return AutoOr(r, [&] { return ConsumeInteger(r, -2147483648.0); });
    case PropertyGrammar::kInteger:
      return ConsumeInteger(r, -2147483648.0);
    case PropertyGrammar::kPositiveInteger:
      return ConsumeInteger(r, 1);
    case PropertyGrammar::kLength:
      return ConsumeLength(r, m, kValueRangeAll, kUnitlessQuirkForbid);
    case PropertyGrammar::kLineWidth:
      return ConsumeLineWidth(r, m, kUnitlessQuirkForbid);
    case PropertyGrammar::kColor:
      return ConsumeColor(r, m, false);
    case PropertyGrammar::kCaretColor:
      return AutoOr(r, [&] { return ConsumeColor(r, m, false); });
    case PropertyGrammar::kColorScheme: {
      // normal, or light and dark in the order given (at most eight of them).
      if (r.Peek().KeywordId() == kKeywordNormal) return ConsumeIdent(r);
      StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
      // Repeated words are accepted and kept. A ninth word is left in the range and so refuses the
      // value, as does any identifier other than the two.
      while (r.Peek().type() == kIdentToken && list->size() < 8 &&
             (r.Peek().KeywordId() == kKeywordLight || r.Peek().KeywordId() == kKeywordDark)) {
        list->Append(ConsumeIdent(r));
      }
      if (list->size() == 0) return nullptr;
      return list;
    }
    case PropertyGrammar::kColumnGap: {
      // normal, a non-negative length, or a non-negative percentage of the content width. A
      // calculation that mixes both is refused: the computed record holds one or the other.
      if (r.Peek().KeywordId() == kKeywordNormal) return ConsumeIdent(r);
      if (const StyleValue* length =
              ConsumeLength(r, m, kValueRangeNonNegative, kUnitlessQuirkForbid)) {
        return length;
      }
      return ConsumePercent(r, kValueRangeNonNegative);
    }
    case PropertyGrammar::kColumnWidth: {
      if (r.Peek().KeywordId() == kKeywordAuto) return ConsumeIdent(r);
      StyleTokenRange copy = r;
      const StyleValue* width =
          ConsumeLength(copy, m, kValueRangeNonNegative, kUnitlessQuirkForbid);
      if (width == nullptr) return nullptr;
      const auto& number = To<NumericStyleValue>(*width);
      // A plain zero is refused, so "0px" is invalid while "1px" passes. A calculated length is
      // let through, as its value is not looked at here. r has not moved when this returns null.
      if (!number.IsCalculated() && number.DoubleValue() == 0) return nullptr;
      r = copy;
      return width;
    }
    case PropertyGrammar::kColumnCount:
      return AutoOr(r, [&] { return ConsumeInteger(r, 1); });
    case PropertyGrammar::kFlexBasis:
      return AutoOr(r, [&] {
        return ConsumeLengthOrPercent(r, m, kValueRangeNonNegative, kUnitlessQuirkForbid);
      });
    case PropertyGrammar::kTabSize:
      // The integer is tried first, so a bare 0 or 4 is a count of characters. Only a value that
      // is no such integer, "16px" for instance, is read as a length.
      if (const StyleValue* count = ConsumeInteger(r, 0)) return count;
      return ConsumeLength(r, m, kValueRangeNonNegative, kUnitlessQuirkForbid);
    case PropertyGrammar::kVerticalAlign: {
      int32_t keyword = r.Peek().KeywordId();
      // The alignment keywords are taken by their consecutive ids, from baseline to
      // kKeywordWebkitBaselineMiddle. A keyword outside that range falls through and fails as a
      // length.
      if (keyword >= kKeywordBaseline && keyword <= kKeywordWebkitBaselineMiddle) {
        return ConsumeIdent(r);
      }
      return ConsumeLengthOrPercent(r, m, kValueRangeAll, kUnitlessQuirkAllow);
    }
    case PropertyGrammar::kFontSizeAdjust:
      if (r.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(r);
      return ConsumeNumber(r, kValueRangeNonNegative);
    case PropertyGrammar::kBorderSpacingLength:
      return ConsumeLength(r, m, kValueRangeNonNegative, kUnitlessQuirkAllow);
    case PropertyGrammar::kMaxLogicalSize:
      if (r.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(r);
      return ConsumeLengthOrPercent(r, m, kValueRangeNonNegative, kUnitlessQuirkForbid);
    case PropertyGrammar::kTextIndent:
      return ParseTextIndent(r, m);
    case PropertyGrammar::kImage:
      return ConsumeImage(r, context_);
    case PropertyGrammar::kClipPath:
      if (r.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(r);
      // The URL is tried before the shapes, and a URL that is found ends the grammar. The final
      // argument of the shape call is false here and true for shape-outside.
      if (const StyleValue* url = ConsumeUrlValue(r, context_)) return url;
      // FIXME: a reference box without a shape (the box itself as the clip) is not read yet.
      return ParseShapeWithBox(r, context_, false);
    case PropertyGrammar::kShapeOutside:
      if (r.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(r);
      if (const StyleValue* shape = ParseShapeWithBox(r, context_, true)) return shape;
      // The image comes last: shape functions have been declined by then, and a gradient or URL
      // can still serve.
      return ConsumeImageOrNull(r, context_);
    case PropertyGrammar::kCornerRadius: {
      const StyleValue* first =
          ConsumeLengthOrPercent(r, m, kValueRangeNonNegative, kUnitlessQuirkForbid);
      if (first == nullptr) return nullptr;
      const StyleValue* second =
          ConsumeLengthOrPercent(r, m, kValueRangeNonNegative, kUnitlessQuirkForbid);
      // A corner is a pair of a horizontal and a vertical radius. "10px" is stored as (10px, 10px)
      // and "10px 5%" as (10px, 5%), so readers need not handle a single value.
      return StyleValuePair::Create(first, second != nullptr ? second : first, 0);
    }
    case PropertyGrammar::kContentAlignment:
      return ParseContentAlignment(r);
    case PropertyGrammar::kSelfAlignment:
      return ParseSelfAlignment(r);
    case PropertyGrammar::kJustifyItems: {
      // "legacy", alone or with left, right or center in either order, or a self alignment.
      StyleTokenRange copy = r;
      int32_t keyword = copy.Peek().KeywordId();
      // The pair always has legacy first, so "left legacy" and "legacy left" give the same value.
      // Here legacy alone is complete.
      if (keyword == kKeywordLegacy) {
        const StyleValue* legacy = ConsumeIdent(copy);
        int32_t next = copy.Peek().KeywordId();
        if (next == kKeywordLeft || next == kKeywordRight || next == kKeywordCenter) {
          const StyleValue* side = ConsumeIdent(copy);
          r = copy;
          return StyleValuePair::Create(legacy, side, 0);
        }
        r = copy;
        return legacy;
      }
      // A side may also begin a plain self alignment. It is consumed from the copy only, and when
      // no legacy follows, the copy is dropped and ParseSelfAlignment starts again at the side.
      if (keyword == kKeywordLeft || keyword == kKeywordRight || keyword == kKeywordCenter) {
        const StyleValue* side = ConsumeIdent(copy);
        if (copy.Peek().KeywordId() == kKeywordLegacy) {
          const StyleValue* legacy = ConsumeIdent(copy);
          r = copy;
          return StyleValuePair::Create(legacy, side, 0);
        }
      }
      return ParseSelfAlignment(r);
    }
    case PropertyGrammar::kGridAutoFlow: {
      // [row | column] || dense
      const StyleValue* direction = nullptr;
      const StyleValue* dense = nullptr;
      // Two turns are enough for one keyword of each kind. A repetition such as "row column"
      // breaks out on the second turn with the keyword unread, and the caller refuses the
      // remainder.
      for (int i = 0; i < 2; ++i) {
        int32_t keyword = r.Peek().type() == kIdentToken ? r.Peek().KeywordId() : 0;
        if (direction == nullptr && (keyword == kKeywordRow || keyword == kKeywordColumn)) {
          direction = ConsumeIdent(r);
        } else if (dense == nullptr && keyword == kKeywordDense) {
          dense = ConsumeIdent(r);
        } else {
          break;
        }
      }
      if (direction == nullptr && dense == nullptr) return nullptr;
      if (dense == nullptr) return direction;
      StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
      // A lone dense is stored with row written out, so a list always reads direction, then dense.
      // A direction without dense stays a bare identifier and makes no list.
      list->Append(direction != nullptr ? direction : Pool().GetIdentifierStyleValue(kKeywordRow));
      list->Append(dense);
      return list;
    }
  }
  return nullptr;
}

const StyleValue* StylePropertyParser::ParseFamily(int32_t id, int32_t full_id, int32_t shorthand) {
  StyleTokenRange& r = range_;
  int32_t m = mode();
  switch (PropertyGrammarFamily(id)) {
    case 0:
      return ParseItemList(id, r, context_,
                           full_id == (kPropertyAnimationName | kPropertyIdAliasBit));
    case 1:
      // In quirks mode the colour grammar is asked to accept the quirky forms. The border colours
      // further down also look at the shorthand before they ask for that.
      return ConsumeColor(r, m, m == kQuirksParserMode);
    case 2:
      return ParseFontFeatureSettings(r);
    case 3:
      return ParseFontWeight(r);
    case 4:
      if (r.Peek().KeywordId() == kKeywordAuto) return ConsumeIdent(r);
      return ConsumeString(r);
    case 5:
      return ParseFilterList(r, context_);
    case 6:
      // Only background-size reads its alias (a single prefixed size is doubled), and the plain
      // mask-composite and mask-mode names theirs (they take other keywords).
      return ConsumeLayerList(
          full_id == (kPropertyBackgroundSize | kPropertyIdAliasBit) ||
                  full_id == (kPropertyWebkitMaskComposite | kPropertyIdAliasBit) ||
                  full_id == (kPropertyMaskSourceType | kPropertyIdAliasBit)
              ? full_id
              : id,
          r, context_);
    case 7:
    case 23: {
      int32_t keyword = r.Peek().KeywordId();
      if (keyword == kKeywordAuto || IsSizingKeywordAndCount(keyword, context_)) {
        return ConsumeIdent(r);
      }
      // The two families differ in this alone: family 23 accepts a unitless number as a quirk,
      // family 7 does not.
      int32_t quirk = PropertyGrammarFamily(id) == 23 ? kUnitlessQuirkAllow : kUnitlessQuirkForbid;
      return ConsumeLengthOrPercent(r, m, kValueRangeNonNegative, quirk);
    }
    case 8: {
      // Quirky colours are for a longhand written alone and for border-color. When the same
      // longhand is read as part of border-top, the shorthand is another one and the colour must
      // be written in a regular form.
      bool quirky = m == kQuirksParserMode && (shorthand == 0 || shorthand == kPropertyBorderColor);
      return ConsumeColor(r, m, quirky);
    }
    case 9: {
      // The same rule for widths, with border-width as the permitted shorthand: "border-width: 5"
      // may pass in quirks mode, whereas a 5 inside border-top may not.
      bool quirky = m == kQuirksParserMode && (shorthand == 0 || shorthand == kPropertyBorderWidth);
      return ConsumeLineWidth(r, m, quirky ? kUnitlessQuirkAllow : kUnitlessQuirkForbid);
    }
    case 10:
      return ConsumeBorderImageOutset(r);
    case 11:
      return ConsumeBorderImageRepeat(r);
    case 12:
      return ConsumeBorderImageSlice(id, r);
    case 13:
      return ConsumeBorderImageWidth(r);
    case 14:
      return ParseShadowList(r, m, true);
    case 15:
      // Bare numbers are accepted as lengths whatever the mode of the sheet, since the
      // unitless-length mode is passed in its place. Negative values are allowed in this family.
      return ConsumeLengthOrPercent(r, kUnitlessLengthParserMode, kValueRangeAll,
                                    kUnitlessQuirkForbid);
    case 16:
      return ParseNoneOrByteStreamFunction(r);
    case 28: {
      const StyleValue* path = ParseNoneOrByteStreamFunction(r);
      // An identifier at this point is the keyword none, which sets no path and is not counted.
      if (path != nullptr && !path->IsA(StyleValueClass::kIdentifier)) {
        // The older motion names (the shorthand and the path's alias) count apart from offset.
        bool motion =
            shorthand == kPropertyMotion || full_id == (kPropertyOffsetPath | kPropertyIdAliasBit);
        context_.CountFeatureUse(motion ? 1616 : 1617);
      }
      return path;
    }
    case 17:
      return ConsumeNumber(r, kValueRangeNonNegative);
    case 18:
      return ConsumeGridTrackList(r, m, kGridTrackListImplicit);
    case 19:
      return ConsumeGridLine(r);
    case 20:
      return ConsumeLengthOrPercent(r, m, kValueRangeNonNegative, kUnitlessQuirkForbid);
    case 21:
      return ConsumeGridTemplateAreas(r);
    case 22:
      return ConsumeGridTemplate(r, m);
    case 24:
      if (r.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(r);
      return ConsumeUrlValue(r, context_);
    case 25: {
      int32_t keyword = r.Peek().KeywordId();
      if (keyword == kKeywordNone || IsSizingKeywordAndCount(keyword, context_)) {
        return ConsumeIdent(r);
      }
      return ConsumeLengthOrPercent(r, m, kValueRangeNonNegative, kUnitlessQuirkAllow);
    }
    case 26: {
      const StyleValue* x = nullptr;
      const StyleValue* y = nullptr;
      if (!ConsumePosition(r, m, kUnitlessQuirkForbid, &x, &y)) return nullptr;
      return StyleValuePair::Create(x, y, 1);
    }
    case 27:
      return ConsumeLengthOrPercent(r, m, kValueRangeAll, kUnitlessQuirkForbid);
    case 29:
      return ParseAngleAndKeyword(r);
    case 30: {
      if (r.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(r);
      StyleTokenRange copy = r;
      const StyleValue* length = ConsumeLength(copy, m, kValueRangeAll, kUnitlessQuirkForbid);
      // Only the aliased name accepts a plain number, which is then stored in pixels: 500 becomes
      // 500px. Under the standard name the length stays null and the value is refused.
      if (length == nullptr && full_id == (kPropertyPerspective | kPropertyIdAliasBit)) {
        double number;
        if (ConsumeNumberRaw(copy, &number)) {
          length = Pool().CreateNumeric(number, kUnitPixels);
          context_.CountFeatureUse(1671);
        }
      }
      if (length == nullptr) return nullptr;
      const auto& numeric = To<NumericStyleValue>(*length);
      // The perspective must be above zero. Written as a negated comparison, the test also refuses
      // a value that compares false with everything. A calculated length is let through unseen,
      // and r moves only after the check.
      if (!numeric.IsCalculated() && !(numeric.DoubleValue() > 0)) return nullptr;
      r = copy;
      return length;
    }
    case 31: {
      // none, or repeat(<positive length-percentage>)
      if (r.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(r);
      if (r.Peek().FunctionKeywordId() != kKeywordRepeat) return nullptr;
      StyleTokenRange copy = r;
      StyleTokenRange contents = copy.ConsumeBlockContents();
      const StyleValue* length =
          ConsumeLengthOrPercent(contents, m, kValueRangeNonNegative, kUnitlessQuirkForbid);
      // The function must hold exactly one length or percentage. The copy protects r, which keeps
      // its place before repeat() when the contents are refused.
      if (length == nullptr || !contents.AtEnd()) return nullptr;
      const auto& number = To<NumericStyleValue>(*length);
      if (!number.IsCalculated() && !(number.DoubleValue() > 0)) return nullptr;
      r = copy;
      FunctionStyleValue* function = FunctionStyleValue::Create(kKeywordRepeat);
      function->Append(length);
      return function;
    }
    case 32:
      return ParseDistinctKeywordList(r);
    case 33:
      return ParseShadowList(r, m, false);
    case 34:
      // Under the aliased name the flag lets perspective() inside the list take a plain number as
      // pixels, matching the rule for the perspective property above.
      return ConsumeTransformList(r, context_,
                                  full_id == (kPropertyTransform | kPropertyIdAliasBit));
    case 35:
      return ConsumeLineWidth(r, m, kUnitlessQuirkForbid);
    case 36:
      return ConsumeBorderImage(id, r, context_);
    case 37:
      return ConsumeNumber(r, kValueRangeAll);
    case 38:
      if (r.Peek().KeywordId() == kKeywordNone) return ConsumeIdent(r);
      return ConsumeKeywordOffsetMask(r, context_);
    case 40:
    case 41: {
      int32_t keyword = r.Peek().KeywordId();
      bool horizontal = PropertyGrammarFamily(id) == 40;
      int32_t low = horizontal ? kKeywordLeft : kKeywordTop;
      int32_t high = horizontal ? kKeywordRight : kKeywordBottom;
      if (keyword == low || keyword == high || keyword == kKeywordCenter) {
        r.ConsumeIncludingWhitespace();
        // Edge keywords are stored as the percentages they stand for: left or top is 0%, center
        // 50%, right or bottom 100%. A value read back is therefore always numeric in these two
        // families.
        double percent = keyword == low ? 0 : (keyword == high ? 100 : 50);
        return Pool().CreateNumeric(percent, kUnitPercentage);
      }
      return ConsumeLengthOrPercent(r, m, kValueRangeAll, kUnitlessQuirkForbid);
    }
    default:
      break;
  }
  // Longhands that share a grammar with their shorthand's parts parse alone the same way.
  switch (id) {
    case kPropertyWebkitBorderAfterColor:
    case kPropertyWebkitBorderBeforeColor:
    case kPropertyWebkitBorderEndColor:
    case kPropertyWebkitBorderStartColor:
      // As parts of a shorthand these colours are read without the quirk, and with it only when
      // the longhand is written alone in quirks mode.
      return ConsumeColor(r, m, m == kQuirksParserMode && shorthand == 0);
    case kPropertyFontVariantCaps:
    case kPropertyFontVariantLigatures:
    case kPropertyFontVariantNumeric:
      return ParseFontVariantLonghand(id, r);
    case kPropertyWebkitTextEmphasisStyle:
      return ParseTextEmphasisStyle(r);
    default:
      // The families without a grammar of their own (and ids outside the family table) take
      // no value here.
      return nullptr;
  }
}

// --- Shorthands ---

bool StylePropertyParser::ParseShorthandValue(int32_t full_id, bool important) {
  // Dispatches on the plain id, while the full id is kept for animation and border-radius, where
  // the older name follows other rules. Each grammar adds its own entries and answers whether the
  // whole range was consumed.
  int32_t id = full_id & kBaseIdMask;
  switch (id) {
    case kPropertyAnimation:
      return ParseLayeredListShorthand(
          this, id, full_id == (kPropertyAnimation | kPropertyIdAliasBit), important);
    case kPropertyTransition:
      return ParseLayeredListShorthand(this, id, false, important);
    case kPropertyBackground:
    case kPropertyMask:
    case kPropertyWebkitMask:
      return ParseLayeredShorthand(this, id, important);
    case kPropertyBackgroundPosition:
    case kPropertyWebkitMaskPosition:
      return ParsePositionListShorthand(this, id, important);
    case kPropertyBackgroundRepeat:
    case kPropertyWebkitMaskRepeat:
      return ParseRepeatShorthand(this, id, important);
    case kPropertyOffset:
      return ParseOffsetShorthand(this, important);
    case kPropertyBorder:
      return ParseBorderShorthand(important);
    case kPropertyListStyle:
      return ParseListStyleShorthand(important);
    case kPropertyBorderBottom:
    case kPropertyBorderLeft:
    case kPropertyBorderRight:
    case kPropertyBorderTop:
    case kPropertyColumnRule:
    case kPropertyFlexFlow:
    case kPropertyMotion:
    case kPropertyOutline:
    case kPropertyWebkitBorderAfter:
    case kPropertyWebkitBorderBefore:
    case kPropertyWebkitBorderEnd:
    case kPropertyWebkitBorderStart:
    case kPropertyWebkitTextEmphasis:
    case kPropertyWebkitTextStroke:
    case kPropertyTextDecoration:
      return ParseShorthandAnyOrder(id, important);
    case kPropertyMarker: {
      // One marker for the start, middle and end.
      const StyleValue* marker = ParseSingleValue(kPropertyMarkerStart, 0);
      if (marker == nullptr || !range_.AtEnd()) return false;
      AddExpandedProperty(id, marker, important);
      return true;
    }
    case kPropertyFontVariant:
      return ParseFontVariantShorthand(important);
    case kPropertyGrid:
      return ParseGridShorthand(this, important);
    case kPropertyGridTemplate:
      return ParseGridTemplateShorthand(this, id, important);
    case kPropertyGridArea:
      return ParseGridAreaShorthand(this, important);
    case kPropertyGridColumn:
    case kPropertyGridRow:
      return ParseGridLineShorthand(this, id, important);
    case kPropertyBorderColor:
    case kPropertyBorderStyle:
    case kPropertyBorderWidth:
    case kPropertyMargin:
    case kPropertyPadding:
    case kPropertyInset:
      return ParseFourSidesShorthand(id, important);
    case kPropertyBorderSpacing:
    case kPropertyPlaceContent:
    case kPropertyPlaceItems:
    case kPropertyPlaceSelf:
      return ParseLonghandPairShorthand(id, important);
    case kPropertyBorderImage:
    case kPropertyWebkitMaskBoxImage:
      return ParseBorderImageShorthand(this, id, important);
    case kPropertyBorderRadius:
      return ParseBorderRadiusShorthand(full_id == (kPropertyBorderRadius | kPropertyIdAliasBit),
                                        important);
    case kPropertyColumns:
      return ParseColumnsShorthand(important);
    case kPropertyGridGap:
      return ParseGridGapShorthand(important);
    case kPropertyFlex:
      return ParseFlexShorthand(important);
    case kPropertyFont: {
      int32_t keyword = range_.Peek().KeywordId();
      // The system font keywords have consecutive ids from caption to status-bar. They replace the
      // whole shorthand, so they are separated before the ordinary grammar, which would look for a
      // size.
      if (keyword >= kKeywordCaption && keyword <= kKeywordStatusBar) {
        return ParseSystemFont(important);
      }
      return ParseFontShorthand(important);
    }
    case kPropertyOverflow: {
      int32_t keyword = range_.Peek().KeywordId();
      if (!IsValidKeywordForProperty(kPropertyOverflowY, keyword, mode())) return false;
      range_.ConsumeIncludingWhitespace();
      if (!range_.AtEnd()) return false;
      // The paged keywords are checked against overflow-y and stored there, while overflow-x
      // becomes auto. For any other keyword both longhands are equal: "hidden" gives hidden twice.
      int32_t x = keyword == kKeywordWebkitPagedX || keyword == kKeywordWebkitPagedY ? kKeywordAuto
                                                                                     : keyword;
      AddProperty(kPropertyOverflowX, id, Pool().GetIdentifierStyleValue(x), important, false);
      AddProperty(kPropertyOverflowY, id, Pool().GetIdentifierStyleValue(keyword), important,
                  false);
      return true;
    }
    case kPropertyPageBreakAfter:
    case kPropertyPageBreakBefore:
    case kPropertyPageBreakInside:
    case kPropertyWebkitColumnBreakAfter:
    case kPropertyWebkitColumnBreakBefore:
    case kPropertyWebkitColumnBreakInside:
      return ParseMappedKeywordShorthand(id, important);
    case kPropertyWebkitMarginCollapse: {
      int32_t keyword = range_.Peek().KeywordId();
      if (!IsValidKeywordForProperty(kPropertyWebkitMarginBeforeCollapse, keyword, mode())) {
        return false;
      }
      range_.ConsumeIncludingWhitespace();
      // The first entry is added before the second keyword has been read. If that keyword is
      // invalid, false is returned with the entry already in the vector.
      AddProperty(kPropertyWebkitMarginBeforeCollapse, id, Pool().GetIdentifierStyleValue(keyword),
                  important, false);
      // One keyword serves both longhands. A second one replaces it for the after side, and a
      // third is left over and refuses the value at the end.
      int32_t after = keyword;
      if (!range_.AtEnd()) {
        after = range_.Peek().KeywordId();
        if (!IsValidKeywordForProperty(kPropertyWebkitMarginAfterCollapse, after, mode())) {
          return false;
        }
        range_.ConsumeIncludingWhitespace();
      }
      AddProperty(kPropertyWebkitMarginAfterCollapse, id, Pool().GetIdentifierStyleValue(after),
                  important, false);
      return range_.AtEnd();
    }
    default:
      // Every shorthand has its grammar above; other ids are no shorthands.
      return false;
  }
}

bool StylePropertyParser::ParseShorthandAnyOrder(int32_t shorthand, bool important) {
  LonghandList longhands = ShorthandLonghands(shorthand);
  // Protects the fixed array below: a shorthand with more longhands than slots would write past
  // it. Widen both together when a longer shorthand is sent here.
  KILN_CHECK(longhands.count <= 6, "any-order shorthands have at most 6 longhands");
  const StyleValue* values[6] = {};
  while (!range_.AtEnd()) {
    bool found = false;
    // Each turn gives the coming tokens to the first unfilled longhand that accepts them, so the
    // table's order settles any ambiguity. The next longhand is tried from the same place, which
    // requires that a grammar used here consumes nothing when it returns null.
    for (uint32_t i = 0; i < longhands.count && !found; ++i) {
      if (values[i] != nullptr) continue;
      values[i] = ParseSingleValue(longhands.longhands[i], shorthand);
      found = values[i] != nullptr;
    }
    // Also catches a second value of a kind already filled: in "solid 1px dotted" for an outline,
    // dotted finds the style slot taken and no other longhand wants it.
    if (!found) return false;
  }
  // A longhand the text left out takes the initial value and is marked implicit, so that the
  // declaration can tell it from one written `initial`.
  for (uint32_t i = 0; i < longhands.count; ++i) {
    const bool left_out = values[i] == nullptr;
    const StyleValue* value = left_out ? Pool().initial_value() : values[i];
    AddProperty(longhands.longhands[i], shorthand, value, important, left_out);
  }
  return true;
}

bool StylePropertyParser::ParseListStyleShorthand(bool important) {
  const StyleValue* position = nullptr;
  const StyleValue* image = nullptr;
  const StyleValue* type = nullptr;
  const StyleValue* none = nullptr;
  int nones = 0;
  while (!range_.AtEnd()) {
    // `none` fits both the image and the type: which one it is waits until the rest is read.
    if (range_.Peek().KeywordId() == kKeywordNone) {
      none = ConsumeIdent(range_);
      // There are two longhands that can take none, so a third one cannot have a place. The
      // remaining case, two nones with one longhand already given, is caught after the loop.
      if (++nones > 2) return false;
      continue;
    }
    if (position == nullptr &&
        (position = ParseSingleValue(kPropertyListStylePosition, kPropertyListStyle)) != nullptr) {
      continue;
    }
    if (image == nullptr &&
        (image = ParseSingleValue(kPropertyListStyleImage, kPropertyListStyle)) != nullptr) {
      continue;
    }
    if (type == nullptr &&
        (type = ParseSingleValue(kPropertyListStyleType, kPropertyListStyle)) != nullptr) {
      continue;
    }
    return false;
  }
  // Each `none` takes a longhand left unset.
  const int unset = (image == nullptr ? 1 : 0) + (type == nullptr ? 1 : 0);
  if (nones > unset) return false;
  if (nones > 0) {
    // A single none fills both longhands if both are free: "none" gives image none and type none.
    // "none square" has only the image free, and "none none square" was refused above with two
    // nones for one free place.
    if (image == nullptr) image = none;
    if (type == nullptr) type = none;
  }
  const StyleValue* initial = Pool().initial_value();
  AddProperty(kPropertyListStylePosition, kPropertyListStyle,
              position != nullptr ? position : initial, important, position == nullptr);
  // By now an image set through none is no longer null, so it is stored as explicit. Only a part
  // the text did not cover at all is marked implicit.
  AddProperty(kPropertyListStyleImage, kPropertyListStyle, image != nullptr ? image : initial,
              important, image == nullptr);
  AddProperty(kPropertyListStyleType, kPropertyListStyle, type != nullptr ? type : initial,
              important, type == nullptr);
  return true;
}

bool StylePropertyParser::ParseFourSidesShorthand(int32_t shorthand, bool important) {
  LonghandList longhands = ShorthandLonghands(shorthand);
  const StyleValue* sides[4] = {};
  // The longhands must be listed as top, right, bottom, left, for the copying rules below to hold.
  // The first side is required; the others stop at the first that does not parse.
  sides[0] = ParseSingleValue(longhands.longhands[0], shorthand);
  if (sides[0] == nullptr) return false;
  for (int i = 1; i < 4; ++i) {
    sides[i] = ParseSingleValue(longhands.longhands[i], shorthand);
    if (sides[i] == nullptr) break;
  }
  // The order matters, as the left side copies a right side that may itself have just been copied.
  // "1px 2px" becomes 1px 2px 1px 2px, "1px 2px 3px" takes 2px for the left, and "1px" goes to all
  // four.
  if (sides[1] == nullptr) sides[1] = sides[0];
  if (sides[2] == nullptr) sides[2] = sides[0];
  if (sides[3] == nullptr) sides[3] = sides[1];
  for (int i = 0; i < 4; ++i) {
    AddProperty(longhands.longhands[i], shorthand, sides[i], important, false);
  }
  // The entries are in place before this test. A fifth value or an unknown token therefore fails
  // after adding, and it is for the caller to deal with the entries.
  return range_.AtEnd();
}

bool StylePropertyParser::ParseBorderShorthand(bool important) {
  const StyleValue* width = nullptr;
  const StyleValue* style = nullptr;
  const StyleValue* color = nullptr;
  while (!range_.AtEnd()) {
    if (width == nullptr && (width = ConsumeLineWidth(range_, mode(), kUnitlessQuirkForbid))) {
      continue;
    }
    // The left style stands in for all four sides: its grammar is the same, and the result is
    // spread over the longhands of border-style below.
    if (style == nullptr && (style = ParseSingleValue(kPropertyBorderLeftStyle, kPropertyBorder))) {
      continue;
    }
    if (color == nullptr && (color = ConsumeColor(range_, mode(), false))) continue;
    // A token that fits no free part ends the loop without refusing yet; the test for the end at
    // the bottom does that. "1px 2px" stops here with the second width unread.
    break;
  }
  if (width == nullptr && style == nullptr && color == nullptr) return false;
  const StyleValue* initial = Pool().initial_value();
  // What the text left out (border-image always) takes the initial value, marked implicit.
  struct Part {
    int32_t shorthand;
    const StyleValue* value;
  } parts[] = {{kPropertyBorderWidth, width},
               {kPropertyBorderStyle, style},
               {kPropertyBorderColor, color},
               {kPropertyBorderImage, nullptr}};
  for (const Part& part : parts) {
    LonghandList longhands = ShorthandLonghands(part.shorthand);
    const bool left_out = part.value == nullptr;
    for (uint32_t i = 0; i < longhands.count; ++i) {
      // Each longhand names border-width, border-style, border-color or border-image as its
      // shorthand, and not border. "1px solid" gives explicit widths and styles, with implicit
      // initial values for the colours and the border image.
      AddProperty(longhands.longhands[i], part.shorthand, left_out ? initial : part.value,
                  important, left_out);
    }
  }
  return range_.AtEnd();
}

const StyleValue* StylePropertyParser::ParsePairPart(int32_t shorthand, int32_t longhand) {
  switch (shorthand) {
    case kPropertyPlaceContent:
      return ParseSimpleContentAlignment(range_);
    case kPropertyPlaceItems:
      // The shared self-alignment grammar also serves place-self. The keyword auto is refused for
      // place-items before that grammar sees it.
      if (range_.Peek().KeywordId() == kKeywordAuto) return nullptr;
      return ParseSimpleSelfAlignment(range_);
    case kPropertyPlaceSelf:
      return ParseSimpleSelfAlignment(range_);
    default:
      return ParseSingleValue(longhand, shorthand);
  }
}

bool StylePropertyParser::ParseLonghandPairShorthand(int32_t shorthand, bool important) {
  LonghandList longhands = ShorthandLonghands(shorthand);
  const StyleValue* first = ParsePairPart(shorthand, longhands.longhands[0]);
  if (first == nullptr) return false;
  const StyleValue* second =
      range_.AtEnd() ? first : ParsePairPart(shorthand, longhands.longhands[1]);
  if (second == nullptr || !range_.AtEnd()) return false;
  AddProperty(longhands.longhands[0], shorthand, first, important, false);
  AddProperty(longhands.longhands[1], shorthand, second, important, false);
  return true;
}

bool StylePropertyParser::ParseBorderRadiusShorthand(bool legacy_two_values, bool important) {
  const StyleValue* horizontal[4];
  const StyleValue* vertical[4];
  // Fills four horizontal and four vertical radii, already completed from shorter forms. The flag
  // marks the aliased name, whose two-value form is read differently.
  if (!ParseCornerRadii(horizontal, vertical, range_, mode(), legacy_two_values)) return false;
  LonghandList longhands = ShorthandLonghands(kPropertyBorderRadius);
  for (uint32_t i = 0; i < longhands.count && i < 4; ++i) {
    // Stored in the same shape as a corner longhand written alone, a pair of the horizontal and
    // the vertical radius of that corner.
    AddProperty(longhands.longhands[i], kPropertyBorderRadius,
                StyleValuePair::Create(horizontal[i], vertical[i], 0), important, false);
  }
  return range_.AtEnd();
}

bool StylePropertyParser::ParseColumnsShorthand(bool important) {
  const StyleValue* width = nullptr;
  const StyleValue* count = nullptr;
  if (!ParseColumnWidthOrCount(range_, &width, &count)) return false;
  // The two parts can come in either order, and both calls share the same two outputs. At most two
  // parts are read; a third leaves the range unfinished.
  if (!range_.AtEnd() && !ParseColumnWidthOrCount(range_, &width, &count)) return false;
  if (!range_.AtEnd()) return false;
  // A part that neither call filled becomes auto, entered as an explicit keyword and not as an
  // implicit initial value.
  const StyleValue* automatic = Pool().GetIdentifierStyleValue(kKeywordAuto);
  AddProperty(kPropertyColumnWidth, 0, width != nullptr ? width : automatic, important, false);
  AddProperty(kPropertyColumnCount, 0, count != nullptr ? count : automatic, important, false);
  return true;
}

bool StylePropertyParser::ParseGridGapShorthand(bool important) {
  const StyleValue* row =
      ConsumeLengthOrPercent(range_, mode(), kValueRangeNonNegative, kUnitlessQuirkForbid);
  if (row == nullptr) return false;
  const StyleValue* column =
      ConsumeLengthOrPercent(range_, mode(), kValueRangeNonNegative, kUnitlessQuirkForbid);
  // This also settles why the second length was null: with the range at its end it was left out
  // and copies the row gap, otherwise an unreadable token stands there.
  if (!range_.AtEnd()) return false;
  AddProperty(kPropertyGridRowGap, kPropertyGridGap, row, important, false);
  AddProperty(kPropertyGridColumnGap, kPropertyGridGap, column != nullptr ? column : row, important,
              false);
  return true;
}

bool StylePropertyParser::ParseFlexShorthand(bool important) {
  // The bounds the grow and shrink factors are clamped to.
  constexpr double kFactorLimit = 3.4028234663852886e38;
  double grow = 1;
  double shrink = 1;
  const StyleValue* basis = nullptr;
  // The keyword none means grow 0, shrink 0 and a basis of auto. Tokens after it are refused by
  // the common test for the end below.
  if (range_.Peek().KeywordId() == kKeywordNone) {
    range_.ConsumeIncludingWhitespace();
    grow = 0;
    shrink = 0;
    basis = Pool().GetIdentifierStyleValue(kKeywordAuto);
  } else {
    if (range_.AtEnd()) return false;
    int numbers = 0;
    for (int item = 0; item < 3 && !range_.AtEnd(); ++item) {
      double number;
      StyleTokenRange copy = range_;
      // Numbers are tried before the basis, so a unitless 0 counts as a factor while a factor is
      // still wanted. In "1 1 0" the third number has no factor left and becomes a basis of 0px;
      // any third number other than 0 is refused.
      if (ConsumeNumberRaw(copy, &number)) {
        if (number < 0) return false;
        range_ = copy;
        if (numbers == 0) {
          grow = number;
        } else if (numbers == 1) {
          shrink = number;
        } else if (number == 0) {
          if (basis != nullptr) return false;
          basis = Pool().CreateNumeric(0, kUnitPixels);
        } else {
          return false;
        }
        ++numbers;
        continue;
      }
      if (basis != nullptr) return false;
      // What is no number has to be the basis, either auto or a length or percentage that is not
      // negative. A second basis was refused just before.
      basis = range_.Peek().KeywordId() == kKeywordAuto
                  ? ConsumeIdent(range_)
                  : ConsumeLengthOrPercent(range_, mode(), kValueRangeNonNegative,
                                           kUnitlessQuirkForbid);
      if (basis == nullptr) return false;
      // A basis in the middle is refused, because grow and shrink must be next to each other: "1
      // 10px 2" fails, while "10px 1 2" and "1 2 10px" pass.
      if (item == 1 && !range_.AtEnd()) return false;
    }
    // Without a basis the percentage 0% is used and not the initial auto: "2" becomes 2 1 0%. A
    // lone "auto" or "10px" keeps the factors at their starting value of 1.
    if (basis == nullptr) basis = Pool().CreateNumeric(0, kUnitPercentage);
  }
  if (!range_.AtEnd()) return false;
  // Only the upper bound needs a test, as negative factors were refused while reading.
  auto clamp = [&](double v) { return v > kFactorLimit ? kFactorLimit : v; };
  AddProperty(kPropertyFlexGrow, kPropertyFlex, Pool().CreateNumeric(clamp(grow), kUnitNumber),
              important, false);
  AddProperty(kPropertyFlexShrink, kPropertyFlex, Pool().CreateNumeric(clamp(shrink), kUnitNumber),
              important, false);
  AddProperty(kPropertyFlexBasis, kPropertyFlex, basis, important, false);
  return true;
}

bool StylePropertyParser::ParseMappedKeywordShorthand(int32_t shorthand, bool important) {
  int32_t keyword = range_.Peek().KeywordId();
  int32_t longhand = 0;
  // The value that the keyword always is translated to, or 0 where always is not accepted. The two
  // inside properties take the default branch, keep the 0 and so accept only auto and avoid.
  int32_t always = 0;
  switch (shorthand) {
    case kPropertyPageBreakAfter:
      longhand = kPropertyBreakAfter;
      always = kKeywordPage;
      break;
    case kPropertyPageBreakBefore:
      longhand = kPropertyBreakBefore;
      always = kKeywordPage;
      break;
    case kPropertyWebkitColumnBreakAfter:
      longhand = kPropertyBreakAfter;
      always = kKeywordColumn;
      break;
    case kPropertyWebkitColumnBreakBefore:
      longhand = kPropertyBreakBefore;
      always = kKeywordColumn;
      break;
    default:
      longhand = kPropertyBreakInside;
      break;
  }
  bool page_form = shorthand == kPropertyPageBreakAfter || shorthand == kPropertyPageBreakBefore;
  int32_t stored = 0;
  // The stored value belongs to the newer longhand: "page-break-after: always" becomes break-after
  // page, and "-webkit-column-break-after: always" becomes break-after column. left and right pass
  // for page breaks alone.
  if (keyword == kKeywordAlways && always != 0) {
    stored = always;
  } else if (keyword == kKeywordAuto || keyword == kKeywordAvoid ||
             (page_form && (keyword == kKeywordLeft || keyword == kKeywordRight))) {
    stored = keyword;
  } else {
    return false;
  }
  range_.ConsumeIncludingWhitespace();
  if (!range_.AtEnd()) return false;
  AddProperty(longhand, shorthand, Pool().GetIdentifierStyleValue(stored), important, false);
  return true;
}

bool StylePropertyParser::ParseSystemFont(bool important) {
  // The keyword itself is dropped: each of the system font names gives the same 13px system-ui
  // font in normal style and weight.
  range_.ConsumeIncludingWhitespace();
  if (!range_.AtEnd()) return false;
  // The platform's system font: the one fixed font of the headless desktop.
  const StyleValue* normal = Pool().GetIdentifierStyleValue(kKeywordNormal);
  StyleValueList* families = StyleValueList::Create(kCommaSeparator);
  RefString name;
  MakeRefString(&name, "system-ui");
  families->Append(Pool().FontFamilyNameValue(name));
  AddProperty(kPropertyFontStyle, kPropertyFont, normal, important, false);
  AddProperty(kPropertyFontWeight, kPropertyFont, normal, important, false);
  AddProperty(kPropertyFontSize, kPropertyFont, Pool().CreateNumeric(13, kUnitPixels), important,
              false);
  AddProperty(kPropertyFontFamily, kPropertyFont, families, important, false);
  // Resets the remaining longhands, so that this form sets the same properties as the ordinary
  // font shorthand. A longhand added to one of the two functions belongs in the other as well.
  for (int32_t longhand :
       {kPropertyFontStretch, kPropertyFontVariantCaps, kPropertyFontVariantLigatures,
        kPropertyFontVariantNumeric, kPropertyLineHeight}) {
    AddProperty(longhand, kPropertyFont, normal, important, false);
  }
  return true;
}

bool StylePropertyParser::ParseFontShorthand(bool important) {
  // Looks at every token before anything is read, because inherit or initial would otherwise be
  // taken as words of a family name further on.
  for (const StyleToken* t = range_.begin(); t != range_.end(); ++t) {
    int32_t keyword = t->KeywordId();
    if (keyword == kKeywordInherit || keyword == kKeywordInitial) return false;
  }
  const StyleValue* style = nullptr;
  const StyleValue* caps = nullptr;
  const StyleValue* weight = nullptr;
  const StyleValue* stretch = nullptr;
  while (!range_.AtEnd()) {
    int32_t keyword = range_.Peek().KeywordId();
    // The word normal fits several parts and goes to the first one still open. In "normal bold
    // 12px serif" the style takes normal, the weight takes bold, and 12px fits none and ends the
    // loop.
    if (style == nullptr && IsValidKeywordForProperty(kPropertyFontStyle, keyword, mode())) {
      style = ConsumeIdent(range_);
      continue;
    }
    if (caps == nullptr && (keyword == kKeywordNormal || keyword == kKeywordSmallCaps)) {
      caps = ConsumeIdent(range_);
      continue;
    }
    if (weight == nullptr && (weight = ParseFontWeight(range_)) != nullptr) continue;
    if (stretch == nullptr && IsValidKeywordForProperty(kPropertyFontStretch, keyword, mode())) {
      stretch = ConsumeIdent(range_);
      continue;
    }
    break;
  }
  // The size and the family are both required, so a value made up of these optional words alone is
  // refused.
  if (range_.AtEnd()) return false;
  const StyleValue* normal = Pool().GetIdentifierStyleValue(kKeywordNormal);
  AddProperty(kPropertyFontStyle, kPropertyFont, style != nullptr ? style : normal, important,
              false);
  AddProperty(kPropertyFontVariantCaps, kPropertyFont, caps != nullptr ? caps : normal, important,
              false);
  AddProperty(kPropertyFontWeight, kPropertyFont, weight != nullptr ? weight : normal, important,
              false);
  AddProperty(kPropertyFontStretch, kPropertyFont, stretch != nullptr ? stretch : normal, important,
              false);
  // These two cannot be written in the shorthand, but are reset to normal, so that settings from
  // an earlier declaration do not live on.
  AddProperty(kPropertyFontVariantLigatures, kPropertyFont, normal, important, false);
  AddProperty(kPropertyFontVariantNumeric, kPropertyFont, normal, important, false);
  const StyleValue* size = ParseSizeKeywordOrLengthPercent(range_, mode(), kUnitlessQuirkForbid);
  // Something has to follow the size, since the family is still to come: "12px" alone fails here.
  // The quirk is off, so a unitless size is refused in the shorthand.
  if (size == nullptr || range_.AtEnd()) return false;
  AddProperty(kPropertyFontSize, kPropertyFont, size, important, false);
  const StyleValue* line_height = normal;
  // After a slash a line height is obligatory; without one it is reset to normal. "12px/1.5 serif"
  // stores the factor 1.5 and not a length.
  if (ConsumeSlash(range_)) {
    line_height = ParseNormalNumberOrLengthPercent(range_, mode());
    if (line_height == nullptr) return false;
  }
  AddProperty(kPropertyLineHeight, kPropertyFont, line_height, important, false);
  const StyleValue* families = ParseFontFamilyList(range_);
  if (families == nullptr) return false;
  AddProperty(kPropertyFontFamily, kPropertyFont, families, important, false);
  return range_.AtEnd();
}

bool StylePropertyParser::ParseFontFaceDescriptor(int32_t id) {
  const StyleValue* value = nullptr;
  switch (id) {
    case kPropertyFontFamily: {
      int32_t keyword = range_.Peek().KeywordId();
      // A generic family name cannot name a font face. The test looks at the keyword of the first
      // token; the same word in quotes is a string and goes on to the name grammar.
      if (keyword >= kKeywordSerif && keyword <= kKeywordMonospace) return false;
      value = ParseFontFamilyName(range_);
      break;
    }
    case kPropertyFontStretch:
    case kPropertyFontStyle: {
      int32_t keyword = range_.Peek().KeywordId();
      // An invalid keyword leaves the value null, and the common test after the switch refuses it.
      // Most of the cases leave their failures to that line.
      if (IsValidKeywordForProperty(id, keyword, mode())) value = ConsumeIdent(range_);
      break;
    }
    case kPropertyFontWeight:
      value = ParseFontWeight(range_);
      break;
    case kPropertyFontDisplay: {
      static const int32_t kDisplays[] = {kKeywordSwap,  kKeywordFallback, kKeywordOptional,
                                          kKeywordBlock, kKeywordAuto,     0};
      value = ConsumeIdentIfOneOf(range_, kDisplays);
      break;
    }
    case kPropertyUnicodeRange: {
      StyleValueList* list = StyleValueList::Create(kCommaSeparator);
      do {
        const StyleToken& token = range_.Peek();
        if (token.type() != kUnicodeRangeToken) return false;
        // A range that ends before it starts is refused, and the whole descriptor with it. Equal
        // ends are fine and name a single code point.
        if (token.payload.range.end < token.payload.range.start) return false;
        // The bounds are copied out of the token before it is consumed on the line below.
        list->Append(
            MakeStyleValue<UnicodeRangeValue>(token.payload.range.start, token.payload.range.end));
        range_.ConsumeIncludingWhitespace();
      } while (ConsumeComma(range_));
      value = list;
      break;
    }
    case kPropertyFontFeatureSettings:
      value = ParseFontFeatureSettings(range_);
      break;
    case kPropertyFontVariant:
      value = ParseDescriptorKeywordList(range_);
      break;
    case kPropertySrc:
      value = ConsumeFontFaceSrcList(range_, context_);
      break;
    default:
      return false;
  }
  if (value == nullptr || !range_.AtEnd()) return false;
  // Shorthand 0 and the flags off: a descriptor stands for itself and is neither important nor
  // implicit.
  AddProperty(id, 0, value, false, false);
  return true;
}

// --- Font-face sources ---

namespace {

// The one string of a function's contents (whitespace after it allowed).
bool ConsumeSingleStringArgument(StyleTokenRange& range, RefString* text) {
  // Takes the whole function from the caller's range before its contents are checked. A refusal
  // therefore leaves the range behind the function, so the caller has to give up the value.
  StyleTokenRange contents = range.ConsumeBlockContents();
  if (contents.Peek().type() != kStringToken) return false;
  *text = contents.ConsumeIncludingWhitespace().TextString();
  return contents.AtEnd();
}

const StyleValue* ConsumeFontFaceSrcLocal(StyleTokenRange& range,
                                          const StyleParserContext& context) {
  StyleTokenRange contents = range.ConsumeBlockContents();
  RefString name;
  if (contents.Peek().type() == kStringToken) {
    name = contents.ConsumeIncludingWhitespace().TextString();
  } else {
    // Unquoted words are joined by the same rules as a family name, so local(Foo  Bar) and
    // local("Foo Bar") look for the same name, and a lone reserved word is refused.
    const StyleValue* family = ParseFontFamilyName(contents);
    if (family == nullptr || !family->IsA(StyleValueClass::kFontFamily)) return nullptr;
    name = To<FontFamilyValue>(*family).name();
  }
  if (!contents.AtEnd()) return nullptr;
  return FontFaceSourceValue::CreateLocal(InternedString(name), context.world_flag());
}

const StyleValue* ConsumeFontFaceSrcUrl(StyleTokenRange& range, const StyleParserContext& context) {
  const StyleValue* url = ConsumeUrlValue(range, context);
  if (url == nullptr) return nullptr;
  // The cast relies on ConsumeUrlValue giving a URL value whenever it gives anything.
  const auto& link = To<UrlStyleValue>(*url);
  FontFaceSourceValue* source = FontFaceSourceValue::CreateUrl(
      link.absolute(), link.relative(), context.referrer(), context.world_flag());
  source->set_referrer_policy(context.referrer_policy());
  // The format hint is optional, but if format() is there it must hold one string. A malformed
  // hint refuses the source and does not fall back to a source without a hint.
  if (range.Peek().FunctionKeywordId() == kKeywordFormat) {
    RefString format;
    if (!ConsumeSingleStringArgument(range, &format)) return nullptr;
    source->set_format(format);
  }
  return source;
}

}  // namespace

const StyleValue* ConsumeFontFaceSrcList(StyleTokenRange& range,
                                         const StyleParserContext& context) {
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  do {
    // Anything that is not local() has to be a URL. One bad source makes the whole list null, so
    // the good ones before it are lost too.
    const StyleValue* source = range.Peek().FunctionKeywordId() == kKeywordLocal
                                   ? ConsumeFontFaceSrcLocal(range, context)
                                   : ConsumeFontFaceSrcUrl(range, context);
    if (source == nullptr) return nullptr;
    list->Append(source);
  } while (ConsumeComma(range));
  return list;
}

// --- The font-variant shorthand and viewport descriptors ---

bool StylePropertyParser::ParseFontVariantShorthand(bool important) {
  const StyleValue* normal = Pool().GetIdentifierStyleValue(kKeywordNormal);
  int32_t keyword = range_.Peek().type() == kIdentToken ? range_.Peek().KeywordId() : 0;
  if (keyword == kKeywordNormal || keyword == kKeywordNone) {
    // The keyword goes to the ligatures as written, and the other two longhands become normal:
    // "none" gives ligatures none, caps normal, numeric normal. A word after it is refused by the
    // test for the end.
    const StyleValue* value = ConsumeIdent(range_);
    // Note: the numeric longhand is reset too, so that "normal" and "none" reset every
    // variant the shorthand covers.
    AddProperty(kPropertyFontVariantLigatures, kPropertyFontVariant, value, important, false);
    AddProperty(kPropertyFontVariantCaps, kPropertyFontVariant, normal, important, false);
    AddProperty(kPropertyFontVariantNumeric, kPropertyFontVariant, normal, important, false);
    return range_.AtEnd();
  }
  StyleValueList* ligatures = StyleValueList::Create(kSpaceSeparator);
  StyleValueList* numeric = StyleValueList::Create(kSpaceSeparator);
  // Each of the two masks remembers which groups of its longhand have been used. They live outside
  // the loop so that a conflict is found even when other keywords stand in between.
  uint32_t ligature_groups = 0;
  uint32_t numeric_groups = 0;
  const StyleValue* caps = nullptr;
  while (!range_.AtEnd()) {
    int32_t a = ConsumeLigatureKeyword(range_, ligatures, &ligature_groups);
    // A result of 0 means that the keyword was taken and the loop goes on. A result of 1 refuses
    // the value below, and any other result lets the next kind be tried.
    if (a == 0) continue;
    int32_t b = ConsumeNumericKeyword(range_, numeric, &numeric_groups);
    if (b == 0) continue;
    if (a == 1 || b == 1) return false;
    int32_t k = range_.Peek().type() == kIdentToken ? range_.Peek().KeywordId() : 0;
    // What is left must be a caps keyword, known by its consecutive ids and allowed once. An
    // unknown word or a token that is no identifier has keyword 0 or an id outside the range and
    // is refused.
    if (caps != nullptr || k < kKeywordSmallCaps || k > kKeywordTitlingCaps) return false;
    caps = ConsumeIdent(range_);
  }
  AddProperty(kPropertyFontVariantLigatures, kPropertyFontVariant,
              ligatures->size() != 0 ? ligatures : normal, important, false);
  AddProperty(kPropertyFontVariantNumeric, kPropertyFontVariant,
              numeric->size() != 0 ? numeric : normal, important, false);
  AddProperty(kPropertyFontVariantCaps, kPropertyFontVariant, caps != nullptr ? caps : normal,
              important, false);
  return true;
}

const StyleValue* StylePropertyParser::ConsumeViewportDescriptorValue(int32_t id) {
  StyleTokenRange& r = range_;
  // The zoom descriptors here take auto where the zoom property takes normal, so they cannot share
  // ParseZoom although the numbers and percentages are the same.
  int32_t keyword = r.Peek().type() == kIdentToken ? r.Peek().KeywordId() : 0;
  switch (id) {
    case kPropertyZoom:
    case kPropertyMaxZoom:
    case kPropertyMinZoom:
      if (keyword == kKeywordAuto) return ConsumeIdent(r);
      if (const StyleValue* number = ConsumeNumber(r, kValueRangeNonNegative)) return number;
      return ConsumePercent(r, kValueRangeNonNegative);
    case kPropertyMaxHeight:
    case kPropertyMaxWidth:
    case kPropertyMinHeight:
    case kPropertyMinWidth:
      if (keyword == kKeywordAuto || keyword == kKeywordExtendToZoom) return ConsumeIdent(r);
      return ConsumeLengthOrPercent(r, mode(), kValueRangeNonNegative, kUnitlessQuirkForbid);
    case kPropertyOrientation:
      if (keyword == kKeywordAuto || keyword == kKeywordPortrait || keyword == kKeywordLandscape) {
        return ConsumeIdent(r);
      }
      return nullptr;
    case kPropertyUserZoom:
      if (keyword == kKeywordZoom || keyword == kKeywordFixed) return ConsumeIdent(r);
      return nullptr;
    default:
      return nullptr;
  }
}

bool StylePropertyParser::ParseViewportDescriptor(int32_t id, bool important) {
  if (id == kPropertyHeight || id == kPropertyWidth) {
    // A size descriptor is a shorthand for its minimum and maximum: "width: 300px 600px" sets
    // min-width 300px and max-width 600px, and one value sets both. The entries name the two
    // longhands and record no shorthand.
    int32_t minimum = id == kPropertyHeight ? kPropertyMinHeight : kPropertyMinWidth;
    int32_t maximum = id == kPropertyHeight ? kPropertyMaxHeight : kPropertyMaxWidth;
    const StyleValue* low = ConsumeViewportDescriptorValue(minimum);
    if (low == nullptr) return false;
    // The end of the range is tested first, so that a missing second value copies the first, while
    // an unreadable one yields null and refuses the descriptor.
    const StyleValue* high = range_.AtEnd() ? low : ConsumeViewportDescriptorValue(maximum);
    if (high == nullptr || !range_.AtEnd()) return false;
    AddProperty(minimum, 0, low, important, false);
    AddProperty(maximum, 0, high, important, false);
    return true;
  }
  const StyleValue* value = ConsumeViewportDescriptorValue(id);
  if (value == nullptr || !range_.AtEnd()) return false;
  AddProperty(id, 0, value, important, false);
  return true;
}

// --- Text entry points ---

std::pair<bool, bool> ParsePropertyValueIntoSet(MutablePropertySet* set, int32_t id,
                                                const RefString& text, bool important,
                                                const StyleParserContext& context) {
  StyleTokenizer tokenizer(text);
  PropertySetEntryVector parsed;
  // The rule type follows from the mode of the set being written to and not from the context. A
  // set made for a font-face rule therefore accepts descriptors only.
  int32_t mode = set->parser_mode();
  int32_t rule_type = mode == kViewportDescriptorParserMode   ? kRuleTypeViewport
                      : mode == kFontFaceDescriptorParserMode ? kRuleTypeFontFace
                                                              : kRuleTypeStyle;
  if (!StylePropertyParser::ParseDeclarationValue(id, important, tokenizer.Range(), context,
                                                  &parsed, rule_type)) {
    return {false, false};
  }
  bool changed = false;
  set->Reserve(set->count() + parsed.size());
  // The operator evaluates its right side each time, so every entry is stored even after one has
  // reported a change. A short-circuiting "or" would skip the remaining longhands of a shorthand.
  for (const PropertySetEntry& entry : parsed) changed |= set->SetEntry(entry);
  // The first flag says that the text was valid, the second that the set is now different. Setting
  // a property to the value it already has can give true and false.
  return {parsed.size() != 0, changed};
}

std::pair<bool, bool> ParseCustomPropertyValueIntoSet(MutablePropertySet* set,
                                                      const InternedString& name,
                                                      const RefString& text, bool important,
                                                      const StyleParserContext& context,
                                                      const PropertyRegistry* registry) {
  StyleTokenizer tokenizer(text);
  // Asks the tokenizer for a range of its own; the check against the registered syntax below takes
  // another one from the start, since parsing moves the range it is given.
  const StyleValue* value = ParseCustomPropertyDeclaration(name, tokenizer.Range());
  if (value == nullptr) return {false, false};
  // A registered property takes only values of its syntax; a CSS-wide keyword (a value without
  // tokens) stands for every property.
  const RegisteredCustomProperty* registration =
      registry != nullptr ? registry->Find(name) : nullptr;
  // Both conditions are needed before the syntax is checked. The parsed result serves as a test
  // only; what is stored is the token form made above.
  if (registration != nullptr && To<CustomPropertyDeclarationValue>(*value).data() != nullptr &&
      registration->ParseValue(tokenizer.Range(), context, 0) == nullptr) {
    return {false, false};
  }
  uint32_t metadata =
      kPropertyVariable | kMetadataInherited | (important ? kMetadataImportant : 0u);
  // Custom properties share one id and are counted under it; their names are kept in the value.
  // The count comes after the checks, so refused text is not counted.
  context.CountPropertyUse(kPropertyVariable);
  bool changed = set->SetEntry(PropertySetEntry{metadata, value});
  return {true, changed};
}

}  // namespace engine
