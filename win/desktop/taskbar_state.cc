/*
 * Answers questions about the taskbar record kept with each window, and turns a simulated
 * thumbnail click into a posted message. Records are reached through WithWindowRecord, while the
 * availability switch is a separate process-wide flag.
 */
#include "win/desktop/taskbar_state.h"

#include <atomic>

#include "win/desktop/internal/window_table.h"
#include "win/desktop/message_queue.h"

namespace win {

using internal::Desktop;
using internal::WindowRecord;

namespace {

// Relaxed order is enough: the flag stands alone and publishes no other data.
std::atomic<bool> g_taskbar_available{true};

}  // namespace

// Copies the whole record out, so the caller's copy does not follow later changes; `*state` is
// untouched when the window has no record.
bool GetTaskbarWindowState(HWND window, TaskbarWindowState* state) {
  return internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
    if (!record.taskbar) return false;
    *state = *record.taskbar;
    return true;
  });
}

// The first button with the id decides. Posting happens after the record callback has returned, so
// the window may be gone by then and PostMessageW's result is the answer. Id 40001 gives wparam
// 0x18009C41.
BOOL ClickThumbnailButton(HWND window, UINT id) {
  constexpr DWORD kNotClickable = kThbfHidden | kThbfDisabled | kThbfNonInteractive;
  const bool clickable = internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
    if (!record.taskbar || !record.taskbar->buttons_added) return false;
    for (const TaskbarThumbButtonRecord& button : record.taskbar->buttons) {
      if (button.id == id) return (button.flags & kNotClickable) == 0;
    }
    return false;
  });
  if (!clickable) return 0;
  const WPARAM wparam = (static_cast<WPARAM>(kThbnClicked) << 16) | (id & 0xFFFF);
  return PostMessageW(window, kWmCommand, wparam, reinterpret_cast<LPARAM>(window));
}

void SetTaskbarAvailable(bool available) {
  g_taskbar_available.store(available, std::memory_order_relaxed);
}

bool IsTaskbarAvailable() { return g_taskbar_available.load(std::memory_order_relaxed); }

// Bytes are taken by shifting, lowest first, so the digest does not depend on the machine's byte
// order. A count of 0 returns the starting value without reading `pixels`.
std::uint64_t DigestIconPixels(const std::uint32_t* pixels, std::size_t count) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < count; ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (pixels[i] >> shift) & 0xFF;
      hash *= 0x100000001B3ull;
    }
  }
  return hash;
}

}  // namespace win
