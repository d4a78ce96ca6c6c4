#include "app/api/window/host_window.h"

#include <stdint.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/api/binding/saturated_rect.h"
#include "app/api/image/app_image.h"
#include "app/api/page/page_preference_record.h"
#include "app/api/window/container_view_host.h"
#include "app/api/window/host_frame_views.h"
#include "app/api/window/host_window_widget.h"
#include "app/host/color_string.h"
#include "app/host/window_list.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/ui/views/accelerated_drawing.h"
#include "runtime_base/ui/views/dip_conversion.h"
#include "runtime_base/ui/views/display_provider.h"
#include "win/com/com_object.h"
#include "win/desktop/gdi.h"
#include "win/desktop/icons.h"
#include "win/desktop/input.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_properties.h"
#include "win/desktop/window_state.h"
#include "win/shell/taskbar_list.h"

namespace app {
namespace {

// Clears the caption and the sizing frame from a frameless window's style when it has no sizing
// border; the minimize and maximize boxes stay.
constexpr uint32_t kCaptionAndThickFrameMask = ~(win::kWsCaption | win::kWsThickFrame);
// The extended style bits of a window that clicks pass through: layered and transparent to the
// mouse. Clearing them keeps the layered bit when the window's opacity still needs it.
constexpr uint32_t kLayeredAndTransparent = win::kWsExLayered | win::kWsExTransparent;
// The largest content width and height a window that may grow past the screen accepts.
constexpr int32_t kOversizeLimit = 0x0CCCCCCC;
// The extended style bit that paints a window's descendants bottom to top through an off-screen
// buffer.
constexpr uint32_t kWsExComposited = 0x02000000;  // WS_EX_COMPOSITED
// Alt as a key.
constexpr int32_t kAltKeyCode = 18;
// F10 enters (and leaves) the menu bar's keyboard mode.
constexpr uint16_t kMenuBarKeyCode = 0x79;

// The menu event flags of the held modifiers: 2 Shift, 4 Control, 8 Alt.
int32_t HeldMenuEventFlags() {
  int32_t flags = 0;
  if (win::GetKeyState(win::kVkShift) < 0) flags |= 2;
  if (win::GetKeyState(win::kVkControl) < 0) flags |= 4;
  if (win::GetKeyState(win::kVkMenu) < 0) flags |= 8;
  return flags;
}

// The same flags from what a key record says was held when its key was pressed: a record a page
// hands back arrives after the keys typed since, so the keys held now may be others.
int32_t RecordMenuEventFlags(const runtime_base::KeyEventRecord& event) {
  int32_t flags = 0;
  if ((event.header.modifiers & runtime_base::kModifierShift) != 0) flags |= 2;
  if ((event.header.modifiers & runtime_base::kModifierControl) != 0) flags |= 4;
  if ((event.header.modifiers & runtime_base::kModifierAlt) != 0) flags |= 8;
  return flags;
}

runtime_base::UiRect ToUiRect(const WindowRect& rect) {
  return runtime_base::MakeSaturatedRect(rect.x, rect.y, rect.width, rect.height);
}

WindowRect ToWindowRect(const runtime_base::UiRect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

runtime_base::UiSize ToUiSize(WindowSize size) {
  return {std::max(size.width, 0), std::max(size.height, 0)};
}

// `value` + `delta`, clamped to 0..INT32_MAX.
int32_t AddClamped(int64_t value, int64_t delta) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value + delta, 0, std::numeric_limits<int32_t>::max()));
}

// The menu bar grows the content's limits by its height: a minimum that is set grows by the bar,
// a maximum dimension that is set stays at least the (new) minimum, and a set maximum height grows
// by the bar too. Limits of 0 stay unbounded.
WindowSizeConstraints AddMenuBarToConstraints(WindowSizeConstraints limits) {
  if (limits.minimum_width != 0 || limits.minimum_height != 0) {
    limits.minimum_height = AddClamped(limits.minimum_height, HostWindow::kMenuBarHeight);
  }
  if (limits.maximum_width != 0 || limits.maximum_height != 0) {
    if (limits.maximum_width != 0) {
      limits.maximum_width = std::max(limits.maximum_width, limits.minimum_width);
    }
    if (limits.maximum_height != 0) {
      limits.maximum_height = AddClamped(std::max(limits.maximum_height, limits.minimum_height),
                                         HostWindow::kMenuBarHeight);
    }
  }
  limits.minimum_width = std::max(limits.minimum_width, 0);
  limits.minimum_height = std::max(limits.minimum_height, 0);
  limits.maximum_width = std::max(limits.maximum_width, 0);
  limits.maximum_height = std::max(limits.maximum_height, 0);
  return limits;
}

// Whether a page's own preferences ask for suggestions rendered off the screen.
bool PageAsksOffscreenSuggestions(const runtime_base::HostedPageContents* contents) {
  const PagePreferenceRecord* record = FindPagePreferenceRecord(contents);
  bool offscreen = false;
  return record != nullptr &&
         record->options().LookupBooleanForKey(HostWindow::kOffscreenSuggestionsPreference,
                                               &offscreen) &&
         offscreen;
}

// The background brush the windows' class holds, when a window made it.
win::HBRUSH g_class_brush = nullptr;

}  // namespace

// ---- The page link.

void internal::HostWindowPageLink::DetachWindow() {
  contents_ = nullptr;
  OnPageDetached();
}

// ---- The root view and widget delegate.

