/*
 * Ties a native window to a tree of views. Init builds the views first and then the window, whose
 * messages reach HandleMessage through the widget pointer stored in the window. Size and move
 * messages pass through SyncClientArea, which sizes the root view, reports new bounds and paints.
 * Paint requests are gathered into one posted message, and PaintNow draws the whole tree into
 * bitmap_ and presents it. Views remembered between messages for pointer, touch and key input are
 * checked against the tree by LiveView before they are called. Close asks, hides and posts;
 * CloseNow notifies and destroys.
 */
#include "runtime_base/ui/views/widget.h"

#include <algorithm>
#include <cmath>

#include "base/process/logging.h"
#include "gfx2d/raster_canvas.h"
#include "runtime_base/ui/views/dip_conversion.h"
#include "runtime_base/ui/views/display_provider.h"
#include "runtime_base/ui/views/window_frame_area.h"
#include "win/desktop/client_coordinates.h"
#include "win/desktop/input.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_surface.h"

namespace runtime_base {
namespace {

constexpr win::UINT kWmPaint = 0x000F;          // WM_PAINT
constexpr win::UINT kWmSettingChange = 0x001A;  // WM_SETTINGCHANGE
constexpr win::UINT kWmNcHitTest = 0x0084;      // WM_NCHITTEST
constexpr win::UINT kWmSizing = 0x0214;         // WM_SIZING
constexpr win::UINT kWmMouseLeave = 0x02A3;     // WM_MOUSELEAVE

// The edges of WM_SIZING (WMSZ_*).
constexpr win::WPARAM kSizingLeft = 1;
constexpr win::WPARAM kSizingRight = 2;
constexpr win::WPARAM kSizingTop = 3;
constexpr win::WPARAM kSizingTopLeft = 4;
constexpr win::WPARAM kSizingTopRight = 5;
constexpr win::WPARAM kSizingBottom = 6;

constexpr char16_t kWidgetClassName[] = u"KilnWidget";

// The widget's own messages: a posted close and a posted paint.
win::UINT CloseMessage() {
  // The number is known only at run time, so it cannot be a case label; HandleMessage compares
  // against it in its default branch.
  static const win::UINT message = win::RegisterWindowMessageW(u"KilnWidgetClose");
  return message;
}
win::UINT PaintMessage() {
  static const win::UINT message = win::RegisterWindowMessageW(u"KilnWidgetPaint");
  return message;
}

UiRect RectToUi(const win::RECT& rect) {
  // The subtraction is done in 64 bits, because the span between a far negative left and a far
  // positive right does not fit in 32.
  return MakeSaturatedRect(rect.left, rect.top, int64_t{rect.right} - rect.left,
                           int64_t{rect.bottom} - rect.top);
}

win::RECT UiToRect(const UiRect& rect) {
  // The sums for right and bottom below are plain 32-bit additions, which rely on the rectangle
  // having gone through MakeSaturatedRect.
  const UiRect safe = MakeSaturatedRect(rect.x, rect.y, rect.width, rect.height);
  return {safe.x, safe.y, safe.x + safe.width, safe.y + safe.height};
}

int32_t RoundToInt32(double value) {
  // NaN is the one value unequal to itself; it gives 0, as rounding it has no defined result.
  if (!(value == value)) return 0;
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  return static_cast<int32_t>(std::clamp<double>(std::lround(value), INT32_MIN, INT32_MAX));
}

// An empty level counts as known. The answer decides only whether SetAlwaysOnTop reports an error
// text.
bool KnownTopmostLevel(const std::string& level) {
  return level.empty() || level == "normal" || level == "floating" || level == "status" ||
         level == "screen-saver";
}

// The high bit of the key state means the key is down; the low bit is the toggle state of keys
// such as Caps Lock and is masked off.
bool KeyDown(int key) { return (win::GetKeyState(key) & 0x8000) != 0; }

// F10: the key that puts a menu bar into its keyboard mode.
constexpr win::WPARAM kMenuBarKey = 0x79;

// Whether the view, or a descendant filling the same area through views that all fill it, paints
// an opaque background over the whole `size` (children at the origin only).
bool CoveredOpaquely(const View* view, UiSize size) {
  // A view smaller than `size` ends the search below it too, as its children are clipped to it.
  if (!view->GetVisible() || view->bounds().width < size.width ||
      view->bounds().height < size.height) {
    return false;
  }
  // Only full alpha counts, since anything less would let the pixels of the last frame show
  // through.
  if (view->has_background() && (view->background_color() >> 24) == 0xFF) return true;
  for (const View* child : view->children()) {
    // Each child is judged alone: two children that each cover half are not added up. The answer
    // is then false, which costs one needless erase and nothing else.
    if (child->bounds().x == 0 && child->bounds().y == 0 && CoveredOpaquely(child, size)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The root of a widget's views: names the widget and holds the non-client view, which fills it.
class Widget::WindowRootView : public View {
 public:
  // set_widget on the root is what makes GetWidget work for the whole tree. The class keeps its
  // own pointer because the one in View is private.
  explicit WindowRootView(Widget* widget) : widget_(widget) { set_widget(widget); }

  void Layout() override {
    // The frame area is null until Init has made it and again while the widget is being destroyed.
    if (widget_->window_frame_area_ != nullptr) {
      widget_->window_frame_area_->SetBoundsRect({0, 0, width(), height()});
    }
  }
  // An empty size means no limit to HandleMinMaxInfo, which asks for this and for the maximum.
  UiSize GetMinimumSize() const override {
    return widget_->window_frame_area_ == nullptr ? UiSize()
                                                  : widget_->window_frame_area_->GetMinimumSize();
  }
  UiSize GetMaximumSize() const override {
    return widget_->window_frame_area_ == nullptr ? UiSize()
                                                  : widget_->window_frame_area_->GetMaximumSize();
  }

 private:
  Widget* widget_;
};

// Init calls this before the native window exists, so an override gets a widget without a window.
WindowContentView* WindowContentsDelegate::CreateWindowContentView(Widget* widget) {
  return new WindowContentView(widget, GetContentsView());
}

NativeWindowHost::NativeWindowHost() = default;
NativeWindowHost::~NativeWindowHost() = default;
win::HWND NativeWindowHost::hwnd() const {
  return widget_ == nullptr ? nullptr : widget_->GetNativeView();
}

NativeWindowPort::NativeWindowPort() = default;
NativeWindowPort::~NativeWindowPort() = default;

// State 2 shows minimized, 3 maximized and 5 fullscreen; any other value shows the window
// normally.
void NativeWindowPort::ShowWithWindowState(int32_t state) {
  if (widget_ == nullptr) return;
  switch (state) {
    case 2:
      widget_->ShowWithCommand(win::kSwShowMinimized);
      return;
    case 3:
      widget_->ShowWithCommand(win::kSwShowMaximized);
      return;
    case 5:
      // Fullscreen is set before showing, so that a hidden window first appears at its fullscreen
      // size.
      widget_->SetFullscreen(true);
      widget_->Show();
      return;
    default:
      widget_->ShowWithCommand(win::kSwShowNormal);
      return;
  }
}

bool NativeWindowPort::IsVisible() const { return widget_ != nullptr && widget_->IsVisible(); }

// Reached from Widget::set_frame_type; an override can react to the change in another way than by
// rebuilding the frame view.
void NativeWindowPort::FrameTypeChanged() {
  if (widget_ != nullptr) widget_->RecreateFrameView();
}

void NativeWindowPort::OnActivationChanged(int32_t, win::HWND, win::HWND) {}

win::HWND NativeWindowPort::hwnd() const {
  return widget_ == nullptr ? nullptr : widget_->GetNativeView();
}

Widget::Widget() = default;

Widget::~Widget() {
  // Closes the window while the views and the delegate pointer are still in place, as the closing
  // notifications may use them.
  if (hwnd_ != nullptr && !closed_) CloseNow();
  // The views go before the native parts, which they never reach.
  window_frame_area_ = nullptr;
  root_view_.reset();
}

void Widget::Init(WidgetInitParams params) {
  if (root_view_ != nullptr) return;  // once only
  delegate_ = params.delegate;
  native_window_port_ = params.native_window_port != nullptr ? std::move(params.native_window_port)
                                                             : std::make_unique<NativeWindowPort>();
  native_window_port_->widget_ = this;
  // The host must be in place before the window is created: creation already sends messages, and
  // HandleMessage offers each of them to the host first.
  native_window_host_ = params.native_window_host != nullptr ? std::move(params.native_window_host)
                                                             : std::make_unique<NativeWindowHost>();
  native_window_host_->widget_ = this;
  translucent_ = params.translucent;
  // Set before RecreateFrameView runs below, which reads it through ShouldUseNativeFrame to choose
  // the frame view.
  framed_ = !params.remove_standard_frame && params.type == WidgetInitParams::Type::kWindow;

  // The views: root > non-client view > (frame view, client view > contents view).
  root_view_ = std::make_unique<WindowRootView>(this);
  // The root view owns this through AddChildView; the member only points to it.
  window_frame_area_ = new WindowFrameArea;
  root_view_->AddChildView(window_frame_area_);
  window_frame_area_->SetWindowContentView(delegate_ != nullptr
                                               ? delegate_->CreateWindowContentView(this)
                                               : new WindowContentView(this, nullptr));
  // There is no window yet, so the paint this asks for is merely noted in needs_paint_.
  RecreateFrameView();

  win::DWORD style = win::kWsPopup;
  if (framed_) {
    style = win::kWsOverlappedWindow;
    const bool resize = delegate_ != nullptr && delegate_->CanResize();
    // A window that cannot be resized loses its maximize box as well, whatever CanMaximize says.
    // Without a delegate all three abilities are off.
    if (!resize) style &= ~(win::kWsThickFrame | win::kWsMaximizeBox);
    if (delegate_ == nullptr || !delegate_->CanMaximize()) style &= ~win::kWsMaximizeBox;
    if (delegate_ == nullptr || !delegate_->CanMinimize()) style &= ~win::kWsMinimizeBox;
  }
  win::DWORD ex_style = 0;
  if (params.translucent) ex_style |= win::kWsExLayered;
  if (!params.activatable) ex_style |= win::kWsExNoActivate;

  // A function-local static, so the window class is registered once, by the first Init in the
  // process. If that fails the atom is 0 and the creation below goes by the class name.
  static const win::ATOM atom = [] {
    win::WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &Widget::WindowProcedure;
    window_class.lpszClassName = kWidgetClassName;
    return win::RegisterClassExW(&window_class);
  }();
  // The bounds are DIP of the display they start on.
  const float scale =
      DisplayProvider::Get()->GetDisplayNearestPoint(params.bounds.origin()).scale_factor;
  // There is no window to ask for a scale yet, so the display nearest the origin gives it. At
  // scale 1.5, bounds of 400 x 300 at 100,100 become 600 x 450 at 150,150.
  const UiRect pixels = ScaleRectOutward(params.bounds, scale);
  const std::u16string title = delegate_ != nullptr ? delegate_->GetWindowTitle() : u"";
  // The last argument comes back to WindowProcedure in the creation message, so hwnd_ is already
  // set and messages are already handled while this call runs.
  win::HWND hwnd = win::CreateWindowExW(
      ex_style, atom != 0 ? win::MakeIntAtom(atom) : kWidgetClassName, title.c_str(), style,
      pixels.x, pixels.y, pixels.width, pixels.height, params.parent, nullptr, nullptr, this);
  if (hwnd == nullptr) {
    KILN_LOG(base::kLogError) << "the desktop refused a widget's window (error "
                              << win::GetLastError() << ")";
    // Marks the widget closed, so that later calls such as Show, SetBounds and Close return early.
    closed_ = true;
    return;
  }
  hwnd_ = hwnd;
  // Taken before the sync, so that the sync does not report the first placement as a change of
  // bounds.
  win::GetWindowRect(hwnd_, &last_bounds_);
  SyncClientArea(false);
  // Done last, when the view to focus is in the tree and the window has its size.
  if (delegate_ != nullptr)
    window_focus_keeper_.SetFocusedView(delegate_->GetInitiallyFocusedView());
}

// Null and duplicates are ignored, so an observer hears each event once. Observers are not owned
// and must remove themselves before they are deleted.
void Widget::AddObserver(WidgetObserver* observer) {
  if (observer == nullptr ||
      std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
    return;
  }
  observers_.push_back(observer);
}

void Widget::RemoveObserver(WidgetObserver* observer) { std::erase(observers_, observer); }

View* Widget::GetRootView() { return root_view_.get(); }

WindowContentView* Widget::window_content_view() {
  return window_frame_area_ == nullptr ? nullptr : window_frame_area_->window_content_view();
}

void Widget::RecreateFrameView() {
  if (window_frame_area_ == nullptr) return;
  // The delegate's frame view wins; when it gives none, the choice falls to the native frame or a
  // plain one.
  WindowFrameView* frame = delegate_ != nullptr ? delegate_->CreateWindowFrameView(this) : nullptr;
  if (frame == nullptr) {
    frame = ShouldUseNativeFrame() ? new NativeFrameView(this) : new WindowFrameView;
  }
  window_frame_area_->SetFrameView(frame);
  root_view_->InvalidateLayout();
  SchedulePaintInRect({});
}

// Visibility and activation

void Widget::ShowWithCommand(int command) {
  if (hwnd_ == nullptr || closed_) return;
  win::ShowWindow(hwnd_, command);
  // A window shown with nothing new to draw keeps its surface.
  if (needs_paint_) PaintNow();
}

// A minimized or maximized window is shown as it is; the normal command would restore it.
void Widget::Show() {
  ShowWithCommand(IsMinimized() || IsMaximized() ? win::kSwShow : win::kSwShowNormal);
}

// The same choice as in Show, with the commands that do not activate the window.
void Widget::ShowInactive() {
  ShowWithCommand(IsMinimized()   ? win::kSwShowMinNoActive
                  : IsMaximized() ? win::kSwShowNa
                                  : win::kSwShowNoActivate);
}

void Widget::Hide() {
  if (hwnd_ != nullptr) win::ShowWindow(hwnd_, win::kSwHide);
}

bool Widget::IsVisible() const { return hwnd_ != nullptr && win::IsWindowVisible(hwnd_); }

void Widget::Activate() {
  if (hwnd_ == nullptr || closed_) return;
  // Restored first, since otherwise the window would become active while still an icon.
  if (IsMinimized()) ShowWithCommand(win::kSwRestore);
  win::SetActiveWindow(hwnd_);
}

// A window loses activation by another one gaining it, so this walks the windows in z-order and
// tries each that is visible, enabled, not minimized and allowed to be activated. When none
// accepts, this window stays active.
void Widget::Deactivate() {
  if (!IsActive()) return;
  for (win::HWND other : win::GetWindowsInZOrder()) {
    if (other == hwnd_ || !win::IsWindowVisible(other) || !win::IsWindowEnabled(other) ||
        win::IsIconic(other) ||
        (win::GetWindowLongW(other, win::kGwlExStyle) & win::kWsExNoActivate) != 0) {
      continue;
    }
    // SetActiveWindow returns the window that was active before, which can be null even on
    // success, so the active window is asked for as well.
    if (win::SetActiveWindow(other) != nullptr || win::GetActiveWindow() == other) return;
  }
}

bool Widget::IsActive() const { return hwnd_ != nullptr && win::GetActiveWindow() == hwnd_; }

// State

void Widget::Maximize() {
  // Maximizing would disturb the style and placement that fullscreen set up and will undo.
  if (fullscreen_) return;
  ShowWithCommand(win::kSwShowMaximized);
}

void Widget::Minimize() { ShowWithCommand(win::kSwMinimize); }

void Widget::Restore() {
  // Leaving fullscreen is the whole restore: a visible window that was maximized before it goes
  // back to maximized, not to its normal size.
  if (fullscreen_) {
    SetFullscreen(false);
    return;
  }
  ShowWithCommand(win::kSwRestore);
}

// False in fullscreen, also when the window was maximized before; fullscreen_was_maximized_
// remembers that.
bool Widget::IsMaximized() const {
  return hwnd_ != nullptr && !fullscreen_ && win::IsZoomed(hwnd_);
}

bool Widget::IsMinimized() const { return hwnd_ != nullptr && win::IsIconic(hwnd_); }

void Widget::SetFullscreen(bool fullscreen) {
  if (hwnd_ == nullptr || closed_ || fullscreen == fullscreen_) return;
  constexpr win::LONG_PTR kFrameBits = win::kWsCaption | win::kWsThickFrame;
  if (fullscreen) {
    // Must be read before the restore on the next line, which ends the maximized state.
    fullscreen_was_maximized_ = win::IsZoomed(hwnd_) != 0;
    if (win::IsZoomed(hwnd_) || win::IsIconic(hwnd_)) win::ShowWindow(hwnd_, win::kSwRestore);
    // Read after the restore, so that the saved bounds and style are those of the normal window
    // and not of a maximized or minimized one.
    win::WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    win::GetWindowPlacement(hwnd_, &placement);
    fullscreen_saved_bounds_ = placement.rcNormalPosition;
    fullscreen_saved_style_ = win::GetWindowLongW(hwnd_, win::kGwlStyle);
    // Set before the style and position change, because those calls send size and move messages at
    // once, and code run by them must already see the fullscreen state.
    fullscreen_ = true;
    // Without the caption and sizing border the client area can fill the whole monitor.
    win::SetWindowLongW(hwnd_, win::kGwlStyle, fullscreen_saved_style_ & ~kFrameBits);
    win::MONITORINFO info = {};
    info.cbSize = sizeof(info);
    win::GetMonitorInfoW(win::MonitorFromWindow(hwnd_, win::kMonitorDefaultToNearest), &info);
    // The full monitor rectangle, not the work area, so the window covers the taskbar too.
    const win::RECT& monitor = info.rcMonitor;
    win::SetWindowPos(hwnd_, nullptr, monitor.left, monitor.top, win::RectWidth(monitor),
                      win::RectHeight(monitor), win::kSwpNoZOrder | win::kSwpNoActivate);
  } else {
    fullscreen_ = false;
    // The style goes back first, so that the bounds set next are those of a window with its frame.
    win::SetWindowLongW(hwnd_, win::kGwlStyle, fullscreen_saved_style_);
    const win::RECT& saved = fullscreen_saved_bounds_;
    win::SetWindowPos(hwnd_, nullptr, saved.left, saved.top, win::RectWidth(saved),
                      win::RectHeight(saved), win::kSwpNoZOrder | win::kSwpNoActivate);
    // Only for a visible window, as the maximize command would also show a hidden one.
    if (fullscreen_was_maximized_ && IsVisible()) win::ShowWindow(hwnd_, win::kSwShowMaximized);
  }
  // The styles changed the client area even where the window bounds stayed.
  SyncClientArea(false);
}

// Geometry

UiRect Widget::PixelsToDip(const win::RECT& rect) const {
  return ScreenToDipRect(hwnd_, RectToUi(rect));
}

win::RECT Widget::DipToPixels(const UiRect& rect) const {
  return UiToRect(DipToScreenRect(hwnd_, rect));
}

UiRect Widget::ApplyAspectRatio(const UiRect& bounds) const {
  // A ratio of 0 means none is set, and the bounds pass through unchanged.
  if (!(aspect_ratio_ > 0)) return bounds;
  // The width wins: the height follows from the width less the extra size.
  const double content_width = std::max(0, bounds.width - aspect_extra_.width);
  // With a ratio of 2 and an extra size of 16 x 39, a width of 816 leaves 800 for the content, so
  // the height is 400 + 39 = 439, whatever height was asked for. The sum is made in 64 bits and
  // saturated below.
  const int64_t height =
      int64_t{RoundToInt32(content_width / aspect_ratio_)} + aspect_extra_.height;
  return MakeSaturatedRect(bounds.x, bounds.y, bounds.width, height);
}

// Negative sizes become 0, and the ratio is applied in DIP before the conversion to pixels. The
// views are not touched here: they follow through the size and move messages that the new position
// causes.
void Widget::SetBounds(const UiRect& bounds) {
  if (hwnd_ == nullptr || closed_) return;
  const UiRect wanted = ApplyAspectRatio(
      MakeSaturatedRect(bounds.x, bounds.y, std::max(0, bounds.width), std::max(0, bounds.height)));
  const win::RECT pixels = DipToPixels(wanted);
  win::SetWindowPos(hwnd_, nullptr, pixels.left, pixels.top, win::RectWidth(pixels),
                    win::RectHeight(pixels), win::kSwpNoZOrder | win::kSwpNoActivate);
}

UiRect Widget::GetWindowBoundsInScreen() const {
  win::RECT rect = {};
  if (hwnd_ == nullptr || !win::GetWindowRect(hwnd_, &rect)) return {};
  return PixelsToDip(rect);
}

UiRect Widget::GetClientAreaBoundsInScreen() const {
  win::RECT window_rect = {}, client = {};
  if (hwnd_ == nullptr || !win::GetWindowRect(hwnd_, &window_rect) ||
      !win::GetClientRect(hwnd_, &client)) {
    return {};
  }
  // The desktop places the client area inside the frame its styles give at the window's DPI.
  win::RECT frame = {0, 0, 0, 0};
  win::AdjustWindowRectExForDpi(
      &frame, static_cast<win::DWORD>(win::GetWindowLongW(hwnd_, win::kGwlStyle)), 0,
      static_cast<win::DWORD>(win::GetWindowLongW(hwnd_, win::kGwlExStyle)),
      win::GetDpiForWindow(hwnd_));
  // The frame was computed around an empty rectangle, so its left and top are negative. A frame of
  // -8,-31 on a window at 100,100 puts the client area at 108,131.
  const win::RECT screen = {window_rect.left - frame.left, window_rect.top - frame.top,
                            window_rect.left - frame.left + client.right,
                            window_rect.top - frame.top + client.bottom};
  return PixelsToDip(screen);
}

UiRect Widget::GetRestoredBounds() const {
  if (hwnd_ == nullptr) return {};
  // In fullscreen the window's own placement describes the monitor-sized window, so the bounds
  // saved on entry are used.
  if (fullscreen_) return PixelsToDip(fullscreen_saved_bounds_);
  win::WINDOWPLACEMENT placement = {};
  placement.length = sizeof(placement);
  if (!win::GetWindowPlacement(hwnd_, &placement)) return {};
  return PixelsToDip(placement.rcNormalPosition);
}

void Widget::CenterWindow(const UiSize& size) {
  if (hwnd_ == nullptr || closed_) return;
  const UiRect work = DisplayProvider::Get()->GetDisplayNearestWindow(hwnd_).work_area;
  // The inner max keeps the upper limit at 0 or above, as std::clamp requires the limits to be in
  // order.
  const int32_t width = std::clamp(size.width, 0, std::max(0, work.width));
  const int32_t height = std::clamp(size.height, 0, std::max(0, work.height));
  // On a work area of 1920 x 1040 at 0,0, a size of 800 x 600 lands at 560,220.
  SetBounds(MakeSaturatedRect(int64_t{work.x} + (work.width - width) / 2,
                              int64_t{work.y} + (work.height - height) / 2, width, height));
}

void Widget::OnSizeConstraintsChanged() {
  // In these states the current bounds are not the normal size, so sizing to them would say
  // nothing about the limits.
  if (hwnd_ == nullptr || closed_ || IsMinimized() || IsMaximized() || fullscreen_) return;
  // Sizing to the current bounds makes the desktop ask for the limits again and keep within them.
  win::RECT rect = {};
  win::GetWindowRect(hwnd_, &rect);
  win::SetWindowPos(hwnd_, nullptr, rect.left, rect.top, win::RectWidth(rect),
                    win::RectHeight(rect), win::kSwpNoZOrder | win::kSwpNoActivate);
}

// Zero, negative, infinite and NaN ratios all turn the ratio off. The window is not resized here;
// the ratio takes effect at the next SetBounds or the next drag of an edge.
void Widget::SetAspectRatio(double ratio, const UiSize& extra_size) {
  aspect_ratio_ = ratio > 0 && std::isfinite(ratio) ? ratio : 0;
  aspect_extra_ = {std::max(0, extra_size.width), std::max(0, extra_size.height)};
}

// Appearance

void Widget::UpdateWindowTitle() {
  if (hwnd_ == nullptr || closed_) return;
  const std::u16string title = delegate_ != nullptr ? delegate_->GetWindowTitle() : u"";
  win::SetWindowTextW(hwnd_, title.c_str());
}

void Widget::SchedulePaintInRect(const UiRect&) {
  // Noted even when nothing can be posted, so that a hidden window paints when it is next shown.
  needs_paint_ = true;
  if (hwnd_ == nullptr || closed_ || paint_posted_ || !IsVisible()) return;
  // One message in the queue serves all requests until it arrives. If posting fails the flag stays
  // false and the next request tries again.
  paint_posted_ = win::PostMessageW(hwnd_, PaintMessage(), 0, 0) != 0;
}

void Widget::PaintNow() {
  // A return here leaves needs_paint_ set, so the paint is still due when the window can be seen
  // again.
  if (hwnd_ == nullptr || closed_ || !IsVisible() || IsMinimized()) return;
  win::RECT client = {};
  win::GetClientRect(hwnd_, &client);
  const int32_t width = std::clamp(win::RectWidth(client), 0, win::kMaxSurfaceSide);
  const int32_t height = std::clamp(win::RectHeight(client), 0, win::kMaxSurfaceSide);
  root_view_->LayoutIfNeeded();
  // Cleared after the layout, because views that are resized ask for a paint themselves, and this
  // paint already covers them.
  needs_paint_ = false;
  // An empty client area has nothing to draw, but an empty surface is still presented in place of
  // the last frame.
  if (width == 0 || height == 0) {
    bitmap_.Reset();
    win::PresentWindowSurface(hwnd_, 0, 0, 0, nullptr);
    ++presented_frames_;
    return;
  }
  // The bitmap is kept between frames and allocated anew only when the client size changes.
  if (bitmap_.width() != width || bitmap_.height() != height) {
    if (!bitmap_.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height))) {
      KILN_LOG(base::kLogError) << "no memory for a " << width << "x" << height << " window";
      return;
    }
  }
  // Optimization: when a view filling the root has an opaque background, it covers every pixel
  // (the root's DIP bounds are the client area rounded outward), so clearing first would only be
  // painted over.
  if (!CoveredOpaquely(root_view_.get(), root_view_->bounds().size())) {
    // The bitmap may still hold the last frame, so it is cleared: to transparent for a translucent
    // window, else to the default background colour.
    bitmap_.EraseColor(translucent_ ? 0u : win::kClientBackgroundColor);
  }
  {
    gfx2d::RasterCanvas canvas(&bitmap_);
    const float scale = ScaleFactorForWindow(hwnd_);
    // Views paint in DIP and the bitmap is in pixels: at scale 1.5 a view 10 wide covers 15
    // pixels.
    canvas.Scale(scale, scale);
    root_view_->Paint(&canvas);
    // Flushed before the pixels are read for presenting.
    canvas.Flush();
  }
  win::PresentWindowSurface(hwnd_, width, height, static_cast<int>(bitmap_.row_bytes()),
                            reinterpret_cast<const uint32_t*>(bitmap_.pixels()));
  ++presented_frames_;
}

void Widget::FlashFrame(bool flash) {
  if (hwnd_ == nullptr || closed_) return;
  win::FLASHWINFO info = {sizeof(info), hwnd_, flash ? win::kFlashwAll : win::kFlashwStop,
                          flash ? 0xFFFFFFFFu : 0u, 0};
  win::FlashWindowEx(&info);
}

void Widget::SetAlwaysOnTop(bool on_top, const std::string& level, int32_t relative_level,
                            std::string* error) {
  // The level and relative level are stored, but the window itself is just topmost or not. `error`
  // may be null, and it is written only when an unknown level is turned on, so its old text stays
  // otherwise.
  always_on_top_level_ = level;
  always_on_top_relative_level_ = relative_level;
  if (on_top && !KnownTopmostLevel(level) && error != nullptr) {
    *error = "Unknown level: " + level;
  }
  if (hwnd_ == nullptr || closed_) return;
  win::SetWindowPos(hwnd_, on_top ? win::kHwndTopmost : win::kHwndNoTopmost, 0, 0, 0, 0,
                    win::kSwpNoMove | win::kSwpNoSize | win::kSwpNoActivate);
}

bool Widget::IsAlwaysOnTop() const {
  return hwnd_ != nullptr &&
         (win::GetWindowLongW(hwnd_, win::kGwlExStyle) & win::kWsExTopmost) != 0;
}

void Widget::set_frame_type(FrameType frame_type) {
  if (frame_type == frame_type_) return;
  frame_type_ = frame_type;
  // Goes through the port, so that an override decides what happens. Before Init there is no port,
  // and the stored type is read when Init creates the frame view.
  if (native_window_port_ != nullptr) native_window_port_->FrameTypeChanged();
}

bool Widget::ShouldUseNativeFrame() const {
  return framed_ && frame_type_ != FrameType::kForceCustom;
}

// Closing

void Widget::Close() {
  if (hwnd_ == nullptr || closed_ || close_posted_) return;
  WindowContentView* client = window_content_view();
  // The client view can refuse; nothing has changed by then, so Close may be called again later.
  if (client != nullptr && !client->CanClose()) return;
  // Makes further calls return early while the posted message is on its way.
  close_posted_ = true;
  Hide();
  // Posted and not done at once, so that a view or delegate calling Close from its own handler
  // returns before the window and its notifications go.
  win::PostMessageW(hwnd_, CloseMessage(), 0, 0);
}

void Widget::CloseNow() {
  if (hwnd_ == nullptr || closed_ || closing_) return;
  // Set before anyone is notified: a CloseNow from a callback then returns at once, and
  // OnWindowDestroyed, which runs inside DestroyWindow, does not notify a second time.
  closing_ = true;
  if (delegate_ != nullptr) delegate_->WindowClosing();
  // The loop runs over a copy because an observer may remove itself or others while it is called.
  // The check against the live list skips those removed, which may be deleted by then.
  const std::vector<WidgetObserver*> observers = observers_;
  for (WidgetObserver* observer : observers) {
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
      observer->OnWidgetDestroying(this);
    }
  }
  // A callback may already have had the window destroyed, which leaves hwnd_ null.
  if (hwnd_ != nullptr) win::DestroyWindow(hwnd_);
  closed_ = true;
  hwnd_ = nullptr;
}

void Widget::OnWindowDestroyed() {
  // Destroyed from outside: the delegate and observers hear of it as of a close.
  if (!closing_) {
    closing_ = true;
    if (delegate_ != nullptr) delegate_->WindowClosing();
    const std::vector<WidgetObserver*> observers = observers_;
    for (WidgetObserver* observer : observers) {
      if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
        observer->OnWidgetDestroying(this);
      }
    }
  }
  // Messages that still come after this one then find no widget and get default handling, so they
  // cannot reach a deleted widget.
  if (hwnd_ != nullptr) win::SetWindowLongPtrW(hwnd_, win::kGwlpUserData, 0);
  closed_ = true;
  hwnd_ = nullptr;
}

// Messages

win::LRESULT Widget::WindowProcedure(win::HWND window, win::UINT message, win::WPARAM wparam,
                                     win::LPARAM lparam) {
  // The creation message carries the widget given to CreateWindowExW. It is stored in the window
  // here, so later messages find it; a message sent earlier finds null and gets default handling.
  if (message == win::kWmNcCreate) {
    const auto* create = reinterpret_cast<const win::CREATESTRUCTW*>(lparam);
    auto* widget = static_cast<Widget*>(create->lpCreateParams);
    win::SetWindowLongPtrW(window, win::kGwlpUserData, reinterpret_cast<win::LONG_PTR>(widget));
    // Set here and not just after the creation returns, as handlers of messages sent during
    // creation use hwnd_.
    widget->hwnd_ = window;
  }
  auto* widget = reinterpret_cast<Widget*>(win::GetWindowLongPtrW(window, win::kGwlpUserData));
  if (widget == nullptr) return win::DefWindowProcW(window, message, wparam, lparam);
  return widget->HandleMessage(window, message, wparam, lparam);
}

win::LRESULT Widget::HandleMessage(win::HWND window, win::UINT message, win::WPARAM wparam,
                                   win::LPARAM lparam) {
  if (native_window_host_ != nullptr) {
    win::LRESULT result = 0;
    // The host can consume any message, paint and destroy included; the widget then does nothing
    // for it.
    if (native_window_host_->PreHandleMessage(message, wparam, lparam, &result)) return result;
  }
  switch (message) {
    case win::kWmMove:
      SyncClientArea(true);
      return 0;
    case win::kWmSize:
      SyncClientArea(false);
      return 0;
    case win::kWmActivate: {
      // The low word holds the activation state; the high word tells whether the window is
      // minimized and is masked off.
      const bool active = (wparam & 0xFFFF) != win::kWaInactive;
      const std::vector<WidgetObserver*> observers = observers_;
      for (WidgetObserver* observer : observers) {
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
          observer->OnWidgetActivationChanged(this, active);
        }
      }
      // The other window of the change is in lparam.
      auto* other = reinterpret_cast<win::HWND>(lparam);
      if (native_window_port_ != nullptr) {
        // The window that gains activation comes first and the one that loses it second, whichever
        // of the two is this one.
        native_window_port_->OnActivationChanged(static_cast<int32_t>(wparam & 0xFFFF),
                                                 active ? window : other, active ? other : window);
      }
      return 0;
    }
    case win::kWmClose:
      // Returning 0 without default handling matters: the default would destroy the window at
      // once, even when the client view refuses to close.
      Close();
      return 0;
    case kWmNcHitTest: {
      win::RECT rect = {};
      win::GetWindowRect(window, &rect);
      // The point's halves are signed 16-bit screen coordinates.
      const int32_t x = static_cast<int16_t>(lparam & 0xFFFF);
      const int32_t y = static_cast<int16_t>((lparam >> 16) & 0xFFFF);
      // The point is made relative to the window's corner, not the client area's, since the hit
      // test covers the frame as well.
      const UiPoint point = ScreenToDipPoint(window, {x - rect.left, y - rect.top});
      return window_frame_area_ == nullptr ? kHitClient
                                           : window_frame_area_->NonClientHitTest(point);
    }
    case win::kWmGetMinMaxInfo:
      HandleMinMaxInfo(lparam);
      return 0;
    case win::kWmDisplayChange:
    case kWmSettingChange:
      DisplayProvider::Get()->Refresh();
      SchedulePaintInRect({});
      return 0;
    case win::kWmDpiChanged: {
      DisplayProvider::Get()->Refresh();
      // The message suggests a rectangle for the new DPI; taking it resizes the window and sends
      // its own size and move messages.
      if (const auto* suggested = reinterpret_cast<const win::RECT*>(lparam);
          suggested != nullptr) {
        win::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                          win::RectWidth(*suggested), win::RectHeight(*suggested),
                          win::kSwpNoZOrder | win::kSwpNoActivate);
      }
      // The DIP size changed even where the pixels did not: size the views and paint at the new
      // scale.
      needs_paint_ = true;
      SyncClientArea(false);
      return 0;
    }
    case kWmSizing:
      HandleSizing(wparam, lparam);
      // A nonzero answer tells the system that the message was processed.
      return 1;
    case kWmPaint:
      PaintNow();
      return 0;
    case win::kWmKeyDown:
    case win::kWmSysKeyDown:
      // A page has the press before the window's accelerators; the accelerators run on what it
      // hands back unused. The menu bar's own keys (F10 alone, Alt with an access key) stay the
      // window's: the bar's keyboard mode must have the keys typed right after them, which a
      // page's later answer would come behind.
      if (KeysGoFirstToAViewThatHandsThemBack()) {
        if (IsMenuBarKey(wparam) && HandleKeyDown(wparam)) return 0;
        if (DeliverKeyMessage(message, wparam)) return 0;
        break;
      }
      // For other views the accelerators come first, and the view gets only the presses that ran
      // none.
      if (HandleKeyDown(wparam)) return 0;
      if (DeliverKeyMessage(message, wparam)) return 0;
      break;
    case win::kWmKeyUp:
    case win::kWmChar:
      if (DeliverKeyMessage(message, wparam)) return 0;
      break;
    case win::kWmLButtonDown: {
      // The point's halves are signed 16-bit client coordinates.
      const UiPoint pixels = {static_cast<int16_t>(lparam & 0xFFFF),
                              static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
      // Remembered as the view that hears later moves and the release, even when they fall outside
      // it; null when no view took the press.
      mouse_handler_ = root_view_ != nullptr
                           ? root_view_->DeliverMousePressTo(ScreenToDipPoint(window, pixels))
                           : nullptr;
      // The view that took the press gets the window's keys from now on. A press that no view took
      // leaves the key view as it was.
      if (mouse_handler_ != nullptr) key_view_ = mouse_handler_;
      if (mouse_handler_ != nullptr) return 0;
      break;
    }
    case win::kWmMouseMove:
    case win::kWmLButtonUp:
    case win::kWmMButtonUp:
    case win::kWmRButtonUp: {
      const UiPoint pixels = {static_cast<int16_t>(lparam & 0xFFFF),
                              static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
      const UiPoint point = ScreenToDipPoint(window, pixels);
      if (message == win::kWmMouseMove) {
        HandleMouseMove(point);
      } else {
        HandleMouseRelease(point, message == win::kWmLButtonUp   ? View::kLeftMouseButton
                                  : message == win::kWmMButtonUp ? View::kMiddleMouseButton
                                                                 : View::kRightMouseButton);
      }
      break;
    }
    case kWmMouseLeave:
      HandleMouseLeave();
      break;
    case win::kWmMouseWheel:
    case win::kWmMouseHWheel:
      HandleMouseWheel(window, wparam, lparam, message == win::kWmMouseHWheel);
      return 0;
    case win::kWmPointerDown:
    case win::kWmPointerUpdate:
    case win::kWmPointerUp:
      HandleTouch(window, message, wparam, lparam);
      return 0;
    case win::kWmDestroy:
      // hwnd_ is null after this, which is why the default handling below uses the `window`
      // argument.
      OnWindowDestroyed();
      break;
    default:
      if (message == PaintMessage()) {
        // Cleared before painting, so that a view asking for another paint meanwhile can post a
        // new message.
        paint_posted_ = false;
        // A paint made since the post, for example by a resize, has already done the work.
        if (needs_paint_) PaintNow();
        return 0;
      }
      if (message == CloseMessage()) {
        CloseNow();
        return 0;
      }
      break;
  }
  return win::DefWindowProcW(window, message, wparam, lparam);
}

void Widget::SyncClientArea(bool moved) {
  if (hwnd_ == nullptr) return;
  // A minimized window has no useful client size, so the views keep their last layout.
  if (!win::IsIconic(hwnd_)) {
    win::RECT client = {};
    win::GetClientRect(hwnd_, &client);
    const UiRect dip = ScreenToDipRect(hwnd_, {0, 0, client.right, client.bottom});
    if (root_view_ != nullptr && root_view_->bounds().size() != dip.size()) {
      root_view_->SetBoundsRect({0, 0, dip.width, dip.height});
      needs_paint_ = true;
    }
  }
  win::RECT rect = {};
  win::GetWindowRect(hwnd_, &rect);
  if (!(rect == last_bounds_)) {
    // Updated before the observers are told, so that an observer that moves the window again is
    // compared with the new bounds and a change is not reported twice.
    last_bounds_ = rect;
    NotifyBoundsChanged();
  }
  // Sent for each move message, even when the bounds came out the same.
  if (moved && delegate_ != nullptr) delegate_->OnWidgetMove();
  // Painted directly and not through a posted message, so that a window being resized shows its
  // new size before the message returns.
  if (needs_paint_ && IsVisible()) PaintNow();
}

namespace {

// `view` is `root` or lies below it; found by address from the root down, so that a view that
// went is never read.
bool IsInTree(const View* root, const View* view) {
  // Only the address of `view` is compared. View::Contains would read its parent link and so
  // cannot be used on a pointer that may be stale.
  if (root == view) return true;
  for (const View* child : root->children()) {
    if (IsInTree(child, view)) return true;
  }
  return false;
}

}  // namespace

View* Widget::KeyViewAtOrBelow(View* view) {
  if (view == nullptr) return nullptr;
  // A view attached over a page (a later child paints above the earlier ones) takes the keys
  // before the page under it.
  const std::vector<View*>& children = view->children();
  // Children are searched before the view itself, so the innermost taker wins.
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (View* found = KeyViewAtOrBelow(*child)) return found;
  }
  return view->TakesKeyMessages() ? view : nullptr;
}

