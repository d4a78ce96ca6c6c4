/*
 * Tests the view tree by its visible effects: counters of layouts and deletions, pixels read back
 * from a bitmap, and a log of the presses each view was offered. The tests without a window build
 * their trees around a root on the stack; the last one puts a tree into a widget to check screen
 * bounds and focus. Counters and logs are declared before the views that write to them, because
 * the views still use them while they are destroyed or pressed.
 */
#include "runtime_base/ui/views/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx2d/bitmap.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/ui/views/test/widget_test_support.h"
#include "runtime_base/ui/views/window_focus_keeper.h"

namespace runtime_base {
namespace {

// Counts its destructions and layouts into the test's counters.
class CountingView : public View {
 public:
  CountingView(int* deleted, int* layouts) : deleted_(deleted), layouts_(layouts) {}
  ~CountingView() override { ++*deleted_; }
  void Layout() override {
    // Counts each run, whether SetBoundsRect or LayoutIfNeeded started it.
    ++*layouts_;
    // A simple layout: every child fills the view, less a 5-unit inset.
    for (View* child : children()) child->SetBoundsRect({5, 5, width() - 10, height() - 10});
  }

 private:
  int* deleted_;
  int* layouts_;
};

TEST(ViewTest, ParentsOwnTheirChildrenUnlessOwnedByClient) {
  int deleted = 0, layouts = 0;
  auto* owned = new CountingView(&deleted, &layouts);
  // On the stack, so the parent must not delete it; it is declared outside the block below to
  // outlive the parent.
  CountingView kept(&deleted, &layouts);
  kept.set_owned_by_client();
  auto* removed = new CountingView(&deleted, &layouts);
  {
    View parent;
    parent.AddChildView(owned);
    parent.AddChildView(&kept);
    parent.AddChildView(removed);
    ASSERT_EQ(parent.children().size(), 3u);
    EXPECT_EQ(kept.parent(), &parent);
    EXPECT_TRUE(parent.Contains(&kept));
    // Removal hands the view back undeleted, which is why the test deletes it itself further down.
    parent.RemoveChildView(removed);
    EXPECT_EQ(removed->parent(), nullptr);
    EXPECT_EQ(parent.children().size(), 2u);
    // A view cannot become its own descendant.
    owned->AddChildView(&parent);
    // `parent` already holds `owned`, so the add was refused and `parent` is still a root.
    EXPECT_EQ(parent.parent(), nullptr);
  }
  EXPECT_EQ(deleted, 1);  // only `owned`
  // The dying parent cleared the link, so `kept` does not point at a destroyed view.
  EXPECT_EQ(kept.parent(), nullptr);
  delete removed;
  // `kept` is still alive here, so the count is 2 and not 3.
  EXPECT_EQ(deleted, 2);
}

TEST(ViewTest, MovingAChildAndDeletingAChildKeepTheTreeConsistent) {
  View first, second;
  auto* child = new View;
  first.AddChildView(child);
  // Adding the child to a second parent takes it out of the first one's list.
  second.AddChildView(child);
  EXPECT_TRUE(first.children().empty());
  EXPECT_EQ(child->parent(), &second);
  // The destructor unlinks the child from `second`, which would otherwise delete it again at the
  // end of the test.
  delete child;
  EXPECT_TRUE(second.children().empty());
  auto* front = new View;
  second.AddChildView(new View);
  second.AddChildViewAt(front, 0);
  EXPECT_EQ(second.children().front(), front);
}

TEST(ViewTest, LayoutRunsWhenTheSizeChangesOrWhenInvalidated) {
  int deleted = 0, layouts = 0;
  CountingView parent(&deleted, &layouts);
  parent.set_owned_by_client();
  auto* child = new View;
  parent.AddChildView(child);
  parent.SetBoundsRect({0, 0, 100, 80});
  EXPECT_EQ(layouts, 1);
  // 100 x 80 less an inset of 5 on each side is 90 x 70.
  EXPECT_EQ(child->bounds(), (UiRect{5, 5, 90, 70}));
  parent.SetBoundsRect({20, 30, 100, 80});  // a move only
  EXPECT_EQ(layouts, 1);
  // The resize already laid out and cleared the mark, so nothing runs here.
  parent.LayoutIfNeeded();
  EXPECT_EQ(layouts, 1);
  // The mark climbs from the child to the parent, so a layout started at the parent runs again.
  child->InvalidateLayout();
  EXPECT_TRUE(parent.needs_layout());
  parent.LayoutIfNeeded();
  EXPECT_EQ(layouts, 2);
  EXPECT_FALSE(parent.needs_layout());
}

TEST(ViewTest, PaintingDrawsBackgroundsClippedAndSkipsHiddenViews) {
  View root;
  root.SetBoundsRect({0, 0, 40, 30});
  root.SetSolidBackground(0xFFFF0000);
  auto* child = new View;
  child->SetBoundsRect({10, 10, 50, 50});  // overflows the root: clipped
  child->SetSolidBackground(0xFF0000FF);
  root.AddChildView(child);
  auto* grandchild = new View;
  // In root coordinates this covers 15 to 19 on both axes, so the pixel 16,16 read below lies in
  // it.
  grandchild->SetBoundsRect({5, 5, 5, 5});
  grandchild->SetSolidBackground(0x8000FF00);  // half-transparent green over blue
  child->AddChildView(grandchild);
  auto* hidden = new View;
  hidden->SetBoundsRect({0, 0, 5, 5});
  hidden->SetSolidBackground(0xFFFFFFFF);
  hidden->SetVisible(false);
  root.AddChildView(hidden);

  gfx2d::Bitmap bitmap;
  // Larger than the 40 x 30 root, so that pixels beyond its edges can be read; erased to 0, they
  // show whether anything was drawn there.
  ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(60, 60)));
  bitmap.EraseColor(0);
  {
    gfx2d::RasterCanvas canvas(&bitmap);
    root.Paint(&canvas);
  }
  // The hidden white view covers this corner too, so red shows that it was skipped.
  EXPECT_EQ(bitmap.GetColor(0, 0), 0xFFFF0000u);
  // The last pixel inside the root; unclipped, the child would reach to 59 on both axes.
  EXPECT_EQ(bitmap.GetColor(39, 29), 0xFF0000FFu);
  EXPECT_EQ(bitmap.GetColor(40, 20), 0u);  // outside the root
  EXPECT_EQ(bitmap.GetColor(20, 29), 0xFF0000FFu);
  EXPECT_EQ(bitmap.GetColor(20, 30), 0u);
  // Alpha 0x80 is 128 of 255: green comes to about 128, and blue keeps 255 x 127 / 255 = 127. The
  // tolerance of 2 leaves room for rounding.
  const uint32_t mixed = bitmap.GetColor(16, 16);
  EXPECT_EQ(mixed >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 0x80, 2);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 0x7F, 2);
  root.ClearBackground();
  EXPECT_FALSE(root.has_background());
}

