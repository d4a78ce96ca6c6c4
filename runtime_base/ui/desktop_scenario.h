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
//     "clipboard": {"text": "copied"}
//   }
//
// Rectangles are [left, top, width, height]. Every key is optional; "workArea" defaults to the
// bounds. Input types: "key", "move", "click" (a press and a release; "button": "left", "right"
// or "middle"), "wheel" ("delta"), "command" ("command"), "monitors" (a hot-plug: "monitors"
// as above). An entry plays when a window titled "whenVisible" is visible, or "after"
// milliseconds after the previous entry (0 by default).
//
// Reading touches nothing; ApplyDesktopScenario sets the monitors, the dialog answers and the
// held combinations of the desktop (call it on the thread that starts the application, before
// any window).

#ifndef RUNTIME_BASE_UI_DESKTOP_SCENARIO_H_
#define RUNTIME_BASE_UI_DESKTOP_SCENARIO_H_

#include <optional>
#include <string>
#include <vector>

#include "win/dialog_responder.h"
#include "win/input.h"
#include "win/monitors.h"

namespace runtime_base {

struct ScenarioHotKey {
  win::UINT modifiers = 0;
  win::UINT key = 0;
};

struct ScenarioInputEntry {
  // Plays once a window with this title is visible; when empty, `after_ms` after the previous one.
  std::u16string when_visible;
  int after_ms = 0;
  // Not set for a hot-plug entry.
  std::optional<win::InjectedInput> input;
  // A hot-plug entry: the new monitor set.
  std::vector<win::MonitorDescription> monitors;
};

struct DesktopScenario {
  std::vector<win::MonitorDescription> monitors;  // empty: the default monitor
  std::vector<win::DialogAnswer> dialogs;
  std::vector<ScenarioHotKey> held_hot_keys;
  std::vector<ScenarioInputEntry> input;
  std::optional<std::u16string> clipboard_text;
};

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
