// FileItemDialog: the open and save item dialogs of our headless desktop. A dialog is set up as a
// real one would be (file name, options, file types, title, button label, default type and
// extension, starting folder) and Show asks the DialogResponder for the user's answer instead of
// drawing anything: a canned answer of the dialog's kind accepts its paths; a canned cancel, or no
// answer at all (logged by the responder), is the user's cancel.
//
//   win::FileItemDialog dialog(win::FileItemDialog::kOpen);
//   dialog.SetOptions(win::kFosFileMustExist | win::kFosAllowMultiSelect);
//   dialog.SetTitle(u"Choose files");
//   if (dialog.Show(0) == win::kSOk) for (const std::u16string& path : dialog.results()) ...
//
// The kind asked of the responder: a save dialog asks kSaveFile, an open dialog with
// kFosPickFolders kPickFolder, else kOpenFile. Without kFosAllowMultiSelect only the first
// canned path is taken. Every shown dialog's setup is recorded (ShownItemDialogs) so tests can see
// what the user would have seen. Any thread may show a dialog; the record has its own lock.

#ifndef WIN_DIALOGS_ITEM_DIALOG_H_
#define WIN_DIALOGS_ITEM_DIALOG_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "win/com/com.h"

namespace win {

// FILEOPENDIALOGOPTIONS bits.
inline constexpr uint32_t kFosOverwritePrompt = 0x2;
inline constexpr uint32_t kFosPickFolders = 0x20;
inline constexpr uint32_t kFosForceFileSystem = 0x40;
inline constexpr uint32_t kFosAllowMultiSelect = 0x200;
inline constexpr uint32_t kFosPathMustExist = 0x800;
inline constexpr uint32_t kFosFileMustExist = 0x1000;
inline constexpr uint32_t kFosCreatePrompt = 0x2000;
inline constexpr uint32_t kFosForceShowHidden = 0x10000000;

// HRESULT_FROM_WIN32(ERROR_CANCELLED): the user closed the dialog without choosing.
inline constexpr HRESULT kHresultCancelled = static_cast<HRESULT>(0x800704C7);

// What a dialog showed.
struct ItemDialogSetup {
  bool save = false;
  std::u16string file_name;
  uint32_t options = 0;
  // (name, pattern) per file type.
  std::vector<std::pair<std::u16string, std::u16string>> file_types;
  // 1-based; 0 when none was set.
  uint32_t file_type_index = 0;
  std::u16string default_extension;
  // Empty: the dialog's own texts.
  std::u16string title;
  std::u16string ok_button_label;
  // Empty: the dialog picks the folder.
  std::u16string folder;
};

class FileItemDialog {
 public:
  enum Kind { kOpen, kSave };

  explicit FileItemDialog(Kind kind) { setup_.save = kind == kSave; }

  void SetFileName(std::u16string name) { setup_.file_name = std::move(name); }
  // Replaces the options.
  void SetOptions(uint32_t options) { setup_.options = options; }
  void SetFileTypes(std::vector<std::pair<std::u16string, std::u16string>> types) {
    setup_.file_types = std::move(types);
  }
  void SetFileTypeIndex(uint32_t index) { setup_.file_type_index = index; }
  void SetDefaultExtension(std::u16string extension) {
    setup_.default_extension = std::move(extension);
  }
  void SetTitle(std::u16string title) { setup_.title = std::move(title); }
  void SetOkButtonLabel(std::u16string label) { setup_.ok_button_label = std::move(label); }
  void SetFolder(std::u16string folder) { setup_.folder = std::move(folder); }

  const ItemDialogSetup& setup() const { return setup_; }

  // kSOk with the chosen paths in results(), or kHresultCancelled.
  HRESULT Show(uint64_t owner_window);
  const std::vector<std::u16string>& results() const { return results_; }

 private:
  ItemDialogSetup setup_;
  std::vector<std::u16string> results_;
};

// Every dialog shown so far, in order; Reset forgets them.
std::vector<ItemDialogSetup> ShownItemDialogs();
void ResetShownItemDialogs();

}  // namespace win

#endif  // WIN_DIALOGS_ITEM_DIALOG_H_
