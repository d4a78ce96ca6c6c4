/*
 * Runs page dialogs against canned answers and checks the reply that comes back. The box and
 * prompt tests queue a win::DialogAnswer in the process-wide DialogResponder, start the dialog
 * through PageDialogHandler and spin a LoopRun that the reply itself quits, then read the
 * shown-dialog lists to see what was put up. Refused kinds and the event test run no loop, because
 * their reply must be there when the call returns. The responder and the lists outlive a test, so
 * the fixture resets them both before and after.
 */
#include "app/api/page/page_dialogs.h"

#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/api/page/test/emitting_view_fixture.h"
#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/threads/host_threads.h"
#include "win/dialogs/dialog_responder.h"
#include "win/dialogs/task_dialog.h"
#include "win/dialogs/text_input_dialog.h"

namespace app {
namespace {

void IgnoreLog(const std::string&) {}

// The text starts as "unset" so that a reply carrying an empty text can be told from no reply at
// all. The count catches a callback that ran twice as well as one that never ran.
struct Replied {
  int count = 0;
  bool accepted = false;
  std::u16string text = u"unset";
};

// The callback holds both pointers raw, so `replied` and `run` must live until it has run. Pass no
// run when the reply is due before the call returns.
PageDialogReply RecordInto(Replied* replied, base::LoopRun* run = nullptr) {
  return base::BindOnce(
      [](Replied* replied, base::LoopRun* run, bool accepted, std::u16string text) {
        ++replied->count;
        replied->accepted = accepted;
        replied->text = std::move(text);
        if (run != nullptr) run->Quit();
      },
      replied, run);
}

class PageDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    win::DialogResponder::Get().Reset();
    // Some cases leave a dialog unanswered on purpose; the hook swallows the log text of those
    // cancels.
    win::DialogResponder::SetLogHook(&IgnoreLog);
    win::ClearShownTaskDialogs();
    // `loop_` is a member, so it already exists here and the current runner is its own. Work meant
    // for the main host thread then lands on the loop the tests spin.
    runtime_base::RegisterHostThread(runtime_base::kHostThreadMain, base::GetCurrentTaskRunner());
  }
  void TearDown() override {
    // Unregistered while `loop_` is still alive, since members are destroyed after TearDown;
    // otherwise the registry would keep the runner of a dead loop.
    runtime_base::RegisterHostThread(runtime_base::kHostThreadMain, nullptr);
    win::DialogResponder::SetLogHook(nullptr);
    win::DialogResponder::Get().Reset();
    win::ClearShownTaskDialogs();
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
};

// An alert has nothing to refuse, so closing it still reads as accepted, while a confirm needs its
// OK button.
TEST_F(PageDialogsTest, AlertAndConfirmAreBoxesAcceptedOnlyByTheirFirstButton) {
  struct Case {
    const char* name;
    int32_t kind;
    std::optional<int> pressed;  // none: closed without a button
    bool accepted;
  };
  const Case kCases[] = {
      {"alert confirmed", kPageDialogAlert, win::kIdOk, true},
      {"alert closed", kPageDialogAlert, std::nullopt, true},
      {"confirm accepted", kPageDialogConfirm, win::kIdOk, true},
      {"confirm refused", kPageDialogConfirm, win::kIdCancel, false},
      // Esc, the close control or no answer at all must not read as accepted.
      {"confirm closed", kPageDialogConfirm, std::nullopt, false},
      {"confirm with a button it does not show", kPageDialogConfirm, win::kIdRetry, false},
  };
  PageDialogHandler handler;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    win::ClearShownTaskDialogs();
    // With no button in the case nothing is queued, and the dialog meets an empty responder.
    if (c.pressed) {
      win::DialogAnswer answer;
      answer.kind = win::DialogKind::kMessageBox;
      answer.button = *c.pressed;
      win::DialogResponder::Get().AddAnswer(answer);
    }
    Replied replied;
    base::LoopRun run;
    handler.RunDialog(0, c.kind, u"Leave the page?", RecordInto(&replied, &run));
    // Returns once the reply has quit the run, so a reply that never comes shows as a hang here
    // and not as a count of 0.
    run.Run();
    EXPECT_EQ(replied.count, 1);
    EXPECT_EQ(replied.accepted, c.accepted);
    EXPECT_EQ(replied.text, u"");
    std::vector<win::TaskDialogConfig> shown = win::ShownTaskDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].content, u"Leave the page?");
    EXPECT_EQ(shown[0].common_buttons, c.kind == kPageDialogAlert
                                           ? win::kTdcbfOkButton
                                           : win::kTdcbfOkButton | win::kTdcbfCancelButton);
    EXPECT_TRUE(shown[0].buttons.empty());
  }
}

