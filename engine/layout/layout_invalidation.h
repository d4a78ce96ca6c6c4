// Why a layout node is marked as needing layout, and who is told when it first is.
//
//   node->MarkNeedsLayout(engine::layout_reason::kTextChanged);
//
// The reasons are short static texts: they travel into the layout-invalidation trace events the
// frame layer writes, which say what asked for a layout and where. The frame layer installs the
// tracer at start-up (SetLayoutInvalidationTracer); without one, marking traces nothing. The
// tracer is called only for the marking that sets a node's self-needs-layout bit, never for a
// node that is already marked. Main thread.

#ifndef ENGINE_LAYOUT_LAYOUT_INVALIDATION_H_
#define ENGINE_LAYOUT_LAYOUT_INVALIDATION_H_

namespace engine {

class LayoutNode;

namespace layout_reason {
inline constexpr char kChildAdded[] = "child added";
inline constexpr char kChildRemoved[] = "child removed";
inline constexpr char kChildrenMoved[] = "children moved";
inline constexpr char kAnonymousBlockChange[] = "anonymous block changed";
inline constexpr char kGeneratedContent[] = "generated content changed";
inline constexpr char kTextChanged[] = "text changed";
inline constexpr char kStyleChange[] = "style changed";
inline constexpr char kLeftTheFlow[] = "left the normal flow";
inline constexpr char kAncestorMarginCollapsing[] = "margins collapsed beside floats";
inline constexpr char kViewportResized[] = "viewport resized";
inline constexpr char kFontsChanged[] = "fonts changed";
inline constexpr char kLayoutRootInvalidated[] = "layout root invalidated";
inline constexpr char kControlSizeAttribute[] = "control size attribute changed";
inline constexpr char kUnknown[] = "unknown";
}  // namespace layout_reason

// Called with the node and the reason when a node is first marked (see above).
using LayoutInvalidationTracer = void (*)(const LayoutNode& node, const char* reason);

// Installs `tracer` (null: none) and returns the one it replaces.
LayoutInvalidationTracer SetLayoutInvalidationTracer(LayoutInvalidationTracer tracer);
LayoutInvalidationTracer GetLayoutInvalidationTracer();

}  // namespace engine

#endif  // ENGINE_LAYOUT_LAYOUT_INVALIDATION_H_
