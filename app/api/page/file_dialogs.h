// File dialogs: the open (files or folders) and save dialogs a page's file chooser and the
// dialog module show, described by a FileDialogSettings record. On the headless desktop the
// dialog's answer comes from the DialogResponder (canned paths from the scenario; without an
// answer the dialog is a logged cancel), so a run never blocks.
//
//   app::FileDialogSettings settings;
//   settings.title = "Open a picture";
//   settings.filters = {{"Images", {"png", "jpg"}}, {"All files", {"*"}}};
//   settings.properties = app::kFileDialogMultiSelections;
//   std::vector<base::FilePath> paths;
//   if (app::RunFileDialog(settings, &paths)) ...the user chose `paths`
//
// Both answer false for a cancel and for a failure alike (a chosen path of 260 or more UTF-16
// units fails the whole dialog). While a dialog is shown the process's open modal dialog count is
// raised. The calling thread waits for the answer; any thread may call.

#ifndef APP_API_PAGE_FILE_DIALOGS_H_
#define APP_API_PAGE_FILE_DIALOGS_H_

#include <stdint.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/path/file_path.h"
#include "win/dialogs/item_dialog.h"

namespace app {

// Bits of FileDialogSettings::properties that change the open dialog (the save dialog has none).
inline constexpr uint32_t kFileDialogPickFolders = 0x2;
inline constexpr uint32_t kFileDialogMultiSelections = 0x4;
inline constexpr uint32_t kFileDialogShowHidden = 0x10;
inline constexpr uint32_t kFileDialogPromptToCreate = 0x20;

struct FileDialogFilter {
  std::string name;
  // Without dots; "*" stands for every file.
  std::vector<std::string> extensions;
};

struct FileDialogSettings {
  // The owner window's native handle; 0 for none.
  uint64_t owner_window = 0;
  std::string title;
  std::string message;
  std::string button_label;
  std::string name_field_label;
  base::FilePath default_path;
  std::vector<FileDialogFilter> filters;
  uint32_t properties = 0;
  bool show_tags_field = false;
  bool security_scoped_bookmarks = false;
};

// The shell's pattern for every file, and the name of the type made when no filter is given.
inline constexpr char16_t kAllFilesPattern[] = u"*.*";
inline constexpr char16_t kAllFilesName[] = u"All Files";

// The open dialog's options for `properties`.
uint32_t OpenDialogOptions(uint32_t properties);
inline constexpr uint32_t kSaveDialogOptions =
    win::kFosOverwritePrompt | win::kFosForceFileSystem | win::kFosPathMustExist;

// True for an existing directory; for a path that does not exist, whether it ends with a
// separator (an empty path names none).
bool PathNamesDirectory(const base::FilePath& path);

// Sets a dialog up from the settings with the given options.
void SetUpItemDialog(const FileDialogSettings& settings, uint32_t options,
                     win::FileItemDialog* dialog);

bool RunFileDialog(const FileDialogSettings& settings, std::vector<base::FilePath>* paths);
bool RunSaveDialog(const FileDialogSettings& settings, base::FilePath* path);

// The same dialogs on a thread of their own (a single-threaded COM apartment), so the asking
// thread goes on running its task loop; the answer is posted back to that thread's loop, which
// the asking thread must have. Each dialog gets its own thread, joined by a task posted to the
// asking thread after the answer. When no thread can be started, or the asking thread has no
// loop, the callback runs at once with false.
using FileDialogCallback = std::function<void(bool accepted, std::vector<base::FilePath> paths)>;
using SaveDialogCallback = std::function<void(bool accepted, base::FilePath path)>;
void RunFileDialogAsync(const FileDialogSettings& settings, FileDialogCallback callback);
void RunSaveDialogAsync(const FileDialogSettings& settings, SaveDialogCallback callback);

// The name of the dialogs' threads.
inline constexpr char kFileDialogThreadName[] = "Shell file dialog thread";

}  // namespace app

#endif  // APP_API_PAGE_FILE_DIALOGS_H_
