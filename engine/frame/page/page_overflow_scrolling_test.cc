// What a running page's document reaches across and down decides the view's scrollbars and how
// far the page scrolls: a box wider than the root, placed beyond it or moved by a relative
// offset widens the document as a tall box lengthens it.

#include <gtest/gtest.h>

#include <string>

#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/scrolling/scrollbar.h"

namespace engine {
namespace {

TEST_F(EnginePageTest, WhatTheDocumentReachesDecidesItsScrollbarsAndRange) {
  struct Case {
    const char* what;
    const char* body;
    bool horizontal;
    bool vertical;
    // scrollWidth and scrollHeight, then scrollX and scrollY after scrollTo(1000, 1000).
    const char* sizes;
    const char* scrolled;
  };
  // The view is 80 x 40 and its bars 15 thick; the body has no margin.
  const Case cases[] = {
      {"fits", "<div style='width: 60px; height: 20px'></div>", false, false, "80,40", "0,0"},
      // Only the horizontal bar: the room it takes leaves the short page no taller than the view.
      {"a little wider", "<div style='width: 83px; height: 20px'></div>", true, false, "83,25",
       "3,0"},
      {"taller", "<div style='width: 10px; height: 100px'></div>", false, true, "65,100", "0,60"},
      {"wider and taller", "<div style='width: 300px; height: 100px'></div>", true, true, "300,100",
       "235,75"},
      {"placed beyond", "<div style='position: absolute; left: 150px; width: 10px; height: 5px'>",
       true, false, "160,25", "80,0"},
      {"moved by a relative offset",
       "<div style='position: relative; left: 20px; width: 70px; height: 5px'></div>", true, false,
       "90,25", "10,0"},
      // Beside the trial bar it fits the whole view; without it, it reaches past the view, and
      // the horizontal bar it gets leaves the page no taller than the room left.
      {"as wide as the view, moved by a relative offset",
       "<div style='position: relative; left: 3px; height: 5px'></div>", true, false, "83,25",
       "3,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Laid out first at this size: the first layout's trial vertical bar goes, and the room the
    // bars leave settles in that same layout.
    view_->Resize(80, 40);
    Commit(std::string("<!doctype html><style>body { margin: 0 }</style>") + c.body);
    FrameView* view = MainInProcessFrame()->view();
    view->UpdateLifecycleToState(kLifecycleCompositingClean);
    EXPECT_EQ(view->HorizontalScrollbar() != nullptr, c.horizontal);
    EXPECT_EQ(view->VerticalScrollbar() != nullptr, c.vertical);
    EXPECT_EQ(
        RunInFrame(MainInProcessFrame(),
                   "const e = document.scrollingElement; e.scrollWidth + ',' + e.scrollHeight"),
        c.sizes);
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), "scrollTo(1000, 1000); scrollX + ',' + scrollY"),
              c.scrolled);
  }
}

}  // namespace
}  // namespace engine
