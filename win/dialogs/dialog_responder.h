// Canned answers for the dialogs of our headless desktop: no user sits in front of it, so every
// file dialog and message box asks the responder instead, and a run never blocks.
//
//   win::DialogAnswer answer;
//   answer.kind = win::DialogKind::kOpenFile;
//   answer.paths = {u"/tmp/in.txt"};
//   win::DialogResponder::Get().AddAnswer(answer);
//   ...in the dialog code:
//   std::optional<win::DialogAnswer> given =
//       win::DialogResponder::Get().Ask({win::DialogKind::kOpenFile, u"Open", u""});
//   if (!given || given->cancelled) ...the user cancelled
//
// Answers are kept in the order they were added; a question takes the first answer of its kind
// whose title and text patterns (each empty, or a part of the dialog's title or text) match, and
// uses it up. Without one the dialog counts as cancelled and the miss is reported through the
// log hook (standard error until one is installed). Every question is recorded with its answer.
//
// Any thread may call; one lock guards the responder.

#ifndef WIN_DIALOGS_DIALOG_RESPONDER_H_
#define WIN_DIALOGS_DIALOG_RESPONDER_H_

#include <stdint.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace win {

// A print dialog's answer names the chosen printer as its first path (none: the default); a text
// input dialog (win/dialogs/text_input_dialog.h) is a message box with a line of text to edit.
enum class DialogKind {
  kOpenFile,
  kSaveFile,
  kPickFolder,
  kMessageBox,
  kColor,
  kPrint,
  kTextInput
};

// The name used in records and logs ("open-file", "save-file", "pick-folder", "message-box",
// "color", "print", "text-input").
const char* DialogKindName(DialogKind kind);

struct DialogAnswer {
  DialogKind kind = DialogKind::kMessageBox;
  // Patterns: empty matches any title or text.
  std::u16string title_contains;
  std::u16string text_contains;
  bool cancelled = false;
  // File dialogs: the chosen paths.
  std::vector<std::u16string> paths;
  // Message boxes: the button pressed (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7, ...).
  int button = 0;
  // Message boxes: the check box's final state; null leaves it as it was.
  std::optional<bool> checked;
  // Colour dialogs: the colour chosen (0x00BBGGRR; null keeps the one the dialog opened on) and
  // the custom colours the user left (up to 16, from the first; null leaves them as they were).
  std::optional<uint32_t> color;
  std::optional<std::vector<uint32_t>> custom_colors;
  // Text input dialogs: the text the user left in the field; null keeps the one it opened with.
  std::optional<std::u16string> value;
};

struct DialogQuestion {
  DialogKind kind;
  std::u16string title;
  std::u16string text;
  // What the dialog shows besides, for its picture in a desktop dump (win/desktop/system_pictures.h):
  // its buttons' labels from left to right, and its check box (none when the label is empty)
  // with the state it starts in.
  std::vector<std::u16string> buttons = {};
  std::u16string check_label = {};
  bool checked = false;
  // Colour dialogs: the colour it opens on (0x00BBGGRR) and its flags.
  uint32_t color = 0;
  uint32_t flags = 0;
  // Text input dialogs: the text the field opens with.
  std::u16string value = {};
};

struct DialogRecord {
  DialogQuestion question;
  // Null: no answer matched, so the dialog was cancelled.
  std::optional<DialogAnswer> answer;
};

class DialogResponder {
 public:
  // The process's responder.
  static DialogResponder& Get();

  DialogResponder() = default;
  DialogResponder(const DialogResponder&) = delete;
  DialogResponder& operator=(const DialogResponder&) = delete;

  void AddAnswer(DialogAnswer answer);
  // The matching answer (used up), or null for a cancel.
  std::optional<DialogAnswer> Ask(const DialogQuestion& question);
  // Every question so far, in order, and the answers not used.
  std::vector<DialogRecord> Asked() const;
  std::vector<DialogAnswer> Unused() const;
  // Forgets answers and records.
  void Reset();

  // Receives a line for every question that found no answer; null restores standard error.
  using LogHook = void (*)(const std::string& line);
  static void SetLogHook(LogHook hook);

 private:
  mutable std::mutex mutex_;
  std::vector<DialogAnswer> answers_;
  std::vector<DialogRecord> asked_;
};

}  // namespace win

#endif  // WIN_DIALOGS_DIALOG_RESPONDER_H_
