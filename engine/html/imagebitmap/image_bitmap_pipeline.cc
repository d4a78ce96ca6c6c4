/*
 * Turns a source image into the pixels of a bitmap by cropping, scaling, flipping, colour
 * conversion and a change of alpha form. CropAndConvertImage drives the work: it picks or decodes
 * a frame, then either passes the whole image through the helpers or draws it into a new surface.
 * The helpers read through ReadImagePixels into a fresh buffer and wrap that as a new image, so
 * their input stays unchanged. The options record is both input and output: decoding and colour
 * conversion update its current colour type and space, which later steps read. A null image stands
 * for failure and is passed along to the result.
 */
#include "engine/html/imagebitmap/image_bitmap_pipeline.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <utility>

#include "gfx2d/geometry.h"
#include "gfx2d/paint.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/media/image_decoding.h"

namespace engine {
namespace {

// The options the pipeline's own alpha steps run with: native 32-bit, no colour space.
ParsedImageBitmapOptions DefaultPixelOptions() { return ParsedImageBitmapOptions(); }

// A zero-filled buffer of `info`, rows packed; no value when it cannot be had.
std::optional<gfx2d::Bitmap> MakePixelBuffer(const gfx2d::ImageInfo& info) {
  if (info.width <= 0 || info.height <= 0) return std::nullopt;
  if (info.color_type != gfx2d::kN32ColorType && info.color_type != gfx2d::ColorType::kRgba8888) {
    return std::nullopt;  // the raster library holds no other pixels for bitmaps
  }
  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(info)) return std::nullopt;
  bitmap.EraseColor(0);
  return bitmap;
}

// `word` (native layout, in `from` alpha form) in the `to` alpha form.
uint32_t ConvertAlpha(uint32_t word, gfx2d::AlphaType from, gfx2d::AlphaType to) {
  // Opaque pixels read the same in both alpha forms, so they skip the arithmetic.
  if (from == to || from == gfx2d::AlphaType::kOpaque) return word;
  // A target that is neither premultiplied nor straight leaves the word alone. In the other
  // direction, straight 0x80ff0000 becomes 0x80800000, its red scaled by 128 / 255.
  if (from == gfx2d::AlphaType::kPremul) {
    return to == gfx2d::AlphaType::kUnpremul ? gfx2d::UnpremultiplyColor(word) : word;
  }
  // Unpremultiplied source.
  return to == gfx2d::AlphaType::kPremul ? gfx2d::PremultiplyColor(word) : word;
}

// Alpha and green stay in place while the lowest and third bytes trade places: 0x11223344 becomes
// 0x11443322. Applying it twice gives the word back.
uint32_t SwapRedBlue(uint32_t word) {
  return (word & 0xff00ff00u) | ((word & 0xffu) << 16) | ((word >> 16) & 0xffu);
}

// A raster image of `bitmap` surface snapshot: the drawn pixels, premultiplied native.
bool MakeSurface(uint32_t width, uint32_t height, gfx2d::Bitmap* surface) {
  // The sizes arrive unsigned and are tested against INT32_MAX before the casts, so none turns
  // negative.
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return false;
  if (!surface->Allocate(gfx2d::ImageInfo::MakeN32Premul(static_cast<int32_t>(width),
                                                         static_cast<int32_t>(height)))) {
    return false;
  }
  // Whatever the drawing does not cover stays transparent black.
  surface->EraseColor(0);
  return true;
}

// An 8-bit channel moved between the sRGB and linear transfers.
uint8_t TransferChannel(uint8_t value, bool to_linear) {
  // Works on a 0 to 1 scale and rounds back to 8 bits, so it loses detail: on the standard sRGB
  // curve 128 becomes about 0.216, stored as 55, and neighbouring dark values merge.
  const float v = static_cast<float>(value) / 255.0f;
  const float out = to_linear ? gfx2d::ColorSpaceDescriptor::SrgbToLinear(v)
                              : gfx2d::ColorSpaceDescriptor::LinearToSrgb(v);
  return static_cast<uint8_t>(std::clamp(lroundf(out * 255.0f), 0L, 255L));
}

}  // namespace

