#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

// An element owner as the frame sees it: its scrolling mode and the view it embeds.
class TestElementOwner : public FrameOwner {
 public:
  explicit TestElementOwner(int32_t scrolling_mode) : scrolling_mode_(scrolling_mode) {}
  bool IsElement() const override { return true; }
  Frame* ContentFrame() const override { return frame_; }
  bool SetContentFrame(Frame* frame) override {
    frame_ = frame;
    return true;
  }
  void ClearContentFrame() override { frame_ = nullptr; }
  int32_t ScrollingMode() const override { return scrolling_mode_; }
  FrameView* EmbeddedContentView() const override { return view_; }
  void SetEmbeddedContentView(FrameView* view) override { view_ = view; }

 private:
  int32_t scrolling_mode_;
  Frame* frame_ = nullptr;
  FrameView* view_ = nullptr;
};

class FrameViewConstructionTest : public FrameTest {
 protected:
  InProcessFrame* ChildOf(InProcessFrame* parent, FrameOwner* owner) {
    auto* child = MakeGarbageCollected<InProcessFrame>(isolate(), parent, nullptr, owner);
    kept_.emplace_back(child);
    child->Navigate("https://a.example/child", parent->document()->origin_ref());
    return child;
  }
  // An owner that outlives the frames made under it: they are detached first, at the end.
  TestElementOwner& NewOwner(int32_t scrolling_mode) {
    return *owners_.emplace_back(std::make_unique<TestElementOwner>(scrolling_mode));
  }
  void TearDown() override {
    for (auto& frame : kept_) frame->Detach();
    kept_.clear();
    owners_.clear();
    FrameTest::TearDown();
  }
  std::vector<GcRootHandle<InProcessFrame>> kept_;
  std::vector<std::unique_ptr<TestElementOwner>> owners_;
};

TEST_F(FrameViewConstructionTest, AnOwnerThatTurnsScrollingOffLeavesTheViewWithoutScrollbars) {
  InProcessFrame* main = NewFrame("https", "a.example");
  struct Case {
    int32_t owner_mode;
    int32_t expected_mode;
    bool can_have_scrollbars;
  } cases[] = {{0, 0, true}, {1, 1, false}, {2, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner_mode);
    TestElementOwner& owner = NewOwner(c.owner_mode);
    InProcessFrame* child = ChildOf(main, &owner);
    std::unique_ptr<FrameView> view = FrameView::Create(child);
    EXPECT_EQ(view->horizontal_scrollbar_mode(), c.expected_mode);
    EXPECT_EQ(view->vertical_scrollbar_mode(), c.expected_mode);
    EXPECT_EQ(view->can_have_scrollbars(), c.can_have_scrollbars);
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(view->base_background_color(), 0xFFFFFFFFu);
    child->Detach();
  }
}

// Allowing scrollbars again turns only the modes that were off back to automatic; a locked mode
// never moves.
TEST_F(FrameViewConstructionTest, AllowingScrollbarsAgainRestoresOnlyModesThatWereOff) {
  std::unique_ptr<FrameView> view = FrameView::Create(NewFrame("https", "a.example"));
  view->SetScrollbarModes(2, 1);
  view->SetCanHaveScrollbars(true);
  EXPECT_EQ(view->horizontal_scrollbar_mode(), 2);
  EXPECT_EQ(view->vertical_scrollbar_mode(), 0);
  view->SetCanHaveScrollbars(false);
  EXPECT_FALSE(view->can_have_scrollbars());
  EXPECT_EQ(view->horizontal_scrollbar_mode(), 1);
  EXPECT_EQ(view->vertical_scrollbar_mode(), 1);
  view->SetCanHaveScrollbars(true);
  EXPECT_TRUE(view->can_have_scrollbars());
  EXPECT_EQ(view->horizontal_scrollbar_mode(), 0);
  EXPECT_EQ(view->vertical_scrollbar_mode(), 0);

  // A locked mode stays through both, and through later calls that do not lock it.
  view->SetScrollbarModes(2, 0, /*horizontal_lock=*/true);
  view->SetCanHaveScrollbars(false);
  view->SetScrollbarModes(0, 2);
  EXPECT_EQ(view->horizontal_scrollbar_mode(), 2);
  EXPECT_EQ(view->vertical_scrollbar_mode(), 2);
}

TEST_F(FrameViewConstructionTest, AnInitialSizeRunsTheLayoutSizeHandlingOnlyWhenItDiffers) {
  InProcessFrame* main = NewFrame("https", "a.example");
  {
    std::unique_ptr<FrameView> view = FrameView::Create(main, ViewSize{0, 0});
    EXPECT_EQ(view->layout_size_change_count(), 0);
  }
  std::unique_ptr<FrameView> view = FrameView::Create(main, ViewSize{300, 200});
  EXPECT_EQ(view->layout_size_change_count(), 1);
  EXPECT_EQ(view->size(), (ViewSize{300, 200}));
  EXPECT_EQ(view->layout_size(), (ViewSize{300, 200}));
}

TEST_F(FrameViewConstructionTest, DisposingClearsOnlyAnOwnerThatEmbedsThisView) {
  InProcessFrame* main = NewFrame("https", "a.example");
  TestElementOwner& owner = NewOwner(0);
  InProcessFrame* child = ChildOf(main, &owner);
  std::unique_ptr<FrameView> first = FrameView::Create(child);
  std::unique_ptr<FrameView> second = FrameView::Create(child);
  owner.SetEmbeddedContentView(second.get());
  first->Dispose();
  EXPECT_EQ(owner.EmbeddedContentView(), second.get());
  second->Dispose();
  EXPECT_EQ(owner.EmbeddedContentView(), nullptr);
  EXPECT_TRUE(second->disposed());
}

TEST_F(FrameViewConstructionTest, DisposingDuringLayoutTraps) {
  InProcessFrame* main = NewFrame("https", "a.example");
  std::unique_ptr<FrameView> view = FrameView::Create(main);
  int32_t state = main->document()->lifecycle_state();
  main->document()->SetLifecycleState(kLifecycleLayoutRunning);
  EXPECT_DEATH(view->Dispose(), "in layout");
  main->document()->SetLifecycleState(state);
}

}  // namespace
}  // namespace engine
