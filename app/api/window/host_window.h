// HostWindow: the desktop's top-level window behind every script window: the window core
// (WindowBase) over a top-level widget of the widget layer (runtime_base/ui/views/), showing the
// page it was made for in a content view, with the window's styles, menu bar and accelerators,
// taskbar integration, icons, opacity and keyboard handling.
//
//   auto window = std::make_unique<app::HostWindow>(page_host->holder(), options, parent);
//   app::ApplyWindowOptions(window.get(), options);   // position, limits, title, showing
//   window->SetIcons(small_icon, big_icon);          // copies both handles
//   window->SetMenu(menu_model);                     // accelerators, and a menu bar when framed
//   window->Close();                                  // observers and the page may prevent it
//
// Creation options read here (a missing option or one of another type keeps the default):
//   caption (string, "")            the initial title
//   menuBarHiddenUntilAlt (false)   the menu bar shows only on Alt
//   canResize, canMinimize, canMaximize (true)
//   sizingBorder (true)             a resizable border; never for a translucent window
//   initialWidth, initialHeight (800, 600; negative becomes 0)
//   takesFocus (true)               false: the window never activates
//   startFullScreen (false)         the window's state starts as full screen
//   windowKind (string)             kToolWindowKind exactly: a tool window
//   sizeIsContentSize (false)       framed windows: the initial size is the content's size
// The window core reads the frame, translucency, oversize and blocks-parent flags
// (app/host/window_options.h).
//
// All geometry of the window interface is in DIP; the widget converts at the window's monitor
// scale. The window is centred on its display and hidden when made; ApplyWindowOptions shows it.
// A modal child (a parent given and the blocks-parent flag) counts itself in its parent while
// shown: the parent's desktop window is disabled while any counted child is left.
//
// Menus: the accelerators of the menu's items run their items when pressed in the window (on the
// window itself, or a key its page did not consume). A framed window's menu bar opens an item's
// submenu for Alt with the item's access key, for F10 (the first item) and for a click on the
// item's label; a hidden bar is shown first. An item's own accelerator wins over a bar key.
//
// Closing: Close (and the desktop's close, through the client view's close query) asks the
// observers and the page (WindowBase::RequestClose); when the page goes, or on
// CloseWithoutAsking, the widget closes at once and the observers hear OnClosed once. A window
// without a page closes as soon as no observer refuses.
//
// Ownership: the script window object owns the HostWindow; the window owns its widget, menu bar,
// suggestion popup, key handler, icons and taskbar integration; the widget owns its native parts.
// The page's holder is not owned; its contents must outlive the window or tell it that they go
// (they do, as a page contents observer). Main thread only.

#ifndef APP_API_WINDOW_HOST_WINDOW_H_
#define APP_API_WINDOW_HOST_WINDOW_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/binding/script_dictionary.h"
#include "app/api/page/page_contents_holder.h"
#include "app/api/window/container_view_host.h"
#include "app/api/window/front_end_tools_view.h"
#include "app/api/window/host_window_message_handler.h"
#include "app/api/window/menu_bar_view.h"
#include "app/api/window/page_content_view.h"
#include "app/api/window/suggestion_popup.h"
#include "app/api/window/taskbar_integration.h"
#include "app/host/window_base.h"
#include "runtime_base/page/attached_records.h"
#include "runtime_base/page/page_contents.h"
#include "runtime_base/ui/menu_accelerator_map.h"
#include "runtime_base/ui/views/unclaimed_key_handler.h"
#include "runtime_base/ui/views/view.h"
#include "runtime_base/ui/views/widget.h"
#include "runtime_base/ui/views/window_focus_keeper.h"
#include "runtime_base/ui/views/window_frame_area.h"
#include "win/desktop/window.h"

namespace app {

class HostWindow;

namespace internal {

// The page link the window core reads in its constructor: a base of HostWindow listed before
// WindowBase, so it exists when the core asks it for the contents.
class HostWindowPageLink : public runtime_base::PageHost {
 public:
  explicit HostWindowPageLink(PageContentsHolder* holder)
      : contents_(holder != nullptr ? holder->contents() : nullptr) {}

