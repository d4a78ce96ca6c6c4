/*
 * Checks the PNG codec by encoding bitmaps and decoding them again, and by decoding files
 * assembled byte by byte. MakeGradient supplies bitmaps for the encoder, while MakePng builds
 * files the encoder does not write, such as interlaced or 16-bit ones, with ChunkCrc supplying
 * their checksums. The 16-bit tests decode an 8-bit, non-interlaced twin first and use it as the
 * expected result, so the two reading paths of DecodePng are held against each other. Refusal
 * tests also look at the output argument, which a failed call must leave alone.
 */
#include "gfx2d/png_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <utility>

namespace gfx2d {
namespace {

// A translucent gradient needs a width of at least 2, because alpha is spread over width - 1
// steps: with width 37, x = 0 gives 0, x = 18 gives 127 and x = 36 gives 255.
Bitmap MakeGradient(int32_t width, int32_t height, bool opaque) {
  Bitmap bitmap;
  EXPECT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(width, height)));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t alpha = opaque ? 255 : static_cast<uint32_t>((x * 255) / (width - 1));
      bitmap.GetRow32(y)[x] = PremultiplyColor(ColorArgb(alpha, x & 255, y & 255, 0x40));
    }
  }
  // Every alpha written above is 255 in this case, so the mark agrees with the pixels.
  if (opaque) bitmap.SetAlphaType(AlphaType::kOpaque);
  return bitmap;
}

TEST(PngCodecTest, RoundTripKeepsPixels) {
  for (bool opaque : {false, true}) {
    SCOPED_TRACE(opaque);
    // An odd width makes a three-byte row 111 bytes long, not a multiple of four, so a wrong
    // stride in the opaque case would shift the rows.
    Bitmap bitmap = MakeGradient(37, 11, opaque);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(bitmap, &png));
    // The signature's first byte is 0x89; the letters start at index 1.
    EXPECT_EQ(png[1], 'P');
    Bitmap decoded;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), &decoded));
    EXPECT_EQ(decoded.width(), 37);
    EXPECT_EQ(decoded.height(), 11);
    EXPECT_EQ(decoded.color_type(), kN32ColorType);
    EXPECT_TRUE(decoded.IsPremultiplied());
    for (int32_t y = 0; y < 11; ++y) {
      for (int32_t x = 0; x < 37; ++x) {
        // Straight alpha in the file: the premultiplied words survive exactly.
        ASSERT_EQ(decoded.GetRow32(y)[x], bitmap.GetRow32(y)[x]) << x << "," << y;
      }
    }
  }
}

TEST(PngCodecTest, StraightAlphaIsKeptWhenAskedFor) {
  // Half-transparent red, and an opaque pixel beside it.
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(ImageInfo::MakeN32Premul(2, 1)));
  bitmap.EraseColor(0x80FF0000);
  // Written as a raw word: at alpha 255 the straight and premultiplied forms are the same, so this
  // pixel must come back unchanged in all cases.
  bitmap.GetRow32(0)[1] = 0xFF00FF00;
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(bitmap, &png));
  // Red 255 at alpha 0x80 premultiplies to 0x80, hence 0x80800000. kUnknown shows that DecodePng
  // compares with kUnpremul only and premultiplies for other types.
  const struct {
    AlphaType asked;
    AlphaType marked;
    uint32_t translucent;
  } cases[] = {
      {AlphaType::kUnpremul, AlphaType::kUnpremul, 0x80FF0000},
      {AlphaType::kPremul, AlphaType::kPremul, 0x80800000},
      {AlphaType::kUnknown, AlphaType::kPremul, 0x80800000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.asked));
    Bitmap decoded;
    ASSERT_TRUE(DecodePng(png.data(), png.size(), c.asked, &decoded));
    EXPECT_EQ(decoded.alpha_type(), c.marked);
    EXPECT_EQ(decoded.GetRow32(0)[0], c.translucent);
    EXPECT_EQ(decoded.GetRow32(0)[1], 0xFF00FF00u);
  }
}

