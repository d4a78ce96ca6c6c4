/*
 * Checks the message box code against the headless desktop: canned answers queued in
 * DialogResponder press the buttons, and ShownTaskDialogs gives back the configurations that were
 * shown. Both are process-wide, so the fixture empties them before and after each test. Label
 * matching and configuration building are tested as plain functions, without showing a box. The
 * other tests look at the index that comes back, the check box state, the icon's lifetime, and the
 * thread on which the asynchronous form answers.
 */
#include "app/host/message_box.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/host/application_object.h"
#include "app/host/modal_dialog_count.h"
#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/ui/desktop_scenario.h"
#include "win/dialogs/dialog_responder.h"
#include "win/desktop/icons.h"

namespace app {
namespace {

void IgnoreLog(const std::string&) {}

class MessageBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    win::DialogResponder::Get().Reset();
    win::DialogResponder::SetLogHook(&IgnoreLog);
    win::ClearShownTaskDialogs();
  }
  // The log hook is static, so it is taken out again and does not stay behind for other tests in
  // the process.
  void TearDown() override {
    win::DialogResponder::SetLogHook(nullptr);
    win::DialogResponder::Get().Reset();
    win::ClearShownTaskDialogs();
  }
  // The user presses the button of `id` on the next box.
  static void Press(int id, std::optional<bool> checked = std::nullopt) {
    win::DialogAnswer answer;
    answer.kind = win::DialogKind::kMessageBox;
    answer.button = id;
    answer.checked = checked;
    win::DialogResponder::Get().AddAnswer(answer);
  }
  static MessageBoxRequest WithLabels(std::vector<std::string> labels, int32_t cancel = 0) {
    MessageBoxRequest request;
    request.labels = std::move(labels);
    request.cancel_index = cancel;
    request.message = "Go on?";
    return request;
  }
};

// Matching takes the whole label: "Ok " with a trailing space and "okay" name no common button and
// would be shown as custom ones.
TEST_F(MessageBoxTest, LabelsMatchTheCommonButtonsInAsciiCaseOnly) {
  struct Case {
    std::u16string label;
    std::optional<int> result_id;
  };
  const Case kCases[] = {
      {u"OK", win::kIdOk},
      {u"yEs", win::kIdYes},
      {u"No", win::kIdNo},
      {u"CANCEL", win::kIdCancel},
      {u"Retry", win::kIdRetry},
      {u"close", win::kIdClose},
      {u"Ok ", std::nullopt},
      {u"okay", std::nullopt},
      {u"", std::nullopt},
      // A capital I with a dot above lowers to "i" only outside ASCII rules: kept as written.
      {u"RETR\u0130", std::nullopt},
      {u"\u00D6K", std::nullopt},
  };
  for (const Case& c : kCases) {
    // Narrowing cuts each character to one byte, which is enough here to name the failing row.
    SCOPED_TRACE(std::string(c.label.begin(), c.label.end()));
    std::optional<CommonButton> found = ClassifyButtonLabel(c.label);
    // An ASSERT, because reading c.result_id below is valid only when both sides agree that there
    // is a value.
    ASSERT_EQ(found.has_value(), c.result_id.has_value());
    if (found) {
      EXPECT_EQ(found->result_id, *c.result_id);
    }
  }
}

