/*
 * Builds media queries out of parsed tokens and turns them back into text.
 * MediaFeatureExpression::Create checks a name and its value tokens against the groups the feature
 * table lists for that feature, and yields either a filled expression or one with a null name.
 * MediaQuery::Create takes such expressions, sorts them by text and drops repeats, so the
 * serialised form does not depend on source order. That text is also what Equals compares, cached
 * in the query on first use.
 */
#include "engine/css/media/media_query.h"

#include <math.h>

#include <new>
#include <utility>

#include "engine/css/properties/style_serialization.h"
#include "engine/css/properties/style_tables.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

namespace {

bool IsLengthUnit(int32_t unit) { return (unit >= 3 && unit <= 17) || unit == 36; }
bool IsResolutionUnit(int32_t unit) { return unit >= 26 && unit <= 28; }
bool IsNumeric(const StyleToken& token) {
  return token.type() == kNumberToken || token.type() == kPercentageToken ||
         token.type() == kDimensionToken;
}
bool IsInteger(const StyleToken& token) { return IsNumeric(token) && !token.HasFraction(); }

bool IsPositiveInteger(const StyleToken& token) {
  return token.type() == kNumberToken && !token.HasFraction() && token.number() > 0;
}

// Drops the fraction and clamps to the uint32_t range, because casting an out-of-range double is
// undefined. NaN and negatives fail the first test and give 0; 16.0 gives 16 and 5e9 gives
// UINT32_MAX.
uint32_t TruncatedTerm(double value) {
  if (!(value > 0)) return 0;
  return value >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(value);
}

// Code-unit order of two texts.
bool TextLess(const RefString& a, const RefString& b) {
  uint32_t n = a.Length() < b.Length() ? a.Length() : b.Length();
  for (uint32_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  // After a common prefix the shorter text goes first. Equal texts give false, which ends the
  // inner loop of the insertion sort and keeps their order.
  return a.Length() < b.Length();
}

const InternedString& AllType() {
  static const InternedString* all = new InternedString("all");
  return *all;
}

}  // namespace

bool MediaFeatureValue::Equals(const MediaFeatureValue& other) const {
  if (is_keyword) return other.is_keyword && keyword == other.keyword;
  // Note: the unit takes part, so that "100px" and "100em" stay two expressions.
  if (is_number) return other.is_number && number == other.number && unit == other.unit;
  if (is_ratio) {
    // The terms are compared as written, without reducing: 1/1 and 2/2 are different here, though
    // CompareRatio treats them alike.
    return other.is_ratio && numerator == other.numerator && denominator == other.denominator;
  }
  return !other.HasValue();
}

void MediaFeatureValue::AppendText(StringAccumulator* out) const {
  if (is_number) {
    AppendStyleNumber(number, out);
    out->AppendCString(UnitSuffixText(unit));
  } else if (is_ratio) {
    AppendStyleNumber(numerator, out);
    out->AppendByte('/');
    AppendStyleNumber(denominator, out);
  } else if (is_keyword) {
    StyleNameText name = KeywordNameText(keyword);
    out->AppendCharacters8(reinterpret_cast<const uint8_t*>(name.characters), name.length);
  }
}

MediaFeatureExpression MediaFeatureExpression::Create(const RefString& name,
                                                      const StyleToken* tokens, uint32_t count) {
  MediaFeatureExpression invalid;
  RefString lower = AsciiLowerCase(name);
  if (lower.IsNull()) return invalid;
  // Feature names are ASCII; a name may still be held in 16-bit characters (an interned name
  // keeps the width of the text that first made it), so the table is asked with its bytes.
  char bytes[64];
  if (lower.Length() > sizeof(bytes)) return invalid;
  for (uint32_t i = 0; i < lower.Length(); ++i) {
    if (lower[i] >= 0x80) return invalid;
    bytes[i] = static_cast<char>(lower[i]);
  }
  int32_t position = MediaFeaturePosition(bytes, lower.Length());
  if (position < 0) return invalid;
  uint16_t groups = MediaFeatureGroups(position);

  MediaFeatureExpression expression;
  expression.position_ = position;
  // The value is filled in before the checks are finished. A failed check returns the untouched
  // "invalid" and not this half-filled expression.
  MediaFeatureValue& value = expression.value_;
  bool valid = false;
  if (count == 0) {
    valid = (groups & kMediaFeatureNoValue) != 0;
  } else if (count == 1) {
    const StyleToken& token = tokens[0];
    double number = token.number();
    if (token.type() == kIdentToken) {
      int32_t keyword = token.KeywordId();
      valid = (groups & kMediaFeatureKeyword) != 0 && keyword != 0 &&
              MediaFeatureAcceptsKeyword(position, keyword);
      value.keyword = keyword;
      value.is_keyword = valid;
    } else if (IsNumeric(token)) {
      int32_t unit = token.type() == kDimensionToken ? token.unit() : 0;
      bool zero_number = token.type() == kNumberToken && number == 0;
      value.is_number = true;
      value.number = number;
      // The branches run in order and the first that fits sets the unit. A resolution must be
      // above 0, while a length may be 0.
      if (token.type() == kDimensionToken && IsResolutionUnit(unit) && number > 0 &&
          (groups & kMediaFeatureResolution) != 0) {
        value.unit = unit;
        valid = true;
      } else if ((groups & kMediaFeatureLength) != 0 &&
                 ((token.type() == kDimensionToken && IsLengthUnit(unit) && number >= 0) ||
                  zero_number)) {
        // A bare 0 has no unit of its own and is stored with unit 1, as the plain numbers below
        // are, so "min-width: 0" becomes number 0, unit 1.
        value.unit = token.type() == kDimensionToken ? unit : 1;
        valid = true;
      } else if (IsInteger(token) && number >= 0 && (groups & kMediaFeatureInteger) != 0) {
        value.unit = 1;
        valid = true;
      } else if (token.type() == kNumberToken && number >= 0 &&
                 (groups & kMediaFeatureNumber) != 0) {
        value.unit = 1;
        valid = true;
      } else if (IsInteger(token) && (number == 0 || number == 1) &&
                 (groups & kMediaFeatureZeroOrOne) != 0) {
        value.unit = 1;
        valid = true;
      }
    }
  } else if (count == 3 && (groups & kMediaFeatureRatio) != 0) {
    // For "16/9" the three tokens are 16, the delimiter and 9, giving numerator 16 and denominator
    // 9. A zero, negative or fractional term makes the expression invalid.
    valid =
        IsPositiveInteger(tokens[0]) && tokens[1].IsDelimiter('/') && IsPositiveInteger(tokens[2]);
    value.is_ratio = valid;
    value.numerator = TruncatedTerm(tokens[0].number());
    value.denominator = TruncatedTerm(tokens[2].number());
  }
  if (!valid) return invalid;
  expression.feature_ = InternedString(lower);
  return expression;
}

RefString MediaFeatureExpression::ToText() const {
  StringAccumulator out;
  out.AppendByte('(');
  out.AppendSpan(RefStringSpan::FromRefString(feature_.string()));
  if (value_.HasValue()) {
    out.AppendCString(": ");
    value_.AppendText(&out);
  }
  out.AppendByte(')');
  RefString text;
  out.ToString(&text);
  return text;
}

MediaQuery* MediaQuery::Create(MediaQueryRestrictor restrictor, const RefString& media_type,
                               BufferVector<MediaFeatureExpression> expressions) {
  // The object is built in allocator memory, so it must be released through Destroy, not with a
  // delete expression.
  void* memory = runtime_base::PartitionedAllocator::Allocate(sizeof(MediaQuery), "MediaQuery");
  MediaQuery* query = new (memory) MediaQuery();
  query->restrictor_ = restrictor;
  query->media_type_ = InternedString(AsciiLowerCase(media_type));
  query->expressions_ = std::move(expressions);
  query->SortAndDeduplicate();
  return query;
}

MediaQuery* MediaQuery::CreateNotAll() {
  return Create(kMediaRestrictorNot, AllType().string(), {});
}

MediaQuery* MediaQuery::Copy(const MediaQuery& source) {
  MediaQuery* query = Create(source.restrictor_, source.media_type_.string(), {});
  for (uint32_t i = 0; i < source.expressions_.size(); ++i) {
    // The source is already sorted and free of repeats, so its expressions are appended after
    // Create without another pass.
    query->expressions_.Append(source.expressions_[i]);
  }
  query->text_ = source.text_;
  return query;
}

void MediaQuery::Destroy(MediaQuery* query) {
  if (query == nullptr) return;
  query->~MediaQuery();
  runtime_base::PartitionedAllocator::Free(query);
}

bool MediaQuery::Equals(const MediaQuery& a, const MediaQuery& b) {
  // The text is computed once and kept, which holds because nothing changes a query after it is
  // built. The write happens on const queries, so two threads must not compare the same one at
  // once.
  if (a.text_.IsNull()) a.text_ = a.ToText();
  if (b.text_.IsNull()) b.text_ = b.ToText();
  return a.text_ == b.text_;
}

void MediaQuery::SortAndDeduplicate() {
  uint32_t n = expressions_.size();
  if (n < 2) return;
  // The texts are made once and swapped in step with the expressions. Sorting brings repeats side
  // by side, which the pass below relies on.
  BufferVector<RefString> texts;
  for (uint32_t i = 0; i < n; ++i) texts.Append(expressions_[i].ToText());
  // Insertion sort by text: queries hold a handful of expressions.
  for (uint32_t i = 1; i < n; ++i) {
    for (uint32_t j = i; j > 0 && TextLess(texts[j], texts[j - 1]); --j) {
      std::swap(texts[j], texts[j - 1]);
      std::swap(expressions_[j], expressions_[j - 1]);
    }
  }
  // From the last to the first, drop an expression that repeats the one kept after it.
  const MediaFeatureExpression* kept = nullptr;
  // Walking down means a removal does not shift the indexes still to visit. "(color)", "(width)",
  // "(color)" sorts to color, color, width; at i = 0 the first color equals the kept one and is
  // removed.
  for (uint32_t i = n; i-- > 0;) {
    const MediaFeatureExpression& e = expressions_[i];
    if (kept != nullptr && e.feature() == kept->feature() && kept->value().Equals(e.value())) {
      expressions_.RemoveAt(i);
      // `kept` sits after i and moved down by one.
      kept = &expressions_[i];
      continue;
    }
    kept = &expressions_[i];
  }
}

RefString MediaQuery::ToText() const {
  StringAccumulator out;
  if (restrictor_ == kMediaRestrictorOnly) out.AppendCString("only ");
  if (restrictor_ == kMediaRestrictorNot) out.AppendCString("not ");
  // The type is left out just for a plain "all" with expressions: "(color)", but "all" when there
  // are none and "not all and (color)" with a restrictor.
  bool type_written = expressions_.size() == 0 ||
                      !(media_type_ == AllType() && restrictor_ == kMediaRestrictorNone);
  if (type_written) out.AppendSpan(RefStringSpan::FromRefString(media_type_.string()));
  for (uint32_t i = 0; i < expressions_.size(); ++i) {
    if (i > 0 || type_written) out.AppendCString(" and ");
    out.AppendSpan(RefStringSpan::FromRefString(expressions_[i].ToText()));
  }
  RefString text;
  out.ToString(&text);
  return text;
}

}  // namespace engine
