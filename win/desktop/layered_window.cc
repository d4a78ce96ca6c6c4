#include "win/desktop/layered_window.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "win/last_error.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_surface.h"

namespace win {

struct DeferredPositions {
  std::vector<WINDOWPOS> moves;
};

namespace {

struct LeaveRequests {
  std::mutex lock;
  std::vector<HWND> windows;
};

LeaveRequests& Requests() {
  static auto* requests = new LeaveRequests();
  return *requests;
}

}  // namespace

BOOL UpdateLayeredWindowIndirect(HWND window, const UPDATELAYEREDWINDOWINFO* info) {
  if (info == nullptr || info->cbSize != sizeof(UPDATELAYEREDWINDOWINFO) || !IsWindow(window) ||
      (GetWindowLongW(window, kGwlExStyle) & kWsExLayered) == 0) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  RECT bounds = {};
  GetWindowRect(window, &bounds);
  const int width = info->psize != nullptr ? info->psize->cx : bounds.right - bounds.left;
  const int height = info->psize != nullptr ? info->psize->cy : bounds.bottom - bounds.top;
  std::vector<std::uint32_t> content;
  if (info->hdcSrc != nullptr && width > 0 && height > 0) {
    BITMAP source = {};
    if (GetObjectW(GetCurrentObject(info->hdcSrc, kObjBitmap), sizeof(source), &source) !=
            sizeof(source) ||
        source.bmBits == nullptr || source.bmBitsPixel != 32) {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
    const POINT origin = info->pptSrc != nullptr ? *info->pptSrc : POINT{0, 0};
    const bool own_alpha =
        info->pblend != nullptr && (info->pblend->AlphaFormat & kAcSrcAlpha) != 0;
    content.assign(static_cast<std::size_t>(width) * height, 0);
    const auto* bits = static_cast<const std::uint32_t*>(source.bmBits);
    for (int y = 0; y < height; ++y) {
      const int sy = origin.y + y;
      if (sy < 0 || sy >= source.bmHeight) continue;
      for (int x = 0; x < width; ++x) {
        const int sx = origin.x + x;
        if (sx < 0 || sx >= source.bmWidth) continue;
        std::uint32_t pixel = bits[static_cast<std::size_t>(sy) * source.bmWidth + sx];
        if (!own_alpha) pixel |= 0xFF000000u;
        content[static_cast<std::size_t>(y) * width + x] = pixel;
      }
    }
  }
  if (info->pptDst != nullptr || info->psize != nullptr) {
    const int x = info->pptDst != nullptr ? info->pptDst->x : bounds.left;
    const int y = info->pptDst != nullptr ? info->pptDst->y : bounds.top;
    SetWindowPos(window, nullptr, x, y, width, height, kSwpNoZOrder | kSwpNoActivate);
  }
  if (!content.empty()) PresentWindowSurface(window, width, height, width * 4, content.data());
  // Without kUlwAlpha the pushed window is opaque.
  const bool constant = (info->dwFlags & kUlwAlpha) && info->pblend != nullptr;
  SetLayeredWindowAttributes(window, 0, constant ? info->pblend->SourceConstantAlpha : 255,
                             kLwaAlpha);
  return 1;
}

BOOL UpdateLayeredWindow(HWND window, HDC destination, const POINT* destination_point,
                         const SIZE* size, HDC source, const POINT* source_point,
                         COLORREF color_key, const BLENDFUNCTION* blend, DWORD flags) {
  const UPDATELAYEREDWINDOWINFO info = {sizeof(info), destination,  destination_point, size,
                                        source,       source_point, color_key,         blend,
                                        flags,        nullptr};
  return UpdateLayeredWindowIndirect(window, &info);
}

HDWP BeginDeferWindowPos(int count) {
  if (count < 0) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  auto* positions = new DeferredPositions();
  positions->moves.reserve(static_cast<std::size_t>(count));
  return positions;
}

HDWP DeferWindowPos(HDWP positions, HWND window, HWND insert_after, int x, int y, int width,
                    int height, UINT flags) {
  if (positions == nullptr) return nullptr;
  if (!IsWindow(window)) {
    delete positions;
    SetLastError(kErrorInvalidWindowHandle);
    return nullptr;
  }
  positions->moves.push_back(WINDOWPOS{window, insert_after, x, y, width, height, flags});
  return positions;
}

BOOL EndDeferWindowPos(HDWP positions) {
  if (positions == nullptr) return 0;
  std::vector<WINDOWPOS> moves = std::move(positions->moves);
  delete positions;
  BOOL all = 1;
  for (WINDOWPOS& move : moves) {
    if (!SetWindowPos(move.hwnd, move.hwndInsertAfter, move.x, move.y, move.cx, move.cy,
                      move.flags)) {
      all = 0;
      continue;
    }
    SendMessageW(move.hwnd, kWmWindowPosChanged, 0, reinterpret_cast<LPARAM>(&move));
  }
  return all;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
  if (request == nullptr || request->cbSize != sizeof(TRACKMOUSEEVENT) ||
      !IsWindow(request->hwndTrack)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  LeaveRequests& requests = Requests();
  std::lock_guard<std::mutex> hold(requests.lock);
  std::erase(requests.windows, request->hwndTrack);
  if ((request->dwFlags & kTmeLeave) && !(request->dwFlags & kTmeCancel)) {
    requests.windows.push_back(request->hwndTrack);
  }
  return 1;
}

HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name) {
  const auto number = reinterpret_cast<std::uintptr_t>(name);
  if (instance != nullptr || number == 0 || number > 0xFFFF) return nullptr;
  // The system cursors are tokens: the desktop draws no cursor.
  return reinterpret_cast<HCURSOR>(number);
}

namespace internal {

void NoteMouseOver(HWND window) {
  std::vector<HWND> left;
  {
    LeaveRequests& requests = Requests();
    std::lock_guard<std::mutex> hold(requests.lock);
    for (HWND tracked : requests.windows) {
      if (tracked != window) left.push_back(tracked);
    }
    std::erase_if(requests.windows, [&](HWND tracked) { return tracked != window; });
  }
  for (HWND tracked : left) PostMessageW(tracked, kWmMouseLeave, 0, 0);
}

}  // namespace internal

}  // namespace win
