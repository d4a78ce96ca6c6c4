// Text standing upright on vertical lines, as a page reads and sees it: text-orientation upright
// stands every character upright, one after another down the line, each advancing by its font's
// height; mixed stands the characters of the wide scripts upright and turns the others sideways.
// Lines, carets and hits follow those advances, and the glyphs are drawn unturned. The text is
// in a monospaced face whose height is almost twice its advance.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "runtime_base/fonts/font.h"

namespace engine {
namespace {

constexpr char kFont[] = "font: 40px/60px \"DejaVu Sans Mono\"";

class UprightTextFrameTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    runtime_base::FontDescription description{{"DejaVu Sans Mono"}, 40};
    std::shared_ptr<const runtime_base::Font> font =
        runtime_base::Font::ForDescription(description);
    ASSERT_TRUE(font);
    height_ = font->metrics().float_ascent + font->metrics().float_descent;
    advance_ = static_cast<float>(font->Shape(u"a").width) / 64.0f;
  }
  // A vertical-rl block at the page's top left holding span `s` with `text` in `orientation`.
  void Load(const std::string& orientation, const std::string& text) {
    frame_ = NewFrame("https", "a.example");
    ShowTextPage(std::string("<div id=v style='writing-mode:vertical-rl;height:500px;") + kFont +
                 ";text-orientation:" + orientation + "'><span id=s>" + text + "</span></div>");
  }
  // The length of span `s` down its line, as the page reads it.
  float Length() { return strtof(Run("s.getBoundingClientRect().height").c_str(), nullptr); }
  // The caret offset in the span's text under (x, y); -1 for none.
  int CaretAt(int x, int y) {
    Range* range = frame_->document()->CaretRangeFromPoint(x, y);
    if (range == nullptr || !range->start().container()->IsTextNode()) return -1;
    return static_cast<int>(range->start().Offset());
  }

  float height_ = 0;
  float advance_ = 0;
};

struct LengthCase {
  const char* orientation;
  const char* text;
  // How many characters stand upright and how many lie sideways.
  int upright, sideways;
};

const LengthCase kLengthCases[] = {
    {"upright", "abc", 3, 0},
    {"upright", "a b", 3, 0},
    {"mixed", "abc", 0, 3},
    {"sideways", "abc", 0, 3},
};

TEST_F(UprightTextFrameTest, UprightCharactersAdvanceDownTheLineByTheFontsHeight) {
  ASSERT_GT(height_, advance_ * 1.5f);
  for (const LengthCase& c : kLengthCases) {
    SCOPED_TRACE(std::string(c.orientation) + " " + c.text);
    Load(c.orientation, c.text);
    EXPECT_NEAR(Length(),
                advance_ * static_cast<float>(c.sideways) + height_ * static_cast<float>(c.upright),
                0.1f);
  }
  // Mixed text stands the ideograph and the kana upright, as upright text does, and turns the
  // latin letter: only its advance differs. (The wide characters come from another face, with
  // its own height and advance.)
  const std::string wide = "a\xe6\xbc\xa2\xe3\x81\x82";
  Load("upright", wide);
  const float upright = Length();
  Load("mixed", wide);
  EXPECT_NEAR(Length(), upright - height_ + advance_, 0.1f);
  Load("sideways", wide);
  EXPECT_LT(Length(), upright - height_ + advance_ - 1);
}

// The caret between two upright characters stands where their advances meet; the same point lies
// past the end of the same text turned sideways.
TEST_F(UprightTextFrameTest, CaretsAndHitsFollowTheUprightAdvances) {
  const int x = 30;  // the line's middle across
  const int y = static_cast<int>(height_ * 2.2f);
  Load("upright", "abc");
  EXPECT_EQ(CaretAt(x, y), 2);
  EXPECT_EQ(CaretAt(x, static_cast<int>(height_ * 0.8f)), 1);
  EXPECT_EQ(HitAt(x, static_cast<int>(height_ * 2.5f)), "\"abc\" in s");
  Load("mixed", "abc");
  EXPECT_EQ(CaretAt(x, y), 3);
}

// An upright glyph is drawn standing: a vertical bar stands taller than it is wide; turned
// sideways it lies wider than it is tall.
TEST_F(UprightTextFrameTest, UprightGlyphsAreDrawnUnturned) {
  for (const char* orientation : {"upright", "sideways"}) {
    SCOPED_TRACE(orientation);
    Load(orientation, "|");
    PaintView();
    // The ink's bounds within the line's first em box.
    int left = 10000, right = -1, top = 10000, bottom = -1;
    for (int y = 0; y < static_cast<int>(height_) + 2; ++y) {
      for (int x = 0; x < 62; ++x) {
        const uint32_t pixel = Pixel(x, y);
        // Dark ink over the page's white.
        if ((pixel & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    ASSERT_GE(right, left);
    const int width = right - left + 1;
    const int tall = bottom - top + 1;
    if (std::string(orientation) == "upright") {
      EXPECT_GT(tall, width * 2);
      // Centred across the line: the bar stands near the line's middle.
      EXPECT_NEAR((left + right) / 2.0, 30, 4);
    } else {
      EXPECT_GT(width, tall * 2);
    }
  }
}

}  // namespace
}  // namespace engine
