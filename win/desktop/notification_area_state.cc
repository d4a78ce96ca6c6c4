#include "win/desktop/notification_area_state.h"

#include <cmath>

#include "win/desktop/icons.h"
#include "win/desktop/input.h"
#include "win/desktop/internal/notification_area.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/monitors.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_state.h"

namespace win {
namespace internal {

NotificationArea& GetNotificationArea() {
  static NotificationArea* const area = new NotificationArea;
  return *area;
}

NotificationAreaIconRecord* FindIconLocked(NotificationArea& area, HWND window, UINT id) {
  for (NotificationAreaIconRecord& icon : area.icons) {
    if (icon.window == window && icon.id == id) return &icon;
  }
  return nullptr;
}

}  // namespace internal

namespace {

using internal::GetNotificationArea;
using internal::NotificationArea;

// The slot of the icon at `index` of `count`, in screen pixels; false without a taskbar band.
bool SlotRect(std::size_t index, std::size_t count, RECT* rect) {
  if (!IsTaskbarAvailable()) return false;
  const std::vector<MonitorDescription> monitors = GetDesktopMonitors();
  if (monitors.empty()) return false;
  const MonitorDescription& primary = monitors.front();
  const RECT band = {primary.bounds.left, primary.work_area.bottom, primary.bounds.right,
                     primary.bounds.bottom};
  if (RectHeight(band) <= 0) return false;
  const auto scaled = [&](int pixels) {
    return static_cast<int>(std::lround(pixels * primary.scale));
  };
  const int side = scaled(kNotificationSlotSide);
  const int step = side + scaled(kNotificationSlotGap);
  const int right = band.right - scaled(kNotificationAreaMargin);
  const int left = right - static_cast<int>(count - index) * step + scaled(kNotificationSlotGap);
  const int top = band.top + (RectHeight(band) - side) / 2;
  *rect = RECT{left, top, left + side, top + side};
  return true;
}

// The messages a user's action gives, in order.
std::vector<UINT> EventMessages(NotificationAreaEvent event) {
  switch (event) {
    case NotificationAreaEvent::kClick:
      return {kWmLButtonDown, kWmLButtonUp};
    case NotificationAreaEvent::kDoubleClick:
      return {kWmLButtonDown, kWmLButtonUp, kWmLButtonDblClk, kWmLButtonUp};
    case NotificationAreaEvent::kRightClick:
      return {kWmRButtonDown, kWmRButtonUp};
    case NotificationAreaEvent::kContextMenu:
      return {kWmContextMenu};
    case NotificationAreaEvent::kBalloonShown:
      return {kNinBalloonShow};
    case NotificationAreaEvent::kBalloonClicked:
      return {kNinBalloonUserClick};
    case NotificationAreaEvent::kBalloonTimedOut:
      return {kNinBalloonTimeout};
  }
  return {};
}

const char* BalloonStateAfter(NotificationAreaEvent event) {
  switch (event) {
    case NotificationAreaEvent::kBalloonShown:
      return "shown";
    case NotificationAreaEvent::kBalloonClicked:
      return "clicked";
    case NotificationAreaEvent::kBalloonTimedOut:
      return "timedOut";
    case NotificationAreaEvent::kClick:
    case NotificationAreaEvent::kDoubleClick:
    case NotificationAreaEvent::kRightClick:
    case NotificationAreaEvent::kContextMenu:
      return nullptr;
  }
  return nullptr;
}

std::optional<TaskbarIconRecord> RecordOfIcon(HICON icon) {
  IconPixels pixels;
  if (icon == nullptr || !GetIconPixels(icon, &pixels) || pixels.pixels == nullptr) {
    return std::nullopt;
  }
  return TaskbarIconRecord{pixels.width, pixels.height,
                           DigestIconPixels(pixels.pixels->data(), pixels.pixels->size())};
}

BOOL PostTaskbarCreated(HWND window, LPARAM message) {
  PostMessageW(window, static_cast<UINT>(message), 0, 0);
  return 1;
}

}  // namespace

std::vector<NotificationAreaIconRecord> GetNotificationAreaIcons() {
  NotificationArea& area = GetNotificationArea();
  std::lock_guard<std::mutex> hold(area.mutex);
  return area.icons;
}

bool GetNotificationAreaIconRect(HWND window, UINT id, RECT* rect) {
  std::size_t index = 0;
  std::size_t count = 0;
  {
    NotificationArea& area = GetNotificationArea();
    std::lock_guard<std::mutex> hold(area.mutex);
    count = area.icons.size();
    for (index = 0; index < count; ++index) {
      if (area.icons[index].window == window && area.icons[index].id == id) break;
    }
  }
  return index < count && SlotRect(index, count, rect);
}

bool SetNotificationAreaIconNotes(HWND window, UINT id, const std::u16string& title_text,
                                  int indicator_mode, HICON alternate_icon) {
  // The icon table is read before the area's lock is taken.
  const std::optional<TaskbarIconRecord> alternate = RecordOfIcon(alternate_icon);
  NotificationArea& area = GetNotificationArea();
  std::lock_guard<std::mutex> hold(area.mutex);
  NotificationAreaIconRecord* icon = internal::FindIconLocked(area, window, id);
  if (icon == nullptr) return false;
  icon->title_text = title_text;
  icon->indicator_mode = indicator_mode;
  icon->alternate_icon = alternate;
  return true;
}

bool PlayNotificationAreaEvent(HWND window, UINT id, NotificationAreaEvent event) {
  UINT callback = 0;
  {
    NotificationArea& area = GetNotificationArea();
    std::lock_guard<std::mutex> hold(area.mutex);
    NotificationAreaIconRecord* icon = internal::FindIconLocked(area, window, id);
    if (icon == nullptr || icon->callback_message == 0) return false;
    callback = icon->callback_message;
    const char* state = BalloonStateAfter(event);
    if (state != nullptr && icon->balloon) icon->balloon->state = state;
  }
  for (UINT message : EventMessages(event)) {
    PostMessageW(window, callback, static_cast<WPARAM>(id), static_cast<LPARAM>(message));
  }
  return true;
}

bool FindNotificationAreaIcon(UINT id, HWND* window) {
  NotificationArea& area = GetNotificationArea();
  std::lock_guard<std::mutex> hold(area.mutex);
  for (const NotificationAreaIconRecord& icon : area.icons) {
    if (icon.id == id) {
      *window = icon.window;
      return true;
    }
  }
  return false;
}

void RestartTaskbar() {
  {
    NotificationArea& area = GetNotificationArea();
    std::lock_guard<std::mutex> hold(area.mutex);
    area.icons.clear();
  }
  const UINT message = RegisterWindowMessageW(kTaskbarCreatedMessageName);
  EnumWindows(&PostTaskbarCreated, static_cast<LPARAM>(message));
}

void FailNextNotificationAreaAdd() {
  NotificationArea& area = GetNotificationArea();
  std::lock_guard<std::mutex> hold(area.mutex);
  area.fail_next_add = true;
}

void ResetNotificationAreaForTesting() {
  NotificationArea& area = GetNotificationArea();
  std::lock_guard<std::mutex> hold(area.mutex);
  area.icons.clear();
  area.fail_next_add = false;
}

}  // namespace win
