#include "engine/html/imagebitmap/image_bitmap_pipeline.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/imagebitmap/image_bitmap.h"
#include "engine/html/imagebitmap/image_bitmap_options.h"

namespace engine {
namespace {

RefString Utf8Text(const char* text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text, strlen(text));
  return out;
}

// A pixel word holds alpha in its top byte, then red, green and blue. These three are opaque, so
// they read the same premultiplied or straight; an alpha mistake cannot show on them, which is why
// the golden image also carries a translucent pixel.
constexpr uint32_t kRed = 0xffff0000u;
constexpr uint32_t kGreen = 0xff00ff00u;
constexpr uint32_t kBlue = 0xff0000ffu;
// Half-transparent white, premultiplied.
constexpr uint32_t kHalfWhite = 0x80808080u;

// A premultiplied image of `width` x rows, pixels row by row.
base::RefPtr<gfx2d::Image> MakeImage(int32_t width, const std::vector<uint32_t>& pixels) {
  gfx2d::Bitmap bitmap;
  // `width` must not be zero and should divide the pixel count: the division drops a partial last
  // row, so 5 pixels at width 2 would give 2 rows and leave the fifth out.
  const int32_t height = static_cast<int32_t>(pixels.size()) / width;
  // ASSERT_TRUE needs a function returning void, so a failed allocation is recorded here with
  // EXPECT_TRUE instead.
  EXPECT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height)));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) bitmap.GetRow32(y)[x] = pixels[y * width + x];
  }
  return gfx2d::Image::MakeFromBitmap(bitmap);
}

// The 2 x 2 golden source: red green / blue half-white.
base::RefPtr<gfx2d::Image> Golden() { return MakeImage(2, {kRed, kGreen, kBlue, kHalfWhite}); }

// Gives the words as the image stores them, with no alpha conversion: translucent white comes out
// as 0x80808080 from a premultiplied image and as 0x80ffffff from a straight one. An image without
// readable pixels gives an empty list, which fails a comparison with expected pixels instead of
// dereferencing null.
std::vector<uint32_t> Pixels(const gfx2d::Image& image) {
  std::vector<uint32_t> out;
  const gfx2d::Bitmap* bitmap = image.GetPixels();
  if (bitmap == nullptr) return out;
  for (int32_t y = 0; y < bitmap->height(); ++y) {
    for (int32_t x = 0; x < bitmap->width(); ++x) out.push_back(bitmap->GetRow32(y)[x]);
  }
  return out;
}

// In the crop, the leading 0 marks a rectangle as given, followed by x, y, width and height; a
// plain {} means no crop. With the default switches no target colour space is chosen, so tests
// that leave them out see the other steps alone.
ParsedImageBitmapOptions Parse(const ImageBitmapOptions& options, OptionalCropRect crop,
                               int32_t width, int32_t height,
                               const ImageBitmapColorSwitches& switches = {}) {
  return ParseImageBitmapOptions(options, crop, width, height, switches);
}

