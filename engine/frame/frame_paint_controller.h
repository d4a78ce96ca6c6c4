// PaintListBuilder: the paint controller of a frame view: the display list its last paint
// step recorded of the view's document, how many paints there were, and the paint mode the view
// had when the builder was made (it is made once, at the view's first pre-paint or paint, and
// goes with the view). PaintViewDocument records
// one: the canvas, the boxes' backgrounds and borders and the text, in view pixels.
//
//   view.RunFullLifecycle();                                   // the paint step records
//   const base::RefPtr<gfx2d::DisplayList>& list = view.paint_controller()->display_list();
//   list->Play(&raster_canvas, nullptr);
//
//   // Or in one call, for whoever shows the view:
//   base::RefPtr<gfx2d::DisplayList> list = engine::PaintFrameViewContents(&view);
//
// Painting is whole-view: every paint step records the whole document again. Main thread.

#ifndef ENGINE_FRAME_FRAME_PAINT_CONTROLLER_H_
#define ENGINE_FRAME_FRAME_PAINT_CONTROLLER_H_

#include <stdint.h>

#include <string>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/display_list.h"

namespace runtime_base {
struct BackgroundPainting;
}  // namespace runtime_base

namespace engine {

class FrameView;

class PaintListBuilder {
 public:
  // `paint_artifact_mode`: the runtime switch of the same name, read by whoever makes the builder.
  explicit PaintListBuilder(bool paint_artifact_mode) : paint_artifact_mode_(paint_artifact_mode) {}
  PaintListBuilder(const PaintListBuilder&) = delete;
  PaintListBuilder& operator=(const PaintListBuilder&) = delete;

  bool paint_artifact_mode() const { return paint_artifact_mode_; }
  // The list of the last paint, finalized; null before the first.
  const base::RefPtr<gfx2d::DisplayList>& display_list() const { return display_list_; }
  int32_t paint_count() const { return paint_count_; }
  // Takes the list a paint step recorded (finalized) in place of the last one.
  void CommitDisplayList(base::RefPtr<gfx2d::DisplayList> list);

 private:
  base::RefPtr<gfx2d::DisplayList> display_list_;
  int32_t paint_count_ = 0;
  const bool paint_artifact_mode_;
};

// Records the document of `view` as it was laid out last, over the view's size, into a new
// finalized list. A document without a layout tree gets the white canvas alone. The vertical
// scrollbar shows the view's tick marks (FrameView::GetTickmarks of the text matches) as short
// bars of kFindTickmarkColour across its track.
inline constexpr uint32_t kFindTickmarkColour = 0xFFEE9A00u;
base::RefPtr<gfx2d::DisplayList> PaintViewDocument(const FrameView& view);
// The same paint in document coordinates, without the scroll offset and the scrollbars (what
// images of parts of the document are cut from).
base::RefPtr<gfx2d::DisplayList> PaintViewDocumentUnscrolled(const FrameView& view);
// The part of the document inside `page` (document coordinates, as a printed page cuts it) moved
// to the list's origin, the canvas colour filling the page; no scrollbars. `backgrounds` says
// whether the boxes' backgrounds are drawn and what lies under the canvas colour.
base::RefPtr<gfx2d::DisplayList> PaintViewDocumentPage(
    const FrameView& view, const gfx2d::IntRect& page,
    const runtime_base::BackgroundPainting& backgrounds);

// The layout of the view's document as the paint step draws it, as JSON text (see
// runtime_base::LayoutRecordJson): box and line-box rectangles in view pixels with their colours.
std::string LayoutRecordOfView(const FrameView& view);

// Brings the view's frame tree to paint clean (laying out and painting again what changed) and
// returns the view's display list; null when the view has no document.
base::RefPtr<gfx2d::DisplayList> PaintFrameViewContents(FrameView* view);

}  // namespace engine

#endif  // ENGINE_FRAME_FRAME_PAINT_CONTROLLER_H_
