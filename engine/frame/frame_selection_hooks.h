// The frame layer's hooks into the selection: FrameSelectionSource, what the frame layer reads of
// a frame's selection (whether it is a caret or a range, its document and its bounds), and
// FrameSelectionHooks, the selection object each frame holds and tells of its documents, layouts,
// presses and focus. Both are declared here and answered by the editing layer, which sits above
// the frame layer and installs its source at start-up.
//
//   FrameSelectionState state = FrameSelectionSource::Current().SelectionOf(*frame);
//   if (state.kind == FrameSelectionKind::kRange) PaintBounds(state.bounds);
//
// Until the editing layer's selection owner installs one, the stand-in answers that nothing is
// selected. Main thread only; whoever installs a source keeps it alive while installed.

#ifndef ENGINE_FRAME_FRAME_SELECTION_HOOKS_H_
#define ENGINE_FRAME_FRAME_SELECTION_HOOKS_H_

#include "engine/dom/names/geometry_conversions.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class InProcessFrame;
class Node;
class Range;
struct MouseEventHitRecord;

}  // namespace engine

namespace gfx2d {
class DisplayList;
}  // namespace gfx2d

namespace runtime_base {
struct PaintedSelectionEnds;
}  // namespace runtime_base

namespace engine {

// The modifier bit of a mouse record made up from a touch gesture, as the selection reads it.
inline constexpr int32_t kMouseFromTouchModifier = 0x80000;

enum class FrameSelectionKind : int32_t { kNone = 0, kCaret = 1, kRange = 2 };

struct FrameSelectionState {
  FrameSelectionKind kind = FrameSelectionKind::kNone;
  // The document the selection lies in (null without a selection).
  Document* document = nullptr;
  // The selected part's bounds in the document's coordinates.
  FloatRect bounds;
};

// A frame's selection as the frame layer holds it: a collected object the installed source makes
// with the frame, told when the frame shows a new document and after its view's layouts.
class FrameSelectionHooks {
 public:
  virtual ~FrameSelectionHooks() = default;
  virtual void Trace(runtime_base::GcTracer* tracer) const = 0;
  // The frame shows `document` now.
  virtual void DidAttachDocument(Document* document) = 0;
  // Style and layout of the frame's document were brought up to date.
  virtual void DidLayout() = 0;
  // A user's press at `contents_point` (whole pixels in the frame's contents) places the caret
  // there.
  virtual void PlaceCaretAtPoint(IntPoint contents_point) = 0;
  // The frame gained (true) or lost the page's focus.
  virtual void SetFocused(bool focused) {}
  // Whether the selection is a range that wholly contains `node`.
  virtual bool SelectedRangeContains(Node* node) { return false; }
  // Whether the selection is a range whose painted part holds `contents_point` (whole pixels in
  // the frame's contents): a press there may drag the selection.
  virtual bool RangeContainsPoint(IntPoint contents_point) { return false; }
  // A new live range over the selection as shown (collapsed for a caret); null without one.
  virtual Range* SelectionAsRange() { return nullptr; }

  // The pointer's share of mouse input, as the frame's mouse handling passes it on: a press that
  // script let through (`record` holds its click count and what it hit), a move with the button
  // held that started no drag of content (`press_point` is the press in the frame's contents,
  // whole pixels, and `press_node` what it hit), and the release; the press answers whether it
  // selected by its click count, the release whether the selection took it.
  virtual bool HandleMousePress(const MouseEventHitRecord& record) { return false; }
  // Whether the last press may start selecting (it hit no scrollbar and selectable content).
  virtual bool MayStartSelect() const { return false; }
  virtual void HandleMouseDrag(const MouseEventHitRecord& record, IntPoint press_point,
                               Node* press_node) {}
  virtual bool HandleMouseRelease(const MouseEventHitRecord& record, IntPoint press_point) {
    return false;
  }
  // A press about to open a context menu (the menu's selection), a press about to go to a child
  // frame, a long press of a touch gesture (true when it selected a word) and a long or
  // two-finger tap (the selection moves to the point under it).
  virtual void PrepareForContextMenu(const MouseEventHitRecord& record) {}
  virtual void HandlePressForSubframe(const MouseEventHitRecord& record) {}
  virtual bool HandleGestureLongPress(const MouseEventHitRecord& record) { return false; }
  virtual void HandleGestureLongTap(const MouseEventHitRecord& record) {}
  // Draws the caret, when one shows, into `list` over the painted document; `scroll` is the
  // view's scroll offset the document was painted moved back by.
  virtual void PaintCaret(gfx2d::DisplayList* list, IntPoint scroll) {}
  // Brings the painted selection up to date before the document is painted and fills `ends` with
  // what the paint shows as selected (left empty when nothing is).
  virtual void CommitPaintedSelection(runtime_base::PaintedSelectionEnds* ends) {}
};

class FrameSelectionSource {
 public:
  virtual ~FrameSelectionSource() = default;

  // The installed source, the stand-in when none is.
  static FrameSelectionSource& Current();
  // Installs `source` (null: the stand-in again).
  static void Install(FrameSelectionSource* source);

  // The selection of `frame`, after the style and layout of its document were brought up to date
  // and the selection refreshed from them.
  virtual FrameSelectionState SelectionOf(InProcessFrame& frame) = 0;
  // The selection of a new frame (null: the frame has none).
  virtual FrameSelectionHooks* CreateSelection(InProcessFrame& frame) { return nullptr; }
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_SELECTION_HOOKS_H_
