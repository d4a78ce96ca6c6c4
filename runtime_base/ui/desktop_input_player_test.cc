#include "runtime_base/ui/desktop_input_player.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/tasks/task_loop.h"
#include "win/desktop/input.h"
#include "win/desktop/monitors.h"
#include "win/desktop/test/plain_window_procedure.h"
#include "win/desktop/window_state.h"
#include "win/shell/taskbar_list.h"

namespace runtime_base {
namespace {

struct Heard {
  int hook_kind;
  win::WPARAM message;
  bool window_visible;
};
std::vector<Heard>* heard = nullptr;
win::HWND watched = nullptr;
base::LoopRun* running = nullptr;

win::LRESULT MouseHook(int, win::WPARAM message, win::LPARAM) {
  heard->push_back({win::kWhMouseLl, message, win::IsWindowVisible(watched) != 0});
  return 1;  // swallowed: nothing reaches the window
}

win::LRESULT KeyHook(int, win::WPARAM message, win::LPARAM data) {
  const auto* key = reinterpret_cast<const win::KBDLLHOOKSTRUCT*>(data);
  heard->push_back({win::kWhKeyboardLl, message, win::IsWindowVisible(watched) != 0});
  if (key->vkCode == 'A') running->Quit();
  return 1;
}

using win::PlainProcedure;

ScenarioInputEntry Entry(const std::u16string& when_visible, int after_ms,
                         win::InjectedInput::Kind kind, win::UINT key) {
  ScenarioInputEntry entry;
  entry.when_visible = when_visible;
  entry.after_ms = after_ms;
  win::InjectedInput input;
  input.kind = kind;
  input.key = key;
  input.point = {50, 60};
  entry.input = input;
  return entry;
}

// The timeline waits for a window another thread retitles, plays a click, a delayed key and a
// hot-plug in order, and holds back an entry whose window never shows.
TEST(ScenarioInputPlayerTest, EntriesPlayInOrderWhenTheirConditionsHold) {
  win::WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &PlainProcedure;
  window_class.lpszClassName = u"KilnInputPlayerTestClass";
  const win::ATOM atom = win::RegisterClassExW(&window_class);
  ASSERT_NE(atom, 0);
  std::vector<Heard> seen;
  heard = &seen;
  win::HHOOK mouse = win::SetWindowsHookExW(win::kWhMouseLl, &MouseHook, nullptr, 0);
  win::HHOOK keys = win::SetWindowsHookExW(win::kWhKeyboardLl, &KeyHook, nullptr, 0);

  std::vector<ScenarioInputEntry> timeline;
  timeline.push_back(Entry(u"Player Main", 0, win::InjectedInput::kMouseButton, win::kVkLButton));
  timeline.push_back(Entry(u"", 5, win::InjectedInput::kKey, 'A'));
  ScenarioInputEntry hot_plug;
  // The scale stays, so no WM_DPICHANGED is sent to the window of a thread that is not pumping.
  hot_plug.monitors = {win::MonitorDescription{{0, 0, 800, 600}, {0, 0, 800, 560}}};
  timeline.push_back(hot_plug);
  timeline.push_back(Entry(u"Never", 0, win::InjectedInput::kKey, 'B'));

  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  base::LoopRun run;
  running = &run;
  ScenarioInputPlayer player(std::move(timeline));
  player.Start();

  // The window's thread makes it visible under another title, then retitles it once the test
  // lets it; it keeps the window until the test is done.
  std::mutex lock;
  std::condition_variable changed;
  bool made = false;
  bool retitle = false;
  bool done = false;
  std::thread owner([&] {
    win::HWND window =
        win::CreateWindowExW(0, win::MakeIntAtom(atom), u"Other", win::kWsPopup | win::kWsVisible,
                             0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    std::unique_lock<std::mutex> hold(lock);
    watched = window;
    made = true;
    changed.notify_all();
    changed.wait(hold, [&] { return retitle; });
    hold.unlock();
    win::SetWindowTextW(window, u"Player Main");
    hold.lock();
    changed.wait(hold, [&] { return done; });
    hold.unlock();
    win::DestroyWindow(window);
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return made; });
  }
  // Nothing plays while the title differs: the first task of the loop finds no window.
  loop.task_runner()->PostTask(KILN_FROM_HERE, base::BindOnce([&] {
                                 EXPECT_EQ(player.played(), 0u);
                                 EXPECT_TRUE(seen.empty());
                                 std::lock_guard<std::mutex> hold(lock);
                                 retitle = true;
                                 changed.notify_all();
                               }));
  run.Run();

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].message, win::kWmLButtonDown);
  EXPECT_EQ(seen[1].message, win::kWmLButtonUp);
  EXPECT_EQ(seen[2].message, win::kWmKeyDown);
  for (const Heard& one : seen) EXPECT_TRUE(one.window_visible);
  EXPECT_EQ(player.played(), 3u);
  const std::vector<win::MonitorDescription> monitors = win::GetDesktopMonitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].work_area, (win::RECT{0, 0, 800, 560}));
  const std::vector<ScenarioInputEntry> unplayed = player.Unplayed();
  ASSERT_EQ(unplayed.size(), 1u);
  EXPECT_EQ(unplayed[0].when_visible, u"Never");

  {
    std::lock_guard<std::mutex> hold(lock);
    done = true;
    changed.notify_all();
  }
  owner.join();
  win::UnhookWindowsHookEx(mouse);
  win::UnhookWindowsHookEx(keys);
  win::UnregisterClassW(win::MakeIntAtom(atom), nullptr);
  win::SetDesktopMonitors(win::DefaultMonitors());
  heard = nullptr;
  running = nullptr;
  watched = nullptr;
}