TEST_F(MessageBoxTest, TheConfigurationFollowsTheLabelsAndTexts) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    uint32_t options;
    int32_t default_index;
    uint32_t common_buttons;
    std::vector<int> custom_ids;
    bool command_links;
    int default_button;
  };
  // In the mixed row "Cancel" leaves the custom list but keeps its place in the count, so the ids
  // are 100 and 102, and default index 2 gives button 102. With kMessageBoxNoLink even "OK" is
  // custom and gets 100.
  const Case kCases[] = {
      {"only common",
       {"Yes", "No"},
       0,
       1,
       win::kTdcbfYesButton | win::kTdcbfNoButton,
       {},
       false,
       101},
      {"mixed", {"Save", "Cancel", "Later"}, 0, 2, win::kTdcbfCancelButton, {100, 102}, true, 102},
      {"no link", {"OK", "Later"}, kMessageBoxNoLink, 0, 0, {100, 101}, false, 0},
      {"negative default", {"Later"}, 0, -1, 0, {100}, true, 0},
      {"no labels", {}, 0, -1, 0, {}, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MessageBoxRequest request = WithLabels(c.labels);
    request.options = c.options;
    request.default_index = c.default_index;
    // A new map for each row, since building a configuration only adds to it.
    std::map<int, int32_t> answers;
    win::TaskDialogConfig config = MakeTaskDialogConfig(request, false, &answers);
    EXPECT_EQ(config.common_buttons, c.common_buttons);
    std::vector<int> ids;
    for (const win::TaskDialogButton& button : config.buttons) ids.push_back(button.id);
    EXPECT_EQ(ids, c.custom_ids);
    EXPECT_EQ((config.flags & win::kTdfUseCommandLinks) != 0, c.command_links);
    EXPECT_EQ(config.default_button, c.default_button);
    EXPECT_NE(config.flags & win::kTdfAllowDialogCancellation, 0u);
    EXPECT_NE(config.flags & win::kTdfSizeToContent, 0u);
  }

  // Texts: a detail puts the message at the head; without one the message is the content.
  MessageBoxRequest request = WithLabels({"OK"});
  request.type = kMessageBoxWarning;
  request.title = "Title";
  std::map<int, int32_t> answers;
  win::TaskDialogConfig plain = MakeTaskDialogConfig(request, true, &answers);
  EXPECT_EQ(plain.main_instruction, u"");
  EXPECT_EQ(plain.content, u"Go on?");
  EXPECT_EQ(plain.window_title, u"Title");
  EXPECT_EQ(plain.main_icon, win::kTdWarningIcon);
  EXPECT_EQ(plain.flags & win::kTdfVerificationFlagChecked, 0u);  // no check box label
  request.detail = "It takes a while.";
  request.check_box_label = "Do not ask again";
  // No box type has the value 7, so the warning icon must give way to none.
  request.type = 7;
  win::TaskDialogConfig detailed = MakeTaskDialogConfig(request, true, &answers);
  EXPECT_EQ(detailed.main_instruction, u"Go on?");
  EXPECT_EQ(detailed.content, u"It takes a while.");
  EXPECT_EQ(detailed.main_icon, 0u);
  EXPECT_EQ(detailed.verification_text, u"Do not ask again");
  EXPECT_NE(detailed.flags & win::kTdfVerificationFlagChecked, 0u);
}

TEST_F(MessageBoxTest, AnUntitledBoxShowsTheApplicationsName) {
  // Its existence is enough: WindowTitle reaches it through ApplicationObject::Current().
  ApplicationObject application;
  application.SetName("Kiln Notes");
  std::map<int, int32_t> answers;
  EXPECT_EQ(MakeTaskDialogConfig(WithLabels({"OK"}), false, &answers).window_title, u"Kiln Notes");
  MessageBoxRequest titled = WithLabels({"OK"});
  titled.title = "Notes";
  EXPECT_EQ(MakeTaskDialogConfig(titled, false, &answers).window_title, u"Notes");
}