  runtime_base::PageContents* GetContents() override { return contents_; }
  void DetachWindow() override;

 protected:
  ~HostWindowPageLink() override = default;
  // The shown page's contents; null once they are gone.
  runtime_base::HostedPageContents* hosted_contents() const { return contents_; }
  virtual void OnPageDetached() = 0;

 private:
  runtime_base::HostedPageContents* contents_;
};

// The widget's delegate and root view in one object, with the accelerator target of the
// window's menu accelerators. It answers from its window.
class HostWindowRootView final : public runtime_base::View,
                                 public runtime_base::WindowContentsDelegate,
                                 public runtime_base::ShortcutTarget {
 public:
  explicit HostWindowRootView(HostWindow* window) : window_(window) { set_owned_by_client(); }

  // WindowContentsDelegate.
  bool CanResize() const override;
  bool CanMaximize() const override;
  bool CanMinimize() const override;
  std::u16string GetWindowTitle() const override;
  runtime_base::Widget* GetWidget() override;
  runtime_base::View* GetContentsView() override { return this; }
  runtime_base::View* GetInitiallyFocusedView() override;
  runtime_base::WindowContentView* CreateWindowContentView(runtime_base::Widget* widget) override;
  runtime_base::WindowFrameView* CreateWindowFrameView(runtime_base::Widget* widget) override;
  bool ShouldDescendIntoChildForEventHandling(win::HWND child,
                                              runtime_base::UiPoint location) override;
  void OnWidgetMove() override;
  void WindowClosing() override;

  // View.
  void Layout() override;
  runtime_base::UiSize GetMinimumSize() const override;
  runtime_base::UiSize GetMaximumSize() const override;

  // ShortcutTarget.
  bool AcceleratorPressed(const runtime_base::KeyboardAccelerator& accelerator) override;

 private:
  HostWindow* window_;
};

}  // namespace internal

// The client view of a window's widget: its close query asks the window (and so the page) and
// answers false; the window closes the widget itself once the page has gone.
class HostClientView final : public runtime_base::WindowContentView {
 public:
  HostClientView(runtime_base::Widget* widget, runtime_base::View* contents_view,
                 HostWindow* window)
      : WindowContentView(widget, contents_view), window_(window) {}
  bool CanClose() override;

