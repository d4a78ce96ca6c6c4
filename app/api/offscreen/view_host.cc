// The view host's life, sizes, rates, visibility and its popup, child and guest relations.

#include "app/api/offscreen/view_host.h"

#include <math.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "app/host/window_base.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {
namespace {

int32_t NextBeginFrameSourceId() {
  static std::atomic<int32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

int32_t CeilToInt(float value) {
  const double up = ceil(static_cast<double>(value));
  if (!(up > 0)) return 0;
  return up >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(up);
}

}  // namespace

void ResizeFrameWait::End() {
  base::WeakLink<ViewHost> view = std::move(view_);
  if (!view) return;
  view->resize_locked_ = false;
  view->ReleaseResize();
}

ViewHost::ViewHost(bool transparent, bool painting, int32_t frame_rate,
                   PaintCallback paint_callback, runtime_base::WidgetHost* widget, ViewHost* parent,
                   WindowBase* owner_window, ViewHostEnvironment environment)
    : widget_host_(widget),
      parent_(parent),
      owner_window_(owner_window),
      transparent_(transparent),
      paint_callback_(std::move(paint_callback)),
      frame_rate_(frame_rate),
      painting_(painting),
      showing_(widget == nullptr || !widget->is_hidden()),
      begin_frame_source_id_(NextBeginFrameSourceId()),
      task_runner_(environment.task_runner ? environment.task_runner
                                           : base::GetCurrentTaskRunner()),
      clock_(environment.clock),
      software_output_(environment.software_output) {
  if (owner_window_ != nullptr) {
    const WindowSize window_size = owner_window_->GetSize();
    size_ = {window_size.width, window_size.height};
  }
  const FrameTargetId sink_id =
      parent_ != nullptr || widget_host_ == nullptr
          ? AllocateFrameTargetId()
          : FrameTargetId{widget_host_->process_id(), widget_host_->routing_id()};
  frame_sink_host_ = std::make_unique<FrameSinkHost>(sink_id, this);
  root_layer_ = std::make_unique<ViewRootLayer>();
  root_layer_->SetColor(background_color_);
  compositor_ = std::make_unique<ViewCompositor>();
  compositor_->SetRootLayer(root_layer_.get());
  compositor_->SetDelegate(this);
  if (showing_) frame_sink_host_->AttachCompositor(compositor_.get());
  if (owner_window_ != nullptr) owner_window_->AddObserver(this);
  ResizeRootLayer();
  if (widget_host_ != nullptr) {
    widget_host_->SetView(this);
    widget_host_->set_frame_sink(this);
    if (parent_ == nullptr) {
      runtime_base::RegisterViewHost(widget_host_->process_id(), widget_host_->routing_id(), this);
      registered_ = true;
    }
  }
  InstallTransparency();
  compositor_->CreateOutput();
}

ViewHost::~ViewHost() {
  DetachFromOwnerWindow();
  // A later view registered under the same ids keeps its registration.
  if (registered_ &&
      runtime_base::FindViewHost(widget_host_->process_id(), widget_host_->routing_id()) == this) {
    runtime_base::UnregisterViewHost(widget_host_->process_id(), widget_host_->routing_id());
  }
  if (widget_host_ != nullptr) {
    if (widget_host_->view() == this) widget_host_->SetView(nullptr);
    if (widget_host_->frame_sink() == this) widget_host_->set_frame_sink(nullptr);
  }
  if (showing_) frame_sink_host_->WasHidden();
  frame_sink_host_->DetachCompositor();
  frame_readback_.reset();
  frame_sink_host_.reset();
  software_paint_target_ = nullptr;
  compositor_.reset();
  root_layer_.reset();
  weak_links_.Invalidate();
  frame_pacer_.reset();
  parent_paint_callback_.Reset();
  paint_callback_.Reset();
  for (OverlayProxy* proxy : overlay_proxies_) {
    if (proxy->observer() == this) proxy->set_observer(nullptr);
  }
  overlay_proxies_.clear();
  guest_views_.clear();
  popup_bitmap_.reset();
}

base::MonotonicTime ViewHost::Now() const {
  return clock_ != nullptr ? clock_->NowTicks() : base::MonotonicTime::Now();
}

void ViewHost::Show() {
  if (showing_) return;
  showing_ = true;
  frame_sink_host_->AttachCompositor(compositor_.get());
  frame_sink_host_->WasShown();
  if (widget_host_ != nullptr) widget_host_->WasShown();
}

void ViewHost::Hide() {
  if (!showing_) return;
  if (widget_host_ != nullptr) widget_host_->WasHidden();
  frame_sink_host_->WasHidden();
  frame_sink_host_->DetachCompositor();
  showing_ = false;
}

void ViewHost::SetSize(gfx2d::ISize size) {
  size_ = size;
  if (hold_resize_) {
    pending_resize_ = true;
    return;
  }
  ApplyResize();
}

void ViewHost::ApplyResize() {
  ResizeRootLayer();
  if (widget_host_ != nullptr) widget_host_->WasResized();
  frame_sink_host_->WasResized();
}

gfx2d::IntRect ViewHost::GetViewBounds() const {
  if (IsPopup()) return popup_rect_;
  return {0, 0, size_.width, size_.height};
}

gfx2d::ISize ViewHost::GetCompositorViewportPixelSize() const {
  const gfx2d::IntRect bounds = GetViewBounds();
  return {CeilToInt(static_cast<float>(bounds.width) * scale_factor_),
          CeilToInt(static_cast<float>(bounds.height) * scale_factor_)};
}

void ViewHost::SetScaleFactor(float scale) {
  scale_factor_ = scale;
  ResizeRootLayer();
}

void ViewHost::SetBackgroundColor(uint32_t argb) {
  const bool opaque = (argb >> 24) == 0xFF;
  if (argb != background_color_) {
    background_color_ = argb;
    root_layer_->SetFillsBoundsOpaquely(opaque);
    root_layer_->SetColor(argb);
  }
  if (widget_host_ != nullptr) widget_host_->SetBackgroundOpaque(opaque);
}

bool ViewHost::InstallTransparency() {
  if (!transparent_) return false;
  SetBackgroundColor(0);
  compositor_->SetHostHasTransparentBackground(true);
  return true;
}

void ViewHost::SetBackgroundOpaque(bool opaque) {
  if (opaque) return;
  transparent_ = true;
  InstallTransparency();
}

void ViewHost::SetFrameRate(int32_t rate) {
  if (parent_ != nullptr) {
    if (parent_->frame_rate_ == frame_rate_) return;
    frame_rate_ = parent_->frame_rate_;
  } else {
    frame_rate_ = std::clamp(rate, kMinFrameRate, kMaxFrameRate);
  }
  SetupFrameInterval(/*force=*/true);
  for (ViewHost* guest : guest_views_) guest->SetFrameRate(rate);
}

void ViewHost::SetupFrameInterval(bool force) {
  if (!force && frame_interval_ != 0) return;
  // The rate given at construction is held to the same range as a set one.
  if (parent_ == nullptr) frame_rate_ = std::clamp(frame_rate_, kMinFrameRate, kMaxFrameRate);
  frame_interval_ = 1000000 / frame_rate_;
  const base::Duration interval = base::Duration::FromMicroseconds(frame_interval_);
  compositor_->SetFrameInterval(interval);
  if (frame_readback_ != nullptr) frame_readback_->set_frame_duration(interval);
  if (frame_pacer_ != nullptr) {
    frame_pacer_->Restart(interval);
  } else {
    frame_pacer_ = std::make_unique<FramePacer>(
        task_runner_, clock_, interval,
        base::BindRepeating(&ViewHost::OnPacerTick, weak_links_.GetWeakLink()));
  }
}

void ViewHost::SetNeedsBeginFrames(bool needed) {
  SetupFrameInterval(/*force=*/true);
  frame_pacer_->SetActive(needed);
  if (software_paint_target_ != nullptr) software_paint_target_->SetActive(needed && painting_);
}

void ViewHost::RequestBeginFrames(bool needed) { SetNeedsBeginFrames(needed); }

void ViewHost::StartPainting() {
  painting_ = true;
  if (software_paint_target_ == nullptr || software_paint_target_->active()) return;
  software_paint_target_->SetActive(true);
  if (paint_callback_running_) return;
  const gfx2d::ISize size = software_paint_target_->size();
  software_paint_target_->DeliverRect({0, 0, size.width, size.height});
}

void ViewHost::StopPainting() {
  painting_ = false;
  if (software_paint_target_ != nullptr) software_paint_target_->SetActive(false);
}

void ViewHost::ResizeRootLayer() {
  SetupFrameInterval(/*force=*/false);
  // Note: a NaN scale never equals itself, so it counts as a change.
  const bool scale_changed = !(compositor_->scale() == scale_factor_);
  const gfx2d::IntRect bounds = GetViewBounds();
  const gfx2d::ISize size = {bounds.width, bounds.height};
  const gfx2d::IntRect& layer = root_layer_->bounds();
  if (!scale_changed && layer.width == size.width && layer.height == size.height) return;
  root_layer_->SetBounds({0, 0, size.width, size.height});
  compositor_->SetScaleAndSize(scale_factor_, GetCompositorViewportPixelSize());
}

void ViewHost::ReleaseResize() {
  if (!hold_resize_ || resize_locked_) return;
  hold_resize_ = false;
  if (!pending_resize_) return;
  pending_resize_ = false;
  task_runner_->PostTask(KILN_FROM_HERE,
                         base::BindOnce(&ViewHost::ApplyPendingResize, weak_links_.GetWeakLink()));
}

void ViewHost::ApplyPendingResize() {
  if (hold_resize_) {
    pending_resize_ = true;
    return;
  }
  ApplyResize();
}

gfx2d::ISize ViewHost::DesiredFrameSize() const { return compositor_->pixel_size(); }

std::unique_ptr<FrameSinkResizeLock> ViewHost::CreateResizeLock() {
  if (widget_host_ != nullptr && widget_host_->auto_resize_enabled()) return nullptr;
  hold_resize_ = true;
  resize_locked_ = true;
  const uint64_t serial = ++resize_lock_serial_;
  auto lock = std::make_unique<ResizeFrameWait>(weak_links_.GetWeakLink());
  // A lock that outlives its time-out lets the resize go on anyway: the sink lets it go.
  task_runner_->PostTaskAfter(KILN_FROM_HERE,
                              base::BindOnce(
                                  [](base::WeakLink<ViewHost> view, uint64_t serial) {
                                    if (!view || view->resize_lock_serial_ != serial) return;
                                    if (view->frame_sink_host_ != nullptr) {
                                      view->frame_sink_host_->DropResizeLock();
                                    }
                                  },
                                  weak_links_.GetWeakLink(), serial),
                              ViewCompositor::kLockTimeout);
  return lock;
}

void ViewHost::InitAsPopup(ViewHost* parent, const gfx2d::IntRect& rect) {
  if (parent->popup_view_ != nullptr) parent->popup_view_->CancelWidget();
  parent_ = parent;
  set_popup_kind(1);
  parent->popup_view_ = this;
  parent->popup_bitmap_ = std::make_unique<gfx2d::Bitmap>();
  parent_paint_callback_ =
      base::BindRepeating(&ViewHost::OnPopupPaint, parent->weak_links_.GetWeakLink());
  popup_rect_ = rect;
  ResizeRootLayer();
  Show();
}

void ViewHost::InitAsChild() {
  if (parent_ == nullptr) return;
  if (parent_->child_view_ != nullptr) parent_->child_view_->CancelWidget();
  parent_->child_view_ = this;
  parent_->Hide();
  ResizeRootLayer();
  Show();
}

void ViewHost::InitAsGuest() {
  if (parent_ == nullptr) return;
  parent_->guest_views_.insert(this);
  frame_swapped_callback_ =
      base::BindOnce(&ViewHost::OnGuestFrameSwapped, parent_->weak_links_.GetWeakLink(), this);
}

void ViewHost::CancelWidget() {
  if (widget_host_ != nullptr) widget_host_->LostCapture();
  Hide();
  if (parent_ != nullptr) {
    if (parent_->popup_view_ == this) {
      parent_->popup_view_ = nullptr;
      parent_->popup_bitmap_.reset();
    } else if (parent_->child_view_ == this) {
      parent_->child_view_ = nullptr;
      parent_->Show();
    } else {
      parent_->guest_views_.erase(this);
    }
    parent_ = nullptr;
  }
  if (widget_host_ != nullptr && !destroyed_) {
    destroyed_ = true;
    // The widget's shutdown ends in Destroy, which deletes this view.
    widget_host_->ShutdownAndDestroyWidget();
  }
}

void ViewHost::Destroy() {
  if (!destroyed_) {
    destroyed_ = true;
    if (parent_ != nullptr) {
      CancelWidget();
    } else {
      if (popup_view_ != nullptr) popup_view_->CancelWidget();
      popup_bitmap_.reset();
      if (child_view_ != nullptr) child_view_->CancelWidget();
      for (ViewHost* guest : guest_views_) guest->parent_ = nullptr;
      guest_views_.clear();
      for (OverlayProxy* proxy : overlay_proxies_) proxy->set_observer(nullptr);
      overlay_proxies_.clear();
      Hide();
    }
  }
  delete this;
}

bool ViewHost::IsVisible() const { return widget_host_ != nullptr && !widget_host_->is_hidden(); }

uint32_t ViewHost::GetGutterColor(uint32_t color) const {
  if (widget_host_ != nullptr && widget_host_->delegate_wants_opaque_gutter()) {
    return kOpaqueGutterColor;
  }
  return color;
}

void ViewHost::OnResize() {
  if (owner_window_ == nullptr) return;
  const WindowSize size = owner_window_->GetSize();
  SetSize({size.width, size.height});
}

void ViewHost::OnClosed() { DetachFromOwnerWindow(); }

void ViewHost::DetachFromOwnerWindow() {
  if (owner_window_ == nullptr) return;
  owner_window_->RemoveObserver(this);
  owner_window_ = nullptr;
}

bool ViewHost::OnMessageReceived(const runtime_base::HostMessage& message) {
  if (message.type() != BeginFrameRequestMessage::kType) return false;
  KILN_DISPATCH_HOST_MESSAGE(BeginFrameRequestMessage, message, this,
                             &ViewHost::SetNeedsBeginFrames);
  return true;
}

bool ViewHost::TransformPointToLocalSpace(float* x, float* y) const {
  float px = *x * scale_factor_, py = *y * scale_factor_;
  if (!frame_sink_host_->TransformPointToLocalSpace(&px, &py)) return false;
  *x = px / scale_factor_;
  *y = py / scale_factor_;
  return true;
}

bool ViewHost::TransformPointToCoordSpaceForView(float* x, float* y, const ViewHost* target) const {
  if (target == this) return true;
  if (target == nullptr) return false;
  // Where the target's origin lies in this view, or this view's origin in the target.
  const auto origin_in = [](const ViewHost* outer, const ViewHost* inner, gfx2d::IPoint* at) {
    if (inner->parent_ != outer) return false;
    if (outer->popup_view_ == inner) {
      *at = {inner->popup_rect_.x, inner->popup_rect_.y};
      return true;
    }
    if (outer->guest_views_.count(const_cast<ViewHost*>(inner)) != 0) {
      const gfx2d::IntRect bounds = inner->GetViewBounds();
      *at = {bounds.x, bounds.y};
      return true;
    }
    return false;
  };
  gfx2d::IPoint at;
  if (origin_in(this, target, &at)) {
    *x -= static_cast<float>(at.x);
    *y -= static_cast<float>(at.y);
    return true;
  }
  if (origin_in(target, this, &at)) {
    *x += static_cast<float>(at.x);
    *y += static_cast<float>(at.y);
    return true;
  }
  return false;
}

void ViewHost::AddOverlayProxy(OverlayProxy* proxy) {
  overlay_proxies_.insert(proxy);
  proxy->set_observer(this);
}

void ViewHost::RemoveOverlayProxy(OverlayProxy* proxy) {
  if (overlay_proxies_.erase(proxy) != 0 && proxy->observer() == this) {
    proxy->set_observer(nullptr);
  }
}

}  // namespace app
