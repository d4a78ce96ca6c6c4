// Style changes in a laid-out page cost what they ask for: a change that only repaints (a colour,
// an outline, a background) leaves layout alone and marks just the boxes it repaints, a change of
// geometry lays the page out again, and the paint walk clears every mark it follows. A box that
// scrolls keeps its scroll offset inside what its content leaves after a layout. While their trace
// categories are on, layouts are traced with the statistics of what they laid out.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/document.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {
namespace {

class StyleChangeFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    ShowPage(
        "<!doctype html><style>body { margin: 0; font-size: 10px; line-height: 10px }</style>" +
        markup);
    Update();
  }
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  runtime_base::TestFontFamilies fonts_;
};

TEST_F(StyleChangeFrameTest, PaintOnlyChangesLeaveLayoutAlone) {
  Load("<div id=a style='width:100px'>text</div><div id=b>more</div>");
  struct Case {
    const char* name;
    const char* script;
    bool lays_out;
  };
  const Case cases[] = {
      {"nothing", "0", false},
      {"the text colour", "a.style.color = 'red'", false},
      {"the background", "a.style.backgroundColor = 'blue'", false},
      {"an outline", "a.style.outline = '2px solid green'", false},
      {"the width", "a.style.width = '50px'", true},
      {"the font size", "a.style.fontSize = '20px'", true},
  };
  Run("var a = document.getElementById('a')");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t layouts = view_->layout_count();
    Run(c.script);
    Update();
    EXPECT_EQ(view_->layout_count() > layouts, c.lays_out);
    // The changed box was repainted; the walk left no mark behind.
    if (c.script[0] != '0') {
      EXPECT_GE(view_->last_paint_invalidation().repainted, 1);
    }
    Update();
    EXPECT_EQ(view_->last_paint_invalidation().visited, 0);
  }
  // The page reads the new geometry of the changes that laid it out (the line height is fixed).
  EXPECT_EQ(Run("var r = a.getBoundingClientRect(); r.width + ' ' + r.height"), "50 10");
}

TEST_F(StyleChangeFrameTest, AScrolledBoxKeepsItsOffsetInsideShrunkContent) {
  Load(
      "<div id=s style='overflow:hidden; height:50px'><div id=c style='height:200px'></div></div>");
  Run("var s = document.getElementById('s')");
  EXPECT_EQ(Run("s.scrollTop = 150; s.scrollTop"), "150");
  Run("document.getElementById('c').style.height = '80px'");
  Update();
  EXPECT_EQ(Run("s.scrollTop"), "30");
}

TEST_F(StyleChangeFrameTest, LayoutsCountWhatTheyLaidOutWhileStatisticsAreTraced) {
  Load("<div id=a style='width:100px'>text</div><div><div>deep</div></div>");
  EXPECT_EQ(view_->layout_statistics(), nullptr);  // not kept while the category is off
  TraceReader trace;
  trace.Start("kiln.layout,kiln.layout.statistics");
  Run("document.getElementById('a').style.width = '50px'");
  Update();
  const FrameView::LayoutStatistics* statistics = view_->layout_statistics();
  ASSERT_NE(statistics, nullptr);
  const int32_t* counts = statistics->counters.values;
  // Only the resized div lays out its lines again: "deep" in its untouched blocks is left alone.
  EXPECT_EQ(counts[kLayoutStatTextNodes], 1);
  EXPECT_EQ(counts[kLayoutStatTextCharacters], 4);
  EXPECT_EQ(counts[kLayoutStatWidthChanges], 1);  // only the div whose width changed
  EXPECT_EQ(counts[kLayoutStatFirstLayouts], 0);
  EXPECT_EQ(counts[kLayoutStatBlocksSizeChanged] + counts[kLayoutStatBlocksSizeUnchanged],
            counts[kLayoutStatNodes] - counts[kLayoutStatTextNodes]);
  EXPECT_EQ(counts[kLayoutStatDepth], 0);
  EXPECT_GE(counts[kLayoutStatMaxDepth], 4);  // view, html, body, the outer div
  const std::string events = trace.Finish();
  EXPECT_NE(events.find("\"ph\":\"B\""), std::string::npos) << events;
  EXPECT_NE(events.find("\"textNodes\":1"), std::string::npos) << events;
  EXPECT_NE(events.find("\"widthChanges\":1"), std::string::npos) << events;
  // With the category off again the record is dropped at the next layout.
  Run("document.getElementById('a').style.width = '60px'");
  Update();
  EXPECT_EQ(view_->layout_statistics(), nullptr);
}

}  // namespace
}  // namespace engine
