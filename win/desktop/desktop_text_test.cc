#include "win/desktop/desktop_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace win {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

SurfaceImage Blank(int width, int height) {
  SurfaceImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height, kWhite);
  return image;
}

// The columns [first, last] that hold a pixel other than white; -1, -1 when none do.
std::pair<int, int> InkColumns(const SurfaceImage& image) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width; ++x) {
    for (int y = 0; y < image.height; ++y) {
      if (image.At(x, y) == kWhite) continue;
      if (first < 0) first = x;
      last = x;
      break;
    }
  }
  return {first, last};
}

class DesktopTextTest : public testing::Test {
 protected:
  void SetUp() override {
    // The bootstrap installs the face's package.
    ASSERT_NE(GetDesktopFontFace(), nullptr) << kDesktopFontPath;
  }
};

TEST_F(DesktopTextTest, TheHeadersExampleDrawsTheTextWithinItsWidth) {
  SurfaceImage image = Blank(200, 31);
  const int size = DesktopTextSize(96);
  EXPECT_EQ(size, kDesktopTextSize);
  const std::u16string title = FitDesktopText(u"Report", size, 200);
  EXPECT_EQ(title, u"Report");
  DrawDesktopText(&image, title, 8, 20, size, kBlack, {0, 0, 200, 31});
  const auto [first, last] = InkColumns(image);
  EXPECT_GE(first, 8);
  EXPECT_LE(last, 8 + MeasureDesktopText(title, size));
  // Black text over white: grey levels only, the glyphs' stems nearly black.
  std::uint32_t darkest = 255;
  for (std::uint32_t pixel : image.pixels) {
    const std::uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF;
    EXPECT_EQ(red, green);
    darkest = std::min(darkest, red);
  }
  EXPECT_LT(darkest, 64u);
}

TEST_F(DesktopTextTest, TheSameTextDrawsTheSamePixelsWhereverItStands) {
  // Glyphs sit on whole pixels: the text moved by 30 pixels is the same image moved by 30.
  SurfaceImage here = Blank(120, 24);
  SurfaceImage there = Blank(150, 24);
  DrawDesktopText(&here, u"Kiln Wavy", 2, 16, 12, kBlack, {0, 0, 120, 24});
  DrawDesktopText(&there, u"Kiln Wavy", 32, 16, 12, kBlack, {0, 0, 150, 24});
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 120; ++x) {
      ASSERT_EQ(here.At(x, y), there.At(x + 30, y)) << x << ", " << y;
    }
  }
}

TEST_F(DesktopTextTest, TheClipAndTheImageCutTheText) {
  SurfaceImage image = Blank(100, 24);
  DrawDesktopText(&image, u"WWWWWWWWWWWW", -20, 16, 12, kBlack, {10, 0, 40, 24});
  const auto [first, last] = InkColumns(image);
  EXPECT_GE(first, 10);
  EXPECT_LE(last, 39);
  // Rows outside the clip stay white too.
  SurfaceImage rows = Blank(100, 24);
  DrawDesktopText(&rows, u"Hg", 0, 16, 12, kBlack, {0, 10, 100, 12});
  for (int y = 0; y < 24; ++y) {
    if (y >= 10 && y < 12) continue;
    for (int x = 0; x < 100; ++x) EXPECT_EQ(rows.At(x, y), kWhite);
  }
}

TEST_F(DesktopTextTest, FittingCutsWithAnEllipsisAndNeverSplitsAPair) {
  const int size = 12;
  const int full = MeasureDesktopText(u"A long window title", size);
  EXPECT_GT(full, 0);
  EXPECT_EQ(FitDesktopText(u"A long window title", size, full), u"A long window title");
  const std::u16string cut = FitDesktopText(u"A long window title", size, full / 2);
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut.back(), u'\u2026');
  EXPECT_LE(MeasureDesktopText(cut, size), full / 2);
  EXPECT_EQ(FitDesktopText(u"Title", size, 1), u"");
  // A surrogate pair (U+1F600) is kept whole or dropped whole.
  const std::u16string emoji = u"ab\U0001F600\U0001F600";
  for (int width = 0; width < MeasureDesktopText(emoji, size); ++width) {
    SCOPED_TRACE(width);
    const std::u16string fitted = FitDesktopText(emoji, size, width);
    for (std::size_t i = 0; i < fitted.size(); ++i) {
      if (fitted[i] >= 0xD800 && fitted[i] < 0xDC00) {
        ASSERT_LT(i + 1, fitted.size());
        EXPECT_TRUE(fitted[i + 1] >= 0xDC00 && fitted[i + 1] < 0xE000);
      }
    }
  }
}

TEST_F(DesktopTextTest, ALongCaptionIsFittedInOneMeasuringPass) {
  // A caption of 10,000 code units, some of them surrogate pairs, fitted at several widths: each
  // fit reads no more advances than one pass over the caption and the ellipsis, and gives the
  // longest start that fits with the ellipsis.
  std::u16string caption;
  while (caption.size() < 10000) caption += u"Window 😀 title ";
  caption.resize(10000);
  const int size = 12;
  for (int width : {0, 7, 200, 640, 5000}) {
    SCOPED_TRACE(width);
    const std::uint64_t before = DesktopTextAdvancesMeasured();
    const std::u16string fitted = FitDesktopText(caption, size, width);
    EXPECT_LE(DesktopTextAdvancesMeasured() - before, caption.size() + 1);
    if (fitted.empty()) {
      EXPECT_GT(MeasureDesktopText(u"\u2026", size), width);
      continue;
    }
    ASSERT_EQ(fitted.back(), u'\u2026');
    EXPECT_LE(MeasureDesktopText(fitted, size), width);
    const std::size_t kept = fitted.size() - 1;
    ASSERT_LT(kept, caption.size());
    EXPECT_EQ(fitted.substr(0, kept), caption.substr(0, kept));
    // One code point more does not fit.
    const std::size_t next = kept + (caption[kept] >= 0xD800 && caption[kept] < 0xDC00 ? 2 : 1);
    EXPECT_GT(MeasureDesktopText(caption.substr(0, next) + u"\u2026", size), width);
  }
}

TEST_F(DesktopTextTest, SizesFollowTheDpi) {
  EXPECT_EQ(DesktopTextSize(0), 12);
  EXPECT_EQ(DesktopTextSize(144), 18);
  EXPECT_EQ(DesktopTextSize(192), 24);
  EXPECT_GT(DesktopTextAscent(24), DesktopTextAscent(12));
  EXPECT_GT(MeasureDesktopText(u"Scaled", 24), MeasureDesktopText(u"Scaled", 12));
  EXPECT_EQ(MeasureDesktopText(u"", 12), 0);
}

}  // namespace
}  // namespace win
