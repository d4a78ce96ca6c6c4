// The cursor shown over a laid-out document: the style's keyword, the auto rules over links,
// text and editable content, when nothing changes, and the cursor timer that hands the choice to
// the page client.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/page.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/layout/box_layout_node.h"
#include "runtime_base/layout/test/test_font_families.h"
#include "runtime_base/ui/gesture_event_record.h"

namespace engine {
namespace {

// Rows of 20 px from the top: a pointer box, a move box, an all-scroll box, a 36 px high row of
// plain text, a link whose cursor is auto (the default style sheet gives links the hand by
// keyword), an editable box, an empty box, a box whose first cursor image is too wide and whose
// second fits, and a box with only the wide image before its keyword.
constexpr char kPage[] =
    "<!doctype html><style>body { margin: 0; font: 16px/20px sans-serif }"
    " div, a { display: block; height: 20px }"
    " #hand { cursor: pointer } #move { cursor: move } #all { cursor: all-scroll }"
    " #text { height: 36px } #custom { cursor: url(wide.png), url(fits.png) 3 4, move }"
    " #wide { cursor: url(wide.png), move }</style>"
    "<div id=hand></div><div id=move></div><div id=all></div>"
    "<div id=text>some words to select</div><a id=link href='#' style='cursor: auto'>a link</a>"
    "<div id=edit contenteditable></div><div id=empty></div><div id=custom></div><div "
    "id=wide></div><input id=field style='display: block; height: 20px; margin: 0'>";

// Loaded image content of a given size.
class SizedContent final : public StyleImageContent {
 public:
  explicit SizedContent(gfx2d::ISize size) : size_(size) {}
  int32_t LoadingState() const override { return kLoaded; }
  gfx2d::ISize ImageSize() const override { return size_; }

 private:
  gfx2d::ISize size_;
};

class ContentFetcher final : public StyleImageFetcher {
 public:
  StyleImageContent* FetchImage(Document&, const StyleImageRequest& request) override {
    auto found = contents.find(request.url);
    return found != contents.end() ? found->second.Get() : nullptr;
  }
  std::map<std::string, GcRootHandle<SizedContent>> contents;
};

class RecordingPageClient : public PageClient {
 public:
  void SetCursor(InProcessFrame* frame, const CursorChoice& cursor) override {
    cursors.push_back(cursor.cursor);
  }
  // Each move over an element, as the id of what the client was told is under the mouse.
  void MouseDidMoveOverElement(InProcessFrame& frame, const HitTestResult& result) override {
    Node* node = result.inner_node();
    RefString id;
    MakeRefString(&id, "id");
    moves.push_back(node != nullptr && node->IsElementNode()
                        ? RefStringToUtf8(static_cast<Element*>(node)->GetAttributeByName(id))
                        : "-");
  }
  void DidPressNode(InProcessFrame& frame, Node* node) override {
    RefString id;
    MakeRefString(&id, "id");
    pressed.push_back(node != nullptr && node->IsElementNode()
                          ? RefStringToUtf8(static_cast<Element*>(node)->GetAttributeByName(id))
                          : "-");
  }
  void SetToolTip(InProcessFrame& frame, const std::u16string& text, int32_t direction) override {
    tooltips.push_back(std::to_string(text.size()) + "/" + std::to_string(direction));
  }
  std::vector<PlatformCursor> cursors;
  std::vector<std::string> moves;
  std::vector<std::string> tooltips;
  std::vector<std::string> pressed;
};

class CursorSelectionTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    ASSERT_TRUE(fonts_.Install());
    handle_.Install(runner_);
    // 129 pixels wide is one too many for a cursor; 128 x 128 is as large as one may be.
    fetcher_.contents["https://a.example/wide.png"] =
        MakeGarbageCollected<SizedContent>(gfx2d::ISize{129, 10});
    fetcher_.contents["https://a.example/fits.png"] =
        MakeGarbageCollected<SizedContent>(gfx2d::ISize{128, 128});
    SetStyleImageFetcher(&fetcher_);
    frame_ = NewFrame("https", "a.example");
    ASSERT_NE(frame_->page(), nullptr);
    frame_->page()->set_client(&client_);
    frame_->LoadHtml("https://a.example/",
                     runtime_base::SecurityOrigin::Create("https", "a.example", 0), kPage);
    runner_->RunUntilIdle();
    view_ = std::make_unique<FrameView>(frame_, frame_->document());
    view_->Resize({800, 600});
    frame_->document()->Initialize();
    view_->UpdateLifecycleToState(kLifecycleCompositingClean);
  }
  void TearDown() override {
    frame_->page()->set_client(nullptr);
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
    SetStyleImageFetcher(nullptr);
    SetStyleResolutionEngineHooks(nullptr);
    UninstallFrameHtmlHooks();
    fonts_.Restore();
    handle_.Remove();
  }