// Records the presses it is offered, in its own coordinates, and takes them when asked to.
class PressedView : public View {
 public:
  PressedView(const char* name, bool takes, std::vector<std::string>* log)
      : name_(name), takes_(takes), log_(log) {}
  // Logs before answering, so refused presses show up too, in the order of the offers.
  bool OnMousePressed(const UiPoint& point) override {
    log_->push_back(std::string(name_) + "@" + std::to_string(point.x) + "," +
                    std::to_string(point.y));
    return takes_;
  }

 private:
  const char* name_;
  bool takes_;
  std::vector<std::string>* log_;
};

TEST(ViewTest, APressGoesToTheTopmostViewUnderItThenUpToItsParents) {
  std::vector<std::string> log;
  PressedView root("root", /*takes=*/true, &log);
  root.SetBoundsRect({0, 0, 200, 100});
  auto* bar = new PressedView("bar", false, &log);
  bar->SetBoundsRect({0, 0, 200, 20});
  auto* button = new PressedView("button", false, &log);
  button->SetBoundsRect({40, 0, 40, 20});
  bar->AddChildView(button);
  root.AddChildView(bar);
  // A later sibling over the bar's right end, and a hidden one over everything.
  auto* over = new PressedView("over", true, &log);
  over->SetBoundsRect({150, 0, 50, 100});
  root.AddChildView(over);
  auto* hidden = new PressedView("hidden", true, &log);
  // Added last, this view would be asked first if it were visible.
  hidden->SetBoundsRect({0, 0, 200, 100});
  hidden->SetVisible(false);
  root.AddChildView(hidden);

  struct Case {
    UiPoint point;
    bool taken;
    std::vector<std::string> offered;
  };
  // The first point falls on the button at 40,0, which refuses, as does the bar, so the press
  // climbs to the root. At 160,10 the later sibling takes the press and the root is not asked.
  // 200,10 is just past the root's right edge and reaches no view.
  const Case kCases[] = {
      {{50, 10}, true, {"button@10,10", "bar@50,10", "root@50,10"}},
      {{10, 10}, true, {"bar@10,10", "root@10,10"}},
      {{160, 10}, true, {"over@10,10"}},
      {{10, 50}, true, {"root@10,50"}},
      {{200, 10}, false, {}},
      {{-1, 10}, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    log.clear();
    EXPECT_EQ(root.DeliverMousePress(c.point), c.taken);
    EXPECT_EQ(log, c.offered);
  }
  EXPECT_EQ(root.GetEventHandlerForPoint({50, 10}), button);
  EXPECT_EQ(button->ConvertPointFromRoot({50, 10}), (UiPoint{10, 10}));
  // A view that targets no events leaves its place, and its children's, to its parent.
  bar->set_targets_events(false);
  // The button lies below the bar in the tree, so it is passed over together with the bar.
  EXPECT_EQ(root.GetEventHandlerForPoint({50, 10}), &root);
  log.clear();
  EXPECT_EQ(root.DeliverMousePressTo({50, 10}), &root);
  EXPECT_EQ(log, std::vector<std::string>{"root@50,10"});
  root.SetVisible(false);
  EXPECT_EQ(root.GetEventHandlerForPoint({50, 10}), nullptr);
}

class ViewInWidgetTest : public test::WidgetTestBase {};

TEST_F(ViewInWidgetTest, ViewsKnowTheirWidgetScreenBoundsAndFocus) {
  // Declared before the widget, so that it still exists when the widget closes and calls it.
  test::TestDelegate delegate;
  auto* contents = new View;
  auto* child = new View;
  child->SetBoundsRect({10, 20, 30, 40});
  contents->AddChildView(child);
  delegate.contents = contents;
  auto widget = test::MakeWidget(&delegate, {100, 100, 400, 300});
  EXPECT_EQ(child->GetWidget(), widget.get());
  EXPECT_EQ(child->GetWindowFocusKeeper(), widget->GetWindowFocusKeeper());
  const UiRect client = widget->GetClientAreaBoundsInScreen();
  // The frame takes 8 on the left and 31 on top, and in all 16 of the width and 39 of the height.
  EXPECT_EQ(client, (UiRect{108, 131, 384, 261}));
  EXPECT_EQ(child->GetBoundsInScreen(), (UiRect{118, 151, 30, 40}));
  View outside;
  EXPECT_EQ(outside.GetWidget(), nullptr);
  EXPECT_EQ(outside.GetWindowFocusKeeper(), nullptr);

  widget->GetWindowFocusKeeper()->SetFocusedView(child);
  // Deletes the focused view while it is still in the tree; the focus keeper must let go of it.
  delete child;
  EXPECT_EQ(widget->GetWindowFocusKeeper()->GetFocusedView(), nullptr);
}

}  // namespace
}  // namespace runtime_base
