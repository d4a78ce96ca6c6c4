// TaskDialogIndirect: the task dialog of our headless desktop. A caller fills a TaskDialogConfig
// as it would for a real one (title, texts, common buttons, custom buttons with their ids, the
// default button, a check box) and the call asks the DialogResponder which button the user
// pressed instead of drawing anything.
//
//   win::TaskDialogConfig config;
//   config.flags = win::kTdfAllowDialogCancellation;
//   config.common_buttons = win::kTdcbfYesButton | win::kTdcbfNoButton;
//   config.content = u"Delete the file?";
//   int pressed = 0;
//   win::BOOL checked = 0;
//   win::TaskDialogIndirect(config, &pressed, nullptr, &checked);   // kIdYes, kIdNo or kIdCancel
//
// The question asked of the responder is of kind kMessageBox with the window title as its title
// and the main instruction and the content (joined by a line break when both are set) as its
// text. A canned answer's `button` is the pressed id: a common button's result id (kIdOk,
// kIdYes, ...) or a custom button's own id. An answer that names a button the dialog does not
// show, a canned cancel and no answer at all (logged by the responder) close the dialog as the
// Esc key would: kIdCancel when cancellation is allowed or a cancel button is shown, else the
// dialog's own first button. A dialog with neither common nor custom buttons shows one OK button
// of its own. A canned `checked` sets the check box's final state; otherwise it keeps its initial
// one. Every shown dialog's configuration is recorded (ShownTaskDialogs). Any thread may call;
// the record has its own lock.

#ifndef WIN_DIALOGS_TASK_DIALOG_H_
#define WIN_DIALOGS_TASK_DIALOG_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "win/com/com.h"
#include "win/last_error.h"

namespace win {

// TASKDIALOG_FLAGS bits.
inline constexpr uint32_t kTdfUseHiconMain = 0x2;
inline constexpr uint32_t kTdfAllowDialogCancellation = 0x8;
inline constexpr uint32_t kTdfUseCommandLinks = 0x10;
inline constexpr uint32_t kTdfVerificationFlagChecked = 0x100;
inline constexpr uint32_t kTdfSizeToContent = 0x1000000;

// TASKDIALOG_COMMON_BUTTON_FLAGS.
inline constexpr uint32_t kTdcbfOkButton = 0x01;
inline constexpr uint32_t kTdcbfYesButton = 0x02;
inline constexpr uint32_t kTdcbfNoButton = 0x04;
inline constexpr uint32_t kTdcbfCancelButton = 0x08;
inline constexpr uint32_t kTdcbfRetryButton = 0x10;
inline constexpr uint32_t kTdcbfCloseButton = 0x20;

// Dialog result ids.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdClose = 8;

// Stock icons (MAKEINTRESOURCE values) for TaskDialogConfig::main_icon.
inline constexpr uintptr_t kTdWarningIcon = 0xFFFF;
inline constexpr uintptr_t kTdErrorIcon = 0xFFFE;
inline constexpr uintptr_t kTdInformationIcon = 0xFFFD;

struct TaskDialogButton {
  int id = 0;
  std::u16string text;
};

// The fields of TASKDIALOGCONFIG that the system sets; texts empty when absent.
struct TaskDialogConfig {
  uint32_t size = 160;
  uint64_t parent = 0;
  uint64_t instance = 0;
  uint32_t flags = 0;
  uint32_t common_buttons = 0;
  std::u16string window_title;
  // With kTdfUseHiconMain an icon handle, else a stock icon's value (0 for none).
  uintptr_t main_icon = 0;
  std::u16string main_instruction;
  std::u16string content;
  std::vector<TaskDialogButton> buttons;
  int default_button = 0;
  std::u16string verification_text;
};

// Shows the dialog and stores the pressed button's id and the check box's final state (either
// pointer may be null; no radio buttons are ever shown, so `radio` only receives 0). kSOk, or
// kEInvalidArg (nothing stored) for a configuration whose size is not 160.
HRESULT TaskDialogIndirect(const TaskDialogConfig& config, int* pressed, int* radio,
                           BOOL* verification_checked);

std::vector<TaskDialogConfig> ShownTaskDialogs();
void ClearShownTaskDialogs();

}  // namespace win

#endif  // WIN_DIALOGS_TASK_DIALOG_H_
