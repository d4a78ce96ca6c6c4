// HTML dimensions: the HTML Standard's parsers of the dimension lists of a frameset's rows and
// cols ("1,2*,50%") and of the single dimension of width and height attributes, and the
// presentation converters that add such a length, or an image-like element's alignment, to a
// style.
//
//   std::vector<engine::HtmlDimension> list = engine::ParseDimensionList(text);
//   engine::HtmlDimension d;
//   if (engine::ParseDimensionValue(text, &d)) ...       // "50%": percentage 50
//   engine::AddLengthToStyle(element, style, engine::kPropertyWidth, value,
//   /*allow_percentage=*/true); engine::ApplyAlignmentAttributeToStyle(value, style);    // "left":
//   float left, top aligned
//
// The parsers are pure functions of their input; the converters run on the main thread.

#ifndef ENGINE_HTML_HTML_DIMENSION_H_
#define ENGINE_HTML_HTML_DIMENSION_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class Element;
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
// The use of a relative or percentage width attribute, counted on the element's framed document.
inline constexpr uint16_t kRelativeWidthAttributeFeature = 905;

// Sets `property` to the attribute's pixels, or its percentage when `allow_percentage`; a
// relative or unparsable value adds nothing. A relative or percentage width counts the feature
// above even where it adds nothing.
void AddLengthToStyle(const Element& element, MutablePropertySet* style, int32_t property,
                      const RefString& value, bool allow_percentage);
// The border attribute of tables and image-like elements: the value as a non-negative integer;
// an empty or unparsable value gives 1 on a table that has the attribute, else 0.
uint32_t ParseBorderWidth(const Element& element, const RefString& value);
// The same two routines under the names the root, body, table and frame element classes use.
inline void AddHtmlLengthStyle(const Element& element, MutablePropertySet* style, int32_t property,
                               const RefString& value, bool allow_percentage) {
  AddLengthToStyle(element, style, property, value, allow_percentage);
}
inline uint32_t ParseBorderWidthAttribute(const Element& element, const RefString& value) {
  return ParseBorderWidth(element, value);
}
// Sets the border width (ParseBorderWidth, in pixels) and a solid border style.
void ApplyBorderAttributeToStyle(const Element& element, const RefString& value,
                                 MutablePropertySet* style);
// The align attribute of image-like elements: the first of the nine words (absmiddle, absbottom,
// left, right, top, middle, center, bottom, texttop; ASCII case-insensitive) that the value equals
// sets the vertical alignment, left and right the float first; any other value sets nothing.
void ApplyAlignmentAttributeToStyle(const RefString& value, MutablePropertySet* style);

}  // namespace engine

#endif  // ENGINE_HTML_HTML_DIMENSION_H_
