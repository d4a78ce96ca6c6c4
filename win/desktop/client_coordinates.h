// Client coordinates of the desktop's windows: a screen point relative to a window's client area,
// and whether a point lies in a rectangle.
//
//   win::POINT point = {150, 160};                 // screen pixels
//   win::ScreenToClient(window, &point);           // relative to the client area's top-left
//   win::RECT client;
//   win::GetClientRect(window, &client);
//   if (win::PtInRect(&client, point)) ...         // the pointer is over the client area
//
// A window's client area starts where its frame (win/desktop/non_client_metrics.h, at the window's style
// and DPI) ends. A rectangle holds left <= x < right and top <= y < bottom. Any thread.

#ifndef WIN_DESKTOP_CLIENT_COORDINATES_H_
#define WIN_DESKTOP_CLIENT_COORDINATES_H_

#include "win/geometry.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/window.h"

namespace win {

// False (and the point unchanged) for a dead window or a null point.
BOOL ScreenToClient(HWND window, POINT* point);
// False for a null rectangle.
BOOL PtInRect(const RECT* rect, POINT point);

}  // namespace win

#endif  // WIN_DESKTOP_CLIENT_COORDINATES_H_