namespace internal {

bool HostWindowRootView::CanResize() const { return window_->resizable_; }

bool HostWindowRootView::CanMaximize() const {
  return window_->resizable_ && window_->maximizable_;
}

bool HostWindowRootView::CanMinimize() const { return window_->minimizable_; }

std::u16string HostWindowRootView::GetWindowTitle() const {
  return base::ConvertUtf8ToWide(window_->title_);
}

runtime_base::Widget* HostWindowRootView::GetWidget() { return window_->widget_.get(); }

runtime_base::View* HostWindowRootView::GetInitiallyFocusedView() {
  return window_->content_view_.get();
}

runtime_base::WindowContentView* HostWindowRootView::CreateWindowContentView(
    runtime_base::Widget* widget) {
  return new HostClientView(widget, this, window_);
}

runtime_base::WindowFrameView* HostWindowRootView::CreateWindowFrameView(
    runtime_base::Widget* widget) {
  auto* frame = new SystemFrameView();
  frame->Attach(window_, widget);
  return frame;
}

bool HostWindowRootView::ShouldDescendIntoChildForEventHandling(win::HWND child,
                                                                runtime_base::UiPoint location) {
  // A click in the draggable region drags the window, whatever child window is under it.
  const DragRegion* region = window_->drag_region();
  if (region != nullptr && region->Contains(location.x, location.y)) return false;
  if (window_->framed()) return true;
  if (!window_->resizable_) return true;
  runtime_base::WindowFrameArea* non_client = window_->widget_->window_frame_area();
  if (non_client == nullptr || non_client->frame_view() == nullptr) return true;
  // Nothing of the frame: nowhere (0) or the client area (1); a border or caption keeps it.
  const int32_t hit = non_client->frame_view()->NonClientHitTest(location);
  return hit == 0 || hit == 1;
}

void HostWindowRootView::OnWidgetMove() {
  window_->NotifyMove();
  // The page shown may be on another screen now; its contents tells it when it is.
  if (ContainerViewHost* attached = window_->attached_view()) {
    if (runtime_base::HostedPageContents* contents = attached->contents()) {
      contents->ScreenMayHaveChanged();
    }
  }
}

void HostWindowRootView::WindowClosing() { window_->OnWidgetClosing(); }

void HostWindowRootView::Layout() { window_->LayoutRootView(); }

runtime_base::UiSize HostWindowRootView::GetMinimumSize() const {
  return ToUiSize(window_->GetMinimumSize());
}

runtime_base::UiSize HostWindowRootView::GetMaximumSize() const {
  return ToUiSize(window_->GetMaximumSize());
}

bool HostWindowRootView::AcceleratorPressed(const runtime_base::KeyboardAccelerator& accelerator) {
  return window_->TriggerMenuAccelerator(accelerator);
}

}  // namespace internal

bool HostClientView::CanClose() {
  window_->RequestClose();
  return false;
}

// Hears the window's own show, hide, minimise and restore notices and passes the outcome to its
// pages.
class HostWindow::VisibilityRelay final : public WindowObserver {
 public:
  explicit VisibilityRelay(HostWindow* window) : window_(window) { window_->AddObserver(this); }
  ~VisibilityRelay() override { window_->RemoveObserver(this); }
  VisibilityRelay(const VisibilityRelay&) = delete;
  VisibilityRelay& operator=(const VisibilityRelay&) = delete;

  void OnShown() override { window_->TellPagesOfVisibility(); }
  void OnHidden() override { window_->TellPagesOfVisibility(); }
  void OnMinimize() override { window_->TellPagesOfVisibility(); }
  void OnRestore() override { window_->TellPagesOfVisibility(); }

 private:
  HostWindow* const window_;
};

// ---- Construction and destruction.

HostWindow::HostWindow(PageContentsHolder* holder, const ScriptDictionary& options,
                       HostWindow* parent)
    : HostWindowPageLink(holder),
      WindowBase(this, options, parent),
      WindowBaseMessageReports(this) {
  if (parent != nullptr) parent_link_ = parent->weak_links_.GetWeakLink();
  widget_ = std::make_unique<runtime_base::Widget>();
  content_view_ = std::make_unique<PageContentView>(hosted_contents());
  key_handler_ = std::make_unique<runtime_base::UnclaimedKeyHandler>();

  options.GetString(kCaptionOption, &title_);
  options.GetBoolean(kMenuBarHiddenUntilAltOption, &menu_bar_auto_hide_);
  options.GetBoolean(kCanResizeOption, &resizable_);
  options.GetBoolean(kCanMinimizeOption, &minimizable_);
  options.GetBoolean(kCanMaximizeOption, &maximizable_);
  options.GetBoolean(kSizingBorderOption, &sizing_border_);
  if (translucent()) sizing_border_ = false;

  if (allows_oversize()) {
    WindowBase::SetContentSizeConstraints({0, 0, kOversizeLimit, kOversizeLimit});
  }

  int32_t width = kDefaultWidth;
  int32_t height = kDefaultHeight;
  options.GetInteger(kInitialWidthOption, &width);
  options.GetInteger(kInitialHeightOption, &height);
  width = std::max(width, 0);
  height = std::max(height, 0);
  last_size_ = {width, height};

  widget_->AddObserver(this);
  visibility_relay_ = std::make_unique<VisibilityRelay>(this);

  bool takes_focus = true;
  const bool has_takes_focus = options.GetBoolean(kTakesFocusOption, &takes_focus);
  runtime_base::WidgetInitParams params;
  params.type = runtime_base::WidgetInitParams::Type::kWindow;
  params.delegate = &root_view_;
  params.bounds = {0, 0, width, height};
  params.remove_standard_frame = !framed();
  params.translucent = translucent();
  params.shadow = !(translucent() && !framed());
  params.activatable = !(has_takes_focus && !takes_focus);
  if (parent != nullptr) params.parent = parent->GetNativeWindow();
  bool start_full_screen = false;
  options.GetBoolean(kStartFullScreenOption, &start_full_screen);
  message_handler_ = std::make_unique<HostWindowMessageHandler>(
      this, start_full_screen ? HostShowState::kFullScreen : HostShowState::kNormal);
  params.native_window_port = std::make_unique<HostWindowWidget>();
  params.native_window_host = std::make_unique<HostWindowNativeHost>(message_handler_.get());
  widget_->Init(std::move(params));

  std::string window_kind;
  options.GetString(kWindowKindOption, &window_kind);

  root_view_.AddChildView(content_view_.get());
  // Docked inspection tools share the page's area: their view stands in for the page's.
  if (auto* tools =
          holder != nullptr ? dynamic_cast<InspectionFrontEndView*>(holder->view()) : nullptr) {
    tools->SetInspectedView(content_view_.get());
    tools_view_ = tools->GetWeakLink();
  }

  if (!framed()) {
    uint32_t style = win::kWsCaption;
    if (resizable_) style |= win::kWsThickFrame;
    if (minimizable_) style |= win::kWsMinimizeBox;
    if (maximizable_) style |= win::kWsMaximizeBox;
    if (!sizing_border_) style &= kCaptionAndThickFrameMask;
    SetStyle(static_cast<int32_t>(style));
  }

  uint32_t extended = static_cast<uint32_t>(GetExtendedStyle());
  if (!sizing_border_ && runtime_base::IsAcceleratedDrawingEnabled()) {
    extended |= kWsExComposited;
  }
  if (window_kind == kToolWindowKind) extended |= win::kWsExToolWindow;
  SetExtendedStyle(static_cast<int32_t>(extended));

  if (framed()) {
    widget_->set_frame_type(runtime_base::FrameType::kForceNative);
    widget_->native_window_port()->FrameTypeChanged();
    if (!sizing_border_) SetStyle(GetStyle() & ~static_cast<int32_t>(win::kWsThickFrame));
    bool size_is_content_size = false;
    options.GetBoolean(kSizeIsContentSizeOption, &size_is_content_size);
    size_is_content_size_ = size_is_content_size;
    if (size_is_content_size) {
      const WindowSize outer = ContentBoundsToWindowBounds({0, 0, width, height}).size();
      width = outer.width;
      height = outer.height;
    }
  }

  widget_->CenterWindow({width, height});
  LayoutRootView();
  suggestion_popup_ = std::make_unique<SuggestionPopup>(widget_->GetNativeView());
  message_handler_->set_show_state(start_full_screen ? HostShowState::kFullScreen
                                                     : HostShowState::kNormal);
  message_handler_->set_last_normal_bounds(IsMinimized()
                                               ? ToWindowRect(widget_->GetRestoredBounds())
                                               : ToWindowRect(widget_->GetWindowBoundsInScreen()));
}

