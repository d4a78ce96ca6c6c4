// Message boxes, the prompt box and the error box: the boxes scripts ask for and the page's own
// dialogs, shown as task dialogs (win/dialogs/task_dialog.h) and answered as an index into the caller's
// list of labels; the prompt box asks for a line of text (win/dialogs/text_input_dialog.h).
//
//   app::MessageBoxRequest request;
//   request.type = app::kMessageBoxWarning;
//   request.labels = {"Save", "Don't save", "Cancel"};
//   request.cancel_index = 2;
//   request.message = "Save the changes?";
//   int32_t index = app::ShowMessageBoxSync(request);            // blocks the calling thread
//   app::ShowMessageBoxAsync(request, base::BindOnce(&Editor::OnAnswer, weak_editor));
//
// Labels that name one of six well-known buttons (ok, yes, no, cancel, retry, close, compared
// with only the ASCII letters lowered) become the dialog's common buttons; every other label is a
// custom button with id 100 + its index (options bit 0 makes every label a custom one). The answer
// is the pressed label's index; a box closed without one of its labels (Esc, the close control,
// a failed dialog, or on the headless desktop a missing canned answer) answers the cancel index,
// unless a label names the cancel button: then that label's index (the later one when two do).
//
// The synchronous forms run on the calling thread (the main thread) and raise the open modal
// dialog count while the box is shown. The asynchronous form shows its box on a thread of its own
// and posts the answer to the main thread (host thread 0), then ends the thread there; when no
// thread can be started or no main thread is registered the callback runs at once on the caller
// with the cancel index and the unchanged check-box state. The prompt box is shown the same way
// and answers whether the user accepted it, with the text then in its field (empty when not).

#ifndef APP_HOST_MESSAGE_BOX_H_
#define APP_HOST_MESSAGE_BOX_H_

#include <stdint.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/callback.h"
#include "runtime_base/media/image_value.h"
#include "win/dialogs/task_dialog.h"

namespace app {

// Box types; each picks a stock icon (other values give none).
enum MessageBoxType : int32_t {
  kMessageBoxNone = 0,
  kMessageBoxInfo = 1,
  kMessageBoxWarning = 2,
  kMessageBoxError = 3,
  kMessageBoxQuestion = 4,
};

// Options bit 0: every label is a plain custom button.
inline constexpr uint32_t kMessageBoxNoLink = 0x1;

// The first id of the custom buttons.
inline constexpr int kCustomButtonIdBase = 100;

// The error box's title and the asynchronous boxes' thread name.
inline constexpr char kErrorBoxTitle[] = "Error";
inline constexpr char kMessageBoxThreadName[] = "MessageBox dialog thread";

struct MessageBoxRequest {
  // The owner window's native handle; 0 for none.
  uint64_t owner_window = 0;
  int32_t type = kMessageBoxNone;
  std::vector<std::string> labels;
  int32_t default_index = -1;
  int32_t cancel_index = 0;
  uint32_t options = 0;
  // Empty texts are absent; an empty title shows the application's name.
  std::string title;
  std::string message;
  std::string detail;
  std::string check_box_label;
  bool check_box_checked = false;
  // Empty: the type's stock icon.
  runtime_base::ImageValue icon;
};

struct CommonButton {
  uint32_t flag;
  int result_id;
};

// The common button a label names, or none.
std::optional<CommonButton> ClassifyButtonLabel(const std::u16string& label);

// Sorts the labels into common buttons (their flags ORed into `common_buttons`, `answers` mapping
// each result id to its label's index, the later label winning) and custom buttons.
void SplitMessageBoxButtons(const std::vector<std::u16string>& labels,
                            std::map<int, int32_t>* answers, uint32_t* common_buttons,
                            std::vector<win::TaskDialogButton>* custom_buttons);

// The box's dialog configuration, and the answer map it is read back with.
win::TaskDialogConfig MakeTaskDialogConfig(const MessageBoxRequest& request, bool checked,
                                           std::map<int, int32_t>* answers);

// Shows the box on the calling thread: the pressed label's index. `checked` (may be null) gives
// the check box's initial state and receives its final one.
int32_t ShowMessageBox(const MessageBoxRequest& request, bool* checked);
// The same with the open modal dialog count raised and no check box.
int32_t ShowMessageBoxSync(const MessageBoxRequest& request);

// (button index, final check-box state), on the main thread.
using MessageBoxCallback = base::Callback<void(int32_t, bool)>;
void ShowMessageBoxAsync(const MessageBoxRequest& request, MessageBoxCallback callback);

// A question with a line of text to edit: the window title (empty: the application's name), the
// question and the text the field opens with.
struct PromptBoxRequest {
  uint64_t owner_window = 0;
  std::string title;
  std::u16string message;
  std::u16string default_text;
};

// Shows the prompt box on the calling thread: true with the field's text in `*text` when the user
// accepted it, false (text untouched) for a cancel.
bool ShowPromptBox(const PromptBoxRequest& request, std::u16string* text);

// (accepted, the field's text; empty when not accepted), on the main thread.
using PromptBoxCallback = base::Callback<void(bool, std::u16string)>;
void ShowPromptBoxAsync(const PromptBoxRequest& request, PromptBoxCallback callback);

// A box titled kErrorBoxTitle with the error icon, `heading` as its message and `text` as its
// detail, and no buttons of its own; returns when it is closed.
void ShowErrorBox(const std::string& heading, const std::string& text);

}  // namespace app

#endif  // APP_HOST_MESSAGE_BOX_H_