// Null in gives null out, so CropAndConvertImage can hand over its last result without testing it.
base::RefPtr<PixelImage> PixelImage::Create(base::RefPtr<gfx2d::Image> image) {
  if (image == nullptr) return nullptr;
  return base::MakeRefCounted<PixelImage>(std::move(image));
}

// Copies the image into a new buffer with the colour type and alpha form of `info`. It does not
// scale: the size in `info` has to equal the image's.
std::optional<gfx2d::Bitmap> ReadImagePixels(const gfx2d::Image* image,
                                             const gfx2d::ImageInfo& info) {
  if (image == nullptr) return std::nullopt;
  std::optional<gfx2d::Bitmap> buffer = MakePixelBuffer(info);
  if (!buffer) return std::nullopt;
  const gfx2d::Bitmap* pixels = image->GetPixels();
  if (pixels == nullptr || pixels->IsNull() || pixels->width() != info.width ||
      pixels->height() != info.height) {
    return std::nullopt;  // nothing was read: no zero buffer stands for the image
  }
  gfx2d::Bitmap source = *pixels;
  // The loop below reads 32-bit native words, so any other layout is converted first.
  if (source.color_type() != gfx2d::kN32ColorType &&
      !pixels->CopyTo(gfx2d::kN32ColorType, &source)) {
    return std::nullopt;
  }
  gfx2d::AlphaType target_alpha = info.alpha_type;
  // An unknown alpha type in the request means that the source's own form is kept.
  if (target_alpha == gfx2d::AlphaType::kUnknown) target_alpha = source.alpha_type();
  const bool swap = info.color_type == gfx2d::ColorType::kRgba8888;
  for (int32_t y = 0; y < info.height; ++y) {
    const uint32_t* in = source.GetRow32(y);
    uint32_t* out = buffer->GetRow32(y);
    for (int32_t x = 0; x < info.width; ++x) {
      // Alpha is converted before the swap because ConvertAlpha takes words in native layout.
      const uint32_t word = ConvertAlpha(in[x], source.alpha_type(), target_alpha);
      out[x] = swap ? SwapRedBlue(word) : word;
    }
  }
  if (source.alpha_type() == gfx2d::AlphaType::kOpaque &&
      info.alpha_type == gfx2d::AlphaType::kUnknown) {
    target_alpha = gfx2d::AlphaType::kOpaque;
  }
  // The mark has to match the words just written, since later steps decide from it whether to
  // convert again.
  buffer->SetAlphaType(target_alpha);
  return buffer;
}

base::RefPtr<gfx2d::Image> MakeImageFromPixelBuffer(const gfx2d::Bitmap& pixels) {
  return gfx2d::Image::MakeFromBitmap(pixels);
}

base::RefPtr<gfx2d::Image> FlipImageVertically(const gfx2d::Image* image,
                                               bool premultiplied_source,
                                               const ParsedImageBitmapOptions& options) {
  if (image == nullptr) return nullptr;
  // Straight alpha comes out when the source is premultiplied and the options ask for no
  // premultiplying; the other combinations give premultiplied pixels. The flip therefore settles
  // the alpha form as well, and its caller needs no further alpha step.
  const gfx2d::AlphaType alpha = !premultiplied_source || options.premultiply
                                     ? gfx2d::AlphaType::kPremul
                                     : gfx2d::AlphaType::kUnpremul;
  std::optional<gfx2d::Bitmap> buffer = ReadImagePixels(
      image, gfx2d::ImageInfo::Make(image->width(), image->height(), options.current_color_type,
                                    alpha));
  if (!buffer) return nullptr;
  const int32_t height = buffer->height();
  // Counts the pixel bytes of a row, so any padding after them is not moved.
  const size_t row_length =
      static_cast<size_t>(buffer->width()) *
      static_cast<size_t>(ImageBitmapBytesPerPixel(buffer->color_type()));
  std::vector<uint8_t> scratch(row_length);
  // Rows are swapped in pairs from the outside in. With height 5, rows 0 and 4 and rows 1 and 3
  // trade places and row 2 stays; a height of 1 swaps nothing.
  for (int32_t i = 0; i < height / 2; ++i) {
    uint8_t* top = buffer->GetRow(i);
    uint8_t* bottom = buffer->GetRow(height - 1 - i);
    memcpy(scratch.data(), top, row_length);
    memcpy(top, bottom, row_length);
    memcpy(bottom, scratch.data(), row_length);
  }
  return MakeImageFromPixelBuffer(*buffer);
}