HostWindow::~HostWindow() {
  widget_->RemoveObserver(this);
  visibility_relay_.reset();
  message_handler_->SetMouseMoveForwarding(false);
  title_.clear();
  accelerators_.clear();
  key_handler_.reset();
  if (big_icon_ != nullptr) win::DestroyIcon(big_icon_);
  if (small_icon_ != nullptr) win::DestroyIcon(small_icon_);
  big_icon_ = nullptr;
  small_icon_ = nullptr;
  if (attached_view_ != nullptr) content_view_->RemoveChildView(attached_view_->view());
  attached_view_ = nullptr;
  if (menu_bar_ != nullptr && menu_bar_->parent() != nullptr) {
    menu_bar_->parent()->RemoveChildView(menu_bar_.get());
  }
  menu_bar_.reset();
  suggestion_popup_.reset();
  if (InspectionFrontEndView* tools = tools_view_.get()) tools->SetInspectedView(nullptr);
  // The widget goes first: closing it raises WindowClosing, which still finds every part.
  widget_.reset();
  root_view_.RemoveChildView(content_view_.get());
  content_view_.reset();
  // The handler goes after the widget: the native host hands it the window's last messages.
  message_handler_.reset();
}

win::HWND HostWindow::handle() const { return widget_->IsClosed() ? nullptr : GetNativeWindow(); }

void HostWindow::OnPageDetached() { content_view_->ForgetContents(); }

// ---- Icons and painting.

void HostWindow::SetIcons(win::HICON small_icon, win::HICON big_icon) {
  win::HICON small_copy = small_icon != nullptr ? win::CopyIcon(small_icon) : nullptr;
  win::HICON big_copy = big_icon != nullptr ? win::CopyIcon(big_icon) : nullptr;
  if (small_icon_ != nullptr) win::DestroyIcon(small_icon_);
  if (big_icon_ != nullptr) win::DestroyIcon(big_icon_);
  small_icon_ = small_copy;
  big_icon_ = big_copy;
  const win::HWND window = handle();
  if (window == nullptr) return;
  win::SendMessageW(window, win::kWmSetIcon, win::kIconSmall,
                    reinterpret_cast<win::LPARAM>(small_icon_));
  win::SendMessageW(window, win::kWmSetIcon, win::kIconBig,
                    reinterpret_cast<win::LPARAM>(big_icon_));
}

void HostWindow::Repaint() {
  if (handle() == nullptr) return;
  content_view_->SchedulePaint();
  widget_->PaintNow();
}

// ---- Styles.

int32_t HostWindow::GetStyle() const {
  return static_cast<int32_t>(win::GetWindowLongW(GetNativeWindowHandle(), win::kGwlStyle));
}

void HostWindow::SetStyle(int32_t style) {
  win::SetWindowLongW(GetNativeWindowHandle(), win::kGwlStyle, static_cast<uint32_t>(style));
}

int32_t HostWindow::GetExtendedStyle() const {
  return static_cast<int32_t>(win::GetWindowLongW(GetNativeWindowHandle(), win::kGwlExStyle));
}

void HostWindow::SetExtendedStyle(int32_t style) {
  win::SetWindowLongW(GetNativeWindowHandle(), win::kGwlExStyle, static_cast<uint32_t>(style));
}

// ---- Closing, focus and visibility.

void HostWindow::Close() {
  if (!IsClosable()) {
    WindowList::NotifyCloseCancelled(this);
    return;
  }
  widget_->Close();
}

void HostWindow::RequestClose() {
  if (hosted_contents() != nullptr) {
    WindowBase::RequestClose();
    return;
  }
  // Note: with no page to close first, the window core would ask and then wait for a page that
  // never goes; the window closes as soon as nobody refuses.
  bool prevent = false;
  observers().Notify(&WindowObserver::OnCloseRequested, &prevent);
  if (prevent) {
    WindowList::NotifyCloseCancelled(this);
    return;
  }
  CloseWithoutAsking();
}

void HostWindow::CloseWithoutAsking() {
  if (IsClosed()) return;
  if (!widget_->IsClosed()) widget_->CloseNow();
  // A widget closed before (or one that never raised its closing) still closes the window.
  NotifyClosed();
}

void HostWindow::ForceClose(bool ask_page) {
  runtime_base::PageContents* page = hosted_contents();
  if (ask_page && page != nullptr) {
    // The window follows when the page has gone (OnContentsDestroyed).
    page->Close();
    return;
  }
  CloseWithoutAsking();
}

void HostWindow::OnWidgetClosing() {
  // Owned windows go with their owner, as the desktop destroys them first: they close (and say
  // so) before it does.
  for (WindowBase* window : WindowList::GetWindows()) {
    if (window->parent() == this && !window->IsClosed()) window->CloseWithoutAsking();
  }
  if (blocks_parent() && parent() != nullptr) {
    HostWindow* parent = parent_link_.get();
    UncountInParent();
    if (parent != nullptr) parent->Focus(true);
  }
  NotifyClosed();
}

void HostWindow::Focus(bool focus) {
  if (!IsVisible()) return;
  if (focus) {
    widget_->Activate();
  } else {
    widget_->Deactivate();
  }
}

