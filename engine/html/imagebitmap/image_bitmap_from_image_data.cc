// ImageBitmap::ConstructFromImageData and its two pixel helpers.

#include <string.h>

#include <algorithm>
#include <utility>

#include "engine/html/imagebitmap/image_bitmap.h"
#include "gfx2d/paint.h"
#include "gfx2d/raster_canvas.h"

namespace engine {
namespace {

// Swizzles the caller's pixels in place and swizzles them back when it goes out of scope, so the
// data the page sees is restored whichever way the construction ends.
class ScopedSwizzle {
 public:
  ScopedSwizzle(uint8_t* pixels, int32_t rows, size_t bytes_per_row, bool flip)
      : pixels_(pixels), rows_(rows), bytes_per_row_(bytes_per_row), flip_(flip) {
    SwizzleRgbaRows(pixels_, rows_, bytes_per_row_, flip_);
  }
  // The same call undoes itself: exchanging red and blue twice, and reversing the rows twice, both
  // give back the start. It must therefore run with exactly the arguments of the constructor.
  ~ScopedSwizzle() { SwizzleRgbaRows(pixels_, rows_, bytes_per_row_, flip_); }
  // A copy would swizzle back a second time on destruction and leave the page's data altered.
  ScopedSwizzle(const ScopedSwizzle&) = delete;
  ScopedSwizzle& operator=(const ScopedSwizzle&) = delete;