std::vector<win::WPARAM>* commands = nullptr;

win::LRESULT CommandProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                              win::LPARAM lparam) {
  if (message == win::kWmCommand) {
    commands->push_back(wparam);
    running->Quit();
    return 0;
  }
  return win::DefWindowProcW(window, message, wparam, lparam);
}

// A thumbnail entry clicks the button of the titled window; a hidden button takes no click.
TEST(ScenarioInputPlayerTest, ThumbnailEntriesClickTaskbarButtons) {
  win::WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &CommandProcedure;
  window_class.lpszClassName = u"KilnInputPlayerThumbnailClass";
  ASSERT_NE(win::RegisterClassExW(&window_class), 0);
  win::HWND window = win::CreateWindowExW(0, u"KilnInputPlayerThumbnailClass", u"Thumb Main",
                                          win::kWsPopup | win::kWsVisible, 0, 0, 100, 100, nullptr,
                                          nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  win::ITaskbarList3* taskbar = nullptr;
  ASSERT_EQ(win::CoCreateInstance(win::kClsidTaskbarList, nullptr, win::kClsctxInprocServer,
                                  win::kIidITaskbarList3, reinterpret_cast<void**>(&taskbar)),
            win::kSOk);
  ASSERT_EQ(taskbar->HrInit(), win::kSOk);
  win::THUMBBUTTON buttons[2] = {};
  buttons[0].iId = 40001;
  buttons[0].dwMask = win::kThbFlags;
  buttons[1].iId = 40002;
  buttons[1].dwMask = win::kThbFlags;
  buttons[1].dwFlags = win::kThbfHidden;
  ASSERT_EQ(taskbar->ThumbBarAddButtons(window, 2, buttons), win::kSOk);
  taskbar->Release();

  std::vector<ScenarioInputEntry> timeline(2);
  timeline[0].when_visible = u"Thumb Main";
  timeline[0].thumbnail_button = 40002;
  timeline[1].thumbnail_button = 40001;
  timeline[1].when_visible = u"Thumb Main";
  std::vector<win::WPARAM> seen;
  commands = &seen;
  base::TaskLoop loop(base::TaskLoop::kTypeUi);
  base::LoopRun run;
  running = &run;
  ScenarioInputPlayer player(std::move(timeline));
  player.Start();
  run.Run();

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (win::WPARAM{0x1800} << 16) | 40001);
  EXPECT_EQ(player.played(), 2u);
  win::DestroyWindow(window);
  win::UnregisterClassW(u"KilnInputPlayerThumbnailClass", nullptr);
  commands = nullptr;
  running = nullptr;
}

}  // namespace
}  // namespace runtime_base
