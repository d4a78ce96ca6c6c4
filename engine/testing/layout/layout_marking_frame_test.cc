// What a running page shows of the frame view's layout support: a text change made by script
// marks the text's layout node, and the first marking of a node is traced with its frame, name
// and reason while a second one is not; a box that changes size marks its element's size
// observations; the view's scroll offset floors to whole pixels, and points convert between the
// view and its own or a scrolling box's scrollbar. Also the scrolling reasons' trace value.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/trace/traced_value.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/observers/resize_observer.h"
#include "engine/frame/frame_view_layout_support.h"
#include "engine/frame/scrolling/scrollbar.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class LayoutMarkingFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    ShowPage("<!doctype html><style>body { margin: 0 }</style>" + markup);
    Update();
  }
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
};

TEST_F(LayoutMarkingFrameTest, AFirstMarkingIsTracedOnceAndEveryMarkingAsksForAPaintCheck) {
  Load("<p id=p>some text</p>");
  LayoutNode* text = ById("p")->firstChild()->GetLayoutNode();
  ASSERT_NE(text, nullptr);
  ASSERT_FALSE(text->NeedsLayout());
  TraceReader trace;
  trace.Start("kiln.layout.invalidation");
  text->MarkNeedsLayout(layout_reason::kStyleChange);
  text->ClearPaintMarks();
  text->MarkNeedsLayout(layout_reason::kStyleChange);
  EXPECT_TRUE(text->may_need_paint_invalidation());  // asked for again after the walk cleared it
  Update();
  EXPECT_FALSE(text->NeedsLayout());
  // Script changes the text: its layout node is marked as the page updates.
  EXPECT_EQ(Run("document.getElementById('p').firstChild.data = 'other words'; 1"), "1");
  Update();
  const std::string events = trace.Finish();
  EXPECT_EQ(CountOf(events, "\"reason\":\"style changed\""), 1u) << events;
  EXPECT_EQ(CountOf(events, "\"reason\":\"text changed\""), 1u) << events;
  EXPECT_NE(events.find("\"name\":\"LayoutInvalidated\""), std::string::npos) << events;
  EXPECT_NE(events.find("\"frame\":\"0x"), std::string::npos) << events;
  EXPECT_EQ(ById("p")->firstChild()->GetLayoutNode()->GetFrame(), frame_);
}

TEST_F(LayoutMarkingFrameTest, ARootThatCannotBeLaidOutAloneTurnsIntoAWholeLayout) {
  Load("<div id=block>text</div><span id=inline style='display: inline-block'>text</span>");
  struct Case {
    const char* id;
    bool laid_out_alone;
  };
  for (const Case& c : {Case{"block", true}, Case{"inline", false}}) {
    SCOPED_TRACE(c.id);
    LayoutNode* node = ById(c.id)->GetLayoutNode();
    ASSERT_NE(node, nullptr);
    node->SetFlagA(LayoutNode::kNeedsSelfLayout);  // marked alone, as a layout root is
    view_->ScheduleSubtreeRelayout(node);
    TraceReader trace;
    trace.Start("kiln.layout,kiln.layout.statistics");
    view_->UpdateLayoutIfNeeded();
    const std::string events = trace.Finish();
    EXPECT_EQ(events.find("\"roots\":1") != std::string::npos, c.laid_out_alone) << events;
    EXPECT_FALSE(node->NeedsLayout());
    EXPECT_TRUE(view_->subtree_roots().IsEmpty());
  }
}

TEST_F(LayoutMarkingFrameTest, ABoxThatChangesSizeMarksItsElementsSizeObservations) {
  Load("<div id=box style='width: 100px; height: 50px'></div>");
  Element* element = ById("box");
  ResizeObserver* observer = ResizeObserver::Create(nullptr, frame_->document());
  observer->Observe(element);
  ResizeObservation* observation = element->ResizeObservers()->Find(observer);
  ASSERT_NE(observation, nullptr);
  auto* box = static_cast<BoxLayoutNode*>(element->GetLayoutNode());
  ASSERT_NE(box, nullptr);
  observation->set_size_changed(false);
  box->SetWidth(SubpixelLength::FromInt(100));  // its width already
  EXPECT_FALSE(observation->size_changed());
  // The page gives the box a new width: layout stores it and the observation is marked (before
  // the frame's observation step gathers and delivers it).
  EXPECT_EQ(Run("document.getElementById('box').style.width = '120px'; 1"), "1");
  view_->UpdateLayoutIfNeeded();
  EXPECT_EQ(box->FrameRect().width(), SubpixelLength::FromInt(120));
  EXPECT_TRUE(observation->size_changed());
  observer->Disconnect();
}

