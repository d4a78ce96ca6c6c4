// FrameView: handing the chosen cursor to the page client.

#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"

namespace engine {

void FrameView::SetCursor(const CursorChoice& cursor) {
  if (!cursor.set || frame_ == nullptr || frame_->page() == nullptr) return;
  // Without a known position the mouse is not over this frame: its cursor is someone else's.
  if (frame_->input() == nullptr || !frame_->input()->KnowsMousePosition()) return;
  frame_->GetPageClient().SetCursor(frame_, cursor);
}

}  // namespace engine
