/*
 * Turns token ranges into style values for basic shapes, corner radii, columns, box alignment and
 * font feature settings. A parser takes the range by reference, moves it past what it used and
 * answers null or false when the tokens do not fit. Where another grammar may be tried on the same
 * tokens, the work is done on a copy that is assigned back on success; other parsers can leave the
 * range partly read after a failure. Many stop at the first token they do not know, so whether the
 * whole value was used up is for the caller to check, as ParseBasicShape does for the arguments of
 * a shape function.
 */
#include "engine/css/parser/style_shape_alignment_grammars.h"

#include <math.h>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_position_grammars.h"
#include "engine/css/parser/style_value_consumers.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/shape_style_values.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {

namespace {

// Zero stands for "not an identifier", so callers can compare the result with keywords without
// testing the token type first.
int32_t IdentifierKeyword(const StyleTokenRange& range) {
  return range.Peek().type() == kIdentToken ? range.Peek().KeywordId() : 0;
}

// Used for radii, where a negative size has no meaning; inset sides and polygon points go through
// AnyLengthPercent and may be negative.
const StyleValue* NonNegativeLengthPercent(StyleTokenRange& range, int32_t mode) {
  return ConsumeLengthOrPercent(range, mode, kValueRangeNonNegative, kUnitlessQuirkForbid);
}

const StyleValue* AnyLengthPercent(StyleTokenRange& range, int32_t mode) {
  return ConsumeLengthOrPercent(range, mode, kValueRangeAll, kUnitlessQuirkForbid);
}

// "at" and a position; true when there is none, false when the position fails.
bool ConsumeShapeCenter(StyleTokenRange& range, int32_t mode, const StyleValue** x,
                        const StyleValue** y) {
  // Without "at" the outputs keep the null the callers gave them, so a shape without a written
  // centre stays distinguishable from one with a centre.
  if (IdentifierKeyword(range) != kKeywordAt) return true;
  range.ConsumeIncludingWhitespace();
  return ConsumePosition(range, mode, kUnitlessQuirkForbid, x, y);
}

const StyleValue* ParseCircleShape(StyleTokenRange& range, int32_t mode) {
  auto* circle = MakeStyleValue<CircleShapeValue>();
  // A null radius is not an error, as "circle()" and "circle(at 1px 2px)" are valid. A radius that
  // is present but wrong is also null here; its tokens stay in the arguments, and the end check in
  // ParseBasicShape refuses the shape.
  circle->set_radius(ParseShapeRadius(range, mode));
  const StyleValue* x = nullptr;
  const StyleValue* y = nullptr;
  if (!ConsumeShapeCenter(range, mode, &x, &y)) return nullptr;
  circle->set_center(x, y);
  return circle;
}

const StyleValue* ParseEllipseShape(StyleTokenRange& range, int32_t mode) {
  auto* ellipse = MakeStyleValue<EllipseShapeValue>();
  const StyleValue* radius_x = ParseShapeRadius(range, mode);
  // The second radius is tried only after a first one, so a vertical radius is not stored without
  // a horizontal one.
  const StyleValue* radius_y = radius_x != nullptr ? ParseShapeRadius(range, mode) : nullptr;
  ellipse->set_radii(radius_x, radius_y);
  const StyleValue* x = nullptr;
  const StyleValue* y = nullptr;
  if (!ConsumeShapeCenter(range, mode, &x, &y)) return nullptr;
  ellipse->set_center(x, y);
  return ellipse;
}

const StyleValue* ParsePolygonShape(StyleTokenRange& range, int32_t mode) {
  auto* polygon = MakeStyleValue<PolygonShapeValue>();
  int32_t keyword = IdentifierKeyword(range);
  if (keyword == kKeywordNonzero || keyword == kKeywordEvenodd) {
    range.ConsumeIncludingWhitespace();
    polygon->set_fill_rule(keyword == kKeywordEvenodd ? 1 : 0);
    // The comma is mandatory once a fill rule was written: "evenodd 0 0" is refused, "evenodd, 0
    // 0" is not.
    if (!ConsumeComma(range)) return nullptr;
  }
  // The body runs at least once, so a polygon without points is refused, and so is a trailing
  // comma, because a comma promises another complete x and y pair.
  do {
    const StyleValue* x = AnyLengthPercent(range, mode);
    if (x == nullptr) return nullptr;
    const StyleValue* y = AnyLengthPercent(range, mode);
    if (y == nullptr) return nullptr;
    polygon->AppendPoint(x, y);
  } while (ConsumeComma(range));
  return polygon;
}

const StyleValue* ParseInsetShape(StyleTokenRange& range, int32_t mode) {
  const StyleValue* sides[4] = {};
  int count = 0;
  while (count < 4) {
    sides[count] = AnyLengthPercent(range, mode);
    // The first token that is not a length ends the sides without failing, which is how `round` is
    // reached after fewer than four values.
    if (sides[count] == nullptr) break;
    ++count;
  }
  if (count == 0) return nullptr;
  // The order matters: the fourth side copies the second, which may itself have just been filled
  // from the first. "1px 2px" becomes 1px 2px 1px 2px, and "5px" becomes 5px four times.
  if (sides[1] == nullptr) sides[1] = sides[0];
  if (sides[2] == nullptr) sides[2] = sides[0];
  if (sides[3] == nullptr) sides[3] = sides[1];
  auto* inset = MakeStyleValue<InsetShapeValue>();
  for (int i = 0; i < 4; ++i) inset->set_side(i, sides[i]);
  if (IdentifierKeyword(range) == kKeywordRound) {
    range.ConsumeIncludingWhitespace();
    const StyleValue* horizontal[4];
    const StyleValue* vertical[4];
    // The radii are read up to the end of the arguments, so nothing can follow them inside the
    // function.
    if (!ParseCornerRadii(horizontal, vertical, range, mode, false)) return nullptr;
    for (int i = 0; i < 4; ++i) {
      inset->set_corner(i, StyleValuePair::Create(horizontal[i], vertical[i], 0));
    }
  }
  return inset;
}

// Expects radii[0] to be set and null in each place left out. Missing entries are filled in index
// order, so that the last can copy an already filled second one: 1px 2px 3px gets 2px as its
// fourth.
void FillRadii(const StyleValue* radii[4]) {
  if (radii[1] == nullptr) radii[1] = radii[0];
  if (radii[2] == nullptr) radii[2] = radii[0];
  if (radii[3] == nullptr) radii[3] = radii[1];
}

// Content alignment keyword kinds.
bool IsContentPosition(int32_t k) {
  return k == kKeywordLeft || k == kKeywordRight || k == kKeywordCenter || k == kKeywordStart ||
         k == kKeywordEnd || k == kKeywordFlexStart || k == kKeywordFlexEnd;
}
bool IsSelfPosition(int32_t k) {
  return IsContentPosition(k) || k == kKeywordSelfStart || k == kKeywordSelfEnd;
}
bool IsContentDistribution(int32_t k) {
  // The range test relies on the space-* keywords having consecutive ids from space-between to
  // space-evenly; reordering the keyword table would change what is accepted here.
  return k == kKeywordStretch || (k >= kKeywordSpaceBetween && k <= kKeywordSpaceEvenly);
}
bool IsOverflowPosition(int32_t k) { return k == kKeywordUnsafe || k == kKeywordSafe; }
// True for `first` and `last` as well, which are only the start of a baseline value;
// ParseBaselinePosition checks that `baseline` follows.
bool IsBaselineStart(int32_t k) {
  return k == kKeywordBaseline || k == kKeywordFirst || k == kKeywordLast;
}

const StyleValue* ParseSelfAlignmentWith(StyleTokenRange& range, bool overflow_allowed) {
  int32_t keyword = IdentifierKeyword(range);
  if (keyword == kKeywordNormal || keyword == kKeywordAuto || keyword == kKeywordStretch) {
    return ConsumeIdent(range);
  }
  if (IsBaselineStart(keyword)) return ParseBaselinePosition(range);
  // From here on a position may still fail to appear after an overflow keyword, so the tokens are
  // read from a copy and a lone `safe` leaves the range untouched.
  StyleTokenRange copy = range;
  const StyleValue* overflow = nullptr;
  if (overflow_allowed && IsOverflowPosition(keyword)) {
    overflow = ConsumeIdent(copy);
    keyword = IdentifierKeyword(copy);
  }
  if (!IsSelfPosition(keyword)) return nullptr;
  const StyleValue* position = ConsumeIdent(copy);
  // The overflow keyword may stand on either side: "safe center" and "center safe" both give the
  // pair (center, safe). Once one was read in front, a second is left in the range for the caller.
  if (overflow_allowed && overflow == nullptr && IsOverflowPosition(IdentifierKeyword(copy))) {
    overflow = ConsumeIdent(copy);
  }
  range = copy;
  return overflow != nullptr ? StyleValuePair::Create(position, overflow, 0) : position;
}

// The position keyword of a baseline value: baseline, first-baseline or last-baseline.
int32_t BaselineKeywordOf(const StyleValue* value) {
  // Accepts what ParseBaselinePosition returns, either the single identifier or a (first or last,
  // baseline) pair; the casts below rest on that.
  if (value->IsA(StyleValueClass::kIdentifier)) return To<IdentifierStyleValue>(*value).keyword();
  int32_t prefix = To<IdentifierStyleValue>(*To<StyleValuePair>(*value).first()).keyword();
  return prefix == kKeywordFirst ? kKeywordFirstBaseline : kKeywordLastBaseline;
}

// Zero in any of the three places means that part was not written.
const StyleValue* MakeContentAlignment(int32_t distribution, int32_t position, int32_t overflow) {
  return MakeStyleValue<ContentAlignmentValue>(distribution, position, overflow);
}

}  // namespace

