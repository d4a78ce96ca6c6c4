// MediaQuery: one query of a media query list: a restrictor ("only", "not" or none), a media type
// and media feature expressions joined by "and"; and MediaFeatureExpression, one "(feature)" or
// "(feature: value)" checked against the feature's value groups when it is made.
//
//   MediaFeatureExpression e = MediaFeatureExpression::Create(name, value_tokens, count);
//   if (!e.IsValid()) ...                        // the parser turns the query into "not all"
//   MediaQuery* q = MediaQuery::Create(kMediaRestrictorNone, type, std::move(expressions));
//   RefString text = q->ToText();                // "screen and (min-width: 100px)"
//
// A query sorts its expressions by their text and drops repeats (same feature, same value, unit
// included). Queries are owned by one ParsedMediaQueryList. Main thread (interned names).

#ifndef ENGINE_CSS_MEDIA_MEDIA_QUERY_H_
#define ENGINE_CSS_MEDIA_MEDIA_QUERY_H_

#include <stdint.h>

#include "engine/css/properties/style_token.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

// The word before a query's media type; kMediaRestrictorNone when there is none.
enum MediaQueryRestrictor : int32_t {
  kMediaRestrictorOnly = 0,
  kMediaRestrictorNot = 1,
  kMediaRestrictorNone = 2,
};

struct MediaFeatureValue {
  int32_t keyword = 0;
  double number = 0;
  int32_t unit = 0;
  uint32_t numerator = 0;
  uint32_t denominator = 1;
  bool is_keyword = false;
  bool is_number = false;
  bool is_ratio = false;

  bool HasValue() const { return is_keyword || is_number || is_ratio; }
  // Keywords by id, numbers by value and unit, ratios by both terms.
  bool Equals(const MediaFeatureValue& other) const;
  void AppendText(class StringAccumulator* out) const;
};

class MediaFeatureExpression {
 public:
  // The expression of a feature name and its value tokens (no whitespace); invalid (null name)
  // when the feature is unknown or the value does not fit it.
  static MediaFeatureExpression Create(const RefString& name, const StyleToken* tokens,
                                       uint32_t count);

  bool IsValid() const { return !feature_.IsNull(); }
  const InternedString& feature() const { return feature_; }
  const MediaFeatureValue& value() const { return value_; }
  // The feature's position in the feature table (-1 for an invalid expression).
  int32_t position() const { return position_; }
  RefString ToText() const;

 private:
  InternedString feature_;
  MediaFeatureValue value_;
  int32_t position_ = -1;
};

class MediaQuery {
 public:
  // The media type is lower-cased and interned; the expressions are sorted and freed of repeats.
  static MediaQuery* Create(MediaQueryRestrictor restrictor, const RefString& media_type,
                            BufferVector<MediaFeatureExpression> expressions);
  // "not all", the query that stands for an invalid one.
  static MediaQuery* CreateNotAll();
  static MediaQuery* Copy(const MediaQuery& query);
  static void Destroy(MediaQuery* query);
  static bool Equals(const MediaQuery& a, const MediaQuery& b);

  MediaQueryRestrictor restrictor() const { return restrictor_; }
  const InternedString& media_type() const { return media_type_; }
  const BufferVector<MediaFeatureExpression>& expressions() const { return expressions_; }
  RefString ToText() const;

 private:
  MediaQuery() = default;
  void SortAndDeduplicate();

  MediaQueryRestrictor restrictor_ = kMediaRestrictorNone;
  InternedString media_type_;
  BufferVector<MediaFeatureExpression> expressions_;
  mutable RefString text_;
};

}  // namespace engine

#endif  // ENGINE_CSS_MEDIA_MEDIA_QUERY_H_
