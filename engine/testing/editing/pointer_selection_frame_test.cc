// Mouse presses, drags and releases selecting through the frame's pointer selection controller,
// over laid-out pages whose text is 10px squares on 10px lines; and the caret keeper that blinks
// and paints the caret the presses place.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/selection/caret_keeper.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/focus_controller.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/frame/page.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "runtime_base/ui/gesture_event_record.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

class PointerSelectionTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    SetCaretBlinkIntervalForTesting(0.5);
  }
  void TearDown() override {
    SetCaretBlinkIntervalForTesting(-1);
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  SelectionOwner& Owner() { return *SelectionOwner::Of(*frame_); }
  void Show(const std::string& markup) {
    ShowTextPage(markup);
    frame_->page()->focus_controller().SetFocusedFrame(frame_);
  }
  static runtime_base::NativeMouseInput Mouse(int32_t kind, int x, int y, int32_t clicks,
                                              int32_t modifiers) {
    const int32_t button = runtime_base::kMouseButtonLeft;
    return runtime_base::MakeNativeMouseInput(kind, x, y, x, y, button, clicks,
                                              modifiers | runtime_base::kModifierLeftButton, 0);
  }
  void Press(int x, int y, int32_t clicks = 1, int32_t modifiers = 0) {
    (void)frame_->event_handler().HandleMousePressEvent(
        Mouse(runtime_base::kInputButtonDown, x, y, clicks, modifiers));
  }
  void Move(int x, int y) {
    (void)frame_->event_handler().HandleMouseMoveEvent(
        Mouse(runtime_base::kInputPointerMove, x, y, 0, 0), nullptr);
  }
  void Release(int x, int y, int32_t clicks = 1) {
    (void)frame_->event_handler().HandleMouseReleaseEvent(
        Mouse(runtime_base::kInputButtonUp, x, y, clicks, 0));
  }
  void Click(int x, int y, int32_t clicks = 1, int32_t modifiers = 0) {
    Press(x, y, clicks, modifiers);
    Release(x, y, clicks);
  }
  // The shown selection: its kind and both ends as "node@offset".
  std::string Shown() {
    const DisplaySelection& s = Owner().DisplaySelectionAfterUpdate();
    auto at = [](const Position& p) {
      if (p.IsNull()) return std::string("null");
      return NodeName(p.AnchorNode()) + "@" + std::to_string(p.OffsetInContainer());
    };
    return std::to_string(s.kind()) + " " + at(s.start()) + " " + at(s.end());
  }
  // The mouse record of a press at a point and what it hits, made from touch when asked.
  MouseEventHitRecord RecordAt(int x, int y, bool touch) {
    return PerformMouseHitTestInFrame(
        *frame_, kHitTestReadOnly,
        Mouse(runtime_base::kInputButtonDown, x, y, 1, touch ? kMouseFromTouchModifier : 0));
  }
  void MenuAt(int x, int y) {
    (void)frame_->event_handler().HandleMouseInput(
        Mouse(runtime_base::kInputMenuRequest, x, y, 1, 0));
  }
  std::string Base() {
    const Position& base = Owner().DisplaySelectionAfterUpdate().base();
    return base.IsNull() ? "null" : std::to_string(base.OffsetInContainer());
  }
};

