// The scroll input handler in running pages: logical scrolls from the focused, pressed or given
// node out through containing blocks and parent frames, scroll gesture sequences along their
// chains and into child frames, overscroll per axis, and resize corners dragged by mouse and
// finger. Gestures have no source on the headless desktop: the tests hand records to the handler.

#include "engine/frame/input/scroll_input_handler.h"

#include <gtest/gtest.h>
#include <math.h>

#include <cmath>
#include <string>

#include "base/metrics/histogram.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/layout/box_layout_node.h"

namespace engine {
namespace {

using runtime_base::GestureEventRecord;
using runtime_base::MakeGestureEventRecord;

// A flipped mode reverses both logical axes, as the second and fourth columns show. Unknown codes
// come out as kScrollUp, so a caller cannot tell them from a real upward scroll.
TEST(ScrollDirectionTest, LogicalDirectionsBecomePhysicalByWritingMode) {
  struct Case {
    int32_t logical;
    // Horizontal, horizontal flipped, vertical, vertical flipped.
    ScrollDirection physical[4];
  } cases[] = {
      {kScrollBlockBackward, {kScrollUp, kScrollDown, kScrollLeft, kScrollRight}},
      {kScrollBlockForward, {kScrollDown, kScrollUp, kScrollRight, kScrollLeft}},
      {kScrollInlineBackward, {kScrollLeft, kScrollRight, kScrollUp, kScrollDown}},
      {kScrollInlineForward, {kScrollRight, kScrollLeft, kScrollDown, kScrollUp}},
      // Physical directions pass through whatever the writing mode.
      {kScrollDown, {kScrollDown, kScrollDown, kScrollDown, kScrollDown}},
      {kScrollLeft, {kScrollLeft, kScrollLeft, kScrollLeft, kScrollLeft}},
      {kScrollRight, {kScrollRight, kScrollRight, kScrollRight, kScrollRight}},
      // Codes outside 1 to 7 give up.
      {kScrollUp, {kScrollUp, kScrollUp, kScrollUp, kScrollUp}},
      {8, {kScrollUp, kScrollUp, kScrollUp, kScrollUp}},
      {-1, {kScrollUp, kScrollUp, kScrollUp, kScrollUp}},
  };
  for (const Case& c : cases) {
    for (int32_t mode = 0; mode < 4; ++mode) {
      SCOPED_TRACE(testing::Message() << c.logical << " in mode " << mode);
      // The loop index packs two flags: below 2 is horizontal, odd is flipped. Mode 3 therefore
      // passes (false, true), where block forward means left.
      EXPECT_EQ(ToPhysicalScrollDirection(c.logical, mode < 2, mode % 2 == 1), c.physical[mode]);
    }
  }
}

// The arguments are the granularity, the visible length and the content length. A page step is 600
// * 7 / 8 = 525, and a visible length of 0 is raised to a step of 1. The unknown granularity 7
// gives 0, no movement.
TEST(ScrollDirectionTest, StepsByLinePageAndDocument) {
  EXPECT_EQ(UserScrollStep(kScrollByLine, 600, 3000), 40);
  EXPECT_EQ(UserScrollStep(kScrollByPage, 600, 3000), 525);
  EXPECT_EQ(UserScrollStep(kScrollByPage, 0, 3000), 1) << "a page step always moves";
  EXPECT_EQ(UserScrollStep(kScrollByDocument, 600, 3000), 3000);
  EXPECT_EQ(UserScrollStep(7, 600, 3000), 0);
}

// The two flags say which axis scrolled, the two numbers what was left over on each. Leftovers add
// up while an axis stands still: y reaches 12 + 5 = 17, x stays at 3 + 0.
TEST(OverscrollControllerTest, AnAxisThatScrolledStartsAgainAndTheOtherKeepsItsOverscroll) {
  OverscrollController overscroll;
  overscroll.HandleOverscroll(false, false, 3, 12);
  overscroll.HandleOverscroll(false, false, 0, 5);
  EXPECT_EQ(overscroll.accumulated_x(), 3);
  EXPECT_EQ(overscroll.accumulated_y(), 17);
  overscroll.HandleOverscroll(/*did_scroll_x=*/true, false, 0, 0);
  EXPECT_EQ(overscroll.accumulated_x(), 0);
  EXPECT_EQ(overscroll.accumulated_y(), 17);
  // A leftover that is no number adds nothing.
  overscroll.HandleOverscroll(false, false, std::nan(""), HUGE_VAL);
  // A NaN or an infinity, once added, would stay in the total, as no later finite step could bring
  // it back.
  EXPECT_EQ(overscroll.accumulated_x(), 0);
  EXPECT_EQ(overscroll.accumulated_y(), 17);
  // Resets by axis, here y alone; x is already 0.
  overscroll.ResetAccumulated(false, true);
  EXPECT_EQ(overscroll.accumulated_y(), 0);
}

// The histogram is shared by the whole process and looked up by name, so its counts may include
// samples from other tests. Callers that expect an increase take a count first and compare against
// it.
int32_t ReasonSamples(const char* histogram, int32_t sample) {
  return base::LinearBucketHistogram::GetOrCreate(histogram, 1, kScrollReasonsHistogramBoundary,
                                                  kScrollReasonsHistogramBoundary + 1,
                                                  base::kReportingFlag)
      ->CopySamples()
      ->GetCount(sample);
}

// Bit n is recorded as sample n + 1: bit 16 becomes 17, bit 19 becomes 20 and bit 21 becomes 22.
TEST(ScrollReasonsTest, BitsSixteenToTwentyOneAreSampledPerSourceDevice) {
  const int32_t screen_17 = ReasonSamples(kTouchscreenScrollReasonsHistogram, 17);
  const int32_t screen_22 = ReasonSamples(kTouchscreenScrollReasonsHistogram, 22);
  const int32_t pad_17 = ReasonSamples(kTouchpadScrollReasonsHistogram, 17);
  const int32_t pad_20 = ReasonSamples(kTouchpadScrollReasonsHistogram, 20);
  // Bits 15 and 22 lie outside the recorded range.
  const uint32_t reasons = (1u << 15) | (1u << 16) | (1u << 21) | (1u << 22);
  ScrollInputHandler::RecordScrollReasonBits(runtime_base::kGestureSourceTouchscreen, reasons);
  ScrollInputHandler::RecordScrollReasonBits(runtime_base::kGestureSourceTouchpad, 1u << 19);
  // Other devices and no reasons record nothing.
  ScrollInputHandler::RecordScrollReasonBits(runtime_base::kGestureSourceUnknown, reasons);
  ScrollInputHandler::RecordScrollReasonBits(runtime_base::kGestureSourceTouchpad, 0);
  // An increase of exactly 1 also shows that the call with the unknown source, which passed the
  // same bits, was not booked under the touchscreen.
  EXPECT_EQ(ReasonSamples(kTouchscreenScrollReasonsHistogram, 17), screen_17 + 1);
  EXPECT_EQ(ReasonSamples(kTouchscreenScrollReasonsHistogram, 22), screen_22 + 1);
  // These are absolute zeros instead of differences: bits 15 and 22 would land on samples 16 and
  // 23, which must stay empty whatever ran before.
  EXPECT_EQ(ReasonSamples(kTouchscreenScrollReasonsHistogram, 16), 0);
  EXPECT_EQ(ReasonSamples(kTouchscreenScrollReasonsHistogram, 23), 0);
  // The touchpad was given bit 19 alone, so a change at 17 would mean that the touchscreen's bits
  // had leaked into its histogram.
  EXPECT_EQ(ReasonSamples(kTouchpadScrollReasonsHistogram, 17), pad_17);
  EXPECT_EQ(ReasonSamples(kTouchpadScrollReasonsHistogram, 20), pad_20 + 1);
}

class ScrollInputHandlerTest : public EnginePageTest {
 protected:
  // Replaces the document and brings it to a painted state, so boxes exist and points can be hit
  // tested. Elements fetched before a call belong to the old document and must be looked up again.
  // The styles take away margins and frame borders, so content starts at (0, 0) and coordinates in
  // the tests can be read straight off the sizes.
  void Show(const std::string& body) {
    Commit(
        "<!doctype html><style>html, body { margin: 0 } iframe { display: block; border: 0 }"
        "</style>" +
        body);
    MainInProcessFrame()->view()->UpdateLifecycleToState(kLifecyclePaintClean);
  }
  InProcessFrame* Main() { return MainInProcessFrame(); }
  // Each frame has its own handler and so its own sequence state; tests on child frames ask both.
  ScrollInputHandler& Scroll(InProcessFrame* frame) { return frame->event_handler().scroll(); }
  std::string Run(const std::string& script, InProcessFrame* frame = nullptr) {
    return RunInFrame(frame != nullptr ? frame : Main(), script);
  }
  // A missing id is reported but does not stop the test, and null is returned. ScrollLogically
  // takes null as "no node given" and starts elsewhere, so further failures after this one may be
  // mere consequences.
  Element* ById(const char* id, InProcessFrame* frame = nullptr) {
    Element* element =
        (frame != nullptr ? frame : Main())->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element;
  }
  float ViewY(InProcessFrame* frame = nullptr) {
    return (frame != nullptr ? frame : Main())->view()->scroll_offset_y();
  }
  // Deltas follow the fingers, so they have the opposite sign of the scroll: a delta_y of -100
  // takes the page 100 px down.
  static GestureEventRecord Gesture(int32_t kind, float x, float y, int32_t source,
                                    float delta_x = 0, float delta_y = 0) {
    GestureEventRecord gesture = MakeGestureEventRecord(kind, x, y, source);
    gesture.delta_x = delta_x;
    gesture.delta_y = delta_y;
    return gesture;
  }
  // Hands the record straight to the scroll handler of the given frame, bypassing the view's input
  // entry.
  InputEventResult Send(InProcessFrame* frame, const GestureEventRecord& gesture) {
    return Scroll(frame).HandleGestureScrollEvent(gesture);
  }
};

TEST_F(ScrollInputHandlerTest, SpaceInAVerticalRightToLeftBoxScrollsItLeft) {
  Show(
      "<div id=s style='writing-mode: vertical-rl; overflow: auto; width: 100px; height: 100px'>"
      "<div style='width: 1000px; height: 10px'></div></div>");
  // Note: this layout lays vertical right-to-left overflow out to the right, so the box is
  // scrolled there first.
  Run("s.scrollLeft = 500");
  // The start position is asserted first because the expected 412.5 below is derived from it.
  ASSERT_EQ(Run("s.scrollLeft"), "500");
  // Space pages the block forward: leftwards in vertical right-to-left writing.
  EXPECT_TRUE(
      Scroll(Main()).ScrollLogically(kScrollBlockForward, kScrollByPage, ById("s"), nullptr));
  // 500 less seven eighths of the 100 px client width, as scripts read it.
  EXPECT_EQ(Run("s.scrollLeft"), "412.5");
  // The whole page step of 87.5 px went to the horizontal axis.
  EXPECT_EQ(Run("s.scrollTop"), "0");
  // Inline forward runs down, where this box has nothing to scroll: the viewport has none
  // either.
  EXPECT_FALSE(
      Scroll(Main()).ScrollLogically(kScrollInlineForward, kScrollByLine, ById("s"), nullptr));
  // Set by the first scroll, which moved the box; the later attempt that moved nothing does not
  // take it back.
  EXPECT_TRUE(Main()->loader().was_scrolled_by_user);
}

// Each row takes away the winner of the row before: the given node beats the focused one, the
// focused beats the pressed, and with none of them the viewport scrolls. One line step is 40 px,
// so the 40 in `tops` marks which one was chosen.
TEST_F(ScrollInputHandlerTest, TheScrollStartsAtTheGivenThenTheFocusedThenThePressedNode) {
  Show(
      "<div id=a tabindex=0 style='overflow: auto; height: 100px'><div style='height: 500px'>"
      "</div></div><div id=b style='overflow: auto; height: 100px'><div style='height: 500px'>"
      "</div></div><div style='height: 3000px'></div>");
  struct Case {
    bool focus_a;
    const char* pressed;  // null: none
    const char* given;
    const char* tops;  // a, b, the viewport
  } cases[] = {
      {true, "b", "b", "0 40 0"},
      {true, "b", nullptr, "40 0 0"},
      {false, "b", nullptr, "0 40 0"},
      {false, nullptr, nullptr, "0 0 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.focus_a << " " << (c.pressed ? c.pressed : "-") << " "
                                    << (c.given ? c.given : "-"));
    // The rows share one document, so offsets and focus are set afresh each time; the third row,
    // for one, has to drop the focus left by the second. Box a can take focus because of its
    // tabindex.
    Run("a.scrollTop = b.scrollTop = document.scrollingElement.scrollTop = 0;" +
        std::string(c.focus_a ? "a.focus()" : "a.blur()"));
    // The last two arguments are the given node and the pressed node, in that order.
    EXPECT_TRUE(Scroll(Main()).ScrollLogically(kScrollDown, kScrollByLine,
                                               c.given != nullptr ? ById(c.given) : nullptr,
                                               c.pressed != nullptr ? ById(c.pressed) : nullptr));
    EXPECT_EQ(Run("[a.scrollTop, b.scrollTop, document.scrollingElement.scrollTop].join(' ')"),
              c.tops);
  }
}

// The inner box has 80 - 50 = 30 px of range, the outer one 50 + 50 + 300 - 100 = 300. In the
// first row the 40 px line step is cut to 30 and the other 10 are dropped, not handed to the outer
// box.
TEST_F(ScrollInputHandlerTest, ABoxAtTheEndOfItsRangeLeavesTheScrollToTheBoxesAroundIt) {
  Show(
      "<div id=outer style='overflow: auto; height: 100px'><div style='height: 50px'></div>"
      "<div id=inner style='overflow: auto; height: 50px'><div style='height: 80px'></div>"
      "</div><div style='height: 300px'></div></div>");
  struct Case {
    int32_t granularity;
    const char* tops;  // inner, outer after the scroll
  } cases[] = {
      {kScrollByLine, "30 0"},        // the inner box takes what it can
      {kScrollByLine, "30 40"},       // then, at its end, the outer one moves
      {kScrollByDocument, "30 300"},  // to the end of the outer box
  };
  // The offsets are deliberately not reset: the second and third rows need the inner box to be at
  // its end already.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tops);
    // True means that some box moved, even if by less than the full step, as in the first row.
    EXPECT_TRUE(Scroll(Main()).ScrollLogically(kScrollDown, c.granularity, ById("inner"), nullptr));
    EXPECT_EQ(Run("inner.scrollTop + ' ' + outer.scrollTop"), c.tops);
  }
}

// The paragraph fits into the frame's 100 px, so the child has no range of its own. Both the box
// around the frame and the page's viewport could scroll, which lets the test tell where bubbling
// starts.
TEST_F(ScrollInputHandlerTest, AFrameThatCannotScrollBubblesFromItsOwnerElement) {
  Show(
      "<div id=outer style='overflow: auto; height: 150px'>"
      "<iframe id=f style='width: 200px; height: 100px' srcdoc='<p>short'></iframe>"
      "<div style='height: 1000px'></div></div><div style='height: 3000px'></div>");
  InProcessFrame* child = Main()->first_child();
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->view(), nullptr);
  // Nothing in the child moves, so the box around its owner element does (not the viewport).
  EXPECT_FALSE(Scroll(child).ScrollLogically(kScrollDown, kScrollByLine, nullptr, nullptr));
  // Unlike ScrollLogically, this goes on in the parent frame when the child moves nothing,
  // starting from the iframe element. Its nearest box with range is outer, so the viewport stays
  // at 0.
  EXPECT_TRUE(
      Scroll(child).ScrollLogicallyWithBubbling(kScrollDown, kScrollByLine, nullptr, nullptr));
  EXPECT_EQ(Run("outer.scrollTop + ' ' + document.scrollingElement.scrollTop"), "40 0");
  // The flag goes to the frame whose content moved, not to the one that was asked to scroll.
  EXPECT_TRUE(Main()->loader().was_scrolled_by_user);
  EXPECT_FALSE(child->loader().was_scrolled_by_user);
  // A node of another document starts nothing in the child: it scrolls from its own document.
  Run("outer.scrollTop = 0");
  // The box has range again after the reset, so the false result comes from the document mismatch
  // and not from a lack of room.
  EXPECT_FALSE(Scroll(child).ScrollLogically(kScrollDown, kScrollByLine, ById("outer"), nullptr));
  EXPECT_EQ(Run("outer.scrollTop"), "0");
  EXPECT_FALSE(child->loader().was_scrolled_by_user);
  // Upwards from the top nothing anywhere moves.
  Run("outer.scrollTop = 0");
  // False here means that the whole way out was tried: the child has no range, and the outer box
  // and the viewport are both at 0.
  EXPECT_FALSE(
      Scroll(child).ScrollLogicallyWithBubbling(kScrollUp, kScrollByPage, nullptr, nullptr));
}

