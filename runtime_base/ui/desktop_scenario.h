// Scenario files of the headless desktop: a JSON file, named by KILN_DESKTOP_SCENARIO, that sets
// the monitors, canned dialog answers, hot-key combinations held by other programs, an input
// timeline and clipboard contents before the application's first window.
//
//   runtime_base::DesktopScenario scenario;
//   std::string error;
//   if (!runtime_base::ReadDesktopScenarioFile("/tmp/run.json", &scenario, &error)) {
//     ...error: "/tmp/run.json: $.monitors[0].scale: must be above 0"
//   }
//   runtime_base::ApplyDesktopScenario(scenario);
//
// The file is outside input: an unknown key, a wrong type or a value out of range fails the read
// with the file name, the JSON path of the fault and what is wrong. The format:
//
//   {
//     "monitors": [{"bounds": [0, 0, 1920, 1080], "workArea": [0, 0, 1920, 1040],
//                   "scale": 1.0, "rotation": 0, "touch": false}],
//     "dialogs": [{"kind": "open-file", "title": "Open", "text": "", "cancel": false,
//                  "paths": ["/tmp/a.txt"], "button": 1}],
//     "heldHotKeys": [{"modifiers": ["ctrl", "alt"], "key": "K"}],
//     "input": [{"whenVisible": "Main", "type": "click", "x": 100, "y": 80},
//               {"after": 50, "type": "key", "key": "Enter", "down": true}],
//     "clipboard": {"text": "copied", "html": "<b>copied</b>", "htmlSource": "https://a.test/",
//                   "rtf": "{\\rtf1 copied}", "custom": {"app/x-board": "..."},
//                   "formats": {"Kiln Test Format": "bytes"}, "image": "pictures/red.png"},
//     "screenReader": true,
//     "taskbarUnavailable": true,
//     "menus": [{"command": 7, "eventFlags": 2}, {"dismiss": true}],
//     "osVersionClass": 4,
//     "clock": "virtual"
//   }
//
// Rectangles are [left, top, width, height]. Every key is optional; "workArea" defaults to the
// bounds. Input types: "key", "move", "click" (a press and a release; "button": "left", "right"
// or "middle"), "press" and "release" (one half of a click, with its "button", so the release may
// come at another point), "wheel" ("delta"; "horizontal": true tilts the wheel
// sideways, positive to the right), "command" ("command"), "monitors" (a hot-plug:
// "monitors" as above), and the desktop's requests to the application: "open-file" ("path",
// absolute), "open-url" ("url") and "activate", and "screenReader" ("running", a boolean: a screen
// reader starts, asking every visible window for its accessibility object, or stops), and
// "thumbnail"
// ("id": a user's click on the taskbar thumbnail button of that id, of the window titled
// "whenVisible" or else the active window; a hidden or disabled button takes no click), and the
// notification area's: "notificationIcon" ("id" of an icon, "event": "click", "doubleClick",
// "rightClick", "contextMenu", "balloonShown", "balloonClicked" or "balloonTimedOut"; an icon
// that does not exist when the entry plays stops the run with the entry's path),
// "taskbarRestart" (the area empties and the windows hear the taskbar was made again) and
// "failNextIconAdd" (the next icon added fails); and the toasts': "toast" ("id" of a shown toast,
// "action": "activate", "dismiss" or "fail"; a toast that is not shown when the entry plays
// stops the run with the entry's path) and "failNextToastNotifier". An entry plays once
// a window titled "whenVisible" is visible (when given) and then "after" milliseconds (0 by
// default) have passed since the previous entry played.
//
// The clipboard's "custom" entries are the application's custom formats (stored together under
// its custom-data format); "formats" names registered formats whose bytes are the UTF-8 of the
// text given. "image" names a PNG, JPEG or WebP file, relative to the scenario file's folder
// unless absolute; it is read and decoded with the scenario (a file that is missing, is not a
// regular file, is larger than 64 MiB or does not decode fails the read) and goes on the
// clipboard as an image.
//
// "menus" answers the application's popup menus in the order they open: an entry chooses the
// item of a command id, with the modifier bits of the choosing event (2 shift, 4 control, 8 alt,
// 16 command), or dismisses the popup. A popup left without an answer is dismissed and logged.
//
// "screenReader" says whether a screen reader runs on the desktop (the system parameter that
// assistive support starts from).
//
// "osVersionClass" (0 to 10) is the system version class the application believes it runs on:
// 4 and below show desktop notifications as popups of the application's own, above as toasts.
// "clock" is "real" (the default), "virtual" (from 0) or the virtual clock's start in
// milliseconds: window timers and the tick count then run on a clock that jumps to the next due
// timer whenever the thread waiting for messages has nothing else to do, and the input
// timeline's "after" delays are window timers too, so animations and timeline run the same
// every time.
//
// "taskbarUnavailable" runs the desktop without a taskbar: creating a taskbar list object
// answers REGDB_E_CLASSNOTREG (win/desktop/taskbar_state.h), so taskbar buttons, progress and
// overlays all fail.
//
// Reading touches nothing; ApplyDesktopScenario sets the monitors, the dialog answers, the held
// combinations, the screen reader, the taskbar's availability and the clipboard of the desktop
// (call it on the thread that starts the application, before any window). The input timeline is
// played by a ScenarioInputPlayer (runtime_base/ui/desktop_input_player.h).