TEST(ImageBitmapOptionsTest, CropResizeAndQuality) {
  ImageBitmapOptions none;
  // Negative sizes extend the rectangle left and up from its corner and are turned into positive
  // ones: x 10 with width -5 covers 5 to 10, so it becomes x 5, width 5; y 20 with height -8
  // becomes y 12, height 8.
  ParsedImageBitmapOptions parsed = Parse(none, {0, 10, 20, -5, -8}, 100, 100);
  EXPECT_EQ((std::vector<int32_t>{parsed.crop_x, parsed.crop_y, parsed.crop_width,
                                  parsed.crop_height}),
            (std::vector<int32_t>{5, 12, 5, 8}));
  EXPECT_TRUE(parsed.premultiply);
  EXPECT_FALSE(parsed.flip);

  ImageBitmapOptions width_only;
  width_only.resize_width = 50;
  width_only.resize_quality = Utf8Text("high");
  parsed = Parse(width_only, {0, 0, 0, 30, 20}, 100, 100);
  EXPECT_EQ(parsed.resize_width, 50u);
  EXPECT_EQ(parsed.resize_height, 34u);  // ceil(50 / 30 x 20)
  EXPECT_TRUE(parsed.scale);
  EXPECT_EQ(parsed.filter_quality, gfx2d::FilterQuality::kHigh);

  ImageBitmapOptions same;
  // The resize asks for exactly the crop's 30 x 20, so `scale` must stay false, and the quality is
  // expected to be kLow even though a keyword was given.
  same.resize_width = 30;
  same.resize_height = 20;
  same.resize_quality = Utf8Text("pixelated");
  same.premultiply_alpha = Utf8Text("none");
  same.image_orientation = Utf8Text("flipY");
  parsed = Parse(same, {0, 0, 0, 30, 20}, 100, 100);
  EXPECT_FALSE(parsed.scale);
  EXPECT_EQ(parsed.filter_quality, gfx2d::FilterQuality::kLow);
  EXPECT_FALSE(parsed.premultiply);
  EXPECT_TRUE(parsed.flip);

  // No crop: the source's size.
  parsed = Parse(none, {}, 7, 9);
  EXPECT_EQ(parsed.resize_width, 7u);
  EXPECT_EQ(parsed.resize_height, 9u);
}

// The linear keyword alone selects nothing; it takes the switches to give a target space, and the
// half-float colour type then comes with it. The keyword "none" wins over the switches, even with
// the first three set.
TEST(ImageBitmapOptionsTest, ColourSpaceFollowsTheSwitches) {
  ImageBitmapOptions linear;
  linear.color_space_conversion = Utf8Text(kImageBitmapLinearKeyword);
  EXPECT_FALSE(Parse(linear, {}, 4, 4).target_color_space);
  const ParsedImageBitmapOptions on = Parse(linear, {}, 4, 4, {true, true, false, {}});
  EXPECT_EQ(on.target_color_space, gfx2d::ColorSpaceDescriptor::MakeLinearSrgb());
  EXPECT_EQ(on.target_color_type, kImageBitmapHalfFloatColorType);
  ImageBitmapOptions off;
  off.color_space_conversion = Utf8Text("none");
  EXPECT_FALSE(Parse(off, {}, 4, 4, {true, true, true, {}}).target_color_space);
}

// The limit is 2^32 bytes, with the product formed in 64 bits. In 32 bits both 32768 x 32768 x 4
// and 65536 x 65536 x 4 would wrap to 0 and look small. One column less, 32767 x 32768 x 4, is
// 131072 bytes under the limit and passes. The 2.5 GB case exceeds a signed 32-bit value but still
// fits an unsigned one.
TEST(ImageBitmapOptionsTest, BufferSizesAreCheckedInSixtyFourBits) {
  ImageBitmapOptions none;
  struct Case {
    int32_t width, height;
    bool half_float;
    bool overflows;
  } cases[] = {
      {32768, 32768, false, true},   // exactly 2^32 bytes
      {32767, 32768, false, false},
      {65536, 65536, false, true},
      {25000, 25000, false, false},  // 2.5 GB at 4 bytes a pixel
      {25000, 25000, true, true},    // but 5 GB at the half-float target's 8
  };
  for (const Case& c : cases) {
    ParsedImageBitmapOptions parsed = Parse(none, {0, 0, 0, c.width, c.height}, 1, 1);
    // Set after parsing, since the default switches give no half-float target. The size check
    // takes the bytes per pixel from this field, so the same 25000 x 25000 crop changes its
    // answer.
    if (c.half_float) parsed.target_color_type = kImageBitmapHalfFloatColorType;
    EXPECT_EQ(ImageBitmapBufferSizeOverflows(parsed), c.overflows) << c.width << "x" << c.height;
  }
  // A huge one-sided resize is clamped rather than cast out of range, then refused.
  ImageBitmapOptions huge;
  // Keeping the 1 x 1000 shape would need a height of about 4.29 x 10^12, which no uint32_t holds,
  // and casting such a float is undefined. The expected 4294967040 is 2^32 - 256, the largest
  // float below 2^32.
  huge.resize_width = 4294967295u;
  ParsedImageBitmapOptions parsed = Parse(huge, {0, 0, 0, 1, 1000}, 1, 1000);
  EXPECT_EQ(parsed.resize_height, 4294967040u);
  EXPECT_TRUE(ImageBitmapBufferSizeOverflows(parsed));
  // A one-sided resize of an empty crop divides nothing by zero.
  ImageBitmapOptions height_only;
  // The crop is 5 x 0, so the ratio for the missing width would be 10 / 0. The width stays at the
  // crop's 5 instead.
  height_only.resize_height = 10;
  parsed = Parse(height_only, {0, 0, 0, 5, 0}, 1, 1);
  EXPECT_EQ(parsed.resize_width, 5u);
}

