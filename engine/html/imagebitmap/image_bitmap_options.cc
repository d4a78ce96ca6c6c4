/*
 * Checks the arguments of a bitmap request and folds the option strings, optional sizes and crop
 * rectangle into one flat record of plain values. The two Validate functions report zero sizes
 * through the error state, while ParseImageBitmapOptions reports nothing and turns odd input into
 * defaults or clamped numbers. Its record then goes to ImageBitmapBufferSizeOverflows, which has
 * to pass it before buffers are made from it. No state is kept between calls.
 */
#include "engine/html/imagebitmap/image_bitmap_options.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include "engine/bindings/conversions/binding_error_state.h"

namespace engine {
namespace {

// The output size a one-sided resize may give: larger values are clamped before the cast, so
// the float never leaves the integer range (the buffer check refuses such sizes anyway).
constexpr float kMaxResizeDimension = 4294967040.0f;  // the largest float below 2^32

// Keeps the crop's aspect ratio and rounds up: 50 given for a crop side of 200, with the other
// side 101, is 50 / 200 * 101 = 25.25 and becomes 26. `given_crop` must not be 0, which both calls
// test first.
uint32_t ScaledDimension(uint32_t given, int32_t given_crop, int32_t other_crop) {
  const float value = ceilf(static_cast<float>(given) / static_cast<float>(given_crop) *
                            static_cast<float>(other_crop));
  // The negated test also catches NaN, which must not reach the cast.
  if (!(value > 0.0f)) return 0;
  return static_cast<uint32_t>(std::min(value, kMaxResizeDimension));
}

// A null string matches no keyword, so an absent option takes the same branch as an unknown one.
bool Equals(const RefString& text, const char* keyword) {
  return !text.IsNull() && text.EqualsCString(keyword);
}

}  // namespace

bool ValidateImageBitmapCropSize(int32_t width, int32_t height, BindingErrorState* errors) {
  // Negative sizes pass; the parser turns them into positive ones.
  if (width != 0 && height != 0) return true;
  errors->ThrowDomException(kIndexSizeErrorCode, width == 0
                                                     ? "The crop rectangle's width must not be 0."
                                                     : "The crop rectangle's height must not be 0.");
  return false;
}

bool ValidateImageBitmapResize(const ImageBitmapOptions& options, BindingErrorState* errors) {
  if ((options.resize_width && *options.resize_width == 0) ||
      (options.resize_height && *options.resize_height == 0)) {
    errors->ThrowDomException(kInvalidStateErrorCode, "The resize width and height must not be 0.");
    return false;
  }
  return true;
}

int32_t ImageBitmapBytesPerPixel(gfx2d::ColorType type) {
  if (type == kImageBitmapHalfFloatColorType) return 8;
  return gfx2d::BytesPerPixel(type);
}

ParsedImageBitmapOptions ParseImageBitmapOptions(const ImageBitmapOptions& options,
                                                 const OptionalCropRect& crop,
                                                 int32_t source_width, int32_t source_height,
                                                 const ImageBitmapColorSwitches& switches) {
  ParsedImageBitmapOptions parsed;
  parsed.flip = Equals(options.image_orientation, "flipY");
  // Straight alpha needs the exact word "none"; null and unknown strings premultiply.
  parsed.premultiply = !Equals(options.premultiply_alpha, "none");

  if (!Equals(options.color_space_conversion, "none")) {
    // With both canvas switches on, a null or unknown keyword sets no target, and the global
    // switch is not consulted.
    if (switches.canvas_color_management && switches.canvas_extended_color) {
      if (Equals(options.color_space_conversion, "default") ||
          Equals(options.color_space_conversion, kImageBitmapSrgbKeyword)) {
        parsed.target_color_space = gfx2d::ColorSpaceDescriptor::MakeSrgb();
      } else if (Equals(options.color_space_conversion, kImageBitmapLinearKeyword)) {
        parsed.target_color_space = gfx2d::ColorSpaceDescriptor::MakeLinearSrgb();
        parsed.target_color_type = kImageBitmapHalfFloatColorType;
      }
    } else if (switches.global_target_color_space) {
      parsed.target_color_space = switches.global_color_space;
    }
  }

  if (crop.absent) {
    parsed.crop_width = source_width;
    parsed.crop_height = source_height;
  } else {
    // Normalised in 64 bits: a rectangle past the 32-bit range is clamped to it.
    const int64_t x = std::min<int64_t>(crop.x, int64_t{crop.x} + crop.width);
    // A negative height moves the origin to the opposite edge: y = 100 with height -30 gives
    // min(100, 70) = 70, and the height becomes 30.
    const int64_t y = std::min<int64_t>(crop.y, int64_t{crop.y} + crop.height);
    parsed.crop_x = static_cast<int32_t>(std::max<int64_t>(x, INT32_MIN));
    parsed.crop_y = static_cast<int32_t>(std::max<int64_t>(y, INT32_MIN));
    // The absolute value is taken in 64 bits because that of INT32_MIN does not fit in 32; it is
    // clamped to INT32_MAX.
    parsed.crop_width = static_cast<int32_t>(
        std::min<int64_t>(std::abs(int64_t{crop.width}), INT32_MAX));
    parsed.crop_height = static_cast<int32_t>(
        std::min<int64_t>(std::abs(int64_t{crop.height}), INT32_MAX));
  }

  // A negative source size counts as empty here, which also keeps it out of the divisions below.
  const uint32_t crop_width = static_cast<uint32_t>(std::max(parsed.crop_width, 0));
  const uint32_t crop_height = static_cast<uint32_t>(std::max(parsed.crop_height, 0));
  if (!options.resize_width && !options.resize_height) {
    parsed.resize_width = crop_width;
    parsed.resize_height = crop_height;
  } else if (options.resize_width && options.resize_height) {
    parsed.resize_width = *options.resize_width;
    parsed.resize_height = *options.resize_height;
  } else if (options.resize_width) {
    parsed.resize_width = *options.resize_width;
    // An empty crop has no ratio: the other side keeps the crop's size (the callers' size
    // check refuses empty crops first).
    parsed.resize_height = crop_width == 0 ? crop_height
                                           : ScaledDimension(*options.resize_width,
                                                             parsed.crop_width, parsed.crop_height);
  } else {
    parsed.resize_height = *options.resize_height;
    parsed.resize_width = crop_height == 0 ? crop_width
                                           : ScaledDimension(*options.resize_height,
                                                             parsed.crop_height, parsed.crop_width);
  }

  // `scale` tells whether the output differs from the crop, not whether a resize was asked for: a
  // 200 x 100 crop with a resize width of 200 gets height 100 and stays unscaled, whatever the
  // quality keyword.
  if (parsed.resize_width == crop_width && parsed.resize_height == crop_height) {
    parsed.scale = 0;
    parsed.filter_quality = gfx2d::FilterQuality::kLow;
  } else {
    parsed.scale = 1;
    if (Equals(options.resize_quality, "high")) {
      parsed.filter_quality = gfx2d::FilterQuality::kHigh;
    } else if (Equals(options.resize_quality, "medium")) {
      parsed.filter_quality = gfx2d::FilterQuality::kMedium;
    } else if (Equals(options.resize_quality, "pixelated")) {
      parsed.filter_quality = gfx2d::FilterQuality::kNone;
    } else {
      parsed.filter_quality = gfx2d::FilterQuality::kLow;
    }
  }
  // The source's colour space starts as unknown; the pipeline updates these two fields as it
  // decodes and converts.
  parsed.current_color_space.reset();
  parsed.current_color_type = gfx2d::kN32ColorType;
  return parsed;
}

bool ImageBitmapBufferSizeOverflows(const ParsedImageBitmapOptions& parsed) {
  const uint64_t bytes_per_pixel = static_cast<uint64_t>(
      std::max(ImageBitmapBytesPerPixel(parsed.current_color_type),
               ImageBitmapBytesPerPixel(parsed.target_color_type)));
  // Refused before the casts below, which would turn -1 into a huge unsigned number.
  if (parsed.crop_width < 0 || parsed.crop_height < 0) return true;
  // Each factor is below 2^32 and the pixel size at most 8, so the products fit in 64 bits.
  const uint64_t crop_bytes = static_cast<uint64_t>(parsed.crop_width) *
                              static_cast<uint64_t>(parsed.crop_height);
  // The pixel count is tested alone first, so the multiplication runs on counts below 2^32. 32768
  // x 32768 is 2^30 pixels, which passes that test, but at 4 bytes each it is 2^32 and is refused.
  if (crop_bytes > UINT32_MAX || crop_bytes * bytes_per_pixel > UINT32_MAX) return true;
  // An unscaled output has the crop's size, which was just checked.
  if (!parsed.scale) return false;
  const uint64_t resize_pixels =
      static_cast<uint64_t>(parsed.resize_width) * static_cast<uint64_t>(parsed.resize_height);
  return resize_pixels > UINT32_MAX || resize_pixels * bytes_per_pixel > UINT32_MAX;
}

}  // namespace engine