 private:
  HostWindow* window_;
};

class HostWindow final : private internal::HostWindowPageLink,
                         public WindowBase,
                         public WindowBaseMessageReports,
                         public runtime_base::AttachedRecords,
                         private runtime_base::WidgetObserver {
 public:
  // Creation options (see the header comment).
  static constexpr char kCaptionOption[] = "caption";
  static constexpr char kMenuBarHiddenUntilAltOption[] = "menuBarHiddenUntilAlt";
  static constexpr char kCanResizeOption[] = "canResize";
  static constexpr char kCanMinimizeOption[] = "canMinimize";
  static constexpr char kCanMaximizeOption[] = "canMaximize";
  static constexpr char kSizingBorderOption[] = "sizingBorder";
  static constexpr char kInitialWidthOption[] = "initialWidth";
  static constexpr char kInitialHeightOption[] = "initialHeight";
  static constexpr char kTakesFocusOption[] = "takesFocus";
  static constexpr char kStartFullScreenOption[] = "startFullScreen";
  static constexpr char kWindowKindOption[] = "windowKind";
  static constexpr char kSizeIsContentSizeOption[] = "sizeIsContentSize";
  // The window kind of a tool window (compared exactly).
  static constexpr char kToolWindowKind[] = "utility";
  static constexpr int32_t kDefaultWidth = 800;
  static constexpr int32_t kDefaultHeight = 600;
  // The menu bar's height (DIP).
  static constexpr int32_t kMenuBarHeight = 20;
  // The opacity scale: opacity 1.0 is this alpha.
  static constexpr int32_t kFullAlpha = 255;
  // The shadow depth a shadowed window records in its desktop property.
  static constexpr int32_t kShadowDepth = 8;
  static constexpr char16_t kShadowDepthProperty[] = u"KilnShadowDepth";
  // Page preferences read when a suggestion popup opens: a page whose boolean asks for it, or
  // whose integer names (by embedder key) another window's page that asks for it, gets a popup
  // rendered off the screen.
  static constexpr char kOffscreenSuggestionsPreference[] = "offscreenSuggestions";
  static constexpr char kSuggestionsOwnerPreference[] = "suggestionsOwner";

  // Creates the widget and its desktop window, centred and hidden, for the page `holder` holds
  // (may be null: a window without a page), owned by `parent`'s window when a parent is given.
  HostWindow(PageContentsHolder* holder, const ScriptDictionary& options, HostWindow* parent);
  ~HostWindow() override;

  // The desktop window; null once it is destroyed.
  win::HWND handle() const;

  // Keeps copies of both handles (either may be null), destroying the copies kept before, and
  // gives them to the desktop window as its small and big icon.
  void SetIcons(win::HICON small_icon, win::HICON big_icon);
  win::HICON small_icon() const { return small_icon_; }
  win::HICON big_icon() const { return big_icon_; }

  // Set when the window's page view renders off the screen.
  void set_offscreen(bool offscreen) { offscreen_ = offscreen; }
  bool offscreen() const { return offscreen_; }

  // Paints the root view now and presents it on the window's surface.
  void Repaint();

  // The widget layer's parts of the window.
  runtime_base::Widget* widget() const { return widget_.get(); }
  internal::HostWindowRootView* root_view() { return &root_view_; }
  PageContentView* content_view() { return content_view_.get(); }
  ContainerViewHost* attached_view() const { return attached_view_; }
  int32_t modal_child_count() const { return modal_child_count_; }
  bool sizing_border() const { return sizing_border_; }
  bool size_is_content_size() const { return size_is_content_size_; }
  const runtime_base::MenuAcceleratorMap& accelerators() const { return accelerators_; }
  // The last window state: 1 normal, 2 minimized, 3 maximized, 5 full screen (kept by the
  // message handler from the window's size messages, and by SetFullScreen).
  int32_t last_window_state() const { return static_cast<int32_t>(message_handler_->show_state()); }
  HostWindowMessageHandler* message_handler() const { return message_handler_.get(); }
  MenuBarView* menu_bar() const { return menu_bar_.get(); }
  SuggestionPopup* suggestion_popup() const { return suggestion_popup_.get(); }
  TaskbarIntegration* taskbar() { return &taskbar_; }

  // ---- The window interface.
  void Close() override;
  void CloseWithoutAsking() override;
  void Focus(bool focus) override;
  bool IsFocused() const override;
  void Show() override;
  void ShowWithoutActivating() override;
  void Hide() override;
  bool IsVisible() const override;
  bool IsEnabled() const override;
  void Maximize() override;
  void Unmaximize() override;
  bool IsMaximized() const override;
  void Minimize() override;
  void Restore() override;
  bool IsMinimized() const override;
  void SetFullScreen(bool full_screen) override;
  bool IsFullScreen() const override;
  void SetBounds(const WindowRect& bounds, bool animate) override;
  WindowRect GetBounds() const override;
  WindowSize GetContentSize() const override;
  WindowRect GetContentBounds() const override;
  void SetContentSizeConstraints(const WindowSizeConstraints& constraints) override;

  void SetResizable(bool resizable) override;
  bool IsResizable() const override;
  void SetMovable(bool movable) override { movable_ = movable; }
  bool IsMovable() const override { return movable_; }
  void SetMinimizable(bool minimizable) override;
  bool IsMinimizable() const override;
  void SetMaximizable(bool maximizable) override;
  bool IsMaximizable() const override;
  void SetFullScreenAllowed(bool allowed) override { full_screen_allowed_ = allowed; }
  bool IsFullScreenAllowed() const override { return full_screen_allowed_; }
  void SetClosable(bool closable) override;
  bool IsClosable() const override;
  void SetTopmost(bool on_top, const std::string& level, int32_t relative_level,
                  std::string* error) override;
  bool IsTopmost() const override;
  void Center() override;
  void RepaintWindow() override;
  void SetTitle(const std::string& title) override;
  std::string GetTitle() const override { return title_; }
  void SetFlashing(bool flashing) override;
  void SetHiddenFromTaskbar(bool hidden) override;
  void SetBorderlessFullScreen(bool full_screen) override { SetFullScreen(full_screen); }
  bool IsBorderlessFullScreen() const override { return IsFullScreen(); }
  void SetLockedFullScreen(bool locked) override { SetFullScreen(locked); }
  bool IsLockedFullScreen() const override { return IsFullScreen(); }
  void SetBackgroundColor(const std::string& color) override;
  void SetShadowEnabled(bool enabled) override;
  bool IsShadowEnabled() const override;
  // Opacity is clamped to 0..1 (NaN keeps 1.0) before it becomes the alpha byte.
  void SetOpacity(double opacity) override;
  double GetOpacity() const override { return opacity_; }
  void SetClickThrough(bool ignore, bool forward) override;
  void SetCaptureExcluded(bool excluded) override;
  void SetFocusable(bool focusable) override;
  void SetMenu(runtime_base::MenuItemsModel* menu) override;
  void SetAttachedView(ContainerViewHost* container) override;
  win::HWND GetNativeView() const override;
  win::HWND GetNativeWindow() const override;
  win::HWND GetNativeWindowHandle() const override;
  void SetProgress(double progress, int32_t mode) override;
  void SetOverlayImage(const AppImage* image, const std::string& description) override;
  void SetMenuBarAutoHide(bool auto_hide) override { menu_bar_auto_hide_ = auto_hide; }
  bool IsMenuBarAutoHide() const override { return menu_bar_auto_hide_; }
  void SetMenuBarVisible(bool visible) override;
  bool IsMenuBarVisible() const override { return menu_bar_visible_; }
  void SetAspectRatio(double ratio, WindowSize extra_size) override;
  void RequestClose() override;
  void ForceClose(bool ask_page) override;
  bool HandleKeyboardEvent(runtime_base::PageContents* source,
                           const runtime_base::KeyEventRecord& event) override;
  void HandleFrameTextLists(runtime_base::HostedFrame* frame_host,
                            runtime_base::PageContents* contents, const WindowRect& element_bounds,
                            const std::vector<std::u16string>& values,
                            const std::vector<std::u16string>& labels) override;
  void HandleFrameSignal(runtime_base::HostedFrame* frame_host) override;
  bool HandleSuggestionKey(const runtime_base::KeyEventRecord& event) override;
  WindowRect ContentBoundsToWindowBounds(const WindowRect& bounds) const override;
  WindowRect WindowBoundsToContentBounds(const WindowRect& bounds) const override;

  bool IsRevealVetoed() const override { return false; }
  bool WantsUnresponsiveReport() const override { return true; }
  uint32_t GetViewBackgroundColor() const override { return background_color_; }

 private:
  friend class internal::HostWindowRootView;
  friend class HostClientView;

  // The root view's layout: the menu bar on top while shown, the content below it.
  void LayoutRootView();
  // The widget is going away: uncount a counted modal child, focus the parent, close the core.
  void OnWidgetClosing();
  // Raises or lowers the parent's count of shown modal children (only a modal child with a
  // parent counts, and only once while shown).
  void CountInParent();
  void UncountInParent();
  void AddModalChild();
  void RemoveModalChild();
  // The menu's item accelerators, and with a menu bar its keys (F10 and Alt with an access key),
  // registered with the widget's focus keeper.
  void RegisterMenuAccelerators(runtime_base::MenuItemsModel* menu);
  void UnregisterMenuAccelerators();
  // An item's accelerator runs the item; a menu bar key opens its item (showing a hidden bar
  // first). False when the key is neither.
  bool TriggerMenuAccelerator(const runtime_base::KeyboardAccelerator& accelerator);
  bool OpenMenuBarForKey(const runtime_base::KeyboardAccelerator& accelerator);
  // The menu bar's keys: F10 for its keyboard mode, Alt with each item's access key.
  std::vector<runtime_base::KeyboardAccelerator> MenuBarKeys() const;
  // The menu bar's share of a key (`down` for a press): a lone Alt (pressed and released with no
  // key between) toggles an auto-hiding bar, and on a bar that does not hide itself enters or
  // leaves the keyboard mode; in the mode F10 leaves it and every other key goes to the bar.
  // True when the bar took the key.
  bool HandleMenuBarKey(bool down, uint16_t key_code, int32_t event_flags);
  // The bar's keyboard mode, showing a hidden bar while it lasts.
  void EnterMenuBarKeyboardMode();
  void LeaveMenuBarKeyboardMode();
  int32_t GetStyle() const;
  void SetStyle(int32_t style);
  int32_t GetExtendedStyle() const;
  void SetExtendedStyle(int32_t style);
  void OnPageDetached() override;

  // HostWindowMessageDelegate: the reads of the message handler (its reports are the window
  // core's notifications).
  WindowRect GetCurrentBounds() const override { return GetBounds(); }
  void SetBoundsWithoutAnimation(const WindowRect& bounds) override { SetBounds(bounds, false); }
  win::HWND GetWindowHandle() const override { return GetNativeWindowHandle(); }
  bool HandleThumbnailButtonClick(int32_t button_id) override;
  // Every message passes here first: besides the observers' hook, an application command
  // (WM_APPCOMMAND) goes to the message handler by its command number.
  void ReportWindowMessage(uint32_t message, uint64_t wparam, uint64_t lparam) override;
  // Keys reaching the window itself: the menu bar's share (HandleMenuBarKey).
  bool HandleKeyMessage(uint32_t message, uint64_t wparam) override;
  bool SuggestionsRenderOffscreen(runtime_base::PageContents* contents) const;

  // Tells the pages the window shows (its own and its attached view's) whether it is hidden:
  // not shown, or minimised. Run after each show, hide, minimise and restore, and on attaching.
  void TellPagesOfVisibility();
  class VisibilityRelay;

  // WidgetObserver.
  void OnWidgetActivationChanged(runtime_base::Widget* widget, bool active) override;
  void OnWidgetBoundsChanged(runtime_base::Widget* widget,
                             const runtime_base::UiRect& new_bounds) override;

  internal::HostWindowRootView root_view_{this};
  std::unique_ptr<VisibilityRelay> visibility_relay_;
  std::unique_ptr<HostWindowMessageHandler> message_handler_;
  std::unique_ptr<runtime_base::Widget> widget_;
  std::unique_ptr<PageContentView> content_view_;
  // The page's inspection tools, which hold the content view while the window lives.
  base::WeakLink<InspectionFrontEndView> tools_view_;
  ContainerViewHost* attached_view_ = nullptr;
  std::unique_ptr<SuggestionPopup> suggestion_popup_;
  std::unique_ptr<MenuBarView> menu_bar_;
  bool menu_bar_auto_hide_ = false;
  bool menu_bar_visible_ = false;
  bool alt_pressed_alone_ = false;
  // The keyboard mode showed an auto-hiding bar that was hidden: leaving it hides the bar again.
  bool menu_bar_shown_for_keys_ = false;
  WindowRect saved_bounds_;
  // In full screen emulated by bounds (windows without a sizing border).
  bool emulated_full_screen_ = false;
  bool sizing_border_ = true;
  TaskbarIntegration taskbar_;
  win::HICON small_icon_ = nullptr;
  win::HICON big_icon_ = nullptr;
  bool layered_ = false;
  std::unique_ptr<runtime_base::UnclaimedKeyHandler> key_handler_;
  runtime_base::MenuAcceleratorMap accelerators_;
  int32_t modal_child_count_ = 0;
  // Set while this modal child is counted in its parent.
  bool counted_in_parent_ = false;
  bool size_is_content_size_ = false;
  bool movable_ = true;
  bool resizable_ = true;
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool full_screen_allowed_ = true;
  std::string title_;
  WindowSize last_size_;
  double opacity_ = 1.0;
  uint32_t background_color_ = 0xFFFFFFFF;
  bool offscreen_ = false;
  // The parent window, gone once it is destroyed.
  base::WeakLink<HostWindow> parent_link_;
  base::WeakLinkIssuerFor<HostWindow> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_WINDOW_HOST_WINDOW_H_
