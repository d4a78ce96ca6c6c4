// MediaEvaluator: decides whether media queries match an environment: the media type, then each
// feature expression through the process-wide table of feature evaluators. Results of viewport-
// and device-dependent expressions can be collected, so that the style engine re-checks them
// when the viewport or the device changes.
//
//   FixedMediaEnvironment environment;
//   MediaEvaluator evaluator(RefString(), &environment);
//   bool matches = list->Evaluate(evaluator);          // an empty list always matches
//   BufferVector<MediaQueryResult> viewport;
//   list->Evaluate(evaluator, &viewport, nullptr);
//   ...                                                // the viewport changes
//   if (evaluator.ResultsChanged(viewport)) ...        // some recorded expression flipped
//
// An evaluator without an environment (or with one that has no values) matches every
// expression. The feature table is built once and read-only afterwards; evaluation runs on the
// thread that owns the document.

#ifndef ENGINE_CSS_MEDIA_MEDIA_QUERY_EVALUATOR_H_
#define ENGINE_CSS_MEDIA_MEDIA_QUERY_EVALUATOR_H_

#include <stdint.h>

#include "engine/css/media/media_environment.h"
#include "engine/css/media/media_query.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

// How a feature name compares its value: min-, max- or plain.
inline constexpr int32_t kMediaCompareMin = 0;
inline constexpr int32_t kMediaCompareMax = 1;
inline constexpr int32_t kMediaComparePlain = 2;

// Lengths within this many pixels of the expected one still match.
inline constexpr double kMediaLengthTolerance = 1.0 / 64;

// One media feature expression and what it evaluated to, kept so that a later change of the
// viewport or the device can be checked against it.
struct MediaQueryResult {
  MediaFeatureExpression expression;
  bool result = false;
};

class MediaEvaluator {
 public:
  // `media_type` null or empty: the environment's type. `environment` may be null.
  MediaEvaluator(RefString media_type, const MediaEnvironment* environment)
      : media_type_(std::move(media_type)), environment_(environment) {}

  bool MediaTypeMatches(const InternedString& type) const;
  bool EvaluateExpression(const MediaFeatureExpression& expression) const;
  bool EvaluateQuery(const MediaQuery& query, BufferVector<MediaQueryResult>* viewport,
                     BufferVector<MediaQueryResult>* device) const;
  // Whether any recorded expression evaluates otherwise now (checked in order, up to the first
  // that differs).
  bool ResultsChanged(const BufferVector<MediaQueryResult>& results) const;

 private:
  RefString media_type_;
  const MediaEnvironment* environment_;
};

// The evaluator of the feature at table position `position` (see MediaFeaturePosition) for
// `value` (its boolean form when it has none).
bool EvaluateMediaFeature(int32_t position, const MediaFeatureValue& value,
                          const MediaEnvironment& environment);

}  // namespace engine

#endif  // ENGINE_CSS_MEDIA_MEDIA_QUERY_EVALUATOR_H_