// A press puts the caret at the character boundary nearest the point; a double press selects the
// word (white space after it too with the double-click flag); a triple press the paragraph.
TEST_F(PointerSelectionTest, ClickCountsSelectCaretWordAndParagraph) {
  struct Case {
    int x;
    int32_t clicks;
    uint32_t flags;
    const char* shown;
  } cases[] = {
      {22, 1, 0, "1 \"abc def gh\" in p@2 \"abc def gh\" in p@2"},
      {28, 1, 0, "1 \"abc def gh\" in p@3 \"abc def gh\" in p@3"},
      {52, 2, 0, "2 \"abc def gh\" in p@4 \"abc def gh\" in p@7"},
      {52, 2, PointerSelectionController::kSelectTrailingWhitespace,
       "2 \"abc def gh\" in p@4 \"abc def gh\" in p@8"},
      {52, 3, 0, "2 \"abc def gh\" in p@0 \"abc def gh\" in p@10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " x" + std::to_string(c.clicks));
    Show("<div id=p contenteditable>abc def gh</div><div>below</div>");
    Owner().pointer_selection().set_double_click_flags(c.flags);
    for (int32_t count = 1; count <= c.clicks; ++count) Click(c.x, 5, count);
    EXPECT_EQ(Shown(), c.shown);
  }
}

// A long press on a word selects it and gives its frame the page's focus (the keys that follow
// go to the selection); one on text that refuses selection selects nothing and leaves the focus
// where it was.
TEST_F(PointerSelectionTest, ALongPressSelectingAWordFocusesItsFrame) {
  const struct {
    int x, y;
    const char* shown;
    bool focused;
  } cases[] = {
      {52, 5, "2 \"abc def gh\" in p@4 \"abc def gh\" in p@7", true},
      {12, 15, "0 null null", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Show("<div id=p>abc def gh</div><div style='user-select: none'>xyz</div>");
    frame_->page()->focus_controller().SetFocusedFrame(nullptr);
    runtime_base::GestureEventRecord press = runtime_base::MakeGestureEventRecord(
        runtime_base::kGestureLongPress, c.x, c.y, runtime_base::kGestureSourceTouchscreen);
    (void)frame_->event_handler().HandleGestureEvent(press);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(frame_->page()->focus_controller().focused_frame() == frame_, c.focused);
  }
}

// The frame hands its selection out as a new live range: none before a press, collapsed for a
// caret, the word after a double press; a later change of the selection leaves it alone.
TEST_F(PointerSelectionTest, TheFramesSelectionAsARange) {
  Show("<div id=p contenteditable>abc def gh</div>");
  EXPECT_EQ(frame_->SelectionAsRange(), nullptr);
  Click(22, 5);
  Range* caret = frame_->SelectionAsRange();
  ASSERT_NE(caret, nullptr);
  EXPECT_TRUE(caret->IsCollapsed());
  EXPECT_EQ(caret->start().Offset(), 2);
  Click(52, 5, 1);
  Click(52, 5, 2);
  Range* word = frame_->SelectionAsRange();
  ASSERT_NE(word, nullptr);
  EXPECT_NE(word, caret);
  EXPECT_EQ(RefStringToUtf8(word->ToString()), "def");
  Click(22, 5);
  EXPECT_EQ(RefStringToUtf8(word->ToString()), "def");
  EXPECT_TRUE(caret->IsCollapsed());
}

// An extending press keeps the far end as the base; a press inside the range keeps it until the
// release at the same point collapses it (to a caret where it is editable, to nothing where not).
TEST_F(PointerSelectionTest, ExtendingAndPressingInsideARange) {
  Show("<div id=p contenteditable>abcdefghij</div>");
  Click(22, 5);
  Click(82, 5, 1, runtime_base::kModifierShift);
  EXPECT_EQ(Shown(), "2 \"abcdefghij\" in p@2 \"abcdefghij\" in p@8");
  EXPECT_EQ(Base(), "2");
  // Near the start of the range: the end stays the base.
  Click(32, 5, 1, runtime_base::kModifierShift);
  EXPECT_EQ(Shown(), "2 \"abcdefghij\" in p@3 \"abcdefghij\" in p@8");
  EXPECT_EQ(Base(), "8");

  Press(52, 5);
  EXPECT_TRUE(Owner().pointer_selection().single_click_in_selection());
  EXPECT_EQ(Shown(), "2 \"abcdefghij\" in p@3 \"abcdefghij\" in p@8");
  Release(52, 5);
  EXPECT_EQ(Shown(), "1 \"abcdefghij\" in p@5 \"abcdefghij\" in p@5");

  Show("<div id=p>abcdefghij</div>");
  Click(22, 5);
  Click(82, 5, 1, runtime_base::kModifierShift);
  Press(52, 5);
  Release(52, 5);
  EXPECT_EQ(Shown(), "0 null null");
}

// A press on a focusable element nested in the focused one keeps the focus where it is while a
// selected range holds the pressed element whole; without the range the press focuses it.
TEST_F(PointerSelectionTest, APressInsideASelectedRangeKeepsTheEnclosingFocus) {
  Show("<div id=outer tabindex=0><span id=inner tabindex=0>abcde</span> fgh</div>");
  ASSERT_EQ(RunInFrame(frame_,
                       "const outer = document.getElementById('outer'); outer.focus();"
                       "const range = document.createRange(); range.selectNodeContents(outer);"
                       "getSelection().addRange(range);"
                       "document.activeElement.id + ' ' + getSelection().isCollapsed"),
            "outer false");
  Press(22, 5);
  EXPECT_EQ(RunInFrame(frame_, "document.activeElement.id"), "outer");
  Release(22, 5);
  RunInFrame(frame_, "getSelection().removeAllRanges()");
  Press(22, 5);
  EXPECT_EQ(RunInFrame(frame_, "document.activeElement.id"), "inner");
  Release(22, 5);
}

// A drag extends from the press; after a double press it extends by whole words.
TEST_F(PointerSelectionTest, DragsExtendFromThePress) {
  Show("<div id=p contenteditable>abc def ghi</div>");
  Press(12, 5);
  Move(48, 5);
  Move(62, 5);
  Release(62, 5);
  EXPECT_EQ(Shown(), "2 \"abc def ghi\" in p@1 \"abc def ghi\" in p@6");
  EXPECT_EQ(Owner().pointer_selection().selection_state(), kPointerRangeMade);

  Click(12, 5);
  Press(12, 5, 2);
  Move(92, 5);
  Release(92, 5, 2);
  EXPECT_EQ(Shown(), "2 \"abc def ghi\" in p@0 \"abc def ghi\" in p@11");
}

// A page that cancels selectstart keeps every press and drag from selecting.
TEST_F(PointerSelectionTest, CancelledSelectStartPreventsPressSelections) {
  Show(
      "<div id=p contenteditable>abc def</div>"
      "<script>document.addEventListener('selectstart', e => e.preventDefault())</script>");
  Click(22, 5);
  EXPECT_EQ(Shown(), "0 null null");
  Click(52, 5, 1);
  Click(52, 5, 2);
  EXPECT_EQ(Shown(), "0 null null");
  Press(12, 5);
  Move(62, 5);
  Release(62, 5);
  EXPECT_EQ(Shown(), "0 null null");
}

// The caret keeper: only a caret in the focused editable content blinks and is painted; blinking
// keeps its rhythm through repeated updates, holds still while kept shown, and a zero interval
// gives a steady caret.
TEST_F(PointerSelectionTest, CaretBlinksOnlyInFocusedEditableContent) {
  Show("<div id=p>plain</div><div id=e contenteditable>edit</div>");
  CaretKeeper& caret = Owner().caret();
  Click(22, 5);
  caret.UpdateDisplay();
  EXPECT_FALSE(caret.ShouldBlink());
  EXPECT_FALSE(caret.blink_timer_active());
  EXPECT_EQ(caret.paint_client().painter(), nullptr);

  Click(22, 15);
  caret.UpdateDisplay();
  EXPECT_TRUE(caret.ShouldBlink());
  EXPECT_TRUE(caret.blink_timer_active());
  EXPECT_TRUE(caret.shown());
  EXPECT_NE(caret.paint_client().painter(), nullptr);
  // A tick hides it; an update while the timer runs does not restart it in the shown phase.
  caret.OnBlinkTimer();
  EXPECT_FALSE(caret.shown());
  caret.UpdateBlink();
  EXPECT_FALSE(caret.shown());
  caret.OnBlinkTimer();
  EXPECT_TRUE(caret.shown());
  // Kept shown, ticks never hide it.
  caret.SetKeepShown(true);
  caret.OnBlinkTimer();
  caret.OnBlinkTimer();
  EXPECT_TRUE(caret.shown());
  caret.SetKeepShown(false);

  SetCaretBlinkIntervalForTesting(0);
  caret.StopBlink();
  caret.UpdateBlink();
  EXPECT_FALSE(caret.blink_timer_active());
  EXPECT_TRUE(caret.shown());

  // Another frame focused: the caret hides and stops.
  frame_->page()->focus_controller().SetFocusedFrame(nullptr);
  caret.UpdateDisplay();
  EXPECT_EQ(caret.hidden(), 1);
  EXPECT_FALSE(caret.shown());
  EXPECT_EQ(caret.paint_client().painter(), nullptr);
}

// The caret is painted where the click put it, in the caret colour, one pixel wide over the
// line; its bounds in the document say the same.
TEST_F(PointerSelectionTest, CaretIsPaintedAtItsPlace) {
  SetCaretBlinkIntervalForTesting(0);
  Show("<div id=p contenteditable style='caret-color: #0000ff; margin-left: 10px'>abcd</div>");
  Click(42, 5);
  Relayout();
  Owner().caret().UpdateDisplay();
  const gfx2d::IntRect bounds = Owner().caret().AbsoluteCaretBounds();
  EXPECT_EQ(bounds.x, 40);
  EXPECT_EQ(bounds.y, 0);
  EXPECT_EQ(bounds.height, 10);
  PaintView();
  EXPECT_EQ(Pixel(bounds.x, 5), 0xFF0000FFu);
  EXPECT_NE(Pixel(bounds.x + bounds.width, 5), 0xFF0000FFu);

  // A range shows no caret.
  Click(62, 5, 1, runtime_base::kModifierShift);
  Owner().caret().UpdateDisplay();
  EXPECT_EQ(Owner().caret().AbsoluteCaretBounds().width, 0);
  PaintView();
  EXPECT_NE(Pixel(bounds.x, 5), 0xFF0000FFu);
}

// A press into an element with user-select all takes the element whole; a drag from outside
// into it extends past it.
TEST_F(PointerSelectionTest, UserSelectAllElementsAreTakenWhole) {
  Show("<div id=p>ab<span id=s style='user-select:all'>cde</span>fgh</div>");
  Click(32, 5);
  EXPECT_EQ(Owner().DisplaySelectionAfterUpdate().kind(), kRangeSelection);
  EXPECT_EQ(RefStringToUtf8(Owner().SelectedText(RangeTextWalkerFlags())), "cde");
  // A click outside the range places a caret.
  Click(72, 5);
  EXPECT_EQ(Shown(), "1 \"fgh\" in p@2 \"fgh\" in p@2");
  Press(12, 5);
  Move(32, 5);
  Release(32, 5);
  EXPECT_EQ(RefStringToUtf8(Owner().SelectedText(RangeTextWalkerFlags())), "bcde");
}

// Before a context menu the misspelled word under the press is selected exactly; a press inside
// the selection changes nothing; elsewhere the word under it is selected.
TEST_F(PointerSelectionTest, ContextMenuPressSelectsMisspellingOrWord) {
  Show("<div id=p contenteditable>abc dfe ghi</div>");
  Node* text = ById("p")->firstChild();
  DocumentMarkers* markers = DocumentMarkers::Of(*frame_->document());
  ASSERT_NE(markers, nullptr);
  markers->AddMarkerWithDescription(Position::Make(text, 4), Position::Make(text, 7),
                                    MarkerType::Spelling, RefString());
  MenuAt(52, 5);
  EXPECT_EQ(Shown(), "2 \"abc dfe ghi\" in p@4 \"abc dfe ghi\" in p@7");
  MenuAt(62, 5);
  EXPECT_EQ(Shown(), "2 \"abc dfe ghi\" in p@4 \"abc dfe ghi\" in p@7");
  MenuAt(92, 5);
  EXPECT_EQ(Shown(), "2 \"abc dfe ghi\" in p@8 \"abc dfe ghi\" in p@11");
}

// A long press selects the word under it without the space after it, and places a caret on
// white space; a touch press shows the selection's handles.
TEST_F(PointerSelectionTest, LongPressSelectsAWordOrPlacesACaret) {
  Show("<div id=p contenteditable style='white-space:pre'>abc   def</div>");
  EXPECT_TRUE(Owner().HandleGestureLongPress(RecordAt(12, 5, true)));
  EXPECT_EQ(Shown(), "2 \"abc   def\" in p@0 \"abc   def\" in p@3");
  EXPECT_TRUE(Owner().HandleVisible());
  EXPECT_FALSE(Owner().HandleGestureLongPress(RecordAt(45, 5, true)));
  EXPECT_EQ(Owner().DisplaySelectionAfterUpdate().kind(), kCaretSelection);
}

}  // namespace
}  // namespace engine