namespace {

// Shared by the two functions below. Pixels already in the wanted form are still copied into a new
// image, and a failed read gives null.
base::RefPtr<gfx2d::Image> ReadWithAlpha(const gfx2d::Image* image,
                                         const ParsedImageBitmapOptions& options,
                                         gfx2d::AlphaType alpha) {
  if (image == nullptr) return nullptr;
  std::optional<gfx2d::Bitmap> buffer = ReadImagePixels(
      image, gfx2d::ImageInfo::Make(image->width(), image->height(), options.current_color_type,
                                    alpha));
  if (!buffer) return nullptr;
  return MakeImageFromPixelBuffer(*buffer);
}

}  // namespace

// Colour that premultiplying has rounded away does not come back: a fully transparent pixel has
// lost its colour altogether.
base::RefPtr<gfx2d::Image> UnpremultiplyImage(const gfx2d::Image* image,
                                              const ParsedImageBitmapOptions& options) {
  return ReadWithAlpha(image, options, gfx2d::AlphaType::kUnpremul);
}

base::RefPtr<gfx2d::Image> PremultiplyImage(const gfx2d::Image* image,
                                            const ParsedImageBitmapOptions& options) {
  return ReadWithAlpha(image, options, gfx2d::AlphaType::kPremul);
}

// Works in place and reports no failure. Each early return leaves both the image and the options
// as they were, so the current colour fields go on describing the pixels the caller holds. Success
// replaces the image and moves those fields to the target.
void ConvertImageColorSpace(base::RefPtr<gfx2d::Image>* image, ParsedImageBitmapOptions* options) {
  // An unknown current space differs from any target, so it passes this test and takes the drawing
  // route at the end.
  if (*image == nullptr || !options->target_color_space ||
      options->current_color_space == options->target_color_space) {
    return;
  }
  const gfx2d::ColorSpaceDescriptor target = *options->target_color_space;
  if (options->current_color_space) {
    const gfx2d::ColorSpaceDescriptor current = *options->current_color_space;
    // The image's own alpha form is requested, so reading the block does not change it.
    const gfx2d::AlphaType alpha = (*image)->info().alpha_type;
    std::optional<gfx2d::Bitmap> block = ReadImagePixels(
        image->get(), gfx2d::ImageInfo::Make((*image)->width(), (*image)->height(),
                                             options->current_color_type, alpha));
    if (!block) return;
    // The same block serves when the pixel size does not change; a target type the raster
    // library cannot hold fails here and leaves the image as it was.
    if (ImageBitmapBytesPerPixel(options->target_color_type) !=
            ImageBitmapBytesPerPixel(options->current_color_type) ||
        (options->target_color_type != gfx2d::kN32ColorType &&
         options->target_color_type != gfx2d::ColorType::kRgba8888)) {
      return;
    }
    if (!current.IsValid() || !target.IsValid()) return;
    // Channel values change when exactly one of the two spaces is linear. Otherwise the copied
    // block is wrapped unchanged and the target is recorded as its space.
    if (current.IsLinear() != target.IsLinear()) {
      const bool to_linear = target.IsLinear();
      for (int32_t y = 0; y < block->height(); ++y) {
        uint32_t* row = block->GetRow32(y);
        for (int32_t x = 0; x < block->width(); ++x) {
          const uint32_t w = row[x];
          // Alpha is treated as unpremultiplied, as the transform takes it.
          row[x] = (w & 0xff000000u) |
                   (uint32_t{TransferChannel(static_cast<uint8_t>(w >> 16), to_linear)} << 16) |
                   (uint32_t{TransferChannel(static_cast<uint8_t>(w >> 8), to_linear)} << 8) |
                   TransferChannel(static_cast<uint8_t>(w), to_linear);
        }
      }
    }
    base::RefPtr<gfx2d::Image> converted = MakeImageFromPixelBuffer(*block);
    if (converted == nullptr) return;
    // Updated after the new image is known to exist; done earlier, a failure would leave the
    // options describing pixels that were never made.
    options->current_color_space = target;
    options->current_color_type = options->target_color_type;
    *image = std::move(converted);
    return;
  }
  // Nothing is known of the pixels' space: they are drawn into a surface of the target space.
  // Only native surfaces can be made; for any other type the image is left as it was rather
  // than drawn into a missing surface.
  if (options->target_color_type != gfx2d::kN32ColorType) return;
  base::RefPtr<gfx2d::Image> source = *image;
  // The surface holds premultiplied pixels, so a straight source is converted first. The result is
  // premultiplied too, and a caller wanting straight alpha has to look at the image's alpha type
  // again.
  if (source->info().alpha_type == gfx2d::AlphaType::kUnpremul) {
    source = PremultiplyImage(source.get(), *options);
    if (source == nullptr) return;
  }
  gfx2d::Bitmap surface;
  if (!MakeSurface(static_cast<uint32_t>(source->width()), static_cast<uint32_t>(source->height()),
                   &surface)) {
    return;
  }
  {
    // The inner scope ends the canvas's life before the surface is wrapped as an image.
    gfx2d::RasterCanvas canvas(&surface);
    canvas.DrawImage(source.get(), 0, 0);
  }
  base::RefPtr<gfx2d::Image> snapshot = MakeImageFromPixelBuffer(surface);
  if (snapshot == nullptr) return;
  *image = std::move(snapshot);
  options->current_color_type = options->target_color_type;
  options->current_color_space = target;
}

