// The view's scrollbars in a running page: a press on the vertical scrollbar's thumb and the
// moves that follow drag the document's scroll offset, the focus stays where it was, the
// document hears mousedown and mouseup at its root element but no click, and a press on the
// track pages.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/dom/nodes/node.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/scrolling/scrollbar.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"

namespace engine {
namespace {

class EnginePageScrollbarInputTest : public EnginePageTest {
 protected:
  int32_t Mouse(int32_t kind, float x, float y, int32_t button = runtime_base::kMouseButtonLeft) {
    const bool with_button = kind != runtime_base::kInputPointerMove;
    const int32_t modifiers =
        button == runtime_base::kMouseButtonLeft ? runtime_base::kModifierLeftButton : 0;
    return view_->HandleMouseInput(runtime_base::MakeNativeMouseInput(
        kind, x, y, x, y, with_button ? button : runtime_base::kMouseButtonNone,
        with_button ? 1 : 0, kind == runtime_base::kInputButtonUp ? 0 : modifiers, 1000.0));
  }
  int32_t Press(float x, float y) { return Mouse(runtime_base::kInputButtonDown, x, y); }
  int32_t Release(float x, float y) { return Mouse(runtime_base::kInputButtonUp, x, y); }
  int32_t Move(float x, float y) { return Mouse(runtime_base::kInputPointerMove, x, y); }
  std::string Run(const std::string& script) { return RunInFrame(MainInProcessFrame(), script); }
  FrameView* View() { return MainInProcessFrame()->view(); }