// A zero resize and a zero crop are told apart by their codes: invalid state for the first, index
// size for the second. With both crop sides zero the message must name the width, so the width is
// checked first.
TEST(ImageBitmapOptionsTest, ArgumentChecksGiveTheirCodes) {
  ImageBitmapOptions zero_width;
  zero_width.resize_width = 0;
  BindingErrorState resize(kOperationContext, "Window", "createImageBitmap");
  EXPECT_FALSE(ValidateImageBitmapResize(zero_width, &resize));
  EXPECT_EQ(resize.code(), kInvalidStateErrorCode);
  struct Case {
    int32_t width, height;
    const char* word;
  } cases[] = {{0, 0, "width"}, {0, 5, "width"}, {5, 0, "height"}};
  for (const Case& c : cases) {
    // A new error state for each case, so that a code or message left by the previous one cannot
    // satisfy the checks.
    BindingErrorState errors(kOperationContext, "Window", "createImageBitmap");
    EXPECT_FALSE(ValidateImageBitmapCropSize(c.width, c.height, &errors));
    EXPECT_EQ(errors.code(), kIndexSizeErrorCode);
    EXPECT_NE(RefStringToUtf8(errors.message()).find(c.word), std::string::npos);
  }
  BindingErrorState fine(kOperationContext, "Window", "createImageBitmap");
  // Only zero is refused here; a negative width is valid because the parser turns the rectangle
  // round.
  EXPECT_TRUE(ValidateImageBitmapCropSize(-3, 2, &fine));
  // A resize that was not given passes, unlike one given as 0.
  EXPECT_TRUE(ValidateImageBitmapResize(ImageBitmapOptions(), &fine));
}

