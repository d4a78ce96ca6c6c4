// A field set's legend in a laid-out page, read through scripts: the legend stands over the top
// border (centred on the border's thickness, at the content start plus its margins, or where its
// alignment puts it), the content follows below it, the field set's height takes the legend in,
// and a point over the legend finds it. A legend that floats, or a later one, is content.

#include <string>

#include <gtest/gtest.h>

#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class FieldSetLayoutFrameTest : public RenderedFrameTest {
 protected:
  // The legend's and the content's offsets and the field set's height, as
  // "legendLeft,legendTop content:left,top height".
  std::string Offsets() {
    return Run(
        "var l = document.getElementById('l'), c = document.getElementById('c'),"
        "    f = document.getElementById('f');"
        "l.offsetLeft + ',' + l.offsetTop + ' content:' + c.offsetLeft + ',' + c.offsetTop +"
        "' ' + f.offsetHeight");
  }
};

// The test font draws each glyph as a square of the font size: "ab" is 20px wide, so the legend
// (2px of padding on each side) is 24px wide and 20px tall.
constexpr char kStyle[] =
    "<!doctype html><style>body{margin:0;font-size:10px;line-height:20px}"
    "fieldset{margin:0;border:4px solid #333;padding:6px 8px;width:200px}"
    "legend{padding:0 2px}#c{height:30px}</style>";

TEST_F(FieldSetLayoutFrameTest, TheLegendStandsOverTheTopBorderAndTheContentFollowsBelowIt) {
  struct Case {
    const char* name;
    const char* field_set;  // the field set's attributes
    const char* legend;     // the legend's attributes
    const char* before;     // markup ahead of the content block
    const char* expected;
  } cases[] = {
      // Content start plus margins; the border's 4px are centred on the 20px legend, the content
      // starts 6px of padding below the legend: 20 + 6, and the height is 26 + 30 + 6 + 4.
      {"start", "", "", "", "12,0 content:12,26 66"},
      {"start margins", "", "style='margin:3px 5px'", "", "17,3 content:12,32 72"},
      {"align centre", "", "align=center", "", "100,0 content:12,26 66"},
      {"align right", "", "align=right", "", "188,0 content:12,26 66"},
      {"text-align end", "", "style='text-align:end'", "", "188,0 content:12,26 66"},
      {"right to left start", "dir=rtl", "", "", "188,0 content:12,26 66"},
      {"right to left align left", "dir=rtl", "align=left", "", "12,0 content:12,26 66"},
      // A border thicker than the legend: the legend is centred on it, the content below it.
      {"thick border", "style='border-width:30px'", "", "", "38,5 content:38,36 102"},
      // A specified height is the content's: the legend's 16px above the border come on top.
      {"specified height", "style='height:50px'", "", "", "12,0 content:12,26 86"},
      // A floating legend is no rendered legend: it floats at the content top like any float.
      {"floating legend", "", "style='float:left'", "", "12,10 content:12,10 50"},
      // Only the first legend is rendered over the border; a second one is content.
      {"second legend", "", "", "<legend>cd</legend>", "12,0 content:12,46 86"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowPage(std::string(kStyle) + "<fieldset id=f " + c.field_set + "><legend id=l " + c.legend +
             ">ab</legend>" + c.before + "<div id=c></div></fieldset>");
    EXPECT_EQ(Offsets(), c.expected);
  }
}

// A script change lays the field set out again: the legend that floats, leaves or comes back
// moves the content with it.
TEST_F(FieldSetLayoutFrameTest, ScriptChangesToTheLegendMoveTheContent) {
  ShowPage(std::string(kStyle) +
           "<fieldset id=f><legend id=l>ab</legend><div id=c></div></fieldset>");
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"l.style.float = 'left'", "12,10 content:12,10 50"},
      {"l.style.float = ''", "12,0 content:12,26 66"},
      {"l.setAttribute('align', 'center')", "100,0 content:12,26 66"},
      {"f.style.borderTopWidth = '30px'", "100,5 content:12,36 76"},
      {"f.insertBefore(document.createElement('legend'), l)",
       "12,36 content:12,56 96"},  // now a second legend, below an empty first one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Offsets(), c.expected);
  }
}

TEST_F(FieldSetLayoutFrameTest, APointOverTheLegendFindsIt) {
  ShowPage(std::string(kStyle) +
           "<fieldset id=f><legend id=l>ab</legend><div id=c></div></fieldset>");
  struct Case {
    const char* point;
    const char* id;
  } cases[] = {
      {"20, 10", "l"},   // the legend, over the border's line
      {"20, 2", "l"},    // the legend, above the border
      {"100, 2", "f"},   // beside the legend, above the border: still the field set's box
      {"100, 30", "c"},  // the content below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    EXPECT_EQ(Run(std::string("(document.elementFromPoint(") + c.point + ") || {}).id"), c.id);
  }
}

// Without rules of the page's own, a field set has the default sheet's grooved border, margins and
// padding, and its legend its side padding, so a plain field set shows its frame.
TEST_F(FieldSetLayoutFrameTest, APlainFieldSetHasTheDefaultFrame) {
  ShowPage("<!doctype html><fieldset id=f><legend id=l>ab</legend>text</fieldset>");
  EXPECT_EQ(Run("var f = getComputedStyle(document.getElementById('f'));"
                "var l = getComputedStyle(document.getElementById('l'));"
                "[f.borderTopStyle, f.borderTopWidth, f.marginLeft, f.marginRight, f.marginTop,"
                " f.paddingLeft, l.paddingLeft, l.paddingRight].join(' ')"),
            "groove 2px 2px 2px 0px 12px 2px 2px");
}

}  // namespace
}  // namespace engine
