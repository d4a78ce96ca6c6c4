#include "win/dialogs/task_dialog.h"

#include <iterator>
#include <mutex>
#include <optional>

#include "win/dialogs/dialog_responder.h"

namespace win {

namespace {

std::mutex& ShownMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<TaskDialogConfig>& Shown() {
  static std::vector<TaskDialogConfig>* const shown = new std::vector<TaskDialogConfig>;
  return *shown;
}

constexpr struct {
  uint32_t flag;
  int id;
} kCommonButtons[] = {{kTdcbfOkButton, kIdOk},       {kTdcbfYesButton, kIdYes},
                      {kTdcbfNoButton, kIdNo},       {kTdcbfCancelButton, kIdCancel},
                      {kTdcbfRetryButton, kIdRetry}, {kTdcbfCloseButton, kIdClose}};

// True when a button of `id` is on the dialog.
bool ShowsButton(const TaskDialogConfig& config, int id) {
  for (const auto& common : kCommonButtons) {
    if (common.id == id && (config.common_buttons & common.flag) != 0) return true;
  }
  for (const TaskDialogButton& button : config.buttons) {
    if (button.id == id) return true;
  }
  // Without any button of its own the dialog shows its own OK button.
  return id == kIdOk && config.common_buttons == 0 && config.buttons.empty();
}

// What Esc or the close control gives.
int DismissedId(const TaskDialogConfig& config) {
  if ((config.flags & kTdfAllowDialogCancellation) != 0 ||
      (config.common_buttons & kTdcbfCancelButton) != 0) {
    return kIdCancel;
  }
  // A dialog that cannot be cancelled closes only through a button: its first one.
  for (const auto& common : kCommonButtons) {
    if ((config.common_buttons & common.flag) != 0) return common.id;
  }
  return config.buttons.empty() ? kIdOk : config.buttons.front().id;
}

// The labels of the buttons as the dialog shows them: its custom buttons, then its common ones in
// their fixed order; its own OK when it has neither.
std::vector<std::u16string> ButtonLabels(const TaskDialogConfig& config) {
  static constexpr const char16_t* kCommonLabels[] = {u"OK",     u"Yes",   u"No",
                                                      u"Cancel", u"Retry", u"Close"};
  std::vector<std::u16string> labels;
  for (const TaskDialogButton& button : config.buttons) labels.push_back(button.text);
  for (std::size_t i = 0; i < std::size(kCommonButtons); ++i) {
    if ((config.common_buttons & kCommonButtons[i].flag) != 0) labels.push_back(kCommonLabels[i]);
  }
  if (labels.empty()) labels.push_back(u"OK");
  return labels;
}

std::u16string QuestionText(const TaskDialogConfig& config) {
  if (config.main_instruction.empty()) return config.content;
  if (config.content.empty()) return config.main_instruction;
  return config.main_instruction + u"\n" + config.content;
}

}  // namespace

HRESULT TaskDialogIndirect(const TaskDialogConfig& config, int* pressed, int* radio,
                           BOOL* verification_checked) {
  if (config.size != 160) return kEInvalidArg;
  {
    std::lock_guard<std::mutex> lock(ShownMutex());
    Shown().push_back(config);
  }
  bool checked = (config.flags & kTdfVerificationFlagChecked) != 0;
  std::optional<DialogAnswer> answer = DialogResponder::Get().Ask(
      {DialogKind::kMessageBox, config.window_title, QuestionText(config), ButtonLabels(config),
       config.verification_text, checked});
  int id = DismissedId(config);
  if (answer && !answer->cancelled && ShowsButton(config, answer->button)) id = answer->button;
  if (answer && answer->checked) checked = *answer->checked;
  if (pressed != nullptr) *pressed = id;
  if (radio != nullptr) *radio = 0;
  if (verification_checked != nullptr) *verification_checked = checked ? 1 : 0;
  return kSOk;
}

std::vector<TaskDialogConfig> ShownTaskDialogs() {
  std::lock_guard<std::mutex> lock(ShownMutex());
  return Shown();
}

void ClearShownTaskDialogs() {
  std::lock_guard<std::mutex> lock(ShownMutex());
  Shown().clear();
}

}  // namespace win