// The steps run crop, flip, alpha, resize: a golden for each combination that shows the order.
TEST(ImageBitmapPipelineTest, StepsRunInTheirOrderOnTheGolden) {
  struct Case {
    const char* name;
    OptionalCropRect crop;
    bool flip;
    bool premultiply;
    std::optional<uint32_t> resize_width;
    int32_t width;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"whole", {}, false, true, {}, 2, {kRed, kGreen, kBlue, kHalfWhite}},
      {"flip", {}, true, true, {}, 2, {kBlue, kHalfWhite, kRed, kGreen}},
      // Straight alpha: the translucent white reads back as white at half alpha.
      {"flip straight", {}, true, false, {}, 2, {kBlue, 0x80ffffffu, kRed, kGreen}},
      // The crop is taken before the flip: the right column, upside down.
      {"crop then flip", {0, 1, 0, 1, 2}, true, true, {}, 1, {kHalfWhite, kGreen}},
      // Crop, then flip, then the resize doubles each pixel.
      // The left column, flipped, then doubled each way by the resize.
      {"crop flip resize",
       {0, 0, 0, 1, 2},
       true,
       true,
       2,
       2,
       {kBlue, kBlue, kBlue, kBlue, kRed, kRed, kRed, kRed}},
      // A crop reaching outside: the image lands at its offset, the rest transparent.
      {"outside", {0, -1, -1, 2, 2}, false, true, {}, 2, {0, 0, 0, kRed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageBitmapOptions options;
    if (c.flip) options.image_orientation = Utf8Text("flipY");
    if (!c.premultiply) options.premultiply_alpha = Utf8Text("none");
    // No value means no resize. In the resize case the width goes from 1 to 2 and the height
    // follows the ratio, from 2 to 4, which gives the 8 expected pixels.
    options.resize_width = c.resize_width;
    // Copies the nearest pixel when enlarging, so the doubled image can be compared word for word;
    // a smoothing filter would blend blue into red at the middle.
    options.resize_quality = Utf8Text("pixelated");
    base::RefPtr<gfx2d::Image> source = Golden();
    // Parsed afresh for each case: the pipeline takes the options by pointer, and its colour step
    // updates the current colour space in them.
    ParsedImageBitmapOptions parsed = Parse(options, c.crop, 2, 2);
    base::RefPtr<PixelImage> result =
        CropAndConvertImage(source.get(), &parsed, kSourcePremultiplied, DefaultColorDecoding());
    ASSERT_NE(result, nullptr);
    // Together with the length of the pixel list the width fixes the height too: 8 pixels at width
    // 2 must be 4 rows.
    EXPECT_EQ(result->width(), c.width);
    EXPECT_EQ(Pixels(*result->image()), c.expected);
    EXPECT_EQ(result->image()->info().alpha_type,
              c.premultiply ? gfx2d::AlphaType::kPremul : gfx2d::AlphaType::kUnpremul);
  }
}

// The crop at (10, 10) does not touch the 2 x 2 source. That is not a failure: the result is a
// transparent image of the crop's size, 3 x 2, and null stays reserved for pixels that could not
// be read. Its alpha type still has to follow the options, though zero words look the same in both
// forms.
TEST(ImageBitmapPipelineTest, EmptySourceRectangles) {
  base::RefPtr<gfx2d::Image> source = Golden();
  for (bool premultiply : {false, true}) {
    ImageBitmapOptions options;
    if (!premultiply) options.premultiply_alpha = Utf8Text("none");
    ParsedImageBitmapOptions parsed = Parse(options, {0, 10, 10, 3, 2}, 2, 2);
    base::RefPtr<PixelImage> result =
        CropAndConvertImage(source.get(), &parsed, kSourcePremultiplied, DefaultColorDecoding());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->width(), 3);
    EXPECT_EQ(result->height(), 2);
    EXPECT_EQ(Pixels(*result->image()), std::vector<uint32_t>(6, 0u));
    EXPECT_EQ(result->image()->info().alpha_type,
              premultiply ? gfx2d::AlphaType::kPremul : gfx2d::AlphaType::kUnpremul);
  }
}

// Row 1 of 3 has no partner to change places with, so an odd height shows whether a flip loses or
// clears the row that stays where it is.
TEST(ImageBitmapPipelineTest, FlipKeepsTheMiddleRowOfAnOddHeight) {
  base::RefPtr<gfx2d::Image> column = MakeImage(1, {kRed, kGreen, kBlue});
  base::RefPtr<gfx2d::Image> flipped =
      FlipImageVertically(column.get(), true, ParsedImageBitmapOptions());
  ASSERT_NE(flipped, nullptr);
  EXPECT_EQ(Pixels(*flipped), (std::vector<uint32_t>{kBlue, kGreen, kRed}));
}

// An image whose pixels cannot be made.
class FailingGenerator final : public gfx2d::ImageGenerator {
 public:
  // Reports an ordinary 2 x 2 image, so that creating the image succeeds and the failure appears
  // only once its pixels are asked for.
  gfx2d::ImageInfo info() const override { return gfx2d::ImageInfo::MakeN32Premul(2, 2); }
  bool GeneratePixels(gfx2d::Bitmap*) override { return false; }
};