TEST_F(ScrollInputHandlerTest, AGestureSequenceScrollsThePageAndCountsItsSource) {
  struct Case {
    int32_t source;
    uint32_t counted;
    uint32_t not_counted;
  } cases[] = {
      {runtime_base::kGestureSourceTouchscreen, kFeatureTouchscreenScrollBegin,
       kFeatureTouchpadScrollBegin},
      {runtime_base::kGestureSourceTouchpad, kFeatureTouchpadScrollBegin,
       kFeatureTouchscreenScrollBegin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // A fresh document for each row, so that the user-scroll flag and the offset start over.
    Show("<div id=d style='height: 3000px'>text</div>");
    EXPECT_FALSE(Main()->loader().was_scrolled_by_user) << "a new document starts unscrolled";
    // Fetched after the commit on purpose: the second row expects the touchscreen feature
    // uncounted although the first row counted it, so the counts have to start again with the new
    // document.
    FeatureUseRecorder& recorder = Main()->page()->feature_use_recorder();
    EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollBegin, 50, 50, c.source)),
              kInputHandledByEngine);
    EXPECT_TRUE(recorder.IsCounted(c.counted));
    EXPECT_FALSE(recorder.IsCounted(c.not_counted));
    // The point (50, 50) lies in d. The begin picks the node and builds the chain that later
    // updates scroll along.
    EXPECT_EQ(Scroll(Main()).scroll_gesture_handling_node(), ById("d"));
    EXPECT_FALSE(Scroll(Main()).scroll_chain().empty());
    // The fingers move up: the page scrolls down.
    EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 50, 50, c.source, 0, -100)),
              kInputHandledByEngine);
    EXPECT_EQ(ViewY(), 100);
    EXPECT_TRUE(Main()->loader().was_scrolled_by_user);
    // The element d has no overflow of its own, so the scroll went to the root scroller and that
    // is the node remembered.
    EXPECT_TRUE(Scroll(Main()).IsRootScroller(Scroll(Main()).previous_gesture_scrolled_node()));
    // An end reports "not handled" even after a sequence that scrolled; what counts is that the
    // node and the chain are dropped.
    EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollEnd, 50, 50, c.source)),
              kInputNotHandled);
    EXPECT_EQ(Scroll(Main()).scroll_gesture_handling_node(), nullptr);
    EXPECT_TRUE(Scroll(Main()).scroll_chain().empty());
  }
}