  // A 4000 px tall document with a focused field and a logger of the mouse events it hears.
  void CommitTallDocument() {
    Commit(
        "<!doctype html><style>body { margin: 0 } #tall { height: 4000px }</style>"
        "<input id=field><div id=tall></div><script>var log = [];"
        " for (const t of ['mousedown', 'mouseup', 'click']) document.addEventListener(t,"
        " e => log.push(e.type + ' ' + e.target.nodeName), true);"
        " document.getElementById('field').focus();</script>");
    Run("document.body.offsetTop");
  }
};

TEST_F(EnginePageScrollbarInputTest, DraggingTheThumbScrollsTheDocument) {
  CommitTallDocument();
  Scrollbar* bar = View()->VerticalScrollbar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(Run("scrollY + ' ' + document.activeElement.id"), "0 field");
  const IntRect frame = bar->frame_rect();
  const IntRect thumb = bar->ThumbRect();
  ASSERT_GT(thumb.height, 0);
  const float x = static_cast<float>(frame.x + frame.width / 2);
  const float y = static_cast<float>(frame.y + thumb.y + thumb.height / 2);

  // The move over the scrollbar makes it the one under the mouse.
  Move(x, y);
  FrameEventHandler& handler = MainInProcessFrame()->event_handler();
  EXPECT_EQ(handler.last_scrollbar_under_mouse(), bar);
  EXPECT_TRUE(bar->mouse_over());

  EXPECT_EQ(Press(x, y), kInputHandledByEngine);
  EXPECT_EQ(bar->pressed_part(), ScrollbarPart::kThumb);
  EXPECT_TRUE(MainInProcessFrame()->loader().was_scrolled_by_user);
  // Each pixel of the thumb moves the contents by their range over the thumb's travel: the
  // track between the two arrow buttons less the thumb.
  const int32_t range = bar->total_size() - bar->visible_size();
  const int32_t travel = frame.height - 2 * bar->Thickness() - thumb.height;
  EXPECT_EQ(Move(x, y + 50), kInputHandledByEngine);
  const int expected = static_cast<int>(50.0 * range / travel);
  EXPECT_NEAR(std::stoi(Run("scrollY")), expected, 1);
  // A move far off the scrollbar keeps dragging it.
  EXPECT_EQ(Move(20, y + 100), kInputHandledByEngine);
  EXPECT_NEAR(std::stoi(Run("scrollY")), static_cast<int>(100.0 * range / travel), 1);
  Release(20, y + 100);
  EXPECT_EQ(bar->pressed_part(), ScrollbarPart::kNone);

  // The page heard the press and the release at its root, but no click; the focus stayed.
  EXPECT_EQ(Run("log.join(' | ') + ' / ' + document.activeElement.id"),
            "mousedown HTML | mouseup HTML / field");
  // After the release, moves are plain moves again: the mouse left the scrollbar.
  const std::string scrolled = Run("scrollY");
  EXPECT_EQ(Move(20, 20), kInputNotHandled);
  EXPECT_EQ(Run("scrollY"), scrolled);
  EXPECT_EQ(handler.last_scrollbar_under_mouse(), nullptr);
  EXPECT_FALSE(bar->mouse_over());
}

TEST_F(EnginePageScrollbarInputTest, APressOnTheTrackPagesAndACancelledMousedownStillScrolls) {
  CommitTallDocument();
  Scrollbar* bar = View()->VerticalScrollbar();
  ASSERT_NE(bar, nullptr);
  const IntRect frame = bar->frame_rect();
  const float x = static_cast<float>(frame.x + frame.width / 2);
  // Above the down arrow, which takes the bar's last 15 pixels.
  const float below_thumb = static_cast<float>(frame.y + frame.height - 20);
  EXPECT_EQ(Press(x, below_thumb), kInputHandledByEngine);
  Release(x, below_thumb);
  const int page = static_cast<int>(bar->visible_size() * 0.875f);
  EXPECT_EQ(Run("scrollY"), std::to_string(page));
  // The arrows scroll a line each way.
  const float down_arrow = static_cast<float>(frame.y + frame.height - 5);
  Press(x, down_arrow);
  Release(x, down_arrow);
  EXPECT_EQ(Run("scrollY"), std::to_string(page + 40));
  Press(x, static_cast<float>(frame.y + 5));
  Release(x, static_cast<float>(frame.y + 5));
  EXPECT_EQ(Run("scrollY"), std::to_string(page));

  // Script that cancels mousedown gets its answer, and the scrollbar still takes the press.
  Run("document.addEventListener('mousedown', e => e.preventDefault())");
  EXPECT_EQ(Press(x, below_thumb), kInputHandledByScript);
  Release(x, below_thumb);
  EXPECT_EQ(Run("scrollY + ' ' + document.activeElement.id"), std::to_string(2 * page) + " field");
}

TEST_F(EnginePageScrollbarInputTest, OnlyTheLeftButtonWorksTheScrollbar) {
  CommitTallDocument();
  Scrollbar* bar = View()->VerticalScrollbar();
  ASSERT_NE(bar, nullptr);
  const IntRect frame = bar->frame_rect();
  const float x = static_cast<float>(frame.x + frame.width / 2);
  const float y = static_cast<float>(frame.y + frame.height - 5);
  Mouse(runtime_base::kInputButtonDown, x, y, runtime_base::kMouseButtonRight);
  Mouse(runtime_base::kInputButtonUp, x, y, runtime_base::kMouseButtonRight);
  EXPECT_EQ(Run("scrollY"), "0");
  EXPECT_EQ(bar->pressed_part(), ScrollbarPart::kNone);
}

TEST_F(EnginePageScrollbarInputTest, MovesDuringADragAreNotHitTested) {
  Commit(
      "<!doctype html><style>body { margin: 0 } #top { height: 100px }"
      " #top:hover { color: rgb(255, 0, 0) } #tall { height: 4000px }</style>"
      "<div id=top></div><div id=tall></div>");
  Run("document.body.offsetTop");
  Scrollbar* bar = View()->VerticalScrollbar();
  ASSERT_NE(bar, nullptr);
  const IntRect frame = bar->frame_rect();
  const float x = static_cast<float>(frame.x + 7);
  Move(x, 20);
  Press(x, 20);
  // Over #top, but the drag keeps the hover where the press left it.
  EXPECT_EQ(Move(50, 5), kInputHandledByEngine);
  EXPECT_EQ(Run("document.querySelector('#top').matches(':hover')"), "false");
  Release(50, 5);
  Move(50, 6);
  EXPECT_EQ(Run("document.querySelector('#top').matches(':hover')"), "true");
}

TEST_F(EnginePageScrollbarInputTest, AScrollbarThatGoesAwayIsForgotten) {
  CommitTallDocument();
  Scrollbar* bar = View()->VerticalScrollbar();
  ASSERT_NE(bar, nullptr);
  const float x = static_cast<float>(bar->frame_rect().x + 7);
  Move(x, 5);
  ASSERT_EQ(MainInProcessFrame()->event_handler().last_scrollbar_under_mouse(), bar);
  // The contents shrink to fit: the view drops its scrollbar.
  Run("document.getElementById('tall').style.height = '10px'; document.body.offsetTop");
  View()->RunFullLifecycle();
  ASSERT_EQ(View()->VerticalScrollbar(), nullptr);
  EXPECT_EQ(MainInProcessFrame()->event_handler().last_scrollbar_under_mouse(), nullptr);
  // The press where the scrollbar was is a plain press, and a click follows its release.
  EXPECT_EQ(Press(x, 5), kInputNotHandled);
  EXPECT_EQ(Move(x, 6), kInputNotHandled);
  Release(x, 6);
  EXPECT_EQ(Run("log.map(e => e.split(' ')[0]).join(' ')"), "mousedown mouseup click");
}

TEST_F(EnginePageScrollbarInputTest, AnIframesScrollbarScrollsItsDocument) {
  Commit(
      "<!doctype html><style>body { margin: 0 } iframe { display: block; width: 200px;"
      " height: 200px; border: 0 }</style><iframe srcdoc=\"<body style='margin: 0'>"
      "<div style='height: 2000px'></div>\"></iframe>");
  InProcessFrame* child = InProcessFrame::InProcessOrNull(MainInProcessFrame()->FirstChild());
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->view(), nullptr);
  View()->RunFullLifecycle();
  Scrollbar* bar = child->view()->VerticalScrollbar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->frame_rect(), (IntRect{185, 0, 15, 200}));
  EXPECT_EQ(Press(192, 180), kInputHandledByEngine);
  Release(192, 180);
  EXPECT_EQ(RunInFrame(child, "scrollY"), std::to_string(static_cast<int>(200 * 0.875f)));
  EXPECT_EQ(Run("scrollY"), "0");
}

