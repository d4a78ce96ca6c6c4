// Inline blocks of auto width in a laid-out frame: they shrink to fit their contents, as floats
// do, whether their children are blocks, inline content or both. Text is 10px squares.

#include <gtest/gtest.h>

#include <string>

#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

using InlineBlockWidthFrameTest = LaidOutPageTest;

// The width is the widest child's preferred width, capped by the line; a percentage width of a
// child resolves against the shrunk box.
TEST_F(InlineBlockWidthFrameTest, AnAutoWidthShrinksToFitTheContents) {
  frame_ = NewFrame("https", "a.example");
  struct Case {
    const char* contents;
    const char* rect;
  } cases[] = {
      {"<div>ab</div>", "0,0 20x10"},
      {"<div>ab</div><div>abcd</div>", "0,0 40x20"},
      {"abc", "0,0 30x10"},
      {"a<div>abc</div>b", "0,0 30x30"},
      {"<div style='width:50%'>abcd</div><div>abcdef</div>", "0,0 60x20"},
      {"<div>abcdefghijklmno abcdefghij</div>", "0,0 200x20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    ShowTextPage(std::string("<div style='width:200px'><span id=ib style='display:inline-block'>") +
                 c.contents + "</span></div>");
    EXPECT_EQ(Rect("ib"), c.rect);
  }
}

}  // namespace
}  // namespace engine
