/*
 * Changes and reports the bounds, show state, stacking and activation of windows. State lives in
 * the window records and in the desktop's z_order (top first, topmost windows ahead of the others)
 * and active handle, all guarded by the desktop mutex; helpers named Locked expect it to be held.
 * ShowWindow and SetWindowPos ask the window for its limits, update the record under the lock,
 * note the result in a Change, and send messages only after unlocking, because a window procedure
 * may call back into these functions. They finish by activating the window or passing activation
 * on.
 */
#include "win/desktop/window_state.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "win/desktop/internal/window_table.h"
#include "win/desktop/monitors.h"

namespace win {

using internal::Desktop;
using internal::FindWindowLocked;
using internal::GetDesktop;
using internal::WindowRecord;

namespace {

// Where minimized windows go, and their size.
constexpr int kMinimizedPosition = -32000;
constexpr int kMinimizedWidth = 160;
constexpr int kMinimizedHeight = 28;

bool IsTopmostLocked(const WindowRecord& record) { return (record.ex_style & kWsExTopmost) != 0; }

// A window can be active only if it is top-level, visible, enabled, not minimized, not being
// destroyed and not marked kWsExNoActivate. Code that takes away one of these must follow with
// PassActivationIfLost, as ShowWindow and EnableWindow do.
bool CanActivateLocked(const WindowRecord& record) {
  return record.top_level && !record.destroying && (record.style & kWsVisible) &&
         !(record.style & kWsDisabled) && !(record.style & kWsMinimize) &&
         !(record.ex_style & kWsExNoActivate);
}

bool CanActivateLocked(Desktop& desktop, HWND window) {
  WindowRecord* record = FindWindowLocked(desktop, window);
  return record != nullptr && CanActivateLocked(*record);
}

// Follows the chain of owners, so indirect ownership counts: if A owns B and B owns C, C is found
// to be owned by A on the second step. A window does not count as owned by itself. The limit of 64
// steps ends the walk even if the owners form a ring.
bool IsOwnedByLocked(Desktop& desktop, HWND window, HWND owner) {
  for (int depth = 0; depth < 64; ++depth) {
    WindowRecord* record = FindWindowLocked(desktop, window);
    if (record == nullptr || record->owner == nullptr) return false;
    if (record->owner == owner) return true;
    window = record->owner;
  }
  return false;
}

// The window activation passes to when `window` loses it: its owner if that can take it, else
// the next window below it that can, else the first from the top that can (other than itself).
HWND NextToActivateLocked(Desktop& desktop, HWND window) {
  WindowRecord* record = FindWindowLocked(desktop, window);
  if (record != nullptr && record->owner != nullptr && CanActivateLocked(desktop, record->owner)) {
    return record->owner;
  }
  // A window that is not in the order has no place to search below, so the scan from the top
  // decides.
  auto at = std::find(desktop.z_order.begin(), desktop.z_order.end(), window);
  if (at != desktop.z_order.end()) {
    for (auto below = at + 1; below != desktop.z_order.end(); ++below) {
      if (CanActivateLocked(desktop, *below)) return *below;
    }
  }
  // The windows below were already tried, so a hit here lies above the window, or anywhere if it
  // was not in the order.
  for (HWND candidate : desktop.z_order) {
    if (candidate != window && CanActivateLocked(desktop, candidate)) return candidate;
  }
  return nullptr;
}

// Moves `window` and the windows it owns to `index` of the order with them removed (owned ones
// above, in their order). Requires the lock.
void PlaceGroupLocked(Desktop& desktop, HWND window, std::size_t index) {
  // The group keeps its relative order and the window itself goes last, which puts its owned
  // windows above it. With z_order [A, P, W, B], P owned by W and index 0, the group is [P, W],
  // the rest is [A, B] and the result is [P, W, A, B].
  std::vector<HWND> group;
  std::vector<HWND> rest;
  for (HWND other : desktop.z_order) {
    if (other == window) continue;
    (IsOwnedByLocked(desktop, other, window) ? group : rest).push_back(other);
  }
  group.push_back(window);
  index = std::min(index, rest.size());
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(index), group.begin(), group.end());
  desktop.z_order = std::move(rest);
}

// Places a window in the z-order as SetWindowPos does. Requires the lock.
void ReorderLocked(Desktop& desktop, HWND window, HWND insert_after) {
  WindowRecord* record = FindWindowLocked(desktop, window);
  // Windows that are not top-level keep their place, and a window cannot be put after itself.
  if (record == nullptr || !record->top_level || insert_after == window) return;
  // kHwndTopmost moves the window into the topmost band, kHwndNoTopmost and kHwndBottom take it
  // out, and other values leave its band alone. The style must change before the band is read
  // below.
  if (insert_after == kHwndTopmost) record->ex_style |= kWsExTopmost;
  if (insert_after == kHwndNoTopmost || insert_after == kHwndBottom) {
    record->ex_style &= ~kWsExTopmost;
  }
  const bool topmost = IsTopmostLocked(*record);
  // The order without the window's group, and the band's range in it.
  std::vector<HWND> rest;
  for (HWND other : desktop.z_order) {
    if (other != window && !IsOwnedByLocked(desktop, other, window)) rest.push_back(other);
  }
  std::size_t band_begin = 0;
  std::size_t band_end = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // This needs a record for every handle in z_order, so a handle must leave the order before its
    // record is dropped.
    const bool other_topmost = IsTopmostLocked(*FindWindowLocked(desktop, rest[i]));
    // After the loop both values sit just past the last topmost window. For two topmost windows
    // followed by two ordinary ones that is 2, so a topmost window may take index 0 to 2 and an
    // ordinary one 2 to 4.
    if (other_topmost) band_begin = band_end = i + 1;
  }
  if (topmost) {
    band_begin = 0;
  } else {
    band_end = rest.size();
  }
  std::size_t index = band_begin;
  if (insert_after == kHwndBottom) {
    index = band_end;
  } else if (insert_after == kHwndNoTopmost) {
    index = band_begin;
  } else if (insert_after != kHwndTop && insert_after != kHwndTopmost) {
    auto at = std::find(rest.begin(), rest.end(), insert_after);
    // One past the found window means directly below it; a handle that is not in the list leaves
    // the index at the top of the band.
    if (at != rest.end()) index = static_cast<std::size_t>(at - rest.begin()) + 1;
  }
  // Keeps the two bands apart: with two topmost windows, an ordinary window asked to go after the
  // first gets index 1, which is raised to 2.
  index = std::clamp(index, band_begin, band_end);
  // Never below the owner.
  if (record->owner != nullptr) {
    auto owner = std::find(rest.begin(), rest.end(), record->owner);
    if (owner != rest.end()) {
      // Inserting at the owner's index puts the group directly above the owner. This comes after
      // the clamp, so staying above the owner outweighs the band.
      index = std::min(index, static_cast<std::size_t>(owner - rest.begin()));
    }
  }
  // Window indices of `rest` and of the order without the group are the same.
  PlaceGroupLocked(desktop, window, index);
}

