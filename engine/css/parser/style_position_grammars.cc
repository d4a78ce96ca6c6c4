/*
 * Parses position values into an x and a y part, and transform functions and lists into function
 * values. The position readers take components one at a time through ConsumePositionComponent,
 * whose two flags record which axes are already named, and then decide by keyword which component
 * belongs to which axis. A transform list is first reduced to a key of its tokens and looked up in
 * the pool's slot for that key's hash; on a miss it is parsed function by function and stored.
 * Function names are recognized through a table built at compile time.
 */
#include "engine/css/parser/style_position_grammars.h"

#include <string.h>

#include "engine/css/parser/style_list_grammars.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

StyleValuePool& Pool() { return StyleValuePool::Instance(); }

// Gives 0 for null and for lengths, so callers can compare any component with an edge keyword
// without testing its class first.
int32_t KeywordOf(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  return To<IdentifierStyleValue>(*value).keyword();
}

bool IsIdentifier(const StyleValue* value) {
  return value != nullptr && value->IsA(StyleValueClass::kIdentifier);
}

bool IsHorizontalEdge(int32_t keyword) {
  return keyword == kKeywordLeft || keyword == kKeywordRight;
}
bool IsVerticalEdge(int32_t keyword) { return keyword == kKeywordTop || keyword == kKeywordBottom; }

const StyleValue* Center() { return Pool().GetIdentifierStyleValue(kKeywordCenter); }

}  // namespace

// The flags belong to one position and must be passed to each call for it, starting out false. A
// second keyword of an axis already seen, as in "left right", gives null and leaves the token
// unread. "center" sets neither flag because it can stand for either axis.
const StyleValue* ConsumePositionComponent(StyleTokenRange& range, int32_t mode,
                                           int32_t unitless_quirk, bool* horizontal_seen,
                                           bool* vertical_seen) {
  if (range.Peek().type() != kIdentToken) {
    return ConsumeLengthOrPercent(range, mode, kValueRangeAll, unitless_quirk);
  }
  int32_t keyword = range.Peek().KeywordId();
  if (IsHorizontalEdge(keyword)) {
    if (*horizontal_seen) return nullptr;
    *horizontal_seen = true;
  } else if (IsVerticalEdge(keyword)) {
    if (*vertical_seen) return nullptr;
    *vertical_seen = true;
  } else if (keyword != kKeywordCenter) {
    return nullptr;
  }
  return ConsumeIdent(range);
}

// The missing axis is centered: "top" becomes x center and y top, while "left", 20% and "center"
// go to x.
void PositionFromOneValue(const StyleValue* value, const StyleValue** x, const StyleValue** y) {
  if (IsVerticalEdge(KeywordOf(value))) {
    *x = Center();
    *y = value;
  } else {
    *x = value;
    *y = Center();
  }
}

// Each edge keyword takes the offset after it into a pair: "right 10px top" gives x (right, 10px)
// and y top. The values must begin with a keyword, and an offset may follow only an edge keyword,
// which ConsumePosition ensures before calling.
void PositionFromThreeOrFourValues(const StyleValue* const* values, int count, const StyleValue** x,
                                   const StyleValue** y) {
  const StyleValue* center = nullptr;
  *x = nullptr;
  *y = nullptr;
  for (int i = 0; i < count; ++i) {
    const StyleValue* value = values[i];
    int32_t keyword = KeywordOf(value);
    if (keyword == kKeywordCenter) {
      // Which axis "center" fills is known only after the other keyword is placed, so it is held
      // back. In "center bottom 20px" the pair goes to y and center then goes to x.
      center = value;
      continue;
    }
    const StyleValue* result = value;
    if (i + 1 < count && !IsIdentifier(values[i + 1])) {
      result = StyleValuePair::Create(value, values[i + 1], 0);
      // The offset is already in the pair, so the loop must step over it or it would be placed as
      // a value of its own.
      ++i;
    }
    if (IsHorizontalEdge(keyword)) {
      *x = result;
    } else {
      *y = result;
    }
  }
  if (center != nullptr) {
    if (*x == nullptr) {
      *x = center;
    } else {
      *y = center;
    }
  }
}

