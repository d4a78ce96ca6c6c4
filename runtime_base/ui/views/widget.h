// The top-level widget: a real desktop window (its own registered class) with a root view tree,
// a focus keeper, state and geometry in DIP, and painting of the views into the window's surface.
//
//   class Delegate : public runtime_base::WindowContentsDelegate { ... };   // supplies the
//   contents view runtime_base::Widget widget; runtime_base::WidgetInitParams params;
//   params.delegate = &delegate;
//   params.bounds = {100, 100, 800, 600};      // DIP, window bounds
//   widget.Init(std::move(params));            // a hidden window
//   widget.Show();                             // shown, activated, painted and presented
//   widget.SetBounds({0, 0, 400, 300});        // observers hear OnWidgetBoundsChanged in DIP
//   widget.Close();                            // asks the client view, closes in a later message
//
// Window kinds: a framed window is an overlapped window with caption and system menu, a sizing
// frame and maximize box when the delegate can resize and maximize, a minimize box when it can
// minimize; `remove_standard_frame` or a popup makes a frameless popup window; `translucent` adds
// WS_EX_LAYERED, a window that is not activatable WS_EX_NOACTIVATE; `parent` is the owner window.
//
// Every message of the window passes first through the NativeWindowHost's PreHandleMessage;
// then the widget handles size and move (observers, the delegate's OnWidgetMove, a repaint),
// activation, close (Close), hit tests (the non-client view), size limits (the root view's minimum
// and maximum size), display and DPI changes (DisplayProvider::Refresh, a repaint at the new
// scale), sizing (the aspect ratio), key presses (the focus keeper's accelerators), presses of
// the primary mouse button in the client area, wheel turns and touches going down (the views
// under the point, runtime_base/ui/views/view.h; a touch's moves and lifting go to the view that
// took it going down).
//
// Always on top: the level texts "", "normal", "floating", "status" and "screen-saver" all put the
// window in the desktop's topmost band (it has one band); another text, when setting on top,
// writes "Unknown level: " and the text to `error` and still sets the window on top. The relative
// level is accepted and not used (the band has no sub-levels).
//
// Aspect ratio: the desktop sends no sizing messages while a user drags, so the ratio is applied
// in SetBounds (the width wins, the height follows) and to WM_SIZING when one arrives.
//
// Full screen: the desktop has no full-screen state of its own; the widget removes caption and
// sizing frame, covers the monitor's bounds and, when leaving, restores the styles and the
// earlier bounds (or maximized state).
//
// Threads: the widget, its views and its window belong to the thread that called Init, whose
// task loop must run the window's messages. Ownership: the caller owns the widget; the widget owns
// its native window port, native window host, views (the delegate's contents view unless
// owned by client) and focus keeper. The delegate and observers are not owned.

#ifndef RUNTIME_BASE_UI_VIEWS_WIDGET_H_
#define RUNTIME_BASE_UI_VIEWS_WIDGET_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx2d/bitmap.h"
#include "runtime_base/ui/views/ui_geometry.h"
#include "runtime_base/ui/views/view.h"
#include "runtime_base/ui/views/window_focus_keeper.h"
#include "win/desktop/window.h"
#include "win/geometry.h"

namespace runtime_base {

class WindowContentView;
class WindowFrameView;
class WindowFrameArea;
class Widget;

// The window's delegate; also supplies the root (contents) view.
class WindowContentsDelegate {
 public:
  virtual bool CanResize() const { return false; }
  virtual bool CanMaximize() const { return false; }
  virtual bool CanMinimize() const { return false; }
  virtual std::u16string GetWindowTitle() const { return {}; }
  virtual Widget* GetWidget() = 0;
  virtual View* GetContentsView() = 0;
  virtual View* GetInitiallyFocusedView() { return nullptr; }
  // Default: a plain WindowContentView around the contents view. The widget owns the result.
  virtual WindowContentView* CreateWindowContentView(Widget* widget);
  // Null: the standard frame for framed windows, the base frame for frameless ones. The widget
  // owns the result.
  virtual WindowFrameView* CreateWindowFrameView(Widget* /*widget*/) { return nullptr; }
  virtual bool ShouldDescendIntoChildForEventHandling(win::HWND /*child*/, UiPoint /*location*/) {
    return true;
  }
  virtual void OnWidgetMove() {}
  // The widget is going away (before its native window is destroyed).
  virtual void WindowClosing() {}

