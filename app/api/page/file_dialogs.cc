#include "app/api/page/file_dialogs.h"

#include <sys/stat.h>

#include <memory>

#include "app/host/modal_dialog_count.h"
#include "base/callback/bind.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_runner_handle.h"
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

// Starts a dialog thread for an asking thread with a loop; null when either is missing.
std::unique_ptr<base::LoopThread> StartFileDialogThread() {
  if (!base::HasCurrentTaskRunner()) return nullptr;
  auto thread = std::make_unique<base::LoopThread>(kFileDialogThreadName);
  thread->SetComMode(base::LoopThread::kComSingleThreaded);
  if (!thread->Launch()) return nullptr;
  return thread;
}

// Runs `show` on a dialog thread of its own and posts `answer` with its result back to the asking
// thread, followed there by the thread's end. `show` and `answer` are copied into the tasks.
template <typename Result>
void RunOnDialogThread(std::function<bool(Result*)> show,
                       std::function<void(bool, Result)> answer) {
  std::unique_ptr<base::LoopThread> started = StartFileDialogThread();
  if (started == nullptr) {
    answer(false, Result());
    return;
  }
  base::RefPtr<base::TaskRunner> asking = base::GetCurrentTaskRunner();
  // Both are deleted by the tasks posted back, on the asking thread: the callback may hold what
  // only that thread may touch, and a thread cannot join itself.
  base::LoopThread* thread = started.release();
  auto* held_answer = new std::function<void(bool, Result)>(std::move(answer));
  thread->Runner()->PostTask(
      KILN_FROM_HERE, base::BindOnce([show, held_answer, asking, thread] {
        Result result;
        const bool accepted = show(&result);
        // One task answers and then ends the thread, so the thread never outlives its answer.
        asking->PostTask(KILN_FROM_HERE, base::BindOnce([held_answer, accepted, result, thread] {
                           std::unique_ptr<std::function<void(bool, Result)>> run(held_answer);
                           (*run)(accepted, result);
                           delete thread;  // joins it
                         }));
      }));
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

void RunFileDialogAsync(const FileDialogSettings& settings, FileDialogCallback callback) {
  RunOnDialogThread<std::vector<base::FilePath>>(
      [settings](std::vector<base::FilePath>* paths) { return RunFileDialog(settings, paths); },
      std::move(callback));
}

void RunSaveDialogAsync(const FileDialogSettings& settings, SaveDialogCallback callback) {
  RunOnDialogThread<base::FilePath>(
      [settings](base::FilePath* path) { return RunSaveDialog(settings, path); },
      std::move(callback));
}

}  // namespace app