bool HostWindow::IsFocused() const { return widget_->IsActive(); }

void HostWindow::CountInParent() {
  if (!blocks_parent() || counted_in_parent_) return;
  HostWindow* parent = parent_link_.get();
  if (parent == nullptr) return;
  counted_in_parent_ = true;
  if (++parent->modal_child_count_ == 1) win::EnableWindow(parent->GetNativeWindowHandle(), 0);
}

void HostWindow::UncountInParent() {
  if (!counted_in_parent_) return;
  counted_in_parent_ = false;
  HostWindow* parent = parent_link_.get();
  if (parent == nullptr) return;
  if (--parent->modal_child_count_ == 0) win::EnableWindow(parent->GetNativeWindowHandle(), 1);
}

void HostWindow::Show() {
  if (!widget_->native_window_port()->IsVisible()) CountInParent();
  // An emulated full screen is bounds only: the widget shows it as a normal window.
  const int32_t state = IsMaximized() ? 3 : widget_->IsFullscreen() ? 5 : 1;
  RevealContents();
  // The widget paints and presents as it shows.
  widget_->native_window_port()->ShowWithWindowState(state);
  PostShownNotification();
}

void HostWindow::ShowWithoutActivating() {
  RevealContents();
  widget_->ShowInactive();
  PostShownNotification();
}

void HostWindow::Hide() {
  UncountInParent();
  widget_->Hide();
  PostHiddenNotification();
}

bool HostWindow::IsVisible() const { return widget_->IsVisible(); }

bool HostWindow::IsEnabled() const { return win::IsWindowEnabled(GetNativeWindowHandle()) != 0; }

// ---- Window states.

void HostWindow::Maximize() {
  if ((static_cast<uint32_t>(GetStyle()) & win::kWsThickFrame) != 0) {
    if (IsVisible()) {
      widget_->Maximize();
    } else {
      widget_->native_window_port()->ShowWithWindowState(3);
    }
    return;
  }
  // Without a sizing border the desktop cannot maximize the window: fill the work area instead.
  saved_bounds_ = GetBounds();
  const WindowPoint origin = GetPosition();
  const runtime_base::Display display =
      runtime_base::DisplayProvider::Get()->GetDisplayNearestPoint({origin.x, origin.y});
  SetBounds(ToWindowRect(display.work_area), false);
}

void HostWindow::Unmaximize() {
  if ((static_cast<uint32_t>(GetStyle()) & win::kWsThickFrame) != 0) {
    widget_->Restore();
    return;
  }
  SetBounds(saved_bounds_, false);
}

bool HostWindow::IsMaximized() const { return widget_->IsMaximized(); }

void HostWindow::Minimize() {
  if (IsVisible()) {
    widget_->Minimize();
  } else {
    widget_->native_window_port()->ShowWithWindowState(2);
  }
}

void HostWindow::Restore() { widget_->Restore(); }

bool HostWindow::IsMinimized() const { return widget_->IsMinimized(); }

void HostWindow::SetFullScreen(bool full_screen) {
  if (!IsFullScreenAllowed()) return;
  const bool leaving = IsFullScreen() && !full_screen;
  if (full_screen) {
    message_handler_->set_show_state(HostShowState::kFullScreen);
    NotifyEnterFullScreen();
  } else {
    message_handler_->set_show_state(HostShowState::kNormal);
    NotifyLeaveFullScreen();
  }
  if (sizing_border_) {
    widget_->SetFullscreen(full_screen);
    if (leaving && !IsVisible()) {
      SetStyle(static_cast<int32_t>(static_cast<uint32_t>(GetStyle()) | win::kWsVisible));
    }
    return;
  }
  // Without a sizing border full screen is emulated with the display's bounds.
  if (full_screen) {
    if (!emulated_full_screen_) saved_bounds_ = GetBounds();
    emulated_full_screen_ = true;
    const WindowPoint origin = GetPosition();
    const runtime_base::Display display =
        runtime_base::DisplayProvider::Get()->GetDisplayNearestPoint({origin.x, origin.y});
    SetBounds(ToWindowRect(display.bounds), false);
    return;
  }
  // Note: only a window that entered goes back; leaving without having entered would otherwise
  // put the window at the empty saved bounds.
  if (!emulated_full_screen_) return;
  emulated_full_screen_ = false;
  SetBounds(saved_bounds_, false);
}

bool HostWindow::IsFullScreen() const { return widget_->IsFullscreen() || emulated_full_screen_; }

// ---- Geometry.

void HostWindow::SetBounds(const WindowRect& bounds, bool animate) {
  // Scripts may ask for any 32-bit rectangle; the platform window gets one whose arithmetic
  // cannot overflow.
  widget_->SetBounds(ToUiRect(KeptInCoordinateRange(bounds)));
}

WindowRect HostWindow::GetBounds() const {
  if (IsMinimized()) return ToWindowRect(widget_->GetRestoredBounds());
  return ToWindowRect(widget_->GetWindowBoundsInScreen());
}

WindowSize HostWindow::GetContentSize() const {
  if (IsMinimized()) return GetContentBounds().size();
  return {content_view_->width(), content_view_->height()};
}

WindowRect HostWindow::GetContentBounds() const {
  return ToWindowRect(content_view_->GetBoundsInScreen());
}

void HostWindow::SetContentSizeConstraints(const WindowSizeConstraints& constraints) {
  WindowBase::SetContentSizeConstraints(constraints);
  if (sizing_border_ && widget_->native_window_port() != nullptr)
    widget_->OnSizeConstraintsChanged();
}

WindowRect HostWindow::ContentBoundsToWindowBounds(const WindowRect& bounds) const {
  if (!framed()) return bounds;
  const win::HWND window = GetNativeWindowHandle();
  const runtime_base::UiRect pixels = runtime_base::DipToScreenRect(window, ToUiRect(bounds));
  runtime_base::UiRect outer = pixels;
  if (const runtime_base::WindowFrameArea* non_client = widget_->window_frame_area()) {
    outer = non_client->GetWindowBoundsForClientBounds(pixels);
  }
  WindowRect result = ToWindowRect(runtime_base::ScreenToDipRect(window, outer));
  if (menu_bar_ != nullptr && menu_bar_visible_) {
    result.y = static_cast<int32_t>(
        std::max<int64_t>(int64_t{result.y} - kMenuBarHeight, std::numeric_limits<int32_t>::min()));
    result.height = AddClamped(result.height, kMenuBarHeight);
  }
  return result;
}