// The listener runs while the begin is being dispatched, after d was found under the point but
// before the sequence settles on its start node. The start must therefore be checked again for a
// box once scripts have run.
TEST_F(ScrollInputHandlerTest, ABeginWhoseNodeLostItsBoxStartsAtTheNearestAncestorWithOne) {
  struct Case {
    const char* listener;  // what the page does when the gesture starts
    // With display: contents d stays in the tree without a box, and reading offsetTop forces the
    // layout that takes it away, so the parent is next. A removed d has no parent left to climb
    // to.
    const char* start;     // the id of the node the sequence starts on
  } cases[] = {
      {"d.style.display = 'contents'; d.offsetTop", "outer"},
      {"d.remove()", "root"},  // no ancestor left: the document element
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listener);
    // The document element gets an id so that the second row can look it up like any other node.
    Show(
        "<div id=outer><div id=d style='height: 3000px'>text</div></div><script>"
        "document.documentElement.id = 'root';"
        "addEventListener('gesturescrollstart', () => {" +
        std::string(c.listener) + "})</script>");
    const int32_t screen = runtime_base::kGestureSourceTouchscreen;
    EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollBegin, 50, 50, screen)),
              kInputHandledByEngine);
    EXPECT_EQ(Scroll(Main()).scroll_gesture_handling_node(), ById(c.start));
  }
}