// Gives the pointer back if it is still in the tree, else null. The pointers kept between messages
// are not cleared when their views go, so each use starts here.
View* Widget::LiveView(View* view) const {
  return view != nullptr && root_view_ != nullptr && IsInTree(root_view_.get(), view) ? view
                                                                                      : nullptr;
}

View* Widget::KeyMessageTarget() const {
  // The view of the last taken press comes first; once it has left the tree, the focus decides
  // again.
  View* target = LiveView(key_view_);
  // Before any press chose a view, the keys go to the view under the focus that takes them.
  if (target == nullptr) target = KeyViewAtOrBelow(LiveView(window_focus_keeper_.GetFocusedView()));
  return target;
}

bool Widget::KeysGoFirstToAViewThatHandsThemBack() const {
  const View* target = KeyMessageTarget();
  return target != nullptr && target->HandsBackUnusedKeys();
}

bool Widget::DeliverKeyMessage(win::UINT message, win::WPARAM key) {
  // Looked up again for this step, as an accelerator tried just before may have changed the tree.
  View* target = KeyMessageTarget();
  return target != nullptr && target->OnKeyMessage(message, static_cast<uint64_t>(key));
}

void Widget::HandleMouseMove(const UiPoint& point) {
  if (root_view_ == nullptr) return;
  // A view that took a press keeps hearing moves until the release, wherever the pointer is.
  View* target = LiveView(mouse_handler_);
  if (target == nullptr) target = root_view_->GetEventHandlerForPoint(point);
  if (View* left = LiveView(hovered_view_); left != nullptr && left != target) {
    // Cleared before the call, so that a message handled inside OnMouseExited does not report the
    // same exit again.
    hovered_view_ = nullptr;
    left->OnMouseExited();
    // The exit may have changed the tree.
    target = LiveView(target);
  }
  hovered_view_ = target;
  // Converted after the exit was delivered, as that call may have moved views.
  if (target != nullptr) target->OnMouseMoved(target->ConvertPointFromRoot(point));
}