// What an update under the lock did to a window, carried out of the lock so that SendChange can
// send the matching messages. size_kind becomes the wparam of WM_SIZE.
struct Change {
  bool moved = false;
  bool sized = false;
  WPARAM size_kind = kSizeRestored;
  bool visibility_changed = false;
  bool now_visible = false;
  RECT client = {};
  RECT bounds = {};
};

// Growing an empty rectangle gives the frame's thickness, with left and top zero or negative.
// Subtracting it shrinks the bounds: a frame of {-8, -31, 8, 8} turns bounds {0, 0, 100, 100} into
// {8, 31, 92, 92}. Bounds smaller than the frame give a negative width or height, which callers
// raise to 0.
RECT ClientOf(const RECT& bounds, DWORD style, DWORD ex_style, UINT dpi) {
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, style, 0, ex_style, dpi);
  return RECT{bounds.left - frame.left, bounds.top - frame.top, bounds.right - frame.right,
              bounds.bottom - frame.bottom};
}

UINT DpiOfBounds(const RECT& bounds) {
  // The default stays in place if the monitor lookup writes nothing.
  UINT dpi_x = kDefaultDpi;
  UINT dpi_y = kDefaultDpi;
  GetDpiForMonitor(MonitorFromRect(&bounds, kMonitorDefaultToNearest), kMdtEffectiveDpi, &dpi_x,
                   &dpi_y);
  return dpi_x;
}

