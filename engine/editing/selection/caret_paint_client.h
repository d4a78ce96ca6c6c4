// CaretPaintClient: the caret as something painted. For the caret's position it finds the block
// that paints the caret (its painter), the caret's colour and its rectangle in the painter's
// coordinates; a change marks the painter for a paint check, and the paint-invalidation steps
// invalidate the old and the new caret rectangles (reason 23) on the paint invalidation
// container. PaintCaret fills the rectangle, snapped to whole pixels, in the caret colour.
//
//   CaretPaintClient client;
//   client.Update(caret_position);                       // after layout
//   client.PaintCaret(canvas, paint_offset);             // at paint
//
// Also the geometry steps the caret shares with layout code: the painter of a node, the caret's
// rectangle in its painter, the mapping of a rectangle up to an ancestor and the mirroring of a
// rectangle in a flipped-blocks box, all with saturating arithmetic. The client holds raw
// pointers to layout nodes and reads one only while its node (traced through the owner) still has
// it as its layout. Main thread only.

#ifndef ENGINE_EDITING_SELECTION_CARET_PAINT_CLIENT_H_
#define ENGINE_EDITING_SELECTION_CARET_PAINT_CLIENT_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/editing/iterators/display_position.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace gfx2d {
class Canvas;
}  // namespace gfx2d

namespace engine {

class LayoutNode;
class Node;

// The paint invalidation reason of a caret's rectangle, and the reasons that already cover it.
inline constexpr int32_t kCaretPaintInvalidationReason = 23;
inline constexpr int32_t kPaintInvalidationReasonFull = 3;
inline constexpr int32_t kPaintInvalidationReasonKept = 28;

// What one step of the paint-invalidation walk gives the caret: the invalidation container, how
// a painter's rectangle maps into it, the walk's flags and where the invalidated rectangles go.
struct CaretInvalidationContext {
  // Bit 1: repaint every client; bit 2: the painter's visual rects are out of date; bit 0x40:
  // nothing is invalidated as a rectangle.
  uint32_t flags = 0;
  // The paint invalidation container and the painter's offset in it.
  const LayoutNode* container = nullptr;
  runtime_base::SubpixelPair painter_offset;
  // The three engine switches the decisions read (all off by default).
  bool switch_a = false;
  bool switch_b = false;
  bool switch_c = false;
  // The context's target record: bit 0x8000 set when a client of it was invalidated, with its
  // reason.
  uint32_t target_flags = 0;
  int32_t target_reason = 0;
  // The rectangles invalidated, in container coordinates, with their reasons.
  std::vector<std::pair<runtime_base::SubpixelRect, int32_t>> invalidated;
  // The clients passed to their painter's display-item invalidation.
  int32_t display_item_invalidations = 0;
  // The debug names and reasons of a view that tracks paint invalidations (null: it does not).
  std::vector<std::pair<std::string, int32_t>>* tracking = nullptr;
};

class CaretPaintClient {
 public:
  CaretPaintClient() = default;
  CaretPaintClient(const CaretPaintClient&) = delete;
  CaretPaintClient& operator=(const CaretPaintClient&) = delete;

  // Follows the caret to `position` (the empty position: no caret). Layout must be clean.
  void Update(const DisplayPosition& position);
  // Whether the painter's visual rectangle must be worked out again in this walk.
  bool NeedsVisualRectUpdate(const CaretInvalidationContext& context,
                             const LayoutNode* painter) const;
  // The walk reached the painter that showed the caret before (RepaintOldBlock) or the current
  // one (RepaintNewBlock).
  void RepaintOldBlock(CaretInvalidationContext& context);
  void RepaintNewBlock(CaretInvalidationContext& context);
  // Fills the caret's rectangle, moved by `paint_offset` (the painter's origin on the canvas)
  // and snapped to whole pixels, in the caret colour; nothing without a painter or colour.
  void PaintCaret(gfx2d::Canvas* canvas, runtime_base::SubpixelPair paint_offset) const;
  const char* DebugName() const { return "Caret"; }
  // Whether the painter is still its node's layout (layout may have been rebuilt since the last
  // Update); a painter without a node counts as gone.
  bool PainterIsCurrent() const { return IsCurrent(painter_, painter_node_); }
  void Trace(runtime_base::GcTracer* tracer) const;

  int32_t paint_invalidation_reason() const { return paint_invalidation_reason_; }
  uint32_t caret_color() const { return caret_color_; }
  const runtime_base::SubpixelRect& local_caret_rect() const { return local_caret_rect_; }
  const LayoutNode* painter() const { return painter_; }
  const runtime_base::SubpixelRect& visual_rect() const { return visual_rect_; }
  const LayoutNode* previous_painter() const { return previous_painter_; }
  bool needs_invalidation() const { return needs_invalidation_ != 0; }

 private:
  void InvalidateRect(CaretInvalidationContext& context,
                      const runtime_base::SubpixelRect& rect) const;
  static bool IsCurrent(const LayoutNode* painter, const Node* node);

  int32_t paint_invalidation_reason_ = 0;
  uint32_t caret_color_ = 0;
  runtime_base::SubpixelRect local_caret_rect_;
  const LayoutNode* painter_ = nullptr;
  // The painters' nodes: a painter is only read while its node still has it as its layout.
  Node* painter_node_ = nullptr;
  runtime_base::SubpixelRect visual_rect_;
  const LayoutNode* previous_painter_ = nullptr;
  Node* previous_painter_node_ = nullptr;
  runtime_base::SubpixelRect previous_visual_rect_;
  uint8_t needs_invalidation_ = 0;
};

// The block that paints a caret in `node`: the node's own box when it is a block the caret
// renders inside (not a table, not atomic for editing), else its containing block; null for no
// node or no layout.
const LayoutNode* CaretPainterBlock(const Node* node);
// The caret's rectangle for `position` in its painter's coordinates (empty without a node).
runtime_base::SubpixelRect CaretRectInBlock(const DisplayPosition& position);
// `rect`, given in `object`'s coordinates, in those of its layout ancestor `ancestor`; the empty
// rectangle when `ancestor` is not above `object`.
runtime_base::SubpixelRect CaretRectToPainterSpace(const LayoutNode* object,
                                                   const LayoutNode* ancestor,
                                                   runtime_base::SubpixelRect rect);
// Mirrors `rect` horizontally inside `box` when the box's writing mode is flipped blocks
// (x = width - (x + width), saturating); unchanged otherwise.
runtime_base::SubpixelRect FlipRectForWritingMode(const LayoutNode& box,
                                                  runtime_base::SubpixelRect rect);
// The caret colour of `node`'s style: caret-color, or the text colour where it is auto or the
// current colour; 0 without a style.
uint32_t CaretColorOf(const Node* node);

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_CARET_PAINT_CLIENT_H_
