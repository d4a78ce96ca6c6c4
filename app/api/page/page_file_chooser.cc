/*
 * Translates a page's file request into dialog settings and runs the matching dialog.
 * RunFileChooserDialog builds the settings with FileChooserSettings, which gets its filters from
 * AcceptedTypesToFilters, then picks the save or the open dialog by mode. Both dialogs' results
 * are brought to one form, a list of paths that is empty for a cancel. No state is kept between
 * requests; the start folder comes in from the caller.
 */
#include "app/api/page/page_file_chooser.h"

#include <algorithm>
#include <utility>

#include "base/text/ascii_case.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/loader/mime_types.h"

namespace app {
namespace {

// The three families with a name of their own; any other choice is "Custom Files".
constexpr struct {
  // Compared with text that has already been lowered, so entries must be in lower case to match.
  const char* type;
  const char* description;
} kDescribedTypes[] = {
    {"image/*", "Image Files"},
    {"audio/*", "Audio Files"},
    {"video/*", "Video Files"},
};

// The linear search keeps extensions in the order first seen, which a set would lose.
void AddOnce(std::vector<std::string>* list, std::string extension) {
  if (extension.empty()) return;
  if (std::find(list->begin(), list->end(), extension) == list->end()) {
    list->push_back(std::move(extension));
  }
}

// A dialog extension must not smuggle in another pattern or a path.
bool IsPlainExtension(const std::string& extension) {
  // Upper case can be left out because the caller lowers first. A dot is refused as well, so
  // ".tar.gz" adds nothing.
  return !extension.empty() && std::all_of(extension.begin(), extension.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '+';
  });
}

}  // namespace

std::vector<FileDialogFilter> AcceptedTypesToFilters(const std::vector<std::string>& accept_types) {
  std::vector<std::string> extensions;
  // The types that added an extension, and the description of the last described one.
  int valid_types = 0;
  std::string description;
  for (const std::string& type : accept_types) {
    const std::string lower = base::LowerAsciiLetters(type);
    // A type counts as valid only if the list grows. For {"text/html", ".html"} the first adds
    // "htm" and "html" and the second adds nothing, so valid_types stays 1.
    const size_t before = extensions.size();
    if (lower.starts_with(".")) {
      const std::string extension = lower.substr(1);
      if (IsPlainExtension(extension)) AddOnce(&extensions, extension);
    } else {
      for (const auto& described : kDescribedTypes) {
        if (lower == described.type) description = described.description;
      }
      for (std::string& extension : runtime_base::GetExtensionsForMimeType(lower)) {
        AddOnce(&extensions, std::move(extension));
      }
    }
    if (extensions.size() > before) ++valid_types;
  }
  // Leaves before the all-files filter is added, so the dialog gets no filters at all.
  if (extensions.empty()) return {};
  if (valid_types > 1 || description.empty()) description = kCustomFilesFilterName;
  return {{description, std::move(extensions)}, {kAllFilesFilterName, {"*"}}};
}

FileDialogSettings FileChooserSettings(const FileChooserRequest& request,
                                       const base::FilePath& start_folder) {
  FileDialogSettings settings;
  settings.filters = AcceptedTypesToFilters(request.accept_types);
  settings.title = base::ConvertWideToUtf8(request.title);
  settings.owner_window = request.owner_window;
  // Returns early, so a save keeps the default properties and ignores the start folder.
  if (request.mode == FileChooserRequest::kSave) {
    settings.default_path = request.default_file_name;
    return settings;
  }
  switch (request.mode) {
    case FileChooserRequest::kOpen:
      settings.properties = kOpenOneProperties;
      break;
    case FileChooserRequest::kOpenMultiple:
      settings.properties = kOpenSeveralProperties;
      break;
    case FileChooserRequest::kUploadFolder:
      settings.properties = kOpenFolderProperties;
      break;
    // The mode is a plain int32_t, so values outside the enum can arrive and still need
    // properties.
    default:
      settings.properties = kOpenOtherProperties;
      break;
  }
  // With the folder "/data", the name "a.txt" gives "/data/a.txt" and an empty name gives
  // "/data/". Without a folder the name stands alone.
  if (start_folder.empty()) {
    settings.default_path = request.default_file_name;
  } else if (request.default_file_name.empty()) {
    // A trailing separator marks the folder as one even when it does not exist.
    settings.default_path =
        start_folder.HasTrailingSeparator()
            ? start_folder
            : base::FilePath(start_folder.Text() + start_folder.PreferredSeparator());
  } else {
    settings.default_path = start_folder.AddComponent(request.default_file_name);
  }
  return settings;
}

void RunFileChooserDialog(const FileChooserRequest& request, const base::FilePath& start_folder,
                          FileChooserAnswer answer) {
  const FileDialogSettings settings = FileChooserSettings(request, start_folder);
  if (request.mode == FileChooserRequest::kSave) {
    // The save dialog gives one path; it is wrapped in a list so that both kinds of dialog answer
    // alike.
    RunSaveDialogAsync(settings, [answer = std::move(answer)](bool accepted, base::FilePath path) {
      std::vector<base::FilePath> chosen;
      if (accepted) chosen.push_back(std::move(path));
      answer(std::move(chosen));
    });
    return;
  }
  RunFileDialogAsync(
      settings, [answer = std::move(answer)](bool accepted, std::vector<base::FilePath> paths) {
        // Paths are passed on only with an acceptance, since an empty list is how the caller
        // recognises a cancel.
        answer(accepted ? std::move(paths) : std::vector<base::FilePath>());
      });
}

}  // namespace app
