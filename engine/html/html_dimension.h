// HTML dimensions: the HTML Standard's parsers of the dimension lists of a frameset's rows and
// cols ("1,2*,50%") and of the single dimension of width and height attributes, and the
// presentation converter that adds such a length to a style.
//
//   std::vector<engine::HtmlDimension> list = engine::ParseDimensionList(text);
//   engine::HtmlDimension d;
//   if (engine::ParseDimensionValue(text, &d)) ...       // "50%": percentage 50
//   engine::AddHtmlLengthStyle(style, engine::kPropertyWidth, value, /*allow_percentage=*/true);
//
// Pure functions of their input.

#ifndef ENGINE_HTML_HTML_DIMENSION_H_
#define ENGINE_HTML_HTML_DIMENSION_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class MutablePropertySet;

inline constexpr int32_t kDimensionRelative = 0;
inline constexpr int32_t kDimensionPercentage = 1;
inline constexpr int32_t kDimensionAbsolute = 2;

struct HtmlDimension {
  int32_t kind = kDimensionRelative;
  double value = 0;
  friend bool operator==(const HtmlDimension&, const HtmlDimension&) = default;
};

// One entry per comma-separated piece (a trailing comma adds none); empty text gives none.
std::vector<HtmlDimension> ParseDimensionList(const RefString& text);
// False when the text (after leading white space) does not start with a digit.
bool ParseDimensionValue(const RefString& text, HtmlDimension* result);
// Sets `property` to the attribute's pixels, or its percentage when `allow_percentage`; a
// relative or unparsable value adds nothing.
void AddHtmlLengthStyle(MutablePropertySet* style, int32_t property, const RefString& value,
                        bool allow_percentage);

}  // namespace engine

#endif  // ENGINE_HTML_HTML_DIMENSION_H_
