// MediaValues: the answers media queries (and lengths outside a style) get about a document's
// environment: viewport and device size, pixel ratio, colour depth, media type, default font
// size. MediaValuesData is the snapshot record with the defaults a document without a frame view
// gets (a 0 x 0 viewport, ratio 1, 24 colour bits, font size 16, no media type); CachedMediaValues
// answers from one record, LiveMediaValues reads its document's frame view at every question.
//
//   std::unique_ptr<MediaEnvironment> values = CreateMediaValues(document);
//   MediaEvaluator evaluator(RefString(), values.get());
//
// A document shown in a frame gets its values from the frame layer, which installs its filler at
// start-up (SetFrameMediaValuesFiller): the frame's viewport in CSS pixels (its view's layout size
// over its zoom), the pixel ratio, and the page's settings (the four values copied as they are,
// the default font size, the presentation mode and the media type override). Without a filler
// (the style layer alone), or where it cannot tell, the viewport comes through the DOM's frame
// hooks (DomFrameHooks::ViewportSize) and the pixel ratio from the page's scale factors, and the
// settings fields keep their defaults. The device and screen fields come from the screen the
// page's embedder describes, through the same filler. Main thread.

#ifndef ENGINE_CSS_MEDIA_CACHED_MEDIA_VALUES_H_
#define ENGINE_CSS_MEDIA_CACHED_MEDIA_VALUES_H_

#include <stdint.h>

#include <memory>

#include "engine/css/media/media_environment.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;

struct MediaValuesData {
  double viewport_width = 0;
  double viewport_height = 0;
  int32_t device_width = 0;
  int32_t device_height = 0;
  float device_pixel_ratio = 1;
  int32_t color_bits = 24;
  int32_t monochrome_bits = 0;
  // Four values copied unchanged from the page's settings; the features that read them give
  // them their meaning.
  int32_t settings_values[4] = {1, 1, 1, 1};
  int32_t default_font_size = 16;
  uint8_t display_byte = 0;  // from the layout view: 3D rendering available
  bool strict_mode = true;   // the document is not in a compatibility mode
  RefString media_type;      // null: every type matches
  int32_t display_mode = 1;  // the settings' value, else the view's
  int32_t screen_shape = 1;  // from the screen information
  int32_t color_gamut = 0;   // derived from the screen information

  // The defaults, then what the document's frame view tells.
  static MediaValuesData FillFromDocument(const Document* document);
};

// `x` in `unit` (codes 3..17) as pixels for the font size and viewport given; false for any
// other unit. The result is clamped to a finite range.
bool ComputeMediaLength(double x, int32_t unit, int32_t font_size, double viewport_width,
                        double viewport_height, double* pixels);
// The integer form: `value` in `unit` as whole pixels, clamped to the 32-bit range.
bool ComputeMediaLengthInt(int32_t value, int32_t unit, int32_t font_size, double viewport_width,
                           double viewport_height, int32_t* pixels);

class CachedMediaValues final : public MediaEnvironment {
 public:
  explicit CachedMediaValues(MediaValuesData data) : data_(std::move(data)) {}
  const MediaValuesData& data() const { return data_; }
  std::unique_ptr<CachedMediaValues> Copy() const {
    return std::make_unique<CachedMediaValues>(data_);
  }
  void SetViewportSize(double width, double height) {
    data_.viewport_width = width;
    data_.viewport_height = height;
  }

  bool ComputeLength(double number, int32_t unit, double* pixels) const override;
  bool ComputeLength(int32_t number, int32_t unit, int32_t* pixels) const {
    return ComputeMediaLengthInt(number, unit, data_.default_font_size, data_.viewport_width,
                                 data_.viewport_height, pixels);
  }
  int32_t SettingsValue(int32_t index) const { return data_.settings_values[index & 3]; }
  double ViewportWidth() const override { return data_.viewport_width; }
  double ViewportHeight() const override { return data_.viewport_height; }
  int32_t DeviceWidth() const override { return data_.device_width; }
  int32_t DeviceHeight() const override { return data_.device_height; }
  float DevicePixelRatio() const override { return data_.device_pixel_ratio; }
  int32_t ColorBitsPerComponent() const override { return data_.color_bits; }
  int32_t MonochromeBitsPerComponent() const override { return data_.monochrome_bits; }
  int32_t PrimaryPointerType() const override { return kPointerFine; }
  int32_t AvailablePointerTypes() const override { return kPointerFine; }
  int32_t PrimaryHoverType() const override { return kHoverHover; }
  int32_t AvailableHoverTypes() const override { return kHoverHover; }
  bool ThreeDEnabled() const override { return data_.display_byte != 0; }
  RefString MediaType() const override { return data_.media_type; }
  int32_t DisplayMode() const override { return data_.display_mode; }
  bool StrictMode() const override { return data_.strict_mode; }
  Document* GetDocument() const override { return nullptr; }
  bool HasValues() const override { return true; }
  int32_t ScreenShape() const override { return data_.screen_shape; }
  int32_t ColorGamut() const override { return data_.color_gamut; }