// The callback given to setDistributeScroll counts how often a scroll step reaches the document
// element, which shows distribution even when no offset changes.
TEST_F(ScrollInputHandlerTest, AZeroDeltaUpdateReturnsNothingAndDistributesNothing) {
  Show(
      "<div style='height: 3000px'>text</div>"
      "<script>var steps = 0; document.documentElement.setDistributeScroll("
      "s => steps++, 'perform-before-native-scroll');</script>");
  const int32_t screen = runtime_base::kGestureSourceTouchscreen;
  ASSERT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollBegin, 50, 50, screen)),
            kInputHandledByEngine);
  // Taken as a baseline, so the test does not depend on whether the begin itself runs the
  // callback.
  const std::string after_begin = Run("steps");
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 50, 50, screen, 0, 0)),
            kInputNotHandled);
  EXPECT_EQ(Run("steps"), after_begin);
  EXPECT_EQ(ViewY(), 0);
  EXPECT_FALSE(Main()->loader().was_scrolled_by_user);
  // The sequence survives the empty update: the next real step is handled and distributed exactly
  // once.
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 50, 50, screen, 0, -10)),
            kInputHandledByEngine);
  EXPECT_EQ(Run("steps"), std::to_string(std::stoi(after_begin) + 1));
}

// A single NaN or infinity in the position, a delta or the velocity refuses the whole record,
// before any valid part of it is used. The sequence under way must not be disturbed by it.
TEST_F(ScrollInputHandlerTest, ARecordWithoutFiniteGeometryIsRefused) {
  Show("<div style='height: 3000px'>text</div>");
  const int32_t screen = runtime_base::kGestureSourceTouchscreen;
  ASSERT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollBegin, 50, 50, screen)),
            kInputHandledByEngine);
  // Remembered to show later that a refused begin neither restarts nor ends the running sequence.
  Node* handling = Scroll(Main()).scroll_gesture_handling_node();
  for (float bad : {std::nanf(""), HUGE_VALF, -HUGE_VALF}) {
    SCOPED_TRACE(bad);
    // The second record pairs a bad x delta with a good y delta of -10; a check by axis would let
    // the page scroll by 10.
    GestureEventRecord cases[] = {
        Gesture(runtime_base::kGestureScrollUpdate, 50, 50, screen, 0, bad),
        Gesture(runtime_base::kGestureScrollUpdate, 50, 50, screen, bad, -10),
        Gesture(runtime_base::kGestureScrollUpdate, bad, 50, screen, 0, -10),
        Gesture(runtime_base::kGestureScrollBegin, 50, bad, screen),
    };
    for (const GestureEventRecord& gesture : cases) {
      EXPECT_EQ(Send(Main(), gesture), kInputNotHandled);
    }
    // Position and deltas are good here, so the refusal can come from the velocity alone.
    GestureEventRecord fast = Gesture(runtime_base::kGestureScrollUpdate, 50, 50, screen, 0, -10);
    fast.velocity_y = bad;
    EXPECT_EQ(Send(Main(), fast), kInputNotHandled);
  }
  // Fifteen bad records were sent, five for each of the three values, and none may leave a trace
  // in the offset.
  EXPECT_EQ(ViewY(), 0);
  EXPECT_FALSE(Main()->loader().was_scrolled_by_user);
  EXPECT_EQ(Scroll(Main()).scroll_gesture_handling_node(), handling) << "the sequence goes on";
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 50, 50, screen, 0, -10)),
            kInputHandledByEngine);
  // Exactly 10, the last step alone: nothing from the refused records was saved up and added.
  EXPECT_EQ(ViewY(), 10);
}

