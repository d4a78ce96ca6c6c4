/*
 * Reports layout invalidations and main-thread scrolling reasons to tracing, and gives the frame
 * view its scrollbar access, scrollbar coordinate conversions and a check of its subtree layout
 * roots. Invalidations reach the trace through a callback that InstallLayoutInvalidationTracing()
 * registers; it finds the view through the node's frame and lets that view build the event. The
 * scrollbar conversions share FlooredScrollOffset(), so they agree on whole pixels with the view's
 * other integer conversions.
 */
#include "engine/frame/frame_view_layout_support.h"

#include <iterator>

#include "base/trace/traced_value.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/layout/layout_invalidation.h"
#include "engine/layout/layout_node.h"

namespace engine {

// Layout-invalidation tracing ---------------------------------------------------------------------

void TraceLayoutNodeInvalidation(const LayoutNode& node, const char* reason) {
  // Tested before anything else so that an untraced invalidation does not pay for finding the view
  // and building the event's arguments.
  if (!FrameView::LayoutInvalidationTraced()) return;
  InProcessFrame* frame = node.GetFrame();
  FrameView* view = frame != nullptr ? frame->view() : nullptr;
  if (view == nullptr) return;  // a tree no view shows: no frame to name
  FrameView::EmitTraceEventWithValue(kLayoutInvalidatedTraceEvent,
                                     view->BuildLayoutInvalidationTraceArgs(&node, reason));
}

// Until this has run, nothing here connects TraceLayoutNodeInvalidation() to the layout code. The
// setter's result is discarded.
void InstallLayoutInvalidationTracing() {
  (void)SetLayoutInvalidationTracer(&TraceLayoutNodeInvalidation);
}

// Main-thread scrolling reasons ------------------------------------------------------------------

namespace {

struct ReasonName {
  // Meant to hold a single bit: the writer tests it with &, so a row with two bits would match
  // when either one is set.
  uint32_t bit;
  const char* name;
};

// In the order they are written.
constexpr ReasonName kReasonNames[] = {
    {kScrollingReasonFixedBackground, "has fixed-background objects"},
    {kScrollingReasonInnerScrollableArea, "scrollable view holds an inner scroller"},
    {kScrollingReasonThreadedScrollingOff, "threaded scrolling turned off"},
    {0x8, "scrolling reason 0x8"},
    {0x10, "scrolling reason 0x10"},
    {0x2000, "scrolling reason 0x2000"},
    {0x8000, "scrolling reason 0x8000"},
    {0x10000, "scrolling reason 0x10000"},
    {0x20000, "scrolling reason 0x20000"},
    {0x40000, "scrolling reason 0x40000"},
    {0x80000, "scrolling reason 0x80000"},
    {0x100000, "scrolling reason 0x100000"},
    {0x200000, "scrolling reason 0x200000"},
    {0x20, "scrolling reason 0x20"},
    {0x80, "scrolling reason 0x80"},
    {0x100, "scrolling reason 0x100"},
    {0x200, "scrolling reason 0x200"},
    {0x400, "scrolling reason 0x400"},
    {0x800, "scrolling reason 0x800"},
    {0x1000, "scrolling reason 0x1000"},
};
// Adding or removing a row stops the build until this count is changed as well.
static_assert(std::size(kReasonNames) == 20);

}  // namespace

// Names come out in table order, not by bit value: 0x20 | 0x2000 writes the name for 0x2000 first.
// Zero reasons still write an empty list, and a bit without a row is dropped silently.
void WriteReasonNamesToTraceValue(uint32_t reasons, base::TracedValue* payload) {
  payload->BeginList(kScrollingReasonsTraceKey);
  for (const ReasonName& reason : kReasonNames) {
    if ((reasons & reason.bit) != 0) payload->AppendString(base::StringSpan(reason.name));
  }
  payload->EndList();
}

// The view's scrollbars and scroll offset ---------------------------------------------------------

namespace {

int32_t SaturatedAdd(int32_t a, int32_t b) {
  int32_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT32_MAX : INT32_MIN;
  return sum;
}

int32_t SaturatedSubtract(int32_t a, int32_t b) {
  int32_t difference;
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? INT32_MAX : INT32_MIN;
  return difference;
}

}  // namespace

Scrollbar* FrameView::HorizontalScrollbar() const { return scrollbars_.HorizontalScrollbar(); }

Scrollbar* FrameView::VerticalScrollbar() const { return scrollbars_.VerticalScrollbar(); }

// Ownership passes to `scrollbars_`, while the two getters hand out plain pointers that do not
// keep a scrollbar alive.
void FrameView::SetScrollbar(ScrollbarOrientation orientation,
                             std::unique_ptr<Scrollbar> scrollbar) {
  scrollbars_.SetScrollbar(orientation, std::move(scrollbar));
}

// Whole-pixel conversions take their offset from here, (10.7, 3.2) giving (10, 3). Rounding
// differently in one of them would put it a pixel away from the others.
IntPoint FrameView::FlooredScrollOffset() const {
  return FloorPointToIntegers({scroll_offset_x_, scroll_offset_y_});
}

IntPoint FrameView::ConvertFromScrollbarToView(const Scrollbar& scrollbar, IntPoint point) const {
  IntPoint result = point;
  // The view's own two scrollbars stay put when the contents scroll, so their location is already
  // in view coordinates. Any other scrollbar is taken to sit in the contents: at (50, 80) with a
  // scroll offset of (10, 3), its point (2, 4) becomes (-8, 1) and then (42, 81).
  if (&scrollbar != HorizontalScrollbar() && &scrollbar != VerticalScrollbar()) {
    const IntPoint offset = FlooredScrollOffset();
    result = {SaturatedSubtract(result.x, offset.x), SaturatedSubtract(result.y, offset.y)};
  }
  const IntPoint location = scrollbar.Location();
  return {SaturatedAdd(result.x, location.x), SaturatedAdd(result.y, location.y)};
}

// Undoes ConvertFromScrollbarToView() with the same test for the view's own scrollbars, so the two
// must change together: (42, 81) becomes (52, 84) and then (2, 4). Saturated values do not come
// back.
IntPoint FrameView::ConvertFromViewToScrollbar(const Scrollbar& scrollbar, IntPoint point) const {
  IntPoint result = point;
  if (&scrollbar != HorizontalScrollbar() && &scrollbar != VerticalScrollbar()) {
    const IntPoint offset = FlooredScrollOffset();
    result = {SaturatedAdd(result.x, offset.x), SaturatedAdd(result.y, offset.y)};
  }
  const IntPoint location = scrollbar.Location();
  return {SaturatedSubtract(result.x, location.x), SaturatedSubtract(result.y, location.y)};
}

// Layout roots -----------------------------------------------------------------------------------

bool FrameView::SubtreeRootsAreLayoutRoots() {
  // Only the document's own tree holds real layout nodes; a tree set in its place answers for
  // its own roots.
  if (layout_tree_ != &document_layout_tree_ || subtree_roots_.IsEmpty()) return true;
  // One root that is no longer a candidate is enough for false; an empty set has already answered
  // true.
  for (LayoutNode* root : subtree_roots_.OrderedRoots(*layout_tree_)) {
    if (!root->IsLayoutRootCandidate()) return false;
  }
  return true;
}

}  // namespace engine
