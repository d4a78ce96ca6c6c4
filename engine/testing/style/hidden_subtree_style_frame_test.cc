// The styles scripts read inside a subtree that shows nothing (display: none): each read answers
// the rules and the inherited values as they stand now, after any change to the element, its
// ancestors or the sheets, not what an earlier read computed.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class HiddenSubtreeStyleFrameTest : public RenderedFrameTest {
 protected:
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
};

TEST_F(HiddenSubtreeStyleFrameTest, ReadsFollowChangesAfterAnEarlierRead) {
  ShowPage(
      "<!doctype html><style>.blue{color: rgb(0, 0, 255)} #inner.wide{width: 30px}</style>"
      "<div id=outer style='display:none; color: rgb(0, 128, 0)'>"
      "<p id=mid><span id=inner>x</span></p></div>");
  Update();
  const std::string read =
      "[outer, mid, inner].map(e => getComputedStyle(e).color + ' ' + getComputedStyle(e).width)"
      ".join('|')";
  Run("var outer = document.getElementById('outer'), mid = document.getElementById('mid'),"
      " inner = document.getElementById('inner');");
  EXPECT_EQ(Run(read), "rgb(0, 128, 0) auto|rgb(0, 128, 0) auto|rgb(0, 128, 0) auto");

  struct Case {
    const char* change;
    const char* expected;
  };
  const Case cases[] = {
      // An inherited value changed on the hidden root reaches every descendant.
      {"outer.style.color = 'rgb(255, 0, 0)'",
       "rgb(255, 0, 0) auto|rgb(255, 0, 0) auto|rgb(255, 0, 0) auto"},
      // A class on a descendant.
      {"mid.className = 'blue'", "rgb(255, 0, 0) auto|rgb(0, 0, 255) auto|rgb(0, 0, 255) auto"},
      {"inner.className = 'wide'", "rgb(255, 0, 0) auto|rgb(0, 0, 255) auto|rgb(0, 0, 255) 30px"},
      // A rule added to the sheets.
      {"document.styleSheets[0].insertRule('p{color: rgb(1, 2, 3)}', 0); mid.className = ''",
       "rgb(255, 0, 0) auto|rgb(1, 2, 3) auto|rgb(1, 2, 3) 30px"},
      // An ancestor above the hidden root.
      {"document.body.style.color = 'rgb(9, 9, 9)'; outer.style.color = ''",
       "rgb(9, 9, 9) auto|rgb(1, 2, 3) auto|rgb(1, 2, 3) 30px"},
      // The descendant moved out from under its parent to the hidden root.
      {"outer.appendChild(inner)", "rgb(9, 9, 9) auto|rgb(1, 2, 3) auto|rgb(9, 9, 9) 30px"},
      // The hidden root shown and hidden again.
      {"outer.style.display = 'block'; outer.offsetWidth; outer.style.display = 'none';"
       " outer.style.color = 'rgb(7, 7, 7)'",
       "rgb(7, 7, 7) auto|rgb(1, 2, 3) auto|rgb(7, 7, 7) 30px"},
      // A sibling rule that depends on a later sibling's attribute.
      {"document.styleSheets[0].insertRule('p + span{color: rgb(4, 4, 4)}', 0);"
       " inner.remove(); outer.insertBefore(inner, null)",
       "rgb(7, 7, 7) auto|rgb(1, 2, 3) auto|rgb(4, 4, 4) 30px"},
      {"mid.id = 'x'; document.styleSheets[0].insertRule('#x ~ #inner.wide{width: 5px}', 0)",
       "rgb(7, 7, 7) auto|rgb(1, 2, 3) auto|rgb(4, 4, 4) 5px"},
  };
  for (const Case& c : cases) {
    Run(c.change);
    EXPECT_EQ(Run(read), c.expected) << c.change;
    // The same after a full update of the page.
    Update();
    EXPECT_EQ(Run(read), c.expected) << c.change << " (after an update)";
  }
}

}  // namespace
}  // namespace engine