#ifndef RUNTIME_BASE_UI_DESKTOP_SCENARIO_H_
#define RUNTIME_BASE_UI_DESKTOP_SCENARIO_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gfx2d/bitmap.h"
#include "runtime_base/media/capture_devices.h"
#include "runtime_base/ui/application_requests.h"
#include "runtime_base/ui/menu_runner.h"
#include "win/desktop/input.h"
#include "win/desktop/monitors.h"
#include "win/desktop/notification_area_state.h"
#include "win/dialogs/dialog_responder.h"
#include "win/services/printers.h"

namespace runtime_base {

struct ScenarioHotKey {
  win::UINT modifiers = 0;
  win::UINT key = 0;
};

// A power event of the desktop's timeline: the system suspending or resuming, or its supply
// switching to battery or to mains.
enum class ScenarioPowerEvent { kSuspend, kResume, kBattery, kMains };

// What the user does with a toast: clicks it, dismisses it, or the system fails to show it.
enum class ScenarioToastAction { kActivate, kDismiss, kFail };

// Which halves of a button entry play: a click's press and release, or one of them.
enum class ScenarioButtonHalf { kBoth, kPress, kRelease };

struct ScenarioInputEntry {
  // Plays once a window with this title is visible; when empty, `after_ms` after the previous one.
  std::u16string when_visible;
  int after_ms = 0;
  // Not set for a hot-plug entry or a request to the application.
  std::optional<win::InjectedInput> input;
  // A mouse-button entry: whether it presses and releases (a click) or does one of them.
  ScenarioButtonHalf button_half = ScenarioButtonHalf::kBoth;
  // A request of the desktop to the application (runtime_base/ui/application_requests.h).
  std::optional<ApplicationRequest> request;
  // A hot-plug entry: the new monitor set.
  std::vector<win::MonitorDescription> monitors;
  // A screen reader starting (true) or stopping on the desktop (win::StartScreenReader).
  std::optional<bool> screen_reader;
  // A click on the thumbnail toolbar button of this id (win::ClickThumbnailButton) of the window
  // titled `when_visible`, or of the active window when no title is given.
  std::optional<win::UINT> thumbnail_button;
  // A power event (base/tasks/power_events.h), after the desktop's supply changed for a switch.
  std::optional<ScenarioPowerEvent> power;
  // A user's action on the notification-area icon of this id (win::PlayNotificationAreaEvent).
  std::optional<win::UINT> notification_icon;
  win::NotificationAreaEvent notification_event = win::NotificationAreaEvent::kClick;
  // The taskbar is created again (win::RestartTaskbar).
  bool taskbar_restart = false;
  // The next notification-area add fails (win::FailNextNotificationAreaAdd).
  bool fail_next_icon_add = false;
  // A user's action on the shown toast of this id (win/services/toast_runtime.h).
  std::optional<int> toast;
  ScenarioToastAction toast_action = ScenarioToastAction::kActivate;
  // The next toast notifier made fails (win::FailNextToastNotifier).
  bool fail_next_toast_notifier = false;
  // The desktop's accent colour changes to this 0xAARRGGBB (win::SetDesktopAccentColor).
  std::optional<uint32_t> accent_color;
  // A system setting changes (win::NotifyDesktopSettingChange), switching high contrast first
  // when given.
  bool setting_change = false;
  std::optional<bool> high_contrast;
  // Where the entry is, for errors found when it plays: "FILE: $.input[N]".
  std::string where;
};

// What the clipboard holds when the application starts.
struct ScenarioClipboard {
  std::optional<std::u16string> text;
  // Markup with the address it came from (the fragment is the whole markup).
  std::optional<std::u16string> html;
  std::string html_source;
  std::optional<std::string> rtf;
  // The application's custom formats, stored together as its custom data.
  std::map<std::u16string, std::string> custom;
  // Formats registered by name, with their bytes (the UTF-8 of the text given).
  std::map<std::u16string, std::string> formats;
  // The decoded image, null when none was given.
  gfx2d::Bitmap image;
};

struct ScenarioCaptureDevices {
  CaptureDeviceList audio;
  CaptureDeviceList video;
};

struct DesktopScenario {
  std::vector<win::MonitorDescription> monitors;  // empty: the default monitor
  std::vector<win::DialogAnswer> dialogs;
  std::vector<ScenarioHotKey> held_hot_keys;
  std::vector<ScenarioInputEntry> input;
  // Not set: the clipboard is left empty.
  std::optional<ScenarioClipboard> clipboard;
  // Whether a screen reader runs on the desktop (false when not given).
  bool screen_reader = false;
  // The desktop runs without a taskbar (false when not given).
  bool taskbar_unavailable = false;
  // The desktop has no speech voice class (false when not given).
  bool speech_unavailable = false;
  // The answers of popup menus, taken in order (runtime_base/ui/menu_runner.h).
  std::vector<MenuAnswer> menus;
  // The capture devices pages may use; not set: none.
  std::optional<ScenarioCaptureDevices> capture_devices;
  // The system version class the application is told it runs on (base::GetOsVersionClass);
  // not set: the newest.
  std::optional<int> os_version_class;
  // Window timers and the tick count run on the virtual clock from this start; not set: the
  // real clock.
  std::optional<int> virtual_clock_start;
  // System colours (0x00BBGGRR) by index, in place of the desktop's own, and its accent colour
  // (0xAARRGGBB) when given.
  std::map<int, uint32_t> system_colors;
  std::optional<uint32_t> accent_color;
  // The desktop's printers (win/services/printers.h); not set: the one headless printer.
  std::optional<std::vector<win::PrinterDescription>> printers;
};

// A colour as scenarios write it, "#rrggbb" (opaque) or "#aarrggbb", as 0xAARRGGBB; false for any
// other text.
bool ParseScenarioColor(const std::string& text, uint32_t* argb);

// The name of the environment variable naming the scenario file.
inline constexpr char kDesktopScenarioVariable[] = "KILN_DESKTOP_SCENARIO";

// Reads scenario text; `file_name` only names the file in errors.
bool ReadDesktopScenario(const std::string& file_name, const std::string& text,
                         DesktopScenario* scenario, std::string* error);
bool ReadDesktopScenarioFile(const std::string& file_name, DesktopScenario* scenario,
                             std::string* error);

// The virtual key of a key name ("A", "7", "Enter", "Ctrl", "F5", ...), or 0 for an unknown one.
win::UINT VirtualKeyFromName(const std::string& name);

void ApplyDesktopScenario(const DesktopScenario& scenario);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_DESKTOP_SCENARIO_H_
