/*
 * Turns notifications into a small stack of popup windows and carries what happens to those
 * windows back to the notifications. Show converts the icon to a bitmap, queues a record and lets
 * ShowPending turn entries into windows while there is room. After that the host window's messages
 * drive Relayout, which moves the popups, destroys the hidden ones, closes gaps and refills from
 * the queue. Queue entry or slot, window and notification share one record, whose address is how
 * HostStack finds the notification to report to. A report can delete its notification, so lists
 * and pointers are updated before it goes out.
 */
#include "app/services/notifications/popup_notification_host.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/services/notifications/popup_window.h"
#include "win/desktop/gdi_drawing.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/modules.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/system_metrics.h"
#include "win/desktop/tick_clock.h"
#include "win/desktop/window_state.h"

namespace app {

namespace {

constexpr win::UINT_PTR kAnimationTimerId = 1;
constexpr win::DWORD kPopupExStyle = 0x08080008;  // topmost, layered, never activated

int ScaleByDpi(int value, unsigned dpi) { return static_cast<int>(value * dpi / 96); }

}  // namespace

PopupNotificationRecord::~PopupNotificationRecord() {
  if (image != nullptr) win::DeleteObject(image);
}

PopupLink& PopupLink::operator=(PopupLink&& other) noexcept {
  if (this != &other) {
    Release();
    record_ = std::move(other.record_);
  }
  return *this;
}

PopupLink::~PopupLink() { Release(); }

void PopupLink::Release() {
  // A moved-from link holds nothing and skips this, so only the link that still owns the entry
  // marks the record as finished for its other holders.
  if (record_ != nullptr) record_->stack = nullptr;
  record_.reset();
}

void GetScreenDpi(unsigned* dpi_x, unsigned* dpi_y) {
  using DpiFunction = win::HRESULT (*)(win::HMONITOR, int, win::UINT*, win::UINT*);
  // This finds the library only if the process has loaded it already; without it, or without the
  // function, the device context below supplies the values.
  win::HMODULE library = win::GetModuleHandleW(u"shcore.dll");
  auto* function =
      library != nullptr
          ? reinterpret_cast<DpiFunction>(win::GetProcAddress(library, "GetDpiForMonitor"))
          : nullptr;
  win::UINT x = 0;
  win::UINT y = 0;
  if (function != nullptr && function(win::MonitorFromPoint({0, 0}, win::kMonitorDefaultToPrimary),
                                      win::kMdtEffectiveDpi, &x, &y) == 0) {
    *dpi_x = x;
    *dpi_y = y;
    return;
  }
  win::HDC screen = win::GetDC(nullptr);
  *dpi_x = static_cast<unsigned>(win::GetDeviceCaps(screen, win::kLogPixelsX));
  *dpi_y = static_cast<unsigned>(win::GetDeviceCaps(screen, win::kLogPixelsY));
  win::ReleaseDC(nullptr, screen);
}

win::HBITMAP CopyBitmap(win::HBITMAP bitmap) {
  win::BITMAP description = {};
  if (bitmap == nullptr ||
      win::GetObjectW(bitmap, sizeof(description), &description) != sizeof(description)) {
    return nullptr;
  }
  win::HDC screen = win::GetDC(nullptr);
  win::HBITMAP copy =
      win::CreateCompatibleBitmap(screen, description.bmWidth, description.bmHeight);
  if (copy != nullptr) {
    win::HDC from = win::CreateCompatibleDC(screen);
    win::HDC to = win::CreateCompatibleDC(screen);
    win::HGDIOBJ old_from = win::SelectObject(from, bitmap);
    win::HGDIOBJ old_to = win::SelectObject(to, copy);
    win::BitBlt(to, 0, 0, description.bmWidth, description.bmHeight, from, 0, 0, win::kSrcCopy);
    win::SelectObject(from, old_from);
    win::SelectObject(to, old_to);
    win::DeleteDC(from);
    win::DeleteDC(to);
  }
  win::ReleaseDC(nullptr, screen);
  return copy;
}

win::HINSTANCE RegisterPopupWindowClasses() {
  // The initialiser runs on the first call only; later calls return the module without registering
  // again, even if a class was unregistered meanwhile.
  static win::HINSTANCE instance = [] {
    win::HMODULE module = nullptr;
    win::GetModuleHandleExW(6, reinterpret_cast<const void*>(&RegisterPopupWindowClasses), &module);
    RegisterPopupWindowClass(module);
    win::WNDCLASSEXW host = {};
    host.cbSize = sizeof(host);
    host.lpfnWndProc = &PopupHostWindowProc;
    host.cbWndExtra = 8;
    host.hInstance = module;
    host.lpszClassName = kPopupHostWindowClassName;
    win::RegisterClassExW(&host);
    return module;
  }();
  return instance;
}

void CreatePopupWindow(PopupStack* stack, PopupLink&& link) {
  win::HINSTANCE instance = RegisterPopupWindowClasses();
  // The window receives the address of this local as its create parameter, so that pointer is good
  // only while the window is being created.
  PopupLink entry = std::move(link);
  win::HWND window = win::CreateWindowExW(kPopupExStyle, kPopupWindowClassName, u"", win::kWsPopup,
                                          0, 0, 0, 0, nullptr, nullptr, instance, &entry);
  if (window == nullptr) {
    // The notification cannot be shown: it ends with Failed, not in silence.
    PopupHandle record = entry.record();
    // The handle copied above keeps the record alive while the link is dropped, which clears its
    // stack pointer; the client then hears of a finished record.
    entry = PopupLink();
    stack->OnPopupFailed(record);
    return;
  }
  unsigned dpi_x = 96;
  unsigned dpi_y = 96;
  GetScreenDpi(&dpi_x, &dpi_y);
  int offset = 0;
  if (!stack->visible_.empty()) {
    const PopupSlot& last = stack->visible_.back();
    if (PopupWindowState* previous = GetPopupWindowState(last.window)) {
      // Offsets count upwards from the lowest popup: with heights of 60 at 96 DPI the first gets
      // 0, the second 60 + 20 + 0 = 80, the third 60 + 20 + 80 = 160. The target slide_to is used,
      // so a popup still sliding does not distort the sum.
      offset = previous->height + ScaleByDpi(PopupStack::kGap, dpi_y) + previous->slide_to;
    }
  }
  stack->visible_.push_back(PopupSlot{window, std::move(entry)});
  if (stack->host_window_ == nullptr) {
    // Made with the first popup and kept until the stack is destroyed. It is a top-level window,
    // because broadcasts such as display changes do not reach message-only windows.
    stack->host_window_ = win::CreateWindowExW(0, kPopupHostWindowClassName, u"", 0, 0, 0, 0, 0,
                                               nullptr, nullptr, instance, stack);
  }
  if (PopupWindowState* state = GetPopupWindowState(window)) {
    state->slide_from = state->slide_to = offset;
    state->fade_in_start = win::GetTickCount();
    state->fading_in = true;
  }
  stack->StartAnimationTimer();
}

win::LRESULT PopupHostWindowProc(win::HWND window, win::UINT message, win::WPARAM wparam,
                                 win::LPARAM lparam) {
  // Null for messages that arrive before creation stores the pointer or after the stack's
  // destructor clears it, hence the checks below.
  auto* stack = reinterpret_cast<PopupStack*>(win::GetWindowLongPtrW(window, win::kGwlpUserData));
  switch (message) {
    case win::kWmCreate: {
      const auto* create = reinterpret_cast<const win::CREATESTRUCTW*>(lparam);
      win::SetWindowLongPtrW(window, win::kGwlpUserData,
                             reinterpret_cast<win::LONG_PTR>(create->lpCreateParams));
      break;
    }
    case win::kWmSettingChange:
      if (wparam == win::kSpiSetWorkArea && stack != nullptr) stack->Relayout();
      break;
    case win::kWmDisplayChange:
      if (stack != nullptr) {
        stack->DeleteFonts();
        stack->Relayout();
      }
      break;
    case win::kWmTimer:
      if (wparam == kAnimationTimerId && stack != nullptr) stack->Relayout();
      return 0;
    default:
      break;
  }
  return win::DefWindowProcW(window, message, wparam, lparam);
}

PopupStack::PopupStack() { visible_.reserve(kMaxVisible); }

PopupStack::~PopupStack() {
  // The derived part is already gone here, so the virtual OnPopupDestroyed called by DestroyPopup
  // is the empty one of this class.
  for (PopupSlot& slot : visible_) DestroyPopup(slot);
  if (host_window_ != nullptr) {
    win::SetWindowLongPtrW(host_window_, win::kGwlpUserData, 0);
    win::DestroyWindow(host_window_);
  }
  DeleteFonts();
  // Dropping the links clears the stack pointer of records that a handle still holds, which turns
  // a later Close into a no-op.
  pending_.clear();
  visible_.clear();
}

PopupHandle PopupStack::Add(const std::u16string& title, const std::u16string& body,
                            win::HBITMAP image) {
  PopupHandle record = Queue(title, body, image);
  ShowPending();
  return record;
}

PopupHandle PopupStack::Queue(const std::u16string& title, const std::u16string& body,
                              win::HBITMAP image) {
  auto record = std::make_shared<PopupNotificationRecord>();
  record->stack = this;
  record->title = title;
  record->body = body;
  record->image = CopyBitmap(image);
  pending_.emplace_back(record);
  return record;
}

// A queued record has no slot, so only its texts and image change and its window is made from them
// later; a visible popup also loses the picture scaled from the old image.
void PopupStack::Update(const PopupHandle& handle, const std::u16string& title,
                        const std::u16string& body, win::HBITMAP image) {
  if (handle == nullptr || handle->stack == nullptr) return;
  if (handle->image != nullptr) win::DeleteObject(handle->image);
  handle->title = title;
  handle->body = body;
  handle->image = CopyBitmap(image);
  for (PopupSlot& slot : visible_) {
    PopupWindowState* state = GetPopupWindowState(slot.window);
    if (state == nullptr || state->record != handle) continue;
    if (state->scaled != nullptr) win::DeleteObject(state->scaled);
    state->scaled = nullptr;
    state->painted = false;
  }
  StartAnimationTimer();
}

void PopupStack::Remove(const PopupHandle& handle) {
  auto queued = std::find_if(pending_.begin(), pending_.end(),
                             [&](const PopupLink& link) { return link.record() == handle; });
  if (queued != pending_.end()) {
    // Erasing first takes the record out of the queue and clears its stack pointer before the
    // client hears of it. The report may destroy the notification that `handle` refers to, so
    // nothing uses it afterwards.
    pending_.erase(queued);
    OnPopupDestroyed(handle);
    return;
  }
  for (PopupSlot& slot : visible_) {
    PopupWindowState* state = GetPopupWindowState(slot.window);
    if (state == nullptr || state->record != handle || state->closing) continue;
    state->closing = true;
    StartPopupFadeOut(state);
  }
}

void PopupStack::ShowPending() {
  // A failed window adds no slot, so the loop goes on to the next entry. The capacity test keeps
  // push_back from reallocating the list.
  while (visible_.size() < visible_.capacity() && visible_.size() < kMaxVisible &&
         !pending_.empty()) {
    PopupLink front = std::move(pending_.front());
    pending_.pop_front();
    CreatePopupWindow(this, std::move(front));
  }
}

// One pass has a fixed order: place the windows, stop an idle timer, destroy finished popups, give
// the rest new targets, then fill free places. Targets come after the timer check, so a slide they
// begin can start the timer again.
void PopupStack::Relayout() {
  unsigned dpi_x = 96;
  unsigned dpi_y = 96;
  GetScreenDpi(&dpi_x, &dpi_y);
  bool animating = false;
  win::RECT work = {};
  if (!visible_.empty() && win::SystemParametersInfoW(win::kSpiGetWorkArea, 0, &work, 0)) {
    const win::POINT anchor = {work.right, work.bottom - ScaleByDpi(kGap, dpi_y)};
    win::HDWP deferral = win::BeginDeferWindowPos(static_cast<int>(visible_.size()));
    for (PopupSlot& slot : visible_) {
      PopupWindowState* state = GetPopupWindowState(slot.window);
      if (state == nullptr || deferral == nullptr) continue;
      deferral = PositionPopupWindow(state, deferral, anchor);
      if (state->fading_in || state->fading_out || state->slide_from != state->slide_to) {
        animating = true;
      }
    }
    if (deferral != nullptr) win::EndDeferWindowPos(deferral);
  }
  if (!animating && host_window_ != nullptr) {
    win::KillTimer(host_window_, kAnimationTimerId);
    timer_running_ = false;
  }
  // Finished popups go; a hovered popup keeps the slots before it, so nothing moves under it.
  auto segment_start = visible_.begin();
  // The loop also visits end(), which closes the last segment; a hovered popup closes the segment
  // before it and stays out of the partition itself.
  for (auto it = visible_.begin();; ++it) {
    const bool end = it == visible_.end();
    PopupWindowState* state = end ? nullptr : GetPopupWindowState(it->window);
    if (!end && (state == nullptr || !state->hovered)) continue;
    // Popups still on screen move to the front of the segment in their old order, and hidden or
    // destroyed ones gather behind them.
    auto kept = std::stable_partition(segment_start, it, [](const PopupSlot& slot) {
      return slot.window != nullptr && win::IsWindowVisible(slot.window);
    });
    for (auto gone = kept; gone != it; ++gone) DestroyPopup(*gone);
    if (end) {
      // Only the part after the last hovered popup loses its empty slots. With [gone, hovered,
      // shown] the first stays as an empty slot and counts towards the limit of three until a pass
      // finds nothing hovered after it.
      visible_.erase(std::remove_if(segment_start, visible_.end(),
                                    [](const PopupSlot& slot) { return slot.window == nullptr; }),
                     visible_.end());
      break;
    }
    segment_start = it + 1;
  }
  if (!visible_.empty()) {
    GetScreenDpi(&dpi_x, &dpi_y);
    int offset = 0;
    for (PopupSlot& slot : visible_) {
      PopupWindowState* state = GetPopupWindowState(slot.window);
      if (state == nullptr) continue;
      if (state->hovered) {
        // A hovered popup keeps its own place, and those after it are stacked from there.
        offset = state->slide_to;
      } else if (state->slide_to != offset) {
        // The new slide begins where the popup is now: on the way from 160 to 80 at progress 0.5
        // it continues from 120 and does not jump.
        state->slide_from = static_cast<int>(
            state->slide_from + (state->slide_to - state->slide_from) * state->slide_progress);
        state->slide_to = offset;
        state->slide_start = win::GetTickCount();
        StartAnimationTimer();
      }
      offset += ScaleByDpi(kGap, dpi_y) + state->height;
    }
  }
  ShowPending();
}

void PopupStack::DestroyPopup(PopupSlot& slot) {
  if (slot.window == nullptr) return;
  PopupWindowState* state = GetPopupWindowState(slot.window);
  // The record is copied out before DestroyWindow, so it can still be reported once the window and
  // its state are gone.
  PopupHandle record = state != nullptr ? state->record : slot.link.record();
  win::DestroyWindow(slot.window);
  slot.window = nullptr;
  OnPopupDestroyed(record);
}

void PopupStack::EnsureFonts() {
  // The body font stands for both: DeleteFonts clears the two together, and a failure before it is
  // made leaves it null, so the next call tries again.
  if (body_font_ != nullptr) return;
  win::NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = 504;
  if (!win::SystemParametersInfoW(win::kSpiGetNonClientMetrics, 504, &metrics, 0)) return;
  win::HDC screen = win::GetDC(nullptr);
  const int logical_dpi = win::GetDeviceCaps(screen, win::kLogPixelsY);
  win::ReleaseDC(nullptr, screen);
  unsigned dpi_x = 96;
  unsigned dpi_y = 96;
  GetScreenDpi(&dpi_x, &dpi_y);
  if (logical_dpi <= 0) return;
  win::LOGFONTW font = metrics.lfMessageFont;
  // The system's height belongs to the logical DPI and is converted to the current one: with a
  // logical DPI of 96, -12 stays -12 at 96 and becomes -18 at 144. The sign survives and fractions
  // are cut towards zero.
  font.lfHeight = static_cast<int32_t>(
      std::trunc(metrics.lfMessageFont.lfHeight * kBodyFontFactor * dpi_y / logical_dpi));
  body_font_ = win::CreateFontIndirectW(&font);
  if (title_font_ != nullptr) win::DeleteObject(title_font_);
  font.lfHeight = static_cast<int32_t>(
      std::trunc(metrics.lfMessageFont.lfHeight * kTitleFontFactor * dpi_y / logical_dpi));
  title_font_ = win::CreateFontIndirectW(&font);
}

void PopupStack::DeleteFonts() {
  if (title_font_ != nullptr) win::DeleteObject(title_font_);
  if (body_font_ != nullptr) win::DeleteObject(body_font_);
  title_font_ = body_font_ = nullptr;
}

void PopupStack::StartAnimationTimer() {
  // Setting a running timer again would restart its interval, so frequent calls could hold back
  // the tick.
  if (timer_running_ || host_window_ == nullptr) return;
  win::SetTimer(host_window_, kAnimationTimerId, kAnimationTimerMilliseconds, nullptr);
  timer_running_ = true;
}

// The stack of a popup host: its reports reach the host's notifications.
class PopupNotificationHost::HostStack final : public PopupStack {
 public:
  explicit HostStack(PopupNotificationHost* host) : host_(host) {}
  ~HostStack() override = default;