TEST(ImageBitmapPipelineTest, AnUnreadableImageGivesNoPixels) {
  base::RefPtr<gfx2d::Image> broken =
      gfx2d::Image::MakeFromGenerator(std::make_unique<FailingGenerator>());
  ASSERT_NE(broken, nullptr);
  const ParsedImageBitmapOptions defaults;
  EXPECT_FALSE(ReadImagePixels(broken.get(), gfx2d::ImageInfo::MakeN32Premul(2, 2)));
  EXPECT_EQ(FlipImageVertically(broken.get(), true, defaults), nullptr);
  EXPECT_EQ(UnpremultiplyImage(broken.get(), defaults), nullptr);
  EXPECT_EQ(PremultiplyImage(broken.get(), defaults), nullptr);
  ImageBitmapOptions flip;
  // A flip cannot be done without reading the pixels, so the failure has to travel through the
  // whole pipeline and come out as null.
  flip.image_orientation = Utf8Text("flipY");
  ParsedImageBitmapOptions parsed = Parse(flip, {}, 2, 2);
  EXPECT_EQ(CropAndConvertImage(broken.get(), &parsed, kSourcePremultiplied,
                                DefaultColorDecoding()),
            nullptr);
}

TEST(ImageBitmapPipelineTest, ColourConversionBetweenTransfers) {
  ParsedImageBitmapOptions options;
  options.current_color_space = gfx2d::ColorSpaceDescriptor::MakeSrgb();
  options.target_color_space = gfx2d::ColorSpaceDescriptor::MakeLinearSrgb();
  base::RefPtr<gfx2d::Image> image = MakeImage(1, {0xff808080u});
  ConvertImageColorSpace(&image, &options);
  // sRGB 128 is linear 0.216, 55 of 255.
  EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xff373737u}));
  // The current space must move along with the pixels. If it still said sRGB, another conversion
  // would darken 55 again.
  EXPECT_EQ(options.current_color_space, options.target_color_space);
  // A half-float target the raster library cannot hold leaves the pixels as they were.
  options.current_color_space = gfx2d::ColorSpaceDescriptor::MakeSrgb();
  options.target_color_type = kImageBitmapHalfFloatColorType;
  base::RefPtr<gfx2d::Image> kept = MakeImage(1, {0xff808080u});
  ConvertImageColorSpace(&kept, &options);
  EXPECT_EQ(Pixels(*kept), (std::vector<uint32_t>{0xff808080u}));
  // The pixels were not converted, so the options must go on describing them as sRGB; image and
  // current space change together or not at all.
  EXPECT_EQ(options.current_color_space, gfx2d::ColorSpaceDescriptor::MakeSrgb());
}

// Base of the tests that allocate ImageBitmap objects, held in root handles while in use; the
// video test also takes its document from here.
class ImageBitmapObjectTest : public DomTest {};

// 2 x 3 pixels of 4 bytes need 24 bytes, and 23 must be refused. A refusal still returns an
// object, one without an image, so `HasImage` can be asked in each case.
TEST_F(ImageBitmapObjectTest, PixelsAreCheckedAgainstTheirLength) {
  const std::vector<uint8_t> bytes(2 * 3 * 4, 0x40);
  struct Case {
    size_t length;
    uint32_t width, height;
    bool made;
  } cases[] = {
      {bytes.size(), 2, 3, true},
      {bytes.size() - 1, 2, 3, false},
      // w x h x 4 wraps to 0 in 32 bits: refused, not copied.
      {bytes.size(), 65536, 16384, false},
      {bytes.size(), 0, 3, false},
  };
  for (const Case& c : cases) {
    GcRootHandle<ImageBitmap> bitmap(
        ImageBitmap::CreateFromPixels(bytes.data(), c.length, c.width, c.height, false, false));
    EXPECT_EQ(bitmap->HasImage(), c.made) << c.width << "x" << c.height << " of " << c.length;
    if (!c.made) continue;
    EXPECT_FALSE(bitmap->premultiplied());
    EXPECT_TRUE(bitmap->WouldTaintOrigin());  // the origin-clean value given, even false
    EXPECT_EQ(bitmap->Size(), (gfx2d::ISize{2, 3}));
  }
}

