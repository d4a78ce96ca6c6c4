// Mouse hit tests of a laid-out document: the hover and active chains following them, canvas hit
// regions, and the caret position under a point.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/canvas/canvas_hit_regions.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/hit_test_result.h"
#include "runtime_base/layout/test/test_font_families.h"

namespace engine {
namespace {

// #outer is 200 x 200 at the origin with #inner (100 x 100) in its top-left corner; #other is
// 100 x 100 below #outer, and the canvas #pad (100 x 100) below #other.
constexpr char kPage[] =
    "<!doctype html><style>html, body { display: block; margin: 0 } div { display: block; width: "
    "100px; height: 100px }"
    " #outer { width: 200px; height: 200px }"
    " canvas { display: block; width: 100px; height: 100px }</style>"
    "<div id=outer><div id=inner></div></div><div id=other></div><canvas id=pad></canvas>";

class HoverChainTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    ASSERT_TRUE(fonts_.Install());
    handle_.Install(runner_);
    frame_ = NewFrame("https", "a.example");
    frame_->LoadHtml("https://a.example/",
                     runtime_base::SecurityOrigin::Create("https", "a.example", 0), kPage);
    runner_->RunUntilIdle();
    view_ = std::make_unique<FrameView>(frame_, frame_->document());
    view_->Resize({800, 600});
    frame_->document()->Initialize();
    outer_ = Find("outer");
    inner_ = Find("inner");
    other_ = Find("other");
  }
  void TearDown() override {
    view_.reset();
    Document* document = frame_->document();
    document->TearDown();
    for (Node* node = document; node != nullptr; node = TreeTraversal::Next(node)) {
      if (!node->IsElementNode()) continue;
      if (ElementExtraData* extra = static_cast<Element*>(node)->ElementExtra()) {
        extra->SetNonAttachedStyle(nullptr);
      }
    }
    FrameTest::TearDown();
    SetStyleResolutionEngineHooks(nullptr);
    UninstallFrameHtmlHooks();
    fonts_.Restore();
    handle_.Remove();
  }