TEST(PngCodecTest, OtherColorTypesEncode) {
  Bitmap source = MakeGradient(5, 5, true);
  Bitmap rgba;
  ASSERT_TRUE(source.CopyTo(ColorType::kRgba8888, &rgba));
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(rgba, &png));
  Bitmap decoded;
  ASSERT_TRUE(DecodePng(png.data(), png.size(), &decoded));
  // The pixel at (3, 4) has red 3, green 4 and blue 0x40, so channels swapped in the conversion to
  // native words would show. GetColor is used because the source and the encoded bitmap differ in
  // layout.
  EXPECT_EQ(decoded.GetColor(3, 4), source.GetColor(3, 4));
}

TEST(PngCodecTest, RefusesWhatIsNoImage) {
  Bitmap bitmap = MakeGradient(8, 8, false);
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(bitmap, &png));
  const std::string garbage = "not a png at all";
  // Each case fails at a later point of the file. Cutting 20 bytes takes the 12-byte IEND chunk,
  // the 4-byte checksum of IDAT and the last 4 bytes of the compressed data, so the header still
  // reads well and the failure comes with the pixels.
  struct Case {
    const char* name;
    const void* data;
    size_t size;
  } cases[] = {
      {"null", nullptr, 0},
      {"garbage", garbage.data(), garbage.size()},
      {"signature only", png.data(), 8},
      {"cut in the pixels", png.data(), png.size() - 20},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Made afresh for each case with a width none of the inputs has, so a decoder that wrote to it
    // early would be noticed.
    Bitmap out = MakeGradient(2, 2, true);
    EXPECT_FALSE(DecodePng(test.data, test.size, &out));
    EXPECT_EQ(out.width(), 2);  // untouched
  }
  std::vector<uint8_t> untouched = {1, 2, 3};
  EXPECT_FALSE(EncodePng(Bitmap(), &untouched));
  EXPECT_EQ(untouched.size(), 3u);
}