const StyleValue* ParseBasicShape(StyleTokenRange& range, const StyleParserContext& context) {
  int32_t function = range.Peek().FunctionKeywordId();
  if (function != kKeywordCircle && function != kKeywordEllipse && function != kKeywordPolygon &&
      function != kKeywordInset) {
    return nullptr;
  }
  StyleTokenRange copy = range;
  // The copy moves past the whole function while `arguments` covers its inside, so the shape
  // parsers cannot read beyond the closing parenthesis.
  StyleTokenRange arguments = copy.ConsumeBlockContents();
  int32_t mode = context.mode();
  const StyleValue* shape = nullptr;
  switch (function) {
    case kKeywordCircle:
      shape = ParseCircleShape(arguments, mode);
      break;
    case kKeywordEllipse:
      shape = ParseEllipseShape(arguments, mode);
      break;
    case kKeywordPolygon:
      shape = ParsePolygonShape(arguments, mode);
      break;
    default:
      shape = ParseInsetShape(arguments, mode);
      break;
  }
  if (shape == nullptr || !arguments.AtEnd()) return nullptr;
  range = copy;
  return shape;
}

const StyleValue* ParseShapeWithBox(StyleTokenRange& range, const StyleParserContext& context,
                                    bool allow_box_only) {
  StyleTokenRange copy = range;
  const StyleValue* shape = nullptr;
  const StyleValue* box = nullptr;
  // Two passes allow the shape and the box in either order, each at most once. For "border-box
  // padding-box" the second pass finds the box taken and no shape, and stops with padding-box
  // unread.
  for (int i = 0; i < 2 && !copy.AtEnd(); ++i) {
    const int32_t keyword = IdentifierKeyword(copy);
    if (box == nullptr && (keyword == kKeywordMarginBox || keyword == kKeywordBorderBox ||
                           keyword == kKeywordPaddingBox || keyword == kKeywordContentBox)) {
      box = ConsumeIdent(copy);
    } else if (shape == nullptr && (shape = ParseBasicShape(copy, context)) != nullptr) {
    } else {
      break;
    }
  }
  if (shape == nullptr && (box == nullptr || !allow_box_only)) return nullptr;
  range = copy;
  if (box == nullptr) return shape;
  if (shape == nullptr) return box;
  // The list puts the shape first whatever the written order, so "content-box circle()" and
  // "circle() content-box" give the same structure.
  StyleValueList* list = StyleValueList::Create(kSpaceSeparator);
  list->Append(shape);
  list->Append(box);
  return list;
}