 private:
  MediaValuesData data_;
};

// Reads the document's frame view at each question; `document` must outlive it. A viewport
// override (SetViewportSize) changes what the viewport questions answer, never the frame's own
// viewport that lengths are computed against.
class LiveMediaValues final : public MediaEnvironment {
 public:
  explicit LiveMediaValues(Document* document) : document_(document) {}
  // The same document and override.
  std::unique_ptr<LiveMediaValues> Copy() const { return std::make_unique<LiveMediaValues>(*this); }
  void SetViewportSize(double width, double height) {
    has_viewport_override_ = true;
    override_width_ = width;
    override_height_ = height;
  }

  bool ComputeLength(double number, int32_t unit, double* pixels) const override {
    return Now().ComputeLength(number, unit, pixels);
  }
  bool ComputeLength(int32_t number, int32_t unit, int32_t* pixels) const {
    return Now().ComputeLength(number, unit, pixels);
  }
  double ViewportWidth() const override {
    return has_viewport_override_ ? override_width_ : Now().ViewportWidth();
  }
  double ViewportHeight() const override {
    return has_viewport_override_ ? override_height_ : Now().ViewportHeight();
  }
  int32_t DeviceWidth() const override { return Now().DeviceWidth(); }
  int32_t DeviceHeight() const override { return Now().DeviceHeight(); }
  float DevicePixelRatio() const override { return Now().DevicePixelRatio(); }
  int32_t ColorBitsPerComponent() const override { return Now().ColorBitsPerComponent(); }
  int32_t MonochromeBitsPerComponent() const override { return Now().MonochromeBitsPerComponent(); }
  int32_t PrimaryPointerType() const override { return kPointerFine; }
  int32_t AvailablePointerTypes() const override { return kPointerFine; }
  int32_t PrimaryHoverType() const override { return kHoverHover; }
  int32_t AvailableHoverTypes() const override { return kHoverHover; }
  bool ThreeDEnabled() const override { return Now().ThreeDEnabled(); }
  RefString MediaType() const override { return Now().MediaType(); }
  int32_t DisplayMode() const override { return Now().DisplayMode(); }
  bool StrictMode() const override { return Now().StrictMode(); }
  Document* GetDocument() const override { return document_; }
  bool HasValues() const override { return true; }
  int32_t ScreenShape() const override { return Now().ScreenShape(); }
  int32_t ColorGamut() const override { return Now().ColorGamut(); }
  int32_t SettingsValue(int32_t index) const { return Now().SettingsValue(index); }

 private:
  CachedMediaValues Now() const {
    return CachedMediaValues(MediaValuesData::FillFromDocument(document_));
  }
  Document* document_;
  bool has_viewport_override_ = false;
  double override_width_ = 0;
  double override_height_ = 0;
};

// Fills `data` (already holding the defaults and the document's own fields) from the frame that
// shows `document`; false when the frame cannot tell (no frame or no view): `data` is then left
// as it was and the DOM's frame hooks are asked as without a filler.
using FrameMediaValuesFiller = bool (*)(const Document& document, MediaValuesData* data);
// Installs the filler (null: none) and answers the previous one.
FrameMediaValuesFiller SetFrameMediaValuesFiller(FrameMediaValuesFiller filler);

// Live values for a document (the defaults while no frame view shows it), else the defaults.
std::unique_ptr<MediaEnvironment> CreateMediaValues(Document* document);

}  // namespace engine

#endif  // ENGINE_CSS_MEDIA_CACHED_MEDIA_VALUES_H_
