#include "app/host/window_base.h"

#include <algorithm>
#include <utility>

#include "app/host/modal_dialog_count.h"
#include "app/host/window_list.h"
#include "app/host/window_options.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "base/time/time_values.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/page/page_preferences.h"
#include "runtime_base/page/view_host.h"

namespace app {
namespace {

WindowRect ClampedBounds(WindowPoint origin, WindowSize size) {
  return KeptInCoordinateRange({origin.x, origin.y, size.width, size.height});
}

// The rectangle at the origin with the size, each dimension raised to 0.
WindowRect AtOrigin(WindowSize size) {
  return {0, 0, std::max(size.width, 0), std::max(size.height, 0)};
}

}  // namespace

WindowBase::WindowBase(runtime_base::PageHost* page_host, const ScriptDictionary& options,
                       WindowBase* parent)
    : parent_(parent), page_host_(page_host) {
  contents_ = page_host_ != nullptr ? page_host_->GetContents() : nullptr;
  if (contents_ != nullptr) contents_->AddObserver(this);

  options.GetBoolean(window_options::kFrame, &framed_);
  options.GetBoolean(window_options::kTranslucent, &translucent_);
  options.GetBoolean(window_options::kAllowOversize, &allows_oversize_);
  if (parent_ != nullptr) options.GetBoolean(window_options::kBlocksParent, &blocks_parent_);

  if (contents_ != nullptr && contents_->GetPreferences() != nullptr) {
    runtime_base::PagePreferences* preferences = contents_->GetPreferences();
    runtime_base::ApplyDisplayParameters(preferences);
    preferences->transparent_background = translucent_;
  }

  WindowList::AddWindow(this);
}

WindowBase::~WindowBase() {
  NotifyClosed();
  weak_links_.Invalidate();
  DisarmUnresponsiveTimer();
  if (contents_ != nullptr) contents_->RemoveObserver(this);
}

WindowBase* WindowBase::FindByContents(const runtime_base::PageContents* contents) {
  for (WindowBase* window : WindowList::GetWindows()) {
    if (window->contents() == contents) return window;
  }
  return nullptr;
}

void WindowBase::SetSize(WindowSize size, bool animate) {
  SetBounds(ClampedBounds(GetPosition(), size), animate);
}

WindowSize WindowBase::GetSize() const { return GetBounds().size(); }

void WindowBase::SetPosition(WindowPoint position, bool animate) {
  SetBounds(ClampedBounds(position, GetSize()), animate);
}

WindowPoint WindowBase::GetPosition() const { return GetBounds().origin(); }

void WindowBase::SetContentSize(WindowSize size, bool animate) {
  SetSize(ContentBoundsToWindowBounds({0, 0, size.width, size.height}).size(), animate);
}

WindowSize WindowBase::GetContentSize() const { return GetContentBounds().size(); }

void WindowBase::SetContentBounds(const WindowRect& bounds, bool animate) {
  SetBounds(ContentBoundsToWindowBounds(bounds), animate);
}

WindowRect WindowBase::GetContentBounds() const { return WindowBoundsToContentBounds(GetBounds()); }

void WindowBase::SetSizeConstraints(const WindowSizeConstraints& constraints) {
  WindowSizeConstraints content = GetContentSizeConstraints();
  if (constraints.HasMaximum()) {
    const WindowSize maximum =
        WindowBoundsToContentBounds(AtOrigin(constraints.EffectiveMaximum())).size();
    content.maximum_width = maximum.width;
    content.maximum_height = maximum.height;
  }
  if (constraints.HasMinimum()) {
    const WindowSize minimum = WindowBoundsToContentBounds(AtOrigin(constraints.Minimum())).size();
    content.minimum_width = minimum.width;
    content.minimum_height = minimum.height;
  }
  SetContentSizeConstraints(content);
}

WindowSizeConstraints WindowBase::GetSizeConstraints() const {
  WindowSizeConstraints result;
  const WindowSizeConstraints content = GetContentSizeConstraints();
  if (content.HasMaximum()) {
    const WindowSize maximum = content.EffectiveMaximum();
    const WindowSize window =
        ContentBoundsToWindowBounds({0, 0, maximum.width, maximum.height}).size();
    result.maximum_width = window.width;
    result.maximum_height = window.height;
  }
  if (content.HasMinimum()) {
    const WindowSize window =
        ContentBoundsToWindowBounds({0, 0, content.minimum_width, content.minimum_height}).size();
    result.minimum_width = window.width;
    result.minimum_height = window.height;
  }
  return result;
}

void WindowBase::SetContentSizeConstraints(const WindowSizeConstraints& constraints) {
  content_constraints_ = constraints;
}

WindowSizeConstraints WindowBase::GetContentSizeConstraints() const { return content_constraints_; }

void WindowBase::SetMinimumSize(WindowSize size) {
  SetSizeConstraints({size.width, size.height, 0, 0});
}

WindowSize WindowBase::GetMinimumSize() const { return GetSizeConstraints().Minimum(); }

void WindowBase::SetMaximumSize(WindowSize size) {
  SetSizeConstraints({0, 0, size.width, size.height});
}

WindowSize WindowBase::GetMaximumSize() const { return GetSizeConstraints().EffectiveMaximum(); }

void WindowBase::PostShownNotification() { PostToSelf(&WindowBase::RaiseShown); }

void WindowBase::PostHiddenNotification() { PostToSelf(&WindowBase::RaiseHidden); }

void WindowBase::PostToSelf(void (WindowBase::*raise)()) {
  base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE,
                                         base::BindOnce(raise, weak_links_.GetWeakLink()));
}

