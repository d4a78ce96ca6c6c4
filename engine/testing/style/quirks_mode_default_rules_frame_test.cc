// The default origin of a page in quirks mode: after the default sheet of HTML documents, such a
// page also matches the quirks-mode sheet (a form leaves room under itself, a table starts its
// text afresh, an image floated by its align attribute keeps room towards the text); a page with
// a doctype that asks for the standard mode does not.

#include <string>

#include <gtest/gtest.h>

#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/rules/rule_index.h"
#include "engine/dom/nodes/document.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

constexpr char kBody[] =
    "<div style='font: italic bold 30px/40px serif; white-space: pre; text-align: right'>"
    "<table id=t><tr><td id=cell>x</td></tr></table>"
    "<form id=f></form>"
    "<img id=l align=left width=4 height=4><img id=r align=right width=4 height=4>"
    "<img id=n width=4 height=4></div>";

class QuirksModeDefaultRulesTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& doctype) {
    ShowPage(doctype + kBody);
    view_->RunFullLifecycle();
  }
  std::string Computed(const char* id, const char* property) {
    return Run(std::string("getComputedStyle(document.getElementById('") + id + "'))." + property);
  }
};

TEST_F(QuirksModeDefaultRulesTest, OnlyAQuirksModePageMatchesTheQuirksModeRules) {
  ASSERT_NE(DefaultStyleSheets::Get().QuirksModeRules(), nullptr);
  ASSERT_NE(DefaultStyleSheets::Get().QuirksModeRules()->TagRules(InternedString("table")), nullptr)
      << "the quirks-mode sheet did not load from the resources";
  struct Case {
    const char* id;
    const char* property;
    const char* quirks;
    const char* standard;
  };
  const Case kCases[] = {
      // The table takes back the initial font and text values; its cell inherits them.
      {"t", "fontSize", "16px", "30px"},
      {"cell", "fontSize", "16px", "30px"},
      {"t", "fontWeight", "normal", "bold"},
      {"t", "fontStyle", "normal", "italic"},
      {"t", "lineHeight", "normal", "40px"},
      {"t", "whiteSpace", "normal", "pre"},
      {"t", "textAlign", "start", "right"},
      // Only the bottom margin of a form, an em of its own font.
      {"f", "marginBottom", "30px", "0px"},
      {"f", "marginTop", "0px", "0px"},
      // Images floated by their align attribute, on the side towards the text only.
      {"l", "marginRight", "3px", "0px"},
      {"l", "marginLeft", "0px", "0px"},
      {"r", "marginLeft", "3px", "0px"},
      {"r", "marginRight", "0px", "0px"},
      {"n", "marginRight", "0px", "0px"},
  };
  struct Mode {
    const char* doctype;
    bool quirks;
  };
  const Mode kModes[] = {
      {"", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">", true},
      {"<!doctype html>", false},
  };
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.doctype);
    Show(mode.doctype);
    ASSERT_EQ(frame_->document()->InQuirksMode(), mode.quirks);
    for (const Case& c : kCases) {
      EXPECT_EQ(Computed(c.id, c.property), mode.quirks ? c.quirks : c.standard)
          << c.id << " " << c.property;
    }
  }
}

// The align attribute's value is matched without regard to case, as the attribute's own
// mapping does.
TEST_F(QuirksModeDefaultRulesTest, AnAlignValueInAnyCaseKeepsItsRoom) {
  ShowPage("<img id=l align=LEFT width=4 height=4><img id=r align=Right width=4 height=4>");
  view_->RunFullLifecycle();
  EXPECT_EQ(Computed("l", "marginRight"), "3px");
  EXPECT_EQ(Computed("r", "marginLeft"), "3px");
}

}  // namespace
}  // namespace engine
