// The dump of the headless desktop: what it showed and recorded, written at quit into the folder
// that KILN_DESKTOP_DUMP_DIR names.
//
//   runtime_base::DesktopDumpExtras extras;
//   extras.unplayed_input = player.Unplayed();
//   extras.first_unplayed_index = player.played();
//   std::string error;
//   if (!runtime_base::WriteDesktopDump("/tmp/dump", extras, &error)) ...error names the file
//
// The folder (made when missing; its parent must exist) receives:
//   window-N.png   every visible top-level window, N its place in the z-order from 1 at the top:
//                  frame included, layered alpha applied (win/desktop/window_surface.h);
//   monitor-N.png  every monitor, N from 1 in the desktop's order, its windows composed in
//                  z-order over the desktop background, the taskbar on the primary one;
//   dialog-N.png   every dialog asked, N from 1 in the order asked: the picture the desktop would
//                  have shown (caption, text, check box, buttons);
//   desktop.json   the record (an object, keys in order):
//     "active", "focus"   the handle of the active and the focus window, or null;
//     "clipboard"         {"formats": names of the formats holding data, "sequence": n};
//     "dialogs"           every dialog asked: kind, title, text, "answered", the answer and
//                         "png", the picture of the dialog (win/desktop/system_pictures.h);
//     "drags"             every drag: paths, image size, allowed effects, start point;
//     "hotKeys"           the registered hot keys: window, id, modifier names, key;
//     "monitors"          bounds, work area, scale, rotation, touch, primary, dpi, png;
//     "powerRequests"     the open power requests (held blockers): request number, reason,
//                         "kinds" set ("display", "system", ...);
//     "unplayedInput"     the input entries that never played, with their timeline index;
//     "windows"           top first (hidden windows without a title or a size, which are
//                         plumbing, left out): handle, class, title, style, exStyle, bounds,
//                         restoredBounds, showState, visible, enabled, active, topmost, owner,
//                         alpha, icons, closeItem, displayAffinity, flashing, surface, taskbar,
//                         png; "icons" is {"small": [w, h], "big": [w, h]}, each null when the
//                         window has none and [0, 0] for a handle destroyed while the window kept
//                         it; "taskbar" is null until the taskbar was told of the window, then
//                         {"tab": "present" | "deleted", "fullscreen", "buttonsAdded",
//                         "buttons": [{"id", "mask", "flags", "tip", "icon"}], "progress":
//                         {"state": "none" | "indeterminate" | "normal" | "error" | "paused",
//                         "completed", "total"}, "overlay": {"icon", "description"}, "clip"
//                         (a rectangle or null), "tooltip" (text or null)}, each "icon"
//                         {"size": [w, h], "digest": "0x<FNV-1a 64 of the pixels>"} or "none";
//   and every section registered with RegisterDesktopDumpSection under its key, and every picture
//   registered with RegisterDesktopDumpPictures (the menu runner's menu-N.png, one per popup).
// Rectangles are [left, top, width, height]; handles are numbers; style words are hexadecimal
// texts ("0x10CF0000"). Each file is written as a new temporary file in the folder and renamed
// over its name, so files of an earlier dump with the same names are replaced and a link under
// such a name is replaced too, never written through. A folder owned by another user is refused.
//
// Main thread at quit; RegisterDesktopDumpSection at start-up, any thread.

#ifndef RUNTIME_BASE_UI_DESKTOP_DUMP_H_
#define RUNTIME_BASE_UI_DESKTOP_DUMP_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/values/value.h"
#include "runtime_base/ui/desktop_scenario.h"
#include "win/desktop/desktop_snapshot.h"
#include "win/dialogs/dialog_responder.h"
#include "win/desktop/window_surface.h"

namespace runtime_base {

inline constexpr char kDesktopDumpDirVariable[] = "KILN_DESKTOP_DUMP_DIR";

// What the desktop alone does not know.
// The desktop's windows as they were at one moment, for a dump written later: the snapshot, the
// image of each window that gets a PNG (empty for the others) and its client area in screen
// pixels (none for a window that had gone), in the snapshot's order, and each monitor's image
// with its windows.
struct CapturedDesktopWindows {
  win::DesktopSnapshot snapshot;
  std::vector<win::SurfaceImage> images;
  std::vector<std::optional<win::RECT>> client_areas;
  std::vector<win::SurfaceImage> monitor_images;
};
CapturedDesktopWindows CaptureDesktopWindows();

struct DesktopDumpExtras {
  std::vector<ScenarioInputEntry> unplayed_input;
  // The timeline index of the first unplayed entry.
  std::size_t first_unplayed_index = 0;
  // When set, the windows (the record's windows, active and focus, the window PNGs and the
  // monitor images, while the monitors are as many) are these captured ones; everything else is
  // the desktop's at the time of writing. Not owned.
  const CapturedDesktopWindows* windows = nullptr;
};

// A recorder's section of desktop.json, made when the dump is written.
using DesktopDumpSection = std::unique_ptr<base::Value> (*)();
// Adds (or replaces) the section under `key`; the keys above are the desktop's own and refused
// (false).
bool RegisterDesktopDumpSection(const std::string& key, DesktopDumpSection section);

// A picture a recorder adds to the dump, written as `name` (a plain file name) beside
// desktop.json.
struct DesktopDumpPicture {
  std::string name;
  win::SurfaceImage image;
};
using DesktopDumpPictures = std::vector<DesktopDumpPicture> (*)();
// Adds (or replaces) the pictures of the recorder that registered the section `key`; the record
// of that section names them. False for an empty key, a key of the desktop's own or null.
bool RegisterDesktopDumpPictures(const std::string& key, DesktopDumpPictures pictures);

// A file of a recorder's own kind (a recorded sound, say), written into the dump folder as it is.
struct DesktopDumpFile {
  std::string name;  // a plain file name: no '/', not starting with '.'
  std::string bytes;
};
using DesktopDumpFiles = std::vector<DesktopDumpFile> (*)();
// Adds (or replaces) the files of the recorder that registered the section `key`; the record of
// that section names them. False for an empty key, a key of the desktop's own or null. A file
// whose name is not a plain one fails the dump, naming it.
bool RegisterDesktopDumpFiles(const std::string& key, DesktopDumpFiles files);

// The picture of a dialog as the desktop would have shown it (win/desktop/system_pictures.h), from its
// question and the answer it got.
win::SurfaceImage DrawDialogRecordPicture(const win::DialogRecord& record);

// The record that desktop.json holds, with the PNG names the dump gives (present only for the
// files `WriteDesktopDump` writes).
std::unique_ptr<base::Value> MakeDesktopRecord(const DesktopDumpExtras& extras);

// True when a window of the desktop is shown, so that a dump would hold its image.
bool DesktopShowsWindows();
// True when a window of the desktop is shown that `captured` did not show (a new one, or one
// shown since): the desktop went on after the capture. A window shown then and still shown now
// (a notification popup that stays, say) is not one.
bool DesktopShowsWindowsBesides(const CapturedDesktopWindows& captured);

// Writes the PNG files and desktop.json. False with a message naming the file at the first
// failure; files written before it stay.
bool WriteDesktopDump(const std::string& folder, const DesktopDumpExtras& extras,
                      std::string* error);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_DESKTOP_DUMP_H_