TEST_F(MessageBoxTest, ThePressedButtonIsAnsweredAsTheLabelsIndex) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    int32_t cancel_index;
    std::optional<int> pressed;  // none: no canned answer, the user's cancel
    int32_t answer;
  };
  // In the first escape row the cancel index is 0 but the answer is 1: Esc reports the cancel id,
  // which the label "Cancel" at index 1 has claimed. In the second no label claims it, so the
  // cancel index counts.
  const Case kCases[] = {
      {"common", {"Yes", "No"}, 1, win::kIdNo, 1},
      {"custom", {"Save", "Don't save", "Cancel"}, 2, 101, 1},
      {"escape with a cancel label", {"Save", "Cancel", "Later"}, 0, std::nullopt, 1},
      {"escape without one", {"Save", "Later"}, 1, std::nullopt, 1},
      // Two labels naming the cancel button: the later label's index.
      {"duplicate cancel", {"cancel", "OK", "Cancel"}, 1, win::kIdCancel, 2},
      // The dialog's own OK button maps to no label: the cancel index.
      {"no labels", {}, 3, win::kIdOk, 3},
      // A canned button the box does not show is the user's cancel.
      {"not shown", {"Yes", "No"}, 1, win::kIdRetry, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Without a canned answer the headless dialog is dismissed as if by Esc.
    if (c.pressed) Press(*c.pressed);
    EXPECT_EQ(ShowMessageBoxSync(WithLabels(c.labels, c.cancel_index)), c.answer);
  }
  // The count is raised for each call and lowered on return, so it is back at 0 however the boxes
  // were closed.
  EXPECT_EQ(OpenModalDialogCount(), 0);
  EXPECT_EQ(win::ShownTaskDialogs().size(), std::size(kCases));
}

TEST_F(MessageBoxTest, AScenarioFilesAnswersPressTheButtonsTheyName) {
  // Entries can name the box they are meant for by text or title: "Export" is part of the message
  // "Export the page?". Button 101 is the custom button of label 1, and 7 is the Windows id of the
  // No button.
  const char* text = R"({"dialogs": [
      {"kind": "message-box", "text": "Export", "button": 101, "checked": true},
      {"kind": "message-box", "title": "Quit", "button": 7},
      {"kind": "message-box", "cancel": true}]})";
  runtime_base::DesktopScenario scenario;
  std::string error;
  ASSERT_TRUE(runtime_base::ReadDesktopScenario("run.json", text, &scenario, &error)) << error;
  runtime_base::ApplyDesktopScenario(scenario);

  MessageBoxRequest exporting = WithLabels({"Cancel", "As PDF", "As text"});
  exporting.message = "Export the page?";
  exporting.check_box_label = "Open it afterwards";
  bool checked = false;
  // Id 101 less 100 is index 1, "As PDF"; "Cancel" at index 0 is a common button but still counts.
  EXPECT_EQ(ShowMessageBox(exporting, &checked), 1);
  EXPECT_TRUE(checked);
  MessageBoxRequest quitting = WithLabels({"yes", "no"}, 0);
  quitting.title = "Quit";
  EXPECT_EQ(ShowMessageBoxSync(quitting), 1);
  // A canned cancel: the label naming Cancel, here index 2.
  EXPECT_EQ(ShowMessageBoxSync(WithLabels({"Retry", "Close", "Cancel"}, 0)), 2);
  // The answers are used up: the next box is dismissed, answering its cancel index.
  EXPECT_EQ(ShowMessageBoxSync(WithLabels({"Go", "Stay"}, 1)), 1);
}

TEST_F(MessageBoxTest, TheCheckBoxStateComesBackThroughThePointer) {
  MessageBoxRequest request = WithLabels({"OK"});
  request.check_box_label = "Remember";
  bool checked = false;
  // The canned state differs from the initial false, so a true afterwards must have come from the
  // dialog.
  Press(win::kIdOk, true);
  EXPECT_EQ(ShowMessageBox(request, &checked), 0);
  EXPECT_TRUE(checked);
  // Without a check box the pointer still receives the state: here its initial false.
  request.check_box_label.clear();
  // Set to true first, so that the false below proves the pointer was written.
  checked = true;
  Press(win::kIdOk);
  ShowMessageBox(request, &checked);
  EXPECT_FALSE(checked);
}

