// ScreenInfo: the screen a page is shown on, as the page's owner describes it: the device scale
// factor, the screen's size, its colour depth and whether it is monochrome, its shape and its
// colour gamut and how it is turned. Media queries read it (device-width, color, monochrome and the
// others), and so do the window's screen object and devicePixelRatio.
//
//   runtime_base::ScreenInfo screen;
//   if (client->GetScreenInfo(&screen)) pixels = screen.width * screen.device_scale_factor;
//
// A plain value; the defaults describe a 24-bit rectangular screen of unknown size.

#ifndef RUNTIME_BASE_PAGE_SCREEN_INFO_H_
#define RUNTIME_BASE_PAGE_SCREEN_INFO_H_

#include <stdint.h>

namespace runtime_base {

struct ScreenInfo {
  // Device pixels per CSS pixel.
  float device_scale_factor = 1;
  // The screen rectangle's place and size in CSS pixels.
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  // The part of the screen windows may take (the screen less its task bars), in CSS pixels.
  int32_t available_x = 0;
  int32_t available_y = 0;
  int32_t available_width = 0;
  int32_t available_height = 0;
  // The colour depth the colour and monochrome features report.
  int32_t depth = 24;
  bool is_monochrome = false;
  // The value the screen-shape feature reports (1 rectangular).
  int32_t shape = 1;
  // The value the colour-gamut feature reports (0 the standard gamut).
  int32_t color_gamut = 0;
  // How far the screen is turned from its natural orientation, clockwise in degrees (0, 90, 180
  // or 270).
  uint16_t orientation_angle = 0;

  friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_SCREEN_INFO_H_
