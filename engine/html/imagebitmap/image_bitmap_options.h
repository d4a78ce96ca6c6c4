// The crop rectangle and options of createImageBitmap turned into the one record the pixel
// pipeline and the bitmap constructors read, and the check that its buffers fit.
//
//   ParsedImageBitmapOptions parsed =
//       ParseImageBitmapOptions(options, OptionalCropRect::From(crop), width, height);
//   if (ImageBitmapBufferSizeOverflows(parsed)) return;   // the bitmap stays without an image
//
// Sizes are checked in 64 bits against the larger of the current and the target pixel size; a
// resize with one dimension given and an empty crop keeps the crop's size instead of dividing
// by zero, and resize values far out of range are clamped before they are turned to integers.

#ifndef ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_OPTIONS_H_
#define ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_OPTIONS_H_

#include <stdint.h>

#include <optional>

#include "engine/heap/ref_string.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/color_space.h"
#include "gfx2d/image_filter.h"

namespace engine {

class BindingErrorState;

// The crop rectangle of createImageBitmap (sx, sy, sw, sh); a negative size counts from the
// other edge.
struct ImageBitmapCropRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The options dictionary; absent strings are null, absent sizes have no value.
struct ImageBitmapOptions {
  RefString image_orientation;       // "none" or "flipY"
  RefString premultiply_alpha;       // "none", "premultiply" or "default"
  RefString color_space_conversion;  // "none" or "default"
  std::optional<uint32_t> resize_width;
  std::optional<uint32_t> resize_height;
  RefString resize_quality;
};

// False with IndexSizeError (code 1) when the width or the height is 0, naming the width first.
[[nodiscard]] bool ValidateImageBitmapCropSize(int32_t width, int32_t height,
                                               BindingErrorState* errors);
// False with InvalidStateError (code 9) when a resize width or height is given as 0.
[[nodiscard]] bool ValidateImageBitmapResize(const ImageBitmapOptions& options,
                                             BindingErrorState* errors);

// The colour type of 16-bit floating-point channels, which the pipeline sizes buffers for. The
// raster library holds no pixels of it: a conversion into it fails and leaves the pixels as they
// were.
inline constexpr gfx2d::ColorType kImageBitmapHalfFloatColorType = static_cast<gfx2d::ColorType>(16);

// Bytes per pixel of the colour types the pipeline uses: 8 for half floats, else the library's.
int32_t ImageBitmapBytesPerPixel(gfx2d::ColorType type);

// The sx, sy, sw, sh arguments; `absent` when none were given. Width and height may be negative.
struct OptionalCropRect {
  uint8_t absent = 1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  static OptionalCropRect From(const std::optional<ImageBitmapCropRect>& crop) {
    if (!crop) return {};
    return {0, crop->x, crop->y, crop->width, crop->height};
  }
};

// The runtime switches that decide the target colour space: the two canvas colour switches and
// the one that selects the global target colour space.
struct ImageBitmapColorSwitches {
  bool canvas_color_management = false;
  bool canvas_extended_color = false;
  bool global_target_color_space = false;
  gfx2d::ColorSpaceDescriptor global_color_space = gfx2d::ColorSpaceDescriptor::MakeSrgb();
};

struct ParsedImageBitmapOptions {
  uint8_t flip = 0;
  uint8_t premultiply = 1;
  uint8_t scale = 0;
  uint32_t resize_width = 0;
  uint32_t resize_height = 0;
  // In source pixels, width and height not negative; may reach outside the source.
  int32_t crop_x = 0;
  int32_t crop_y = 0;
  int32_t crop_width = 0;
  int32_t crop_height = 0;
  gfx2d::FilterQuality filter_quality = gfx2d::FilterQuality::kLow;
  // The space the pixels go to (none: no conversion) and the one they are known to be in.
  std::optional<gfx2d::ColorSpaceDescriptor> target_color_space;
  std::optional<gfx2d::ColorSpaceDescriptor> current_color_space;
  gfx2d::ColorType target_color_type = gfx2d::kN32ColorType;
  gfx2d::ColorType current_color_type = gfx2d::kN32ColorType;
};

// The two keywords of colorSpaceConversion beyond "none" and "default": sRGB with 8-bit
// channels, and linear sRGB with half-float channels.
inline constexpr char kImageBitmapSrgbKeyword[] = "srgb";
inline constexpr char kImageBitmapLinearKeyword[] = "linear-rgb";

ParsedImageBitmapOptions ParseImageBitmapOptions(const ImageBitmapOptions& options,
                                                 const OptionalCropRect& crop,
                                                 int32_t source_width, int32_t source_height,
                                                 const ImageBitmapColorSwitches& switches = {});

// True when a buffer for the crop or for the output would not fit in unsigned 32 bits, at the
// larger of the current and the target pixel size.
bool ImageBitmapBufferSizeOverflows(const ParsedImageBitmapOptions& parsed);

}  // namespace engine

#endif  // ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_OPTIONS_H_
