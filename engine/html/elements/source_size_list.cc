#include "engine/html/elements/source_size_list.h"

#include <algorithm>
#include <memory>

#include "engine/css/media/cached_media_values.h"
#include "engine/css/media/media_query_evaluator.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/dom/nodes/document.h"

namespace engine {
namespace {

constexpr float kLargestSourceSize = 1e7f;

// The length token of an entry as CSS pixels; false for anything but a non-negative length (or
// a plain 0).
bool ReadLength(const StyleToken& token, const MediaValuesData& values, float* size) {
  double pixels = 0;
  if (token.type() == kNumberToken) {
    if (token.number() != 0) return false;
  } else if (token.type() == kDimensionToken && IsLengthUnit(token.unit())) {
    if (token.number() < 0) return false;
    if (!ComputeMediaLength(token.number(), token.unit(), values.default_font_size,
                            values.viewport_width, values.viewport_height, &pixels)) {
      return false;
    }
  } else {
    return false;
  }
  *size = static_cast<float>(std::min<double>(pixels, kLargestSourceSize));
  return true;
}

// Whether the condition tokens (none: always) match in `document`'s environment.
bool ConditionMatches(StyleTokenRange condition, const MediaEnvironment* environment) {
  condition.ConsumeWhitespace();
  if (condition.AtEnd()) return true;
  ParsedMediaQueryList* list = ParsedMediaQueryList::ParseCondition(condition);
  if (list == nullptr) return false;
  const bool matches = list->Evaluate(MediaEvaluator(RefString(), environment));
  ParsedMediaQueryList::Release(list);
  return matches;
}

}  // namespace

bool ParseSourceSizeList(Document& document, const RefString& sizes, float* size) {
  if (sizes.IsEmpty()) return false;
  const MediaValuesData values = MediaValuesData::FillFromDocument(&document);
  std::unique_ptr<MediaEnvironment> environment = CreateMediaValues(&document);
  StyleTokenizer tokenizer(sizes);
  StyleTokenRange range = tokenizer.Range();
  while (!range.AtEnd()) {
    // One entry: the component values up to the next top-level comma.
    const StyleToken* entry_start = range.begin();
    const StyleToken* last = nullptr;  // the entry's last token that is not whitespace
    const StyleToken* last_start = nullptr;
    while (!range.AtEnd() && range.Peek().type() != kCommaToken) {
      const StyleToken* start = range.begin();
      const bool whitespace = range.Peek().type() == kWhitespaceToken;
      range.ConsumeComponentValue();
      if (!whitespace) {
        last_start = start;
        last = range.begin() - 1;
      }
    }
    if (!range.AtEnd()) range.Consume();  // the comma
    // The length is one token at the end; a function (a block) is not read here.
    if (last == nullptr || last != last_start) continue;
    float length = 0;
    if (!ReadLength(*last, values, &length)) continue;
    if (!ConditionMatches(StyleTokenRange(entry_start, last_start), environment.get())) continue;
    *size = length;
    return true;
  }
  return false;
}

float DefaultSourceSize(Document& document, float fallback) {
  const MediaValuesData values = MediaValuesData::FillFromDocument(&document);
  if (!(values.viewport_width > 0)) return fallback;
  return static_cast<float>(std::clamp<double>(values.viewport_width, 1, kLargestSourceSize));
}

}  // namespace engine
