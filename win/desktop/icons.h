// Icon handles: an icon is a handle over counted 32-bit pixels kept by this layer.
//
//   std::vector<uint32_t> pixels(16 * 16, 0xff0000ff);            // premultiplied 0xAARRGGBB
//   win::HICON icon = win::CreateIconFromPixels(16, 16, pixels.data());
//   win::IconPixels seen;
//   win::GetIconPixels(icon, &seen);                              // shares the pixels
//   win::DestroyIcon(icon);
//
// Pixels are premultiplied words 0xAARRGGBB, rows top to bottom, width × height of them. A handle
// is an opaque, never-reused 64-bit number; the pixels live while a handle or an IconPixels copy
// holds them. Icon files are read above this layer (their formats need the image codecs); what
// they give becomes a handle here. Any thread: the table is locked.

#ifndef WIN_DESKTOP_ICONS_H_
#define WIN_DESKTOP_ICONS_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "win/desktop/window.h"

namespace win {

struct IconPixels {
  int32_t width = 0;
  int32_t height = 0;
  std::shared_ptr<const std::vector<uint32_t>> pixels;
};

// The largest side of an icon.
inline constexpr int32_t kMaxIconDimension = 1024;

// A new icon holding a copy of the pixels; null for a size outside 1..kMaxIconDimension or null
// pixels.
HICON CreateIconFromPixels(int32_t width, int32_t height, const uint32_t* pixels);
// A new handle sharing the icon's pixels; null for an unknown handle.
HICON CopyIcon(HICON icon);
// True and `out` filled for a live handle.
bool GetIconPixels(HICON icon, IconPixels* out);
// Ends the handle; false for an unknown (or already destroyed) one.
bool DestroyIcon(HICON icon);
// The icon resource `name` (an integer id, MakeIntResource) of `module`: a resource of type
// kRtGroupIcon holding the width and height (32-bit little-endian each), then width × height
// pixel words. The handle is shared: each load of one resource gives the same handle, which the
// caller must not destroy. Null when there is no such resource or its bytes do not hold an icon.
HICON LoadIconW(HINSTANCE module, const char16_t* name);
// The number of live icon handles, for leak checks in tests.
int64_t LiveIconCountForTesting();

}  // namespace win

#endif  // WIN_DESKTOP_ICONS_H_
