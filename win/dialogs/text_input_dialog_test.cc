/*
 * Checks how a canned DialogResponder answer becomes the result and text of TextInputDialog. One
 * config is shown once per table row, with a fresh answer queued for the rows that have one, and
 * then the recorded questions are inspected. The responder and the list of shown dialogs are
 * process-wide, so the test clears them at both ends.
 */
#include "win/dialogs/text_input_dialog.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "win/dialogs/dialog_responder.h"
#include "win/dialogs/task_dialog.h"

namespace win {
namespace {

void DropLog(const std::string&) {}

TEST(TextInputDialogTest, TheResponderTypesTheTextElseTheDialogIsCancelled) {
  DialogResponder::Get().Reset();
  DialogResponder::SetLogHook(&DropLog);
  ClearShownTextInputDialogs();
  TextInputDialogConfig config;
  config.parent = 42;
  config.window_title = u"Notes";
  config.content = u"Your name?";
  config.text = u"Ann";
  struct Case {
    const char* name;
    bool answered;
    bool cancelled;
    int button;
    std::optional<std::u16string> value;
    int pressed;
    std::u16string text;  // what the caller's string holds afterwards
  };
  // Button 0 still means OK, because TextInputDialog looks only for kIdCancel. The two cancelling
  // answers carry u"Bo" to show that a typed value is dropped on cancel.
  const Case kCases[] = {
      {"typed", true, false, 0, u"Bo", kIdOk, u"Bo"},
      {"emptied", true, false, kIdOk, u"", kIdOk, u""},
      {"kept", true, false, 0, std::nullopt, kIdOk, u"Ann"},
      {"cancelled", true, true, 0, u"Bo", kIdCancel, u"unset"},
      {"cancel pressed", true, false, kIdCancel, u"Bo", kIdCancel, u"unset"},
      {"no answer", false, false, 0, std::nullopt, kIdCancel, u"unset"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.answered) {
      DialogAnswer answer;
      answer.kind = DialogKind::kTextInput;
      answer.text_contains = u"name";
      answer.cancelled = c.cancelled;
      answer.button = c.button;
      answer.value = c.value;
      DialogResponder::Get().AddAnswer(answer);
    }
    // A marker no answer supplies: finding it afterwards proves that a cancelled dialog left the
    // string alone.
    std::u16string text = u"unset";
    EXPECT_EQ(TextInputDialog(config, &text), c.pressed);
    EXPECT_EQ(text, c.text);
  }
  // Counted before the extra dialog below, which would add one more to the record.
  EXPECT_EQ(ShownTextInputDialogs().size(), std::size(kCases));
  EXPECT_EQ(DialogResponder::Get().Unused().size(), 0u);
  const std::vector<DialogRecord> asked = DialogResponder::Get().Asked();
  // Stops the test here if nothing was asked, since asked[0] on an empty vector is undefined.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].question.kind, DialogKind::kTextInput);
  EXPECT_EQ(asked[0].question.title, u"Notes");
  EXPECT_EQ(asked[0].question.value, u"Ann");
  EXPECT_EQ(asked[0].question.buttons, (std::vector<std::u16string>{u"OK", u"Cancel"}));

  // A message box's answer is not a text input's.
  DialogAnswer other;
  other.kind = DialogKind::kMessageBox;
  other.button = kIdOk;
  // This answer stays queued because its kind differs, so the dialog below finds none and cancels.
  // The closing Reset() must discard it.
  DialogResponder::Get().AddAnswer(other);
  EXPECT_EQ(TextInputDialog(config, nullptr), kIdCancel);
  DialogResponder::SetLogHook(nullptr);
  DialogResponder::Get().Reset();
  ClearShownTextInputDialogs();
}

}  // namespace
}  // namespace win
