// A page's file chooser: what the page asks for (open one file, several, a folder, or a place
// to save) becomes a file dialog of app/api/page/file_dialogs.h, run on a dialog thread; the
// chosen paths come back on the asking thread. On the headless desktop the answer is the
// scenario's canned paths, and a dialog without an answer is a logged cancel.
//
//   app::FileChooserRequest request;
//   request.mode = app::FileChooserRequest::kOpenMultiple;
//   request.accept_types = {"image/*", ".txt"};
//   page_host->RunFileChooser(request, [](std::vector<base::FilePath> chosen) {
//     // empty: the user cancelled
//   });
//
// The open dialog starts in the folder the session's preferences keep under kStartFolderKey
// (with the request's default name), and filters on the accepted types. Main thread only.

#ifndef APP_API_PAGE_PAGE_FILE_CHOOSER_H_
#define APP_API_PAGE_PAGE_FILE_CHOOSER_H_

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "app/api/page/file_dialogs.h"
#include "base/path/file_path.h"

namespace app {

struct FileChooserRequest {
  enum Mode : int32_t { kOpen = 0, kOpenMultiple = 1, kUploadFolder = 2, kSave = 3 };
  int32_t mode = kOpen;
  // A file name, or a path for the save dialog.
  base::FilePath default_file_name;
  // Accepted types: MIME types ("image/png"), families ("image/*") or extensions (".txt").
  std::vector<std::string> accept_types;
  // The dialog's title (empty: the desktop's own).
  std::u16string title;
  // The native handle of the window the dialog belongs to (0: none).
  uint64_t owner_window = 0;
};

// The chosen paths; empty for a cancel.
using FileChooserAnswer = std::function<void(std::vector<base::FilePath> chosen)>;

inline constexpr char kCustomFilesFilterName[] = "Custom Files";
inline constexpr char kAllFilesFilterName[] = "All Files";

// The preference of the folder the open dialog starts in: the folder of the first file the last
// open dialog chose.
inline constexpr char kStartFolderKey[] = "file_chooser.start_folder";

// The dialog properties of each open mode (any other mode but kSave opens with the last).
inline constexpr uint32_t kOpenOneProperties = 0x81 | 0x8;
inline constexpr uint32_t kOpenSeveralProperties = 0x81 | 0xC;
inline constexpr uint32_t kOpenFolderProperties = 0x2 | 0x8;
inline constexpr uint32_t kOpenOtherProperties = 0x8;

// One filter of every extension the accepted types name (in order, each once) followed by the
// all-files filter; no filters when the types name no known extension. The first filter is named
// for its family when one family alone ("image/*", "audio/*" or "video/*") gave extensions, else
// kCustomFilesFilterName.
std::vector<FileDialogFilter> AcceptedTypesToFilters(const std::vector<std::string>& accept_types);

// The dialog for `request`, starting in `start_folder` (may be empty).
FileDialogSettings FileChooserSettings(const FileChooserRequest& request,
                                       const base::FilePath& start_folder);

// Runs the dialog on a dialog thread; `answer` runs on the calling thread.
void RunFileChooserDialog(const FileChooserRequest& request, const base::FilePath& start_folder,
                          FileChooserAnswer answer);

}  // namespace app

#endif  // APP_API_PAGE_PAGE_FILE_CHOOSER_H_