void Widget::HandleMouseRelease(const UiPoint& point, int32_t button_flags) {
  if (root_view_ == nullptr) return;
  View* target = LiveView(mouse_handler_);
  // Cleared before the release is delivered, so that whatever the handler starts no longer finds a
  // captured view.
  mouse_handler_ = nullptr;
  if (target == nullptr) target = root_view_->GetEventHandlerForPoint(point);
  if (target != nullptr) target->OnMouseReleased(target->ConvertPointFromRoot(point), button_flags);
}

namespace {

// A screen point of a message's lparam (signed 16-bit halves) in DIP of the window's client area.
UiPoint ScreenLparamToDip(win::HWND window, win::LPARAM lparam) {
  win::POINT point = {static_cast<int16_t>(lparam & 0xFFFF),
                      static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
  // Wheel and pointer messages carry screen coordinates, unlike the button and move messages,
  // whose points are already relative to the client area.
  win::ScreenToClient(window, &point);
  return ScreenToDipPoint(window, {point.x, point.y});
}

}  // namespace

void Widget::HandleMouseWheel(win::HWND window, win::WPARAM wparam, win::LPARAM lparam,
                              bool horizontal) {
  if (root_view_ == nullptr) return;
  const UiPoint point = ScreenLparamToDip(window, lparam);
  // The delta is the signed high word; the low word holds the mouse key state.
  const int32_t delta = static_cast<int16_t>((wparam >> 16) & 0xFFFF);
  // The word also carries the mouse button bits, which are dropped.
  const int32_t key_state =
      static_cast<int32_t>(wparam & (View::kWheelKeyShift | View::kWheelKeyControl));
  if (horizontal) {
    (void)root_view_->DeliverMouseHorizontalWheel(point, delta, key_state);
  } else {
    (void)root_view_->DeliverMouseWheel(point, delta, key_state);
  }
}

void Widget::HandleTouch(win::HWND window, win::UINT message, win::WPARAM wparam,
                         win::LPARAM lparam) {
  if (root_view_ == nullptr) return;
  const uint32_t id = win::PointerIdOfWparam(wparam);
  const bool primary = (win::PointerFlagsOfWparam(wparam) & win::kPointerFlagPrimary) != 0;
  const UiPoint point = ScreenLparamToDip(window, lparam);
  if (message == win::kWmPointerDown) {
    View* taker = root_view_->DeliverTouchDownTo(id, point, primary);
    if (taker != nullptr) {
      // Kept by touch id, so several fingers can each belong to a different view.
      touch_views_[id] = taker;
    } else {
      // An id can come back for a new touch, so an entry left from an earlier one is dropped.
      touch_views_.erase(id);
    }
    return;
  }
  auto found = touch_views_.find(id);
  // A touch that no view took going down has its moves and lifting ignored.
  if (found == touch_views_.end()) return;
  View* target = LiveView(found->second);
  const bool lifted = message == win::kWmPointerUp;
  // Erased before the view is called, because the call may change the map and make `found`
  // invalid.
  if (lifted) touch_views_.erase(found);
  if (target == nullptr) return;
  (void)target->OnTouch(lifted ? View::TouchPhase::kUp : View::TouchPhase::kMove, id,
                        target->ConvertPointFromRoot(point), primary);
}

void Widget::HandleMouseLeave() {
  View* left = LiveView(hovered_view_);
  hovered_view_ = nullptr;
  if (left != nullptr) left->OnMouseExited();
}

void Widget::NotifyBoundsChanged() {
  // Converted once, so all observers hear the same bounds, even if one of them moves the window in
  // between.
  const UiRect bounds = PixelsToDip(last_bounds_);
  const std::vector<WidgetObserver*> observers = observers_;
  for (WidgetObserver* observer : observers) {
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
      observer->OnWidgetBoundsChanged(this, bounds);
    }
  }
}