WindowRect HostWindow::WindowBoundsToContentBounds(const WindowRect& bounds) const {
  if (!framed()) return bounds;
  const win::HWND window = GetNativeWindowHandle();
  const runtime_base::UiSize pixels =
      runtime_base::DipToScreenSize(window, ToUiSize(bounds.size()));
  win::RECT frame = {0, 0, 0, 0};
  win::AdjustWindowRectEx(&frame, static_cast<uint32_t>(GetStyle()), 0,
                          static_cast<uint32_t>(GetExtendedStyle()));
  const runtime_base::UiSize inner = {
      AddClamped(pixels.width, -static_cast<int64_t>(frame.right - frame.left)),
      AddClamped(pixels.height, -static_cast<int64_t>(frame.bottom - frame.top))};
  const runtime_base::UiSize dip = runtime_base::ScreenToDipSize(window, inner);
  WindowRect result = {bounds.x, bounds.y, dip.width, dip.height};
  if (menu_bar_ != nullptr && menu_bar_visible_) {
    result.y = static_cast<int32_t>(std::min<int64_t>(
        static_cast<int64_t>(result.y) + kMenuBarHeight, std::numeric_limits<int32_t>::max()));
    result.height = AddClamped(result.height, -kMenuBarHeight);
  }
  return result;
}

// ---- Flags.

void HostWindow::SetResizable(bool resizable) {
  resizable_ = resizable;
  if (!framed() || !sizing_border_) return;
  uint32_t style = static_cast<uint32_t>(GetStyle());
  style = resizable ? style | win::kWsThickFrame : style & ~win::kWsThickFrame;
  SetStyle(static_cast<int32_t>(style));
}

bool HostWindow::IsResizable() const {
  if (!framed()) return root_view_.CanResize();
  return (static_cast<uint32_t>(GetStyle()) & win::kWsThickFrame) != 0;
}

void HostWindow::SetMinimizable(bool minimizable) {
  uint32_t style = static_cast<uint32_t>(GetStyle());
  style = minimizable ? style | win::kWsMinimizeBox : style & ~win::kWsMinimizeBox;
  SetStyle(static_cast<int32_t>(style));
  minimizable_ = minimizable;
}

bool HostWindow::IsMinimizable() const {
  return (static_cast<uint32_t>(GetStyle()) & win::kWsMinimizeBox) != 0;
}

void HostWindow::SetMaximizable(bool maximizable) {
  uint32_t style = static_cast<uint32_t>(GetStyle());
  style = maximizable ? style | win::kWsMaximizeBox : style & ~win::kWsMaximizeBox;
  SetStyle(static_cast<int32_t>(style));
  maximizable_ = maximizable;
}

bool HostWindow::IsMaximizable() const {
  return (static_cast<uint32_t>(GetStyle()) & win::kWsMaximizeBox) != 0;
}

void HostWindow::SetClosable(bool closable) {
  const win::HMENU menu = win::GetSystemMenu(GetNativeWindowHandle(), 0);
  win::EnableMenuItem(
      menu, win::kScClose,
      win::kMfByCommand | (closable ? win::kMfEnabled : win::kMfGrayed | win::kMfDisabled));
}

bool HostWindow::IsClosable() const {
  const win::HMENU menu = win::GetSystemMenu(GetNativeWindowHandle(), 0);
  win::MENUITEMINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = win::kMiimState;
  if (!win::GetMenuItemInfoW(menu, win::kScClose, 0, &info)) return false;
  return (info.fState & win::kMfsGrayedDisabled) == 0;
}

void HostWindow::SetTopmost(bool on_top, const std::string& level, int32_t relative_level,
                            std::string* error) {
  widget_->SetAlwaysOnTop(on_top, level, relative_level, error);
}

bool HostWindow::IsTopmost() const { return widget_->IsAlwaysOnTop(); }

void HostWindow::Center() {
  const WindowSize size = GetSize();
  widget_->CenterWindow(ToUiSize(size));
}

void HostWindow::RepaintWindow() {
  const WindowSize size = GetSize();
  widget_->SchedulePaintInRect({0, 0, size.width, size.height});
}

void HostWindow::SetTitle(const std::string& title) {
  if (&title != &title_) title_ = title;
  widget_->UpdateWindowTitle();
}

void HostWindow::SetFlashing(bool flashing) {
  if (flashing) {
    widget_->FlashFrame(true);
    return;
  }
  win::FLASHWINFO info = {};
  info.cbSize = sizeof(info);
  info.hwnd = GetNativeWindowHandle();
  info.dwFlags = win::kFlashwStop;
  win::FlashWindowEx(&info);
}

void HostWindow::SetHiddenFromTaskbar(bool hidden) {
  win::ITaskbarList* list = nullptr;
  if (!win::Succeeded(win::CoCreateInstance(win::kClsidTaskbarList, nullptr,
                                            win::kClsctxInprocServer, win::kIidITaskbarList,
                                            reinterpret_cast<void**>(&list))) ||
      list == nullptr) {
    return;
  }
  const win::HWND window = GetNativeWindowHandle();
  if (win::Succeeded(list->HrInit())) {
    if (hidden) {
      list->DeleteTab(window);
    } else {
      list->AddTab(window);
      // A new taskbar button has no toolbar: the stored one goes to it again.
      if (taskbar_.buttons_added()) taskbar_.ReAddThumbnailButtons(window);
    }
  }
  list->Release();
}

void HostWindow::SetProgress(double progress, int32_t mode) {
  taskbar_.SetProgress(GetNativeWindowHandle(), progress, mode);
}

void HostWindow::SetOverlayImage(const AppImage* image, const std::string& description) {
  taskbar_.SetOverlayIcon(GetNativeWindowHandle(),
                          image != nullptr ? image->image() : runtime_base::ImageValue(),
                          description);
}

