// FrameSelectionSource: what the frame layer reads of a frame's selection (whether it is a caret or
// a range, its document and its bounds), declared here and answered by the editing layer, which
// sits above the frame layer and installs its source at start-up.
//
//   FrameSelectionState state = FrameSelectionSource::Current().SelectionOf(*frame);
//   if (state.kind == FrameSelectionKind::kRange) PaintBounds(state.bounds);
//
// Until the editing layer's selection owner installs one, the stand-in answers that nothing is
// selected. Main thread only; whoever installs a source keeps it alive while installed.

#ifndef ENGINE_FRAME_FRAME_SELECTION_SOURCE_H_
#define ENGINE_FRAME_FRAME_SELECTION_SOURCE_H_

#include "engine/dom/names/geometry_conversions.h"

namespace engine {

class Document;
class InProcessFrame;

enum class FrameSelectionKind : int32_t { kNone = 0, kCaret = 1, kRange = 2 };

struct FrameSelectionState {
  FrameSelectionKind kind = FrameSelectionKind::kNone;
  // The document the selection lies in (null without a selection).
  Document* document = nullptr;
  // The selected part's bounds in the document's coordinates.
  FloatRect bounds;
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
};

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_SELECTION_SOURCE_H_