  Element* Find(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  MouseEventHitRecord HitTest(uint32_t flags, float x, float y) {
    int32_t kind = (flags & kHitTestActive) != 0 && (flags & kHitTestMove) == 0
                       ? runtime_base::kInputButtonDown
                       : runtime_base::kInputPointerMove;
    return PerformMouseHitTestInFrame(
        *frame_, flags,
        runtime_base::MakeNativeMouseInput(kind, x, y, x, y, runtime_base::kMouseButtonLeft, 1, 0,
                                           1000.0));
  }
  // "h" for each hovered and "a" for each active element of outer, inner, other.
  std::string States() {
    std::string out;
    for (Element* element : {outer_, inner_, other_}) {
      out += element->IsHovered() ? "h" : "-";
      out += element->IsActive() ? "a" : "-";
      out += " ";
    }
    out.pop_back();
    return out;
  }

  runtime_base::TestFontFamilies fonts_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  InProcessFrame* frame_ = nullptr;
  std::unique_ptr<FrameView> view_;
  Element* outer_ = nullptr;
  Element* inner_ = nullptr;
  Element* other_ = nullptr;
};

TEST_F(HoverChainTest, MovesHoverTheChainAndReadOnlyHitTestsChangeNothing) {
  HitTest(kHitTestReadOnly | kHitTestMove, 50, 50);
  EXPECT_EQ(frame_->document()->hover_element(), nullptr);
  EXPECT_EQ(States(), "-- -- --");

  HitTest(kHitTestMove, 50, 50);
  EXPECT_EQ(frame_->document()->hover_element(), inner_);
  EXPECT_EQ(States(), "h- h- --");
  EXPECT_TRUE(static_cast<Element*>(outer_->parentNode())->IsHovered());

  // From the child to its parent: only the child loses the hover.
  HitTest(kHitTestMove, 150, 150);
  EXPECT_EQ(frame_->document()->hover_element(), outer_);
  EXPECT_EQ(States(), "h- -- --");

  HitTest(kHitTestMove, 50, 250);
  EXPECT_EQ(States(), "-- -- h-");
  EXPECT_TRUE(static_cast<Element*>(outer_->parentNode())->IsHovered());

  HitTest(kHitTestReadOnly | kHitTestMove, 50, 50);
  EXPECT_EQ(States(), "-- -- h-");
}

TEST_F(HoverChainTest, WhileAButtonIsDownOnlyTheActiveChainIsHovered) {
  HitTest(kHitTestActive, 50, 50);
  EXPECT_EQ(frame_->document()->active_element(), inner_);
  EXPECT_EQ(States(), "ha ha --");

  // Out of the chain: the pressed elements lose the hover but stay active, and nothing new is
  // hovered.
  HitTest(kHitTestActive | kHitTestMove, 50, 250);
  EXPECT_EQ(States(), "-a -a --");
  // Back over the chain's parent part: only chain members take the hover.
  HitTest(kHitTestActive | kHitTestMove, 150, 150);
  EXPECT_EQ(States(), "ha -a --");

  // The button goes up: the chain is no longer active.
  HitTest(kHitTestRelease, 150, 150);
  EXPECT_EQ(frame_->document()->active_element(), nullptr);
  EXPECT_EQ(States(), "h- -- --");
  EXPECT_FALSE(inner_->StateMapFlag2());
}

// Answers one region for every canvas point at x below 50, and records where it was asked.
class HalfCanvasRegions final : public CanvasHitRegionSource {
 public:
  CanvasHitRegion HitRegionAt(Element& canvas, const SubpixelPair& point) override {
    asked.push_back(point);
    if (point.x().ToInt() >= 50) return {};
    return {region_id, control};
  }
  Element* control = nullptr;
  RefString region_id;
  std::vector<SubpixelPair> asked;
};

TEST_F(HoverChainTest, ACanvasHitRegionStandsInForTheCanvas) {
  Element* pad = Find("pad");
  // Without a source (no canvas has a context yet) the canvas itself is hit.
  EXPECT_EQ(HitTest(kHitTestReadOnly, 30, 320).result.inner_node(), pad);

  HalfCanvasRegions regions;
  MakeRefString(&regions.region_id, "left");
  regions.control = other_;
  // Restored however the test ends: a failed assertion must not leave the source installed.
  struct Restore {
    CanvasHitRegionSource* previous;
    ~Restore() { SetCanvasHitRegionSource(previous); }
  } restore{SetCanvasHitRegionSource(&regions)};
  MouseEventHitRecord left = HitTest(kHitTestMove, 30, 320);
  // The region is asked in the canvas's coordinates; its control is the node hit, while hover
  // follows the canvas under the pointer.
  ASSERT_EQ(regions.asked.size(), 1u);
  EXPECT_EQ(regions.asked[0].x().ToInt(), 30);
  EXPECT_EQ(regions.asked[0].y().ToInt(), 20);
  EXPECT_EQ(left.result.inner_node(), other_);
  EXPECT_TRUE(left.result.canvas_region_id().EqualsCString("left"));
  EXPECT_TRUE(pad->IsHovered());
  EXPECT_FALSE(other_->IsHovered());

  MouseEventHitRecord right = HitTest(kHitTestReadOnly, 80, 320);
  EXPECT_EQ(right.result.inner_node(), pad);
  EXPECT_TRUE(right.result.canvas_region_id().IsNull());
  // A region without a control keeps the canvas as the node hit.
  regions.control = nullptr;
  EXPECT_EQ(HitTest(kHitTestReadOnly, 30, 320).result.inner_node(), pad);
}

TEST_F(HoverChainTest, TheCaretRangeFromAPointIsCollapsedWhereLayoutPlacesThePoint) {
  Document* document = frame_->document();
  struct Case {
    double x, y;
    Element* container;
  };
  // A point below the outer block's only child falls in that child.
  const Case cases[] = {{50, 50, inner_}, {150, 150, inner_}, {50, 250, other_}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Range* range = document->CaretRangeFromPoint(c.x, c.y);
    ASSERT_NE(range, nullptr);
    EXPECT_TRUE(range->IsCollapsed());
    EXPECT_EQ(range->start().container(), c.container);
    EXPECT_EQ(range->start().Offset(), 0);
  }
  // The hit test is read-only: nothing became hovered or active.
  EXPECT_EQ(document->hover_element(), nullptr);
  EXPECT_EQ(States(), "-- -- --");
  // Outside the view nothing is hit.
  EXPECT_EQ(document->CaretRangeFromPoint(900, 50), nullptr);
}

}  // namespace
}  // namespace engine