void Widget::HandleMinMaxInfo(win::LPARAM lparam) {
  auto* info = reinterpret_cast<win::MINMAXINFO*>(lparam);
  if (info == nullptr || root_view_ == nullptr) return;
  // The root view's limits are for the client area: the frame is added around them.
  auto window_size = [this](const UiSize& dip) {
    // The limit is turned into pixels first and the frame is added after that, so the result is in
    // the pixels the message expects.
    const UiSize client = DipToScreenSize(hwnd_, dip);
    return window_frame_area_->GetWindowBoundsForClientBounds({0, 0, client.width, client.height})
        .size();
  };
  const UiSize minimum = root_view_->GetMinimumSize();
  const UiSize maximum = root_view_->GetMaximumSize();
  if (minimum.width > 0 || minimum.height > 0) {
    const UiSize size = window_size(minimum);
    // The minimum can only raise the limit already in the message, while the maximum below
    // replaces it. Each axis stands alone, and an axis at 0 keeps the value it came with.
    if (minimum.width > 0) info->ptMinTrackSize.x = std::max(info->ptMinTrackSize.x, size.width);
    if (minimum.height > 0) info->ptMinTrackSize.y = std::max(info->ptMinTrackSize.y, size.height);
  }
  if (maximum.width > 0 || maximum.height > 0) {
    const UiSize size = window_size(maximum);
    if (maximum.width > 0) info->ptMaxTrackSize.x = size.width;
    if (maximum.height > 0) info->ptMaxTrackSize.y = size.height;
  }
}

