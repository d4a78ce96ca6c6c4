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
#include "runtime_base/ui/input_event_records.h"
#include "runtime_base/ui/menu_items_model.h"
#include "win/desktop/window.h"

namespace runtime_base {
class HostedFrame;
}  // namespace runtime_base

namespace app {

class AppImage;
class ContainerViewHost;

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

  // ---- The window interface, in the order of its operations. The platform part overrides what
  // it has; the base's defaults describe a window without a desktop (nothing happens, queries
  // answer false, zero or empty), except where a default says it keeps the value given.

  // Asks the platform window to close (it may refuse; a refusal goes to the WindowList).
  virtual void Close() = 0;
  // Closes the platform window at once, asking nobody.
  virtual void CloseWithoutAsking() = 0;
  // The closing test: true once the window has closed.
  virtual bool IsClosed() const { return closed_; }
  // Activates (true) or deactivates (false) a visible window; a hidden one is left alone.
  virtual void Focus(bool focus) {}
  virtual bool IsFocused() const { return false; }
  virtual void Show() = 0;
  virtual void ShowWithoutActivating() {}
  virtual void Hide() {}
  virtual bool IsVisible() const { return false; }
  virtual bool IsEnabled() const { return false; }
  virtual void Maximize() {}
  virtual void Unmaximize() {}
  virtual bool IsMaximized() const { return false; }
  virtual void Minimize() {}
  virtual void Restore() {}
  virtual bool IsMinimized() const { return false; }
  virtual void SetFullScreen(bool full_screen) = 0;
  virtual bool IsFullScreen() const { return false; }
  virtual void SetBounds(const WindowRect& bounds, bool animate) = 0;
  virtual WindowRect GetBounds() const = 0;

  // Geometry built on the bounds: the new bounds keep the other part, and are kept in the window
  // coordinate range (KeptInCoordinateRange: a negative size becomes 0, a far position keeps the
  // size and moves only as far as the range requires).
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

  // The offset hint: two numbers the base keeps for the platform part's own use.
  virtual void SetOffsetHint(double x, double y) {
    offset_hint_x_ = x;
    offset_hint_y_ = y;
  }
  virtual double GetOffsetHintX() const { return offset_hint_x_; }
  virtual double GetOffsetHintY() const { return offset_hint_y_; }

