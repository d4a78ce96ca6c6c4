/*
 * Parses a registered property's syntax string and matches value tokens against the result. Parse
 * scans the text once with a single index and reports every error by returning a PropertySyntax
 * without components. ParseValue hands a copy of the range to ParseComponentValue for each
 * component, and that calls ConsumeSingle, which picks the consumer for the type. When no
 * component fits, or the syntax is universal, ConsumeTokenSequenceValue decides whether the raw
 * tokens are kept. ParseComponentValue gets its range by value, so a failed attempt does not move
 * the starting point of the next one.
 */
#include "engine/css/parser/property_syntax.h"

#include <string.h>

#include <utility>

#include "engine/css/parser/style_image_grammars.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_token.h"
#include "engine/css/values/style_value.h"
#include "engine/css/values/token_sequence.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

namespace {

bool IsSyntaxWhitespace(char16_t c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Every unit above 0x7F counts, so both halves of a surrogate pair pass and names outside ASCII
// need no decoding.
bool IsNameCharacter(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c > 0x7F;
}

struct DataTypeName {
  const char* name;
  PropertySyntaxType type;
};

// The names accepted between '<' and '>'. kUniversal and kIdentifier have no entry because Parse
// recognises them by '*' and by a bare name.
constexpr DataTypeName kDataTypeNames[] = {
    {"length", PropertySyntaxType::kLength},
    {"number", PropertySyntaxType::kNumber},
    {"percentage", PropertySyntaxType::kPercentage},
    {"length-percentage", PropertySyntaxType::kLengthPercentage},
    {"color", PropertySyntaxType::kColor},
    {"image", PropertySyntaxType::kImage},
    {"url", PropertySyntaxType::kUrl},
    {"integer", PropertySyntaxType::kInteger},
    {"angle", PropertySyntaxType::kAngle},
    {"time", PropertySyntaxType::kTime},
    {"resolution", PropertySyntaxType::kResolution},
    {"transform-function", PropertySyntaxType::kTransformFunction},
    {"custom-ident", PropertySyntaxType::kCustomIdent},
};

// Compares text[start, end) exactly, case included, so "<Length>" names no type. Needs start <=
// end, since the unsigned difference would wrap otherwise. The cast keeps a literal byte above
// 0x7F from being sign-extended where char is signed.
bool TextEquals(const RefString& text, uint32_t start, uint32_t end, const char* literal) {
  uint32_t length = static_cast<uint32_t>(strlen(literal));
  if (end - start != length) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (text[start + i] != static_cast<unsigned char>(literal[i])) return false;
  }
  return true;
}

RefString Substring(const RefString& text, uint32_t start, uint32_t end) {
  StringAccumulator out;
  for (uint32_t i = start; i < end; ++i) out.AppendUnit16(text[i]);
  RefString result;
  out.ToString(&result);
  return result;
}

bool IsCssWideKeywordId(int32_t keyword) {
  return keyword == kKeywordInherit || keyword == kKeywordInitial || keyword == kKeywordUnset;
}

// Steps through the tokens one by one without regard to nesting, so the var in "calc(1px +
// var(--x))" is found too. The range is a copy, so the caller's position stays put.
bool HasVariableReference(StyleTokenRange range) {
  while (!range.AtEnd()) {
    const StyleToken& token = range.Consume();
    if (token.type() == kFunctionToken && token.TextEqualsIgnoringCase("var")) return true;
  }
  return false;
}

// The tokens of the range, trailing whitespace left out, as a token-sequence value; null for an
// empty range or a lone CSS-wide keyword (which the callers handle), and after a failed match
// unless the tokens hold var() references.
const StyleValue* ConsumeTokenSequenceValue(StyleTokenRange range, bool no_match, uint8_t flag) {
  range.ConsumeWhitespace();
  if (range.AtEnd()) return nullptr;
  // A second copy looks ahead, so that `range` still begins at the first token when the value is
  // built. Whitespace after the keyword is skipped as well: "inherit " is a lone keyword, "inherit
  // x" is not.
  StyleTokenRange rest = range;
  const StyleToken& first = rest.ConsumeIncludingWhitespace();
  if (rest.AtEnd() && IsCssWideKeywordId(first.KeywordId())) return nullptr;
  if (no_match && !HasVariableReference(range)) return nullptr;
  // The first token is not whitespace by now, so the loop below stops there at the latest and the
  // sub-range keeps at least one token.
  const StyleToken* end = range.end();
  while (end != range.begin() && end[-1].type() == kWhitespaceToken) --end;
  return MakeStyleValue<ValueWithReferences>(
      TokenSequenceData::Create(range.MakeSubRange(end), flag));
}

// One value of a component at the range's current token (and the whitespace after it), or null
// with the range unmoved.
const StyleValue* ConsumeSingle(PropertySyntaxType type, const RefString& name,
                                StyleTokenRange& range, const StyleParserContext& context) {
  switch (type) {
    case PropertySyntaxType::kIdentifier: {
      const StyleToken& token = range.Peek();
      // Comparing the lengths first keeps CharacterAt(i) inside the token. The match is
      // case-sensitive: "AUTO" does not fit the identifier auto.
      if (token.type() != kIdentToken || token.length != name.Length()) return nullptr;
      for (uint32_t i = 0; i < name.Length(); ++i) {
        if (token.CharacterAt(i) != name[i]) return nullptr;
      }
      range.ConsumeIncludingWhitespace();
      return MakeStyleValue<CustomIdentStyleValue>(InternedString(name));
    }
    case PropertySyntaxType::kLength:
      return ConsumeLength(range, kStandardParserMode, kValueRangeAll, kUnitlessQuirkForbid);
    case PropertySyntaxType::kNumber:
      return ConsumeNumber(range, kValueRangeAll);
    case PropertySyntaxType::kPercentage:
      return ConsumePercent(range, kValueRangeAll);
    case PropertySyntaxType::kLengthPercentage:
      return ConsumeLengthOrPercent(range, kStandardParserMode, kValueRangeAll,
                                    kUnitlessQuirkForbid);
    case PropertySyntaxType::kColor:
      return ConsumeColor(range, kStandardParserMode, false);
    case PropertySyntaxType::kImage:
      return ConsumeImage(range, context);
    case PropertySyntaxType::kUrl:
      return ConsumeUrlValue(range, context);
    case PropertySyntaxType::kInteger:
      // The explicit minimum lets negative integers through, so "-3" is taken.
      return ConsumeInteger(range, PropertySyntax::kIntegerMinimum);
    case PropertySyntaxType::kAngle:
      return ConsumeAngle(range);
    case PropertySyntaxType::kTime:
      return ConsumeTime(range);
    case PropertySyntaxType::kResolution:
      return ConsumeResolution(range);
    case PropertySyntaxType::kCustomIdent:
      return ConsumeCustomIdent(range);
    case PropertySyntaxType::kTransformFunction:
    // ParseValue answers the universal syntax before it tries components, so this case is met only
    // when ParseComponentValue is called directly with such a component.
    case PropertySyntaxType::kUniversal:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

PropertySyntax PropertySyntax::Parse(const RefString& text) {
  PropertySyntax syntax;
  uint32_t length = text.Length();
  uint32_t i = 0;
  auto skip_whitespace = [&]() {
    while (i < length && IsSyntaxWhitespace(text[i])) ++i;
  };
  skip_whitespace();
  if (i < length && text[i] == '*') {
    ++i;
    skip_whitespace();
    // '*' has to stand alone: "*+" and "* |" leave text behind, and the still empty syntax goes
    // back as invalid.
    if (i != length) return syntax;
    syntax.components_.Append(PropertySyntaxComponent{PropertySyntaxType::kUniversal, {}, false});
    return syntax;
  }
  // Each turn reads one component and ends at the end of the text or at a '|'. A '|' makes another
  // component due, so "<length> |" begins a turn with nothing left and fails on the empty name, as
  // an empty string does in the first turn.
  for (;;) {
    PropertySyntaxComponent component;
    if (i < length && text[i] == '<') {
      // The text between the brackets is taken as it stands, so "< length>" is an unknown name.
      uint32_t start = ++i;
      while (i < length && text[i] != '>') ++i;
      if (i == length) return PropertySyntax();
      bool found = false;
      for (const DataTypeName& entry : kDataTypeNames) {
        if (TextEquals(text, start, i, entry.name)) {
          component.type = entry.type;
          found = true;
          break;
        }
      }
      if (!found) return PropertySyntax();
      ++i;
    } else {
      uint32_t start = i;
      while (i < length && IsNameCharacter(text[i])) ++i;
      if (i == start) return PropertySyntax();
      // A reserved word rejects the whole string: "a | default" is invalid although "a" alone
      // would do.
      for (const char* reserved : {"initial", "inherit", "unset", "default"}) {
        if (TextEquals(text, start, i, reserved)) return PropertySyntax();
      }
      component.type = PropertySyntaxType::kIdentifier;
      component.name = Substring(text, start, i);
    }
    // The '+' has to touch its component. In "<length> +" the space is skipped first, and the '+'
    // then stands where a '|' is required.
    if (i < length && text[i] == '+') {
      component.repeatable = true;
      ++i;
    }
    skip_whitespace();
    syntax.components_.Append(std::move(component));
    if (i == length) return syntax;
    if (text[i] != '|') return PropertySyntax();
    ++i;
    skip_whitespace();
  }
}

const StyleValue* PropertySyntax::ParseComponentValue(const PropertySyntaxComponent& component,
                                                      StyleTokenRange range,
                                                      const StyleParserContext& context) {
  // ConsumeSingle also eats the whitespace after a value, so AtEnd() holds for "1px " but not for
  // "1px auto". Leading whitespace is not skipped here; ParseValue does that beforehand.
  if (!component.repeatable) {
    const StyleValue* value = ConsumeSingle(component.type, component.name, range, context);
    return value != nullptr && range.AtEnd() ? value : nullptr;
  }
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  // The loop ends because ConsumeSingle either moves the range or returns null. One item that does
  // not fit drops the whole list, so "1px auto" fails under "<length>+".
  while (!range.AtEnd()) {
    const StyleValue* value = ConsumeSingle(component.type, component.name, range, context);
    if (value == nullptr) return nullptr;
    list->Append(value);
  }
  // An empty range never enters the loop and gives null, not an empty list. A single item still
  // comes back as a list of one.
  return list->size() != 0 ? list : nullptr;
}

const StyleValue* PropertySyntax::ParseValue(StyleTokenRange range,
                                             const StyleParserContext& context,
                                             uint8_t flag) const {
  if (IsUniversal()) return ConsumeTokenSequenceValue(range, false, flag);
  StyleTokenRange trimmed = range;
  trimmed.ConsumeWhitespace();
  // Order matters for overlapping types: under "<number> | <integer>" the value "5" becomes a
  // number and the second component is never tried.
  for (const PropertySyntaxComponent& component : components_) {
    const StyleValue* value = ParseComponentValue(component, trimmed, context);
    if (value != nullptr) return value;
  }
  // A syntax without components also ends here, since the loop above has nothing to try.
  return ConsumeTokenSequenceValue(range, true, flag);
}

}  // namespace engine