TEST_F(ImageBitmapObjectTest, CloseAndCanvasSourceAnswers) {
  GcRootHandle<ImageBitmap> straight(ImageBitmap::CreateFromDecodedImage(
      PixelImage::Create(Golden()), {}, [] {
        ImageBitmapOptions options;
        options.premultiply_alpha = Utf8Text("none");
        return options;
      }()));
  ASSERT_TRUE(straight->HasImage());
  EXPECT_FALSE(straight->premultiplied());
  // Starts at a value other than success, so the 0 expected below must have been written by the
  // call.
  int32_t status = -1;
  base::RefPtr<PixelImage> drawn = straight->GetSourceImageForCanvas(&status);
  EXPECT_EQ(status, 0);
  ASSERT_NE(drawn, nullptr);
  EXPECT_NE(drawn, straight->pixel_image());  // a premultiplied copy
  EXPECT_EQ(Pixels(*drawn->image()), (std::vector<uint32_t>{kRed, kGreen, kBlue, kHalfWhite}));

  // A bitmap of the straight one asking for premultiplied alpha is premultiplied while cropped.
  GcRootHandle<ImageBitmap> again(ImageBitmap::Allocate());
  // Takes the bottom right pixel, held as 0x80ffffff in the straight bitmap. Premultiplied, each
  // colour becomes 255 x 128 / 255 = 128, which is the word 0x80808080.
  again->ConstructFromImageBitmap(straight.Get(), {0, 1, 1, 1, 1}, {});
  ASSERT_TRUE(again->HasImage());
  EXPECT_TRUE(again->premultiplied());
  EXPECT_EQ(Pixels(*again->image()), (std::vector<uint32_t>{kHalfWhite}));
  // Already premultiplied, so the canvas gets the bitmap's own pixels and not a copy, unlike the
  // straight bitmap above.
  EXPECT_EQ(again->GetSourceImageForCanvas(&status), again->pixel_image());

  // Closing drops the image once; a bitmap without an image never becomes closed.
  again->Close();
  EXPECT_TRUE(again->closed());
  EXPECT_EQ(again->Width(), 0);
  EXPECT_EQ(again->Height(), 0);
  again->Close();
  EXPECT_TRUE(again->closed());
  GcRootHandle<ImageBitmap> empty(ImageBitmap::Allocate());
  empty->Close();
  EXPECT_FALSE(empty->closed());
  // A closed source fails the size check.
  BindingErrorState errors(kOperationContext, "Window", "createImageBitmap");
  // Closing left a width and height of 0, hence the same code as for a zero-sized crop. The
  // failure is reported through `errors`, and the returned handle is empty.
  EXPECT_TRUE(again->CreateImageBitmap(nullptr, {}, {}, &errors).IsEmpty());
  EXPECT_EQ(errors.code(), kIndexSizeErrorCode);
}