// Decodes nothing yet: it bundles the bytes with the settings that DecodeFirstFrame reads. Empty
// or incomplete data gives null.
std::unique_ptr<ImageBitmapDecoder> CreateImageDecoderForData(std::vector<uint8_t> bytes,
                                                              bool all_data_received,
                                                              bool alpha_not_premultiplied,
                                                              ColorDecodingBehavior behavior) {
  if (bytes.empty() || !all_data_received) return nullptr;
  auto decoder = std::make_unique<ImageBitmapDecoder>();
  decoder->bytes = std::move(bytes);
  decoder->alpha_not_premultiplied = alpha_not_premultiplied;
  decoder->behavior = behavior;
  return decoder;
}

// Takes over the decoder, which is freed on return, so one decoder serves one call. The colour
// outputs are written when `keep_color` is false and an image was made; a failed decode leaves
// them alone.
base::RefPtr<gfx2d::Image> DecodeFirstFrame(std::unique_ptr<ImageBitmapDecoder> decoder,
                                            gfx2d::ColorType* color_type,
                                            std::optional<gfx2d::ColorSpaceDescriptor>* color_space,
                                            bool keep_color) {
  if (decoder == nullptr) return nullptr;
  gfx2d::Bitmap frame;
  const gfx2d::AlphaType alpha =
      decoder->alpha_not_premultiplied ? gfx2d::AlphaType::kUnpremul : gfx2d::AlphaType::kPremul;
  // The decoder applies no embedded colour profile, so both behaviours decode alike; the frame's
  // space is not known.
  if (!runtime_base::DecodeImageBytes(decoder->bytes.data(), decoder->bytes.size(), alpha,
                                      &frame) ||
      frame.IsNull() || frame.IsEmpty()) {
    return nullptr;
  }
  base::RefPtr<gfx2d::Image> image = gfx2d::Image::MakeFromBitmap(frame);
  if (image != nullptr && !keep_color) {
    *color_type = frame.color_type();
    // With the space reset to unknown, a later ConvertImageColorSpace draws the pixels instead of
    // changing their channels.
    color_space->reset();
  }
  return image;
}