void HostWindow::SetBackgroundColor(const std::string& color) {
  const uint32_t argb = ParseColorString(color);
  background_color_ = argb;
  root_view_.SetSolidBackground(argb);
  // COLORREF is 0x00BBGGRR: the colour's bytes reversed, shifted right by a byte.
  const uint32_t reversed =
      ((argb & 0xFF) << 24) | ((argb & 0xFF00) << 8) | ((argb >> 8) & 0xFF00) | (argb >> 24);
  const win::HBRUSH brush = win::CreateSolidBrush(reversed >> 8);
  const auto previous = reinterpret_cast<win::HBRUSH>(win::SetClassLongPtrW(
      GetNativeWindowHandle(), win::kGclpHbrBackground, reinterpret_cast<win::LONG_PTR>(brush)));
  // The class's brush is shared by every window of the class: only a brush a window made here
  // is deleted when another replaces it.
  if (previous != nullptr && previous == g_class_brush) win::DeleteObject(previous);
  g_class_brush = brush;
  root_view_.SchedulePaint();
}

void HostWindow::SetShadowEnabled(bool enabled) {
  win::SetPropW(GetNativeWindowHandle(), kShadowDepthProperty, enabled ? kShadowDepth : 0);
}

bool HostWindow::IsShadowEnabled() const {
  return win::GetPropW(GetNativeWindowHandle(), kShadowDepthProperty) != 0;
}

void HostWindow::SetOpacity(double opacity) {
  // Note: outside 0..1 the alpha byte would wrap; NaN means fully opaque.
  const double clamped = std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0);
  const win::HWND window = GetNativeWindowHandle();
  if (!layered_) {
    SetExtendedStyle(
        static_cast<int32_t>(static_cast<uint32_t>(GetExtendedStyle()) | win::kWsExLayered));
    layered_ = true;
  }
  win::SetLayeredWindowAttributes(window, 0, static_cast<uint8_t>(clamped * kFullAlpha),
                                  win::kLwaAlpha);
  opacity_ = clamped;
}

void HostWindow::SetClickThrough(bool ignore, bool forward) {
  uint32_t extended = static_cast<uint32_t>(GetExtendedStyle());
  if (ignore) {
    extended |= kLayeredAndTransparent;
  } else {
    extended &= ~kLayeredAndTransparent;
    if (layered_) extended |= win::kWsExLayered;
  }
  SetExtendedStyle(static_cast<int32_t>(extended));
  message_handler_->SetMouseMoveForwarding(ignore && forward);
}

void HostWindow::SetCaptureExcluded(bool excluded) {
  win::SetWindowDisplayAffinity(GetNativeWindowHandle(),
                                excluded ? win::kWdaMonitor : win::kWdaNone);
}

void HostWindow::SetFocusable(bool focusable) {
  uint32_t extended = static_cast<uint32_t>(GetExtendedStyle());
  extended = focusable ? extended & ~win::kWsExNoActivate : extended | win::kWsExNoActivate;
  SetExtendedStyle(static_cast<int32_t>(extended));
  SetHiddenFromTaskbar(!focusable);
  Focus(false);
}

// ---- Menu and accelerators.

void HostWindow::UnregisterMenuAccelerators() {
  accelerators_.clear();
  if (runtime_base::WindowFocusKeeper* focus = widget_->GetWindowFocusKeeper()) {
    focus->UnregisterAccelerators(&root_view_);
  }
}

void HostWindow::RegisterMenuAccelerators(runtime_base::MenuItemsModel* menu) {
  UnregisterMenuAccelerators();
  runtime_base::BuildAcceleratorTable(&accelerators_, menu);
  runtime_base::WindowFocusKeeper* focus = widget_->GetWindowFocusKeeper();
  if (focus == nullptr) return;
  for (const auto& [accelerator, entry] : accelerators_) {
    focus->RegisterAccelerator(accelerator, runtime_base::AcceleratorPriority::kNormal,
                               &root_view_);
  }
  for (const runtime_base::KeyboardAccelerator& key : MenuBarKeys()) {
    if (accelerators_.contains(key)) continue;  // an item's own accelerator comes first
    focus->RegisterAccelerator(key, runtime_base::AcceleratorPriority::kNormal, &root_view_);
  }
}

std::vector<runtime_base::KeyboardAccelerator> HostWindow::MenuBarKeys() const {
  std::vector<runtime_base::KeyboardAccelerator> keys;
  if (menu_bar_ == nullptr || menu_bar_->buttons().empty()) return keys;
  keys.push_back({kMenuBarKeyCode, 0, 0});
  for (const MenuBarItemButton* button : menu_bar_->buttons()) {
    if (button->access_key() != 0) {
      keys.push_back({button->access_key(), runtime_base::kAcceleratorAlt, 0});
    }
  }
  return keys;
}

bool HostWindow::TriggerMenuAccelerator(const runtime_base::KeyboardAccelerator& accelerator) {
  if (accelerators_.contains(accelerator)) {
    return runtime_base::TriggerAccelerator(accelerators_, accelerator);
  }
  return OpenMenuBarForKey(accelerator);
}

bool HostWindow::OpenMenuBarForKey(const runtime_base::KeyboardAccelerator& accelerator) {
  if (menu_bar_ == nullptr) return false;
  int32_t index = -1;
  if (accelerator.key_code == kMenuBarKeyCode && accelerator.modifiers == 0) {
    if (menu_bar_->buttons().empty()) return false;
    EnterMenuBarKeyboardMode();
    return true;
  }
  if (accelerator.modifiers == runtime_base::kAcceleratorAlt) {
    index = menu_bar_->GetItemIndexForAccessKey(accelerator.key_code);
  }
  if (index < 0 || index >= static_cast<int32_t>(menu_bar_->buttons().size())) return false;
  if (!menu_bar_visible_) SetMenuBarVisible(true);
  // The found button is pressed: a submenu drops down, a plain item runs.
  menu_bar_->ButtonPressed(menu_bar_->buttons()[static_cast<size_t>(index)]);
  return true;
}

void HostWindow::SetMenu(runtime_base::MenuItemsModel* menu) {
  if (menu == nullptr) {
    UnregisterMenuAccelerators();
    SetMenuBarVisible(false);
    menu_bar_.reset();
    return;
  }
  // A frameless window has the accelerators but no menu bar.
  if (framed()) {
    if (menu_bar_ == nullptr) {
      const WindowSize content_size = GetContentSize();
      menu_bar_ = std::make_unique<MenuBarView>(this);
      menu_bar_->set_owned_by_client();
      menu_bar_->WatchSystemColors();
      if (!menu_bar_auto_hide_) {
        SetMenuBarVisible(true);
        if (size_is_content_size_) {
          SetContentSizeConstraints(AddMenuBarToConstraints(GetContentSizeConstraints()));
          SetContentSize(content_size, false);
        }
      }
    }
    menu_bar_->SetMenu(menu);
  }
  // After the bar's items are made: their access keys are registered with the accelerators.
  RegisterMenuAccelerators(menu);
  LayoutRootView();
}

