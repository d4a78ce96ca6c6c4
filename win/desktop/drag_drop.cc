/*
 * Keeps drags in a process-wide list behind one mutex instead of running them. DragFileItems
 * checks its input, turns the paths into file-name items and hands the drag to StartDesktopDrag,
 * which stamps the cursor position and appends it. Readers get a copy of the list.
 */
#include "win/desktop/drag_drop.h"

#include <mutex>

#include "win/desktop/monitors.h"
#include "win/desktop/window.h"

namespace win {
namespace {

struct DragRecord {
  std::mutex mutex;
  std::vector<DesktopDrag> drags;
};

DragRecord& Record() {
  // Never deleted, so the record still works for code that runs during static destruction.
  static DragRecord* const record = new DragRecord;
  return *record;
}

}  // namespace

DWORD StartDesktopDrag(const DesktopDrag& drag) {
  DesktopDrag recorded = drag;
  // Replaces any start the caller filled in, and runs before the record's lock is taken.
  GetCursorPos(&recorded.start);
  DragRecord& record = Record();
  std::lock_guard<std::mutex> lock(record.mutex);
  record.drags.push_back(std::move(recorded));
  return kDropEffectNone;
}

std::vector<DesktopDrag> GetRecordedDrags() {
  DragRecord& record = Record();
  std::lock_guard<std::mutex> lock(record.mutex);
  return record.drags;
}

void ClearRecordedDrags() {
  DragRecord& record = Record();
  std::lock_guard<std::mutex> lock(record.mutex);
  record.drags.clear();
}

bool DragFileItems(const std::vector<std::u16string>& paths, int icon_width, int icon_height,
                   HWND view) {
  // Note: the drag image is made for the first path, so an empty list has nothing to drag.
  if (paths.empty()) return false;
  if (view == nullptr || !IsWindow(view)) return false;
  DesktopDrag drag;
  drag.paths = paths;
  for (const std::u16string& path : paths) {
    DesktopDragItem item;
    item.storage = kDragItemFileName;
    item.path = path;
    drag.items.push_back(std::move(item));
  }
  // Negative sizes are recorded as 0.
  drag.image_width = icon_width > 0 ? icon_width : 0;
  drag.image_height = icon_height > 0 ? icon_height : 0;
  drag.allowed_effects = kDropEffectCopy | kDropEffectLink;
  StartDesktopDrag(drag);
  return true;
}

}  // namespace win
