// The touch actions a laid-out page allows where a touch starts: touch-action styles are ANDed up
// the flat tree and across frames, scrolling boxes and views stop panning restrictions from
// above, and inline boxes and table rows carry none.

#include "engine/frame/input/effective_touch_action.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "gfx2d/bitmap.h"

namespace engine {
namespace {

// The bits of the touch-action keywords.
constexpr TouchActionSet kPanX = 0x3;
constexpr TouchActionSet kPanY = 0xC;
constexpr TouchActionSet kPinchZoom = 0x10;

class EffectiveTouchActionTest : public EnginePageTest {
 protected:
  void NextFrame() {
    gfx2d::Bitmap bitmap;
    ASSERT_TRUE(PaintIntoBitmap(&bitmap));
    runner_->RunUntilIdle();
  }
  static Element* ById(Document* document, const char* id) {
    RefString text;
    MakeRefString(&text, id);
    return document != nullptr ? document->GetElementById(InternedString(text)) : nullptr;
  }
};

TEST_F(EffectiveTouchActionTest, ActionsAndUpTheTreeAndScrollersKeepPanning) {
  Commit(
      "<!doctype html><style>body { margin: 0 } div { height: 10px }</style>"
      "<div id=plain></div>"
      "<div style='touch-action: none'><div id=in_none></div></div>"
      "<div style='touch-action: pan-x'><div id=in_pan_x></div></div>"
      "<div style='touch-action: pan-y'><div style='overflow: auto; height: 50px'>"
      "<div id=in_scroller style='touch-action: pan-x pinch-zoom; height: 100px'></div>"
      "</div></div>"
      "<div style='touch-action: pan-y'><span style='touch-action: none'><b id=in_span>x</b>"
      "</span></div>"
      "<table><tr style='touch-action: none'><td id=cell>x</td></tr></table>"
      "<div style='display: none'><div id=hidden></div></div>");
  NextFrame();
  Document* document = MainInProcessFrame()->document();
  struct Case {
    const char* id;
    TouchActionSet expected;
  };
  const Case cases[] = {
      {"plain", kTouchActionSetAll},
      {"in_none", 0},
      {"in_pan_x", kPanX},
      // The scroller keeps the pan-y above it from removing pan-x; pinch-zoom still goes.
      {"in_scroller", kPanX},
      // Inline boxes carry no touch action: only the division's pan-y counts.
      {"in_span", kPanY},
      // The row's none does not count.
      {"cell", kTouchActionSetAll},
      {"hidden", kTouchActionSetAll},
  };
  for (const Case& c : cases) {
    Element* element = ById(document, c.id);
    ASSERT_NE(element, nullptr) << c.id;
    EXPECT_EQ(ComputeEffectiveTouchAction(element), c.expected) << c.id;
  }
  // A node without layout anywhere up its chain allows everything.
  EXPECT_EQ(ComputeEffectiveTouchAction(document->CreateElement(HtmlTagName("div"))),
            kTouchActionSetAll);
}

TEST_F(EffectiveTouchActionTest, TheWalkCrossesIntoTheParentDocument) {
  Commit(
      "<!doctype html><style>body { margin: 0 } iframe { border: 0 }</style>"
      "<div style='touch-action: pan-x'>"
      "<iframe srcdoc=\"<!doctype html><div id=t style='touch-action: pan-x pinch-zoom'>"
      "x</div>\"></iframe></div>");
  ASSERT_EQ(main_.children.size(), 1u);
  NextFrame();
  InProcessFrame* child =
      static_cast<EnginePageFrame*>(main_.children[0]->frame)->in_process_frame();
  ASSERT_NE(child, nullptr);
  Element* target = ById(child->document(), "t");
  ASSERT_NE(target, nullptr);
  // The subframe's view handles its panning; the pan-x around the iframe in the parent
  // document still removes pinch-zoom.
  EXPECT_EQ(ComputeEffectiveTouchAction(target), kPanX);
  EXPECT_NE(ComputeEffectiveTouchAction(target) & kPinchZoom, kPinchZoom);
}

}  // namespace
}  // namespace engine
