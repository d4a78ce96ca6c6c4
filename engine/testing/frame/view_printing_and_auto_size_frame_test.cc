// A laid-out page printed on pages of a given size (widened for a document wider than the page,
// up to the shrink factor), a view that sizes itself to its document between a minimum and a
// maximum size, and what the view tells and answers of its page's viewport.

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_auto_sizer.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/page_client.h"
#include "engine/layout/layout_view.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class ViewPrintingFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    ShowPage(markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  // Lets the page go, so that the next Load starts with a new frame.
  void Unload() {
    view_.reset();
    frame_->document()->TearDown();
    frame_ = nullptr;
  }
  LayoutView& Root() { return *static_cast<LayoutView*>(frame_->document()->layout_view()); }
  int32_t RootWidth() { return Root().FrameRect().width().ToInt(); }
  int32_t RootHeight() { return Root().FrameRect().height().ToInt(); }
};

std::string BlockOfWidth(int32_t width) {
  return "<!doctype html><style>body { margin: 0 }</style><div style='width: " +
         std::to_string(width) + "px; height: 50px'></div>";
}

TEST_F(ViewPrintingFrameTest, ANarrowDocumentIsLaidOutOnceAtThePageSize) {
  Load(BlockOfWidth(100));
  const int32_t layouts = view_->layout_count();
  frame_->SetPrinting(true, {600, 800}, {600, 800}, 2);
  EXPECT_EQ(view_->layout_count(), layouts + 1);
  EXPECT_EQ(RootWidth(), 600);
  EXPECT_EQ(RootHeight(), 800);
  EXPECT_EQ(Root().page_logical_height().ToInt(), 800);
  // Printing ends: the document follows the view again.
  frame_->SetPrinting(false, {}, {}, 0);
  EXPECT_EQ(RootWidth(), 800);
  EXPECT_EQ(Root().page_logical_height().ToInt(), 0);
}

TEST_F(ViewPrintingFrameTest, AWideDocumentIsLaidOutOnAPageWidenedUpToTheShrinkFactor) {
  struct Case {
    const char* name;
    int32_t document_width;
    float reference_width, reference_height, shrink;
    int32_t width, height;
  } cases[] = {
      // A factor of 1 keeps the page, and what reaches past it is cut off.
      {"factor 1", 1000, 600, 800, 1, 600, 800},
      // Widened no further than the document, of the page's shape.
      {"factor 2", 1000, 600, 800, 2, 1000, 1333},
      {"factor 1.5", 1000, 600, 800, 1.5f, 900, 1200},
      // The reference page gives the shape: 1000 wide and twice as high.
      {"reference shape", 1000, 300, 600, 2, 1000, 2000},
      // A factor below 1 would lay the document out narrower than the page: it counts as 1.
      {"factor below 1", 1000, 600, 800, 0.5f, 600, 800},
      {"factor NaN", 1000, 600, 800, std::numeric_limits<float>::quiet_NaN(), 600, 800},
      // A reference page without a size takes the page's shape.
      {"empty reference", 1000, 0, 0, 2, 1000, 1333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(BlockOfWidth(c.document_width));
    frame_->SetPrinting(true, {600, 800}, {c.reference_width, c.reference_height}, c.shrink);
    EXPECT_EQ(RootWidth(), c.width);
    EXPECT_EQ(RootHeight(), c.height);
    // The root's overflow stops at the widened page's width.
    EXPECT_EQ(Root().ScrollableOverflowRect().MaxX().ToInt(), c.width);
    frame_->SetPrinting(false, {}, {}, 0);
    EXPECT_EQ(RootWidth(), 800);
    Unload();
  }
}

TEST_F(ViewPrintingFrameTest, APageWithoutAUsableSizeKeepsTheScreenLayout) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float width, height;
  } cases[] = {{0, 800}, {600, 0}, {-600, 800}, {nan, 800}, {600, inf}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Load(BlockOfWidth(100));
    frame_->SetPrinting(true, {c.width, c.height}, {600, 800}, 2);
    EXPECT_EQ(frame_->printing_state(), 1);
    EXPECT_EQ(RootWidth(), 800);
    EXPECT_EQ(Root().page_logical_height().ToInt(), 0);
    frame_->SetPrinting(false, {}, {}, 0);
    Unload();
  }
}