void HostWindow::SetMenuBarVisible(bool visible) {
  if (menu_bar_ == nullptr || menu_bar_visible_ == visible) return;
  if (menu_bar_auto_hide_) menu_bar_->ShowAccessKeys(visible);
  menu_bar_visible_ = visible;
  if (visible) {
    root_view_.AddChildView(menu_bar_.get());
  } else {
    root_view_.RemoveChildView(menu_bar_.get());
  }
  LayoutRootView();
}

bool HostWindow::HandleKeyboardEvent(runtime_base::PageContents* source,
                                     const runtime_base::KeyEventRecord& event) {
  const int32_t kind = event.header.kind;
  const bool press = kind == runtime_base::kInputRawKeyDown;
  const bool release = kind == runtime_base::kInputKeyRelease;
  const auto key = static_cast<uint16_t>(event.key_code);
  // A page's keys are this window's key messages first: the bar had them then, in the order they
  // were typed (HandleKeyMessage). The record the page hands back comes later, behind keys typed
  // since, and runs only the accelerators and the access keys' underlines: fed to the bar again,
  // a late Alt press would make the next Alt release look like a lone Alt.
  const bool bar_had_key = source != nullptr;
  // In the menu bar's keyboard mode the bar has the keys before anything else.
  if (!bar_had_key && menu_bar_ != nullptr && menu_bar_->in_keyboard_mode() && (press || release) &&
      key != kAltKeyCode) {
    return HandleMenuBarKey(press, key, RecordMenuEventFlags(event));
  }
  const bool handled = key_handler_->HandleKeyboardEvent(event, widget_->GetWindowFocusKeeper());
  if (menu_bar_ == nullptr) return handled;
  // An accelerator that ran (an item's, an access key's, F10's) was the key's whole meaning: the
  // bar does not take the same press again.
  if (handled) {
    alt_pressed_alone_ = false;
    return true;
  }
  const bool is_alt = key == kAltKeyCode;
  if (menu_bar_visible_ && is_alt && !menu_bar_->in_keyboard_mode()) {
    menu_bar_->ShowAccessKeys(press);
  }
  if (!bar_had_key && (press || release)) {
    HandleMenuBarKey(press, key, RecordMenuEventFlags(event));
  }
  return handled;
}

bool HostWindow::HandleKeyMessage(uint32_t message, uint64_t wparam) {
  if (menu_bar_ == nullptr) return false;
  const bool down = message == win::kWmKeyDown || message == win::kWmSysKeyDown;
  const bool up = message == win::kWmKeyUp || message == win::kWmSysKeyUp;
  // Characters made from the keys the bar took are the bar's too.
  if (!down && !up) return menu_bar_->in_keyboard_mode();
  return HandleMenuBarKey(down, static_cast<uint16_t>(wparam & 0xFFFF), HeldMenuEventFlags());
}

bool HostWindow::HandleMenuBarKey(bool down, uint16_t key_code, int32_t event_flags) {
  if (menu_bar_ == nullptr) return false;
  if (key_code == kAltKeyCode) {
    if (down) {
      alt_pressed_alone_ = true;
      return menu_bar_->in_keyboard_mode();
    }
    if (!alt_pressed_alone_) return menu_bar_->in_keyboard_mode();
    // A lone Alt.
    alt_pressed_alone_ = false;
    if (menu_bar_->in_keyboard_mode()) {
      LeaveMenuBarKeyboardMode();
      return true;
    }
    if (menu_bar_auto_hide_) {
      SetMenuBarVisible(!menu_bar_visible_);
      return false;
    }
    if (!menu_bar_visible_) return false;
    EnterMenuBarKeyboardMode();
    return true;
  }
  if (down) alt_pressed_alone_ = false;
  if (!menu_bar_->in_keyboard_mode()) return false;
  if (!down) return true;
  if (key_code == kMenuBarKeyCode) {
    LeaveMenuBarKeyboardMode();
    return true;
  }
  // Running an item runs script, which may close this window.
  base::WeakLink<HostWindow> self = weak_links_.GetWeakLink();
  menu_bar_->HandleKeyboardKey(key_code, event_flags);
  if (self.get() == nullptr) return true;
  if (menu_bar_ != nullptr && !menu_bar_->in_keyboard_mode()) LeaveMenuBarKeyboardMode();
  return true;
}

void HostWindow::EnterMenuBarKeyboardMode() {
  if (menu_bar_ == nullptr || menu_bar_->buttons().empty()) return;
  if (!menu_bar_visible_) {
    SetMenuBarVisible(true);
    menu_bar_shown_for_keys_ = true;
  }
  alt_pressed_alone_ = false;
  menu_bar_->EnterKeyboardMode();
}

void HostWindow::LeaveMenuBarKeyboardMode() {
  if (menu_bar_ != nullptr && menu_bar_->in_keyboard_mode()) menu_bar_->LeaveKeyboardMode();
  if (menu_bar_shown_for_keys_) {
    menu_bar_shown_for_keys_ = false;
    if (menu_bar_auto_hide_) SetMenuBarVisible(false);
  }
}

void HostWindow::HandleFrameTextLists(runtime_base::HostedFrame* frame_host,
                                      runtime_base::PageContents* contents,
                                      const WindowRect& element_bounds,
                                      const std::vector<std::u16string>& values,
                                      const std::vector<std::u16string>& labels) {
  suggestion_popup_->Show(frame_host, SuggestionsRenderOffscreen(contents), widget_.get(),
                          element_bounds);
  suggestion_popup_->SetItems(values, labels);
  suggestion_popup_->Layout(menu_bar_visible_ ? 0 : kMenuBarHeight);
}

void HostWindow::HandleFrameSignal(runtime_base::HostedFrame* frame_host) {
  suggestion_popup_->Hide();
}

bool HostWindow::HandleSuggestionKey(const runtime_base::KeyEventRecord& event) {
  if (suggestion_popup_ == nullptr || event.header.kind != runtime_base::kInputRawKeyDown) {
    return false;
  }
  return suggestion_popup_->HandlePageKey(static_cast<uint16_t>(event.key_code));
}