// The listener cancels updates but not the begin, so the sequence starts normally and each update
// is then stopped by the script before it scrolls.
TEST_F(ScrollInputHandlerTest, APageListenerThatCancelsTheGestureKeepsThePageStill) {
  Show(
      "<div style='height: 3000px'>text</div><script>addEventListener('gesturescrollupdate',"
      "e => e.preventDefault())</script>");
  const int32_t pad = runtime_base::kGestureSourceTouchpad;
  ASSERT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollBegin, 50, 50, pad)),
            kInputHandledByEngine);
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 50, 50, pad, 0, -40)),
            kInputHandledByScript);
  EXPECT_EQ(ViewY(), 0);
}

TEST_F(ScrollInputHandlerTest, ASequenceStartedOverAChildFrameGoesToThatFrame) {
  Show(
      "<iframe style='width: 200px; height: 100px' srcdoc=\"<body style='margin: 0'>"
      "<div style='height: 1000px'>inner</div>\"></iframe><div style='height: 3000px'></div>");
  InProcessFrame* child = Main()->first_child();
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->view(), nullptr);
  // The child needs a current layout of its own, as the begin looks for the node under the point
  // inside it.
  child->view()->UpdateLifecycleToState(kLifecyclePaintClean);
  const int32_t screen = runtime_base::kGestureSourceTouchscreen;
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollBegin, 20, 20, screen)),
            kInputHandledByEngine);
  // The page's handler records at the begin that the sequence belongs to embedded content; the
  // update and the end below are sent to the page and take effect in the child.
  EXPECT_TRUE(Scroll(Main()).last_scroll_over_embedded_content());
  // The child frame began a sequence of its own at its content under the point.
  ASSERT_NE(Scroll(child).scroll_gesture_handling_node(), nullptr);
  EXPECT_EQ(Scroll(child).scroll_gesture_handling_node()->document(), child->document());
  // Its updates scroll the child, not the page around it.
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 20, 20, screen, 0, -50)),
            kInputHandledByEngine);
  EXPECT_EQ(ViewY(child), 50);
  EXPECT_EQ(ViewY(), 0);
  // Set in the page's handler although the child did the scrolling, so the consumed step is known
  // in the frame that received it.
  EXPECT_TRUE(Scroll(Main()).delta_consumed_for_scroll_sequence());
  // And its end ends the child's sequence too.
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollEnd, 20, 20, screen)),
            kInputNotHandled);
  EXPECT_EQ(Scroll(child).scroll_gesture_handling_node(), nullptr);
  EXPECT_EQ(Scroll(Main()).scroll_gesture_handling_node(), nullptr);
  // A sequence begun beside the frame scrolls the page.
  ASSERT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollBegin, 300, 20, screen)),
            kInputHandledByEngine);
  // The new begin at x = 300 lies to the right of the 200 px wide frame and replaces what the last
  // sequence recorded.
  EXPECT_FALSE(Scroll(Main()).last_scroll_over_embedded_content());
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 300, 20, screen, 0, -30)),
            kInputHandledByEngine);
  EXPECT_EQ(ViewY(), 30);
  // The child keeps the 50 px from the first sequence: the second one did not reach it.
  EXPECT_EQ(ViewY(child), 50);
}