TEST_F(ViewPrintingFrameTest, PrintedPagesBreakWhereTheDocumentAsks) {
  Load(
      "<!doctype html><style>body { margin: 0 } div { height: 10px }</style>"
      "<div style='height:30px'></div>"
      "<div><div style='break-after:page'></div></div>"
      "<div id=second></div>"
      "<div style='height:80px'></div>"
      "<div id=third style='margin-top:30px'></div>"
      "<div style='height:85px'></div>"
      "<div id=scroller style='overflow:auto; height:20px'></div>");
  const auto top = [this](const char* id) {
    return frame_->document()
        ->GetElementById(InternedString(id))
        ->AbsoluteBoundingBox()
        .y()
        .ToInt();
  };
  frame_->SetPrinting(true, {600, 100}, {600, 100}, 2);
  ASSERT_EQ(Root().page_logical_height().ToInt(), 100);
  // The break after the last child of a block starts the second page; a margin that reaches
  // past the end of the second page ends there; printed, a scroller shows all its content and
  // breaks like any block.
  EXPECT_EQ(top("second"), 100);
  EXPECT_EQ(top("third"), 200);
  EXPECT_EQ(top("scroller"), 295);
  frame_->SetPrinting(false, {}, {}, 0);
  EXPECT_EQ(top("second"), 40);
  EXPECT_EQ(top("third"), 160);
}

class ViewAutoSizeFrameTest : public ViewPrintingFrameTest {
 protected:
  void LoadAutoSized(int32_t width, int32_t height) {
    Load("<!doctype html><style>body { margin: 0 }</style><div style='width: " +
         std::to_string(width) + "px; height: " + std::to_string(height) + "px'></div>");
    view_->EnableAutoSize({100, 50}, {400, 300});
    view_->RunFullLifecycle();
  }
};

