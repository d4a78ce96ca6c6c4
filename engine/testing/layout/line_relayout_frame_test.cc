// Laying a block's line out again after a change: whatever changed (the text, the children, the
// block's style, the room beside floats, a width that no longer holds the text or that moves an
// aligned line), the lines come out as a fresh page showing the changed markup lays them out, and
// a page laid out again with nothing changed keeps them as they were.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/layout_tree_dump.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class LineRelayoutFrameTest : public LaidOutPageTest {
 protected:
  // The element `t`'s box with its lines and what is inside it.
  std::string DumpOfT() {
    Element* element = ById("t");
    if (element == nullptr || element->GetLayoutBox() == nullptr) return "none";
    return DumpLayoutTree(*element->GetLayoutBox());
  }
  // Lays `t`'s box out again with nothing changed, as a new width for its parent would.
  void RelayoutT() {
    Element* element = ById("t");
    ASSERT_TRUE(element != nullptr && element->GetLayoutBox() != nullptr);
    element->GetLayoutBox()->MarkNeedsLayout("test");
    Relayout();
  }
};

TEST_F(LineRelayoutFrameTest, ALineLaidOutAgainAfterAChangeIsTheOneAFreshPageMakes) {
  struct Case {
    const char* name;
    const char* before;
    // Run and laid out before the change, so that the change meets lines laid out more than once.
    const char* setup;
    const char* change;
    // The markup the change leaves.
    const char* after;
  } cases[] = {
      {"text", "<div id=t>ab</div>", "", "t.firstChild.data = 'abc d'", "<div id=t>abc d</div>"},
      {"text removed", "<div id=t>ab</div>", "t.appendChild(document.createTextNode(' cd'))",
       "t.lastChild.remove()", "<div id=t>ab</div>"},
      {"text added", "<div id=t>ab</div>", "", "t.appendChild(document.createTextNode(' cd'))",
       "<div id=t>ab<!----> cd</div>"},
      {"box added", "<div id=t>ab</div>", "",
       "t.appendChild(document.createElement('b')).textContent = 'x'", "<div id=t>ab<b>x</b></div>"},
      {"font size", "<div id=t>ab</div>", "", "t.style.fontSize = '20px'",
       "<div id=t style='font-size:20px'>ab</div>"},
      {"line height", "<div id=t>ab</div>", "", "t.style.lineHeight = '30px'",
       "<div id=t style='line-height:30px'>ab</div>"},
      {"alignment", "<div id=t>ab</div>", "", "t.style.textAlign = 'right'",
       "<div id=t style='text-align:right'>ab</div>"},
      {"padding", "<div id=t>ab</div>", "", "t.style.padding = '3px'",
       "<div id=t style='padding:3px'>ab</div>"},
      // The text no longer fits the narrower block and breaks.
      {"narrower", "<div style='width:100px' id=o><div id=t>ab cd</div></div>", "",
       "o.style.width = '30px'", "<div style='width:30px' id=o><div id=t>ab cd</div></div>"},
      // The text still fits, but a centred line moves with the width.
      {"centred", "<div style='width:100px' id=o><div id=t style='text-align:center'>ab</div></div>",
       "", "o.style.width = '91px'",
       "<div style='width:91px' id=o><div id=t style='text-align:center'>ab</div></div>"},
      // A right-to-left line sits at the right end.
      {"right to left", "<div style='width:100px' id=o><div id=t dir=rtl>ab</div></div>", "",
       "o.style.width = '90px'", "<div style='width:90px' id=o><div id=t dir=rtl>ab</div></div>"},
      // An indent of a share of the width.
      {"indent", "<div style='width:100px' id=o><div id=t style='text-indent:10%'>ab</div></div>",
       "", "o.style.width = '50px'",
       "<div style='width:50px' id=o><div id=t style='text-indent:10%'>ab</div></div>"},
      // A float comes beside the line.
      {"float", "<div style='width:100px'><div id=f></div><div id=t>ab</div></div>", "",
       "f.style.cssText = 'float:left;width:20px;height:20px'",
       "<div style='width:100px'><div id=f style='float:left;width:20px;height:20px'></div>"
       "<div id=t>ab</div></div>"},
      // A float already there narrows the room of the line as its parent narrows.
      {"beside a float",
       "<div style='width:100px' id=o><div style='float:right;width:40px;height:20px'></div>"
       "<div id=t>ab cd</div></div>",
       "", "o.style.width = '80px'",
       "<div style='width:80px' id=o><div style='float:right;width:40px;height:20px'></div>"
       "<div id=t>ab cd</div></div>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage(c.before);
    Run(c.setup);
    Relayout();
    // A block laid out before keeps what its line is made from; laid out again with nothing
    // changed, its lines stand.
    RelayoutT();
    const std::string unchanged = DumpOfT();
    RelayoutT();
    EXPECT_EQ(DumpOfT(), unchanged);
    Run(c.change);
    Relayout();
    const std::string changed = DumpOfT();
    EXPECT_NE(changed, unchanged);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage(c.after);
    EXPECT_EQ(changed, DumpOfT());
  }
}

}  // namespace
}  // namespace engine