// The PNG chunk checksum (CRC-32, reflected, polynomial 0xedb88320).
uint32_t ChunkCrc(const uint8_t* data, size_t size) {
  uint32_t crc = 0xffffffffu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A header claiming far more pixels than the file's bytes could hold is refused at once, before
// a gigabyte of pixel memory is taken for it.
TEST(PngCodecTest, RefusesSizesItsBytesCannotHold) {
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(MakeGradient(2, 2, false), &png));
  // Rewrites the size in the IHDR chunk. The 8-byte signature, 4-byte length and 4-byte type put
  // the width at offset 16 and the height at 20, both big-endian: 16000 is 0x3E80 and becomes 00
  // 00 3E 80.
  auto claim = [&](uint32_t width, uint32_t height) {
    std::vector<uint8_t> patched = png;
    for (int i = 0; i < 4; ++i) {
      patched[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
      patched[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    // The checksum covers the type and the 13 data bytes, 17 from offset 12, and is stored at 29.
    // Left stale, it would get the file refused for its checksum and the size limit would go
    // untested.
    uint32_t crc = ChunkCrc(patched.data() + 12, 17);
    for (int i = 0; i < 4; ++i) patched[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return patched;
  };
  std::vector<uint8_t> same = claim(2, 2);
  Bitmap bitmap;
  EXPECT_TRUE(DecodePng(same.data(), same.size(), &bitmap));  // the patching itself is sound
  // This claims 256,000,000 pixels, while DecodePng allows size * 8 * 1032 + 4096, which is
  // 829,696 for a file of 100 bytes.
  std::vector<uint8_t> huge = claim(16000, 16000);
  EXPECT_FALSE(DecodePng(huge.data(), huge.size(), &bitmap));
  // The width is still that of the earlier successful decode.
  EXPECT_EQ(bitmap.width(), 2);
}

// A PNG written sample by sample: `sample(x, y, channel)` gives each stored sample (0..65535 for
// 16 bits). Unfiltered rows, Adam7 passes when interlaced, and no colour chunks but a gAMA chunk
// when `gamma` (times 100000) is not 0.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height, int bit_depth, int color_type,
                             bool interlaced,
                             const std::function<uint32_t(uint32_t, uint32_t, int)>& sample,
                             uint32_t gamma = 0) {
  // Colour types are 0 grey, 2 RGB, 4 grey with alpha and 6 RGBA; palette files are not covered,
  // as no PLTE chunk is written.
  const int channels = color_type == 0 ? 1 : color_type == 2 ? 3 : color_type == 4 ? 2 : 4;
  struct Pass {
    uint32_t x0, y0, dx, dy;
  };
  std::vector<Pass> passes = {{0, 0, 1, 1}};
  if (interlaced) {
    // Start and step of the seven passes, which together visit each pixel once: (4, 2) falls in
    // the fifth, (5, 2) in the sixth and (5, 3) in the seventh.
    passes = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  }
  std::vector<uint8_t> raw;
  for (const Pass& pass : passes) {
    // A pass without columns must add nothing, not even filter bytes, or the data after it would
    // be read out of place. An interlaced image 4 wide has no second pass, for example.
    if (pass.x0 >= width || pass.y0 >= height) continue;
    for (uint32_t y = pass.y0; y < height; y += pass.dy) {
      raw.push_back(0);  // no filter
      for (uint32_t x = pass.x0; x < width; x += pass.dx) {
        for (int c = 0; c < channels; ++c) {
          uint32_t value = sample(x, y, c);
          // Samples of 16 bits are stored high byte first; at 8 bits only the low byte is written.
          if (bit_depth == 16) raw.push_back(static_cast<uint8_t>(value >> 8));
          raw.push_back(static_cast<uint8_t>(value));
        }
      }
    }
  }
  uLongf packed_size = compressBound(raw.size());
  std::vector<uint8_t> packed(packed_size);
  EXPECT_EQ(compress(packed.data(), &packed_size, raw.data(), raw.size()), Z_OK);
  // compress has replaced the upper bound in packed_size with the real length, and the IDAT length
  // is taken from this vector.
  packed.resize(packed_size);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto put32 = [](std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out->push_back(static_cast<uint8_t>(value >> shift));
  };
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    put32(&png, static_cast<uint32_t>(data.size()));
    // Taken after the length field, since a chunk's checksum covers its type and data but not its
    // length.
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(&png, ChunkCrc(png.data() + start, png.size() - start));
  };
  std::vector<uint8_t> header;
  put32(&header, width);
  put32(&header, height);
  header.insert(header.end(), {static_cast<uint8_t>(bit_depth), static_cast<uint8_t>(color_type), 0,
                               0, static_cast<uint8_t>(interlaced ? 1 : 0)});
  chunk("IHDR", header);
  // The gamma has to stand before IDAT to apply to the pixels.
  if (gamma != 0) {
    std::vector<uint8_t> value;
    put32(&value, gamma);
    chunk("gAMA", value);
  }
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

// 16-bit files, interlaced or not and of every colour type, read as their 8-bit twins (each
// sample v * 257 in place of v): without colour information both are sRGB, and the passes of an
// interlaced file go to their own pixels.
TEST(PngCodecTest, SixteenBitImagesReadAsTheirEightBitTwins) {
  const uint32_t width = 13, height = 11;
  auto eight = [](uint32_t x, uint32_t y, int c) -> uint32_t {
    if (c == 3) return (x * 19 + y * 7) % 256;  // alpha
    // The remainder keeps samples within 0..255, so that times 257 they reach at most 65535.
    return (x * 20 + y * 3 + static_cast<uint32_t>(c) * 50) % 256;
  };
  for (int color_type : {0, 2, 4, 6}) {
    // The alpha channel is the last one: 1 for grey with alpha, 3 for RGBA.
    auto sample8 = [&](uint32_t x, uint32_t y, int c) -> uint32_t {
      if (color_type == 4 && c == 1) return eight(x, y, 3);
      return eight(x, y, c);
    };
    auto sample = [&](int bit_depth) {
      // The depth is captured by value because this lambda outlives the call that makes it;
      // sample8 lives until the end of the loop body and can be held by reference.
      return [&sample8, bit_depth](uint32_t x, uint32_t y, int c) {
        // Multiplying by 257 repeats the byte, 0x80 becoming 0x8080, so scaling back to 8 bits
        // gives the same value and the comparison below can be exact.
        return sample8(x, y, c) * (bit_depth == 16 ? 257 : 1);
      };
    };
    // The twin is 8-bit and not interlaced, so it goes through libpng's one-call reader, while the
    // 16-bit files take the row-by-row one.
    std::vector<uint8_t> twin = MakePng(width, height, 8, color_type, false, sample8);
    Bitmap expected;
    ASSERT_TRUE(DecodePng(twin.data(), twin.size(), &expected));
    // (The 8-bit interlaced file shows that the fixture's passes are right.)
    for (auto [bit_depth, interlaced] : {std::pair{8, true}, {16, false}, {16, true}}) {
      SCOPED_TRACE(testing::Message() << "colour type " << color_type << ", " << bit_depth
                                      << " bits" << (interlaced ? ", interlaced" : ""));
      std::vector<uint8_t> png =
          MakePng(width, height, bit_depth, color_type, interlaced, sample(bit_depth));
      Bitmap decoded;
      ASSERT_TRUE(DecodePng(png.data(), png.size(), &decoded));
      ASSERT_EQ(decoded.width(), static_cast<int32_t>(width));
      ASSERT_EQ(decoded.height(), static_cast<int32_t>(height));
      for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
          ASSERT_EQ(decoded.GetRow32(static_cast<int32_t>(y))[x],
                    expected.GetRow32(static_cast<int32_t>(y))[x])
              << x << "," << y;
        }
      }
    }
  }
  // The two plain cases: black stays black when interlaced, and grey 0x8080 reads as 128.
  Bitmap decoded;
  std::vector<uint8_t> black =
      MakePng(16, 16, 16, 0, true, [](uint32_t, uint32_t, int) { return 0u; });
  ASSERT_TRUE(DecodePng(black.data(), black.size(), &decoded));
  EXPECT_EQ(decoded.GetColor(7, 9), 0xff000000u);
  // 0x8080 is 128 * 257, so it scales to 128 without rounding; a reading as linear light would
  // give a lighter grey.
  std::vector<uint8_t> grey =
      MakePng(4, 4, 16, 0, false, [](uint32_t, uint32_t, int) { return 0x8080u; });
  ASSERT_TRUE(DecodePng(grey.data(), grey.size(), &decoded));
  EXPECT_EQ(decoded.GetColor(2, 2), 0xff808080u);
}

// A file that states its gamma is converted to sRGB whatever its depth.
TEST(PngCodecTest, SixteenBitImagesWithAGammaAreConvertedAsEightBitOnesAre) {
  auto sample8 = [](uint32_t x, uint32_t y, int c) {
    return (x * 16 + y * 5 + static_cast<uint32_t>(c) * 60) % 256;
  };
  auto sample16 = [&](uint32_t x, uint32_t y, int c) { return sample8(x, y, c) * 257; };
  // 100000 states linear samples and 45455 is about 1/2.2, close to sRGB; 70000 lies between them.
  for (uint32_t gamma : {100000u, 45455u, 70000u}) {
    SCOPED_TRACE(gamma);
    std::vector<uint8_t> twin = MakePng(16, 8, 8, 2, false, sample8, gamma);
    std::vector<uint8_t> png = MakePng(16, 8, 16, 2, true, sample16, gamma);
    Bitmap expected, decoded;
    ASSERT_TRUE(DecodePng(twin.data(), twin.size(), &expected));
    ASSERT_TRUE(DecodePng(png.data(), png.size(), &decoded));
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        uint32_t a = decoded.GetRow32(y)[x], b = expected.GetRow32(y)[x];
        // Channels are compared one at a time, as signed numbers so that a negative difference
        // does not wrap. Each may be off by one, because the two readers do their gamma conversion
        // and rounding separately.
        for (int shift = 0; shift < 32; shift += 8) {
          int difference =
              static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
          ASSERT_LE(difference * difference, 1)
              << x << "," << y << std::hex << " " << a << " " << b;
        }
      }
    }
  }
}

}  // namespace
}  // namespace gfx2d
