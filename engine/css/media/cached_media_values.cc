#include "engine/css/media/cached_media_values.h"

#include <algorithm>

#include "engine/css/values/numeric_style_value.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"

namespace engine {
namespace {

// Lengths stay within this range, so that a huge query value never becomes infinite.
constexpr double kMaxMediaLength = 1e9;
// The x-height as a fraction of the font size, without a font to measure.
constexpr double kXHeightFraction = 0.5;

// Per thread, as the hooks of the engine instance that installs it.
thread_local FrameMediaValuesFiller g_frame_filler = nullptr;

FrameView* ViewOfDocument(const Document* document) {
  if (document == nullptr || document->frame() == nullptr) return nullptr;
  return DomServices::Current().frame->ViewOf(document->frame());
}

}  // namespace

MediaValuesData MediaValuesData::FillFromDocument(const Document* document) {
  MediaValuesData data;
  if (document == nullptr) return data;
  data.strict_mode = !document->InQuirksMode();
  if (g_frame_filler != nullptr && g_frame_filler(*document, &data)) return data;
  FrameView* view = ViewOfDocument(document);
  if (view == nullptr) return data;
  double width = 0;
  double height = 0;
  if (DomServices::Current().frame->ViewportSize(view, &width, &height)) {
    data.viewport_width = width;
    data.viewport_height = height;
  }
  // The page's device scale factor times the frame's zoom; 0 for a frame without a page.
  data.device_pixel_ratio = document->DevicePixelRatio();
  MakeRefString(&data.media_type, "screen");
  return data;
}

bool ComputeMediaLength(double x, int32_t unit, int32_t font_size, double viewport_width,
                        double viewport_height, double* pixels) {
  double result = 0;
  switch (unit) {
    case kUnitEms:
    case kUnitRems:
      result = font_size * x;
      break;
    case kUnitExs:
    case kUnitChs:
      result = font_size * x * kXHeightFraction;
      break;
    case kUnitPixels:
    case kUnitUserUnits:
      result = x;
      break;
    case kUnitCentimeters:
      result = x * 96 / 2.54;
      break;
    case kUnitMillimeters:
      result = x * 96 / 25.4;
      break;
    case kUnitInches:
      result = x * 96;
      break;
    case kUnitPoints:
      result = x * 96 / 72;
      break;
    case kUnitPicas:
      result = x * 96 / 6;
      break;
    case kUnitViewportWidth:
      result = x * viewport_width / 100;
      break;
    case kUnitViewportHeight:
      result = x * viewport_height / 100;
      break;
    case kUnitViewportMin:
      result = x * std::min(viewport_width, viewport_height) / 100;
      break;
    case kUnitViewportMax:
      result = x * std::max(viewport_width, viewport_height) / 100;
      break;
    default:
      return false;
  }
  // NaN stays out: it compares false against everything, so it becomes 0.
  if (!(result == result)) result = 0;
  *pixels = std::clamp(result, -kMaxMediaLength, kMaxMediaLength);
  return true;
}

bool ComputeMediaLengthInt(int32_t value, int32_t unit, int32_t font_size, double viewport_width,
                           double viewport_height, int32_t* pixels) {
  double result = 0;
  if (!ComputeMediaLength(value, unit, font_size, viewport_width, viewport_height, &result)) {
    return false;
  }
  *pixels = static_cast<int32_t>(std::clamp<double>(result, INT32_MIN, INT32_MAX));
  return true;
}

bool CachedMediaValues::ComputeLength(double number, int32_t unit, double* pixels) const {
  return ComputeMediaLength(number, unit, data_.default_font_size, data_.viewport_width,
                            data_.viewport_height, pixels);
}

FrameMediaValuesFiller SetFrameMediaValuesFiller(FrameMediaValuesFiller filler) {
  FrameMediaValuesFiller previous = g_frame_filler;
  g_frame_filler = filler;
  return previous;
}

std::unique_ptr<MediaEnvironment> CreateMediaValues(Document* document) {
  // Live values follow the document's view, also a view it gets only after they were made: a
  // script asks for media lists while the document is parsed, before a view shows it, and the
  // values made then serve the document's sheets for as long as it lives.
  if (document != nullptr) return std::make_unique<LiveMediaValues>(document);
  return std::make_unique<CachedMediaValues>(MediaValuesData::FillFromDocument(nullptr));
}

}  // namespace engine