void Widget::HandleSizing(win::WPARAM edge, win::LPARAM lparam) {
  auto* rect = reinterpret_cast<win::RECT*>(lparam);
  if (rect == nullptr || !(aspect_ratio_ > 0)) return;
  // The dragged rectangle is in pixels, so the extra size is converted; the ratio has no unit.
  const UiSize extra = DipToScreenSize(hwnd_, aspect_extra_);
  if (edge == kSizingTop || edge == kSizingBottom) {
    // Dragging a horizontal edge: the width follows the height.
    const int32_t height = std::max(0, win::RectHeight(*rect) - extra.height);
    // With a ratio of 2 and an extra size of 16 x 39, a height of 339 leaves 300 for the content,
    // so the width is 600 + 16 = 616. The left edge stays put.
    rect->right = rect->left + RoundToInt32(height * aspect_ratio_) + extra.width;
    return;
  }
  const int32_t width = std::max(0, win::RectWidth(*rect) - extra.width);
  const int32_t height = RoundToInt32(width / aspect_ratio_) + extra.height;
  // For the top corners the bottom edge stays and the top moves; for the side edges and the bottom
  // corners the top stays and the bottom moves.
  if (edge == kSizingTopLeft || edge == kSizingTopRight) {
    rect->top = rect->bottom - height;
  } else {
    rect->bottom = rect->top + height;
  }
  (void)kSizingLeft;
  (void)kSizingRight;
}

