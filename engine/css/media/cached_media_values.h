// MediaValues: the answers media queries (and lengths outside a style) get about a document's
// environment: viewport and device size, pixel ratio, colour depth, media type, default font
// size. MediaValuesData is the snapshot record with the defaults a document without a frame view
// gets (a 0 x 0 viewport, ratio 1, 24 colour bits, font size 16, no media type); CachedMediaValues
// answers from one record, LiveMediaValues reads its document's frame view at every question.
//
//   std::unique_ptr<MediaEnvironment> values = CreateMediaValues(document);
//   MediaEvaluator evaluator(RefString(), values.get());
//
// The viewport comes through the DOM's frame hooks (DomFrameHooks::ViewportSize); the device,
// screen and settings fields keep their defaults until the page and its settings provide them.
// Main thread.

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
  int32_t default_font_size = 16;
  bool strict_mode = true;  // the document is not in a compatibility mode
  RefString media_type;     // null: every type matches

  // The defaults, then what the document's frame view tells.
  static MediaValuesData FillFromDocument(const Document* document);
};

// `x` in `unit` (codes 3..17) as pixels for the font size and viewport given; false for any
// other unit. The result is clamped to a finite range.
bool ComputeMediaLength(double x, int32_t unit, int32_t font_size, double viewport_width,
                        double viewport_height, double* pixels);

class CachedMediaValues final : public MediaEnvironment {
 public:
  explicit CachedMediaValues(MediaValuesData data) : data_(std::move(data)) {}
  const MediaValuesData& data() const { return data_; }
  void SetViewportSize(double width, double height) {
    data_.viewport_width = width;
    data_.viewport_height = height;
  }

  bool ComputeLength(double number, int32_t unit, double* pixels) const override;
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
  bool ThreeDEnabled() const override { return false; }
  RefString MediaType() const override { return data_.media_type; }
  int32_t DisplayMode() const override { return 1; }
  bool StrictMode() const override { return data_.strict_mode; }
  Document* GetDocument() const override { return nullptr; }
  bool HasValues() const override { return true; }
  int32_t ScreenShape() const override { return 1; }
  int32_t ColorGamut() const override { return 0; }

 private:
  MediaValuesData data_;
};

// Reads the document's frame view at each question; `document` must outlive it.
class LiveMediaValues final : public MediaEnvironment {
 public:
  explicit LiveMediaValues(Document* document) : document_(document) {}

  bool ComputeLength(double number, int32_t unit, double* pixels) const override {
    return Now().ComputeLength(number, unit, pixels);
  }
  double ViewportWidth() const override { return Now().ViewportWidth(); }
  double ViewportHeight() const override { return Now().ViewportHeight(); }
  int32_t DeviceWidth() const override { return Now().DeviceWidth(); }
  int32_t DeviceHeight() const override { return Now().DeviceHeight(); }
  float DevicePixelRatio() const override { return Now().DevicePixelRatio(); }
  int32_t ColorBitsPerComponent() const override { return Now().ColorBitsPerComponent(); }
  int32_t MonochromeBitsPerComponent() const override { return Now().MonochromeBitsPerComponent(); }
  int32_t PrimaryPointerType() const override { return kPointerFine; }
  int32_t AvailablePointerTypes() const override { return kPointerFine; }
  int32_t PrimaryHoverType() const override { return kHoverHover; }
  int32_t AvailableHoverTypes() const override { return kHoverHover; }
  bool ThreeDEnabled() const override { return false; }
  RefString MediaType() const override { return Now().MediaType(); }
  int32_t DisplayMode() const override { return 1; }
  bool StrictMode() const override { return Now().StrictMode(); }
  Document* GetDocument() const override { return document_; }
  bool HasValues() const override { return true; }
  int32_t ScreenShape() const override { return 1; }
  int32_t ColorGamut() const override { return 0; }

 private:
  CachedMediaValues Now() const {
    return CachedMediaValues(MediaValuesData::FillFromDocument(document_));
  }
  Document* document_;
};

// Live values for a document shown in a frame view, else the defaults.
std::unique_ptr<MediaEnvironment> CreateMediaValues(Document* document);

}  // namespace engine

#endif  // ENGINE_CSS_MEDIA_CACHED_MEDIA_VALUES_H_