// The box h has range along x alone (1000 - 200 px and its scrollbar's share), the page along y.
// Steps on the two axes thus move different nodes within one sequence, while the overscroll is
// kept once for the page.
TEST_F(ScrollInputHandlerTest, OverscrollOnOneAxisStaysWhenOnlyTheOtherScrolls) {
  Show(
      "<div id=h style='overflow: auto; width: 200px; height: 100px'>"
      "<div style='width: 1000px; height: 10px'></div></div><div style='height: 3000px'></div>");
  FrameView* view = Main()->view();
  OverscrollController& overscroll = Main()->page()->overscroll_controller();
  const int32_t pad = runtime_base::kGestureSourceTouchpad;
  ASSERT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollBegin, 50, 50, pad)),
            kInputHandledByEngine);
  // Above the top: nothing scrolls, the step is overscroll.
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 50, 50, pad, 0, 30)),
            kInputNotHandled);
  // Fingers moving 30 px down ask for a scroll of -30; at the top none of it is used, so all of it
  // is overscroll.
  EXPECT_EQ(overscroll.accumulated_y(), -30);
  // Sideways: the box scrolls along x, and the overscroll along y stays.
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 50, 50, pad, -20, 0)),
            kInputHandledByEngine);
  EXPECT_EQ(Run("h.scrollLeft"), "20");
  // The last scrolled node is the box and not the root scroller, yet the page's overscroll along y
  // is left as it was.
  EXPECT_EQ(Scroll(Main()).previous_gesture_scrolled_node(), ById("h"));
  EXPECT_EQ(overscroll.accumulated_x(), 0);
  EXPECT_EQ(overscroll.accumulated_y(), -30);
  // Down: the root scroller moved along y, so its overscroll starts again.
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 50, 50, pad, 0, -10)),
            kInputHandledByEngine);
  EXPECT_EQ(view->scroll_offset_y(), 10);
  EXPECT_EQ(overscroll.accumulated_y(), 0);
  // The end forgets everything.
  ASSERT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 50, 50, pad, 0, 50)),
            kInputHandledByEngine);
  // The page stood at 10, so of the 50 px upwards 10 are scrolled and 40 are left over. The step
  // counts as handled because part of it moved the page.
  EXPECT_EQ(overscroll.accumulated_y(), -40);
  Send(Main(), Gesture(runtime_base::kGestureScrollEnd, 50, 50, pad));
  EXPECT_EQ(overscroll.accumulated_y(), 0);
}

