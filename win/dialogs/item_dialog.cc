#include "win/dialogs/item_dialog.h"

#include <mutex>

#include "win/dialogs/dialog_responder.h"

namespace win {

namespace {

std::mutex& ShownMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<ItemDialogSetup>& Shown() {
  static std::vector<ItemDialogSetup> shown;
  return shown;
}

}  // namespace

HRESULT FileItemDialog::Show(uint64_t owner_window) {
  (void)owner_window;  // the headless desktop has no owner to disable
  {
    std::lock_guard<std::mutex> lock(ShownMutex());
    Shown().push_back(setup_);
  }
  DialogKind kind = DialogKind::kOpenFile;
  if (setup_.save) {
    kind = DialogKind::kSaveFile;
  } else if (setup_.options & kFosPickFolders) {
    kind = DialogKind::kPickFolder;
  }
  results_.clear();
  std::u16string ok_label = setup_.ok_button_label;
  if (ok_label.empty()) ok_label = setup_.save ? u"Save" : u"Open";
  std::optional<DialogAnswer> answer =
      DialogResponder::Get().Ask({kind, setup_.title, u"", {ok_label, u"Cancel"}});
  if (!answer || answer->cancelled || answer->paths.empty()) return kHresultCancelled;
  const bool several = !setup_.save && (setup_.options & kFosAllowMultiSelect);
  results_ = answer->paths;
  if (!several) results_.resize(1);
  return kSOk;
}

std::vector<ItemDialogSetup> ShownItemDialogs() {
  std::lock_guard<std::mutex> lock(ShownMutex());
  return Shown();
}

void ResetShownItemDialogs() {
  std::lock_guard<std::mutex> lock(ShownMutex());
  Shown().clear();
}

}  // namespace win
