#include "engine/frame/page/frame_media_values.h"

#include <math.h>

#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page_client.h"
#include "engine/frame/settings/page_settings.h"

namespace engine {
namespace {

// What a view answers while it has no media type of its own.
constexpr char kViewMediaType[] = "screen";
// The font size ems convert with while the settings name none.
constexpr int32_t kUsualDefaultFontSize = 16;

// A view side over the frame's zoom; an unusable zoom (the frame refuses to store one) is 1.
double UnscaledSide(int32_t side, float zoom) {
  if (!(zoom > 0)) return side;
  return static_cast<double>(static_cast<float>(side) * (1.0f / zoom));
}

// The screen the frame's page is shown on; false (the record keeps its defaults, a 24-bit screen
// of no size, as a document without a frame sees) without a page or when the page's embedder
// cannot tell.
bool ScreenInfoOf(const InProcessFrame& frame, runtime_base::ScreenInfo* info) {
  if (!frame.has_page()) return false;
  return frame.page()->client().GetScreenInfo(frame, info);
}

// A screen side, in device pixels where the settings ask for them.
int32_t DeviceSide(const InProcessFrame& frame, int32_t side, float scale) {
  const PageSettings* settings = frame.GetSettings();
  if (settings == nullptr || !settings->ScreenSizeInPhysicalPixels()) return side;
  double scaled = nearbyint(static_cast<double>(side) * scale);
  if (!(scaled > -2147483648.0 && scaled < 2147483647.0)) return 0;
  return static_cast<int32_t>(scaled);
}

}  // namespace

int32_t FrameMediaDeviceWidth(const InProcessFrame& frame) {
  runtime_base::ScreenInfo info;
  (void)ScreenInfoOf(frame, &info);
  return DeviceSide(frame, info.width, info.device_scale_factor);
}

int32_t FrameMediaDeviceHeight(const InProcessFrame& frame) {
  runtime_base::ScreenInfo info;
  (void)ScreenInfoOf(frame, &info);
  return DeviceSide(frame, info.height, info.device_scale_factor);
}

int32_t FrameMediaColorBits(const InProcessFrame& frame) {
  runtime_base::ScreenInfo info;
  (void)ScreenInfoOf(frame, &info);
  return info.is_monochrome ? 0 : info.depth;
}

int32_t FrameMediaMonochromeBits(const InProcessFrame& frame) {
  runtime_base::ScreenInfo info;
  (void)ScreenInfoOf(frame, &info);
  return info.is_monochrome ? info.depth : 0;
}

int32_t FrameMediaScreenField(const InProcessFrame& frame) {
  runtime_base::ScreenInfo info;
  (void)ScreenInfoOf(frame, &info);
  return info.shape;
}

int32_t FrameMediaScreenDerived(const InProcessFrame& frame) {
  runtime_base::ScreenInfo info;
  (void)ScreenInfoOf(frame, &info);
  return info.color_gamut;
}

double FrameMediaViewportWidth(const InProcessFrame& frame) {
  if (frame.view() == nullptr) return 0;
  return UnscaledSide(frame.view()->layout_size().width, frame.page_zoom_factor());
}

double FrameMediaViewportHeight(const InProcessFrame& frame) {
  if (frame.view() == nullptr) return 0;
  return UnscaledSide(frame.view()->layout_size().height, frame.page_zoom_factor());
}

RefString FrameMediaType(const InProcessFrame& frame) {
  if (frame.view() != nullptr) return frame.view()->MediaType();
  if (const PageSettings* settings = frame.GetSettings()) {
    const RefString& override_type = settings->MediaTypeOverride();
    if (!override_type.IsNull() && !override_type.IsEmpty()) return override_type;
  }
  RefString type;
  MakeRefString(&type, kViewMediaType);
  return type;
}

bool FillMediaValuesFromFrame(const Document& document, MediaValuesData* data) {
  const InProcessFrame* frame = document.frame();
  if (frame == nullptr || frame->view() == nullptr) return false;
  data->viewport_width = FrameMediaViewportWidth(*frame);
  data->viewport_height = FrameMediaViewportHeight(*frame);
  // The page's device scale factor times the frame's zoom; 0 for a frame without a page.
  data->device_pixel_ratio = document.DevicePixelRatio();
  data->media_type = FrameMediaType(*frame);
  data->device_width = FrameMediaDeviceWidth(*frame);
  data->device_height = FrameMediaDeviceHeight(*frame);
  data->color_bits = FrameMediaColorBits(*frame);
  data->monochrome_bits = FrameMediaMonochromeBits(*frame);
  data->screen_shape = FrameMediaScreenField(*frame);
  data->color_gamut = FrameMediaScreenDerived(*frame);
  const PageSettings* settings = frame->GetSettings();
  if (settings == nullptr) return true;
  data->settings_values[0] = settings->MediaValue1();
  data->settings_values[1] = settings->MediaValue2();
  data->settings_values[2] = settings->MediaValue3();
  data->settings_values[3] = settings->MediaValue4();
  // Note: the store's default is 0, which would make every em in a query 0 pixels wide; only a
  // size the embedder set replaces the usual one.
  data->default_font_size =
      settings->DefaultFontSize() > 0 ? settings->DefaultFontSize() : kUsualDefaultFontSize;
  // FIXME: a view of its own presentation mode answers in place of 1 once views keep one.
  if (settings->PresentationModeOverride() != 0) {
    data->display_mode = settings->PresentationModeOverride();
  }
  return true;
}

void InstallFrameMediaValues() { (void)SetFrameMediaValuesFiller(&FillMediaValuesFromFrame); }

void UninstallFrameMediaValues() { (void)SetFrameMediaValuesFiller(nullptr); }

}  // namespace engine