// Reads one to four values and fails only when the first component does not fit. Tokens that
// cannot belong to the position are left in the range, so the caller has to check what follows.
bool ConsumePosition(StyleTokenRange& range, int32_t mode, int32_t unitless_quirk,
                     const StyleValue** x, const StyleValue** y) {
  bool horizontal_seen = false;
  bool vertical_seen = false;
  const StyleValue* a =
      ConsumePositionComponent(range, mode, unitless_quirk, &horizontal_seen, &vertical_seen);
  if (a == nullptr) return false;
  // A length first is horizontal.
  if (!IsIdentifier(a)) horizontal_seen = true;
  // Saved before the second component is read, so that an offset taken by mistake can be given
  // back below.
  StyleTokenRange after_a = range;
  const StyleValue* b =
      ConsumePositionComponent(range, mode, unitless_quirk, &horizontal_seen, &vertical_seen);
  // A missing or refused second component is no failure: "10px left" yields x 10px and y center,
  // with "left" still unread, because the leading length has claimed the horizontal axis.
  if (b == nullptr) {
    PositionFromOneValue(a, x, y);
    return true;
  }
  // Three or four values: an offset stands after one of the first two keywords.
  bool next_is_identifier = range.Peek().type() == kIdentToken;
  // The keyword that would own the offset: the second value in "left top 10px", the first in "left
  // 10px top". "center" cannot own one, so "left center 10px" is read as two values and 10px stays
  // in the range.
  int32_t deciding = IsIdentifier(b) ? KeywordOf(b) : KeywordOf(a);
  // With a leading keyword, a third value is tried when exactly one of the second value and the
  // next token is an identifier. "left top" at the end of the range passes this test too; the
  // third read then gives null and the two-value code below takes over.
  if (IsIdentifier(a) && IsIdentifier(b) != next_is_identifier && deciding != kKeywordCenter) {
    const StyleValue* c =
        ConsumePositionComponent(range, mode, unitless_quirk, &horizontal_seen, &vertical_seen);
    if (c != nullptr) {
      const StyleValue* values[4] = {a, b, c, nullptr};
      int count = 3;
      // A fourth value can only be the offset of a third that is an edge keyword, as in "left 10px
      // top 5px". If none can be read, the three values stand.
      if (IsIdentifier(c) && KeywordOf(c) != kKeywordCenter && range.Peek().type() != kIdentToken) {
        values[3] =
            ConsumePositionComponent(range, mode, unitless_quirk, &horizontal_seen, &vertical_seen);
        if (values[3] != nullptr) count = 4;
      }
      PositionFromThreeOrFourValues(values, count, x, y);
      return true;
    }
  }
  // Two values; a vertical keyword followed by a lone offset is one value.
  if (vertical_seen && !IsIdentifier(b)) {
    // For "top 10px" the result is x center and y top, and 10px goes back to the caller as the
    // next unread token.
    range = after_a;
    PositionFromOneValue(a, x, y);
    return true;
  }
  // Values are swapped when the first is vertical or the second horizontal: "top left" and "center
  // left" both put left in x.
  if (IsVerticalEdge(KeywordOf(a)) || IsHorizontalEdge(KeywordOf(b))) {
    *x = b;
    *y = a;
  } else {
    *x = a;
    *y = b;
  }
  return true;
}

