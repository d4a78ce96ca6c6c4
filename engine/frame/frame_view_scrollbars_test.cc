// Which scrollbars a frame view keeps for its modes, its contents size and its frame size, where
// they sit, the corner between them, and the scroll range they span: a view of 800 x 600 whose
// contents size the tests set directly (its document has no layout tree).

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/frame_view.h"
#include "engine/frame/page_client.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class RecordingClient final : public PageClient {
 public:
  void ScrollOffsetChanged(InProcessFrame*) override { ++scroll_notices; }
  int scroll_notices = 0;
};

class FrameViewScrollbarsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    view_ = FrameView::Create(frame_, {800, 600});
    view_->set_page_client(&client_);
  }
  void TearDown() override {
    view_.reset();
    FrameRuntimeSwitches::Current().overlay_scrollbars = false;
    FrameTest::TearDown();
  }
  bool HasHorizontal() const { return view_->HorizontalScrollbar() != nullptr; }
  bool HasVertical() const { return view_->VerticalScrollbar() != nullptr; }

  RecordingClient client_;
  InProcessFrame* frame_ = nullptr;
  std::unique_ptr<FrameView> view_;
};

// Automatic modes follow the contents, each scrollbar taking room the other may then need; a
// mode that is not automatic decides alone.
TEST_F(FrameViewScrollbarsTest, ModesAndContentsDecideWhichScrollbarsExist) {
  struct Case {
    const char* name;
    int32_t horizontal_mode;
    int32_t vertical_mode;
    ViewSize contents;
    bool horizontal;
    bool vertical;
  };
  const Case cases[] = {
      {"small contents", 0, 0, {100, 100}, false, false},
      {"always on keeps a scrollbar for small contents", 0, 2, {100, 100}, false, true},
      {"always off never has one", 1, 1, {3000, 3000}, false, false},
      {"tall", 0, 0, {700, 2000}, false, true},
      {"wide", 0, 0, {2000, 500}, true, false},
      // The vertical scrollbar leaves 785 px, too little for 790: both come.
      {"tall and a little too wide", 0, 0, {790, 2000}, true, true},
      // Contents exactly the frame size need none on the first pass.
      {"exactly the frame", 0, 0, {800, 600}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_->SetContentsSize({0, 0});
    view_->SetScrollbarModes(c.horizontal_mode, c.vertical_mode);
    view_->SetContentsSize(c.contents);
    EXPECT_EQ(HasHorizontal(), c.horizontal);
    EXPECT_EQ(HasVertical(), c.vertical);
  }
}

TEST_F(FrameViewScrollbarsTest, ContentsShrinkingToTheFrameSizeDropBothScrollbars) {
  view_->SetContentsSize({790, 2000});
  ASSERT_TRUE(HasHorizontal() && HasVertical());
  // Without the scrollbars the contents fit exactly: the first pass drops both, though with them
  // present the visible size is smaller than the contents.
  view_->SetContentsSize({800, 600});
  EXPECT_FALSE(HasHorizontal());
  EXPECT_FALSE(HasVertical());
  EXPECT_EQ(view_->VisibleContentSize(), (ViewSize{800, 600}));
}

TEST_F(FrameViewScrollbarsTest, ALockedModeIgnoresLaterChanges) {
  view_->SetScrollbarModes(1, 2, /*horizontal_lock=*/true, /*vertical_lock=*/false);
  view_->SetScrollbarModes(0, 0);
  EXPECT_EQ(view_->horizontal_scrollbar_mode(), 1);
  EXPECT_EQ(view_->vertical_scrollbar_mode(), 0);
  view_->SetContentsSize({3000, 3000});
  EXPECT_FALSE(HasHorizontal());
  EXPECT_TRUE(HasVertical());
}

TEST_F(FrameViewScrollbarsTest, OverlayScrollbarsTakeNoRoomAndSettleInOnePass) {
  FrameRuntimeSwitches::Current().overlay_scrollbars = true;
  const int32_t size_changes = view_->layout_size_change_count();
  // A regular vertical scrollbar would leave 785 px and bring a horizontal one for 790.
  view_->SetContentsSize({790, 2000});
  EXPECT_FALSE(HasHorizontal());
  ASSERT_TRUE(HasVertical());
  EXPECT_TRUE(view_->HasOverlayScrollbars());
  EXPECT_EQ(view_->VisibleContentSize(), (ViewSize{800, 600}));
  // The contents keep their room: the layout size's dependants hear nothing.
  EXPECT_EQ(view_->layout_size_change_count(), size_changes);
  // The frame-size shortcut does not apply: contents one pixel taller than the frame keep it.
  view_->SetContentsSize({800, 601});
  EXPECT_TRUE(HasVertical());
  EXPECT_EQ(view_->ScrollCornerRect(), IntRect());
}

TEST_F(FrameViewScrollbarsTest, ScrollbarsSitAlongTheEdgesWithTheCornerBetweenThem) {
  view_->SetContentsSize({700, 2000});
  ASSERT_TRUE(HasVertical());
  EXPECT_EQ(view_->VerticalScrollbar()->frame_rect(), (IntRect{785, 0, 15, 600}));
  EXPECT_EQ(view_->VerticalScrollbar()->visible_size(), 600);
  EXPECT_EQ(view_->VerticalScrollbar()->total_size(), 2000);
  // One scrollbar spans the frame: no corner.
  EXPECT_EQ(view_->ScrollCornerRect(), IntRect());
  EXPECT_FALSE(view_->HasScrollCorner());

  view_->SetContentsSize({2000, 2000});
  ASSERT_TRUE(HasHorizontal());
  EXPECT_EQ(view_->HorizontalScrollbar()->frame_rect(), (IntRect{0, 585, 785, 15}));
  EXPECT_EQ(view_->VerticalScrollbar()->frame_rect(), (IntRect{785, 0, 15, 585}));
  EXPECT_EQ(view_->ScrollCornerRect(), (IntRect{785, 585, 15, 15}));
  EXPECT_TRUE(view_->HasScrollCorner());

  struct Case {
    IntPoint point;
    Scrollbar* scrollbar;
    bool in_corner;
  };
  Scrollbar* horizontal = view_->HorizontalScrollbar();
  Scrollbar* vertical = view_->VerticalScrollbar();
  const Case cases[] = {
      {{785, 0}, vertical, false},      // the left and top edges are inside
      {{784, 100}, nullptr, false},     // just left of it
      {{0, 585}, horizontal, false},    // the horizontal one's corner
      {{784, 599}, horizontal, false},  // its last pixel
      {{785, 585}, nullptr, true},      // the corner belongs to neither
      {{799, 599}, nullptr, true},      // the corner's last pixel
      {{800, 599}, nullptr, false},     // the right edge is outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(view_->ScrollbarAtPoint(c.point), c.scrollbar);
    EXPECT_EQ(view_->IsPointInScrollCorner(c.point), c.in_corner);
  }
}

TEST_F(FrameViewScrollbarsTest, TheScrollRangeFollowsTheContentsAndAClampIsQuiet) {
  view_->SetContentsSize({700, 2000});
  EXPECT_EQ(view_->MinimumScrollPosition(), (IntPoint{0, 0}));
  EXPECT_EQ(view_->MaximumScrollPosition(), (IntPoint{0, 1400}));
  EXPECT_EQ(view_->MaximumScrollExtent(ScrollbarOrientation::kVertical), 1400);
  EXPECT_EQ(view_->MaximumScrollExtent(ScrollbarOrientation::kHorizontal), 0);

  view_->SetScrollOffset(50, 5000, ViewScrollType::kUser);
  EXPECT_EQ(view_->scroll_offset_x(), 0);
  EXPECT_EQ(view_->scroll_offset_y(), 1400);
  EXPECT_EQ(client_.scroll_notices, 1);
  EXPECT_EQ(view_->VerticalScrollbar()->current_position(), 1400);

  // Shorter contents pull the offset back into range without telling the page client.
  view_->SetContentsSize({700, 1000});
  EXPECT_EQ(view_->scroll_offset_y(), 400);
  EXPECT_EQ(client_.scroll_notices, 1);
  // NaN lands at the start of the range.
  view_->SetScrollOffset(0, std::nanf(""));
  EXPECT_EQ(view_->scroll_offset_y(), 0);
}

TEST_F(FrameViewScrollbarsTest, UserScrollingAndScrollableStateFollowTheModes) {
  view_->SetContentsSize({700, 2000});
  EXPECT_EQ(view_->ScrollableState(), 0);
  EXPECT_TRUE(view_->IsScrollable());
  view_->SetScrollbarModes(1, 1);
  EXPECT_FALSE(view_->UserScrollable(ScrollbarOrientation::kVertical));
  EXPECT_FALSE(HasVertical());
  view_->SetScrollbarModes(0, 0);
  EXPECT_TRUE(view_->UserScrollable(ScrollbarOrientation::kVertical));
  view_->SetContentsSize({100, 100});
  EXPECT_EQ(view_->ScrollableState(), 1);
}

// What a scrollable area hears of the scrollbars given to it and taken from it, in order.
class NoticeArea final : public ScrollableArea {
 public:
  void DidAddScrollbar(Scrollbar&, ScrollbarOrientation orientation) override {
    notices.push_back(orientation == ScrollbarOrientation::kHorizontal ? "add h" : "add v");
  }
  void WillRemoveScrollbar(Scrollbar& bar, ScrollbarOrientation orientation) override {
    // The scrollbar is still the view's child widget while the area hears of its removal.
    notices.push_back(
        std::string(orientation == ScrollbarOrientation::kHorizontal ? "remove h" : "remove v") +
        (bar.parent_view() != nullptr ? " (parented)" : ""));
  }
  void ScrollbarExistenceDidChange() override { notices.push_back("changed"); }
  std::vector<std::string> notices;
};

// The scrollbars part parents each scrollbar it makes to the view as a child widget, tells the
// owner of each arrival and departure, and disconnects a scrollbar it destroys.
TEST_F(FrameViewScrollbarsTest, TheScrollbarsPartParentsItsScrollbarsAndTellsItsOwner) {
  NoticeArea area;
  std::vector<std::string> expected;
  {
    ViewScrollbars bars(view_.get(), &area);
    bars.SetHasHorizontalScrollbar(true);
    bars.SetHasHorizontalScrollbar(true);  // already there: nothing
    bars.SetHasVerticalScrollbar(true);
    Scrollbar* horizontal = bars.HorizontalScrollbar();
    Scrollbar* vertical = bars.VerticalScrollbar();
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(bars.presence(),
              ViewScrollbars::kHorizontalPresent | ViewScrollbars::kVerticalPresent);
    EXPECT_EQ(horizontal->parent_view(), view_.get());
    EXPECT_EQ(horizontal->scrollable_area(), &area);
    EXPECT_EQ(horizontal->page_client(), &client_);
    // The view's own two and these two are its child widgets.
    const std::vector<Scrollbar*>& children = view_->child_scrollbars();
    EXPECT_NE(std::find(children.begin(), children.end(), horizontal), children.end());
    EXPECT_NE(std::find(children.begin(), children.end(), vertical), children.end());
    bars.SetHasHorizontalScrollbar(false);
    EXPECT_EQ(bars.HorizontalScrollbar(), nullptr);
    EXPECT_EQ(
        std::find(view_->child_scrollbars().begin(), view_->child_scrollbars().end(), horizontal),
        view_->child_scrollbars().end());
    expected = {"add h", "changed", "add v", "changed", "remove h (parented)", "changed"};
    EXPECT_EQ(area.notices, expected);
  }
  // Going, the part takes the remaining scrollbar away too.
  expected.push_back("remove v (parented)");
  EXPECT_EQ(area.notices, expected);
  EXPECT_TRUE(view_->child_scrollbars().empty());
}

TEST_F(FrameViewScrollbarsTest, TheViewsOwnScrollbarsAreChildWidgetsUntilDisposed) {
  view_->SetContentsSize({2000, 2000});
  ASSERT_TRUE(HasHorizontal() && HasVertical());
  EXPECT_EQ(view_->child_scrollbars().size(), 2u);
  EXPECT_EQ(view_->VerticalScrollbar()->parent_view(), view_.get());
  view_->SetContentsSize({100, 100});
  EXPECT_TRUE(view_->child_scrollbars().empty());
  view_->SetContentsSize({2000, 2000});
  view_->Dispose();
  EXPECT_FALSE(HasHorizontal() || HasVertical());
  EXPECT_TRUE(view_->child_scrollbars().empty());
}

// A child view is among its parent's scroll areas exactly while it can be scrolled.
TEST_F(FrameViewScrollbarsTest, AChildViewRegistersWithItsParentWhileItCanScroll) {
  std::unique_ptr<FrameView> child = FrameView::Create(NewFrame("https", "b.example"), {300, 200});
  child->SetParentView(view_.get());
  struct Step {
    const char* name;
    ViewSize contents;
    int32_t horizontal_mode;
    int32_t vertical_mode;
    bool registered;
  };
  const Step steps[] = {
      {"fits", {100, 100}, 0, 0, false},
      {"taller than the view", {300, 900}, 0, 0, true},
      {"fits again", {100, 100}, 0, 0, false},
      {"tall again", {300, 900}, 0, 0, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    child->SetScrollbarModes(step.horizontal_mode, step.vertical_mode);
    child->SetContentsSize(step.contents);
    child->RegisterScrollableWithParent();
    EXPECT_EQ(view_->HasScrollArea(child->scroll_area()), step.registered);
  }
  // A view without a parent registers nowhere.
  view_->RegisterScrollableWithParent();
  child->SetParentView(nullptr);
  EXPECT_FALSE(view_->HasScrollArea(child->scroll_area()));
}

// The embedder's tick marks stand for every kind while it has set some; without them a kind asks
// the document's markers (none here: no marker record is installed).
TEST_F(FrameViewScrollbarsTest, TickmarksAreTheEmbeddersFirst) {
  std::vector<IntRect> out = {{1, 1, 1, 1}};
  view_->GetTickmarks(&out, FrameView::kTickmarksFromEmbedder);
  EXPECT_TRUE(out.empty());
  view_->SetTickmarks({{0, 100, 50, 20}, {0, 900, 50, 20}});
  view_->GetTickmarks(&out, FrameView::kTickmarksFromEmbedder);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].y, 900);
  view_->GetTickmarks(&out, FrameView::kTickmarksOfTextMatches);
  ASSERT_EQ(out.size(), 2u);
  view_->SetTickmarks({});
  view_->GetTickmarks(&out, FrameView::kTickmarksOfTextMatches);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace engine
