// The window's scrolling and viewport members in a laid-out frame: scroll, scrollTo and scrollBy
// in both argument forms, scrollX and scrollY with their pageXOffset and pageYOffset names,
// innerWidth and innerHeight, which scrolls bring layout up to date first, and the neutral
// answers of a window without a frame.

#include <math.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/scroll_to_options.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// Twenty 100 px bands: 2000 px of page in a view 600 px high.
constexpr char kTallPage[] =
    "<!doctype html><style>body { margin: 0 } div { height: 100px }</style>"
    "<div id=b0></div><div></div><div></div><div></div><div></div>"
    "<div></div><div></div><div></div><div></div><div></div>"
    "<div></div><div></div><div></div><div></div><div></div>"
    "<div></div><div></div><div></div><div></div><div></div>";

class WindowScrollingFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    ShowPage(markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  WindowObject* window() { return frame_->window(); }
  // Changes the first band's height from script, leaving style and layout out of date.
  void DirtyLayout(int height) {
    Run("document.getElementById('b0').style.height = '" + std::to_string(height) + "px'");
    ASSERT_TRUE(frame_->document()->NeedsLayoutTreeUpdate());
  }
};

TEST_F(WindowScrollingFrameTest, ScriptsScrollTheViewAndReadItsOffsetBack) {
  Load(kTallPage);
  EXPECT_EQ(Run("scrollTo(0, 500); [scrollX, scrollY, pageXOffset, pageYOffset].join()"),
            "0,500,0,500");
  EXPECT_EQ(view_->scroll_offset_y(), 500);
  // The scrolling element sees the same viewport.
  EXPECT_EQ(Run("document.scrollingElement.scrollTop"), "500");
  struct Case {
    const char* script;
    const char* scroll_y;
  } cases[] = {
      {"scrollBy(0, 50)", "550"},
      {"scrollBy({top: -100})", "450"},
      // Non-finite coordinates count as 0.
      {"scrollBy(Infinity, 5)", "455"},
      {"scroll(0, NaN)", "0"},
      // An absent dictionary member keeps the view where it stands on that axis.
      {"scrollTo({top: 300}); scrollTo({left: 0, behavior: 'smooth'})", "300"},
      {"scrollTo({})", "300"},
      // Past the end the scroll stops at the end of the page.
      {"scrollTo(0, 5000)", "1400"},
      {"window.scroll({top: -20})", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(std::string(c.script) + "; scrollY"), c.scroll_y);
    EXPECT_EQ(Run("scrollX"), "0");
  }
}

TEST_F(WindowScrollingFrameTest, TheInnerSizeIsTheViewsWithItsScrollbar) {
  Load(kTallPage);
  EXPECT_EQ(Run("[innerWidth, innerHeight].join()"), "800,600");
  EXPECT_EQ(Run("document.documentElement.clientWidth"), "785");
  view_->Resize(ViewSize{640, 480});
  EXPECT_EQ(Run("[innerWidth, innerHeight].join()"), "640,480");
}

TEST_F(WindowScrollingFrameTest, AZoomedFrameScrollsAndSizesInCssPixels) {
  Load(kTallPage);
  ASSERT_TRUE(frame_->SetPageZoomFactor(1.5f));
  // 800 x 600 view pixels over 1.5, moved away from zero first so that a zoomed size comes back
  // to the one asked for: 534 x 401, not 533 x 400.
  EXPECT_EQ(Run("[innerWidth, innerHeight].join()"), "534,401");
  EXPECT_EQ(Run("scrollTo(0, 100); scrollY"), "100");
  EXPECT_EQ(view_->scroll_offset_y(), 150);
  EXPECT_EQ(Run("scrollBy(Infinity, 10); [scrollX, scrollY].join()"), "0,110");
  EXPECT_EQ(view_->scroll_offset_y(), 165);
}

TEST_F(WindowScrollingFrameTest, BadArgumentsThrowAndTheMembersAreReplaceable) {
  Load(kTallPage);
  EXPECT_EQ(Run("try { scrollTo({behavior: 'sideways', top: 10}); 'no' } catch (e) { e.name }"),
            "TypeError");
  EXPECT_EQ(Run("try { scrollBy(7) } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("scrollY"), "0");
  EXPECT_EQ(Run("scrollY = 'mine'; scrollY"), "mine");
  EXPECT_EQ(Run("innerWidth = 3; innerWidth"), "3");
}

TEST_F(WindowScrollingFrameTest, OnlyScrollsAwayFromTheOriginBringLayoutUpToDate) {
  Load(kTallPage);
  ScrollToOptions origin;
  origin.has_left = origin.has_top = true;
  ScrollToOptions nan_left = origin;
  nan_left.left = NAN;
  ScrollToOptions top_only;
  top_only.has_top = true;
  struct Case {
    const char* name;
    bool dictionary;
    double x, y;
    ScrollToOptions options;
    bool updates;
  } cases[] = {
      {"(0, 0)", false, 0, 0, {}, false},
      // NaN is sanitized to 0 before the check.
      {"(NaN, 0)", false, NAN, 0, {}, false},
      {"(0, 10)", false, 0, 10, {}, true},
      {"{left: 0, top: 0}", true, 0, 0, origin, false},
      // In the dictionary a NaN member is not 0, so the update runs.
      {"{left: NaN, top: 0}", true, 0, 0, nan_left, true},
      {"{top: 0}", true, 0, 0, top_only, true},
  };
  int height = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_->RunFullLifecycle();
    DirtyLayout(++height);
    const int32_t layouts = view_->layout_count();
    if (c.dictionary) {
      window()->ScrollToWithOptions(c.options);
    } else {
      window()->ScrollTo(c.x, c.y);
    }
    EXPECT_EQ(frame_->document()->NeedsLayoutTreeUpdate(), !c.updates);
    EXPECT_EQ(view_->layout_count() > layouts, c.updates);
  }
}

TEST_F(WindowScrollingFrameTest, AWindowWithoutAFrameAnswersZeroAndIgnoresScrolls) {
  Load(kTallPage);
  auto* stray = MakeGarbageCollected<WindowObject>(frame_, frame_->document());
  stray->ResetForDetach();
  stray->ClearFrameLink();
  stray->ScrollTo(0, 100);
  stray->ScrollBy(0, 100, ScrollBehavior::kAuto);
  ScrollToOptions options;
  options.has_top = true;
  options.top = 100;
  stray->ScrollToWithOptions(options);
  EXPECT_EQ(view_->scroll_offset_y(), 0);
  EXPECT_EQ(stray->ScrollX(), 0);
  EXPECT_EQ(stray->ScrollY(), 0);
  EXPECT_EQ(stray->InnerWidth(), 0);
  EXPECT_EQ(stray->InnerHeight(), 0);
  float width = -1;
  float height = -1;
  stray->ViewportSize(true, &width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

}  // namespace
}  // namespace engine