// Reads at most two values, never a keyword with its own offset. Unlike ConsumePosition it looks
// at the next token before taking it, so it needs no rewind.
bool ConsumeTwoValuePosition(StyleTokenRange& range, int32_t mode, const StyleValue** x,
                             const StyleValue** y) {
  bool horizontal_seen = false;
  bool vertical_seen = false;
  const StyleValue* first =
      ConsumePositionComponent(range, mode, kUnitlessQuirkForbid, &horizontal_seen, &vertical_seen);
  if (first == nullptr) return false;
  const StyleToken& next = range.Peek();
  bool next_is_identifier = next.type() == kIdentToken;
  int32_t keyword = next_is_identifier ? next.KeywordId() : 0;
  // True when the next token cannot be the second value: an offset or the end after "top", a
  // horizontal keyword after a length or another horizontal one, a second vertical keyword, or an
  // unrelated identifier. "center left" passes, since "center" claims no axis.
  bool stop =
      (vertical_seen && !next_is_identifier) ||
      (next_is_identifier &&
       ((IsHorizontalEdge(keyword) && (!IsIdentifier(first) || horizontal_seen)) ||
        (IsVerticalEdge(keyword) && vertical_seen) ||
        (!IsHorizontalEdge(keyword) && !IsVerticalEdge(keyword) && keyword != kKeywordCenter)));
  if (stop) {
    PositionFromOneValue(first, x, y);
    return true;
  }
  const StyleValue* second =
      next_is_identifier
          ? ConsumeIdent(range)
          : ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
  // Reached for a lone "left" or 20%, for instance; the other axis is then centered.
  if (second == nullptr) {
    PositionFromOneValue(first, x, y);
    return true;
  }
  if (IsVerticalEdge(KeywordOf(first)) || IsHorizontalEdge(KeywordOf(second))) {
    *x = second;
    *y = first;
  } else {
    *x = first;
    *y = second;
  }
  return true;
}

// --- Transforms ---

