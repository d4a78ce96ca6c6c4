#include "app/api/offscreen/test/offscreen_view_fixture.h"

#include <utility>

#include "base/callback/bind.h"

namespace app::test {

void OffscreenViewHarness::DestroyViews() {
  // Main views first: each ends its popups and children.
  for (auto& widget : widgets_) {
    auto* view = static_cast<ViewHost*>(widget->view());
    if (view != nullptr && view->parent() == nullptr) widget->ShutdownAndDestroyWidget();
  }
  for (auto& widget : widgets_) widget->ShutdownAndDestroyWidget();
  runner_->DiscardAll();
  widgets_.clear();
}

runtime_base::WidgetHost* OffscreenViewHarness::MakeWidget(bool hidden) {
  widgets_.push_back(
      std::make_unique<runtime_base::WidgetHost>(7, next_routing_id_++, &page_, hidden));
  return widgets_.back().get();
}

ViewHostEnvironment OffscreenViewHarness::Environment(bool software) {
  ViewHostEnvironment environment;
  environment.task_runner = runner_;
  environment.clock = &clock_;
  environment.software_output = software;
  return environment;
}

PaintCallback OffscreenViewHarness::RecordingCallback() {
  return base::BindRepeating(
      [](OffscreenViewHarness* test, const gfx2d::IntRect& damage, const gfx2d::Bitmap& bitmap) {
        Paint paint{damage, bitmap, {}};
        if (!bitmap.DeepCopy(&paint.copy)) paint.copy.Reset();
        test->paints_.push_back(std::move(paint));
        if (test->during_paint) test->during_paint(test->painted_view);
      },
      this);
}

ViewHost* OffscreenViewHarness::MakeView(ViewHost* parent, int32_t rate, bool software,
                                         bool transparent) {
  return new ViewHost(transparent, /*painting=*/true, rate, RecordingCallback(), MakeWidget(),
                      parent, /*owner_window=*/nullptr, Environment(software));
}

void OffscreenViewHarness::SubmitFrame(ViewHost* view, uint32_t argb, gfx2d::IntRect damage) {
  const gfx2d::ISize size = view->GetCompositorViewportPixelSize();
  PageSurfaceFrame frame;
  if (size.width > 0 && size.height > 0 &&
      frame.contents.Allocate(gfx2d::ImageInfo::MakeN32Premul(size.width, size.height))) {
    frame.contents.EraseColor(argb);
  }
  if (damage.IsEmpty()) damage = {0, 0, size.width, size.height};
  std::unique_ptr<FramePass> pass = FramePass::Create();
  pass->SetNew(1, {0, 0, size.width, size.height}, damage, gfx2d::Matrix44());
  frame.frame.frame_passes.push_back(std::move(pass));
  painted_view = view;
  view->SubmitCompositorFrame(1, std::move(frame), {});
}

void OffscreenViewHarness::RunPostedUpTo(base::Duration max_delay) {
  // Only what is posted now: tasks these post wait for the next call.
  const size_t count = runner_->posted().size();
  for (size_t i = 0; i < count; ++i) {
    const auto& posted = runner_->posted()[i];
    if (posted.task.is_empty() || posted.delay > max_delay) continue;
    runner_->RunPosted(i);
  }
}

size_t OffscreenViewHarness::pending_count() const {
  size_t count = 0;
  for (const auto& posted : runner_->posted()) count += posted.task.is_empty() ? 0 : 1;
  return count;
}

}  // namespace app::test
