// HostWindowMessageHandler: the part of a host window that sees every native message of the
// window before the widget does. It keeps the window's show state and the bounds to return to
// when the window is restored, answers the few system messages a host window cares about, turns
// state changes into the window's notifications, names application commands, and forwards mouse
// moves to windows that ignore the mouse.
//
//   class MyWindow : public app::HostWindowMessageDelegate { ...reads and reports... };
//   app::HostWindowMessageHandler handler(&my_window);
//   // from the native host's message pre-handler:
//   if (handler.HandleWindowMessage(message, wparam, lparam)) return 0;
//   handler.SetMouseMoveForwarding(true);   // pointer moves reach the window while it ignores
//                                           // the mouse
//
// The handler reads the window and reports to it through HostWindowMessageDelegate, which must
// outlive it. Messages:
//   WM_MOVE (normal state only): the previous move's bounds become the normal bounds, and the
//     current bounds are kept as the next candidate; a move sequence that ends in a maximize
//     therefore leaves the bounds from before the moves as the normal bounds.
//   WM_SIZE: HandleSizeMessage (show state transitions and their reports), then the normal bounds
//     are copied as the "before move" bounds and the move sequence ends.
//   WM_ENDSESSION with a non-zero wparam: the log-off report.
//   WM_GETOBJECT for the client area (-4), until the first detection: when the desktop reports a
//     screen reader and an assistive client is listening, the window marks it detected, switches
//     assistive support on (unless the application already has it on) and tells the application
//     object's observers.
//   WM_COMMAND from a thumbnail toolbar button (high word 0x1800): the delegate's button handler;
//     the only message that can be answered as handled.
//   WM_PARENTNOTIFY of a child's creation: the child's handle is kept.
//   WM_MOVING of a window that may not move: the proposed rectangle becomes the current one.
// Every message goes first to the delegate's message report (the window observers' hook).
//
// Mouse-move forwarding: a process-wide set of forwarding handlers (ForwardingWindowSet) and one
// low-level mouse hook that exists exactly while the set is non-empty. The hook posts WM_MOUSEMOVE
// (client coordinates, no key state) to every forwarding window whose client area holds the
// pointer; a subclass on each forwarding window swallows WM_MOUSELEAVE so the page never sees the
// pointer leave. The handler remembers the window it subclassed and stops forwarding when it is
// destroyed.
//
// Threads: the window's thread only; the hook runs on the thread that installed it, so the set
// has no lock. All forwarding windows must belong to one thread.

#ifndef APP_API_WINDOW_HOST_WINDOW_MESSAGE_HANDLER_H_
#define APP_API_WINDOW_HOST_WINDOW_MESSAGE_HANDLER_H_

#include <stdint.h>

#include <set>
#include <string>
#include <string_view>

#include "app/host/window_geometry.h"
#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/window.h"

namespace app {

class WindowBase;

// The window's last state as its size messages told it.
enum class HostShowState : int32_t {
  kNormal = 1,
  kMinimized = 2,
  kMaximized = 3,
  kFullScreen = 5,
};

// What the handler reads from its window and what it reports to it.
class HostWindowMessageDelegate {
 public:
  // The window's current bounds, as the window's own bounds query gives them.
  virtual WindowRect GetCurrentBounds() const = 0;
  virtual bool IsFullScreen() const = 0;
  // Sets the window's bounds at once (no animation).
  virtual void SetBoundsWithoutAnimation(const WindowRect& bounds) = 0;
  // The native window; null when it has none (then nothing native is touched).
  virtual win::HWND GetWindowHandle() const = 0;
  virtual bool IsMovable() const = 0;
  // A thumbnail toolbar button was clicked; true when the click was handled.
  virtual bool HandleThumbnailButtonClick(int32_t button_id) = 0;

  // A key message (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP or a character message),
  // after it was reported; true when the window took it, so that nothing else handles it.
  virtual bool HandleKeyMessage(uint32_t message, uint64_t wparam) { return false; }

  // Reports.
  virtual void ReportWindowMessage(uint32_t message, uint64_t wparam, uint64_t lparam) = 0;
  virtual void ReportMaximized() = 0;
  virtual void ReportMinimized() = 0;
  virtual void ReportRestored() = 0;
  virtual void ReportUnmaximized() = 0;
  virtual void ReportEnteredFullScreen() = 0;
  virtual void ReportLogoff() = 0;
  virtual void ReportAppCommand(const std::string& name) = 0;

 protected:
  virtual ~HostWindowMessageDelegate() = default;
};

// The reports as the window core's notifications of `window` (its observers hear them); a window
// derives from this and supplies the reads.
class WindowBaseMessageReports : public HostWindowMessageDelegate {
 public:
  explicit WindowBaseMessageReports(WindowBase* window) : report_window_(window) {}

