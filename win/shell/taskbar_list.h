// The shell's taskbar list objects in our Windows layer: a window's taskbar tab, its thumbnail
// toolbar, progress indicator, overlay icon, thumbnail clip and tooltip. What the objects are
// told is kept per window by the desktop (win/desktop/taskbar_state.h) and written in the desktop dump.
//
//   win::ITaskbarList3* taskbar = nullptr;
//   if (win::Succeeded(win::CoCreateInstance(win::kClsidTaskbarList, nullptr,
//                                            win::kClsctxInprocServer, win::kIidITaskbarList3,
//                                            reinterpret_cast<void**>(&taskbar))) &&
//       win::Succeeded(taskbar->HrInit())) {
//     taskbar->SetProgressState(window, win::kTbpfNormal);
//     taskbar->SetProgressValue(window, 40, 100);
//     taskbar->Release();
//   }
//
// The class answers ITaskbarList, ITaskbarList2 and ITaskbarList3 (and IUnknown). Every object
// speaks to the same taskbar: two objects see the same per-window records. How the calls answer:
// - HrInit comes first: any other call before it answers E_FAIL.
// - DeleteTab takes the window's taskbar button away with everything it showed (toolbar,
//   progress, overlay, clip, tooltip); AddTab brings back a bare one, which takes a toolbar again.
// - A window handle that is not a live window answers E_INVALIDARG.
// - ThumbBarAddButtons takes 1 to 7 buttons, once per taskbar button: a second call answers
//   E_FAIL, as the shell's does. ThumbBarUpdateButtons needs the toolbar added (E_FAIL before) and
//   changes, of each button named by id, only the parts its mask gives; an unknown id answers
//   E_INVALIDARG and changes nothing. A button with THB_TOOLTIP keeps its szTip up to the first
//   terminator (at most 259 units); with THB_ICON a copy of the icon (a null or dead handle: no
//   icon). THB_BITMAP and the image list are not kept (ThumbBarSetImageList answers E_NOTIMPL).
// - SetProgressState takes the five TBPF_* values (others: E_INVALIDARG); SetProgressValue needs
//   a total above 0 and keeps completed cut to the total, and from the no-progress or the
//   indeterminate state it moves the indicator to the normal state.
// - SetOverlayIcon with a null icon removes the overlay (the description goes with it);
//   SetThumbnailClip and SetThumbnailTooltip with null clear them.
// - The tab-group calls (RegisterTab, UnregisterTab, SetTabOrder, SetTabActive) answer E_NOTIMPL:
//   this desktop groups no tabs.
// While the taskbar is unavailable (win::SetTaskbarAvailable(false), the scenario's
// "taskbarUnavailable"), creating an object answers REGDB_E_CLASSNOTREG.
//
// Objects count references atomically; one thread at a time uses an object, the records are
// locked.

#ifndef WIN_SHELL_TASKBAR_LIST_H_
#define WIN_SHELL_TASKBAR_LIST_H_

#include <cstdint>

#include "win/com/com_object.h"
#include "win/geometry.h"
#include "win/desktop/taskbar_state.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr CLSID kClsidTaskbarList = {
    0x56FDF344, 0xFD6D, 0x11D0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
inline constexpr IID kIidITaskbarList = {
    0x56FDF342, 0xFD6D, 0x11D0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
inline constexpr IID kIidITaskbarList2 = {
    0x602D4995, 0xB13A, 0x429B, {0xA6, 0x6E, 0x19, 0x35, 0xE4, 0x4F, 0x43, 0x17}};
inline constexpr IID kIidITaskbarList3 = {
    0xEA1AFB91, 0x9E28, 0x4B86, {0x90, 0xE9, 0x9E, 0x9F, 0x8A, 0x5E, 0xEF, 0xAF}};

using ULONGLONG = std::uint64_t;
using HIMAGELIST = void*;

// THUMBBUTTONMASK
inline constexpr DWORD kThbBitmap = 0x1;   // THB_BITMAP
inline constexpr DWORD kThbIcon = 0x2;     // THB_ICON
inline constexpr DWORD kThbTooltip = 0x4;  // THB_TOOLTIP
inline constexpr DWORD kThbFlags = 0x8;    // THB_FLAGS

// The most buttons a thumbnail toolbar has, and the units of a button's tip.
inline constexpr UINT kMaxThumbButtons = 7;
inline constexpr int kThumbButtonTipUnits = 260;

// One thumbnail toolbar button, in the system's layout.
struct THUMBBUTTON {
  DWORD dwMask;
  UINT iId;
  UINT iBitmap;
  HICON hIcon;
  char16_t szTip[kThumbButtonTipUnits];
  DWORD dwFlags;
};

class ITaskbarList : public IUnknown {
 public:
  virtual HRESULT HrInit() = 0;
  virtual HRESULT AddTab(HWND window) = 0;
  virtual HRESULT DeleteTab(HWND window) = 0;
  virtual HRESULT ActivateTab(HWND window) = 0;
  virtual HRESULT SetActiveAlt(HWND window) = 0;

 protected:
  ~ITaskbarList() = default;
};

class ITaskbarList2 : public ITaskbarList {
 public:
  virtual HRESULT MarkFullscreenWindow(HWND window, BOOL fullscreen) = 0;

 protected:
  ~ITaskbarList2() = default;
};

class ITaskbarList3 : public ITaskbarList2 {
 public:
  virtual HRESULT SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) = 0;
  virtual HRESULT SetProgressState(HWND window, DWORD state) = 0;
  virtual HRESULT RegisterTab(HWND tab, HWND mdi_window) = 0;
  virtual HRESULT UnregisterTab(HWND tab) = 0;
  virtual HRESULT SetTabOrder(HWND tab, HWND insert_before) = 0;
  virtual HRESULT SetTabActive(HWND tab, HWND mdi_window, DWORD reserved) = 0;
  virtual HRESULT ThumbBarAddButtons(HWND window, UINT count, THUMBBUTTON* buttons) = 0;
  virtual HRESULT ThumbBarUpdateButtons(HWND window, UINT count, THUMBBUTTON* buttons) = 0;
  virtual HRESULT ThumbBarSetImageList(HWND window, HIMAGELIST images) = 0;
  virtual HRESULT SetOverlayIcon(HWND window, HICON icon, const char16_t* description) = 0;
  virtual HRESULT SetThumbnailTooltip(HWND window, const char16_t* tip) = 0;
  virtual HRESULT SetThumbnailClip(HWND window, RECT* clip) = 0;

 protected:
  ~ITaskbarList3() = default;
};

// The factory of the class (registered with the component object model from the start).
HRESULT CreateTaskbarListObject(const IID& iid, void** object);

// The number of taskbar list objects alive, for leak checks in tests.
std::int64_t LiveTaskbarListCountForTesting();

}  // namespace win

#endif  // WIN_SHELL_TASKBAR_LIST_H_
