// Plays a desktop scenario's input timeline (runtime_base/ui/desktop_scenario.h) on the thread
// whose task loop runs it, normally the user-interface thread.
//
//   runtime_base::ScenarioInputPlayer player(scenario.input);
//   player.Start();            // on the main thread, with its task loop current
//   ...the loop runs; entries play as their conditions hold...
//   player.Unplayed();         // at quit: the entries that never played
//
// Entries play one at a time, in order. An entry with a window title waits until a top-level
// window with exactly that title is visible (checked at once, then whenever a window is shown,
// hidden or retitled: the desktop's change hook posts a check to the player's loop); an entry's
// "after" delay then runs from the moment the previous entry played (or the title was seen). An
// input entry is injected (win/desktop/input.h), a hot-plug entry replaces the monitors, a request entry
// goes to the application (runtime_base/ui/application_requests.h), a thumbnail entry clicks a
// taskbar thumbnail button (win/desktop/taskbar_state.h). An entry
// waiting for a title that never shows holds back every later one.
//
// One player listens to the desktop at a time (the latest started). Create, start, query and
// destroy it on its loop's thread; the change hook may fire on any thread.

#ifndef RUNTIME_BASE_UI_DESKTOP_INPUT_PLAYER_H_
#define RUNTIME_BASE_UI_DESKTOP_INPUT_PLAYER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/memory/weak_link.h"
#include "runtime_base/ui/desktop_scenario.h"

namespace runtime_base {

class ScenarioInputPlayer {
 public:
  explicit ScenarioInputPlayer(std::vector<ScenarioInputEntry> entries);
  ScenarioInputPlayer(const ScenarioInputPlayer&) = delete;
  ScenarioInputPlayer& operator=(const ScenarioInputPlayer&) = delete;
  // Stops listening; entries not played stay unplayed.
  ~ScenarioInputPlayer();

  // Begins playing in a task of the calling thread's loop (which must be current).
  void Start();

  // How many entries have played (the first of them in timeline order), and the rest in order.
  std::size_t played() const { return next_; }
  std::vector<ScenarioInputEntry> Unplayed() const;

 private:
  // Plays every entry whose condition holds, stopping at the first that must wait.
  void Advance();
  void OnWindowChange();
  void OnDelayElapsed(std::uint64_t delay_id);
  static void HookCalled();
  static win::LRESULT DelayWindowProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                                      win::LPARAM lparam);
  static win::HWND MakeDelayWindow(ScenarioInputPlayer* player);

  const std::vector<ScenarioInputEntry> entries_;
  std::size_t next_ = 0;
  // For the entry at `next_`: its window title has been seen visible; its delay has elapsed.
  bool title_seen_ = false;
  bool delay_done_ = false;
  // The delay in flight; a change hook never doubles it.
  std::uint64_t pending_delay_ = 0;
  std::uint64_t delays_posted_ = 0;
  // On the virtual clock: the window whose timers count the delays (null until the first).
  win::HWND delay_window_ = nullptr;
  base::WeakLinkIssuerFor<ScenarioInputPlayer> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_DESKTOP_INPUT_PLAYER_H_