 protected:
  virtual ~WindowContentsDelegate() = default;
};

class WidgetObserver {
 public:
  virtual void OnWidgetActivationChanged(Widget* /*widget*/, bool /*active*/) {}
  // The window bounds in DIP screen coordinates.
  virtual void OnWidgetBoundsChanged(Widget* /*widget*/, const UiRect& /*new_bounds*/) {}
  virtual void OnWidgetDestroying(Widget* /*widget*/) {}

 protected:
  virtual ~WidgetObserver() = default;
};

// The native message pre-handler of a top-level widget: every message of the widget's window
// passes through it first. Owned by the widget.
class NativeWindowHost {
 public:
  NativeWindowHost();
  virtual ~NativeWindowHost();
  // True: handled, *result is the answer, no further processing.
  virtual bool PreHandleMessage(win::UINT /*message*/, win::WPARAM /*wparam*/,
                                win::LPARAM /*lparam*/, win::LRESULT* /*result*/) {
    return false;
  }
  // The widget's window; null before Init and after the window went.
  win::HWND hwnd() const;
  Widget* widget() const { return widget_; }

 private:
  friend class Widget;
  Widget* widget_ = nullptr;
};

// The widget's platform part. Owned by the widget.
class NativeWindowPort {
 public:
  NativeWindowPort();
  virtual ~NativeWindowPort();
  // 1 normal, 2 minimized, 3 maximized, 5 full screen; each shows the window (activated).
  void ShowWithWindowState(int32_t state);
  bool IsVisible() const;
  // Re-creates the non-client frame view (after the frame type changed).
  virtual void FrameTypeChanged();
  // An activation change of the widget's window (WM_ACTIVATE, after the observers heard it):
  // `reason` is the message's kWa* code (0 inactive, 1 active, 2 by a click), `gained` the window
  // taking activation and `lost` the one giving it up (either may be null). Default: nothing.
  virtual void OnActivationChanged(int32_t reason, win::HWND gained, win::HWND lost);
  win::HWND hwnd() const;
  Widget* widget() const { return widget_; }

 private:
  friend class Widget;
  Widget* widget_ = nullptr;
};

enum class FrameType { kDefault, kForceNative, kForceCustom };

struct WidgetInitParams {
  enum class Type { kWindow, kPopup } type = Type::kWindow;
  WindowContentsDelegate* delegate = nullptr;  // not owned
  UiRect bounds;                               // DIP, window bounds
  bool remove_standard_frame = false;          // frameless: a popup-style window
  bool translucent = false;                    // layered, transparent background
  bool shadow = true;                          // the desktop draws no shadows: kept, not acted on
  bool activatable = true;
  win::HWND parent = nullptr;                            // owner window
  std::unique_ptr<NativeWindowPort> native_window_port;  // null: a plain one
  std::unique_ptr<NativeWindowHost> native_window_host;  // null: a plain one
};

class Widget {
 public:
  Widget();
  // Closes the native window now if still open.
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // Creates the hidden native window, the root view and the non-client view. Once only; a window
  // the desktop refuses leaves the widget closed (IsClosed) with a log line.
  void Init(WidgetInitParams params);
  void AddObserver(WidgetObserver* observer);
  void RemoveObserver(WidgetObserver* observer);
  WindowContentsDelegate* window_contents_delegate() const { return delegate_; }
  // The delegate's contents view is placed in the client view, inside the non-client view, inside
  // the root view; the root view fills the client area.
  View* GetRootView();
  WindowFrameArea* window_frame_area() { return window_frame_area_; }
  WindowContentView* window_content_view();
  NativeWindowPort* native_window_port() { return native_window_port_.get(); }
  NativeWindowHost* native_window_host() { return native_window_host_.get(); }
  WindowFocusKeeper* GetWindowFocusKeeper() { return &window_focus_keeper_; }
  // The view the window's key messages go to: the one that took the last press, else the innermost
  // view under the focus that takes keys; null for none.
  View* KeyMessageTarget() const;
  // Whether the window's key presses go first to a view that hands back what it does not use
  // (View::HandsBackUnusedKeys), before any accelerator of the window.
  bool KeysGoFirstToAViewThatHandsThemBack() const;
  // The window handle (null before Init and once closed).
  win::HWND GetNativeView() const { return hwnd_; }
  win::HWND GetNativeWindow() const { return hwnd_; }

