// Layered windows of our headless desktop pushed from a memory context, deferred positioning of
// several windows at once, mouse-leave notices and the system cursors.
//
//   win::BLENDFUNCTION blend = {win::kAcSrcOver, 0, 128, 0};          // half transparent
//   win::POINT at = {100, 100};
//   win::SIZE size = {200, 80};
//   win::POINT origin = {0, 0};
//   win::UpdateLayeredWindow(popup, nullptr, &at, &size, memory_dc, &origin, 0, &blend,
//                            win::kUlwAlpha);
//   win::HDWP positions = win::BeginDeferWindowPos(2);
//   positions = win::DeferWindowPos(positions, popup, win::kHwndTopmost, 100, 100, 200, 80, 0);
//   win::EndDeferWindowPos(positions);
//
// What a layered window is pushed becomes its surface (win/desktop/window_surface.h), and so what the
// desktop's picture and the dump show: the source context's pixels from the source point, at
// the given size. With AC_SRC_ALPHA in the blend the pixels keep their own (premultiplied)
// alpha; without it they are opaque. With kUlwAlpha the blend's constant alpha becomes the
// window's; without it the window is opaque again. A deferred set applies its moves in order at
// EndDeferWindowPos, each followed by WM_WINDOWPOSCHANGED (lparam a WINDOWPOS) sent to its window.
//
// TrackMouseEvent with TME_LEAVE posts WM_MOUSELEAVE to the window once injected mouse input
// (win/desktop/input.h) reaches another window or none; the request then ends. Any thread may call.

#ifndef WIN_DESKTOP_LAYERED_WINDOW_H_
#define WIN_DESKTOP_LAYERED_WINDOW_H_

#include <cstdint>

#include "win/desktop/gdi.h"
#include "win/desktop/gdi_drawing.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr DWORD kUlwColorKey = 0x1;  // ULW_COLORKEY
inline constexpr DWORD kUlwAlpha = 0x2;     // ULW_ALPHA
inline constexpr DWORD kUlwOpaque = 0x4;    // ULW_OPAQUE

struct UPDATELAYEREDWINDOWINFO {
  DWORD cbSize;
  HDC hdcDst;
  const POINT* pptDst;
  const SIZE* psize;
  HDC hdcSrc;
  const POINT* pptSrc;
  COLORREF crKey;
  const BLENDFUNCTION* pblend;
  DWORD dwFlags;
  const RECT* prcDirty;
};
static_assert(sizeof(UPDATELAYEREDWINDOWINFO) == 80);

// Moves and sizes the window (when a point or size is given) and pushes its content (when a
// source context is given). False for a window that is not layered, a structure of another size
// or a source without a 32-bit bitmap; the dirty rectangle is not needed here.
BOOL UpdateLayeredWindowIndirect(HWND window, const UPDATELAYEREDWINDOWINFO* info);
BOOL UpdateLayeredWindow(HWND window, HDC destination, const POINT* destination_point,
                         const SIZE* size, HDC source, const POINT* source_point,
                         COLORREF color_key, const BLENDFUNCTION* blend, DWORD flags);

struct DeferredPositions;
using HDWP = DeferredPositions*;

inline constexpr UINT kWmWindowPosChanged = 0x0047;  // WM_WINDOWPOSCHANGED

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

// A set for `count` moves (it grows as needed); null for a negative count.
HDWP BeginDeferWindowPos(int count);
// Adds a move; the set, or null (and the set is freed) for a dead window or a null set.
HDWP DeferWindowPos(HDWP positions, HWND window, HWND insert_after, int x, int y, int width,
                    int height, UINT flags);
// Applies the moves in order and frees the set; false when one failed.
BOOL EndDeferWindowPos(HDWP positions);

inline constexpr DWORD kTmeLeave = 0x00000002;   // TME_LEAVE
inline constexpr DWORD kTmeCancel = 0x80000000;  // TME_CANCEL
inline constexpr UINT kWmMouseLeave = 0x02A3;    // WM_MOUSELEAVE

struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};

// Starts (or with kTmeCancel ends) a leave request for the window; false for a dead window or a
// structure of another size.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);

// A system cursor by its number (MAKEINTRESOURCE), or null for a module's own cursor names.
inline const char16_t* const kIdcArrow = reinterpret_cast<const char16_t*>(std::uintptr_t{32512});
HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name);

namespace internal {
// Injected mouse input reached `window` (null: none): leave requests of other windows end with
// WM_MOUSELEAVE.
void NoteMouseOver(HWND window);
}  // namespace internal

}  // namespace win

#endif  // WIN_DESKTOP_LAYERED_WINDOW_H_