// Sends the geometry and visibility messages of a change.
void SendChange(HWND window, const Change& change, DWORD style, DWORD ex_style) {
  // Must run without the desktop lock, since the messages run the window's procedure. Both
  // geometry messages describe the client area, not the outer bounds: WM_MOVE its corner on the
  // desktop, WM_SIZE its size.
  const RECT client = ClientOf(change.bounds, style, ex_style, DpiOfBounds(change.bounds));
  if (change.moved) SendMessageW(window, kWmMove, 0, MakeLparam(client.left, client.top));
  if (change.sized) {
    SendMessageW(window, kWmSize, change.size_kind,
                 MakeLparam(std::max(RectWidth(client), 0), std::max(RectHeight(client), 0)));
  }
  if (change.visibility_changed) SendMessageW(window, kWmShowWindow, change.now_visible, 0);
}

// Asks the window for its size limits; the defaults are the work area of the monitor nearest to
// `bounds` as the maximized size and position.
MINMAXINFO AskMinMax(HWND window, const RECT& bounds) {
  MONITORINFO info = {sizeof(MONITORINFO), {}, {}, 0};
  GetMonitorInfoW(MonitorFromRect(&bounds, kMonitorDefaultToNearest), &info);
  MINMAXINFO limits = {};
  limits.ptMaxSize = POINT{RectWidth(info.rcWork), RectHeight(info.rcWork)};
  limits.ptMaxPosition = POINT{info.rcWork.left, info.rcWork.top};
  limits.ptMinTrackSize = POINT{0, 0};
  limits.ptMaxTrackSize = POINT{RectWidth(info.rcMonitor) * 4, RectHeight(info.rcMonitor) * 4};
  // The procedure edits limits in place through the pointer while this call waits, so the defaults
  // must be filled in before it and the result read after it.
  SendMessageW(window, kWmGetMinMaxInfo, 0, reinterpret_cast<LPARAM>(&limits));
  return limits;
}

// Applies new bounds to a live window and gives what changed. Requires the lock.
Change SetBoundsLocked(WindowRecord& record, const RECT& bounds, WPARAM size_kind) {
  Change change;
  change.moved = bounds.left != record.bounds.left || bounds.top != record.bounds.top;
  // Entering or leaving the minimized or maximized state counts as a size change even when the
  // size stays the same. The test compares the old style bits with the new kind, so callers must
  // update the style only after this call.
  change.sized =
      RectWidth(bounds) != RectWidth(record.bounds) ||
      RectHeight(bounds) != RectHeight(record.bounds) ||
      ((record.style & (kWsMinimize | kWsMaximize)) != 0) != (size_kind != kSizeRestored);
  change.size_kind = size_kind;
  record.bounds = bounds;
  change.bounds = bounds;
  return change;
}

bool Alive(HWND window) {
  return internal::WithWindowRecord(window, [](WindowRecord&, Desktop&) { return true; });
}

// Takes activation away from `window` when it can no longer hold it.
void PassActivationIfLost(HWND window) {
  HWND next = nullptr;
  {
    // The inner scope releases the lock before ActivateWindow, which locks the same non-recursive
    // mutex. If no other window can take activation, next is null and the desktop is left with no
    // active window.
    Desktop& desktop = GetDesktop();
    std::lock_guard<std::mutex> lock(desktop.mutex);
    if (desktop.active != window || CanActivateLocked(desktop, window)) return;
    next = NextToActivateLocked(desktop, window);
  }
  internal::ActivateWindow(next, kWaActive);
}

}  // namespace