TEST_F(MessageBoxTest, AnIconImageIsShownInsteadOfTheStockIconAndDestroyedAfter) {
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(16, 16)));
  bitmap.EraseColor(0xFF3366CC);
  MessageBoxRequest request = WithLabels({"OK"});
  request.type = kMessageBoxError;
  request.icon = runtime_base::ImageValue::FromBitmap(bitmap);
  // Compared with a starting count, not with 0, as other icons may be alive in the process.
  const int64_t icons_before = win::LiveIconCountForTesting();
  ShowMessageBoxSync(request);
  EXPECT_EQ(win::LiveIconCountForTesting(), icons_before);
  std::vector<win::TaskDialogConfig> shown = win::ShownTaskDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].flags & win::kTdfUseHiconMain, 0u);
  // The recorded value is just the handle's number; the icon itself is destroyed by now, so it can
  // be compared but not drawn.
  EXPECT_NE(shown[0].main_icon, win::kTdErrorIcon);
  EXPECT_NE(shown[0].main_icon, 0u);
}

TEST_F(MessageBoxTest, TheErrorBoxHasItsTitleIconAndTexts) {
  ShowErrorBox("Could not start", "The file is missing.");
  std::vector<win::TaskDialogConfig> shown = win::ShownTaskDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].window_title, u"Error");
  EXPECT_EQ(shown[0].main_icon, win::kTdErrorIcon);
  EXPECT_EQ(shown[0].main_instruction, u"Could not start");
  EXPECT_EQ(shown[0].content, u"The file is missing.");
  EXPECT_EQ(shown[0].common_buttons, 0u);
  EXPECT_TRUE(shown[0].buttons.empty());
}

TEST_F(MessageBoxTest, TheDialogThreadFormAnswersOnTheMainThread) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  // The asynchronous form starts no thread unless this runner is registered; here it makes the
  // test's own thread the main one.
  runtime_base::RegisterHostThread(runtime_base::kHostThreadMain, base::GetCurrentTaskRunner());
  const std::thread::id main_thread = std::this_thread::get_id();
  Press(win::kIdNo, true);
  MessageBoxRequest request = WithLabels({"Yes", "No"}, 0);
  request.check_box_label = "Remember";
  std::thread::id answered_on;
  int32_t index = -1;
  bool checked = false;
  {
    // Run serves the posted answer on this thread until the callback calls Quit. The locals bound
    // by pointer are declared outside the block or live until it ends, so they outlast the
    // callback.
    base::LoopRun run;
    ShowMessageBoxAsync(request, base::BindOnce(
                                     [](base::LoopRun* run, std::thread::id* on, int32_t* index,
                                        bool* checked, int32_t given, bool given_checked) {
                                       *on = std::this_thread::get_id();
                                       *index = given;
                                       *checked = given_checked;
                                       run->Quit();
                                     },
                                     &run, &answered_on, &index, &checked));
    run.Run();
  }
  // The registration is process-wide; left in place, the runner would stay registered after its
  // loop is gone, and the next test needs it to be absent.
  runtime_base::RegisterHostThread(runtime_base::kHostThreadMain, nullptr);
  EXPECT_EQ(answered_on, main_thread);
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(checked);
  EXPECT_EQ(OpenModalDialogCount(), 0);  // the box on its own thread does not count itself
}

TEST_F(MessageBoxTest, WithoutAMainThreadTheCancelIndexComesAtOnce) {
  MessageBoxRequest request = WithLabels({"Yes", "No"}, 1);
  request.check_box_checked = true;
  // Both start at values the callback must change, so a callback that never ran would fail the
  // checks.
  int32_t index = -1;
  bool checked = false;
  // There is no task loop here: the callback has to run inside the call itself, since nothing
  // could run it later.
  ShowMessageBoxAsync(request, base::BindOnce(
                                   [](int32_t* index, bool* checked, int32_t given, bool state) {
                                     *index = given;
                                     *checked = state;
                                   },
                                   &index, &checked));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(checked);
  // The check for a main thread comes before any box is shown.
  EXPECT_TRUE(win::ShownTaskDialogs().empty());
}

}  // namespace
}  // namespace app
