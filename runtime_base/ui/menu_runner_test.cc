/*
 * Runs popup menus against queued answers instead of a person and checks what came of them. A test
 * queues answers with AddMenuAnswer, runs a MenuRunner over the fixture's model, then reads the
 * delegates' executed commands, the count of closings, the popup records and the answers left
 * over. The queue and the records are reached through free functions and outlive a runner, so the
 * fixture resets them around each test. A plain run is over when RunMenuAt returns; an
 * asynchronous one needs a TaskLoop made beforehand and finishes when that loop runs.
 */
#include "runtime_base/ui/menu_runner.h"

#include <stdlib.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/test/log_capture.h"
#include "base/values/json_writer.h"
#include "runtime_base/ui/desktop_dump.h"
#include "runtime_base/ui/desktop_scenario.h"
#include "runtime_base/ui/test/recording_menu_delegate.h"
#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/png_file.h"
#include "win/desktop/window.h"
#include "win/desktop/system_pictures.h"

namespace runtime_base {
namespace {

using test::RecordingMenuDelegate;
using Executed = std::vector<std::pair<int32_t, int32_t>>;

// The value is no real window; it only has to come back in the popup's record, as 77 does in the
// first test.
win::HWND FakeWidget(uintptr_t value) { return reinterpret_cast<win::HWND>(value); }

// StopWhenIdle has to come before Run: it makes Run return once the queued tasks are done instead
// of waiting for more. The tests that call this create their TaskLoop first.
void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

// A menu (1 Open, 2 Wrap (check), separator, 3 More -> [4 Inner, 5 Off (disabled)]) and a count of
// closings.
class MenuRunnerTest : public testing::Test {
 protected:
  // "Off" is disabled by sub_delegate_ and "Wrap" is checked by delegate_; the models themselves
  // hold neither state. Key 79 is the letter O, which with Control gives the "Ctrl+O" that the
  // tests expect.
  void SetUp() override {
    ResetMenuPopups();
    ASSERT_TRUE(model_.InsertItemAt(0, 1, u"Open"));
    ASSERT_TRUE(model_.InsertCheckItemAt(1, 2, u"Wrap"));
    ASSERT_TRUE(model_.InsertSeparatorAt(2, 0));
    ASSERT_TRUE(model_.InsertSubmenuAt(3, 3, u"More", &sub_));
    ASSERT_TRUE(sub_.InsertItemAt(0, 4, u"Inner"));
    ASSERT_TRUE(sub_.InsertItemAt(1, 5, u"Off"));
    delegate_.checked = {2};
    delegate_.accelerators[1] = {79, kAcceleratorControl, 0};
    sub_delegate_.disabled = {5};
  }
  void TearDown() override { ResetMenuPopups(); }

  // The callback holds the address of closed_, so a runner made here must not outlive the fixture;
  // the tests keep theirs in the test body.
  std::unique_ptr<MenuRunner> MakeRunner(int32_t flags) {
    return std::make_unique<MenuRunner>(
        &model_, flags, base::BindRepeating([](int* closed) { ++*closed; }, &closed_));
  }