namespace internal {

void AddToZOrderLocked(Desktop& desktop, HWND window) {
  // Appending only enters the handle in the order; ReorderLocked then raises it to the top of its
  // band. That reads the style and owner from the record, so the record must be in the table
  // already.
  desktop.z_order.push_back(window);
  ReorderLocked(desktop, window, kHwndTop);
}

HWND RemoveFromZOrderLocked(Desktop& desktop, HWND window) {
  // The successor is chosen before the erase because the search starts from the window's own
  // position. The active handle is not changed here; the result is for the caller to activate, and
  // is null when the window was not active.
  HWND next = desktop.active == window ? NextToActivateLocked(desktop, window) : nullptr;
  std::erase(desktop.z_order, window);
  return next;
}

// A null window means that nothing is to be active. The call does nothing when the window cannot
// be activated or is active already. Must be called without the desktop lock.
void ActivateWindow(HWND window, WPARAM how) {
  HWND previous;
  {
    Desktop& desktop = GetDesktop();
    std::lock_guard<std::mutex> lock(desktop.mutex);
    if (window != nullptr && !CanActivateLocked(desktop, window)) return;
    previous = desktop.active;
    if (previous == window) return;
    // Set before any message goes out, so a procedure that asks for the active window during the
    // messages sees the new one.
    desktop.active = window;
    if (window != nullptr) ReorderLocked(desktop, window, kHwndTop);
  }
  // The window losing activation hears of it before the one gaining it, and the focus messages
  // follow in the same order once both know. Each side gets the other's handle, which may be null.
  if (previous != nullptr) {
    SendMessageW(previous, kWmNcActivate, 0, 0);
    SendMessageW(previous, kWmActivate, kWaInactive, reinterpret_cast<LPARAM>(window));
  }
  if (window != nullptr) {
    SendMessageW(window, kWmNcActivate, 1, 0);
    SendMessageW(window, kWmActivate, how, reinterpret_cast<LPARAM>(previous));
  }
  if (previous != nullptr) {
    SendMessageW(previous, kWmKillFocus, reinterpret_cast<WPARAM>(window), 0);
  }
  if (window != nullptr) SendMessageW(window, kWmSetFocus, reinterpret_cast<WPARAM>(previous), 0);
}

}  // namespace internal

LONG_PTR GetWindowLongW(HWND window, int index) {
  // Only the two style indices pass through; any other gives 0.
  if (index != kGwlStyle && index != kGwlExStyle) return 0;
  return GetWindowLongPtrW(window, index);
}

LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value) {
  if (index != kGwlStyle && index != kGwlExStyle) return 0;
  return SetWindowLongPtrW(window, index, value);
}

BOOL SetWindowTextW(HWND window, const char16_t* text) {
  // The procedure receives WM_SETTEXT and its answer decides the result, so a window can refuse
  // its new text. The check first lets a dead handle fail without sending anything.
  if (!Alive(window)) return 0;
  return SendMessageW(window, kWmSetText, 0, reinterpret_cast<LPARAM>(text)) != 0 ? 1 : 0;
}

std::u16string GetWindowTitle(HWND window) {
  return internal::WithWindowRecord(window,
                                    [](WindowRecord& record, Desktop&) { return record.title; });
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (rect == nullptr) return 0;
  return internal::WithWindowRecord(window, [rect](WindowRecord& record, Desktop&) {
    *rect = record.bounds;
    return BOOL{1};
  });
}

BOOL GetClientRect(HWND window, RECT* rect) {
  RECT bounds;
  if (rect == nullptr || !GetWindowRect(window, &bounds)) return 0;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window, kGwlStyle));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLongW(window, kGwlExStyle));
  const RECT client = ClientOf(bounds, style, ex_style, GetDpiForWindow(window));
  *rect = RECT{0, 0, std::max(RectWidth(client), 0), std::max(RectHeight(client), 0)};
  return 1;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  if (placement == nullptr || placement->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  return internal::WithWindowRecord(window, [placement](WindowRecord& record, Desktop&) {
    placement->flags = 0;
    // ShowWindow clears one of the two bits whenever it sets the other, so a window it minimized
    // from the maximized state reports as minimized.
    placement->showCmd = (record.style & kWsMinimize)   ? kSwShowMinimized
                         : (record.style & kWsMaximize) ? kSwShowMaximized
                                                        : kSwShowNormal;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // The current bounds of a minimized or maximized window are not its normal ones, so the bounds
    // saved on leaving the normal state are given instead.
    placement->rcNormalPosition =
        (record.style & (kWsMinimize | kWsMaximize)) ? record.restored : record.bounds;
    return BOOL{1};
  });
}

