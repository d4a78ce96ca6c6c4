// Which scrollbars a frame view keeps for its modes, its contents size and its frame size, where
// they sit, the corner between them, and the scroll range they span: a view of 800 x 600 whose
// contents size the tests set directly (its document has no layout tree).

#include <cmath>
#include <memory>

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

}  // namespace
}  // namespace engine