  // User-control flags.
  virtual void SetResizable(bool resizable) {}
  virtual bool IsResizable() const { return false; }
  virtual void SetMovable(bool movable) = 0;
  virtual bool IsMovable() const { return false; }
  virtual void SetMinimizable(bool minimizable) {}
  virtual bool IsMinimizable() const { return false; }
  virtual void SetMaximizable(bool maximizable) {}
  virtual bool IsMaximizable() const { return false; }
  virtual void SetFullScreenAllowed(bool allowed) = 0;
  virtual bool IsFullScreenAllowed() const { return false; }
  virtual void SetClosable(bool closable) = 0;
  virtual bool IsClosable() const { return false; }
  // `level` names the band the window is raised to; `relative_level` orders windows in it; a
  // failure may be described in `*error` (may be null).
  virtual void SetTopmost(bool on_top, const std::string& level, int32_t relative_level,
                          std::string* error) = 0;
  virtual bool IsTopmost() const { return false; }
  virtual void Center() = 0;
  // Repaints the whole window.
  virtual void RepaintWindow() {}
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string GetTitle() const { return {}; }
  virtual void SetFlashing(bool flashing) {}
  virtual void SetHiddenFromTaskbar(bool hidden) = 0;
  virtual void SetBorderlessFullScreen(bool full_screen) {}
  virtual bool IsBorderlessFullScreen() const { return false; }
  virtual void SetLockedFullScreen(bool locked) = 0;
  virtual bool IsLockedFullScreen() const { return false; }
  // A colour text (app/host/color_string.h).
  virtual void SetBackgroundColor(const std::string& color) = 0;
  virtual void SetShadowEnabled(bool enabled) = 0;
  virtual bool IsShadowEnabled() const { return false; }
  virtual void SetOpacity(double opacity) = 0;
  virtual double GetOpacity() const { return 1.0; }
  // The linked text and flag: the base keeps the flag; the linked text query answers the empty
  // text.
  virtual void SetLinkedText(const std::string& text) {}
  virtual std::string GetLinkedText() const { return {}; }
  virtual void SetLinkedFlag(bool on) { linked_flag_ = on; }
  virtual bool IsLinkedFlag() const { return linked_flag_; }
  // Mouse input passes through the window (`ignore`), optionally still forwarded as moves.
  virtual void SetClickThrough(bool ignore, bool forward) {}
  // The window is left out of screen captures.
  virtual void SetCaptureExcluded(bool excluded) {}
  virtual void SetFocusable(bool focusable) {}
  // The window's menu (not owned; null removes it): its accelerators, and a menu bar where the
  // platform part has one.
  virtual void SetMenu(runtime_base::MenuItemsModel* menu) {}
  // A page-view container shown over the content (not owned; null removes it).
  virtual void SetAttachedView(ContainerViewHost* container) {}
  // The desktop's handles of the window; null for a window without one (the base).
  virtual win::HWND GetNativeView() const { return nullptr; }
  virtual win::HWND GetNativeWindow() const { return nullptr; }
  virtual win::HWND GetNativeWindowHandle() const { return nullptr; }
  // The same handle as a number (0 for none), the form scripts and records carry.
  uint64_t GetNativeHandle() const {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(GetNativeWindowHandle()));
  }
  // Taskbar progress (`mode` 0 to 4) and overlay icon (null removes it).
  virtual void SetProgress(double progress, int32_t mode) {}
  virtual void SetOverlayImage(const AppImage* image, const std::string& description) {}
  // Kept by the base: the span flag, the surface style, the accessory items (their number) and
  // whether a fallback item was given; the refresh and the three actions do nothing, and the
  // action state is false.
  virtual void SetSpanFlag(bool on) { span_flag_ = on; }
  virtual bool IsSpanFlag() const { return span_flag_; }
  virtual void SetSurfaceStyle(const std::string& style) { surface_style_ = style; }
  virtual void SetAccessoryItems(const std::vector<ScriptDictionary>& items) {
    accessory_item_count_ = items.size();
  }
  virtual void RefreshAccessoryItem(const std::string& item_id) {}
  virtual void SetFallbackAccessoryItem(const ScriptDictionary& item) {
    has_fallback_accessory_item_ = true;
  }
  virtual void TriggerPrimaryAction() {}
  virtual void TriggerSecondaryAction() {}
  virtual bool QueryActionState() const { return false; }
  // The menu bar: hidden until Alt, and shown now.
  virtual void SetMenuBarAutoHide(bool auto_hide) {}
  virtual bool IsMenuBarAutoHide() const { return false; }
  virtual void SetMenuBarVisible(bool visible) {}
  virtual bool IsMenuBarVisible() const { return false; }
  // Keeps the content at `ratio` (width / height, 0 clears) beyond `extra_size`.
  virtual void SetAspectRatio(double ratio, WindowSize extra_size) {}
  // The preview of a file: the base keeps the path and label until ClosePreview.
  virtual void ShowPreview(const std::string& path, const std::string& label) {
    preview_path_ = path;
    preview_label_ = label;
  }
  virtual void ClosePreview() {
    preview_path_.clear();
    preview_label_.clear();
  }
  // The close request: asks the observers, arms the unresponsive timer (5 s) and lets the page
  // run its unload handlers (or closes it at once).
  virtual void RequestClose();
  // Closes the window without ceremony; `ask_page` false skips the page's unload handlers.
  virtual void ForceClose(bool ask_page) = 0;
  // A key event the page did not consume (`source` is its page); true when the window used it.
  virtual bool HandleKeyboardEvent(runtime_base::PageContents* source,
                                   const runtime_base::KeyEventRecord& event) {
    return false;
  }
  // The window's page asked to close (`contents`, or null when it is not named). The window goes
  // with its page when the page's holder lets it go (OnContentsDestroyed), so by default nothing
  // more happens.
  virtual void ClosePageContents(runtime_base::PageContents* contents) {}
  // Two notices of the page for its window, each with one value; the last of each is kept.
  virtual void HandlePageNoticeA(int32_t value) { page_notice_a_ = value; }
  virtual void HandlePageNoticeB(int32_t value) { page_notice_b_ = value; }
  int32_t page_notice_a() const { return page_notice_a_; }
  int32_t page_notice_b() const { return page_notice_b_; }
  // What an off-screen window tells its page about itself; 0 for a window on the desktop.
  virtual int32_t GetOffscreenInfo() const { return 0; }
  // A frame of the window's page (`frame_host`) shows the suggestion popup of a form field at
  // `element_bounds` (content coordinates) with its values and labels, or hides it.
  virtual void HandleFrameTextLists(runtime_base::HostedFrame* frame_host,
                                    runtime_base::PageContents* contents,
                                    const WindowRect& element_bounds,
                                    const std::vector<std::u16string>& values,
                                    const std::vector<std::u16string>& labels) {}
  virtual void HandleFrameSignal(runtime_base::HostedFrame* frame_host) {}
  // A key press addressed to the window's page while its suggestion popup may be open: true when
  // the popup consumed it (the page does not see it).
  virtual bool HandleSuggestionKey(const runtime_base::KeyEventRecord& event) { return false; }
  virtual void RefreshAttachedView() {}
  virtual WindowRect ContentBoundsToWindowBounds(const WindowRect& bounds) const = 0;
  virtual WindowRect WindowBoundsToContentBounds(const WindowRect& bounds) const = 0;

  // ---- Hooks of the close protocol and the page's reveal that the platform part answers.

  // The reveal veto: true keeps the page's view hidden for now.
  virtual bool IsRevealVetoed() const = 0;
  // Whether an unresponsive page is to be reported now.
  virtual bool WantsUnresponsiveReport() const = 0;
  // The background colour (ARGB) the page's view is shown on.
  virtual uint32_t GetViewBackgroundColor() const = 0;

  // What the base keeps for the operations it answers itself.
  const std::string& surface_style() const { return surface_style_; }
  size_t accessory_item_count() const { return accessory_item_count_; }
  bool has_fallback_accessory_item() const { return has_fallback_accessory_item_; }
  const std::string& preview_path() const { return preview_path_; }
  const std::string& preview_label() const { return preview_label_; }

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
  // The page the window shows entered, or left, full-screen mode (app/api/page/page_host.h).
  void NotifyTargetModeOn() { observers_.Notify(&WindowObserver::OnEnterContentFullScreen); }
  void NotifyTargetModeOff() { observers_.Notify(&WindowObserver::OnLeaveContentFullScreen); }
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
  bool linked_flag_ = false;
  int32_t page_notice_a_ = 0;
  int32_t page_notice_b_ = 0;
  bool span_flag_ = false;
  std::string surface_style_;
  size_t accessory_item_count_ = 0;
  bool has_fallback_accessory_item_ = false;
  std::string preview_path_;
  std::string preview_label_;
  bool timer_armed_ = false;
  std::unique_ptr<DragRegion> drag_region_;
  ListenerList<WindowObserver> observers_;
  // Links of the pending timer task only; invalidated to disarm it.
  base::WeakLinkIssuerFor<WindowBase> timer_links_{this};
  base::WeakLinkIssuerFor<WindowBase> weak_links_{this};
};

}  // namespace app

#endif  // APP_HOST_WINDOW_BASE_H_
