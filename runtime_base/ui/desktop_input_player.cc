#include "runtime_base/ui/desktop_input_player.h"

#include <stdio.h>
#include <unistd.h>

#include <mutex>

#include "base/callback/bind.h"
#include "base/tasks/power_events.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/time/time_values.h"
#include "win/desktop/desktop_snapshot.h"
#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/monitors.h"
#include "win/desktop/notification_area_state.h"
#include "win/power_status.h"
#include "win/desktop/system_colors.h"
#include "win/desktop/system_metrics.h"
#include "win/desktop/taskbar_state.h"
#include "win/desktop/tick_clock.h"
#include "win/services/toast_runtime.h"
#include "win/desktop/window_state.h"

namespace runtime_base {
namespace {

// The class of the message-only window whose timers count the timeline's delays on the
// virtual clock.
constexpr char16_t kDelayWindowClass[] = u"KilnScenarioDelays";

// The player the desktop's change hook reaches: its loop and a link to it.
struct Listener {
  std::mutex lock;
  ScenarioInputPlayer* player = nullptr;
  base::RefPtr<base::TaskRunner> runner;
  base::WeakLink<ScenarioInputPlayer> link;
};

Listener& GetListener() {
  static Listener* const listener = new Listener;
  return *listener;
}

// The topmost visible window with the title, or null.
win::HWND VisibleTitledWindow(const std::u16string& title) {
  for (const win::WindowSnapshot& window : win::GetDesktopSnapshot().windows) {
    if (window.title == title && (window.style & win::kWsVisible)) return window.window;
  }
  return nullptr;
}

bool TitledWindowVisible(const std::u16string& title) {
  return VisibleTitledWindow(title) != nullptr;
}

// A supply switch changes what the system reports before the monitor is asked.
void PlayPowerEvent(ScenarioPowerEvent event) {
  switch (event) {
    case ScenarioPowerEvent::kSuspend:
      base::ProcessPowerEvent(base::kPowerEventSuspend);
      return;
    case ScenarioPowerEvent::kResume:
      base::ProcessPowerEvent(base::kPowerEventResume);
      return;
    case ScenarioPowerEvent::kBattery:
    case ScenarioPowerEvent::kMains:
      win::SetDesktopOnBattery(event == ScenarioPowerEvent::kBattery);
      base::ProcessPowerEvent(base::kPowerEventStateChanged);
      return;
  }
}

// A user's action on a notification-area icon. An entry naming an icon the area does not hold is
// a fault of the scenario, found only now: it stops the run as a bad scenario file does.
void PlayNotificationIconEntry(const ScenarioInputEntry& entry) {
  win::HWND window = nullptr;
  if (!win::FindNotificationAreaIcon(*entry.notification_icon, &window)) {
    fprintf(stderr, "kiln: bad desktop scenario: %s.id: no notification-area icon has id %u\n",
            entry.where.c_str(), static_cast<unsigned>(*entry.notification_icon));
    fflush(stderr);
    _exit(1);
  }
  win::PlayNotificationAreaEvent(window, *entry.notification_icon, entry.notification_event);
}

// A user's action on a toast. An entry naming a toast that is not shown is a fault of the
// scenario, found only now: it stops the run as a bad scenario file does.
void PlayToastEntry(const ScenarioInputEntry& entry) {
  bool played = false;
  switch (entry.toast_action) {
    case ScenarioToastAction::kActivate:
      played = win::ActivateToast(*entry.toast);
      break;
    case ScenarioToastAction::kDismiss:
      played = win::DismissToast(*entry.toast);
      break;
    case ScenarioToastAction::kFail:
      played = win::FailToast(*entry.toast);
      break;
  }
  if (played) return;
  fprintf(stderr, "kiln: bad desktop scenario: %s.id: no shown toast has id %d\n",
          entry.where.c_str(), *entry.toast);
  fflush(stderr);
  _exit(1);
}

void Play(const ScenarioInputEntry& entry) {
  if (entry.toast) {
    PlayToastEntry(entry);
    return;
  }
  if (entry.fail_next_toast_notifier) {
    win::FailNextToastNotifier();
    return;
  }
  if (entry.request) {
    DeliverApplicationRequest(*entry.request);
    return;
  }
  if (entry.screen_reader) {
    win::StartScreenReader(*entry.screen_reader);
    return;
  }
  if (entry.power) {
    PlayPowerEvent(*entry.power);
    return;
  }
  if (entry.notification_icon) {
    PlayNotificationIconEntry(entry);
    return;
  }
  if (entry.taskbar_restart) {
    win::RestartTaskbar();
    return;
  }
  if (entry.fail_next_icon_add) {
    win::FailNextNotificationAreaAdd();
    return;
  }
  if (entry.accent_color) {
    win::SetDesktopAccentColor(*entry.accent_color);
    return;
  }
  if (entry.setting_change) {
    if (entry.high_contrast) win::SetHighContrastOn(*entry.high_contrast);
    win::NotifyDesktopSettingChange();
    return;
  }
  if (entry.thumbnail_button) {
    const win::HWND window = entry.when_visible.empty() ? win::GetActiveWindow()
                                                        : VisibleTitledWindow(entry.when_visible);
    if (window != nullptr) win::ClickThumbnailButton(window, *entry.thumbnail_button);
    return;
  }
  if (entry.input) {
    win::InjectedInput input = *entry.input;
    if (input.kind == win::InjectedInput::kMouseButton &&
        entry.button_half == ScenarioButtonHalf::kBoth) {
      // A click: the press, then the release at the same point.
      win::InjectInput(input);
      input.down = false;
    }
    win::InjectInput(input);
    return;
  }
  win::SetDesktopMonitors(entry.monitors);
}

}  // namespace

ScenarioInputPlayer::ScenarioInputPlayer(std::vector<ScenarioInputEntry> entries)
    : entries_(std::move(entries)) {}

ScenarioInputPlayer::~ScenarioInputPlayer() {
  if (delay_window_ != nullptr) win::DestroyWindow(delay_window_);
  Listener& listener = GetListener();
  std::lock_guard<std::mutex> hold(listener.lock);
  if (listener.player != this) return;
  win::SetWindowChangeHook(nullptr);
  listener.player = nullptr;
  listener.runner = nullptr;
  listener.link = base::WeakLink<ScenarioInputPlayer>();
}

void ScenarioInputPlayer::Start() {
  base::RefPtr<base::TaskRunner> runner = base::GetCurrentTaskRunner();
  {
    Listener& listener = GetListener();
    std::lock_guard<std::mutex> hold(listener.lock);
    listener.player = this;
    listener.runner = runner;
    listener.link = weak_links_.GetWeakLink();
    win::SetWindowChangeHook(&ScenarioInputPlayer::HookCalled);
  }
  runner->PostTask(KILN_FROM_HERE,
                   base::BindOnce(&ScenarioInputPlayer::Advance, weak_links_.GetWeakLink()));
}

std::vector<ScenarioInputEntry> ScenarioInputPlayer::Unplayed() const {
  return std::vector<ScenarioInputEntry>(entries_.begin() + static_cast<std::ptrdiff_t>(next_),
                                         entries_.end());
}

void ScenarioInputPlayer::HookCalled() {
  Listener& listener = GetListener();
  std::lock_guard<std::mutex> hold(listener.lock);
  if (listener.runner == nullptr) return;
  listener.runner->PostTask(KILN_FROM_HERE,
                            base::BindOnce(&ScenarioInputPlayer::OnWindowChange, listener.link));
}

void ScenarioInputPlayer::Advance() {
  while (next_ < entries_.size()) {
    const ScenarioInputEntry& entry = entries_[next_];
    if (!entry.when_visible.empty() && !title_seen_) {
      if (!TitledWindowVisible(entry.when_visible)) return;  // the change hook calls again
      title_seen_ = true;
    }
    if (entry.after_ms > 0 && !delay_done_) {
      if (pending_delay_ != 0) return;
      pending_delay_ = ++delays_posted_;
      if (win::IsVirtualClock()) {
        // On the virtual clock the delay is a window timer, counted on the clock the desktop's
        // animations run on.
        if (delay_window_ == nullptr) delay_window_ = MakeDelayWindow(this);
        if (delay_window_ != nullptr &&
            win::SetTimer(delay_window_, static_cast<win::UINT_PTR>(pending_delay_),
                          static_cast<win::UINT>(entry.after_ms), nullptr) != 0) {
          return;
        }
      }
      base::GetCurrentTaskRunner()->PostTaskAfter(
          KILN_FROM_HERE,
          base::BindOnce(&ScenarioInputPlayer::OnDelayElapsed, weak_links_.GetWeakLink(),
                         pending_delay_),
          base::Duration::FromMilliseconds(entry.after_ms));
      return;
    }
    // Note: the entry counts as played before it plays, so that a window change it causes
    // (a click that shows a window) is judged against the next entry.
    ++next_;
    title_seen_ = false;
    delay_done_ = false;
    Play(entry);
  }
}

void ScenarioInputPlayer::OnWindowChange() { Advance(); }

win::LRESULT ScenarioInputPlayer::DelayWindowProc(win::HWND window, win::UINT message,
                                                  win::WPARAM wparam, win::LPARAM lparam) {
  if (message != win::kWmTimer) return win::DefWindowProcW(window, message, wparam, lparam);
  win::KillTimer(window, wparam);
  auto* player =
      reinterpret_cast<ScenarioInputPlayer*>(win::GetWindowLongPtrW(window, win::kGwlpUserData));
  if (player != nullptr) player->OnDelayElapsed(static_cast<std::uint64_t>(wparam));
  return 0;
}

win::HWND ScenarioInputPlayer::MakeDelayWindow(ScenarioInputPlayer* player) {
  static const bool registered = [] {
    win::WNDCLASSEXW delay_class = {};
    delay_class.cbSize = sizeof(delay_class);
    delay_class.lpfnWndProc = &ScenarioInputPlayer::DelayWindowProc;
    delay_class.lpszClassName = kDelayWindowClass;
    return win::RegisterClassExW(&delay_class) != 0;
  }();
  if (!registered) return nullptr;
  win::HWND window = win::CreateWindowExW(0, kDelayWindowClass, u"", 0, 0, 0, 0, 0,
                                          win::kHwndMessage, nullptr, nullptr, nullptr);
  if (window != nullptr) {
    win::SetWindowLongPtrW(window, win::kGwlpUserData, reinterpret_cast<win::LONG_PTR>(player));
  }
  return window;
}

void ScenarioInputPlayer::OnDelayElapsed(std::uint64_t delay_id) {
  if (delay_id != pending_delay_) return;
  pending_delay_ = 0;
  delay_done_ = true;
  Advance();
}

}  // namespace runtime_base
