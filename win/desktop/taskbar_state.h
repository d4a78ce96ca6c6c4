// What the headless desktop's taskbar keeps of each top-level window: its tab, the thumbnail
// toolbar, the progress indicator, the overlay icon, the thumbnail clip and tooltip. The taskbar
// list objects (win/shell/taskbar_list.h) write these records; tests, the scenario player and the
// desktop dump read them. Also the desktop's stand-in for a user clicking a thumbnail button, and
// the switch that makes the taskbar unavailable.
//
//   win::TaskbarWindowState state;
//   if (win::GetTaskbarWindowState(window, &state)) {
//     state.buttons[0].id;                  // 40001
//     state.progress_state;                 // win::kTbpfNormal
//   }
//   win::ClickThumbnailButton(window, 40001);   // posts WM_COMMAND (0x1800 << 16 | 40001)
//
// A record exists from the first taskbar call that names the window and goes with the window.
// Icons are copied when the taskbar is told of them (the caller may destroy its handle at once):
// the record keeps their size and a digest of their pixels. Any thread; the records live under
// the desktop's lock.

#ifndef WIN_DESKTOP_TASKBAR_STATE_H_
#define WIN_DESKTOP_TASKBAR_STATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/geometry.h"
#include "win/desktop/window.h"

namespace win {

// TBPFLAG: the progress states.
inline constexpr DWORD kTbpfNoProgress = 0x0;     // TBPF_NOPROGRESS
inline constexpr DWORD kTbpfIndeterminate = 0x1;  // TBPF_INDETERMINATE
inline constexpr DWORD kTbpfNormal = 0x2;         // TBPF_NORMAL
inline constexpr DWORD kTbpfError = 0x4;          // TBPF_ERROR
inline constexpr DWORD kTbpfPaused = 0x8;         // TBPF_PAUSED

// THUMBBUTTONFLAGS
inline constexpr DWORD kThbfEnabled = 0x0;          // THBF_ENABLED
inline constexpr DWORD kThbfDisabled = 0x1;         // THBF_DISABLED
inline constexpr DWORD kThbfDismissOnClick = 0x2;   // THBF_DISMISSONCLICK
inline constexpr DWORD kThbfNoBackground = 0x4;     // THBF_NOBACKGROUND
inline constexpr DWORD kThbfHidden = 0x8;           // THBF_HIDDEN
inline constexpr DWORD kThbfNonInteractive = 0x10;  // THBF_NONINTERACTIVE

// The notification code of a thumbnail button click, in the high word of WM_COMMAND's wparam.
inline constexpr UINT kThbnClicked = 0x1800;  // THBN_CLICKED

// A copied icon: its pixel size and the FNV-1a 64 digest of its premultiplied pixel words.
struct TaskbarIconRecord {
  int width = 0;
  int height = 0;
  std::uint64_t digest = 0;
  bool operator==(const TaskbarIconRecord&) const = default;
};

// One thumbnail toolbar button as the taskbar holds it.
struct TaskbarThumbButtonRecord {
  UINT id = 0;
  // The THB_* parts the caller gave (the union of every add and update).
  DWORD mask = 0;
  DWORD flags = 0;
  std::u16string tip;
  // Not set: no icon (none given, or a null one).
  std::optional<TaskbarIconRecord> icon;
};

struct TaskbarWindowState {
  // The tab is present unless DeleteTab took it away (AddTab brings it back, bare).
  bool tab_present = true;
  // MarkFullscreenWindow's last answer.
  bool marked_fullscreen = false;
  // The toolbar: empty until ThumbBarAddButtons, which may be called once per taskbar button.
  bool buttons_added = false;
  std::vector<TaskbarThumbButtonRecord> buttons;
  DWORD progress_state = kTbpfNoProgress;
  std::uint64_t progress_completed = 0;
  std::uint64_t progress_total = 0;
  // The overlay icon and its description; not set when none (or it was removed).
  std::optional<TaskbarIconRecord> overlay_icon;
  std::u16string overlay_description;
  // Not set: the whole window is the thumbnail.
  std::optional<RECT> thumbnail_clip;
  // Not set: the window's title is the tooltip.
  std::optional<std::u16string> thumbnail_tooltip;
};

// The window's record; false for a window the taskbar was never told of or a dead window.
bool GetTaskbarWindowState(HWND window, TaskbarWindowState* state);

// The window whose tab ActivateTab or SetActiveAlt last named (null: none, or it is gone).
HWND GetTaskbarActiveTab();
HWND GetTaskbarActiveAlt();

// Clicks the thumbnail button `id` of the window as a user would: posts WM_COMMAND with wparam
// MAKEWPARAM(id, THBN_CLICKED) and lparam the window. False (nothing posted) when the window has
// no added toolbar, no such button, or the button is hidden, disabled or non-interactive.
BOOL ClickThumbnailButton(HWND window, UINT id);

// Whether taskbar list objects can be made (true at start). While false, creating one answers
// REGDB_E_CLASSNOTREG, as on a shell that runs no taskbar. The scenario's "taskbarUnavailable"
// clears it.
void SetTaskbarAvailable(bool available);
bool IsTaskbarAvailable();

// The digest TaskbarIconRecord keeps for `count` pixel words.
std::uint64_t DigestIconPixels(const std::uint32_t* pixels, std::size_t count);

}  // namespace win

#endif  // WIN_DESKTOP_TASKBAR_STATE_H_