  // The delegates are declared before the models that point to them, so they are destroyed after
  // them.
  RecordingMenuDelegate delegate_;
  RecordingMenuDelegate sub_delegate_;
  MenuItemsModel model_{&delegate_};
  MenuItemsModel sub_{&sub_delegate_};
  int closed_ = 0;
};

TEST_F(MenuRunnerTest, ARunRecordsThePopupAndPlaysTheQueuedAnswer) {
  // The flags 2 and 16 combine to 18, which must reach both the delegate and the record unchanged.
  AddMenuAnswer({.command_id = 4, .event_flags = 2 | 16});
  auto runner = MakeRunner(kMenuRunKeyboardNavigation | kMenuRunContextMenu);
  // The anchor is an empty rectangle, with left equal to right and top equal to bottom, so the
  // recorded point can only be 30, 40.
  runner->RunMenuAt(FakeWidget(77), nullptr, win::RECT{30, 40, 30, 40}, 0, 1);

  EXPECT_EQ(delegate_.will_show_count, 1);
  // Command 4 belongs to the submenu's model, so it goes to that model's delegate and the
  // top-level delegate sees nothing.
  EXPECT_EQ(sub_delegate_.executed, (Executed{{4, 18}})) << "the submenu's item ran";
  EXPECT_TRUE(delegate_.executed.empty());
  EXPECT_EQ(closed_, 1);
  EXPECT_FALSE(runner->is_running());

  const std::vector<MenuPopupRecord> records = GetMenuPopupRecords();
  ASSERT_EQ(records.size(), 1u);
  const MenuPopupRecord& record = records[0];
  EXPECT_EQ(record.window, 77u);
  EXPECT_EQ(record.point.x, 30);
  EXPECT_EQ(record.point.y, 40);
  EXPECT_EQ(record.run_flags, 9);
  EXPECT_TRUE(record.answered);
  EXPECT_EQ(record.chosen_command, 4);
  EXPECT_EQ(record.event_flags, 18);
  ASSERT_EQ(record.items.size(), 4u);
  EXPECT_EQ(record.items[0].accelerator, "Ctrl+O");
  EXPECT_TRUE(record.items[1].checked);
  EXPECT_EQ(record.items[2].type, MenuItemType::kSeparator);
  ASSERT_EQ(record.items[3].submenu.size(), 2u);
  EXPECT_EQ(record.items[3].submenu[1].label, u"Off");
  EXPECT_FALSE(record.items[3].submenu[1].enabled);

  // The dump's section says the same.
  std::string json;
  ASSERT_TRUE(base::JsonWriter::WriteDefault(*MenuPopupsRecord(), &json));
  EXPECT_NE(json.find("\"point\":[30,40]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"chosen\":4"), std::string::npos) << json;
  EXPECT_NE(json.find("\"unusedAnswers\":[]"), std::string::npos) << json;
}

TEST_F(MenuRunnerTest, APopupsPictureShowsItsItemsAndTheDumpWritesIt) {
  AddMenuAnswer({.dismiss = true});
  // A dismissed popup is still recorded with its items, which is all the picture needs.
  MakeRunner(kMenuRunContextMenu)->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
  const MenuPopupRecord record = GetMenuPopupRecords().at(0);
  // The top-level items as the desktop shows them: the accelerator's text, the check mark, the
  // submenu's arrow; the submenu's own items are not drawn.
  using Item = win::MenuPictureItem;
  const win::SurfaceImage expected =
      win::DrawMenuPicture({{u"Open", u"Ctrl+O", Item::kCommand, false, true},
                            {u"Wrap", u"", Item::kCheck, true, true},
                            {u"", u"", Item::kSeparator, false, true},
                            {u"More", u"", Item::kSubmenu, false, true}},
                           96);
  EXPECT_EQ(DrawMenuPopupPicture(record).pixels, expected.pixels);
  std::string json;
  ASSERT_TRUE(base::JsonWriter::WriteDefault(*MenuPopupsRecord(), &json));
  // Pictures are numbered from 1, and the reset in SetUp makes this popup the first.
  EXPECT_NE(json.find("\"png\":\"menu-1.png\""), std::string::npos) << json;

  // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and not
  // a pointer to a literal.
  char folder[] = "/tmp/kiln-menu-dump-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  InstallMenuPopupRecords();
  std::string error;
  ASSERT_TRUE(WriteDesktopDump(folder, DesktopDumpExtras{}, &error)) << error;
  win::SurfaceImage written;
  ASSERT_TRUE(win::ReadPngFile(std::string(folder) + "/menu-1.png", &written, &error)) << error;
  // Comparing the pixels read back shows that the dump wrote the same picture that was drawn
  // directly, with nothing lost in the file.
  EXPECT_EQ(written.pixels, expected.pixels);
  EXPECT_EQ(system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
}

// `answered` tells whether the run took an answer from the queue, not whether that answer chose
// anything. So a dismissal and a command that cannot run both count as answered with no chosen
// command, and only an empty queue logs the warning. The closed callback comes once in either
// case.
TEST_F(MenuRunnerTest, AnswersThatChooseNothingDismiss) {
  struct Case {
    const char* what;
    std::optional<MenuAnswer> answer;
    bool answered;
    bool logged;
  };
  const Case cases[] = {
      {"a dismissal", MenuAnswer{.dismiss = true}, true, false},
      {"a command no item has", MenuAnswer{.command_id = 99}, true, false},
      {"a disabled item", MenuAnswer{.command_id = 5}, true, false},
      {"a separator's id", MenuAnswer{.command_id = -1}, true, false},
      {"a submenu item", MenuAnswer{.command_id = 3}, true, false},
      {"no answer at all", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this reset, record 0 below would still be the first case's popup.
    ResetMenuPopups();
    if (c.answer) AddMenuAnswer(*c.answer);
    // The capture has to exist before the run, since the warning is logged during it.
    base::test::LogCapture capture;
    closed_ = 0;
    MakeRunner(kMenuRunContextMenu)->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
    EXPECT_TRUE(delegate_.executed.empty());
    EXPECT_TRUE(sub_delegate_.executed.empty());
    EXPECT_EQ(closed_, 1);
    const MenuPopupRecord record = GetMenuPopupRecords().at(0);
    EXPECT_EQ(record.answered, c.answered);
    EXPECT_FALSE(record.chosen_command.has_value());
    EXPECT_EQ(capture.Contains(base::kLogWarning, "found no answer"), c.logged);
  }
}

// The second answer is there for the second run, which is destroyed before it can take it.
TEST_F(MenuRunnerTest, AnAsynchronousRunAnswersInALaterTask) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  AddMenuAnswer({.command_id = 1});
  AddMenuAnswer({.command_id = 2});
  auto runner = MakeRunner(kMenuRunContextMenu | kMenuRunAsynchronous);
  runner->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
  // Until the loop runs, the menu counts as open: nothing has been executed and nothing closed.
  EXPECT_TRUE(runner->is_running());
  EXPECT_TRUE(delegate_.executed.empty());
  EXPECT_EQ(closed_, 0);
  RunUntilIdle();
  EXPECT_EQ(delegate_.executed, (Executed{{1, 0}}));
  EXPECT_EQ(closed_, 1);

  // A runner destroyed before its answer plays takes nothing and closes nothing.
  runner->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
  // The task posted by the run is still pending here, so it has to find out that its runner is
  // gone. Both counts below stay at 1 from the first run.
  runner.reset();
  RunUntilIdle();
  EXPECT_EQ(delegate_.executed.size(), 1u);
  EXPECT_EQ(closed_, 1);
  // An answer leaves the queue when it is played, not when RunMenuAt is called, so command 2 is
  // still there.
  ASSERT_EQ(GetUnusedMenuAnswers().size(), 1u);
  EXPECT_EQ(GetUnusedMenuAnswers()[0].command_id, 2);
}

// Keys a scenario queued behind a popup reach the windows only once the popup has its answer,
// however many messages the loop reads before the answer's task runs.
TEST_F(MenuRunnerTest, AnAsynchronousRunHoldsTheThreadsInputUntilItsAnswer) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  // A window class name can be registered only once in a process, so the static keeps a repeated
  // run of this test from registering it again and failing.
  static const bool registered = [] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &win::DefWindowProcW;
    window_class.lpszClassName = u"KilnMenuRunnerTestWindow";
    return win::RegisterClassExW(&window_class) != 0;
  }();
  ASSERT_TRUE(registered);
  // A message-only window is enough: it is never shown but still receives posted messages.
  const win::HWND window = win::CreateWindowExW(0, u"KilnMenuRunnerTestWindow", u"", 0, 0, 0, 0, 0,
                                                win::kHwndMessage, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Peeking without removal leaves the key in the queue, so the same posted key can be asked about
  // again after each step.
  const auto key_waiting = [] {
    win::MSG message;
    return win::PeekMessageW(&message, nullptr, win::kWmKeyDown, win::kWmKeyDown,
                             win::kPmNoRemove) != 0;
  };
  // The key is posted before the menu opens, so it is already waiting when the hold begins.
  win::PostMessageW(window, win::kWmKeyDown, 'A', 0);
  AddMenuAnswer({.command_id = 1});
  auto runner = MakeRunner(kMenuRunContextMenu | kMenuRunAsynchronous);
  runner->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
  EXPECT_FALSE(key_waiting());
  RunUntilIdle();
  EXPECT_EQ(delegate_.executed, (Executed{{1, 0}}));
  EXPECT_TRUE(key_waiting());

  // A cancelled run and a destroyed one let the input go as well; a run for the keyboard, which
  // the keys themselves drive, holds nothing.
  runner->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
  EXPECT_FALSE(key_waiting());
  // Cancel ends the hold at once, without a turn of the loop.
  runner->Cancel();
  EXPECT_TRUE(key_waiting());
  runner->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
  runner.reset();
  EXPECT_TRUE(key_waiting());
  runner = MakeRunner(kMenuRunAsynchronous);
  runner->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
  // The menu is already running when it is handed over to the keys, and that alone must free the
  // waiting key.
  runner->RunMenuForKeys(FakeWidget(1), {});
  EXPECT_TRUE(key_waiting());
  runner.reset();
  // Tasks left by the cancelled and destroyed runs are played out while the loop still exists.
  RunUntilIdle();

  win::MSG message;
  // The posted key was only ever peeked at, so the queue is emptied here to keep it from reaching
  // a later test on this thread.
  while (win::PeekMessageW(&message, nullptr, 0, 0, win::kPmRemove)) {
  }
  win::DestroyWindow(window);
}

// In both halves the runner dies while its own RunMenuAt is still on the stack, so the run must
// not touch the runner after calling out.
TEST_F(MenuRunnerTest, TheCommandOrTheClosedCallbackMayDestroyTheRunner) {
  std::unique_ptr<MenuRunner> runner;
  int closed = 0;
  // The command destroys the runner: no closed callback comes after it.
  delegate_.on_execute = [&](int32_t) { runner.reset(); };
  runner = std::make_unique<MenuRunner>(&model_, kMenuRunContextMenu,
                                        base::BindRepeating([](int* count) { ++*count; }, &closed));
  AddMenuAnswer({.command_id = 1});
  runner->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
  EXPECT_EQ(runner, nullptr);
  EXPECT_EQ(closed, 0);

  // The closed callback destroys the runner, as a popup's owner does.
  delegate_.on_execute = nullptr;
  runner = std::make_unique<MenuRunner>(
      &model_, kMenuRunContextMenu,
      base::BindRepeating([](std::unique_ptr<MenuRunner>* owned) { owned->reset(); }, &runner));
  AddMenuAnswer({.dismiss = true});
  runner->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
  EXPECT_EQ(runner, nullptr);
}

// Answers are played in the order the scenario lists them: the first run gets command 2 with flags
// 4, the second the dismissal, and then none are left.
TEST_F(MenuRunnerTest, TheScenarioQueuesTheAnswers) {
  DesktopScenario scenario;
  std::string error;
  ASSERT_TRUE(ReadDesktopScenario(
      "run.json", R"({"menus": [{"command": 2, "eventFlags": 4}, {"dismiss": true}]})", &scenario,
      &error))
      << error;
  ApplyDesktopScenario(scenario);
  ASSERT_EQ(GetUnusedMenuAnswers().size(), 2u);
  MakeRunner(kMenuRunContextMenu)->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
  MakeRunner(kMenuRunContextMenu)->RunMenuAt(FakeWidget(1), nullptr, {}, 0, 1);
  EXPECT_EQ(delegate_.executed, (Executed{{2, 4}}));
  EXPECT_EQ(GetMenuPopupRecords().size(), 2u);
  EXPECT_TRUE(GetUnusedMenuAnswers().empty());

  struct Case {
    const char* text;
    const char* error;
  };
  // The expected text is matched as a part of the message, so some cases give only the piece that
  // matters. The path names the faulty entry by its zero-based place in the list, as in
  // $.menus[0].command.
  const Case cases[] = {
      {R"({"menus": {}})", "run.json: $.menus: must be a list"},
      {R"({"menus": [{}]})", "run.json: $.menus[0]: needs either \"command\" or \"dismiss\": true"},
      {R"({"menus": [{"command": 1, "dismiss": true}]})", "needs either"},
      {R"({"menus": [{"command": 1.5}]})", "run.json: $.menus[0].command: must be a whole number"},
      {R"({"menus": [{"command": 1, "eventFlags": -1}]})", "$.menus[0].eventFlags: must be from"},
      {R"({"menus": [{"command": 1, "label": "x"}]})", "$.menus[0].label: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DesktopScenario refused;
    std::string fault;
    EXPECT_FALSE(ReadDesktopScenario("run.json", c.text, &refused, &fault));
    EXPECT_NE(fault.find(c.error), std::string::npos) << fault;
  }
}

}  // namespace
}  // namespace runtime_base