bool HostWindow::SuggestionsRenderOffscreen(runtime_base::PageContents* contents) const {
  // Only the pages of host windows carry preference records here.
  const runtime_base::HostedPageContents* hosted = nullptr;
  for (WindowBase* window : WindowList::GetWindows()) {
    if (window->contents() == contents && contents != nullptr) {
      hosted = static_cast<HostWindow*>(window)->hosted_contents();
    }
  }
  if (hosted == nullptr) return false;
  if (PageAsksOffscreenSuggestions(hosted)) return true;
  // A page may defer to the page that embeds it, named by its embedder key.
  const PagePreferenceRecord* record = FindPagePreferenceRecord(hosted);
  int32_t owner = 0;
  if (record == nullptr ||
      !record->options().LookupIntegerForKey(kSuggestionsOwnerPreference, &owner) || owner == 0) {
    return false;
  }
  for (WindowBase* window : WindowList::GetWindows()) {
    runtime_base::HostedPageContents* other = static_cast<HostWindow*>(window)->hosted_contents();
    if (other != nullptr && other->GetEmbedderKey() == owner) {
      return PageAsksOffscreenSuggestions(other);
    }
  }
  return false;
}

void HostWindow::ReportWindowMessage(uint32_t message, uint64_t wparam, uint64_t lparam) {
  WindowBaseMessageReports::ReportWindowMessage(message, wparam, lparam);
  // Alt held on the window itself shows the menu bar's mnemonics until it is released.
  if (wparam == win::kVkMenu && menu_bar_ != nullptr && menu_bar_visible_ &&
      !menu_bar_->in_keyboard_mode()) {
    if (message == win::kWmSysKeyDown || message == win::kWmKeyDown) {
      menu_bar_->ShowMnemonics(true);
    } else if (message == win::kWmSysKeyUp || message == win::kWmKeyUp) {
      menu_bar_->ShowMnemonics(false);
    }
  }
  if (message != win::kWmAppCommand) return;
  // The command is the high word of lparam without its device bits (GET_APPCOMMAND_LPARAM).
  const int32_t command = static_cast<int32_t>((lparam >> 16) & 0x0FFF);
  message_handler_->OnAppCommand(command);
}

bool HostWindow::HandleThumbnailButtonClick(int32_t button_id) {
  return taskbar_.HandleButtonClick(button_id);
}

void HostWindow::SetAspectRatio(double ratio, WindowSize extra_size) {
  widget_->SetAspectRatio(ratio, ToUiSize(extra_size));
}

// ---- The attached container.

void HostWindow::SetAttachedView(ContainerViewHost* container) {
  if (attached_view_ != nullptr) content_view_->RemoveChildView(attached_view_->view());
  attached_view_ = container;
  if (container != nullptr) content_view_->AddChildView(container->view());
  content_view_->SchedulePaint();
  TellPagesOfVisibility();
}

void HostWindow::TellPagesOfVisibility() {
  const bool hidden = !IsVisible() || IsMinimized();
  if (runtime_base::HostedPageContents* own = hosted_contents()) own->SetPageHidden(hidden);
  if (attached_view_ != nullptr) {
    if (runtime_base::HostedPageContents* contents = attached_view_->contents()) {
      contents->SetPageHidden(hidden);
    }
  }
}

// ---- Native handles.

win::HWND HostWindow::GetNativeView() const { return widget_->GetNativeView(); }

win::HWND HostWindow::GetNativeWindow() const { return widget_->GetNativeWindow(); }

win::HWND HostWindow::GetNativeWindowHandle() const {
  if (runtime_base::NativeWindowHost* host = widget_->native_window_host()) return host->hwnd();
  return widget_->GetNativeWindow();
}

// ---- Layout and widget callbacks.

void HostWindow::LayoutRootView() {
  const int32_t width = root_view_.width();
  const int32_t height = root_view_.height();
  const int32_t bar_height = menu_bar_visible_ ? kMenuBarHeight : 0;
  if (menu_bar_ != nullptr) {
    menu_bar_->SetBoundsRect(menu_bar_visible_ ? runtime_base::UiRect{0, 0, width, bar_height}
                                               : runtime_base::UiRect{});
  }
  runtime_base::View* page_area = content_view_.get();
  if (InspectionFrontEndView* tools = tools_view_.get()) page_area = tools;
  page_area->SetBoundsRect(runtime_base::MakeSaturatedRect(
      0, bar_height, std::max(width, 0), std::max<int64_t>(int64_t{height} - bar_height, 0)));
  if (suggestion_popup_ != nullptr)
    suggestion_popup_->Layout(menu_bar_visible_ ? 0 : kMenuBarHeight);
}

void HostWindow::OnWidgetActivationChanged(runtime_base::Widget* widget, bool active) {
  if (widget != widget_.get()) return;
  base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE,
                                         base::BindOnce(
                                             [](base::WeakLink<HostWindow> window, bool active) {
                                               if (!window) return;
                                               if (active) {
                                                 window->NotifyFocus();
                                               } else {
                                                 window->NotifyBlur();
                                               }
                                             },
                                             weak_links_.GetWeakLink(), active));
  if (active) {
    if (runtime_base::WindowFocusKeeper* focus = widget_->GetWindowFocusKeeper()) {
      focus->SetFocusedView(content_view_.get());
    }
    return;
  }
  LeaveMenuBarKeyboardMode();
  if (menu_bar_auto_hide_ && menu_bar_visible_) SetMenuBarVisible(false);
}

void HostWindow::OnWidgetBoundsChanged(runtime_base::Widget* widget,
                                       const runtime_base::UiRect& new_bounds) {
  if (widget != widget_.get()) return;
  const WindowSize size = GetBounds().size();
  if (size == last_size_) return;
  if (attached_view_ != nullptr) {
    const uint8_t mask = attached_view_->auto_resize_mask();
    const int64_t width_change = (mask & ContainerViewHost::kWidthFollowsWindow) != 0
                                     ? int64_t{size.width} - last_size_.width
                                     : 0;
    const int64_t height_change = (mask & ContainerViewHost::kHeightFollowsWindow) != 0
                                      ? int64_t{size.height} - last_size_.height
                                      : 0;
    const runtime_base::UiRect current = attached_view_->view()->bounds();
    attached_view_->SetViewBounds({current.x, current.y, AddClamped(current.width, width_change),
                                   AddClamped(current.height, height_change)});
  }
  NotifyResize();
  last_size_ = size;
}

}  // namespace app