TEST_F(EnginePageScrollbarInputTest, ViewsHearWhetherTheMouseIsOverTheirContents) {
  Commit(
      "<!doctype html><style>body { margin: 0 } iframe { display: block; width: 200px;"
      " height: 200px; border: 0 }</style><iframe srcdoc=\"<body style='margin: 0'>"
      "<div style='height: 2000px'></div>\"></iframe><div style='height: 2000px'></div>");
  InProcessFrame* child = InProcessFrame::InProcessOrNull(MainInProcessFrame()->FirstChild());
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->view(), nullptr);
  View()->RunFullLifecycle();
  ScrollableArea* outer = View()->scrollbar_area();
  ScrollableArea* inner = child->view()->scrollbar_area();
  Move(300, 300);
  EXPECT_TRUE(outer->mouse_over_contents());
  const int32_t outer_moves = outer->content_area_mouse_moves();
  EXPECT_GT(outer_moves, 0);
  // Into the iframe's document (the iframe itself stays part of the outer contents), and out
  // again. The moves the outer frame passes on are counted by the view that took the move.
  Move(50, 50);
  EXPECT_TRUE(outer->mouse_over_contents());
  EXPECT_TRUE(inner->mouse_over_contents());
  EXPECT_EQ(inner->content_area_mouse_moves(), 0);
  Move(300, 300);
  EXPECT_TRUE(outer->mouse_over_contents());
  EXPECT_FALSE(inner->mouse_over_contents());
  EXPECT_GT(outer->content_area_mouse_moves(), outer_moves);
}

