// An off-screen page view's painting, rate, repaint, frames and input: they go through the
// off-screen view of its page (app/api/offscreen/offscreen_contents_view.h), kept with the
// page's contents so that it goes with them. Each painted frame becomes the view's paint event
// in a later task; a frame subscription hands the page's repainted frames to the script as
// pixel buffers.

#include <memory>
#include <utility>

#include "app/api/offscreen/frame_subscriber.h"
#include "app/api/offscreen/offscreen_contents_view.h"
#include "app/api/page/page_view_object.h"
#include "base/callback/bind.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

const char kOffscreenPageKey = 0;

// Kept with an off-screen view's contents: the page's off-screen view and its frame subscriber
// (which goes first, as it points at the view).
class OffscreenPage final : public runtime_base::PageAttachment {
 public:
  OffscreenPage(runtime_base::HostedPageContents* contents, base::WeakLink<PageViewObject> owner)
      : view_(/*transparent=*/false,
              base::BindRepeating(&PageViewObject::OnOffscreenPaint, owner)) {
    struct Owner {
      base::WeakLink<PageViewObject> link;
    };
    view_.set_owner_window_getter(base::BindRepeating(
        [](const Owner& owner) -> WindowBase* {
          if (!owner.link || owner.link->host() == nullptr) return nullptr;
          return owner.link->host()->host_window();
        },
        Owner{std::move(owner)}));
    view_.SetPageContents(contents);
  }
  ~OffscreenPage() override { EndSubscription(); }

  OffscreenContentsView* view() { return &view_; }

  void Subscribe(v8::Isolate* isolate, base::RefPtr<ScriptFunctionHolder> callback,
                 bool only_repainted) {
    EndSubscription();
    ViewHost* main = view_.main_view();
    if (main == nullptr) return;
    subscriber_ =
        std::make_unique<FrameSubscriber>(isolate, main, std::move(callback), only_repainted);
    main->set_frame_subscriber(subscriber_.get());
  }
  void EndSubscription() {
    if (subscriber_ == nullptr) return;
    ViewHost* main = view_.main_view();
    if (main != nullptr && main->frame_subscriber() == subscriber_.get()) {
      main->set_frame_subscriber(nullptr);
    }
    subscriber_.reset();
  }

 private:
  OffscreenContentsView view_;
  std::unique_ptr<FrameSubscriber> subscriber_;
};

OffscreenPage* FindOffscreenPage(runtime_base::HostedPageContents* contents) {
  if (contents == nullptr) return nullptr;
  return static_cast<OffscreenPage*>(contents->GetAttachment(&kOffscreenPageKey));
}

}  // namespace

void PageViewObject::InstallOffscreenView() {
  if (contents_ == nullptr || mode_ != kPageViewOffscreen) return;
  contents_->SetAttachment(&kOffscreenPageKey,
                           std::make_unique<OffscreenPage>(contents_, weak_links_.GetWeakLink()));
}

OffscreenContentsView* PageViewObject::offscreen_view() const {
  if (mode_ != kPageViewOffscreen) return nullptr;
  OffscreenPage* page = FindOffscreenPage(contents_);
  return page != nullptr ? page->view() : nullptr;
}

void PageViewObject::OnOffscreenPaint(const gfx2d::IntRect& damage, const gfx2d::Bitmap& bitmap) {
  // The frame's pixels change with the next frame: the event gets its own copy.
  gfx2d::Bitmap copy;
  if (!bitmap.DeepCopy(&copy)) copy.Reset();
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(
          [](base::WeakLink<PageViewObject> view, gfx2d::IntRect damage, gfx2d::Bitmap copy) {
            if (!view || view->contents() == nullptr || !view->IsPainting()) return;
            view->OnOffscreenFrame({damage.x, damage.y, damage.width, damage.height}, copy);
          },
          weak_links_.GetWeakLink(), damage, std::move(copy)));
}

void PageViewObject::StartPainting() {
  if (OffscreenContentsView* view = offscreen_view()) view->SetPainting(true);
}

void PageViewObject::StopPainting() {
  if (OffscreenContentsView* view = offscreen_view()) view->SetPainting(false);
}

bool PageViewObject::IsPainting() {
  OffscreenContentsView* view = offscreen_view();
  return view != nullptr && view->IsPainting();
}

void PageViewObject::SetFrameRate(int32_t rate) {
  if (OffscreenContentsView* view = offscreen_view()) view->SetFrameRate(rate);
}

int32_t PageViewObject::GetFrameRate() {
  OffscreenContentsView* view = offscreen_view();
  return view != nullptr ? view->GetFrameRate() : 0;
}

void PageViewObject::Repaint() {
  OffscreenContentsView* view = offscreen_view();
  if (view == nullptr || view->main_view() == nullptr) return;
  view->main_view()->InvalidateBounds(view->main_view()->GetViewBounds());
}

void PageViewObject::SubscribeOffscreenFrames(base::RefPtr<ScriptFunctionHolder> callback,
                                              bool only_repainted) {
  if (OffscreenPage* page = FindOffscreenPage(contents_)) {
    page->Subscribe(isolate(), std::move(callback), only_repainted);
  }
}

void PageViewObject::EndOffscreenFrameSubscription() {
  if (OffscreenPage* page = FindOffscreenPage(contents_)) page->EndSubscription();
}

}  // namespace app