base::RefPtr<PixelImage> CropAndConvertImage(const EngineImage* image,
                                             ParsedImageBitmapOptions* options,
                                             SourceAlphaForm form,
                                             ColorDecodingBehavior behavior) {
  if (image == nullptr) return nullptr;
  // 1. The part of the crop rectangle inside the image.
  const int64_t left = std::max<int64_t>(options->crop_x, 0);
  // The intersection is computed in 64 bits, since origin plus size can pass the 32-bit range. A
  // crop from -10 with size 30 on a side of 100 gives the span 0 to 20.
  const int64_t top = std::max<int64_t>(options->crop_y, 0);
  const int64_t right =
      std::min<int64_t>(int64_t{options->crop_x} + options->crop_width, image->width());
  const int64_t bottom =
      std::min<int64_t>(int64_t{options->crop_y} + options->crop_height, image->height());
  // Touching edges count as empty too: a crop that starts exactly at the image's right edge has
  // left equal to right.
  const bool source_empty = left >= right || top >= bottom;
  const bool whole_image =
      !source_empty && left == 0 && top == 0 && right == image->width() && bottom == image->height();

  // 2. Nothing of the image is inside and straight alpha is asked for: a blank bitmap.
  if (source_empty && !options->premultiply) {
    // Made by hand because MakeSurface gives premultiplied surfaces and this one has to be marked
    // straight. With premultiplied output, an empty source goes on to step 5 instead.
    gfx2d::Bitmap blank;
    if (options->resize_width == 0 || options->resize_height == 0 ||
        options->resize_width > INT32_MAX || options->resize_height > INT32_MAX ||
        !blank.Allocate(gfx2d::ImageInfo::Make(static_cast<int32_t>(options->resize_width),
                                               static_cast<int32_t>(options->resize_height),
                                               gfx2d::kN32ColorType,
                                               gfx2d::AlphaType::kUnpremul))) {
      return nullptr;
    }
    blank.EraseColor(0);
    return PixelImage::Create(MakeImageFromPixelBuffer(blank));
  }

  // 3. The current frame, decoded again when it is missing or holds premultiplied pixels where
  // straight ones are asked for, or when colour profiles are to be ignored.
  base::RefPtr<gfx2d::Image> frame;
  {
    const gfx2d::Bitmap* pixels = image->GetPixels();
    if (pixels != nullptr && !pixels->IsNull()) frame = gfx2d::Image::MakeFromBitmap(*pixels);
  }
  const std::vector<uint8_t> encoded = image->EncodedData();
  // An opaque frame suits either alpha form, so it is not decoded again for the sake of alpha.
  const bool frame_unfit =
      frame == nullptr || (!options->premultiply && frame->info().alpha_type != gfx2d::AlphaType::kOpaque);
  // Sources without encoded bytes keep the frame they have. An unfit frame is decoded again for
  // sources in premultiplied form, whereas a behaviour tag of 0 forces it for both forms.
  if (!encoded.empty() && ((frame_unfit && form == kSourcePremultiplied) || behavior.tag == 0)) {
    // Straight alpha is asked of the decoder directly, which avoids the rounding loss of
    // premultiplying and then dividing back.
    std::unique_ptr<ImageBitmapDecoder> decoder = CreateImageDecoderForData(
        encoded, /*all_data_received=*/true, /*alpha_not_premultiplied=*/!options->premultiply,
        behavior);
    // Once a new decode is chosen, its failure ends the conversion; the earlier frame is not used
    // instead.
    if (decoder == nullptr) return nullptr;
    frame = DecodeFirstFrame(std::move(decoder), &options->current_color_type,
                             &options->current_color_space, /*keep_color=*/false);
    if (frame == nullptr) return nullptr;
  }

  base::RefPtr<gfx2d::Image> result;
  if (whole_image && !options->scale) {
    // 4. The whole image at its own size: no surface is made.
    if (frame == nullptr) return nullptr;
    base::RefPtr<gfx2d::Image> subset = frame;
    // Conversion comes before the flip and alpha steps: it can change the current colour type that
    // the flip reads, and can turn a straight image into a premultiplied one, which the tests
    // below then see.
    if (options->target_color_space) ConvertImageColorSpace(&subset, options);
    // Tested first because the flip also produces the alpha form asked for, making the other
    // branches unnecessary.
    if (options->flip) {
      result = FlipImageVertically(subset.get(), /*premultiplied_source=*/true, *options);
    } else if (options->premultiply && form == kSourceUnpremultiplied) {
      result = PremultiplyImage(subset.get(), DefaultPixelOptions());
    } else if (!options->premultiply &&
               subset->info().alpha_type == gfx2d::AlphaType::kPremul) {
      // Straight alpha asked of premultiplied pixels that could not be decoded again: they are
      // unpremultiplied here, so the bitmap's mark says what its pixels hold.
      result = UnpremultiplyImage(subset.get(), DefaultPixelOptions());
    } else {
      result = subset;
    }
  } else {
    // 5. Drawn into a surface of the output size.
    gfx2d::Bitmap surface;
    // The surface has the output size, which equals the crop's when nothing is scaled.
    if (!MakeSurface(options->resize_width, options->resize_height, &surface)) return nullptr;
    base::RefPtr<gfx2d::Image> snapshot;
    if (!source_empty) {
      {
        gfx2d::RasterCanvas canvas(&surface);
        if (options->flip) {
          // Together the two calls map y to height - y: on a surface 100 high, y = 0 lands at 100
          // and y = 30 at 70. The flip is thus part of the drawing, and this branch has no
          // separate row swap.
          canvas.Translate(0, static_cast<float>(surface.height()));
          canvas.Scale(1, -1);
        }
        // Straight-alpha frames are drawn premultiplied, as the surface holds them.
        base::RefPtr<gfx2d::Image> drawn = frame;
        if (drawn != nullptr && drawn->info().alpha_type == gfx2d::AlphaType::kUnpremul) {
          drawn = PremultiplyImage(drawn.get(), DefaultPixelOptions());
        }
        if (drawn != nullptr) {
          if (options->scale) {
            // The full crop is mapped, not its part inside the image, so the factor stays output
            // over crop: a crop 200 wide drawn to 50 shrinks by 4 even if it hangs over an edge.
            const gfx2d::Rect src = gfx2d::Rect::MakeXYWH(
                static_cast<float>(options->crop_x), static_cast<float>(options->crop_y),
                static_cast<float>(options->crop_width), static_cast<float>(options->crop_height));
            const gfx2d::Rect dst = gfx2d::Rect::MakeWH(static_cast<float>(options->resize_width),
                                                        static_cast<float>(options->resize_height));
            gfx2d::Paint paint;
            paint.SetFilterQuality(options->filter_quality);
            if (options->crop_width > 0 && options->crop_height > 0) {
              canvas.DrawImageRect(drawn.get(), &src, dst, &paint);
            }
          } else {
            // The crop's corner moves to the surface's origin: crop_x = -10 draws the image from x
            // = 10 and leaves ten clear columns. Negating in 64 bits matters for INT32_MIN, which
            // has no positive 32-bit counterpart.
            canvas.DrawImage(drawn.get(), static_cast<float>(-int64_t{options->crop_x}),
                             static_cast<float>(-int64_t{options->crop_y}));
          }
        }
      }
      snapshot = MakeImageFromPixelBuffer(surface);
      // Converted after drawing, so the work covers the output pixels and not the whole source.
      if (snapshot != nullptr && options->target_color_space) {
        ConvertImageColorSpace(&snapshot, options);
      }
    } else {
      // Reached for premultiplied output with nothing of the image inside the crop. The surface is
      // still transparent, so there is no colour to convert.
      snapshot = MakeImageFromPixelBuffer(surface);
    }
    // 6. The alpha form asked for.
    if (options->premultiply) {
      result = form == kSourceUnpremultiplied ? PremultiplyImage(snapshot.get(),
                                                                 DefaultPixelOptions())
                                              : snapshot;
    } else {
      result = UnpremultiplyImage(snapshot.get(), DefaultPixelOptions());
    }
  }
  return PixelImage::Create(std::move(result));
}

}  // namespace engine