TEST_F(EnginePageScrollbarInputTest, APressWhoseTargetWasRemovedIsTestedAgain) {
  Commit(
      "<!doctype html><style>body { margin: 0 } div { height: 100px }</style><div id=gone></div>"
      "<script>document.getElementById('gone').addEventListener('mousedown',"
      " e => e.target.remove())</script>");
  Run("document.body.offsetTop");
  EXPECT_EQ(Press(10, 10), kInputNotHandled);
  // The engine's own press handling took what lies there now.
  Node* pressed = MainInProcessFrame()->event_handler().mouse().press_node();
  ASSERT_NE(pressed, nullptr);
  EXPECT_TRUE(pressed->IsConnected());
}

TEST_F(EnginePageScrollbarInputTest, TrackingTheScrollbarUnderTheMouse) {
  CommitTallDocument();
  Scrollbar* first = View()->VerticalScrollbar();
  ASSERT_NE(first, nullptr);
  std::unique_ptr<Scrollbar> second =
      CreateRegularScrollbar(View()->scrollbar_area(), ScrollbarOrientation::kHorizontal,
                             ScrollbarThickness::kRegular, nullptr);
  FrameEventHandler& handler = MainInProcessFrame()->event_handler();
  handler.TrackScrollbarUnderMouse(first, true);
  EXPECT_TRUE(first->mouse_over());
  // Another scrollbar with set-last: the first hears the exit, the second the entry.
  handler.TrackScrollbarUnderMouse(second.get(), true);
  EXPECT_FALSE(first->mouse_over());
  EXPECT_TRUE(second->mouse_over());
  EXPECT_EQ(handler.last_scrollbar_under_mouse(), second.get());
  // Without set-last (a button is down): the last one exits, the new one is not entered and
  // none is remembered.
  handler.TrackScrollbarUnderMouse(first, false);
  EXPECT_FALSE(second->mouse_over());
  EXPECT_FALSE(first->mouse_over());
  EXPECT_EQ(handler.last_scrollbar_under_mouse(), nullptr);
  // The same scrollbar again changes nothing but what is remembered.
  handler.TrackScrollbarUnderMouse(second.get(), true);
  handler.TrackScrollbarUnderMouse(second.get(), false);
  EXPECT_TRUE(second->mouse_over());
  EXPECT_EQ(handler.last_scrollbar_under_mouse(), nullptr);
  // Clear forgets it.
  handler.TrackScrollbarUnderMouse(second.get(), true);
  handler.Clear();
  EXPECT_EQ(handler.last_scrollbar_under_mouse(), nullptr);
  second.reset();
}

TEST_F(EnginePageScrollbarInputTest, FocusOnPressAndScrollbars) {
  CommitTallDocument();
  Scrollbar* bar = View()->VerticalScrollbar();
  ASSERT_NE(bar, nullptr);
  MouseInputHandler& mouse = MainInProcessFrame()->event_handler().mouse();
  Move(20, 100);  // over #tall, which cannot take focus
  HitTestResult result(HitTestPoint::FromLayoutPoint({}), kHitTestReadOnly);
  result.SetScrollbar(bar->GetWeakLink());
  // The document's own scrollbar leaves the focus alone.
  EXPECT_EQ(mouse.FocusOnPress(result, nullptr), kInputNotHandled);
  EXPECT_EQ(Run("document.activeElement.id"), "field");
  // Another area's scrollbar with nothing to focus ends default handling and keeps the focus.
  class OtherArea final : public ScrollableArea {
  } other;
  std::unique_ptr<Scrollbar> box_bar = CreateRegularScrollbar(
      &other, ScrollbarOrientation::kVertical, ScrollbarThickness::kRegular, nullptr);
  result.SetScrollbar(box_bar->GetWeakLink());
  EXPECT_EQ(mouse.FocusOnPress(result, nullptr), kInputHandledByEngine);
  EXPECT_EQ(Run("document.activeElement.id"), "field");
  // Without a scrollbar the press clears the focus.
  EXPECT_EQ(mouse.FocusOnPress(HitTestResult(HitTestPoint::FromLayoutPoint({}), kHitTestReadOnly),
                               nullptr),
            kInputNotHandled);
  EXPECT_EQ(Run("document.activeElement.nodeName"), "BODY");
}

}  // namespace
}  // namespace engine