TEST_F(LayoutMarkingFrameTest, ScrollOffsetsFloorAndScrollbarPointsConvertBothWays) {
  Load("<div style='height: 3000px'></div>");
  // The page scrolls down only: its contents are no wider than the view.
  view_->SetScrollOffset(10.7f, 20.7f);
  EXPECT_EQ(view_->FlooredScrollOffset(), (IntPoint{0, 20}));
  EXPECT_EQ(view_->FlooredScrollOffsetX(), 0);
  EXPECT_EQ(view_->FlooredScrollOffsetY(), 20);

  // The tall page has its vertical scrollbar; taken away, there is none until one is given, and
  // none once it is taken away again.
  EXPECT_NE(view_->VerticalScrollbar(), nullptr);
  view_->SetScrollbar(ScrollbarOrientation::kVertical, nullptr);
  EXPECT_EQ(view_->VerticalScrollbar(), nullptr);
  view_->SetScrollbar(ScrollbarOrientation::kVertical,
                      CreateRegularScrollbar(nullptr, ScrollbarOrientation::kVertical,
                                             ScrollbarThickness::kRegular, nullptr));
  Scrollbar* own = view_->VerticalScrollbar();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(view_->HorizontalScrollbar(), nullptr);
  own->SetFrameRect({785, 0, 15, 600});
  std::unique_ptr<Scrollbar> inner = CreateRegularScrollbar(
      nullptr, ScrollbarOrientation::kHorizontal, ScrollbarThickness::kSmall, nullptr);
  inner->SetFrameRect({40, 300, 200, 15});

  struct Case {
    const char* name;
    const Scrollbar* scrollbar;
    IntPoint in_scrollbar;
    IntPoint in_view;
  };
  const Case cases[] = {
      // The view's own scrollbar stays where it is when the contents scroll.
      {"own", own, {5, 7}, {790, 7}},
      // A scrolling box's scrollbar moves with the contents.
      {"inner", inner.get(), {5, 7}, {40 + 5, 300 + 7 - 20}},
      // Each step saturates on its own: past the top, then the scrollbar's place below it.
      {"far corner", inner.get(), {INT32_MAX - 1, INT32_MIN + 1}, {INT32_MAX, INT32_MIN + 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IntPoint in_view = view_->ConvertFromScrollbarToView(*c.scrollbar, c.in_scrollbar);
    EXPECT_EQ(in_view, c.in_view);
    if (c.in_view.x == INT32_MAX) continue;  // saturated: the way back cannot recover the point
    EXPECT_EQ(view_->ConvertFromViewToScrollbar(*c.scrollbar, in_view), c.in_scrollbar);
  }
  view_->SetScrollbar(ScrollbarOrientation::kVertical, nullptr);
  EXPECT_EQ(view_->VerticalScrollbar(), nullptr);
}

TEST(ScrollingReasonTraceTest, ReasonsAreWrittenInTheirFixedOrderLeavingOutTheUnnamedBits) {
  struct Case {
    uint32_t reasons;
    const char* expected;
  };
  const Case cases[] = {
      {0, "{\"mainThreadScrollingReasons\":[]}"},
      {0x40 | 0x4000 | 0x400000 | 0x80000000u, "{\"mainThreadScrollingReasons\":[]}"},
      {kScrollingReasonFixedBackground | kScrollingReasonThreadedScrollingOff,
       "{\"mainThreadScrollingReasons\":[\"has fixed-background objects\","
       "\"threaded scrolling turned off\"]}"},
      // 0x20 is written after the bits up to 0x200000.
      {0x20 | 0x200000 | 0x2000,
       "{\"mainThreadScrollingReasons\":[\"scrolling reason 0x2000\","
       "\"scrolling reason 0x200000\",\"scrolling reason 0x20\"]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reasons);
    base::TracedValue value;
    WriteReasonNamesToTraceValue(c.reasons, &value);
    std::string json;
    value.AppendAsJson(&json);
    EXPECT_EQ(json, c.expected);
  }
  base::TracedValue all;
  WriteReasonNamesToTraceValue(0xffffffffu, &all);
  std::string json;
  all.AppendAsJson(&json);
  EXPECT_EQ(CountOf(json, "\","), 19u) << json;  // twenty names
}

}  // namespace
}  // namespace engine
