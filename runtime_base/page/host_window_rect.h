// HostWindowRect: where the window that shows a page sits on the screen and how large it is, in
// screen pixels, as the page's owner reports it and as scripts ask to change it
// (window.moveTo, window.resizeBy and the others).
//
//   runtime_base::HostWindowRect rect = client->WindowRect();
//   rect.x += 10;
//   client->SetWindowRect(rect);
//
// A plain value; the default is an empty rectangle at the screen's origin.

#ifndef RUNTIME_BASE_PAGE_HOST_WINDOW_RECT_H_
#define RUNTIME_BASE_PAGE_HOST_WINDOW_RECT_H_

#include <stdint.h>

namespace runtime_base {

struct HostWindowRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const HostWindowRect&, const HostWindowRect&) = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_HOST_WINDOW_RECT_H_
