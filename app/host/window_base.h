// WindowBase: the platform-independent part of every top-level window. It keeps what every window
// has (observers, the watched page, creation flags, the parent, the content size constraints,
// the closed flag, the unresponsive-page timer and the drag region), implements the geometry
// operations of the window interface once over a few operations of the platform part, and runs
// the close protocol that ties a window to the WindowList and to the application's quit.
//
//   class PlatformWindow : public app::WindowBase {
//    public:
//     PlatformWindow(runtime_base::PageHost* host, const app::ScriptDictionary& options)
//         : WindowBase(host, options, /*parent=*/nullptr) {}
//     void SetBounds(const app::WindowRect& bounds, bool animate) override { ... }
//     ...the other operations the platform part provides...
//   };
//   window->AddObserver(&script_window);
//   window->RequestClose();   // observers may prevent; the page's unload handlers run first
//
// Closing: RequestClose asks the observers, arms the unresponsive timer (5 s) and lets the page
// run its unload handlers (or closes it at once). When the page goes, OnContentsDestroyed closes
// the window without asking; the platform part then calls NotifyClosed, which removes the window
// from the WindowList once and tells the observers. A page that keeps itself open leads to
// OnCloseCancelled, which tells the WindowList (and so cancels a pending quit). A page that does
// not answer is reported through OnUnresponsive unless the window is closed, a native modal
// dialog is open, or the platform part's WantsUnresponsiveReport says no.
//
// Posted notifications (shown, hidden, contents revealed) and the timer reach the window through
// weak links and do nothing once it is destroyed. The destructor calls NotifyClosed first. The
// window does not own its page host, its page contents or its observers. Main thread only; the
// timer and posted notifications need the thread's current task runner.

#ifndef APP_HOST_WINDOW_BASE_H_
#define APP_HOST_WINDOW_BASE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/binding/script_dictionary.h"
#include "app/host/drag_region.h"
#include "app/host/listener_list.h"
#include "app/host/window_geometry.h"
#include "app/host/window_observer.h"
#include "app/messages/host_message_kinds.h"
#include "base/memory/weak_link.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/page_contents.h"

namespace app {

class WindowBase : public runtime_base::PageContentsObserver {
 public:
  // The delays of the unresponsive timer: after a close request, and after the page reported
  // that it stopped answering.
  static constexpr int32_t kCloseRequestTimeoutMs = 5000;
  static constexpr int32_t kUnresponsiveReportDelayMs = 50;

  // Starts watching the page host's contents, reads the creation flags from `options`
  // (app/host/window_options.h), copies the display parameters into the page's preferences,
  // hands the page the translucency flag and adds the window to the WindowList. `parent` may be
  // null.
  WindowBase(runtime_base::PageHost* page_host, const ScriptDictionary& options,
             WindowBase* parent);
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;
  ~WindowBase() override;

  // The first open window whose watched contents is `contents`, or null.
  static WindowBase* FindByContents(const runtime_base::PageContents* contents);

  // ---- The window interface: operations the platform part provides.

  // Asks the platform window to close (it may refuse; a refusal goes to the WindowList).
  virtual void Close() = 0;
  // Closes the platform window at once, asking nobody.
  virtual void CloseWithoutAsking() = 0;
  // The closing test: true once the window has closed.
  virtual bool IsClosed() const { return closed_; }
  // Closes the window without ceremony; `ask_page` false skips the page's unload handlers.
  virtual void ForceClose(bool ask_page) = 0;
  virtual void Show() = 0;
  virtual void SetFullScreen(bool full_screen) = 0;
  virtual void SetBounds(const WindowRect& bounds, bool animate) = 0;
  virtual WindowRect GetBounds() const = 0;

  // Geometry built on the bounds: the new bounds keep the other part, each dimension clamped so
  // that origin + size stays representable and a negative size becomes 0.
  virtual void SetSize(WindowSize size, bool animate);
  virtual WindowSize GetSize() const;
  virtual void SetPosition(WindowPoint position, bool animate);
  virtual WindowPoint GetPosition() const;
  virtual void SetContentSize(WindowSize size, bool animate);
  virtual WindowSize GetContentSize() const;
  virtual void SetContentBounds(const WindowRect& bounds, bool animate);
  virtual WindowRect GetContentBounds() const;