TEST_F(ViewAutoSizeFrameTest, TheViewTakesItsDocumentsSizeWithinTheLimits) {
  struct Case {
    const char* name;
    int32_t content_width, content_height;
    ViewSize size;
    int32_t horizontal_mode, vertical_mode;
  } cases[] = {
      {"within", 150, 120, {150, 120}, 1, 1},
      // Smaller than the minimum: the minimum, and no scrollbars.
      {"below the minimum", 20, 10, {100, 50}, 1, 1},
      // Wider than the maximum: a horizontal scrollbar, whose thickness the height takes.
      {"too wide", 600, 100, {400, 115}, 2, 1},
      // Taller than the maximum: a vertical scrollbar, whose thickness the width takes.
      {"too tall", 150, 500, {165, 300}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadAutoSized(c.content_width, c.content_height);
    EXPECT_EQ(view_->size(), c.size);
    EXPECT_EQ(view_->layout_size(), c.size);
    EXPECT_EQ(view_->horizontal_scrollbar_mode(), c.horizontal_mode);
    EXPECT_EQ(view_->vertical_scrollbar_mode(), c.vertical_mode);
    EXPECT_TRUE(view_->horizontal_mode_locked());
    EXPECT_TRUE(view_->vertical_mode_locked());
    ASSERT_NE(view_->auto_sizer(), nullptr);
    EXPECT_TRUE(view_->auto_sizer()->sized_once());
    Unload();
  }
}

// After its first run the view never shrinks while its document loads (the document may be
// caught half-built), though it still grows.
TEST_F(ViewAutoSizeFrameTest, TheViewDoesNotShrinkWhileItsDocumentLoads) {
  LoadAutoSized(150, 120);
  ASSERT_EQ(view_->size(), (ViewSize{150, 120}));
  // An open document loads again until it is closed.
  Run("document.open(); document.write(\"<style>body { margin: 0 }</style>"
      "<div style='width: 150px; height: 200px'></div>\")");
  ASSERT_LT(frame_->document()->load_event_progress(), 2);
  view_->RunFullLifecycle();
  EXPECT_EQ(view_->size(), (ViewSize{150, 200}));
  Run("document.body.firstChild.style.height = '10px'");
  view_->RunFullLifecycle();
  EXPECT_EQ(view_->size(), (ViewSize{150, 200}));
  // A document that finished loading takes its smaller size.
  LoadAutoSized(150, 10);
  EXPECT_EQ(view_->size(), (ViewSize{150, 50}));
}

TEST_F(ViewAutoSizeFrameTest, SizesThatCannotHoldAViewAreMadeSound) {
  Load(
      "<!doctype html><style>body { margin: 0 }</style>"
      "<div style='width: 150px; height: 120px'></div>");
  // A maximum below the minimum is raised to it: the view is the minimum, cut in height.
  view_->EnableAutoSize({200, 100}, {100, 50});
  view_->RunFullLifecycle();
  EXPECT_EQ(view_->auto_sizer()->maximum_size(), (ViewSize{200, 100}));
  EXPECT_EQ(view_->size(), (ViewSize{200, 100}));
  EXPECT_EQ(view_->vertical_scrollbar_mode(), 2);
  // Negative sizes count as 0: the document is cut to no width, and the horizontal scrollbar
  // that needs takes its thickness from the height.
  view_->EnableAutoSize({-5, -5}, {-10, 300});
  EXPECT_EQ(view_->auto_sizer()->minimum_size(), (ViewSize{0, 0}));
  EXPECT_EQ(view_->auto_sizer()->maximum_size(), (ViewSize{0, 300}));
  view_->RunFullLifecycle();
  EXPECT_EQ(view_->size(), (ViewSize{0, 135}));
  EXPECT_EQ(view_->horizontal_scrollbar_mode(), 2);
}

TEST_F(ViewAutoSizeFrameTest, EnablingWithTheSameSizesKeepsTheRecordsState) {
  LoadAutoSized(150, 120);
  const FrameAutoSizer* record = view_->auto_sizer();
  const uint16_t state = record->state();
  EXPECT_NE(state, 0);
  view_->EnableAutoSize({100, 50}, {400, 300});
  EXPECT_EQ(view_->auto_sizer(), record);
  EXPECT_EQ(record->state(), state);
  // New sizes start again.
  view_->EnableAutoSize({100, 50}, {400, 200});
  EXPECT_EQ(record->state(), 0);
  EXPECT_EQ(record->maximum_size(), (ViewSize{400, 200}));
}

TEST_F(ViewAutoSizeFrameTest, DisablingLeavesBothModesAutomaticAndUnlocked) {
  // Without a record, nothing changes.
  Load(BlockOfWidth(100));
  view_->SetScrollbarModes(2, 1, true, false);
  view_->DisableAutoSize();
  EXPECT_EQ(view_->horizontal_scrollbar_mode(), 2);
  EXPECT_EQ(view_->vertical_scrollbar_mode(), 1);
  EXPECT_TRUE(view_->horizontal_mode_locked());
  EXPECT_TRUE(view_->layout_size_follows_frame_size());
  Unload();

  LoadAutoSized(600, 500);
  ASSERT_EQ(view_->horizontal_scrollbar_mode(), 2);
  view_->DisableAutoSize();
  EXPECT_EQ(view_->auto_sizer(), nullptr);
  EXPECT_EQ(view_->horizontal_scrollbar_mode(), 0);
  EXPECT_EQ(view_->vertical_scrollbar_mode(), 0);
  EXPECT_FALSE(view_->horizontal_mode_locked());
  EXPECT_FALSE(view_->vertical_mode_locked());
  EXPECT_FALSE(view_->layout_size_follows_frame_size());
  // The view keeps the size it had; later layouts leave it alone.
  view_->RunFullLifecycle();
  EXPECT_EQ(view_->size(), (ViewSize{400, 300}));
}

class ViewPageLookupsFrameTest : public ViewPrintingFrameTest {};

TEST_F(ViewPageLookupsFrameTest, TheViewportScrollsAsItsScrollingElementsStyleSays) {
  struct Case {
    const char* name;
    const char* markup;
    int32_t behavior;
  } cases[] = {
      {"plain", "<!doctype html><body>x", FrameView::kViewportScrollInstant},
      {"smooth root", "<!doctype html><style>html { scroll-behavior: smooth }</style><body>x",
       FrameView::kViewportScrollSmooth},
      // The root element scrolls the viewport: the body's style does not count...
      {"smooth body", "<!doctype html><style>body { scroll-behavior: smooth }</style><body>x",
       FrameView::kViewportScrollInstant},
      // ... except in quirks mode, where the body is the scrolling element.
      {"quirks body", "<style>body { scroll-behavior: smooth }</style><body>x",
       FrameView::kViewportScrollSmooth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.markup);
    EXPECT_EQ(view_->ViewportScrollBehavior(), c.behavior);
    Unload();
  }
  // With the scrolling element switched off, the body's style decides.
  FrameRuntimeSwitches& switches = FrameRuntimeSwitches::Current();
  switches.viewport_scroll_behavior_from_scrolling_element = false;
  Load(cases[2].markup);
  const int32_t from_body = view_->ViewportScrollBehavior();
  switches.viewport_scroll_behavior_from_scrolling_element = true;
  EXPECT_EQ(from_body, FrameView::kViewportScrollSmooth);
}

class ScrollNoticeClient final : public PageClient {
 public:
  void ScrollOffsetChanged(InProcessFrame*) override { ++scroll_notices; }
  void MainFrameScrolled() override { ++main_frame_scrolls; }
  int scroll_notices = 0;
  int main_frame_scrolls = 0;
};

TEST_F(ViewPageLookupsFrameTest, SavingTheScrollPositionTellsThePageClient) {
  Load(BlockOfWidth(100));
  view_->SaveScrollPositionAndNotify();  // nobody to tell
  ScrollNoticeClient client;
  view_->set_page_client(&client);
  view_->SaveScrollPositionAndNotify();
  EXPECT_EQ(client.scroll_notices, 1);
  EXPECT_EQ(client.main_frame_scrolls, 1);
  view_->set_page_client(nullptr);
}

TEST_F(ViewPageLookupsFrameTest, TrackedInvalidationsListWhatEachWalkRepainted) {
  Load("<!doctype html><div id=a style='width: 10px; height: 10px'></div>");
  EXPECT_EQ(view_->CollectTrackedInvalidations(), nullptr);
  view_->SetTracksInvalidations(true);
  ASSERT_NE(view_->CollectTrackedInvalidations(), nullptr);
  EXPECT_TRUE(view_->CollectTrackedInvalidations()->empty());
  // A style change and a new height repaint the box and what its layout moved.
  Run("document.getElementById('a').style.backgroundColor = 'red';"
      "document.getElementById('a').style.height = '20px'");
  view_->RunFullLifecycle();
  std::unique_ptr<base::ValueList> list = view_->CollectTrackedInvalidations();
  ASSERT_NE(list, nullptr);
  ASSERT_FALSE(list->empty());
  for (size_t i = 0; i < list->size(); ++i) {
    const base::ValueDictionary* entry = nullptr;
    ASSERT_TRUE(list->LookupDictionaryAt(i, &entry));
    std::string object;
    std::string reason;
    EXPECT_TRUE(entry->LookupStringForKey(FrameView::kTrackedObjectKey, &object));
    EXPECT_TRUE(entry->LookupStringForKey(FrameView::kTrackedReasonKey, &reason));
    EXPECT_FALSE(object.empty());
    EXPECT_FALSE(reason.empty());
  }
  EXPECT_EQ(list->size(), view_->tracked_invalidations()->size());
  // A walk with nothing marked adds nothing.
  view_->RunFullLifecycle();
  EXPECT_EQ(view_->CollectTrackedInvalidations()->size(), list->size());
  view_->SetTracksInvalidations(false);
  EXPECT_EQ(view_->CollectTrackedInvalidations(), nullptr);
  EXPECT_EQ(view_->tracked_invalidations(), nullptr);
}

}  // namespace
}  // namespace engine