UINT GetDpiForWindow(HWND window) {
  RECT bounds;
  if (!internal::MonitorLookupBounds(window, &bounds)) {
    SetLastError(kErrorInvalidWindowHandle);
    return 0;
  }
  return DpiOfBounds(bounds);
}

BOOL ShowWindow(HWND window, int command) {
  // Sorts the commands by effect. kSwShow activates without changing the size state,
  // kSwShowNoActivate restores without activating, and the minimizing commands never activate.
  const bool hide = command == kSwHide;
  const bool minimize =
      command == kSwShowMinimized || command == kSwMinimize || command == kSwShowMinNoActive;
  const bool maximize = command == kSwShowMaximized;
  const bool restore =
      command == kSwShowNormal || command == kSwRestore || command == kSwShowNoActivate;
  const bool activate = command == kSwShowNormal || command == kSwRestore || command == kSwShow ||
                        command == kSwShowMaximized;
  RECT current;
  if (!GetWindowRect(window, &current)) return 0;
  // The limits are asked before the lock is taken: the procedure may answer on its own thread.
  MINMAXINFO limits = {};
  if (maximize) {
    RECT lookup;
    internal::MonitorLookupBounds(window, &lookup);
    limits = AskMinMax(window, lookup);
  }
  Change change;
  DWORD style = 0;
  DWORD ex_style = 0;
  bool was_visible = false;
  const bool applied = internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
    was_visible = (record.style & kWsVisible) != 0;
    const bool normal = (record.style & (kWsMinimize | kWsMaximize)) == 0;
    if (minimize && !(record.style & kWsMinimize)) {
      // Saved only from the normal state. Minimizing a maximized window therefore keeps the
      // earlier normal bounds, and a later restore returns to those, not to the maximized ones.
      if (normal) record.restored = record.bounds;
      change = SetBoundsLocked(
          record,
          RECT{kMinimizedPosition, kMinimizedPosition, kMinimizedPosition + kMinimizedWidth,
               kMinimizedPosition + kMinimizedHeight},
          kSizeMinimized);
      record.style = (record.style & ~kWsMaximize) | kWsMinimize;
    } else if (maximize && !(record.style & kWsMaximize)) {
      if (normal) record.restored = record.bounds;
      const RECT filled = {limits.ptMaxPosition.x, limits.ptMaxPosition.y,
                           limits.ptMaxPosition.x + limits.ptMaxSize.x,
                           limits.ptMaxPosition.y + limits.ptMaxSize.y};
      change = SetBoundsLocked(record, filled, kSizeMaximized);
      record.style = (record.style & ~kWsMinimize) | kWsMaximize;
    } else if (restore && !normal) {
      change = SetBoundsLocked(record, record.restored, kSizeRestored);
      record.style &= ~(kWsMinimize | kWsMaximize);
    }
    // Every command except kSwHide makes the window visible, including the minimizing ones.
    const bool visible = !hide;
    if (visible != was_visible) {
      change.visibility_changed = true;
      change.now_visible = visible;
      record.style = visible ? (record.style | kWsVisible) : (record.style & ~kWsVisible);
    }
    // SendChange works out the client area from these bounds, and they are not filled in when only
    // the visibility changed.
    change.bounds = record.bounds;
    style = record.style;
    ex_style = record.ex_style;
    return true;
  });
  if (!applied) return 0;
  SendChange(window, change, style, ex_style);
  if (change.visibility_changed) internal::NotifyWindowChange();
  // kSwShow on a minimized window leaves it minimized, and so not active.
  if (activate && !(style & kWsMinimize)) {
    internal::ActivateWindow(window, kWaActive);
  } else {
    PassActivationIfLost(window);
  }
  // Tells whether the window was visible before, not whether the call worked; a hidden window that
  // was just shown gives 0.
  return was_visible ? 1 : 0;
}

BOOL IsWindowVisible(HWND window) {
  return (GetWindowLongW(window, kGwlStyle) & kWsVisible) != 0 ? 1 : 0;
}

