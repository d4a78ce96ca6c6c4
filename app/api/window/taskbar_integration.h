// TaskbarIntegration: a top-level window's access to its taskbar button through the shell's
// taskbar list (win/shell/taskbar_list.h): a progress indicator, an overlay icon and a thumbnail
// toolbar of seven buttons whose clicks run callbacks.
//
//   app::TaskbarIntegration taskbar;                  // one per host window
//   std::vector<app::TaskbarButtonSpec> specs(2);
//   specs[0].caption = "Play";                         // the tooltip
//   specs[0].modes = {"dismissonclick"};               // flag texts, below
//   specs[0].callback = play;                          // run on a click
//   taskbar.SetThumbnailButtons(hwnd, specs);          // ids 40001, 40002 shown, 40003-40007
//   hidden taskbar.SetProgress(hwnd, 0.25, 4);                // normal, 25 of 100
//   ...the window's WM_COMMAND with HIWORD(wparam) == THBN_CLICKED:
//   taskbar.HandleButtonClick(LOWORD(wparam));         // runs play
//
// A button spec is the window layer's image command record: its caption is the tooltip, its modes
// the flag texts, its image the icon and its callback the click's. The toolbar always has exactly
// seven buttons, button i with id 40001 + i; buttons past the list are hidden. The flag texts, each
// compared exactly:
//   "disabled" THBF_DISABLED, "dismissonclick" THBF_DISMISSONCLICK, "nobackground"
//   THBF_NOBACKGROUND, "hidden" THBF_HIDDEN, "noninteractive" THBF_NONINTERACTIVE;
// no texts give THBF_ENABLED. Progress: a progress above kFullProgress (1.0) or mode 1 shows the
// indeterminate state; a progress below 0 (or NaN) or mode 0 no progress; otherwise mode 2 error,
// 3 paused, any other mode normal, with the value progress * kProgressScale (100) truncated, of a
// total of 100, so the value stays within 0..100.
//
// Every operation first makes a new taskbar list object and initialises it (EnsureInitialized),
// releasing the one it replaces, and answers false when that fails (the desktop's
// "taskbarUnavailable") or the shell call fails. Images become icon handles through
// runtime_base::CreateIconFromBitmap, destroyed once the shell has copied them. Main thread only;
// callbacks run on it.

#ifndef APP_API_WINDOW_TASKBAR_INTEGRATION_H_
#define APP_API_WINDOW_TASKBAR_INTEGRATION_H_

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "app/api/window/image_command_record.h"
#include "runtime_base/media/image_value.h"
#include "win/shell/taskbar_list.h"
#include "win/desktop/window.h"

namespace app {

using TaskbarButtonSpec = ImageCommandRecord;

class TaskbarIntegration {
 public:
  // The toolbar's size and the id of its first button.
  static constexpr int32_t kButtonCount = 7;
  static constexpr int32_t kFirstButtonId = 40001;
  // Progress above this shows the indeterminate state; the value is progress times the scale.
  static constexpr double kFullProgress = 1.0;
  static constexpr double kProgressScale = 100.0;
  static constexpr uint64_t kProgressTotal = 100;

  static constexpr char kDisabledFlag[] = "disabled";
  static constexpr char kDismissOnClickFlag[] = "dismissonclick";
  static constexpr char kNoBackgroundFlag[] = "nobackground";
  static constexpr char kHiddenFlag[] = "hidden";
  static constexpr char kNonInteractiveFlag[] = "noninteractive";

  TaskbarIntegration();
  TaskbarIntegration(const TaskbarIntegration&) = delete;
  TaskbarIntegration& operator=(const TaskbarIntegration&) = delete;
  // Releases the taskbar interface, the stored buttons and the callbacks.
  virtual ~TaskbarIntegration();

  // Makes a new taskbar list object (ITaskbarList3) and initialises it, replacing (and releasing)
  // the stored one; true when both steps succeed. On failure no interface is stored.
  bool EnsureInitialized();

  // Replaces the toolbar of `window` with `buttons` (at most 7 are used). False when the taskbar
  // cannot be had, when a spec has a flag text outside the five (then nothing is sent and only
  // the callbacks of the buttons before it are kept), or when the shell refuses the toolbar.
  // The first call adds the toolbar, later ones update it.
  bool SetThumbnailButtons(win::HWND window, const std::vector<TaskbarButtonSpec>& buttons);

  // Shows `progress` in `mode` (0 no progress, 1 indeterminate, 2 error, 3 paused, else normal).
  bool SetProgress(win::HWND window, double progress, int32_t mode);

  // Shows the image over the taskbar button with the description; an empty image removes it.
  bool SetOverlayIcon(win::HWND window, const runtime_base::ImageValue& image,
                      const std::string& description);

  // Runs the callback of a button id of the current toolbar; true when one ran (false for an id
  // without an entry, or a button whose spec has no callback).
  bool HandleButtonClick(int32_t button_id);

  // Re-sends the stored toolbar to a taskbar button made anew (which has none): clears the
  // buttons-added mark and, when at most 7 buttons are stored, adds them again. False when nothing
  // was sent or the sending failed.
  bool ReAddThumbnailButtons(win::HWND window);

  // The toolbar has been sent once; the last list given; the interface (null when none).
  bool buttons_added() const { return buttons_added_; }
  void clear_buttons_added() { buttons_added_ = false; }
  const std::vector<TaskbarButtonSpec>& buttons() const { return buttons_; }
  win::ITaskbarList3* taskbar() const { return taskbar_; }

 private:
  std::map<int32_t, NoArgumentScriptCallback> callbacks_;
  std::vector<TaskbarButtonSpec> buttons_;
  win::ITaskbarList3* taskbar_ = nullptr;
  bool buttons_added_ = false;
};

}  // namespace app

#endif  // APP_API_WINDOW_TASKBAR_INTEGRATION_H_