// The same begin in the corner starts a resize for a finger and an ordinary scroll sequence for a
// touchpad; the result code tells the two apart.
TEST_F(ScrollInputHandlerTest, AFingerDragsAResizeCornerAndATouchpadNeverDoes) {
  const std::string page =
      "<div id=r style='resize: both; overflow: auto; width: 100px; height: 100px'>"
      "<div style='height: 300px'></div></div><div style='height: 3000px'></div>";
  struct Case {
    int32_t source;
    InputEventResult begin;
    const char* size;  // after an update moving (10, 20)
  } cases[] = {
      {runtime_base::kGestureSourceTouchscreen, kInputHandledSuppressed, "110px 120px"},
      {runtime_base::kGestureSourceTouchpad, kInputHandledByEngine, "100px 100px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Shown again for each row, as a resize writes to the element's inline style.
    Show(page);
    // 5 px inside the bottom-right corner.
    EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollBegin, 95, 95, c.source)), c.begin);
    // The position stays at (95, 95), so the new size comes from the deltas: 100 + 10 and 100 +
    // 20. They are added with their own sign here, whereas a scroll turns it round.
    Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 95, 95, c.source, 10, 20));
    Main()->view()->UpdateLifecycleToState(kLifecyclePaintClean);
    // The drag writes the box's own size (its scrollbar takes room from the used width).
    EXPECT_EQ(Run("r.style.width + ' ' + r.style.height"), c.size);
    Send(Main(), Gesture(runtime_base::kGestureScrollEnd, 95, 95, c.source));
    // The end must leave resize mode, or the next gesture would go on dragging the box.
    EXPECT_FALSE(Scroll(Main()).in_resize_mode());
  }
  // A finger away from the corner scrolls the box.
  Show(page);
  const int32_t screen = runtime_base::kGestureSourceTouchscreen;
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollBegin, 50, 50, screen)),
            kInputHandledByEngine);
  EXPECT_FALSE(Scroll(Main()).in_resize_mode());
  EXPECT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 50, 50, screen, 0, -30)),
            kInputHandledByEngine);
  // The box has range along y, so the finger scrolls it by 30 px, and the inline width shows that
  // no resize took place.
  EXPECT_EQ(Run("r.scrollTop + ' ' + r.style.width"), "30 100px");
}

