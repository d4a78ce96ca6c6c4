// text-indent in a laid-out page, read from where each line of a paragraph starts: the indent
// moves the first line, each-line also the lines after forced breaks, and hanging turns it
// round to every other line. Text is 10px squares on 10px lines in 100px paragraphs.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class TextIndentFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& body) {
    ShowPage(
        "<!doctype html><style>body { margin: 0; font-size: 10px; line-height: 10px }"
        " p { margin: 0; width: 100px }</style>" +
        body);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  // The left edges of the element's client rectangles, one per line, joined by spaces.
  std::string LineStarts(const char* id) {
    return Run(std::string("Array.from(document.getElementById('") + id +
               "').getClientRects()).map(r => r.x).join(' ')");
  }
};

TEST_F(TextIndentFrameTest, KeywordsChooseWhichLinesAreIndented) {
  struct Case {
    const char* indent;
    const char* starts;    // where the lines of "aaa bbb ccc ddd eee" start
    const char* computed;  // getComputedStyle's text-indent
  } cases[] = {
      // 80px beside the 20px indent hold "aaa bbb"; 100px lines hold two words either way.
      {"20px", "20 0 0", "20px"},
      {"20px hanging", "0 20 20", "20px hanging"},
      {"hanging 20px", "0 20 20", "20px hanging"},
      {"20px each-line", "20 0 0", "20px each-line"},
      {"each-line 10px hanging", "0 10 10", "10px hanging each-line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indent);
    Show(std::string("<p id=p style='text-indent: ") + c.indent +
         "'><span id=s>aaa bbb ccc ddd eee</span></p>");
    EXPECT_EQ(LineStarts("s"), c.starts);
    EXPECT_EQ(Run("getComputedStyle(p).textIndent"), c.computed);
  }
}

TEST_F(TextIndentFrameTest, EachLineIndentsAfterForcedBreaksOnly) {
  struct Case {
    const char* indent;
    const char* starts;  // lines "aaa bbb", "ccc" (soft wrap), then "ddd" and "eee" after breaks
  } cases[] = {
      {"20px", "20 0 0 0"},
      {"20px each-line", "20 0 20 20"},
      {"20px each-line hanging", "0 20 0 0"},
      {"20px hanging", "0 20 20 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indent);
    Show(std::string("<p style='text-indent: ") + c.indent +
         "'><span id=a>aaa bbb ccc</span><br><span id=b>ddd</span><br><span id=c>eee</span></p>");
    EXPECT_EQ(LineStarts("a") + " " + LineStarts("b") + " " + LineStarts("c"), c.starts);
  }
}

TEST_F(TextIndentFrameTest, TheKeywordsAreInheritedAndRefusedAlone) {
  Show(
      "<div style='text-indent: 20px hanging'><p id=p><span id=s>aaa bbb ccc ddd</span></p>"
      "</div><p id=bad style='text-indent: 5px; text-indent: hanging'></p>"
      "<p id=twice style='text-indent: 5px; text-indent: 1px 2px'></p>");
  EXPECT_EQ(LineStarts("s"), "0 20");
  EXPECT_EQ(Run("getComputedStyle(p).textIndent"), "20px hanging");
  // A keyword without a length, or two lengths, is not a text indent: the one before stays.
  EXPECT_EQ(Run("[getComputedStyle(bad).textIndent, getComputedStyle(twice).textIndent].join()"),
            "5px,5px");
}

// Right to left, the indent is taken from the lines' right ends.
TEST_F(TextIndentFrameTest, RightToLeftLinesAreIndentedFromTheRight) {
  struct Case {
    const char* indent;
    const char* ends;  // where the lines of "aaa bbb ccc ddd eee" end
  } cases[] = {
      {"20px", "80 100 100"},
      {"20px hanging", "100 80 80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indent);
    Show(std::string("<p dir=rtl style='text-indent: ") + c.indent +
         "'><span id=s>aaa bbb ccc ddd eee</span></p>");
    EXPECT_EQ(Run("Array.from(document.getElementById('s').getClientRects())"
                  ".map(r => r.right).join(' ')"),
              c.ends);
  }
}

}  // namespace
}  // namespace engine