  // Visibility and activation. Show keeps a minimized or maximized state; a fresh shown window
  // presents once.
  void Show();
  void ShowInactive();
  void Hide();
  bool IsVisible() const;
  void Activate();
  // Activates the next window down that can take it.
  void Deactivate();
  bool IsActive() const;

  // State.
  void Maximize();
  void Minimize();
  void Restore();
  bool IsMaximized() const;
  bool IsMinimized() const;
  void SetFullscreen(bool fullscreen);
  bool IsFullscreen() const { return fullscreen_; }

  // Geometry, DIP, screen coordinates.
  void SetBounds(const UiRect& bounds);
  UiRect GetWindowBoundsInScreen() const;
  UiRect GetClientAreaBoundsInScreen() const;
  // The normal-state bounds, also while minimized, maximized or in full screen.
  UiRect GetRestoredBounds() const;
  // On the display nearest the window (its work area), clamped to it.
  void CenterWindow(const UiSize& size);
  // Re-reads the root view's minimum and maximum size and keeps the window within them.
  void OnSizeConstraintsChanged();
  // Width / height of the window bounds less `extra_size`; 0 (or below, or NaN) clears.
  void SetAspectRatio(double ratio, const UiSize& extra_size);

  // Appearance.
  // Reads the delegate's GetWindowTitle into the window's title.
  void UpdateWindowTitle();
  // Marks the widget dirty; the paint runs in a later task of the window's thread (once for
  // many calls).
  void SchedulePaintInRect(const UiRect& rect);
  // Lays out if needed, paints the root view into the bitmap and presents it at once (nothing
  // while hidden, minimized or closed).
  void PaintNow();
  void FlashFrame(bool flash);
  void SetAlwaysOnTop(bool on_top, const std::string& level, int32_t relative_level,
                      std::string* error);
  bool IsAlwaysOnTop() const;
  // The level and relative level of the last SetAlwaysOnTop, kept for the desktop's record.
  const std::string& always_on_top_level() const { return always_on_top_level_; }
  int32_t always_on_top_relative_level() const { return always_on_top_relative_level_; }
  void set_frame_type(FrameType frame_type);
  FrameType frame_type() const { return frame_type_; }
  // True unless the frame is forced custom or the window has no standard frame.
  bool ShouldUseNativeFrame() const;

  // Closing.
  // Asks the client view's CanClose(); closes (posted) when it answers true. Hides at once.
  void Close();
  // Closes at once: WindowClosing, observers' OnWidgetDestroying, native window destroyed.
  void CloseNow();
  bool IsClosed() const { return closed_; }

  // Painting figures, for tests and benchmarks: the presentations made so far and the bitmap last
  // presented (client pixels).
  int32_t presented_frame_count() const { return presented_frames_; }
  const gfx2d::Bitmap& surface_bitmap() const { return bitmap_; }

  // Re-creates the frame view (NativeWindowPort::FrameTypeChanged calls it).
  void RecreateFrameView();

