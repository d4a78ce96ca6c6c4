#include "win/shell/notify_icon.h"

#include <algorithm>
#include <optional>
#include <string>

#include "win/com/com_object.h"
#include "win/desktop/icons.h"
#include "win/desktop/internal/notification_area.h"
#include "win/last_error.h"
#include "win/desktop/notification_area_state.h"
#include "win/desktop/taskbar_state.h"

namespace win {
namespace {

using internal::GetNotificationArea;
using internal::NotificationArea;

// A text buffer up to its first terminator, never past its end.
std::u16string BufferText(const char16_t* buffer, std::size_t units) {
  std::size_t length = 0;
  while (length < units && buffer[length] != 0) ++length;
  return std::u16string(buffer, length);
}

// What a request's icons show, read from the icon table before the area's lock is taken.
struct RequestIcons {
  std::optional<TaskbarIconRecord> icon;
  std::shared_ptr<const std::vector<std::uint32_t>> icon_pixels;
  std::optional<TaskbarIconRecord> balloon_icon;
};

void ReadIcon(HICON handle, std::optional<TaskbarIconRecord>* record,
              std::shared_ptr<const std::vector<std::uint32_t>>* pixels) {
  IconPixels read;
  if (handle == nullptr || !GetIconPixels(handle, &read) || read.pixels == nullptr) return;
  *record = TaskbarIconRecord{read.width, read.height,
                              DigestIconPixels(read.pixels->data(), read.pixels->size())};
  if (pixels != nullptr) *pixels = read.pixels;
}

RequestIcons ReadRequestIcons(const NOTIFYICONDATAW& data) {
  RequestIcons icons;
  if (data.uFlags & kNifIcon) ReadIcon(data.hIcon, &icons.icon, &icons.icon_pixels);
  if (data.uFlags & kNifInfo) ReadIcon(data.hBalloonIcon, &icons.balloon_icon, nullptr);
  return icons;
}

// Applies the parts of the request its flags name.
void Apply(const NOTIFYICONDATAW& data, RequestIcons icons, NotificationAreaIconRecord* record) {
  if (data.uFlags & kNifMessage) record->callback_message = data.uCallbackMessage;
  if (data.uFlags & kNifIcon) {
    record->icon = icons.icon;
    record->icon_pixels = std::move(icons.icon_pixels);
  }
  if (data.uFlags & kNifTip) record->tip = BufferText(data.szTip, kNotifyTipUnits);
  if (data.uFlags & kNifInfo) {
    NotificationBalloonRecord balloon;
    balloon.title = BufferText(data.szInfoTitle, kNotifyInfoTitleUnits);
    balloon.text = BufferText(data.szInfo, kNotifyInfoUnits);
    balloon.flags = data.dwInfoFlags;
    balloon.icon = icons.balloon_icon;
    record->balloon = std::move(balloon);
  }
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data) {
  if (data == nullptr || data->cbSize != sizeof(NOTIFYICONDATAW)) {
    return Fail(kErrorInvalidParameter);
  }
  if (!IsTaskbarAvailable()) return Fail(kErrorTimeout);
  if (message == kNimAdd && !IsWindow(data->hWnd)) return Fail(kErrorInvalidParameter);
  RequestIcons icons = ReadRequestIcons(*data);
  NotificationArea& area = GetNotificationArea();
  std::lock_guard<std::mutex> hold(area.mutex);
  NotificationAreaIconRecord* record = internal::FindIconLocked(area, data->hWnd, data->uID);
  switch (message) {
    case kNimAdd: {
      if (record != nullptr) return Fail(kErrorInvalidParameter);
      if (area.fail_next_add) {
        area.fail_next_add = false;
        return Fail(kErrorTimeout);
      }
      NotificationAreaIconRecord added;
      added.window = data->hWnd;
      added.id = data->uID;
      Apply(*data, std::move(icons), &added);
      area.icons.push_back(std::move(added));
      return 1;
    }
    case kNimModify:
      if (record == nullptr) return Fail(kErrorInvalidParameter);
      Apply(*data, std::move(icons), record);
      return 1;
    case kNimDelete:
      if (record == nullptr) return Fail(kErrorInvalidParameter);
      area.icons.erase(area.icons.begin() + (record - area.icons.data()));
      return 1;
    case kNimSetFocus:
    case kNimSetVersion:
      return record != nullptr ? 1 : Fail(kErrorInvalidParameter);
    default:
      return Fail(kErrorInvalidParameter);
  }
}

HRESULT Shell_NotifyIconGetRect(const NOTIFYICONIDENTIFIER* identifier, RECT* rect) {
  if (identifier == nullptr || rect == nullptr) return kEInvalidArg;
  if (identifier->cbSize != sizeof(NOTIFYICONIDENTIFIER)) return kEFail;
  RECT slot;
  if (!GetNotificationAreaIconRect(identifier->hWnd, identifier->uID, &slot)) return kEFail;
  *rect = slot;
  return kSOk;
}

std::size_t CopyIntoNotifyText(std::u16string_view text, char16_t* buffer, std::size_t units) {
  if (units == 0) return 0;
  std::size_t length = std::min(text.size(), units - 1);
  // A pair split by the cut would end the text with half a character: the cut goes before it.
  if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 &&
      text[length - 1] <= 0xDBFF && text[length] >= 0xDC00 && text[length] <= 0xDFFF) {
    --length;
  }
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), buffer);
  buffer[length] = 0;
  return length;
}

}  // namespace win
