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
// Dragging files out of a window of ours:
//
//   win::DragFileItems({u"/tmp/a.txt", u"/tmp/b.txt"}, 32, 32, window);   // recorded, ends at once
//
// Any thread may call; one lock guards the record.

#ifndef WIN_DESKTOP_DRAG_DROP_H_
#define WIN_DESKTOP_DRAG_DROP_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "win/last_error.h"
#include "win/desktop/message_queue.h"

namespace win {

inline constexpr DWORD kDropEffectNone = 0;  // DROPEFFECT_NONE
inline constexpr DWORD kDropEffectCopy = 1;  // DROPEFFECT_COPY
inline constexpr DWORD kDropEffectMove = 2;  // DROPEFFECT_MOVE
inline constexpr DWORD kDropEffectLink = 4;  // DROPEFFECT_LINK

// One piece of the data a drag carries, by storage kind.
inline constexpr int kDragItemString = 0;          // a typed string (type, data, title, base URL)
inline constexpr int kDragItemFileName = 1;        // a file by path (path, display name)
inline constexpr int kDragItemBytes = 2;           // raw bytes (bytes, source URL, ...)
inline constexpr int kDragItemFileSystemFile = 3;  // a file-system file (URL, size, id)

struct DesktopDragItem {
  int storage = kDragItemString;
  std::u16string type;
  std::u16string data;
  std::u16string title;
  std::string base_url;
  std::u16string path;
  std::u16string display_name;
  std::string bytes;
  std::string source_url;
  std::u16string file_name_extension;
  std::u16string content_disposition;
  std::string file_system_url;
  uint64_t file_size = 0;
  std::u16string file_system_id;
};

struct DesktopDrag {
  // The files dragged, in order.
  std::vector<std::u16string> paths;
  // The data dragged, in order, with the modifier keys held and the file system of its files.
  std::vector<DesktopDragItem> items;
  int modifiers = 0;
  std::u16string file_system_id;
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

// Drags `paths` (in order, each a file entry with an empty display name) out of `view` with a
// drag image of `icon_width` x `icon_height` made for the first path, allowing copy and link.
// Does nothing, and answers false, for an empty list or when `view` is not a live window; else
// answers true once the drag has ended.
bool DragFileItems(const std::vector<std::u16string>& paths, int icon_width, int icon_height,
                   HWND view);

}  // namespace win

#endif  // WIN_DESKTOP_DRAG_DROP_H_