namespace {

// Transform function names are compared by two words: a name of 8 to 11 units by its first
// and its last eight units, a shorter one by its first and its last four units in one word (the
// parts overlap, so every load stays inside the name), lower-cased.
struct TransformName {
  const char* text;
  int32_t id;
};

// By length, 4 to 11.
constexpr TransformName kTransformNames[] = {
    {"skew", kKeywordSkew},
    {"scale", kKeywordScale},
    {"skewx", kKeywordSkewx},
    {"skewy", kKeywordSkewy},
    {"matrix", kKeywordMatrix},
    {"rotate", kKeywordRotate},
    {"scalex", kKeywordScalex},
    {"scaley", kKeywordScaley},
    {"scalez", kKeywordScalez},
    {"rotatex", kKeywordRotatex},
    {"rotatey", kKeywordRotatey},
    {"rotatez", kKeywordRotatez},
    {"scale3d", kKeywordScale3d},
    {"matrix3d", kKeywordMatrix3d},
    {"rotate3d", kKeywordRotate3d},
    {"translate", kKeywordTranslate},
    {"translatex", kKeywordTranslatex},
    {"translatey", kKeywordTranslatey},
    {"translatez", kKeywordTranslatez},
    {"perspective", kKeywordPerspective},
    {"translate3d", kKeywordTranslate3d},
};
constexpr uint32_t kTransformNameCount = sizeof(kTransformNames) / sizeof(kTransformNames[0]);

struct TransformNameWords {
  uint64_t first;
  uint64_t second;
  int32_t id;
};

// The first character lands in the lowest byte, so "skew" becomes 0x77656B73. This is the word
// that memcpy loads from the same characters on a little-endian machine, which the lookup in
// TransformFunctionId depends on.
constexpr uint64_t LittleEndianWord(const char* text, uint32_t count) {
  uint64_t word = 0;
  for (uint32_t i = 0; i < count; ++i) word |= uint64_t{static_cast<uint8_t>(text[i])} << (8 * i);
  return word;
}

constexpr uint32_t NameLength(const char* text) {
  uint32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

struct TransformNameTable {
  TransformNameWords names[kTransformNameCount] = {};
  // The names of length n are names[start[n - 4]] up to names[start[n - 3]].
  uint8_t start[9] = {};
};

// Fills the words and the start index in one pass, which requires names sorted by length. The five
// names of length 6 have indexes 4 to 8, so start[2] is 4 and start[3] is 9. The closing loop sets
// start[8] to 21, the end of the names of length 11.
constexpr TransformNameTable MakeTransformNameTable() {
  TransformNameTable table;
  uint32_t previous_length = 4;
  for (uint32_t i = 0; i < kTransformNameCount; ++i) {
    const char* text = kTransformNames[i].text;
    uint32_t length = NameLength(text);
    TransformNameWords& words = table.names[i];
    if (length >= 8) {
      words.first = LittleEndianWord(text, 8);
      words.second = LittleEndianWord(text + length - 8, 8);
    } else {
      // For "scale" the parts are "scal" and "cale"; up to seven units, two parts of four cover
      // the whole name. The second word stays 0, as it does in the lookup.
      words.first = LittleEndianWord(text, 4) | (LittleEndianWord(text + length - 4, 4) << 32);
    }
    words.id = kTransformNames[i].id;
    while (previous_length < length) table.start[++previous_length - 4] = static_cast<uint8_t>(i);
  }
  while (previous_length < 12) table.start[++previous_length - 4] = kTransformNameCount;
  return table;
}

// Checked at compile time because a name out of order would fall outside the index range of its
// length and never be found. Starting from 4 also rejects shorter names.
constexpr bool TransformNamesAreSortedByLength() {
  uint32_t previous = 4;
  for (const TransformName& name : kTransformNames) {
    uint32_t length = NameLength(name.text);
    if (length < previous || length > 11) return false;
    previous = length;
  }
  return true;
}
static_assert(TransformNamesAreSortedByLength(), "the names are of 4 to 11 units, by length");

constexpr TransformNameTable kTransformNameTable = MakeTransformNameTable();

constexpr uint64_t kEveryByte01 = 0x0101010101010101ull;
constexpr uint64_t kEveryByte80 = 0x8080808080808080ull;

// The word with its ASCII capitals lower-cased; every byte must be below 0x80, so that neither
// sum carries into the next byte.
uint64_t LowerCaseWord(uint64_t word) {
  // Works on all eight bytes at once. Adding 0x3F sets the top bit from 'A' (0x41) upward, and
  // adding 0x25 sets it from '[' (0x5B) upward, so only capitals have the first bit without the
  // second. Shifting that 0x80 right by two gives 0x20, the difference between the cases.
  uint64_t upper =
      (word + kEveryByte01 * (0x80 - 'A')) & ~(word + kEveryByte01 * (0x7F - 'Z')) & kEveryByte80;
  return word | (upper >> 2);
}

// The keyword id of a transform function's name (kKeywordMatrix to kKeywordTranslate3d), 0 for
// any other token. Optimization: an 8-bit name is compared as two words with the few names of
// its length, without the keyword table's hash (a transform list costs one lookup per function,
// and keyframes hold hundreds of lists).
int32_t TransformFunctionId(const StyleToken& token) {
  if (token.type() != kFunctionToken) return 0;
  uint32_t length = token.length;
  // These bounds keep the loads below inside the name and the index into the start array within
  // its nine entries.
  if (length < 4 || length > 11) return 0;
  // 16-bit text cannot be loaded as these words, so it takes the keyword lookup. The range test
  // relies on the transform keywords having consecutive ids from matrix to translate3d.
  if (!token.Is8Bit()) {
    int32_t id = token.FunctionKeywordId();
    return id >= kKeywordMatrix && id <= kKeywordTranslate3d ? id : 0;
  }
  const uint8_t* text = token.characters8();
  uint64_t first;
  uint64_t second = 0;
  if (length >= 8) {
    memcpy(&first, text, 8);
    memcpy(&second, text + length - 8, 8);
  } else {
    uint32_t head;
    uint32_t tail;
    memcpy(&head, text, 4);
    memcpy(&tail, text + length - 4, 4);
    first = head | (uint64_t{tail} << 32);
  }
  // No name in the table has such a byte, and LowerCaseWord must not be given one.
  if (((first | second) & kEveryByte80) != 0) return 0;
  first = LowerCaseWord(first);
  second = LowerCaseWord(second);
  const TransformNameTable& table = kTransformNameTable;
  // Only names of the same length are compared, at most five, so equal words mean equal names.
  for (uint32_t i = table.start[length - 4]; i < table.start[length - 3]; ++i) {
    if (table.names[i].first == first && table.names[i].second == second) {
      return table.names[i].id;
    }
  }
  return 0;
}

// A transform list's tokens as the grammar reads them (see RecentTransformList): two lists of
// equal keys parse to equal values.
struct TransformListKey {
  uint32_t count = 0;
  int32_t parser_mode = 0;
  uint64_t hash = 0;
  // Both arrays are left uninitialized; only the first `count` entries are filled and may be read.
  uint32_t headers[RecentTransformList::kMaxTokens];
  uint64_t payloads[RecentTransformList::kMaxTokens];

  // The hash is tested first as the cheap way out, but the full comparison decides, so two lists
  // whose hashes collide are not confused. The counts must agree before the arrays are compared
  // over that length.
  bool Matches(const RecentTransformList& recent) const {
    return recent.hash == hash && recent.token_count == count &&
           recent.parser_mode == parser_mode &&
           memcmp(recent.headers, headers, count * sizeof(headers[0])) == 0 &&
           memcmp(recent.payloads, payloads, count * sizeof(payloads[0])) == 0;
  }
  // Replaces whatever list the slot held. Entries beyond the new count may remain from it, and
  // Matches does not read them.
  void Store(const StyleValue* list, RecentTransformList* recent) const {
    recent->token_count = count;
    recent->hash = hash;
    recent->parser_mode = parser_mode;
    memcpy(recent->headers, headers, count * sizeof(headers[0]));
    memcpy(recent->payloads, payloads, count * sizeof(payloads[0]));
    recent->list = list;
  }
};

// The key of the list in `range`: whitespace left out (every reader of the grammar skips it
// wherever it may stand), a function by its name's id, a number, percentage or dimension by its
// header (type, sign, integer bit, unit) and its value's bits, a comma or a closing parenthesis
// by its header; and the parser mode. False when no key stands for the list: a token of any
// other kind (math functions, references, blocks), more tokens than a key holds, or a
// perspective() that may take a plain number, whose parse counts a use each time.
bool MakeTransformListKey(StyleTokenRange range, int32_t parser_mode, bool unitless_perspective,
                          TransformListKey* key) {
  // The range is a copy, so the walk over the tokens does not move the caller's position.
  constexpr uint64_t kNumericTypes = (uint64_t{1} << kNumberToken) |
                                     (uint64_t{1} << kPercentageToken) |
                                     (uint64_t{1} << kDimensionToken);
  constexpr uint64_t kPunctuationTypes =
      (uint64_t{1} << kCommaToken) | (uint64_t{1} << kRightParenthesisToken);
  uint32_t count = 0;
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(parser_mode);
  for (const StyleToken* token = range.begin(); token != range.end(); ++token) {
    StyleTokenType type = token->type();
    if (type == kWhitespaceToken) continue;
    // Tested before the writes below, so the arrays cannot overflow; a list of exactly kMaxTokens
    // tokens still gets a key.
    if (count == RecentTransformList::kMaxTokens) return false;
    // The text width is dropped so that the same function name in 8-bit and in 16-bit text gives
    // the same key.
    uint32_t header = token->header & ~kTokenText16Bit;
    uint64_t payload = 0;
    if (type == kFunctionToken) {
      int32_t id = TransformFunctionId(*token);
      // The flag need not be part of the key: it affects only perspective(), and a list holding
      // that function gets no key while the flag is set.
      if (id == 0 || (id == kKeywordPerspective && unitless_perspective)) return false;
      payload = static_cast<uint32_t>(id);
    } else if (((kNumericTypes >> type) & 1) != 0) {
      double number = token->number();
      // The bits are kept rather than a rounded or compared number, so 0 and -0 get different
      // keys.
      memcpy(&payload, &number, sizeof(payload));
    } else if (((kPunctuationTypes >> type) & 1) == 0) {
      return false;
    }
    key->headers[count] = header;
    key->payloads[count] = payload;
    ++count;
    hash = (hash ^ header ^ (payload * 0xBF58476D1CE4E5B9ull)) * 0x94D049BB133111EBull;
  }
  // An empty or blank range gets no key and goes on to the ordinary parse.
  if (count == 0) return false;
  key->count = count;
  key->parser_mode = parser_mode;
  key->hash = hash;
  return true;
}

// A length of any sign, or a non-negative one.
const StyleValue* ConsumeTransformLength(StyleTokenRange& range, int32_t mode, bool non_negative) {
  return ConsumeLength(range, mode, non_negative ? kValueRangeNonNegative : kValueRangeAll,
                       kUnitlessQuirkForbid);
}

const StyleValue* ConsumeLengthPercent(StyleTokenRange& range, int32_t mode) {
  return ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
}

// Appends one value from `consume`, then, after a comma, a second one; the comma commits.
template <typename Consume>
bool ConsumeOneOrTwo(StyleTokenRange& contents, FunctionStyleValue* function, Consume consume) {
  const StyleValue* first = consume(contents);
  if (first == nullptr) return false;
  function->Append(first);
  // Without a comma one value is enough, as in scale(2). After a comma the second is required, so
  // "scale(2,)" fails. Tokens left over, as in "scale(2 3)", are caught by
  // ConsumeTransformFunction.
  if (!ConsumeComma(contents)) return true;
  const StyleValue* second = consume(contents);
  if (second == nullptr) return false;
  function->Append(second);
  return true;
}

// Appends the arguments that function `id` takes. True does not mean that all of `contents` was
// read, which the caller checks, and on false `function` may hold some of its arguments and must
// be dropped.
bool ConsumeTransformArguments(int32_t id, StyleTokenRange& contents,
                               const StyleParserContext& context, bool unitless_perspective,
                               FunctionStyleValue* function) {
  int32_t mode = context.mode();
  auto number = [](StyleTokenRange& r) { return ConsumeNumber(r, kValueRangeAll); };
  auto angle = [](StyleTokenRange& r) { return ConsumeAngle(r); };
  auto length_percent = [mode](StyleTokenRange& r) { return ConsumeLengthPercent(r, mode); };
  auto append = [function](const StyleValue* value) {
    if (value == nullptr) return false;
    function->Append(value);
    return true;
  };
  switch (id) {
    case kKeywordMatrix:
      return ConsumeNumberList(contents, function, 6);
    case kKeywordMatrix3d:
      return ConsumeNumberList(contents, function, 16);
    case kKeywordPerspective: {
      const StyleValue* length = ConsumeTransformLength(contents, mode, true);
      if (length == nullptr && unitless_perspective) {
        // The number is read from a copy, so a negative one leaves `contents` where it was and the
        // function fails. With the flag set, a plain 5 that was not accepted as a length becomes 5
        // pixels.
        StyleTokenRange copy = contents;
        double value;
        if (ConsumeNumberRaw(copy, &value) && value >= 0) {
          contents = copy;
          length = StyleValuePool::Instance().CreateNumeric(value, kUnitPixels);
          context.CountFeatureUse(1672);
        }
      }
      return append(length);
    }
    case kKeywordRotate:
    case kKeywordRotatex:
    case kKeywordRotatey:
    case kKeywordRotatez:
    case kKeywordSkewx:
    case kKeywordSkewy:
      return append(ConsumeAngle(contents));
    case kKeywordRotate3d:
      // The number list ends after its third number, so the comma before the angle is read here,
      // as in rotate3d(0, 1, 0, 45deg).
      return ConsumeNumberList(contents, function, 3) && ConsumeComma(contents) &&
             append(ConsumeAngle(contents));
    case kKeywordScale:
      return ConsumeOneOrTwo(contents, function, number);
    case kKeywordScalex:
    case kKeywordScaley:
    case kKeywordScalez:
      return append(ConsumeNumber(contents, kValueRangeAll));
    case kKeywordScale3d:
      return ConsumeNumberList(contents, function, 3);
    case kKeywordSkew:
      return ConsumeOneOrTwo(contents, function, angle);
    case kKeywordTranslate:
      return ConsumeOneOrTwo(contents, function, length_percent);
    case kKeywordTranslatex:
    case kKeywordTranslatey:
      return append(ConsumeLengthPercent(contents, mode));
    case kKeywordTranslatez:
      return append(ConsumeTransformLength(contents, mode, false));
    case kKeywordTranslate3d:
      return ConsumeThreeLengthArguments(contents, mode, function);
    default:
      return false;
  }
}

}  // namespace

// A token that is no transform function gives null with nothing consumed. After that the whole
// block is taken from the range before its arguments are examined, so a later failure leaves the
// range behind the function.
const StyleValue* ConsumeTransformFunction(StyleTokenRange& range,
                                           const StyleParserContext& context,
                                           bool unitless_perspective) {
  int32_t id = TransformFunctionId(range.Peek());
  if (id == 0) return nullptr;
  StyleTokenRange contents = range.ConsumeBlockContents();
  range.ConsumeWhitespace();
  contents.ConsumeWhitespace();
  // Each transform function needs an argument, so "rotate()" ends here.
  if (contents.AtEnd()) return nullptr;
  FunctionStyleValue* function = FunctionStyleValue::Create(id);
  // Leftover tokens make the function invalid, as in "rotate(1deg 2deg)".
  if (!ConsumeTransformArguments(id, contents, context, unitless_perspective, function) ||
      !contents.AtEnd()) {
    return nullptr;
  }
  return function;
}

// Apart from "none", the list has to fill the range to its end, so the caller must pass a range
// that holds nothing after it. One function that does not parse fails the whole list.
const StyleValue* ConsumeTransformList(StyleTokenRange& range, const StyleParserContext& context,
                                       bool unitless_perspective) {
  if (range.Peek().type() == kIdentToken && range.Peek().KeywordId() == kKeywordNone) {
    return ConsumeIdent(range);
  }
  // Optimization: a list read from the same tokens lately is that list again (see
  // RecentTransformList); the key costs a pass over the tokens, a fraction of the parse.
  TransformListKey key;
  RecentTransformList* recent = nullptr;
  if (MakeTransformListKey(range, context.mode(), unitless_perspective, &key)) {
    // The slot may be empty or hold another list. The pointer is kept in either case, so that this
    // list can take the slot after a successful parse.
    recent = &StyleValuePool::Instance().RecentTransformSlot(key.hash);
    if (recent->list != nullptr && key.Matches(*recent)) {
      // A hit must leave the range as a full parse would, at its end. The list returned is the
      // stored object itself, shared by all who read the same tokens, so it must not be changed
      // afterwards.
      range = StyleTokenRange(range.end(), range.end());
      return recent->list;
    }
  }
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  // The body runs before the end test, so an empty range fails instead of giving an empty list.
  do {
    const StyleValue* function = ConsumeTransformFunction(range, context, unitless_perspective);
    if (function == nullptr) return nullptr;
    list->Append(function);
  } while (!range.AtEnd());
  // Reached only when every function has parsed, so a failing list is never stored and fails again
  // on the next parse.
  if (recent != nullptr) key.Store(list, recent);
  return list;
}

}  // namespace engine
