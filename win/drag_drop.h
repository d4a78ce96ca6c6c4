// Drags on our headless desktop: nobody holds the mouse, so a drag started here is recorded and
// ends at once without a drop.
//
//   win::DesktopDrag drag;
//   drag.paths = {u"/tmp/report.pdf"};
//   drag.image_width = 32;
//   drag.image_height = 32;
//   drag.allowed_effects = win::kDropEffectCopy | win::kDropEffectLink;
//   DWORD effect = win::StartDesktopDrag(drag);   // kDropEffectNone: nothing was dropped
//   win::GetRecordedDrags();                      // the drag, with the cursor position it began at
//
// Any thread may call; one lock guards the record.

#ifndef WIN_DRAG_DROP_H_
#define WIN_DRAG_DROP_H_

#include <string>
#include <vector>

#include "win/last_error.h"
#include "win/message_queue.h"

namespace win {

inline constexpr DWORD kDropEffectNone = 0;  // DROPEFFECT_NONE
inline constexpr DWORD kDropEffectCopy = 1;  // DROPEFFECT_COPY
inline constexpr DWORD kDropEffectMove = 2;  // DROPEFFECT_MOVE
inline constexpr DWORD kDropEffectLink = 4;  // DROPEFFECT_LINK

struct DesktopDrag {
  // The files dragged, in order.
  std::vector<std::u16string> paths;
  // The drag image's size in pixels (0 x 0: none).
  int image_width = 0;
  int image_height = 0;
  // The effects the source allows (kDropEffect* bits).
  DWORD allowed_effects = kDropEffectNone;
  // Where the drag began: filled in by StartDesktopDrag from the cursor position.
  POINT start = {0, 0};
};

// Records the drag and ends it at once; gives the effect of the drop, always kDropEffectNone.
DWORD StartDesktopDrag(const DesktopDrag& drag);
// Every drag so far, in order.
std::vector<DesktopDrag> GetRecordedDrags();
void ClearRecordedDrags();

}  // namespace win

#endif  // WIN_DRAG_DROP_H_
