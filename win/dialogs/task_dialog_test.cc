/*
 * Shows task dialogs with no user present and checks which button comes back. A test can queue
 * canned answers in the process-wide DialogResponder; it then calls TaskDialogIndirect and reads
 * the pressed button or the questions the responder recorded. The responder, its log hook and the
 * list of shown dialogs outlive a test, so both tests reset the responder first and restore all
 * three at the end.
 */
#include "win/dialogs/task_dialog.h"

#include <gtest/gtest.h>

#include "win/dialogs/dialog_responder.h"

namespace win {
namespace {

void IgnoreLog(const std::string&) {}

TEST(TaskDialogTest, TheResponderPicksAShownButtonElseTheDialogIsDismissed) {
  DialogResponder::Get().Reset();
  DialogResponder::SetLogHook(&IgnoreLog);
  ClearShownTaskDialogs();
  TaskDialogConfig config;
  config.flags = kTdfAllowDialogCancellation;
  config.common_buttons = kTdcbfYesButton;
  config.buttons = {{100, u"Later"}};
  config.window_title = u"Files";
  config.main_instruction = u"Delete?";
  config.content = u"It goes for good.";
  struct Case {
    const char* name;
    std::optional<int> button;
    int pressed;
  };
  // kIdNo is a real button id, but this dialog shows only Yes and 100, so that answer ends as
  // kIdCancel, just as having no answer does.
  const Case kCases[] = {
      {"common", kIdYes, kIdYes},
      {"custom", 100, 100},
      {"not shown", kIdNo, kIdCancel},
      {"no answer", std::nullopt, kIdCancel},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.button) {
      DialogAnswer answer;
      answer.kind = DialogKind::kMessageBox;
      // This matches only if the instruction and the content reach the responder joined by a
      // newline.
      answer.text_contains = u"Delete?\nIt goes";
      answer.button = *c.button;
      DialogResponder::Get().AddAnswer(answer);
    }
    int pressed = -1;
    // Starts at 1 so that the 0 expected below proves the call writes it; the config does not set
    // kTdfVerificationFlagChecked.
    BOOL checked = 1;
    EXPECT_EQ(TaskDialogIndirect(config, &pressed, nullptr, &checked), kSOk);
    EXPECT_EQ(pressed, c.pressed);
    EXPECT_EQ(checked, 0);
  }
  EXPECT_EQ(ShownTaskDialogs().size(), std::size(kCases));
  EXPECT_EQ(DialogResponder::Get().Unused().size(), 0u);

  // A dialog without buttons shows its own OK; one that cannot be cancelled closes through it.
  TaskDialogConfig bare;
  int pressed = -1;
  TaskDialogIndirect(bare, &pressed, nullptr, nullptr);
  EXPECT_EQ(pressed, kIdOk);
  // Only the size differs from the call above, so the error expected next comes from it alone.
  bare.size = 96;
  EXPECT_EQ(TaskDialogIndirect(bare, &pressed, nullptr, nullptr), kEInvalidArg);
  DialogResponder::SetLogHook(nullptr);
  DialogResponder::Get().Reset();
  ClearShownTaskDialogs();
}

TEST(TaskDialogTest, TheQuestionCarriesWhatTheDialogShowsForItsPicture) {
  DialogResponder::Get().Reset();
  DialogResponder::SetLogHook(&IgnoreLog);
  TaskDialogConfig config;
  config.flags = kTdfVerificationFlagChecked;
  config.common_buttons = kTdcbfCancelButton | kTdcbfYesButton;
  config.buttons = {{100, u"Trust"}};
  config.verification_text = u"Remember";
  // No answer is queued and the outputs are null; the question is recorded even so, and it is all
  // this test reads.
  TaskDialogIndirect(config, nullptr, nullptr, nullptr);
  TaskDialogIndirect(TaskDialogConfig{}, nullptr, nullptr, nullptr);
  const std::vector<DialogRecord> asked = DialogResponder::Get().Asked();
  ASSERT_EQ(asked.size(), 2u);
  // Custom buttons first, then the common ones in their fixed order; a bare dialog's own OK.
  EXPECT_EQ(asked[0].question.buttons, (std::vector<std::u16string>{u"Trust", u"Yes", u"Cancel"}));
  EXPECT_EQ(asked[0].question.check_label, u"Remember");
  EXPECT_TRUE(asked[0].question.checked);
  EXPECT_EQ(asked[1].question.buttons, (std::vector<std::u16string>{u"OK"}));
  EXPECT_EQ(asked[1].question.check_label, u"");
  DialogResponder::SetLogHook(nullptr);
  DialogResponder::Get().Reset();
  ClearShownTaskDialogs();
}

}  // namespace
}  // namespace win