BOOL IsIconic(HWND window) {
  return (GetWindowLongW(window, kGwlStyle) & kWsMinimize) != 0 ? 1 : 0;
}

BOOL IsZoomed(HWND window) {
  return (GetWindowLongW(window, kGwlStyle) & kWsMaximize) != 0 ? 1 : 0;
}

BOOL IsWindowEnabled(HWND window) {
  // A dead window reads as style 0, which would look enabled, so liveness has to be asked
  // separately.
  return Alive(window) && (GetWindowLongW(window, kGwlStyle) & kWsDisabled) == 0 ? 1 : 0;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  bool was_disabled = false;
  bool changed = false;
  const bool alive = internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop&) {
    was_disabled = (record.style & kWsDisabled) != 0;
    // True only when the state flips: a disabled window being enabled compares true with true, and
    // an enabled one being enabled again compares false with true.
    changed = was_disabled == (enable != 0);
    record.style = enable ? (record.style & ~kWsDisabled) : (record.style | kWsDisabled);
    return true;
  });
  if (!alive) return 0;
  // A disabled window cannot stay active, so activation moves on before the window hears
  // WM_ENABLE.
  if (!enable) PassActivationIfLost(window);
  if (changed) SendMessageW(window, kWmEnable, enable ? 1 : 0, 0);
  return was_disabled ? 1 : 0;
}

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  RECT current;
  if (!GetWindowRect(window, &current)) return 0;
  if (flags & kSwpNoMove) {
    x = current.left;
    y = current.top;
  }
  if (flags & kSwpNoSize) {
    width = RectWidth(current);
    height = RectHeight(current);
  } else {
    // Limits apply only when the size is being set. They are asked for before the record is
    // locked, because the window's procedure answers.
    const RECT wanted = {x, y, x + width, y + height};
    const MINMAXINFO limits = AskMinMax(window, wanted);
    // std::clamp needs a lower bound no greater than the upper, but the procedure may answer a
    // minimum above its maximum. The minimum then wins: with minimum 300 and maximum 200, a width
    // of 100 becomes 300.
    width = std::clamp(width, static_cast<int>(limits.ptMinTrackSize.x),
                       std::max<int>(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
    height = std::clamp(height, static_cast<int>(limits.ptMinTrackSize.y),
                        std::max<int>(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
  }
  Change change;
  DWORD style = 0;
  DWORD ex_style = 0;
  const bool applied =
      internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop& desktop) {
        // Moving or sizing does not leave the minimized or maximized state, so the kind follows
        // the present style.
        const WPARAM kind = (record.style & kWsMinimize)   ? kSizeMinimized
                            : (record.style & kWsMaximize) ? kSizeMaximized
                                                           : kSizeRestored;
        change = SetBoundsLocked(record, RECT{x, y, x + width, y + height}, kind);
        // Only normal bounds are remembered; moving a maximized window must not overwrite what a
        // restore returns to.
        if (kind == kSizeRestored) record.restored = record.bounds;
        if (!(flags & kSwpNoZOrder)) ReorderLocked(desktop, window, insert_after);
        const bool was_visible = (record.style & kWsVisible) != 0;
        if ((flags & kSwpShowWindow) && !was_visible) {
          record.style |= kWsVisible;
          change.visibility_changed = change.now_visible = true;
        } else if ((flags & kSwpHideWindow) && was_visible) {
          record.style &= ~kWsVisible;
          change.visibility_changed = true;
        }
        style = record.style;
        ex_style = record.ex_style;
        return true;
      });
  if (!applied) return 0;
  SendChange(window, change, style, ex_style);
  if (change.visibility_changed) internal::NotifyWindowChange();
  // The style was copied after the show and hide flags were applied, so a window just hidden goes
  // to the other branch and gives up activation.
  if (!(flags & kSwpNoActivate) && (style & kWsVisible)) {
    internal::ActivateWindow(window, kWaActive);
  } else {
    PassActivationIfLost(window);
  }
  return 1;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  // kSwpNoZOrder makes the null insert_after irrelevant.
  return SetWindowPos(window, nullptr, x, y, width, height, kSwpNoZOrder | kSwpNoActivate);
}

HWND GetWindow(HWND window, UINT command) {
  return internal::WithWindowRecord(window, [&](WindowRecord& record, Desktop& desktop) -> HWND {
    const std::vector<HWND>& order = desktop.z_order;
    if (command == kGwOwner) return record.owner;
    if (order.empty()) return nullptr;
    // First and last refer to the whole desktop order, yet the window given must still be live.
    if (command == kGwHwndFirst) return order.front();
    if (command == kGwHwndLast) return order.back();
    auto at = std::find(order.begin(), order.end(), window);
    if (at == order.end()) return nullptr;
    // Next means the window below and previous the one above; either is null at its end of the
    // order.
    if (command == kGwHwndNext) return at + 1 == order.end() ? nullptr : *(at + 1);
    if (command == kGwHwndPrev) return at == order.begin() ? nullptr : *(at - 1);
    return nullptr;
  });
}

std::vector<HWND> GetWindowsInZOrder() { return internal::TopLevelWindows(); }

HWND SetActiveWindow(HWND window) {
  HWND previous;
  {
    Desktop& desktop = GetDesktop();
    std::lock_guard<std::mutex> lock(desktop.mutex);
    // Null is the answer to a refusal and also when no window was active before, so callers that
    // need to tell these apart compare GetActiveWindow afterwards.
    if (!CanActivateLocked(desktop, window)) {
      SetLastError(kErrorInvalidWindowHandle);
      return nullptr;
    }
    previous = desktop.active;
  }
  internal::ActivateWindow(window, kWaActive);
  return previous;
}

BOOL SetForegroundWindow(HWND window) {
  // The second test covers success when no window was active before, where SetActiveWindow gives
  // null.
  if (SetActiveWindow(window) != nullptr || GetActiveWindow() == window) return 1;
  // A hidden window takes the foreground without being activated: nothing of it shows, so the
  // active window stays (the notification area's window does this before its icon's menu).
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  const WindowRecord* record = FindWindowLocked(desktop, window);
  const bool hidden = record != nullptr && record->top_level && !record->destroying &&
                      !(record->style & kWsVisible) && !(record->style & kWsDisabled);
  return hidden ? 1 : 0;
}

namespace {

BOOL EnumerateTopLevel(bool any_thread, DWORD thread_id, WNDENUMPROC callback, LPARAM data) {
  // The handles are copied under the lock and the callbacks run without it, so a callback may
  // create, destroy or reorder windows. Such changes do not alter the list being walked, and a
  // handle in it may be dead by the time its turn comes.
  std::vector<HWND> windows;
  {
    Desktop& desktop = GetDesktop();
    std::lock_guard<std::mutex> lock(desktop.mutex);
    for (HWND window : desktop.z_order) {
      const WindowRecord* record = FindWindowLocked(desktop, window);
      if (record == nullptr || (!any_thread && record->thread_id != thread_id)) continue;
      windows.push_back(window);
    }
  }
  for (HWND window : windows) {
    // A callback that answers false stops the walk and makes the whole call give 0.
    if (!callback(window, data)) return 0;
  }
  return 1;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC callback, LPARAM data) {
  return EnumerateTopLevel(/*any_thread=*/true, 0, callback, data);
}

BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC callback, LPARAM data) {
  return EnumerateTopLevel(/*any_thread=*/false, thread_id, callback, data);
}

HWND GetActiveWindow() {
  Desktop& desktop = GetDesktop();
  std::lock_guard<std::mutex> lock(desktop.mutex);
  return desktop.active;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

// Focus is not kept apart from activation: the focused window is the active one, and moving the
// focus activates the window. A window that cannot be activated gives null and changes nothing; so
// does a null handle.
HWND SetFocus(HWND window) {
  const HWND active = GetActiveWindow();
  if (window == active) return active;
  // A null answer alone may mean that nothing was active before, so the call has failed only if
  // the window is not active now.
  if (SetActiveWindow(window) == nullptr && GetActiveWindow() != window) return nullptr;
  return active;
}

HWND GetFocus() { return GetActiveWindow(); }

}  // namespace win
