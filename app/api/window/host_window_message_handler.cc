/*
 * Watches a window's native messages to keep its show state and restore bounds current, and to
 * pass events on to the window's notifications. HandleWindowMessage is the entry point: it reports
 * the message, then routes it to a private step that reads or changes the window through the
 * delegate. Size messages drive the show state, and that state decides whether a move counts
 * towards the restore bounds. Mouse-move forwarding runs apart from this, through a hook and a
 * handler set shared by the process. SetMouseMoveForwarding keeps the two in step, and the hook
 * procedure walks the set on each pointer move.
 */
#include "app/api/window/host_window_message_handler.h"

#include <array>

#include "app/host/application_object.h"
#include "app/host/window_base.h"
#include "runtime_base/ui/assistive_support_state.h"
#include "win/desktop/assistive_clients.h"
#include "win/desktop/client_coordinates.h"
#include "win/desktop/system_metrics.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_subclass.h"

namespace app {
namespace {

// The names of application commands 1 to 53, in command order.
constexpr std::array<std::string_view, HostWindowMessageHandler::kLastAppCommand> kAppCommandNames =
    {
        "browser-backward",
        "browser-forward",
        "browser-refresh",
        "browser-stop",
        "browser-search",
        "browser-favorites",
        "browser-home",
        "volume-mute",
        "volume-down",
        "volume-up",
        "media-next-track",
        "media-previous-track",
        "media-stop",
        "media-play-pause",
        "launch-mail",
        "launch-media-select",
        "launch-first-app",
        "launch-second-app",
        "bass-down",
        "bass-boost",
        "bass-up",
        "treble-down",
        "treble-up",
        "microphone-volume-mute",
        "microphone-volume-down",
        "microphone-volume-up",
        "help",
        "find",
        "new",
        "open",
        "close",
        "save",
        "print",
        "undo",
        "redo",
        "copy",
        "cut",
        "paste",
        "reply-to-mail",
        "forward-mail",
        "send-mail",
        "spell-check",
        "dictate-or-command-control-toggle",
        "microphone-on-off-toggle",
        "correction-list",
        "media-play",
        "media-pause",
        "media-record",
        "media-fast-forward",
        "media-rewind",
        "media-channel-up",
        "media-channel-down",
        "delete",
};

// The process's forwarding windows and the hook that feeds them; one thread uses them.
HostWindowMessageHandler::ForwardingWindowSet& ForwardingWindows() {
  // Allocated once and never freed, so a handler destroyed during process exit can still take
  // itself out of the set.
  static auto* windows = new HostWindowMessageHandler::ForwardingWindowSet();
  return *windows;
}

win::HHOOK g_forwarding_hook = nullptr;

uint32_t LowWord(uint64_t value) { return static_cast<uint32_t>(value & 0xFFFF); }
// The shift drops the low 16 bits first: 0x18000005 gives 0x1800 here and 5 from LowWord.
uint32_t HighWord(uint64_t value) { return static_cast<uint32_t>((value >> 16) & 0xFFFF); }

}  // namespace

// These reports call straight through without a null check, so the window given to the constructor
// must be non-null and outlive this object.
void WindowBaseMessageReports::ReportWindowMessage(uint32_t message, uint64_t wparam,
                                                   uint64_t lparam) {
  report_window_->NotifyWindowMessage(message, wparam, lparam);
}
void WindowBaseMessageReports::ReportMaximized() { report_window_->NotifyMaximize(); }
void WindowBaseMessageReports::ReportMinimized() { report_window_->NotifyMinimize(); }
void WindowBaseMessageReports::ReportRestored() { report_window_->NotifyRestore(); }
void WindowBaseMessageReports::ReportUnmaximized() { report_window_->NotifyUnmaximize(); }
void WindowBaseMessageReports::ReportEnteredFullScreen() {
  report_window_->NotifyEnterFullScreen();
}
void WindowBaseMessageReports::ReportLogoff() { report_window_->NotifySessionEnd(); }
void WindowBaseMessageReports::ReportAppCommand(const std::string& name) {
  report_window_->NotifyAppCommand(name);
}

// Only stores the delegate and calls nothing on it, so an owner may pass itself while it is still
// being constructed.
HostWindowMessageHandler::HostWindowMessageHandler(HostWindowMessageDelegate* delegate,
                                                   HostShowState initial_state)
    : delegate_(delegate), show_state_(initial_state) {}

// The hook and the subclass both hold raw pointers to this handler, so they must let go of it
// before its memory does. The disabling path uses the remembered window and does not call the
// delegate.
HostWindowMessageHandler::~HostWindowMessageHandler() { SetMouseMoveForwarding(false); }

bool HostWindowMessageHandler::HandleWindowMessage(win::UINT message, win::WPARAM wparam,
                                                   win::LPARAM lparam) {
  // The report comes before the switch, so observers hear of a message while the show state and
  // bounds still have their old values.
  delegate_->ReportWindowMessage(message, static_cast<uint64_t>(wparam),
                                 static_cast<uint64_t>(lparam));
  switch (message) {
    case win::kWmKeyDown:
    case win::kWmKeyUp:
    case win::kWmChar:
    case win::kWmSysKeyDown:
    case win::kWmSysKeyUp:
    case win::kWmSysChar:
      // The window's answer is passed back unchanged, so a key message it takes stops here, as a
      // handled thumbnail click does.
      return delegate_->HandleKeyMessage(message, static_cast<uint64_t>(wparam));
    case win::kWmMove:
      OnMove();
      break;
    case win::kWmSize:
      HandleSizeMessage(wparam);
      // Must follow HandleSizeMessage, whose maximize case still needs the old before-move bounds
      // and the move flag. Afterwards the next run of moves starts from the bounds settled here.
      last_normal_bounds_before_move_ = last_normal_bounds_;
      consecutive_moves_ = false;
      break;
    case kEndSessionMessage:
      if (wparam != 0) delegate_->ReportLogoff();
      break;
    case win::kWmGetObject:
      OnAccessibilityObjectRequested(lparam);
      break;
    case kCommandMessage:
      if (HighWord(wparam) == kThumbnailButtonClicked) {
        return delegate_->HandleThumbnailButtonClick(static_cast<int32_t>(LowWord(wparam)));
      }
      break;
    case kParentNotifyMessage:
      if (LowWord(wparam) == win::kWmCreate) {
        // A later child replaces an earlier one, so this is the child created last.
        child_window_handle_ = reinterpret_cast<win::HWND>(lparam);
      }
      break;
    case kMovingMessage:
      if (!delegate_->IsMovable()) KeepWindowInPlace(lparam);
      break;
    default:
      break;
  }
  return false;
}

void HostWindowMessageHandler::OnMove() {
  // The position of a minimized, maximized or full-screen window is not one to restore to, so it
  // must not enter the normal bounds.
  if (show_state_ != HostShowState::kNormal) return;
  // The normal bounds trail one move behind. From A, a move to B only makes B the candidate; a
  // further move to C makes B the normal bounds and C the candidate. If a maximize follows,
  // HandleSizeMessage goes back to A.
  if (consecutive_moves_) last_normal_bounds_ = move_candidate_bounds_;
  move_candidate_bounds_ = delegate_->GetCurrentBounds();
  consecutive_moves_ = true;
}

void HostWindowMessageHandler::HandleSizeMessage(win::WPARAM kind) {
  switch (kind) {
    case win::kSizeMaximized:
      show_state_ = HostShowState::kMaximized;
      // A move that led into the maximize leaves the normal bounds as they were before it.
      if (consecutive_moves_) last_normal_bounds_ = last_normal_bounds_before_move_;
      delegate_->ReportMaximized();
      return;
    case win::kSizeMinimized:
      show_state_ = HostShowState::kMinimized;
      delegate_->ReportMinimized();
      return;
    case win::kSizeRestored:
      break;
    default:
      return;
  }
  // A restored size means different things depending on the state before it, so the old state
  // picks the transition. In the normal state it is a plain resize, which ends with both sets of
  // bounds equal.
  switch (show_state_) {
    case HostShowState::kNormal:
      last_normal_bounds_ = delegate_->GetCurrentBounds();
      last_normal_bounds_before_move_ = last_normal_bounds_;
      return;
    case HostShowState::kMinimized:
      // A window minimized from full screen comes back to full screen, so the normal bounds are
      // not applied to it.
      if (delegate_->IsFullScreen()) {
        show_state_ = HostShowState::kFullScreen;
        delegate_->ReportEnteredFullScreen();
        return;
      }
      // Set before the bounds change, so that a size or move message arriving during that call is
      // already treated as one of a normal window.
      show_state_ = HostShowState::kNormal;
      delegate_->SetBoundsWithoutAnimation(last_normal_bounds_);
      delegate_->ReportRestored();
      return;
    case HostShowState::kMaximized:
      show_state_ = HostShowState::kNormal;
      delegate_->ReportUnmaximized();
      return;
    case HostShowState::kFullScreen:
      // A restored size does not end full screen; the owner does that through set_show_state.
      return;
  }
}

void HostWindowMessageHandler::OnAccessibilityObjectRequested(win::LPARAM object_id) {
  // Only a screen reader asks for the client area's object; one detection is enough.
  if (assistive_technology_detected_ || static_cast<int32_t>(object_id) != win::kObjidClient) {
    return;
  }
  win::BOOL screen_reader = 0;
  // When a check fails the detected flag stays false, so a later request tries again.
  if (!win::SystemParametersInfoW(win::kSpiGetScreenReader, 0, &screen_reader, 0) ||
      screen_reader == 0 || !win::IsAssistiveClientListening()) {
    return;
  }
  assistive_technology_detected_ = true;
  runtime_base::AssistiveSupportState* state = runtime_base::AssistiveSupportState::Get();
  // Support the application switched on already stays as it is, unannounced.
  if (state->IsChosen() && state->IsEnabled()) return;
  state->SetEnabled(true);
  if (ApplicationObject* application = ApplicationObject::Current()) {
    application->NotifyAccessibilitySupportChanged();
  }
}

void HostWindowMessageHandler::KeepWindowInPlace(win::LPARAM proposed_rect) {
  const win::HWND window = delegate_->GetWindowHandle();
  auto* proposed = reinterpret_cast<win::RECT*>(proposed_rect);
  if (window == nullptr || proposed == nullptr) return;
  win::RECT current = {};
  // Windows reads the rectangle back after the message, so overwriting it cancels this step of the
  // drag. If the current rectangle can't be read, the proposal stands.
  if (win::GetWindowRect(window, &current)) *proposed = current;
}

bool HostWindowMessageHandler::OnAppCommand(int32_t command) {
  delegate_->ReportAppCommand(std::string(AppCommandName(command)));
  return false;
}

std::string_view HostWindowMessageHandler::AppCommandName(int32_t command) {
  // Commands count from 1 and the table from 0: 1 gives "browser-backward" and 53 gives "delete",
  // while 0 and 54 are unknown. The returned view points at static text and stays valid.
  if (command < 1 || command > kLastAppCommand) return kUnknownAppCommand;
  return kAppCommandNames[static_cast<size_t>(command - 1)];
}

void HostWindowMessageHandler::SetMouseMoveForwarding(bool enable) {
  ForwardingWindowSet& windows = ForwardingWindows();
  // Asking for the state already in force does nothing. The window handle is therefore read only
  // on the change to enabled; a handler enabled without a window must be switched off and on again
  // to pick one up.
  if (enable && !forwarding_mouse_moves_) {
    forwarding_mouse_moves_ = true;
    windows.insert(this);
    forwarding_window_ = delegate_->GetWindowHandle();
    if (forwarding_window_ != nullptr) {
      win::SetWindowSubclass(forwarding_window_, &ForwardingSubclassProc, kForwardingSubclassId,
                             reinterpret_cast<win::DWORD_PTR>(this));
    }
    // The first forwarding window installs the hook and later ones share it. If installing fails
    // the handle stays null, and the next handler to enable forwarding tries again.
    if (g_forwarding_hook == nullptr) {
      g_forwarding_hook =
          win::SetWindowsHookExW(win::kWhMouseLl, &ForwardingMouseHookProc, nullptr, 0);
    }
    return;
  }
  if (!enable && forwarding_mouse_moves_) {
    forwarding_mouse_moves_ = false;
    windows.erase(this);
    // Uses the remembered handle, as the delegate may by now return another window or none.
    if (forwarding_window_ != nullptr) {
      win::RemoveWindowSubclass(forwarding_window_, &ForwardingSubclassProc, kForwardingSubclassId);
      forwarding_window_ = nullptr;
    }
    if (windows.empty() && g_forwarding_hook != nullptr) {
      win::UnhookWindowsHookEx(g_forwarding_hook);
      g_forwarding_hook = nullptr;
    }
  }
}

const HostWindowMessageHandler::ForwardingWindowSet&
HostWindowMessageHandler::forwarding_windows() {
  return ForwardingWindows();
}

win::HHOOK HostWindowMessageHandler::forwarding_hook() { return g_forwarding_hook; }

win::LRESULT HostWindowMessageHandler::ForwardingSubclassProc(win::HWND window, win::UINT message,
                                                              win::WPARAM wparam,
                                                              win::LPARAM lparam, win::UINT_PTR,
                                                              win::DWORD_PTR data) {
  const auto* handler = reinterpret_cast<const HostWindowMessageHandler*>(data);
  // Returning without DefSubclassProc keeps the message from the window's own procedure;
  // everything else passes through.
  if (message == kMouseLeaveMessage && handler != nullptr && handler->forwarding_mouse_moves_) {
    return 0;
  }
  return win::DefSubclassProc(window, message, wparam, lparam);
}

win::LRESULT HostWindowMessageHandler::ForwardingMouseHookProc(int code, win::WPARAM wparam,
                                                               win::LPARAM lparam) {
  const auto* record = reinterpret_cast<const win::MSLLHOOKSTRUCT*>(lparam);
  // A negative code must go to the next hook untouched.
  if (code >= 0 && wparam == win::kWmMouseMove && record != nullptr) {
    for (const HostWindowMessageHandler* handler : ForwardingWindows()) {
      const win::HWND window = handler->forwarding_window_;
      win::RECT client = {};
      if (window == nullptr || !win::GetClientRect(window, &client)) continue;
      win::POINT point = record->pt;
      // The hook gives screen coordinates, while the client rectangle starts at 0,0, so the point
      // is converted first. PtInRect leaves out the right and bottom edges.
      if (!win::ScreenToClient(window, &point) || !win::PtInRect(&client, point)) continue;
      // Packs x into the low word and y into the high word, as a mouse message carries them:
      // 300,200 becomes 0x00C8012C.
      const uint32_t packed = (static_cast<uint32_t>(point.x) & 0xFFFF) |
                              ((static_cast<uint32_t>(point.y) & 0xFFFF) << 16);
      // Posting returns at once, so no window procedure runs inside the hook or changes the set
      // during the loop.
      win::PostMessageW(window, win::kWmMouseMove, 0, static_cast<win::LPARAM>(packed));
    }
  }
  return win::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace app