  // Window constraints are stored as content constraints, converted through the bounds
  // conversions; a record without maximum (or minimum) leaves the stored one in place.
  virtual void SetSizeConstraints(const WindowSizeConstraints& constraints);
  virtual WindowSizeConstraints GetSizeConstraints() const;
  virtual void SetContentSizeConstraints(const WindowSizeConstraints& constraints);
  virtual WindowSizeConstraints GetContentSizeConstraints() const;
  virtual void SetMinimumSize(WindowSize size);
  virtual WindowSize GetMinimumSize() const;
  virtual void SetMaximumSize(WindowSize size);
  // The effective maximum: never below the minimum, 0 where unbounded.
  virtual WindowSize GetMaximumSize() const;

  virtual void SetMovable(bool movable) = 0;
  virtual void SetFullScreenAllowed(bool allowed) = 0;
  virtual void SetClosable(bool closable) = 0;
  // `level` names the band the window is raised to; `relative_level` orders windows in it; a
  // failure may be described in `*error` (may be null).
  virtual void SetTopmost(bool on_top, const std::string& level, int32_t relative_level,
                          std::string* error) = 0;
  virtual void Center() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetHiddenFromTaskbar(bool hidden) = 0;
  virtual void SetLockedFullScreen(bool locked) = 0;
  // A colour text (app/host/color_string.h).
  virtual void SetBackgroundColor(const std::string& color) = 0;
  virtual void SetShadowEnabled(bool enabled) = 0;
  virtual void SetOpacity(double opacity) = 0;

  // The reveal veto: true keeps the page's view hidden for now.
  virtual bool IsRevealVetoed() const = 0;
  // Whether an unresponsive page is to be reported now.
  virtual bool WantsUnresponsiveReport() const = 0;
  // The background colour (ARGB) the page's view is shown on.
  virtual uint32_t GetViewBackgroundColor() const = 0;
  // The desktop window's handle as a number; 0 for a window without one (the base).
  virtual uint64_t GetNativeHandle() const { return 0; }

  virtual WindowRect ContentBoundsToWindowBounds(const WindowRect& bounds) const = 0;
  virtual WindowRect WindowBoundsToContentBounds(const WindowRect& bounds) const = 0;

  // The linked text query; the base answers the empty text.
  virtual std::string GetLinkedText() const { return {}; }

  // ---- Observers and notifications.

  void AddObserver(WindowObserver* observer) { observers_.Add(observer); }
  void RemoveObserver(WindowObserver* observer) { observers_.Remove(observer); }
  ListenerList<WindowObserver>& observers() { return observers_; }

  // Asks the observers to close the window's child windows.
  void NotifyCloseChildWindows() {
    observers_.Notify(&WindowObserver::OnCloseChildWindowsRequested);
  }
  void NotifySessionEnd() { observers_.Notify(&WindowObserver::OnSessionEnd); }
  void NotifyFocus() { observers_.Notify(&WindowObserver::OnFocus); }
  void NotifyBlur() { observers_.Notify(&WindowObserver::OnBlur); }
  void NotifyMaximize() { observers_.Notify(&WindowObserver::OnMaximize); }
  void NotifyUnmaximize() { observers_.Notify(&WindowObserver::OnUnmaximize); }
  void NotifyMinimize() { observers_.Notify(&WindowObserver::OnMinimize); }
  void NotifyRestore() { observers_.Notify(&WindowObserver::OnRestore); }
  void NotifyResize() { observers_.Notify(&WindowObserver::OnResize); }
  void NotifyMove() { observers_.Notify(&WindowObserver::OnMove); }
  void NotifyEnterFullScreen() { observers_.Notify(&WindowObserver::OnEnterFullScreen); }
  void NotifyLeaveFullScreen() { observers_.Notify(&WindowObserver::OnLeaveFullScreen); }
  void NotifyEnterContentFullScreen() {
    observers_.Notify(&WindowObserver::OnEnterContentFullScreen);
  }
  void NotifyLeaveContentFullScreen() {
    observers_.Notify(&WindowObserver::OnLeaveContentFullScreen);
  }
  void NotifyWindowMessage(uint32_t message, uint64_t first, uint64_t second) {
    observers_.Notify(&WindowObserver::OnWindowMessage, message, first, second);
  }
  void NotifyAppCommand(const std::string& name) {
    observers_.Notify(&WindowObserver::OnAppCommand, name);
  }
  // Posted to the thread's runner; raised later unless the window is gone by then.
  void PostShownNotification();
  void PostHiddenNotification();