TEST_F(ImageBitmapObjectTest, SerialisedPixelsAreRedGreenBlueAlpha) {
  GcRootHandle<ImageBitmap> bitmap(ImageBitmap::CreateFromGraphicsImage(Golden()));
  std::optional<gfx2d::Bitmap> data = bitmap->CopyBitmapData(true, true);
  ASSERT_TRUE(data);
  // Read as bytes and not as words, since byte order is the point here. The fourth pixel starts at
  // byte 12, and its 128s come back as 255 because the copy is straight: 128 x 255 / 128.
  const uint8_t* bytes = data->pixels();
  EXPECT_EQ((std::vector<uint8_t>(bytes, bytes + 4)), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ((std::vector<uint8_t>(bytes + 12, bytes + 16)),
            (std::vector<uint8_t>{255, 255, 255, 128}));
}


// A plain RGBA buffer standing for a pixel data object.
class TestPixels final : public ImageDataPixels {
 public:
  // Keeps its own copy of the bytes and hands out a writable pointer to it. Code that reorders
  // channels in place therefore changes this copy, while the test's vector stays as the reference
  // for `bytes()`. `width` must not be zero, as the height is the byte count / 4 / width.
  TestPixels(int32_t width, std::vector<uint8_t> bytes)
      : width_(width), bytes_(std::move(bytes)) {}
  int32_t width() const override { return width_; }
  int32_t height() const override { return static_cast<int32_t>(bytes_.size()) / 4 / width_; }
  uint8_t* PixelBytes() override { return bytes_.data(); }
  size_t PixelByteLength() const override { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  int32_t width_;
  std::vector<uint8_t> bytes_;
};

// The small values show that alpha is never multiplied in on the way: at alpha 4 a red of 3 would
// become 3 x 4 / 255, which rounds to 0 and could not be recovered. Bytes (1, 2, 3, 4) in red,
// green, blue, alpha order must come out as the word 0x04010203.
TEST_F(ImageBitmapObjectTest, ImageDataStraightAlphaIsSwizzledAndLeftUnchanged) {
  ImageBitmapOptions straight;
  straight.premultiply_alpha = Utf8Text("none");
  ImageBitmapOptions flipped = straight;
  flipped.image_orientation = Utf8Text("flipY");
  // Rows of one pixel each, told apart by their red byte.
  const std::vector<uint8_t> rows = {10, 2, 3, 4, 20, 2, 3, 4, 30, 2, 3, 4};
  struct Case {
    const char* name;
    int32_t width;
    std::vector<uint8_t> data;
    OptionalCropRect crop;
    ImageBitmapOptions options;
    int32_t result_width;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"whole", 2, std::vector<uint8_t>(16, 0), {}, straight, 2, {}},
      {"flip odd rows", 1, rows, {}, flipped, 1,
       {0x041e0203u, 0x04140203u, 0x040a0203u}},
      {"outside", 2, std::vector<uint8_t>(16, 0), {0, -2, -2, 4, 4}, straight, 4, {}},
      {"from (1, 1)", 2, std::vector<uint8_t>(16, 0), {0, 1, 1, 4, 4}, straight, 4, {}},
  };
  // Every pixel of the 2 x 2 data is (1, 2, 3, 4) but the last, (5, 6, 7, 8).
  for (Case* c : {&cases[0], &cases[2], &cases[3]}) {
    // The flip case is left out of this loop: its data is 12 bytes long, and the loop and the line
    // after it write 16.
    for (size_t i = 0; i < 16; i += 4) {
      c->data[i] = 1, c->data[i + 1] = 2, c->data[i + 2] = 3, c->data[i + 3] = 4;
    }
    c->data[12] = 5, c->data[13] = 6, c->data[14] = 7, c->data[15] = 8;
  }
  cases[0].expected = {0x04010203u, 0x04010203u, 0x04010203u, 0x08050607u};
  cases[2].expected = std::vector<uint32_t>(16, 0u);
  // A crop from (-2, -2) puts the data at column 2, row 2 of a 4 x 4 result, so its pixels land at
  // 2 x 4 + 2 = 10, then 11, 14 and 15.
  cases[2].expected[10] = cases[2].expected[11] = cases[2].expected[14] = 0x04010203u;
  cases[2].expected[15] = 0x08050607u;
  cases[3].expected = std::vector<uint32_t>(16, 0u);
  // Cropping from (1, 1) leaves just the last source pixel inside, and it moves to the result's
  // first place.
  cases[3].expected[0] = 0x08050607u;
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPixels pixels(c.width, c.data);
    GcRootHandle<ImageBitmap> bitmap(ImageBitmap::Allocate());
    bitmap->ConstructFromImageData(pixels, c.crop, c.options);
    ASSERT_TRUE(bitmap->HasImage());
    EXPECT_FALSE(bitmap->premultiplied());
    EXPECT_EQ(bitmap->Width(), c.result_width);
    EXPECT_EQ(Pixels(*bitmap->image()), c.expected);
    EXPECT_EQ(pixels.bytes(), c.data);  // the caller's data as it was
  }
}

TEST_F(ImageBitmapObjectTest, ImageDataIsRestoredWhenNoImageCanBeMade) {
  // Wider than a bitmap may be: the copy fails after the in-place swizzle.
  ImageBitmapOptions straight;
  straight.premultiply_alpha = Utf8Text("none");
  std::vector<uint8_t> data(size_t{40000} * 4);
  // Neighbouring bytes differ by 7, so the red and blue of a pixel differ by 14 modulo 256. If the
  // two were left swapped after the failure, the final comparison would see it in each pixel.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  TestPixels pixels(40000, data);
  GcRootHandle<ImageBitmap> bitmap(ImageBitmap::Allocate());
  bitmap->ConstructFromImageData(pixels, {}, straight);
  EXPECT_FALSE(bitmap->HasImage());
  EXPECT_EQ(pixels.bytes(), data);
}

