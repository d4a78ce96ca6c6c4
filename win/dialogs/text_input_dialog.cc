/*
 * Turns a request for a line of text into a question for the DialogResponder and maps the answer
 * to kIdOk or kIdCancel. Each call first adds its config to a process-wide list, which has one
 * mutex and can be copied out or emptied.
 */
#include "win/dialogs/text_input_dialog.h"

#include <mutex>
#include <optional>

#include "win/dialogs/dialog_responder.h"
#include "win/dialogs/task_dialog.h"

namespace win {

namespace {

std::mutex& ShownMutex() {
  static std::mutex mutex;
  return mutex;
}

// Never freed, so it stays usable while statics are destroyed at exit. Callers hold ShownMutex().
std::vector<TextInputDialogConfig>& Shown() {
  static std::vector<TextInputDialogConfig>* const shown = new std::vector<TextInputDialogConfig>;
  return *shown;
}

}  // namespace

int TextInputDialog(const TextInputDialogConfig& config, std::u16string* text) {
  {
    // The lock ends with this block, so it is not held while the responder is asked.
    std::lock_guard<std::mutex> lock(ShownMutex());
    Shown().push_back(config);
  }
  DialogQuestion question{
      DialogKind::kTextInput, config.window_title, config.content, {u"OK", u"Cancel"}};
  question.value = config.text;
  std::optional<DialogAnswer> answer = DialogResponder::Get().Ask(question);
  if (!answer || answer->cancelled || answer->button == kIdCancel) return kIdCancel;
  // An empty value still counts as typed text: u"" empties the string, while no value gives
  // config.text.
  if (text != nullptr) *text = answer->value ? *answer->value : config.text;
  return kIdOk;
}

std::vector<TextInputDialogConfig> ShownTextInputDialogs() {
  std::lock_guard<std::mutex> lock(ShownMutex());
  return Shown();
}

void ClearShownTextInputDialogs() {
  std::lock_guard<std::mutex> lock(ShownMutex());
  Shown().clear();
}

}  // namespace win