  // ---- The close protocol and the page's state.

  void RequestClose();
  void OnCloseCancelled();
  void OnContentsDestroyed() override;
  // Removes the window from the WindowList and raises OnClosed, once.
  void NotifyClosed();

  // Arms the unresponsive timer unless it is armed already.
  void ArmUnresponsiveTimer(int32_t delay_ms);
  bool IsUnresponsiveTimerArmed() const { return timer_armed_; }
  void OnContentsUnresponsive() override;
  void OnContentsResponsive() override;
  void OnUnresponsiveTimer();

  // Shows the page's view unless vetoed, and posts OnContentsRevealed.
  void RevealContents();

  // Frameless windows only: the drag region becomes the page's rectangles, in order.
  void SetDraggableRegions(const std::vector<DraggableRegion>& regions);
  // Handles the window's host messages (the drag regions); false for any other type. A payload
  // that does not read is flagged on the message and still handled.
  bool OnMessageReceived(const runtime_base::HostMessage& message);
  // A page view host came up: a translucent window tells it not to paint an opaque background.
  void OnViewHostCreated(int32_t process_id, int32_t routing_id);

  // ---- State.

  base::WeakLink<WindowBase> GetWeakLink() { return weak_links_.GetWeakLink(); }

  bool framed() const { return framed_; }
  bool translucent() const { return translucent_; }
  bool allows_oversize() const { return allows_oversize_; }
  bool blocks_parent() const { return blocks_parent_; }
  WindowBase* parent() const { return parent_; }
  runtime_base::PageHost* page_host() const { return page_host_; }
  runtime_base::PageContents* contents() const { return contents_; }
  // The drag region of a frameless window; null until the page sent its rectangles.
  const DragRegion* drag_region() const { return drag_region_.get(); }

  // The offset hint: two numbers the platform part keeps for its own use.
  void SetOffsetHint(double x, double y) {
    offset_hint_x_ = x;
    offset_hint_y_ = y;
  }
  double GetOffsetHintX() const { return offset_hint_x_; }
  double GetOffsetHintY() const { return offset_hint_y_; }

 private:
  void DisarmUnresponsiveTimer();
  void RaiseContentsRevealed() { observers_.Notify(&WindowObserver::OnContentsRevealed); }
  void RaiseShown() { observers_.Notify(&WindowObserver::OnShown); }
  void RaiseHidden() { observers_.Notify(&WindowObserver::OnHidden); }
  void PostToSelf(void (WindowBase::*raise)());

  bool framed_ = true;
  bool translucent_ = false;
  bool allows_oversize_ = false;
  bool closed_ = false;
  bool blocks_parent_ = false;
  WindowBase* parent_ = nullptr;
  runtime_base::PageHost* page_host_ = nullptr;
  runtime_base::PageContents* contents_ = nullptr;
  WindowSizeConstraints content_constraints_;
  double offset_hint_x_ = 0;
  double offset_hint_y_ = 0;
  bool timer_armed_ = false;
  std::unique_ptr<DragRegion> drag_region_;
  ListenerList<WindowObserver> observers_;
  // Links of the pending timer task only; invalidated to disarm it.
  base::WeakLinkIssuerFor<WindowBase> timer_links_{this};
  base::WeakLinkIssuerFor<WindowBase> weak_links_{this};
};

}  // namespace app

#endif  // APP_HOST_WINDOW_BASE_H_