const StyleValue* ParseShapeRadius(StyleTokenRange& range, int32_t mode) {
  int32_t keyword = IdentifierKeyword(range);
  if (keyword == kKeywordClosestSide || keyword == kKeywordFarthestSide) return ConsumeIdent(range);
  return NonNegativeLengthPercent(range, mode);
}

// Reads one to four horizontal radii and, after a slash, one to four vertical ones, up to the end
// of the range. On false, the range and both arrays may be partly changed. A fifth horizontal
// value is refused because a slash is expected in its place.
bool ParseCornerRadii(const StyleValue* horizontal[4], const StyleValue* vertical[4],
                      StyleTokenRange& range, int32_t mode, bool legacy_two_values) {
  // Callers may pass uninitialised arrays, and FillRadii recognises a missing radius by its null,
  // so both arrays are cleared first.
  for (int i = 0; i < 4; ++i) {
    horizontal[i] = nullptr;
    vertical[i] = nullptr;
  }
  int count = 0;
  while (count < 4 && !range.AtEnd() && range.Peek().type() != kDelimiterToken) {
    horizontal[count] = NonNegativeLengthPercent(range, mode);
    if (horizontal[count] == nullptr) return false;
    ++count;
  }
  if (count == 0) return false;
  if (range.AtEnd()) {
    // In the legacy form two values are one horizontal and one vertical radius: "1px 2px" gives
    // 1px for all four horizontal and 2px for all four vertical radii. Otherwise the same text
    // gives 1px 2px 1px 2px in both directions.
    if (legacy_two_values && count == 2) {
      vertical[0] = horizontal[1];
      horizontal[1] = nullptr;
    } else {
      FillRadii(horizontal);
      for (int i = 0; i < 4; ++i) vertical[i] = horizontal[i];
      return true;
    }
  } else {
    if (!ConsumeSlash(range)) return false;
    int vertical_count = 0;
    while (!range.AtEnd()) {
      if (vertical_count == 4) return false;
      vertical[vertical_count] = NonNegativeLengthPercent(range, mode);
      if (vertical[vertical_count] == nullptr) return false;
      ++vertical_count;
    }
    // A slash with nothing after it, as in "1px /", is refused.
    if (vertical_count == 0) return false;
  }
  FillRadii(horizontal);
  FillRadii(vertical);
  return true;
}