bool Widget::IsMenuBarKey(win::WPARAM key) {
  const bool alt = KeyDown(win::kVkMenu);
  const bool others = KeyDown(win::kVkShift) || KeyDown(win::kVkControl) || KeyDown(win::kVkLWin) ||
                      KeyDown(win::kVkRWin);
  if (others) return false;
  // With Alt held any key but Alt itself counts, so Alt+F is the menu bar's and Alt alone is not.
  // Without Alt only F10 counts, and Shift, Control or a Windows key rules out both.
  return alt ? (key & 0xFFFF) != win::kVkMenu : (key & 0xFFFF) == kMenuBarKey;
}

bool Widget::HandleKeyDown(win::WPARAM key) {
  // The message carries no modifiers, so they are read from the key state. Either Windows key
  // gives the command modifier, and with Control and Shift both held the bits are 4 | 2 = 6.
  int32_t modifiers = 0;
  if (KeyDown(win::kVkShift)) modifiers |= kAcceleratorShift;
  if (KeyDown(win::kVkControl)) modifiers |= kAcceleratorControl;
  if (KeyDown(win::kVkMenu)) modifiers |= kAcceleratorAlt;
  if (KeyDown(win::kVkLWin) || KeyDown(win::kVkRWin)) modifiers |= kAcceleratorCommand;
  return window_focus_keeper_.ProcessAccelerator(
      {static_cast<uint16_t>(key & 0xFFFF), modifiers, 0});
}

}  // namespace runtime_base
