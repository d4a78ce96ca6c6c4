// MediaEnvironment: what media queries are evaluated against (the viewport, the device, the
// input devices and the display), and FixedMediaEnvironment, a set of fixed values for
// evaluation without a frame (and for tests, which set the fields they need).
//
//   FixedMediaEnvironment environment;
//   environment.viewport_width = 800;
//   MediaEvaluator evaluator(RefString(), &environment);
//
// A frame-bound environment reads its frame when asked; the frame code (a later part of the
// engine) implements one over this interface, and until it does the fixed environment stands in
// for it. Both are used on the thread that owns the document.

#ifndef ENGINE_CSS_MEDIA_MEDIA_ENVIRONMENT_H_
#define ENGINE_CSS_MEDIA_MEDIA_ENVIRONMENT_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class Document;

// Pointer types (single values and bit sets).
inline constexpr int32_t kPointerNone = 1;
inline constexpr int32_t kPointerCoarse = 2;
inline constexpr int32_t kPointerFine = 4;
// Hover types.
inline constexpr int32_t kHoverNone = 1;
inline constexpr int32_t kHoverHover = 2;

class MediaEnvironment {
 public:
  virtual ~MediaEnvironment() = default;

  // A length of `unit` in pixels; false when the unit cannot be converted here.
  virtual bool ComputeLength(double number, int32_t unit, double* pixels) const = 0;
  virtual double ViewportWidth() const = 0;
  virtual double ViewportHeight() const = 0;
  virtual int32_t DeviceWidth() const = 0;
  virtual int32_t DeviceHeight() const = 0;
  virtual float DevicePixelRatio() const = 0;
  virtual int32_t ColorBitsPerComponent() const = 0;
  virtual int32_t MonochromeBitsPerComponent() const = 0;
  virtual int32_t PrimaryPointerType() const = 0;
  virtual int32_t AvailablePointerTypes() const = 0;
  virtual int32_t PrimaryHoverType() const = 0;
  virtual int32_t AvailableHoverTypes() const = 0;
  virtual bool ThreeDEnabled() const = 0;
  virtual RefString MediaType() const = 0;
  // 1 browser, 2 minimal-ui, 3 standalone, 4 fullscreen.
  virtual int32_t DisplayMode() const = 0;
  virtual bool StrictMode() const = 0;
  virtual Document* GetDocument() const = 0;
  virtual bool HasValues() const = 0;
  // 1 rect, 2 round.
  virtual int32_t ScreenShape() const = 0;
  // 0..3 sRGB, 4..7 P3, 8..10 BT.2020.
  virtual int32_t ColorGamut() const = 0;
};

// Fixed values: a 1024 x 768 screen at ratio 1 with 8-bit colour, a fine pointer that hovers.
class FixedMediaEnvironment : public MediaEnvironment {
 public:
  FixedMediaEnvironment();

  bool ComputeLength(double number, int32_t unit, double* pixels) const override;
  double ViewportWidth() const override { return viewport_width; }
  double ViewportHeight() const override { return viewport_height; }
  int32_t DeviceWidth() const override { return device_width; }
  int32_t DeviceHeight() const override { return device_height; }
  float DevicePixelRatio() const override { return device_pixel_ratio; }
  int32_t ColorBitsPerComponent() const override { return color_bits; }
  int32_t MonochromeBitsPerComponent() const override { return monochrome_bits; }
  int32_t PrimaryPointerType() const override { return primary_pointer; }
  int32_t AvailablePointerTypes() const override { return available_pointers; }
  int32_t PrimaryHoverType() const override { return primary_hover; }
  int32_t AvailableHoverTypes() const override { return available_hovers; }
  bool ThreeDEnabled() const override { return three_d; }
  RefString MediaType() const override { return media_type; }
  int32_t DisplayMode() const override { return display_mode; }
  bool StrictMode() const override { return strict_mode; }
  Document* GetDocument() const override { return nullptr; }
  bool HasValues() const override { return has_values; }
  int32_t ScreenShape() const override { return screen_shape; }
  int32_t ColorGamut() const override { return color_gamut; }

  double viewport_width = 1024;
  double viewport_height = 768;
  int32_t device_width = 1024;
  int32_t device_height = 768;
  float device_pixel_ratio = 1;
  int32_t color_bits = 8;
  int32_t monochrome_bits = 0;
  int32_t primary_pointer = kPointerFine;
  int32_t available_pointers = kPointerFine;
  int32_t primary_hover = kHoverHover;
  int32_t available_hovers = kHoverHover;
  bool three_d = false;
  RefString media_type;  // "screen" unless set
  int32_t display_mode = 1;
  bool strict_mode = true;
  bool has_values = true;
  int32_t screen_shape = 1;
  int32_t color_gamut = 0;
  // The font size ems and rems are converted with.
  double font_size = 16;
};

}  // namespace engine

#endif  // ENGINE_CSS_MEDIA_MEDIA_ENVIRONMENT_H_