// --- Columns ---

const StyleValue* ParseAutoOrPositiveInteger(StyleTokenRange& range) {
  if (IdentifierKeyword(range) == kKeywordAuto) return ConsumeIdent(range);
  return ConsumeInteger(range, 1);
}

const StyleValue* ParseAutoOrPositiveLength(StyleTokenRange& range) {
  if (IdentifierKeyword(range) == kKeywordAuto) return ConsumeIdent(range);
  StyleTokenRange copy = range;
  const StyleValue* length =
      ConsumeLength(copy, kStandardParserMode, kValueRangeNonNegative, kUnitlessQuirkForbid);
  if (length == nullptr) return nullptr;
  const auto& number = To<NumericStyleValue>(*length);
  // The value range above excludes negatives but lets zero through, so a literal zero is refused
  // here. A calculated length is accepted without looking at its result.
  if (!number.IsCalculated() && number.DoubleValue() == 0) return nullptr;
  range = copy;
  return length;
}

// Handles one component per call, with `width` and `count` carrying the state between calls. For
// "3 10em", the 3 has no unit and becomes the count, then 10em becomes the width.
bool ParseColumnWidthOrCount(StyleTokenRange& range, const StyleValue** width,
                             const StyleValue** count) {
  // `auto` fills neither slot, as it could mean either one; a slot that is still null afterwards
  // was not given a value.
  if (IdentifierKeyword(range) == kKeywordAuto) {
    range.ConsumeIncludingWhitespace();
    return true;
  }
  if (*width == nullptr) {
    *width = ParseAutoOrPositiveLength(range);
    if (*width != nullptr) return true;
  }
  // With both slots filled this answers true without consuming the token, so true does not prove
  // that the range moved.
  if (*count != nullptr) return true;
  *count = ParseAutoOrPositiveInteger(range);
  return *count != nullptr;
}

// --- Alignment ---

const StyleValue* ParseBaselinePosition(StyleTokenRange& range) {
  int32_t keyword = IdentifierKeyword(range);
  if (keyword == kKeywordBaseline) return ConsumeIdent(range);
  if (keyword != kKeywordFirst && keyword != kKeywordLast) return nullptr;
  // `first` or `last` without `baseline` after it fails with the range unchanged, since both words
  // are read from the copy.
  StyleTokenRange copy = range;
  const StyleValue* prefix = ConsumeIdent(copy);
  if (IdentifierKeyword(copy) != kKeywordBaseline) return nullptr;
  const StyleValue* baseline = ConsumeIdent(copy);
  range = copy;
  return StyleValuePair::Create(prefix, baseline, 0);
}

const StyleValue* ParseSelfAlignment(StyleTokenRange& range) {
  return ParseSelfAlignmentWith(range, true);
}

// Without overflow keywords "safe center" is refused, while "center safe" gives center and leaves
// `safe` in the range.
const StyleValue* ParseSimpleSelfAlignment(StyleTokenRange& range) {
  return ParseSelfAlignmentWith(range, false);
}