void WindowBase::RequestClose() {
  bool prevent = false;
  observers_.Notify(&WindowObserver::OnCloseRequested, &prevent);
  if (prevent) {
    WindowList::NotifyCloseCancelled(this);
    return;
  }
  if (!timer_armed_) ArmUnresponsiveTimer(kCloseRequestTimeoutMs);
  if (contents_ == nullptr) return;
  // The window closes when the contents go away, or OnCloseCancelled runs when an unload
  // handler keeps the page.
  if (contents_->NeedsUnloadHandlers()) {
    contents_->DispatchUnloadHandlers();
  } else {
    contents_->Close();
  }
}

void WindowBase::OnCloseCancelled() {
  WindowList::NotifyCloseCancelled(this);
  DisarmUnresponsiveTimer();
}

void WindowBase::OnContentsDestroyed() {
  if (page_host_ == nullptr) return;
  page_host_->DetachWindow();
  page_host_ = nullptr;
  if (contents_ != nullptr) contents_->RemoveObserver(this);
  contents_ = nullptr;
  observers_.Notify(&WindowObserver::OnContentsDestroyed);
  // The platform part may destroy the window while it closes; the timer then went with it.
  base::WeakLink<WindowBase> self = GetWeakLink();
  CloseWithoutAsking();
  if (self) DisarmUnresponsiveTimer();
}

void WindowBase::NotifyClosed() {
  if (closed_) return;
  WindowList::RemoveWindow(this);
  closed_ = true;
  observers_.Notify(&WindowObserver::OnClosed);
}

void WindowBase::ArmUnresponsiveTimer(int32_t delay_ms) {
  if (timer_armed_) return;
  timer_armed_ = true;
  base::GetCurrentTaskRunner()->PostTaskAfter(
      KILN_FROM_HERE, base::BindOnce(&WindowBase::OnUnresponsiveTimer, timer_links_.GetWeakLink()),
      base::Duration::FromMilliseconds(delay_ms));
}

void WindowBase::DisarmUnresponsiveTimer() {
  if (!timer_armed_) return;
  timer_links_.Invalidate();
  timer_armed_ = false;
}

void WindowBase::OnContentsUnresponsive() { ArmUnresponsiveTimer(kUnresponsiveReportDelayMs); }

void WindowBase::OnContentsResponsive() {
  DisarmUnresponsiveTimer();
  observers_.Notify(&WindowObserver::OnResponsive);
}

void WindowBase::OnUnresponsiveTimer() {
  DisarmUnresponsiveTimer();
  if (closed_ || OpenModalDialogCount() > 0 || !WantsUnresponsiveReport()) return;
  observers_.Notify(&WindowObserver::OnUnresponsive);
}

void WindowBase::RevealContents() {
  if (IsRevealVetoed()) return;
  runtime_base::PageView* view = contents_ != nullptr ? contents_->GetView() : nullptr;
  if (view != nullptr) view->Show(GetViewBackgroundColor());
  PostToSelf(&WindowBase::RaiseContentsRevealed);
}

void WindowBase::SetDraggableRegions(const std::vector<DraggableRegion>& regions) {
  if (framed_) return;
  auto region = std::make_unique<DragRegion>();
  for (const DraggableRegion& entry : regions) {
    const WindowRect rect{entry.bounds.x, entry.bounds.y, entry.bounds.width, entry.bounds.height};
    region->Combine(rect, entry.draggable ? DragRegion::kUnion : DragRegion::kDifference);
  }
  drag_region_ = std::move(region);
}

bool WindowBase::OnMessageReceived(const runtime_base::HostMessage& message) {
  switch (message.type()) {
    case DraggableRegionsMessage::kType:
      KILN_DISPATCH_HOST_MESSAGE(DraggableRegionsMessage, message, this,
                                 &WindowBase::SetDraggableRegions);
      return true;
    default:
      return false;
  }
}

void WindowBase::OnViewHostCreated(int32_t process_id, int32_t routing_id) {
  if (!translucent_) return;
  runtime_base::ViewHost* host = runtime_base::FindViewHost(process_id, routing_id);
  if (host != nullptr) host->SetBackgroundOpaque(false);
}

}  // namespace app