TEST_F(ImageBitmapObjectTest, ImageDataPremultipliedCropAndFlip) {
  // Column of red over half-transparent white, flipped, inside a crop reaching one row above.
  TestPixels pixels(1, {255, 0, 0, 255, 255, 255, 255, 128});
  ImageBitmapOptions flip;
  flip.image_orientation = Utf8Text("flipY");
  GcRootHandle<ImageBitmap> bitmap(ImageBitmap::Allocate());
  // The crop covers rows -1 to 1: transparent, red, half white. Flipping afterwards gives half
  // white, red, transparent; flipping first would leave the transparent row on top.
  bitmap->ConstructFromImageData(pixels, {0, 0, -1, 1, 3}, flip);
  ASSERT_TRUE(bitmap->HasImage());
  EXPECT_TRUE(bitmap->premultiplied());
  EXPECT_EQ(Pixels(*bitmap->image()), (std::vector<uint32_t>{kHalfWhite, kRed, 0u}));
}

// A canvas holding the golden image, and a video whose frame is the golden image.
class GoldenCanvas final : public CanvasElementBitmapSource {
 public:
  // With no current image to offer, the pixels have to come from `CopyBackBuffer`, which records
  // the reason it was given.
  base::RefPtr<gfx2d::Image> CurrentImage() override { return nullptr; }
  base::RefPtr<gfx2d::Image> CopyBackBuffer(bool accelerated, int32_t reason) override {
    asked_reason = reason;
    return Golden();
  }
  // The canvas answers false and the video below true, so the two bitmaps show the origin mark
  // being carried over from the source both ways.
  bool OriginClean() const override { return false; }
  int32_t asked_reason = 0;
};

class GoldenVideo final : public VideoElementBitmapSource {
 public:
  bool NaturalSize(gfx2d::ISize* size) const override {
    *size = {2, 2};
    return true;
  }
  void PaintCurrentFrame(gfx2d::Canvas* canvas, const gfx2d::Rect& rect,
                         const gfx2d::Paint* paint) override {
    // Counted so the test can tell that building one bitmap paints the frame exactly once.
    ++painted;
    base::RefPtr<gfx2d::Image> frame = Golden();
    canvas->DrawImageRect(frame.get(), rect, paint);
  }
  bool IsMediaDataSameOrigin(const runtime_base::SecurityOrigin&) const override { return true; }
  int painted = 0;
};

TEST_F(ImageBitmapObjectTest, CanvasAndVideoSources) {
  ImageBitmapOptions straight;
  straight.premultiply_alpha = Utf8Text("none");
  GoldenCanvas canvas;
  GcRootHandle<ImageBitmap> from_canvas(
      ImageBitmap::CreateFromCanvasElement(&canvas, {0, 1, 0, 1, 2}, straight));
  ASSERT_TRUE(from_canvas->HasImage());
  EXPECT_EQ(canvas.asked_reason, kSnapshotForImageBitmap);
  EXPECT_FALSE(from_canvas->premultiplied());
  EXPECT_TRUE(from_canvas->WouldTaintOrigin());
  // The crop takes the right column. Opaque green is the same word in straight form, while half
  // white turns from 0x80808080 into 0x80ffffff.
  EXPECT_EQ(Pixels(*from_canvas->image()), (std::vector<uint32_t>{kGreen, 0x80ffffffu}));

  GoldenVideo video;
  ImageBitmapOptions flip;
  flip.image_orientation = Utf8Text("flipY");
  GcRootHandle<ImageBitmap> from_video(
      ImageBitmap::CreateFromVideoElement(&video, {}, document(), flip));
  ASSERT_TRUE(from_video->HasImage());
  EXPECT_EQ(video.painted, 1);
  EXPECT_FALSE(from_video->WouldTaintOrigin());
  EXPECT_EQ(Pixels(*from_video->image()), (std::vector<uint32_t>{kBlue, kHalfWhite, kRed, kGreen}));
}

}  // namespace
}  // namespace engine