const StyleValue* ParseContentAlignment(StyleTokenRange& range) {
  int32_t keyword = IdentifierKeyword(range);
  if (keyword == kKeywordNormal) {
    range.ConsumeIncludingWhitespace();
    // `normal` is stored in the position place, with no distribution or overflow.
    return MakeContentAlignment(0, kKeywordNormal, 0);
  }
  if (IsBaselineStart(keyword)) {
    const StyleValue* baseline = ParseBaselinePosition(range);
    if (baseline == nullptr) return nullptr;
    return MakeContentAlignment(0, BaselineKeywordOf(baseline), 0);
  }
  int32_t distribution = 0;
  int32_t position = 0;
  int32_t overflow = 0;
  StyleTokenRange copy = range;
  while (!copy.AtEnd()) {
    int32_t k = IdentifierKeyword(copy);
    int32_t* slot = IsContentDistribution(k) ? &distribution
                    : IsContentPosition(k)   ? &position
                    : IsOverflowPosition(k)  ? &overflow
                                             : nullptr;
    // A zero slot is still free, so a second keyword of the same kind is refused: "center left"
    // fails, "space-between center" does not. An unknown token fails too, so this path needs the
    // whole range to match.
    if (slot == nullptr || *slot != 0) return nullptr;
    *slot = k;
    copy.ConsumeIncludingWhitespace();
  }
  if (distribution == 0 && position == 0) return nullptr;
  // An overflow keyword qualifies a position, so "space-between safe" is refused and
  // "space-between safe center" accepted.
  if (overflow != 0 && position == 0) return nullptr;
  range = copy;
  return MakeContentAlignment(distribution, position, overflow);
}

// Takes a single alignment, with no overflow keyword and no fallback position after a
// distribution; further tokens stay in the range.
const StyleValue* ParseSimpleContentAlignment(StyleTokenRange& range) {
  int32_t keyword = IdentifierKeyword(range);
  if (keyword == kKeywordNormal || IsContentPosition(keyword)) {
    range.ConsumeIncludingWhitespace();
    return MakeContentAlignment(0, keyword, 0);
  }
  if (IsBaselineStart(keyword)) {
    const StyleValue* baseline = ParseBaselinePosition(range);
    if (baseline == nullptr) return nullptr;
    return MakeContentAlignment(0, BaselineKeywordOf(baseline), 0);
  }
  if (IsContentDistribution(keyword)) {
    range.ConsumeIncludingWhitespace();
    return MakeContentAlignment(keyword, 0, 0);
  }
  return nullptr;
}

// --- Font features ---

const StyleValue* ParseFontFeatureTag(StyleTokenRange& range) {
  const StyleToken& tag = range.Peek();
  // A tag is a string of exactly four printable ASCII characters, checked before anything is
  // consumed.
  if (tag.type() != kStringToken || tag.length != 4) return nullptr;
  for (uint32_t i = 0; i < 4; ++i) {
    char16_t c = tag.CharacterAt(i);
    if (c < 32 || c > 126) return nullptr;
  }
  RefString text = range.ConsumeIncludingWhitespace().TextString();
  // A tag without a value means on, the same as writing 1 or `on`.
  int32_t value = 1;
  const StyleToken& next = range.Peek();
  // A negative or fractional number is not consumed: in "\"liga\" 1.5" the tag gets the value 1
  // and the number stays in the range.
  if (next.type() == kNumberToken && !next.HasFraction() && next.number() >= 0) {
    double number = range.ConsumeIncludingWhitespace().number();
    // Clamped before the cast, because converting a double beyond the int32_t range is undefined:
    // 3000000000 is stored as 2147483647.
    value = number >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(number);
  } else if (IdentifierKeyword(range) == kKeywordOn || IdentifierKeyword(range) == kKeywordOff) {
    value = IdentifierKeyword(range) == kKeywordOn ? 1 : 0;
    range.ConsumeIncludingWhitespace();
  }
  return MakeStyleValue<FontFeatureValue>(InternedString(text), value);
}

const StyleValue* ParseFontFeatureSettings(StyleTokenRange& range) {
  if (IdentifierKeyword(range) == kKeywordNormal) return ConsumeIdent(range);
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  // At least one tag is required, and a comma must be followed by another, so an empty list or a
  // trailing comma gives null.
  do {
    const StyleValue* tag = ParseFontFeatureTag(range);
    if (tag == nullptr) return nullptr;
    list->Append(tag);
  } while (ConsumeComma(range));
  return list;
}

}  // namespace engine