 private:
  // Not owned. The bytes must stay valid and in place until the destructor has run.
  uint8_t* pixels_;
  int32_t rows_;
  size_t bytes_per_row_;
  bool flip_;
};

// False for an empty or oversized request or a failed allocation. The bounds come before the casts
// to int32_t; a negative size cast to uint32_t by the caller is above INT32_MAX and is refused
// here as well.
bool AllocateN32(uint32_t width, uint32_t height, gfx2d::AlphaType alpha, gfx2d::Bitmap* out) {
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return false;
  if (!out->Allocate(gfx2d::ImageInfo::Make(static_cast<int32_t>(width),
                                            static_cast<int32_t>(height), gfx2d::kN32ColorType,
                                            alpha))) {
    return false;
  }
  // Callers may write just part of the bitmap; what they leave must be transparent.
  out->EraseColor(0);
  return true;
}

// `image` drawn premultiplied into a new surface of `width` x `height`; null without a surface.
base::RefPtr<gfx2d::Image> DrawScaled(const gfx2d::Image* image, uint32_t width, uint32_t height,
                                      gfx2d::FilterQuality quality) {
  gfx2d::Bitmap surface;
  if (image == nullptr || !AllocateN32(width, height, gfx2d::AlphaType::kPremul, &surface)) {
    return nullptr;
  }
  // An empty image has nothing to sample, so the result is a transparent surface of the requested
  // size, not null.
  if (image->width() > 0 && image->height() > 0) {
    gfx2d::RasterCanvas canvas(&surface);
    gfx2d::Paint paint;
    paint.SetFilterQuality(quality);
    const gfx2d::Rect src =
        gfx2d::Rect::MakeWH(static_cast<float>(image->width()), static_cast<float>(image->height()));
    canvas.DrawImageRect(image, &src,
                         gfx2d::Rect::MakeWH(static_cast<float>(width), static_cast<float>(height)),
                         &paint);
  }
  return gfx2d::Image::MakeFromBitmap(surface);
}

}  // namespace

void SwizzleRgbaRows(uint8_t* pixels, int32_t rows, size_t bytes_per_row, bool flip) {
  if (pixels == nullptr || rows <= 0) return;
  if (!flip) {
    // Widened before multiplying, so that large images do not overflow 32 bits. Rows are treated
    // as one run, which gives the same result as row by row when a row is a multiple of 4 bytes.
    const size_t total = static_cast<size_t>(rows) * bytes_per_row;
    for (size_t i = 0; i + 3 < total; i += 4) std::swap(pixels[i], pixels[i + 2]);
    return;
  }
  // Pairs rows from both ends inward. With 5 rows it exchanges 0 with 4 and 1 with 3, and row 2 is
  // left for the step after the loop.
  for (int32_t i = 0; i < rows / 2; ++i) {
    uint8_t* top = pixels + static_cast<size_t>(i) * bytes_per_row;
    uint8_t* bottom = pixels + static_cast<size_t>(rows - 1 - i) * bytes_per_row;
    for (size_t j = 0; j + 3 < bytes_per_row; j += 4) {
      // The top pixel is saved first because it is overwritten before the bottom one is written.
      const uint8_t t0 = top[j], t1 = top[j + 1], t2 = top[j + 2], t3 = top[j + 3];
      top[j] = bottom[j + 2];
      top[j + 1] = bottom[j + 1];
      top[j + 2] = bottom[j];
      top[j + 3] = bottom[j + 3];
      bottom[j] = t2;
      bottom[j + 1] = t1;
      bottom[j + 2] = t0;
      bottom[j + 3] = t3;
    }
  }
  // The middle row of an odd count keeps its place but still needs its red and blue exchanged;
  // looping up to it above would pair it with itself.
  if (rows % 2 == 1) {
    uint8_t* middle = pixels + static_cast<size_t>(rows / 2) * bytes_per_row;
    for (size_t j = 0; j + 3 < bytes_per_row; j += 4) std::swap(middle[j], middle[j + 2]);
  }
}

base::RefPtr<gfx2d::Image> ScaleUnpremultipliedImage(base::RefPtr<gfx2d::Image> image,
                                                     uint32_t width, uint32_t height,
                                                     gfx2d::FilterQuality quality,
                                                     gfx2d::ColorType color_type) {
  if (image == nullptr || color_type != gfx2d::kN32ColorType) return nullptr;
  // Resampled premultiplied, so that transparent pixels lend no colour to their neighbours,
  // then read back straight.
  base::RefPtr<gfx2d::Image> premultiplied =
      image->info().alpha_type == gfx2d::AlphaType::kUnpremul
          ? PremultiplyImage(image.get(), ParsedImageBitmapOptions())
          : image;
  base::RefPtr<gfx2d::Image> scaled = DrawScaled(premultiplied.get(), width, height, quality);
  return UnpremultiplyImage(scaled.get(), ParsedImageBitmapOptions());
}

void ImageBitmap::ConstructFromImageData(ImageDataPixels& data, const OptionalCropRect& crop,
                                         const ImageBitmapOptions& options,
                                         const ImageBitmapColorSwitches& switches) {
  const int32_t data_width = data.width();
  const int32_t data_height = data.height();
  ParsedImageBitmapOptions parsed =
      ParseImageBitmapOptions(options, crop, data_width, data_height, switches);
  if (ImageBitmapBufferSizeOverflows(parsed)) return;
  // May be null, which the check below turns into a bitmap without an image.
  uint8_t* bytes = data.PixelBytes();
  // Data of another storage format, or fewer bytes than its size says, gives no bitmap.
  if (bytes == nullptr || data_width <= 0 || data_height <= 0 ||
      uint64_t{static_cast<uint32_t>(data_width)} * static_cast<uint32_t>(data_height) * 4u >
          data.PixelByteLength()) {
    return;
  }
  const bool colour_managed = switches.canvas_color_management && switches.canvas_extended_color;
  // Intersects the crop with the data, in 64 bits because crop_x + crop_width can pass INT32_MAX.
  // For data 10 wide, crop_x -3 and crop_width 8 give left 0 and right 5: five real columns, and
  // three transparent ones before them.
  const int64_t left = std::max<int64_t>(parsed.crop_x, 0);
  const int64_t top = std::max<int64_t>(parsed.crop_y, 0);
  const int64_t right = std::min<int64_t>(int64_t{parsed.crop_x} + parsed.crop_width, data_width);
  const int64_t bottom =
      std::min<int64_t>(int64_t{parsed.crop_y} + parsed.crop_height, data_height);
  const bool source_empty = left >= right || top >= bottom;
  const size_t source_row_bytes = static_cast<size_t>(data_width) * 4u;
  const uint32_t crop_width = static_cast<uint32_t>(parsed.crop_width);
  const uint32_t crop_height = static_cast<uint32_t>(parsed.crop_height);

  // This branch only reads the page's bytes and writes premultiplied words to a buffer of its own,
  // so nothing has to be restored.
  if (parsed.premultiply) {
    gfx2d::Bitmap buffer;
    if (!AllocateN32(crop_width, crop_height, gfx2d::AlphaType::kPremul, &buffer)) return;
    if (source_empty) {
      image_ = PixelImage::Create(gfx2d::Image::MakeFromBitmap(buffer));
      return;
    }
    for (int64_t y = top; y < bottom; ++y) {
      const uint8_t* in = bytes + static_cast<size_t>(y) * source_row_bytes;
      // Subtracting the crop origin turns a data row into a buffer row: with crop_y -3, data row 0
      // lands on row 3 and the rows above stay transparent.
      uint32_t* out = buffer.GetRow32(static_cast<int32_t>(y - parsed.crop_y));
      for (int64_t x = left; x < right; ++x) {
        const uint8_t* p = in + static_cast<size_t>(x) * 4u;
        // The data is in red, green, blue, alpha byte order, so p[3] is the alpha. Building a
        // native word makes the result independent of the machine's byte order.
        out[x - parsed.crop_x] = gfx2d::PremultiplyColor(gfx2d::ColorArgb(p[3], p[0], p[1], p[2]));
      }
    }
    base::RefPtr<gfx2d::Image> result = gfx2d::Image::MakeFromBitmap(buffer);
    if (parsed.flip) {
      result = FlipImageVertically(result.get(), /*premultiplied_source=*/false,
                                   ParsedImageBitmapOptions());
    }
    // The pixels are premultiplied already, so they can be resampled directly, without the round
    // trip the straight-alpha branch needs.
    if (result != nullptr && parsed.scale) {
      result = DrawScaled(result.get(), parsed.resize_width, parsed.resize_height,
                          parsed.filter_quality);
    }
    if (result != nullptr && colour_managed) {
      // The pixels are declared to be sRGB before the conversion, which takes its settings from
      // `parsed`.
      parsed.current_color_space = gfx2d::ColorSpaceDescriptor::MakeSrgb();
      ConvertImageColorSpace(&result, &parsed);
    }
    image_ = PixelImage::Create(std::move(result));
    return;
  }

  base::RefPtr<gfx2d::Image> result;
  const size_t row_bytes = size_t{crop_width} * 4u;
  // When the crop is exactly the whole data, the bytes are swizzled in place and copied a row at a
  // time. Any other crop takes the second branch, which leaves the data untouched.
  if (parsed.crop_x == 0 && parsed.crop_y == 0 && parsed.crop_width == data_width &&
      parsed.crop_height == data_height) {
    gfx2d::Bitmap copy;
    // Restored when `swizzled` goes, whether or not the copy was made.
    ScopedSwizzle swizzled(bytes, data_height, source_row_bytes, parsed.flip);
    if (!AllocateN32(crop_width, crop_height, gfx2d::AlphaType::kUnpremul, &copy)) return;
    for (int32_t y = 0; y < data_height; ++y) {
      // Copied row by row because the bitmap's rows need not be packed as tightly as the data's.
      // The flip needs no handling here: the swizzle has already reversed the rows.
      memcpy(copy.GetRow(y), bytes + static_cast<size_t>(y) * source_row_bytes, row_bytes);
    }
    result = gfx2d::Image::MakeFromBitmap(copy);
  } else {
    gfx2d::Bitmap buffer;
    if (!AllocateN32(crop_width, crop_height, gfx2d::AlphaType::kUnpremul, &buffer)) return;
    if (!source_empty) {
      // Where the first real column and row land in the buffer when the crop starts left of or
      // above the data; both are 0 otherwise.
      const int64_t column = std::max<int64_t>(0, -int64_t{parsed.crop_x});
      const int64_t first_row = std::max<int64_t>(0, -int64_t{parsed.crop_y});
      const size_t copy_bytes = static_cast<size_t>(right - left) * 4u;
      for (int64_t i = 0; i < bottom - top; ++i) {
        const uint8_t* in = bytes + static_cast<size_t>(top + i) * source_row_bytes +
                            static_cast<size_t>(left) * 4u;
        // Counted from the bottom of the crop, not of the copied part, so transparent rows are
        // mirrored too. For data 4 high, crop_y -2 and crop_height 5, first_row is 2 and three
        // rows are copied: they go to rows 2, 3, 4, or flipped to 2, 1, 0.
        const int64_t row = parsed.flip ? crop_height - 1 - (first_row + i) : first_row + i;
        uint8_t* out = buffer.GetRow(static_cast<int32_t>(row)) + static_cast<size_t>(column) * 4u;
        for (size_t k = 0; k < copy_bytes; k += 4) {
          out[k] = in[k + 2];
          out[k + 1] = in[k + 1];
          out[k + 2] = in[k];
          out[k + 3] = in[k + 3];
        }
      }
    }
    result = MakeImageFromPixelBuffer(buffer);
  }
  // Here the colour conversion comes before the resize, the reverse of the premultiplied branch.
  if (result != nullptr && colour_managed) {
    parsed.current_color_space = gfx2d::ColorSpaceDescriptor::MakeSrgb();
    ConvertImageColorSpace(&result, &parsed);
  }
  if (result != nullptr && parsed.scale) {
    // Resizes through a premultiplied copy and returns straight alpha, so the mark cleared below
    // still holds. It gives null for a colour type other than the native one.
    result = ScaleUnpremultipliedImage(std::move(result), parsed.resize_width,
                                       parsed.resize_height, parsed.filter_quality,
                                       parsed.current_color_type);
  }
  base::RefPtr<PixelImage> pixels = PixelImage::Create(std::move(result));
  // The mark must match the pixels, because readers such as PremultipliedPixelAt and
  // GetSourceImageForCanvas go by it to decide whether to premultiply.
  if (pixels != nullptr) pixels->set_premultiplied(false);
  image_ = std::move(pixels);
}

}  // namespace engine