 private:
  friend class NativeWindowPort;
  class WindowRootView;
  static win::LRESULT WindowProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                                      win::LPARAM lparam);
  win::LRESULT HandleMessage(win::HWND window, win::UINT message, win::WPARAM wparam,
                             win::LPARAM lparam);
  // Sizes the root view to the client area (unless minimized), tells observers of new bounds and,
  // when visible, repaints.
  void SyncClientArea(bool moved);
  void HandleMinMaxInfo(win::LPARAM lparam);
  void HandleSizing(win::WPARAM edge, win::LPARAM lparam);
  bool HandleKeyDown(win::WPARAM key);
  // F10 alone, or a key with Alt alone held: the keys of a window's menu bar.
  static bool IsMenuBarKey(win::WPARAM key);
  // Hands a key message to the view that took the last press; true when it took it.
  bool DeliverKeyMessage(win::UINT message, win::WPARAM key);
  void OnWindowDestroyed();
  void NotifyBoundsChanged();
  // The pointer's moves, releases and leaving, in DIP of the root view.
  void HandleMouseMove(const UiPoint& point);
  void HandleMouseRelease(const UiPoint& point, int32_t button_flags);
  void HandleMouseLeave();
  // A wheel turn (or sideways tilt) and a touch's message, their points in screen pixels.
  void HandleMouseWheel(win::HWND window, win::WPARAM wparam, win::LPARAM lparam, bool horizontal);
  void HandleTouch(win::HWND window, win::UINT message, win::WPARAM wparam, win::LPARAM lparam);
  // `view` when it is still in the tree, else null.
  View* LiveView(View* view) const;
  // The innermost view at or below `view` that takes key messages, the topmost of siblings first;
  // null for none.
  static View* KeyViewAtOrBelow(View* view);
  UiRect ApplyAspectRatio(const UiRect& bounds) const;
  void ShowWithCommand(int command);
  UiRect PixelsToDip(const win::RECT& rect) const;
  win::RECT DipToPixels(const UiRect& rect) const;

  WindowContentsDelegate* delegate_ = nullptr;
  std::unique_ptr<NativeWindowPort> native_window_port_;
  std::unique_ptr<NativeWindowHost> native_window_host_;
  WindowFocusKeeper window_focus_keeper_;
  std::unique_ptr<WindowRootView> root_view_;
  WindowFrameArea* window_frame_area_ = nullptr;  // owned by the root view
  // The view that took the last press, until the release, and the view the pointer is over.
  // Both are only compared against the tree before use: either may have gone meanwhile.
  View* mouse_handler_ = nullptr;
  View* hovered_view_ = nullptr;
  // The view that took the last press: the window's key messages go to it (compared the same
  // way).
  View* key_view_ = nullptr;
  // The view that took each touch going down, by the touch's id, until it lifts (compared the
  // same way).
  std::map<uint32_t, View*> touch_views_;
  std::vector<WidgetObserver*> observers_;
  win::HWND hwnd_ = nullptr;
  bool framed_ = false;
  bool translucent_ = false;
  bool closed_ = false;
  bool closing_ = false;
  bool close_posted_ = false;
  bool paint_posted_ = false;
  bool needs_paint_ = true;
  FrameType frame_type_ = FrameType::kDefault;
  std::string always_on_top_level_;
  int32_t always_on_top_relative_level_ = 0;
  // Full screen: what to go back to.
  bool fullscreen_ = false;
  bool fullscreen_was_maximized_ = false;
  win::LONG_PTR fullscreen_saved_style_ = 0;
  win::RECT fullscreen_saved_bounds_ = {};
  // The aspect ratio (0: none) and the size outside it, DIP.
  double aspect_ratio_ = 0;
  UiSize aspect_extra_;
  // The last bounds told to observers (pixels), so a repeated message tells nothing.
  win::RECT last_bounds_ = {};
  gfx2d::Bitmap bitmap_;
  int32_t presented_frames_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_VIEWS_WIDGET_H_