  // A clicked popup arrives here too when its window goes, but the click has already ended the
  // notification, so the lookup finds none and nothing is reported twice.
  void OnPopupDestroyed(const PopupHandle& handle) override {
    if (PopupNotification* notification = host_->FindByRecord(handle.get())) {
      notification->NotifyClosed();
    }
  }
  void OnPopupClicked(const PopupHandle& handle) override {
    if (PopupNotification* notification = host_->FindByRecord(handle.get())) {
      notification->NotifyClicked();
    }
  }
  void OnPopupCloseClicked(const PopupHandle& handle) override { OnPopupDestroyed(handle); }
  void OnPopupFailed(const PopupHandle& handle) override {
    if (PopupNotification* notification = host_->FindByRecord(handle.get())) {
      notification->NotifyFailed();
    }
  }

 private:
  PopupNotificationHost* host_;
};

PopupNotificationHost::PopupNotificationHost() : stack_(std::make_unique<HostStack>(this)) {}

PopupNotificationHost::~PopupNotificationHost() {
  // The popups go first: the stack's own (silent) client operations run while it is torn down.
  stack_.reset();
}

PopupStack& PopupNotificationHost::stack() { return *stack_; }

std::unique_ptr<DesktopNotification> PopupNotificationHost::MakeNotification(
    NotificationEventSink* sink) {
  return std::make_unique<PopupNotification>(sink, this);
}

PopupNotification* PopupNotificationHost::FindByRecord(const PopupNotificationRecord* record) {
  // Notifications without a popup have a null handle, and a null argument would match the first of
  // them.
  if (record == nullptr) return nullptr;
  for (DesktopNotification* notification : live_notifications()) {
    auto* popup = static_cast<PopupNotification*>(notification);
    if (popup->handle().get() == record) return popup;
  }
  return nullptr;
}

PopupNotification* PopupNotificationHost::FindByTag(const std::string& tag) {
  for (DesktopNotification* notification : live_notifications()) {
    auto* popup = static_cast<PopupNotification*>(notification);
    if (popup->tag() == tag) return popup;
  }
  return nullptr;
}

PopupNotification::PopupNotification(NotificationEventSink* sink, NotificationHost* host)
    : DesktopNotification(sink, host) {}

// Only this holder lets go: slot and window share the record, so the popup stays on screen with no
// notification to report to.
PopupNotification::~PopupNotification() {
  tag_.clear();
  handle_.reset();
}

void PopupNotification::Show(const NotificationPresentationRecord& record) {
  auto* popup_host = static_cast<PopupNotificationHost*>(host());
  if (popup_host == nullptr) return;
  win::HBITMAP image = nullptr;
  const gfx2d::Bitmap& icon = record.icon;
  // CreateDIBitmap below reads packed 32-bit rows, so an icon 200 pixels wide must have exactly
  // 800 bytes a row; one that does not fit is left out and the popup shows text alone.
  if (!icon.IsNull() && icon.width() > 0 && icon.height() > 0 && icon.pixels() != nullptr &&
      icon.color_type() == gfx2d::kN32ColorType &&
      icon.row_bytes() == static_cast<uint64_t>(icon.width()) * 4) {
    win::BITMAPINFO info = {};
    // The negative height declares the rows top-down; a positive one would turn the picture upside
    // down.
    info.bmiHeader = {40, icon.width(), -icon.height(), 1, 32, win::kBiRgb, 0, 0, 0, 0, 0};
    win::HDC screen = win::GetDC(nullptr);
    image = win::CreateDIBitmap(screen, &info.bmiHeader, win::kCbmInit, icon.pixels(), &info,
                                win::kDibRgbColors);
    win::ReleaseDC(nullptr, screen);
  }
  PopupStack& stack = popup_host->stack();
  PopupNotification* same_tag = record.tag.empty() ? nullptr : popup_host->FindByTag(record.tag);
  if (same_tag != nullptr) {
    // This notification takes the other's popup over and changes it in place.
    PopupHandle handle = std::move(same_tag->handle_);
    same_tag->handle_.reset();
    same_tag->tag_.clear();
    // Going through a local also works when the match is this notification itself, shown twice
    // with the same tag.
    handle_ = std::move(handle);
    stack.Update(handle_, record.title, record.body, image);
    tag_ = record.tag;
    if (image != nullptr) win::DeleteObject(image);
    return;
  }
  // Queued first and shown after: a popup that cannot be shown finds this notification to
  // report Failed to, which may delete it.
  handle_ = stack.Queue(record.title, record.body, image);
  tag_ = record.tag;
  if (image != nullptr) win::DeleteObject(image);
  stack.ShowPending();
}

void PopupNotification::Close() {
  if (handle_ != nullptr && handle_->stack != nullptr) handle_->stack->Remove(handle_);
}

}  // namespace app
