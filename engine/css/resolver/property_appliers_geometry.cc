// The appliers of box geometry: object and perspective positions, the transform origin, the
// intrinsic size keywords, the clip rectangle, the page size and the table border spacings.

#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/check/check.h"
#include "engine/css/resolver/pending_style_resources.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/values/calc_value.h"
#include "engine/css/values/computed_image.h"
#include "engine/css/values/document_link_colors.h"

namespace engine {
namespace style_appliers {

// Stores an object position or a perspective origin, copying the extra data only on a change.
void SetPositionPair(ComputedStyle& style, int32_t id, const runtime_base::LengthPair& position) {
  const runtime_base::LengthPair& current = id == kPropertyObjectPosition
                                                ? style.extra().object_position
                                                : style.extra().perspective_origin;
  if (current == position) return;
  (id == kPropertyObjectPosition ? style.MutableExtra()->object_position
                                 : style.MutableExtra()->perspective_origin) = position;
}

// Stores the transform origin, copying the transform data only on a change.
void SetTransformOrigin(ComputedStyle& style, const Length& x, const Length& y, float z) {
  const runtime_base::TransformData& current = *style.extra().transform;
  if (current.origin_x == x && current.origin_y == y && current.origin_z == z) return;
  runtime_base::TransformData* transform = MutableTransform(style);
  transform->origin_x = x;
  transform->origin_y = y;
  transform->origin_z = z;
}

// The intrinsic size keywords of width, height and their bounds, with their prefixed forms.
bool ConvertSizingLength(StyleResolutionState& state, const StyleValue* value, Length* out) {
  using runtime_base::LengthType;
  switch (KeywordOf(value)) {
    case kKeywordMinContent:
    case kKeywordWebkitMinContent:
      *out = Length(LengthType::kMinContent);
      return true;
    case kKeywordMaxContent:
    case kKeywordWebkitMaxContent:
      *out = Length(LengthType::kMaxContent);
      return true;
    case kKeywordFitContent:
    case kKeywordWebkitFitContent:
      *out = Length(LengthType::kFitContent);
      return true;
    case kKeywordWebkitFillAvailable:
      *out = Length(LengthType::kFillAvailable);
      return true;
    default:
      // auto and none stay what they are (a maximum size of none is no bound at all).
      return ToLength(state, value, out);
  }
}

// Stores the clip rectangle (null: auto, no rectangle), copying the rectangle group only on a
// change.
void SetClipRect(ComputedStyle& style, const runtime_base::LengthEdges* box) {
  runtime_base::ClipData wanted = style.rect();
  wanted.clip = box != nullptr ? *box : runtime_base::LengthEdges();
  wanted.flags = static_cast<uint8_t>(box != nullptr ? wanted.flags & ~1u : wanted.flags | 1u);
  if (wanted == style.rect()) return;
  runtime_base::ClipData* rect = style.MutableRect();
  runtime_base::LengthEdges::Assign(&rect->clip, wanted.clip);
  rect->flags = wanted.flags;
}

bool ConvertClipRect(StyleResolutionState& state, const StyleValue* value,
                     runtime_base::LengthEdges* box) {
  if (value == nullptr || !value->IsA(StyleValueClass::kQuad)) return false;
  const auto& quad = To<QuadStyleValue>(*value);
  // Each side is a length or auto (the edge of the border box stays); the rectangle gives them
  // top, right, bottom, left.
  Length sides[4];
  for (int side = 0; side < 4; ++side) {
    if (!ToLength(state, quad.side(side), &sides[side]) || sides[side].IsNone()) return false;
  }
  *box = runtime_base::LengthEdges::Create(sides[0], sides[1], sides[2], sides[3]);
  return true;
}

bool ConvertLineWidth(StyleResolutionState& state, const StyleValue* value, float* pixels,
                      bool* keyword) {
  *keyword = true;
  switch (KeywordOf(value)) {
    case kKeywordThin:
      *pixels = 1;
      return true;
    case kKeywordMedium:
      *pixels = kMediumBorderWidth;
      return true;
    case kKeywordThick:
      *pixels = 5;
      return true;
    case 0:
      break;
    default:
      return false;
  }
  *keyword = false;
  const NumericStyleValue* numeric = NumericOf(value);
  float px = 0;
  if (numeric == nullptr || !ToPixels(state, *numeric, &px)) return false;
  // A line thinner than a pixel still shows: it is drawn a pixel wide.
  if (px > 0 && px < 1) {
    px = 1;
  } else {
    // Pixels that a zoom or a unit conversion left a hair off a whole number are taken as it.
    double ceiling = std::ceil(static_cast<double>(px));
    if (px > 0 && ceiling - px <= kLineWidthRoundingSlack) {
      px = static_cast<float>(ceiling);
    } else if (px < 0 && ceiling - px >= 1 - kLineWidthRoundingSlack) {
      px = static_cast<float>(std::floor(static_cast<double>(px)));
    }
  }
  *pixels = px;
  return true;
}

void SetPageSize(ComputedStyle& style, int32_t type, float width, float height) {
  const runtime_base::ExtraData& extra = style.extra();
  if (extra.page_size_type == type && extra.page_width == width && extra.page_height == height) {
    return;
  }
  runtime_base::ExtraData* mutable_extra = style.MutableExtra();
  mutable_extra->page_size_type = type;
  mutable_extra->page_width = width;
  mutable_extra->page_height = height;
}

// The portrait size of a paper name in pixels (96 to the inch); false for another keyword.
bool PageSizeForKeyword(int32_t keyword, float* width, float* height) {
  constexpr float kPixelsPerMillimetre = 96 / 25.4f;
  float millimetres[2] = {0, 0};
  switch (keyword) {
    case kKeywordA5:
      millimetres[0] = 148, millimetres[1] = 210;
      break;
    case kKeywordA4:
      millimetres[0] = 210, millimetres[1] = 297;
      break;
    case kKeywordA3:
      millimetres[0] = 297, millimetres[1] = 420;
      break;
    case kKeywordB5:
      millimetres[0] = 176, millimetres[1] = 250;
      break;
    case kKeywordB4:
      millimetres[0] = 250, millimetres[1] = 353;
      break;
    case kKeywordLetter:
      *width = 8.5f * 96, *height = 11 * 96;
      return true;
    case kKeywordLegal:
      *width = 8.5f * 96, *height = 14 * 96;
      return true;
    case kKeywordLedger:
      *width = 11 * 96, *height = 17 * 96;
      return true;
    default:
      return false;
  }
  *width = millimetres[0] * kPixelsPerMillimetre;
  *height = millimetres[1] * kPixelsPerMillimetre;
  return true;
}

// "auto" leaves the size to the printer (type 0), a lone orientation asks only for that
// orientation of it (1 landscape, 2 portrait); lengths or a paper name give an explicit size
// (type 3), a paper name turned by "landscape".
// Pixels of a page length. Page sizes are those of the paper, so the zoom does not apply.
bool PageLengthPixels(StyleResolutionState& state, const NumericStyleValue& numeric,
                      float* pixels) {
  int32_t unit = numeric.UnitType();
  if (unit == kUnitNumber && numeric.DoubleValue() == 0) {
    *pixels = 0;
    return true;
  }
  if (!IsLengthUnit(unit)) return false;
  Length length;
  if (!ConvertUnzoomedLength(state, &numeric, &length) || !length.IsFixed()) return false;
  *pixels = length.Value();
  return true;
}

void ApplyValuePageSize(StyleResolutionState& state, const StyleValue* value) {
  const StyleValue* items[2] = {value, nullptr};
  if (value->IsA(StyleValueClass::kList)) {
    const auto& list = To<StyleValueList>(*value);
    if (list.size() == 0 || list.size() > 2) return;
    items[0] = list.item(0);
    items[1] = list.size() == 2 ? list.item(1) : nullptr;
  }
  ComputedStyle& style = *state.style();
  int32_t first = KeywordOf(items[0]);
  if (items[1] == nullptr && first == kKeywordAuto) return SetPageSize(style, 0, 0, 0);
  if (items[1] == nullptr && first == kKeywordLandscape) return SetPageSize(style, 1, 0, 0);
  if (items[1] == nullptr && first == kKeywordPortrait) return SetPageSize(style, 2, 0, 0);
  float width = 0;
  float height = 0;
  if (first == 0) {
    const NumericStyleValue* w = NumericOf(items[0]);
    if (w == nullptr || !PageLengthPixels(state, *w, &width)) return;
    height = width;
    if (items[1] != nullptr) {
      const NumericStyleValue* h = NumericOf(items[1]);
      if (h == nullptr || !PageLengthPixels(state, *h, &height)) return;
    }
    return SetPageSize(style, 3, std::max(width, 0.0f), std::max(height, 0.0f));
  }
  int32_t second = items[1] != nullptr ? KeywordOf(items[1]) : 0;
  int32_t paper = PageSizeForKeyword(first, &width, &height) ? first : second;
  int32_t orientation = paper == first ? second : first;
  if (!PageSizeForKeyword(paper, &width, &height)) return;
  if (orientation == kKeywordLandscape) std::swap(width, height);
  SetPageSize(style, 3, width, height);
}

// The table border spacings in whole pixels, never negative.
int16_t BorderSpacingOf(const ComputedStyle& style, int32_t id) {
  return id == kPropertyWebkitBorderHorizontalSpacing ? style.font().horizontal_border_spacing
                                                      : style.font().vertical_border_spacing;
}

void SetBorderSpacing(StyleResolutionState& state, int32_t id, float pixels) {
  auto spacing = static_cast<int16_t>(std::clamp(pixels, 0.0f, 32767.0f));
  if (BorderSpacingOf(S(state), id) == spacing) return;
  runtime_base::FontData* font = S(state).MutableFont();
  (id == kPropertyWebkitBorderHorizontalSpacing ? font->horizontal_border_spacing
                                                : font->vertical_border_spacing) = spacing;
}

}  // namespace style_appliers
}  // namespace engine
