// TextInputDialog: the dialog of our headless desktop that asks the user for one line of text: a
// question above an edit field, with OK and Cancel buttons. The caller fills a config with the
// window title, the question and the text the field opens with; the call asks the
// DialogResponder what the user typed instead of drawing anything.
//
//   win::TextInputDialogConfig config;
//   config.window_title = u"Notes";
//   config.content = u"Your name?";
//   config.text = u"Ann";
//   std::u16string typed;
//   if (win::TextInputDialog(config, &typed) == win::kIdOk) ...typed holds the field's text
//
// The question asked of the responder is of kind kTextInput with the window title as its title,
// the content as its text, the buttons "OK" and "Cancel" and the initial text as its value. A
// canned answer presses OK and leaves its `value` in the field (no value: the initial text),
// unless it is a cancel or names kIdCancel as its button; no answer at all (logged by the
// responder) closes the dialog as the Esc key would: Cancel. Every shown dialog's configuration
// is recorded (ShownTextInputDialogs). Any thread may call; the record has its own lock.

#ifndef WIN_DIALOGS_TEXT_INPUT_DIALOG_H_
#define WIN_DIALOGS_TEXT_INPUT_DIALOG_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace win {

struct TextInputDialogConfig {
  // The owner window's handle; 0 for none.
  uint64_t parent = 0;
  std::u16string window_title;
  std::u16string content;
  // The text the field opens with.
  std::u16string text;
};

// Shows the dialog: kIdOk with the field's final text stored in `*text` (may be null), or
// kIdCancel with `*text` left alone.
int TextInputDialog(const TextInputDialogConfig& config, std::u16string* text);

std::vector<TextInputDialogConfig> ShownTextInputDialogs();
void ClearShownTextInputDialogs();

}  // namespace win

#endif  // WIN_DIALOGS_TEXT_INPUT_DIALOG_H_