TEST_F(ScrollInputHandlerTest, TheMouseResizesOnlyWhileAButtonIsPressed) {
  Show(
      "<div id=r style='resize: horizontal; overflow: auto; width: 100px; height: 100px'>"
      "</div>");
  ScrollInputHandler& scroll = Scroll(Main());
  MouseInputHandler& mouse = Main()->event_handler().mouse();
  // Resize mode is entered directly, without a press, so that each row controls the pressed flag
  // alone. The cast needs an element with a layout box, which r has after Show.
  scroll.SetResizeTarget(static_cast<BoxLayoutNode*>(ById("r")->GetLayoutBox()), {95, 95});
  ASSERT_TRUE(scroll.in_resize_mode());
  // The corner is at (100, 100) and the press at (95, 95), so 5 px remain on each axis, kept in
  // units of 1/64 px. This distance is added to later positions so that the corner does not jump
  // to the pointer.
  EXPECT_EQ(scroll.offset_from_resize_corner(), (IntPoint{5 * 64, 5 * 64}));
  // The new width is the pointer's x plus the 5 px offset: 145 gives 150, 40.6 gives 45.6 and
  // rounds to 46, and -500 gives -495 and is held at 0. The y of 130 is ignored, as the box
  // resizes horizontally. A button-down record changes nothing even with the flag set, since
  // resizing follows moves.
  struct Case {
    int32_t kind;
    bool pressed;
    float x, y;
    const char* style;  // the inline width and height after the record
  } cases[] = {
      {runtime_base::kInputPointerMove, false, 145, 130, "100px 100px"},
      {runtime_base::kInputButtonDown, true, 145, 130, "100px 100px"},
      {runtime_base::kInputPointerMove, true, 145, 130, "150px 100px"},  // horizontal only
      {runtime_base::kInputPointerMove, true, 40.6f, 130, "46px 100px"},
      {runtime_base::kInputPointerMove, true, -500, 130, "0px 100px"},  // never below 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.pressed << " " << c.x);
    // The resize goes by this flag in the mouse handler: the records name the left button in every
    // row, including the first, where nothing may move.
    mouse.SetFlags(kMousePressed, c.pressed);
    runtime_base::NativeMouseInput input = runtime_base::MakeNativeMouseInput(
        c.kind, 0, 0, 0, 0, runtime_base::kMouseButtonLeft, 0, 0, 0);
    input.x = c.x;  // the maker floors; the resize rounds
    input.y = c.y;
    scroll.ResizeOnMouseMove(input);
    EXPECT_EQ(Run("r.style.width + ' ' + r.style.height"), c.style);
    Main()->view()->UpdateLifecycleToState(kLifecyclePaintClean);
    // Back to the starting width, with a layout before and after, so that each row starts from a
    // box of 100 px and does not build on the one before.
    Run("r.style.width = '100px'");
    Main()->view()->UpdateLifecycleToState(kLifecyclePaintClean);
  }
}

// A press in a box's resize corner, moves with the button held and the release: the release
// ends the resize, so later moves with no button neither resize the box nor keep the cursor.
TEST_F(ScrollInputHandlerTest, TheReleaseEndsAResizeByTheCorner) {
  Show(
      "<div id=r style='resize: both; overflow: auto; width: 100px; height: 100px'>"
      "</div>");
  // Sends records through the view's own input entry, unlike the test above, so the press itself
  // has to find the corner and start the resize. A move carries no button, no click count and no
  // modifier.
  auto mouse = [&](int32_t kind, float x, float y) {
    const bool button = kind != runtime_base::kInputPointerMove;
    return view_->HandleMouseInput(runtime_base::MakeNativeMouseInput(
        kind, x, y, x, y, button ? runtime_base::kMouseButtonLeft : runtime_base::kMouseButtonNone,
        button ? 1 : 0,
        kind == runtime_base::kInputButtonDown ? runtime_base::kModifierLeftButton : 0, 1000.0));
  };
  // The point is 3 px inside the bottom-right corner, within the area that starts a resize.
  ASSERT_EQ(mouse(runtime_base::kInputButtonDown, 97, 97), kInputHandledByEngine);
  ASSERT_TRUE(Scroll(Main()).in_resize_mode());
  (void)mouse(runtime_base::kInputPointerMove, 147, 127);
  (void)mouse(runtime_base::kInputButtonUp, 147, 127);
  EXPECT_FALSE(Scroll(Main()).in_resize_mode());
  Main()->view()->UpdateLifecycleToState(kLifecyclePaintClean);
  // Taken as the drag left it, after a layout; the test is about the later move to (300, 300) not
  // changing it.
  const std::string size = Run("r.style.width + ' ' + r.style.height");
  (void)mouse(runtime_base::kInputPointerMove, 300, 300);
  EXPECT_EQ(Run("r.style.width + ' ' + r.style.height"), size);
}

TEST_F(ScrollInputHandlerTest, ClearForgetsTheSequenceAndThePagesOverscroll) {
  Show("<div style='height: 3000px'>text</div>");
  const int32_t pad = runtime_base::kGestureSourceTouchpad;
  ASSERT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollBegin, 50, 50, pad)),
            kInputHandledByEngine);
  ASSERT_EQ(Send(Main(), Gesture(runtime_base::kGestureScrollUpdate, 50, 50, pad, 0, 30)),
            kInputNotHandled);
  // A non-zero overscroll is needed first, or the zero after Clear would prove nothing.
  ASSERT_EQ(Main()->page()->overscroll_controller().accumulated_y(), -30);
  // Ends the sequence without an end record: the node and the chain go, and so does the
  // overscroll, although that is kept by the page and not by this handler.
  Scroll(Main()).Clear();
  EXPECT_EQ(Scroll(Main()).scroll_gesture_handling_node(), nullptr);
  EXPECT_TRUE(Scroll(Main()).scroll_chain().empty());
  EXPECT_FALSE(Scroll(Main()).delta_consumed_for_scroll_sequence());
  EXPECT_EQ(Main()->page()->overscroll_controller().accumulated_y(), 0);
  EXPECT_FALSE(Scroll(Main()).MiddleAutoscrollActive());
}

}  // namespace
}  // namespace engine
