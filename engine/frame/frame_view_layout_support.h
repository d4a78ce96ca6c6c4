// What the frame layer lends the layout code and the trace writers: the tracer that records a
// layout node's first marking for layout (with its frame and reason) as a layout-invalidation
// trace event, and the writer of a view's main-thread scrolling reasons into a trace value.
//
//   engine::InstallLayoutInvalidationTracing();          // once, with the frame layer's hooks
//   engine::WriteReasonNamesToTraceValue(reasons, &value);
//
// The frame view's own support operations (its scrollbars, floored scroll offset and the
// conversions between scrollbar and view points) are FrameView members, defined beside these.
// Main thread.

#ifndef ENGINE_FRAME_FRAME_VIEW_LAYOUT_SUPPORT_H_
#define ENGINE_FRAME_FRAME_VIEW_LAYOUT_SUPPORT_H_

#include <stdint.h>

namespace base {
class TracedValue;
}

namespace engine {

class LayoutNode;

// The name of the instant event written for a layout node's first marking.
inline constexpr char kLayoutInvalidatedTraceEvent[] = "LayoutInvalidated";

// Writes the layout-invalidation event for `node` (while kLayoutInvalidationTraceCategory is on
// and the node's frame has a view): the frame, the node's name, the reason and the script stack.
void TraceLayoutNodeInvalidation(const LayoutNode& node, const char* reason);
// Installs TraceLayoutNodeInvalidation as the layout code's tracer.
void InstallLayoutInvalidationTracing();

// Why a view scrolls on the main thread. The view's own reasons come first; the remaining bits
// are kept for the scrollable areas that report them and are named by their value until then.
inline constexpr uint32_t kScrollingReasonFixedBackground = 0x1;
inline constexpr uint32_t kScrollingReasonInnerScrollableArea = 0x2;
inline constexpr uint32_t kScrollingReasonThreadedScrollingOff = 0x4;
// The key of the list WriteReasonNamesToTraceValue writes.
inline constexpr char kScrollingReasonsTraceKey[] = "mainThreadScrollingReasons";

// Writes the names of `reasons`' set bits, as a list under kScrollingReasonsTraceKey, in a fixed
// order (0x1, 0x2, 0x4, 0x8, 0x10, 0x2000, 0x8000 through 0x200000, then 0x20, 0x80 through
// 0x1000). Bits 0x40 and 0x4000 and those above 0x200000 are never written. An empty list for 0.
void WriteReasonNamesToTraceValue(uint32_t reasons, base::TracedValue* payload);

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_VIEW_LAYOUT_SUPPORT_H_