  FrameEventHandler& handler() { return frame_->event_handler(); }
  // The mouse comes to rest at (x, y); the cursor timer then runs.
  void MoveTo(float x, float y) {
    handler().mouse().RememberMousePosition(runtime_base::MakeNativeMouseInput(
        runtime_base::kInputPointerMove, x, y, x, y, runtime_base::kMouseButtonNone, 0, 0, 1000.0));
  }
  // The cursor the handler chooses for the box at (x, y).
  CursorChoice CursorAt(float x, float y) {
    HitTestResult result = HitTestFrameAtContentPoint(
        *frame_, ContentPointOfRootFramePosition(*frame_, x, y), kHitTestReadOnly);
    return handler().ChooseCursor(result);
  }

  runtime_base::TestFontFamilies fonts_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  ContentFetcher fetcher_;
  RecordingPageClient client_;
  InProcessFrame* frame_ = nullptr;
  std::unique_ptr<FrameView> view_;
};

TEST_F(CursorSelectionTest, KeywordsAndAutoRulesChooseTheCursor) {
  struct Case {
    const char* where;
    float x, y;
    PlatformCursor expected;
  } cases[] = {
      {"cursor: pointer", 5, 10, PlatformCursor::kHand},
      {"cursor: move", 5, 30, PlatformCursor::kMove},
      {"cursor: all-scroll shows the move cursor too", 5, 50, PlatformCursor::kMove},
      {"a block of text", 10, 70, PlatformCursor::kIBeam},
      {"a link", 10, 106, PlatformCursor::kHand},
      {"an editable box", 300, 130, PlatformCursor::kIBeam},
      {"an empty box", 300, 150, PlatformCursor::kArrow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    CursorChoice choice = CursorAt(c.x, c.y);
    EXPECT_TRUE(choice.set);
    EXPECT_EQ(choice.cursor, c.expected);
  }
}

TEST_F(CursorSelectionTest, CustomImagesLargerThan128PixelsAreSkipped) {
  CursorChoice custom = CursorAt(5, 166);
  EXPECT_EQ(custom.cursor, PlatformCursor::kCustom);
  ASSERT_NE(custom.image, nullptr);
  EXPECT_EQ(custom.image->Url(), InternedString("https://a.example/fits.png"));
  EXPECT_TRUE(custom.hot_spot_specified);
  EXPECT_EQ(custom.hot_spot_x, 3);
  EXPECT_EQ(custom.hot_spot_y, 4);
  EXPECT_EQ(custom.scale, 1);
  // Only the wide image: the keyword after it.
  EXPECT_EQ(CursorAt(5, 186).cursor, PlatformCursor::kMove);
}

TEST_F(CursorSelectionTest, AKeywordTableCoversEveryValue) {
  EXPECT_EQ(PlatformCursorOfKeyword(14), PlatformCursorOfKeyword(31));
  EXPECT_EQ(PlatformCursorOfKeyword(5), PlatformCursor::kHand);
  EXPECT_EQ(PlatformCursorOfKeyword(10), PlatformCursor::kIBeam);
  EXPECT_EQ(PlatformCursorOfKeyword(35), PlatformCursor::kGrabbing);
  EXPECT_EQ(PlatformCursorOfKeyword(36), PlatformCursor::kArrow);
  EXPECT_EQ(PlatformCursorOfKeyword(63), PlatformCursor::kArrow);
}

// A press in text that may start a selection takes the hand away from links: the text rules
// decide (the I-beam over text and while a selection is dragged; here the link's block).
TEST_F(CursorSelectionTest, OverALinkWhileASelectionMayStartTheHandGoes) {
  handler().set_selection_may_start(true);
  EXPECT_EQ(CursorAt(10, 106).cursor, PlatformCursor::kArrow);
  handler().set_selection_may_start(false);
  EXPECT_EQ(CursorAt(10, 106).cursor, PlatformCursor::kHand);
}

// During a middle-button autoscroll or a resize-corner drag the cursor stays as it is.
TEST_F(CursorSelectionTest, NothingChangesDuringAMiddleButtonAutoscrollOrAResizeDrag) {
  for (int32_t state : {3, 4}) {
    SCOPED_TRACE(state);
    frame_->page()->autoscroll_controller().set_state_for_testing(state);
    EXPECT_FALSE(CursorAt(5, 10).set);
  }
  frame_->page()->autoscroll_controller().Stop();
  EXPECT_TRUE(CursorAt(5, 10).set);

  Element* edit = frame_->document()->GetElementById(InternedString("edit"));
  auto* box = static_cast<BoxLayoutNode*>(edit->GetLayoutNode());
  handler().scroll().SetResizeTarget(box, IntPoint{790, 134});
  ASSERT_TRUE(handler().scroll().in_resize_mode());
  EXPECT_FALSE(CursorAt(5, 10).set);
  handler().scroll().Clear();
  EXPECT_TRUE(CursorAt(5, 10).set);
}

// The timer after a layout under a still mouse: scheduled twice, it runs once and hands the hand
// over the pointer box to the page client; without a known mouse position it sends nothing.
TEST_F(CursorSelectionTest, TheCursorTimerHandsTheChoiceToThePageClient) {
  handler().ScheduleCursorRefresh();
  runner_->AdvanceBy(base::Duration::FromSeconds(1));
  EXPECT_TRUE(client_.cursors.empty());

  MoveTo(5, 10);
  handler().ScheduleCursorRefresh();
  handler().ScheduleCursorRefresh();
  EXPECT_TRUE(handler().cursor_refresh_pending());
  runner_->AdvanceBy(base::Duration::FromSeconds(1));
  EXPECT_EQ(client_.cursors, std::vector<PlatformCursor>{PlatformCursor::kHand});

  // A style change under the still mouse shows its cursor through the view's own post-layout
  // work, which schedules the timer.
  client_.cursors.clear();
  MoveTo(300, 150);
  RunInFrame(frame_, "document.getElementById('empty').style.cursor = 'wait'");
  view_->UpdateLifecycleToState(kLifecycleCompositingClean);
  runner_->AdvanceBy(base::Duration::FromSeconds(1));
  EXPECT_EQ(client_.cursors, std::vector<PlatformCursor>{PlatformCursor::kWait});
}

// Each move tells the page client what the page sees under the mouse: an input's own inner
// editor is the input; the mouse leaving the view clears the tooltip.
TEST_F(CursorSelectionTest, ThePageClientHearsEachMoveAndTheLeaveClearsTheTooltip) {
  auto move = [&](float x, float y) {
    return runtime_base::MakeNativeMouseInput(runtime_base::kInputPointerMove, x, y, x, y,
                                              runtime_base::kMouseButtonNone, 0, 0, 1000.0);
  };
  (void)handler().HandleMouseMoveEvent(move(5, 10), nullptr);
  (void)handler().HandleMouseMoveEvent(move(5, 205), nullptr);
  EXPECT_EQ(client_.moves, (std::vector<std::string>{"hand", "field"}));
  EXPECT_TRUE(client_.tooltips.empty());
  handler().HandleMouseLeave(move(-1, -1));
  EXPECT_EQ(client_.tooltips, std::vector<std::string>{"0/1"});
}

// A tap tells the page client the node it pressed, as the page sees it: an input, not its inner
// editor.
TEST_F(CursorSelectionTest, ATapTellsThePageClientTheNodeItPressed) {
  for (const float y : {10.0f, 205.0f}) {
    (void)handler().HandleGestureEvent(runtime_base::MakeGestureEventRecord(
        runtime_base::kGestureTap, 5, y, runtime_base::kGestureSourceTouchscreen));
  }
  EXPECT_EQ(client_.pressed, (std::vector<std::string>{"hand", "field"}));
}

}  // namespace
}  // namespace engine
