// What a running page shows of the frame view's work after layout: the window's resize event
// after the viewport changed size, and child frames placed where their owner's box was laid out.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/frame_view_services.h"
#include "engine/frame/frame_view_services_stand_in.h"
#include "engine/frame/page.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/frame/scaled_viewport.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

TEST_F(EnginePageTest, TheWindowHearsOneResizeEventPerAnimationFrameAfterItsSizeChanged) {
  view_->Resize(400, 300);
  Commit(
      "<p>text</p><script>var resizes = 0; addEventListener('resize', () => ++resizes);</script>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(resizes)"), "0");

  struct Step {
    const char* name;
    int width;
    int height;
    const char* resizes;
  };
  const Step steps[] = {
      {"a new width", 500, 300, "1"},
      {"the same size again", 500, 300, "1"},
      {"a new height", 500, 200, "2"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    view_->Resize(step.width, step.height);
    runner_->RunUntilIdle();
    ASSERT_NE(view_->PaintContents(&record), nullptr);
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(resizes)"), step.resizes);
  }

  // Two sizes before one animation frame: one event, and none at the frame after.
  view_->Resize(600, 200);
  view_->Resize(700, 200);
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(RunInFrame(MainInProcessFrame(), "String(resizes)"), "3");
}

// The window's visual viewport hears a resize when the page's size or scale changes and a scroll
// when the scaled page moves under it, each once per animation frame; the window hears its own
// scroll for the move, and a child frame's visual viewport hears none of them.
TEST_F(EnginePageTest, TheVisualViewportHearsResizesAndScrollsOncePerAnimationFrame) {
  view_->Resize(400, 300);
  Commit(
      "<div style='height: 2000px'></div><iframe srcdoc=\"<script>var heard = [];"
      " for (const t of ['resize', 'scroll']) visualViewport.addEventListener(t,"
      " () => heard.push(t))</script>\"></iframe><script>var heard = [];"
      " for (const t of ['resize', 'scroll']) visualViewport.addEventListener(t,"
      " e => heard.push(t + ' ' + (e.target === visualViewport) + ' ' + visualViewport.scale));"
      " addEventListener('scroll', e => heard.push('window scroll'));</script>");
  runner_->RunUntilIdle();
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  (void)RunInFrame(MainInProcessFrame(), "heard.splice(0)");
  ScaledViewport& viewport = MainInProcessFrame()->page()->scaled_viewport();
  struct Step {
    const char* name;
    std::function<void()> change;
    const char* heard;
  };
  const Step steps[] = {
      {"a new size", [&] { view_->Resize(500, 300); }, "resize true 1"},
      {"the same size", [&] { view_->Resize(500, 300); }, ""},
      {"a new scale", [&] { viewport.SetScale(2); }, "resize true 2"},
      {"a move of the scaled page",
       [&] {
         viewport.SetLocation({10, 20});
       },
       "window scroll | scroll true 2"},
      {"the same place",
       [&] {
         viewport.SetLocation({10, 20});
       },
       ""},
      {"two scales before one frame",
       [&] {
         viewport.SetScale(3);
         viewport.SetScale(2);
       },
       "resize true 2"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    runner_->RunUntilIdle();
    ASSERT_NE(view_->PaintContents(&record), nullptr);
    EXPECT_EQ(RunInFrame(MainInProcessFrame(), "heard.splice(0).join(' | ')"), step.heard);
  }
  InProcessFrame* child = MainInProcessFrame()->first_child();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(RunInFrame(child, "heard.join()"), "");
}

TEST_F(EnginePageTest, AChildFramesViewTakesItsOwnersContentBoxAndHearsItsResizes) {
  view_->Resize(800, 600);
  Commit(
      "<style>html, body { display: block; margin: 0 }"
      "iframe { display: block; margin: 10px 20px; padding: 3px; width: 200px; height: 100px }"
      "</style><iframe srcdoc=\"<script>var resizes = 0;"
      " addEventListener('resize', () => ++resizes)</script>\"></iframe>");
  runner_->RunUntilIdle();
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  ASSERT_EQ(main_.children.size(), 1u);
  auto* child = static_cast<EnginePageFrame*>(main_.children[0]->frame);
  ASSERT_NE(child->frame_view(), nullptr);
  const gfx2d::IntRect placed = child->frame_view()->frame_rect();
  EXPECT_EQ(placed.x, 23);
  EXPECT_EQ(placed.y, 13);
  EXPECT_EQ(placed.width, 200);
  EXPECT_EQ(placed.height, 100);
  EXPECT_EQ(child->frame_view()->layout_size(), (ViewSize{200, 100}));
  EXPECT_FALSE(child->frame_view()->NeedsLayout());
  const std::string before = RunInFrame(child->in_process_frame(), "String(resizes)");

  // The owner's new width reaches the child's view with the parent's next layout, and the
  // child's window hears of it at the frame after.
  RunInFrame(MainInProcessFrame(), "document.querySelector('iframe').style.width = '150px'");
  int wanted = 0;
  view_->SetFrameWantedCallback([&wanted] { ++wanted; });
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(child->frame_view()->frame_rect().width, 150);
  // The resize event queued inside that paint's update has the frame that dispatches it.
  EXPECT_GE(wanted, 1);
  EXPECT_EQ(child->frame_view()->layout_size(), (ViewSize{150, 100}));
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(RunInFrame(child->in_process_frame(), "String(resizes)"),
            std::to_string(std::stoi(before) + 1));

  // An owner without a box leaves the view where it was.
  RunInFrame(MainInProcessFrame(), "document.querySelector('iframe').style.display = 'inline'");
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  EXPECT_EQ(child->frame_view()->frame_rect().width, 150);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Services that give one node a composited layer and say that another needs the whole view
// repainted on a scroll.
class LayerAnswers final : public FrameViewServicesStandIn {
 public:
  const LayoutNode* composited = nullptr;
  const LayoutNode* repaints_view = nullptr;
  bool HasCompositedLayer(const LayoutNode& node) override { return &node == composited; }
  bool NeedsFullRepaintOnScroll(const LayoutNode& node) override { return &node == repaints_view; }
};

class EnginePageViewportObjectsTest : public EnginePageTest {
 protected:
  void TearDown() override {
    FrameViewServices::Install(nullptr);
    EnginePageTest::TearDown();
  }
  LayoutNode* NodeOf(const char* id) {
    Element* element = MainInProcessFrame()->document()->GetElementById(InternedString(id));
    return element != nullptr ? element->GetLayoutNode() : nullptr;
  }
};

TEST_F(EnginePageViewportObjectsTest, AResizeMovesAFixedSizeHeldByOneEdgeAndLaysOutTheRest) {
  view_->Resize(400, 300);
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { position: fixed }</style>"
      "<div id=left style='width: 50px; left: 10px'></div>"
      "<div id=free style='width: 50px'></div>"
      "<div id=percent style='width: 50%; left: 0'></div>"
      "<div id=between style='width: 50px; left: 0; right: 0'></div>"
      "<div id=top style='width: 50%; height: 20px; top: 5px'></div>"
      "<div id=auto style='width: 50%; top: 5px'></div>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  FrameView* frame_view = MainInProcessFrame()->view();
  struct Case {
    const char* id;
    bool width_changes;  // else the height
    bool moves;          // else it is laid out and repainted again
  };
  const Case cases[] = {
      {"left", true, true},     {"free", true, true}, {"percent", true, false},
      {"between", true, false}, {"top", false, true}, {"auto", false, false},
  };
  for (const Case& c : cases) frame_view->AddFixedPositionObject(NodeOf(c.id));
  // The frame's own view: no layout follows the resize, so the marks it left stay to be read.
  for (bool width : {true, false}) {
    frame_view->Resize(width ? ViewSize{500, 300} : ViewSize{500, 200});
    for (const Case& c : cases) {
      if (c.width_changes != width) continue;
      SCOPED_TRACE(c.id);
      LayoutNode* node = NodeOf(c.id);
      EXPECT_EQ(node->HasFlagA(LayoutNode::kNeedsPositionedMovementLayout), c.moves);
      EXPECT_EQ(node->SelfNeedsLayout(), !c.moves);
      EXPECT_EQ(node->full_paint_invalidation_reason(), c.moves ? 0u : 3u);
    }
    ASSERT_NE(view_->PaintContents(&record), nullptr);
  }
  // A node that leaves the set is no longer reached.
  frame_view->RemoveFixedPositionObject(NodeOf("percent"));
  EXPECT_FALSE(frame_view->HasFixedPositionObject(NodeOf("percent")));
  frame_view->Resize({450, 200});
  EXPECT_FALSE(NodeOf("percent")->SelfNeedsLayout());
  EXPECT_TRUE(NodeOf("between")->SelfNeedsLayout());
}

TEST_F(EnginePageViewportObjectsTest, AScrollRepaintsWhatStaysWithTheViewportUnlessComposited) {
  view_->Resize(400, 300);
  Commit(
      "<style>html, body, div { display: block; margin: 0 } div { position: fixed }</style>"
      "<div id=a></div><div id=b></div><div id=c></div><div id=d></div>");
  std::string record;
  ASSERT_NE(view_->PaintContents(&record), nullptr);
  FrameView* frame_view = MainInProcessFrame()->view();
  LayerAnswers answers;
  FrameViewServices::Install(&answers);
  for (const char* id : {"a", "b", "c"}) frame_view->AddFixedPositionObject(NodeOf(id));
  frame_view->AddFixedBackgroundObject(NodeOf("d"));
  EXPECT_TRUE(frame_view->InvalidateViewportConstrainedForScroll());  // nothing asks for more
  EXPECT_EQ(NodeOf("a")->full_paint_invalidation_reason(), 18u);
  ASSERT_NE(view_->PaintContents(&record), nullptr);

  answers.composited = NodeOf("b");
  answers.repaints_view = NodeOf("c");
  EXPECT_FALSE(frame_view->InvalidateViewportConstrainedForScroll());
  EXPECT_EQ(NodeOf("a")->full_paint_invalidation_reason(), 18u);
  EXPECT_EQ(NodeOf("b")->full_paint_invalidation_reason(), 0u);
  EXPECT_EQ(NodeOf("c")->full_paint_invalidation_reason(), 18u);
  frame_view->InvalidateFixedBackgrounds();
  EXPECT_EQ(NodeOf("d")->full_paint_invalidation_reason(), 3u);
  // Without composited scrolling the whole view is repainted for the scroll.
  frame_view->InvalidateContentForScroll();
  LayoutNode* root = MainInProcessFrame()->document()->layout_view();
  EXPECT_EQ(root->full_paint_invalidation_reason(), 18u);
  EXPECT_TRUE(root->may_need_paint_invalidation());
}

}  // namespace
}  // namespace engine
