// The compositor layers of a frame view's scrollbars and scroll corner follow the scrollbars, and
// the layers a view puts in place of its page's root and container layers are found climbing to
// the local root: pages whose compositing layer (a recording stand-in here) keeps the layers.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_layer_hooks.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/scrolling/viewport_layer.h"

namespace engine {
namespace {

class NamedLayer final : public ViewLayerOverride {};

// Keeps one set of scrollbar layers for the main frame's view, and the page's two layers.
class LayerKeepingHooks final : public FrameViewLayerHooksStandIn {
 public:
  bool EnsurePageLayerRecord(FrameView&) override {
    ++record_asks;
    return has_record;
  }
  ViewportLayer* ScrollbarLayer(FrameView& view, ViewScrollbarLayerKind kind) override {
    if (&view != main_view) return nullptr;
    switch (kind) {
      case ViewScrollbarLayerKind::kHorizontal:
        return &horizontal;
      case ViewScrollbarLayerKind::kVertical:
        return &vertical;
      case ViewScrollbarLayerKind::kCorner:
        return &corner;
    }
    return nullptr;
  }
  ViewLayerOverride* PageLayer(FrameView&, PageLayerRole role) override {
    return role == PageLayerRole::kRoot ? &page_root : &page_container;
  }
  FrameView* main_view = nullptr;
  bool has_record = true;
  int record_asks = 0;
  ViewportLayer horizontal{"horizontal"};
  ViewportLayer vertical{"vertical"};
  ViewportLayer corner{"corner"};
  NamedLayer page_root;
  NamedLayer page_container;
};

class FrameViewScrollbarLayersTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    saved_switches_ = FrameRuntimeSwitches::Current();
    FrameViewLayerHooks::Install(&hooks_);
  }
  void TearDown() override {
    FrameViewLayerHooks::Install(nullptr);
    FrameRuntimeSwitches::Current() = saved_switches_;
    EnginePageTest::TearDown();
  }
  FrameView* MainView() { return MainInProcessFrame()->view(); }

  FrameRuntimeSwitches saved_switches_;
  LayerKeepingHooks hooks_;
};

TEST_F(FrameViewScrollbarLayersTest, LayersFollowTheScrollbarsAndTheCorner) {
  Commit("<div style='width:3000px;height:3000px'></div>");
  FrameView* view = MainView();
  ASSERT_NE(view, nullptr);
  hooks_.main_view = view;
  view->RunFullLifecycle();
  ASSERT_GT(view->size().width, 100);
  // Both scrollbars always on: the update that makes them places their layers.
  view->SetScrollbarModes(2, 2);
  Scrollbar* horizontal = view->HorizontalScrollbar();
  Scrollbar* vertical = view->VerticalScrollbar();
  ASSERT_NE(horizontal, nullptr);
  ASSERT_NE(vertical, nullptr);
  struct Case {
    const char* name;
    const ViewportLayer& layer;
    IntRect expected;
  };
  const IntRect corner = view->ScrollCornerRect();
  const Case cases[] = {
      {"horizontal", hooks_.horizontal, horizontal->frame_rect()},
      {"vertical", hooks_.vertical, vertical->frame_rect()},
      {"corner", hooks_.corner, corner},
  };
  ASSERT_GT(corner.width, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.layer.position().x, c.expected.x);
    EXPECT_EQ(c.layer.position().y, c.expected.y);
    EXPECT_EQ(c.layer.bounds(), (LayerSize{c.expected.width, c.expected.height}));
    EXPECT_TRUE(c.layer.draws_content());
    EXPECT_GE(c.layer.display_requests(), 1);
  }
  // The same geometry again asks for no new drawing.
  const int32_t requests = hooks_.vertical.display_requests();
  view->UpdateScrollbarLayers();
  EXPECT_EQ(hooks_.vertical.display_requests(), requests);
  // A faded overlay scrollbar's layer draws nothing; a plain one always draws.
  vertical->set_overlay_hidden(true);
  view->UpdateScrollbarLayerContent();
  EXPECT_TRUE(hooks_.vertical.draws_content());
  vertical->set_overlay(true);
  view->UpdateScrollbarLayerContent();
  EXPECT_FALSE(hooks_.vertical.draws_content());
  vertical->set_overlay(false);
  // Without scrollbars the corner's layer draws nothing.
  view->SetScrollbarModes(1, 1);
  EXPECT_FALSE(hooks_.corner.draws_content());
}

TEST_F(FrameViewScrollbarLayersTest, OverridesAreFoundClimbingToTheLocalRoot) {
  Commit("<iframe srcdoc=\"<iframe srcdoc='<p>inner'></iframe>\"></iframe>");
  FrameView* main_view = MainView();
  InProcessFrame* middle = MainInProcessFrame()->first_child();
  ASSERT_NE(middle, nullptr);
  InProcessFrame* inner = middle->first_child();
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(inner->view(), nullptr);
  // Without overrides every view of the tree reaches the page's layers.
  EXPECT_EQ(inner->view()->RootLayerOverride(), &hooks_.page_root);
  EXPECT_EQ(inner->view()->ContainerLayerOverride(), &hooks_.page_container);
  // The nearest override wins, for its own role only.
  auto middle_root = std::make_unique<NamedLayer>();
  NamedLayer* middle_root_layer = middle_root.get();
  middle->view()->SetLayerOverride(PageLayerRole::kRoot, std::move(middle_root));
  EXPECT_EQ(inner->view()->RootLayerOverride(), middle_root_layer);
  EXPECT_EQ(inner->view()->ContainerLayerOverride(), &hooks_.page_container);
  EXPECT_EQ(main_view->RootLayerOverride(), &hooks_.page_root);
  // A page without a layer record has no layers to give.
  hooks_.has_record = false;
  EXPECT_EQ(main_view->ContainerLayerOverride(), nullptr);
  middle->view()->SetLayerOverride(PageLayerRole::kRoot, nullptr);
}

}  // namespace
}  // namespace engine