  void ReportWindowMessage(uint32_t message, uint64_t wparam, uint64_t lparam) override;
  void ReportMaximized() override;
  void ReportMinimized() override;
  void ReportRestored() override;
  void ReportUnmaximized() override;
  void ReportEnteredFullScreen() override;
  void ReportLogoff() override;
  void ReportAppCommand(const std::string& name) override;

 protected:
  ~WindowBaseMessageReports() override = default;

 private:
  WindowBase* report_window_;
};

class HostWindowMessageHandler {
 public:
  // Message numbers the handler acts on (beside WM_MOVE and WM_SIZE of win/desktop/window_state.h).
  static constexpr win::UINT kEndSessionMessage = 0x0016;    // WM_ENDSESSION
  static constexpr win::UINT kCommandMessage = 0x0111;       // WM_COMMAND
  static constexpr win::UINT kParentNotifyMessage = 0x0210;  // WM_PARENTNOTIFY
  static constexpr win::UINT kMovingMessage = 0x0216;        // WM_MOVING
  static constexpr win::UINT kMouseLeaveMessage = 0x02A3;    // WM_MOUSELEAVE
  // The high word of a thumbnail toolbar button's WM_COMMAND (THBN_CLICKED).
  static constexpr uint32_t kThumbnailButtonClicked = 0x1800;
  // The subclass id of the forwarding subclass.
  static constexpr win::UINT_PTR kForwardingSubclassId = 1;
  // Application commands 1..kLastAppCommand have names of their own.
  static constexpr int32_t kLastAppCommand = 53;
  // The name of every other command.
  static constexpr char kUnknownAppCommand[] = "unknown";

  // `delegate` must outlive the handler. The show state starts at `initial_state` (full screen
  // for a window created full screen).
  explicit HostWindowMessageHandler(HostWindowMessageDelegate* delegate,
                                    HostShowState initial_state = HostShowState::kNormal);
  HostWindowMessageHandler(const HostWindowMessageHandler&) = delete;
  HostWindowMessageHandler& operator=(const HostWindowMessageHandler&) = delete;
  // Stops forwarding mouse moves.
  ~HostWindowMessageHandler();

  // Called with every message of the window before its own processing; true: handled, nothing
  // else may process it (only a thumbnail button's command can be).
  bool HandleWindowMessage(win::UINT message, win::WPARAM wparam, win::LPARAM lparam);
  // The WM_SIZE part: `kind` is its wparam (restored 0, minimized 1, maximized 2).
  void HandleSizeMessage(win::WPARAM kind);
  // Reports one application command by name; false, so the default handling continues.
  bool OnAppCommand(int32_t command);
  // The event name of an application command (lower-case words joined by hyphens); command 53's
  // is the key name the accelerator parser reads as Delete.
  static std::string_view AppCommandName(int32_t command);

  // Adds the window to, or takes it out of, the forwarding set.
  void SetMouseMoveForwarding(bool enable);
  bool forwarding_mouse_moves() const { return forwarding_mouse_moves_; }

  // The forwarding set, in set order; the hook (null while no window forwards).
  using ForwardingWindowSet = std::set<HostWindowMessageHandler*>;
  static const ForwardingWindowSet& forwarding_windows();
  static win::HHOOK forwarding_hook();
  static win::LRESULT ForwardingSubclassProc(win::HWND window, win::UINT message,
                                             win::WPARAM wparam, win::LPARAM lparam,
                                             win::UINT_PTR id, win::DWORD_PTR data);
  static win::LRESULT ForwardingMouseHookProc(int code, win::WPARAM wparam, win::LPARAM lparam);

  // State.
  HostShowState show_state() const { return show_state_; }
  void set_show_state(HostShowState state) { show_state_ = state; }
  const WindowRect& last_normal_bounds() const { return last_normal_bounds_; }
  void set_last_normal_bounds(const WindowRect& bounds) { last_normal_bounds_ = bounds; }
  const WindowRect& last_normal_bounds_before_move() const {
    return last_normal_bounds_before_move_;
  }
  const WindowRect& move_candidate_bounds() const { return move_candidate_bounds_; }
  bool consecutive_moves() const { return consecutive_moves_; }
  bool assistive_technology_detected() const { return assistive_technology_detected_; }
  win::HWND child_window_handle() const { return child_window_handle_; }

 private:
  void OnMove();
  void OnAccessibilityObjectRequested(win::LPARAM object_id);
  void KeepWindowInPlace(win::LPARAM proposed_rect);

  HostWindowMessageDelegate* delegate_;
  HostShowState show_state_;
  WindowRect last_normal_bounds_;
  WindowRect last_normal_bounds_before_move_;
  WindowRect move_candidate_bounds_;
  bool consecutive_moves_ = false;
  bool assistive_technology_detected_ = false;
  win::HWND child_window_handle_ = nullptr;
  bool forwarding_mouse_moves_ = false;
  // The window the forwarding subclass was set on.
  win::HWND forwarding_window_ = nullptr;
};

}  // namespace app

#endif  // APP_API_WINDOW_HOST_WINDOW_MESSAGE_HANDLER_H_