// cancel_index is a position in `labels`: 0 is the alert's lone OK, which is why closing it
// accepts, and 1 is the confirm's Cancel.
TEST_F(PageDialogsTest, TheConfirmsCancelAnswerIsTheRefusingButton) {
  MessageBoxRequest alert = MakePageDialogRequest(0, kPageDialogAlert, u"Hi");
  MessageBoxRequest confirm = MakePageDialogRequest(7, kPageDialogConfirm, u"Sure?");
  EXPECT_EQ(alert.labels, std::vector<std::string>{"OK"});
  EXPECT_EQ(confirm.labels, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(alert.cancel_index, 0);
  EXPECT_EQ(confirm.cancel_index, 1);
  EXPECT_EQ(confirm.default_index, -1);
  EXPECT_EQ(confirm.owner_window, 7u);
  EXPECT_EQ(confirm.message, "Sure?");
}

TEST_F(PageDialogsTest, OtherKindsAreRefusedBeforeTheCallReturns) {
  PageDialogHandler handler;
  // Prompts have their own entry, RunPrompt, which also carries the opening text, so RunDialog
  // refuses their kind like an unknown one.
  for (int32_t kind : {int32_t{kPageDialogPrompt}, 3, -1}) {
    SCOPED_TRACE(kind);
    Replied replied;
    // No run is passed and no loop is spun, so a count of 1 proves that the reply was made inside
    // the call.
    handler.RunDialog(0, kind, u"Your name?", RecordInto(&replied));
    EXPECT_EQ(replied.count, 1);
    EXPECT_FALSE(replied.accepted);
    EXPECT_EQ(replied.text, u"");
  }
  EXPECT_TRUE(win::ShownTaskDialogs().empty());
}

TEST_F(PageDialogsTest, APromptRepliesTheTypedTextOnlyWhenAccepted) {
  struct Case {
    const char* name;
    std::optional<std::u16string> typed;  // none: no answer, so a cancel
    bool cancelled;
    bool accepted;
    std::u16string text;
  };
  const Case kCases[] = {
      {"typed", u"Bo", false, true, u"Bo"},
      {"left as it opened", std::nullopt, false, true, u"Ann"},
      {"emptied", u"", false, true, u""},
      {"cancelled", u"Bo", true, false, u""},
      {"closed without an answer", std::nullopt, true, false, u""},
  };
  PageDialogHandler handler;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The fixture clears the task dialog list alone; without this the second case would count two
    // text dialogs.
    win::ClearShownTextInputDialogs();
    // "left as it opened" queues an answer without a value, which accepts the opening text "Ann".
    // "closed without an answer" has neither a text nor an acceptance, so nothing is queued.
    if (c.typed || !c.cancelled) {
      win::DialogAnswer answer;
      answer.kind = win::DialogKind::kTextInput;
      answer.cancelled = c.cancelled;
      answer.value = c.typed;
      win::DialogResponder::Get().AddAnswer(answer);
    }
    Replied replied;
    base::LoopRun run;
    handler.RunPrompt(9, u"Your name?", u"Ann", RecordInto(&replied, &run));
    run.Run();
    EXPECT_EQ(replied.count, 1);
    EXPECT_EQ(replied.accepted, c.accepted);
    EXPECT_EQ(replied.text, c.text);
    std::vector<win::TextInputDialogConfig> shown = win::ShownTextInputDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].parent, 9u);
    EXPECT_EQ(shown[0].content, u"Your name?");
    EXPECT_EQ(shown[0].text, u"Ann");
  }
  EXPECT_TRUE(win::ShownTaskDialogs().empty());
}

using PageDialogEventTest = EmittingViewTest;

TEST_F(PageDialogEventTest, TheReplyIsWhetherAListenerPreventedTheEvent) {
  Replied unheard;
  // The event is emitted and answered inside the call, so the reply is checked at once.
  AnswerDialogByEvent(view(), RecordInto(&unheard));
  EXPECT_EQ(unheard.count, 1);
  EXPECT_FALSE(unheard.accepted);
  EXPECT_EQ(Emitted(), "page-dialog-request");

  // An empty result would mean the script failed and no listener was added, which would make the
  // next reply meaningless.
  ASSERT_FALSE(Run("on('page-dialog-request', (event) => event.preventDefault())").IsEmpty());
  Replied prevented;
  AnswerDialogByEvent(view(), RecordInto(&prevented));
  EXPECT_EQ(prevented.count, 1);
  EXPECT_TRUE(prevented.accepted);
  EXPECT_EQ(prevented.text, u"");
}

}  // namespace
}  // namespace app
