#include "app/api/page/file_dialogs.h"

#include <sys/stat.h>

#include "app/host/modal_dialog_count.h"
#include "base/text/utf_conversion.h"

namespace app {

namespace {

// Paths the shell hands back must fit its fixed buffer.
constexpr size_t kMaxPathUnits = 260;

// One type per filter: "*.png;*.jpg" for {"png", "jpg"}.
std::vector<std::pair<std::u16string, std::u16string>> BuildFilterSpecs(
    const std::vector<FileDialogFilter>& filters) {
  std::vector<std::pair<std::u16string, std::u16string>> specs;
  if (filters.empty()) {
    specs.emplace_back(kAllFilesName, kAllFilesPattern);
    return specs;
  }
  for (const FileDialogFilter& filter : filters) {
    std::string pattern;
    for (const std::string& extension : filter.extensions) {
      if (!pattern.empty()) pattern += ';';
      pattern += "*." + extension;
    }
    specs.emplace_back(base::ConvertUtf8ToWide(filter.name), base::ConvertUtf8ToWide(pattern));
  }
  return specs;
}

// The shell's text up to its first NUL, refused when it does not fit.
bool ToDialogPath(const std::u16string& text, base::FilePath* out) {
  const std::u16string path = text.substr(0, text.find(u'\0'));
  if (path.size() >= kMaxPathUnits) return false;
  *out = base::FilePath(path);
  return true;
}

}  // namespace

uint32_t OpenDialogOptions(uint32_t properties) {
  uint32_t options = win::kFosFileMustExist | win::kFosForceFileSystem;
  if (properties & kFileDialogPickFolders) options |= win::kFosPickFolders;
  if (properties & kFileDialogMultiSelections) options |= win::kFosAllowMultiSelect;
  if (properties & kFileDialogShowHidden) options |= win::kFosForceShowHidden;
  if (properties & kFileDialogPromptToCreate) options |= win::kFosCreatePrompt;
  return options;
}

bool PathNamesDirectory(const base::FilePath& path) {
  struct stat info;
  if (!path.empty() && stat(path.ToUtf8Text().c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  return !path.empty() && path.HasTrailingSeparator();
}

void SetUpItemDialog(const FileDialogSettings& settings, uint32_t options,
                     win::FileItemDialog* dialog) {
  const bool names_directory = PathNamesDirectory(settings.default_path);
  std::u16string file_name;
  if (!names_directory) file_name = settings.default_path.LastComponent().Text();
  const auto specs = BuildFilterSpecs(settings.filters);

  dialog->SetFileName(file_name);
  dialog->SetOptions(options);
  dialog->SetFileTypes(specs);
  if (!settings.title.empty()) dialog->SetTitle(base::ConvertUtf8ToWide(settings.title));
  if (!settings.button_label.empty()) {
    dialog->SetOkButtonLabel(base::ConvertUtf8ToWide(settings.button_label));
  }

  // The default type is the first one that is not every file.
  for (size_t i = 0; i < specs.size(); ++i) {
    if (specs[i].second == kAllFilesPattern) continue;
    dialog->SetFileTypeIndex(static_cast<uint32_t>(i + 1));
    // Note: the default extension is the type's first bare extension ("png"), not its pattern
    // ("*.png;*.jpg"), which the dialog would append to a typed name as it stands.
    if (i < settings.filters.size() && !settings.filters[i].extensions.empty()) {
      dialog->SetDefaultExtension(base::ConvertUtf8ToWide(settings.filters[i].extensions[0]));
    }
    break;
  }

  if (settings.default_path.HasAbsoluteForm()) {
    const base::FilePath folder =
        names_directory ? settings.default_path : settings.default_path.Parent();
    struct stat info;
    // Only a folder that exists can be opened, as the shell makes items only for those.
    if (stat(folder.ToUtf8Text().c_str(), &info) == 0) dialog->SetFolder(folder.Text());
  }
}

bool RunFileDialog(const FileDialogSettings& settings, std::vector<base::FilePath>* paths) {
  win::FileItemDialog dialog(win::FileItemDialog::kOpen);
  SetUpItemDialog(settings, OpenDialogOptions(settings.properties), &dialog);
  win::HRESULT shown;
  {
    ScopedOpenModalDialog open;
    shown = dialog.Show(settings.owner_window);
  }
  if (shown != win::kSOk) return false;
  for (const std::u16string& result : dialog.results()) {
    base::FilePath path;
    if (!ToDialogPath(result, &path)) return false;  // the paths before it stay
    paths->push_back(std::move(path));
  }
  return true;
}

bool RunSaveDialog(const FileDialogSettings& settings, base::FilePath* path) {
  win::FileItemDialog dialog(win::FileItemDialog::kSave);
  SetUpItemDialog(settings, kSaveDialogOptions, &dialog);
  win::HRESULT shown;
  {
    ScopedOpenModalDialog open;
    shown = dialog.Show(settings.owner_window);
  }
  if (shown != win::kSOk || dialog.results().empty()) return false;
  return ToDialogPath(dialog.results()[0], path);
}

}  // namespace app
