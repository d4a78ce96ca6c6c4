/*
 * Keeps a process-wide list of drags in place of performing them. Starting a drag stores a copy
 * stamped with the cursor position and reports no drop; the list can then be copied out or cleared
 * under the same mutex.
 */
#include "win/drag_drop.h"

#include <mutex>

#include "win/monitors.h"

namespace win {
namespace {

struct DragRecord {
  std::mutex mutex;
  std::vector<DesktopDrag> drags;
};

DragRecord& Record() {
  // Never freed, so late callers at exit still find a live mutex and list.
  static DragRecord* const record = new DragRecord;
  return *record;
}

}  // namespace

DWORD StartDesktopDrag(const DesktopDrag& drag) {
  // The caller's drag is const, so the start point is set in a copy; whatever start the caller
  // passed is overwritten.
  DesktopDrag recorded = drag;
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

}  // namespace win
