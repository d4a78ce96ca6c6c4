#include "app/api/page/embedded_view_sizer.h"

#include <string>
#include <utility>

#include "app/api/binding/script_events.h"

namespace app {

EmbeddedViewSizer::EmbeddedViewSizer(ScriptExposedObject* owner, PageZoomRecord* owner_zoom)
    : owner_(owner), owner_zoom_(owner_zoom) {}

EmbeddedViewSizer::~EmbeddedViewSizer() {
  if (followed_ != nullptr) followed_->RemoveObserver(this);
}

void EmbeddedViewSizer::Attach(EmbedderView* embedder, bool size_from_embedder,
                               std::function<void()> done) {
  embedder_ = embedder;
  size_from_embedder_ = size_from_embedder;
  if (done) done();
}

void EmbeddedViewSizer::DidAttach() {
  attached_ = true;
  EmitEvent(owner_, kAttachedEvent);
  if (embedder_ == nullptr) return;
  PageZoomRecord* embedder_zoom = embedder_->GetZoomRecord();
  if (embedder_zoom == nullptr) return;
  if (followed_ != nullptr && followed_ != embedder_zoom) followed_->RemoveObserver(this);
  followed_ = embedder_zoom;
  followed_->AddObserver(this);
  owner_zoom_->set_followed(followed_);
}

void EmbeddedViewSizer::StopFollowing() {
  if (followed_ != nullptr) {
    followed_->RemoveObserver(this);
    followed_ = nullptr;
    // Note: the view's own record must not keep a pointer to a record that may go.
    owner_zoom_->set_followed(nullptr);
  }
  companion_.reset();
}

void EmbeddedViewSizer::OnScaleChanged(ZoomedView* view, double level, bool temporary) {
  if (followed_ == nullptr || view != followed_->view()) return;
  if (temporary) {
    owner_zoom_->SetViewLevel(level);
  } else {
    owner_zoom_->SetLevel(level);
  }
  owner_zoom_->set_default_factor(runtime_base::ZoomFactorFromLevel(level));
}

void EmbeddedViewSizer::OnSizeChanged(ViewSize new_size) {
  if (!resize_events_) return;
  const ViewSize old_size = std::exchange(last_size_, new_size);
  EmitEvent(owner_, kResizedEvent, old_size.width, old_size.height, new_size.width,
            new_size.height);
}

void EmbeddedViewSizer::OnNavigationFinished(const FinishedNavigation& navigation) {
  if (!navigation.main_frame || navigation.same_document) return;
  EmitEvent(owner_, kNavigatedEvent, navigation.url.text(), navigation.committed);
}

ViewSize EmbeddedViewSizer::PreferredSize() const {
  if (!size_from_embedder_ || embedder_ == nullptr) return kDetachedSize;
  return embedder_->GetEmbeddedAreaSize();
}

}  // namespace app
