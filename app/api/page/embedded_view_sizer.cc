#include "app/api/page/embedded_view_sizer.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/api/binding/script_events.h"

namespace app {
namespace {

// The smaller of each component of `size` and of the non-zero components of `reference`.
GeometrySize AtMost(GeometrySize size, GeometrySize reference) {
  if (reference.width > 0) size.width = std::min(size.width, reference.width);
  if (reference.height > 0) size.height = std::min(size.height, reference.height);
  return size;
}

// The larger of each component of `size` and of `reference`.
GeometrySize AtLeast(GeometrySize size, GeometrySize reference) {
  return {std::max(size.width, reference.width), std::max(size.height, reference.height)};
}

bool WhollySet(GeometrySize size) { return size.width != 0 && size.height != 0; }

}  // namespace

EmbeddedViewSizer::EmbeddedViewSizer(ScriptExposedObject* owner, PageZoomRecord* owner_zoom)
    : owner_(owner), owner_zoom_(owner_zoom) {}

EmbeddedViewSizer::~EmbeddedViewSizer() {
  if (followed_ != nullptr) followed_->RemoveObserver(this);
  if (embedder_ != nullptr) embedder_->RemoveEmbedded(this);
  Observe(nullptr);
}

void EmbeddedViewSizer::Bind(ScriptExposedObject* owner, PageZoomRecord* owner_zoom) {
  owner_ = owner;
  owner_zoom_ = owner_zoom;
}

void EmbeddedViewSizer::Observe(runtime_base::HostedPageContents* contents) {
  if (observed_ != nullptr) observed_->RemoveLoadObserver(this);
  observed_ = contents;
  if (observed_ != nullptr) observed_->AddLoadObserver(this);
}

void EmbeddedViewSizer::OnContentsDestroyed() {
  // The owner's zoom record goes with its contents.
  StopFollowing();
  owner_zoom_ = nullptr;
  observed_ = nullptr;
}

void EmbeddedViewSizer::Attach(EmbedderView* embedder, bool size_from_embedder,
                               std::function<void()> done) {
  if (embedder_ != embedder) {
    if (embedder_ != nullptr) {
      StopFollowing();
      embedder_->RemoveEmbedded(this);
    }
    embedder_ = embedder;
    if (embedder_ != nullptr) embedder_->AddEmbedded(this);
  }
  size_from_embedder_ = size_from_embedder;
  if (done) done();
}

void EmbeddedViewSizer::DidAttach() {
  attached_ = true;
  // The zoom follows before the event: a listener may delete the view, and this sizer with it.
  PageZoomRecord* embedder_zoom = embedder_ == nullptr ? nullptr : embedder_->GetZoomRecord();
  if (embedder_zoom != nullptr && owner_zoom_ != nullptr) {
    if (followed_ != nullptr && followed_ != embedder_zoom) followed_->RemoveObserver(this);
    followed_ = embedder_zoom;
    followed_->AddObserver(this);
    owner_zoom_->set_followed(followed_);
  }
  if (owner_ != nullptr) EmitEvent(owner_, kAttachedEvent);
}

void EmbeddedViewSizer::StopFollowing() {
  if (followed_ != nullptr) {
    followed_->RemoveObserver(this);
    followed_ = nullptr;
    // Note: the view's own record must not keep a pointer to a record that may go.
    if (owner_zoom_ != nullptr) owner_zoom_->set_followed(nullptr);
  }
  companion_.reset();
}

void EmbeddedViewSizer::Detach() {
  DidDetach();
  StopFollowing();
  if (embedder_ != nullptr) std::exchange(embedder_, nullptr)->RemoveEmbedded(this);
}

void EmbeddedViewSizer::OnScaleChanged(ZoomedView* view, double level, bool temporary) {
  if (followed_ == nullptr || owner_zoom_ == nullptr || view != followed_->view()) return;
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
  if (owner_ == nullptr) return;
  EmitEvent(owner_, kResizedEvent, old_size.width, old_size.height, new_size.width,
            new_size.height);
}

void EmbeddedViewSizer::OnNavigationFinished(const FinishedNavigation& navigation) {
  if (!navigation.main_frame || navigation.same_document || owner_ == nullptr) return;
  EmitEvent(owner_, kNavigatedEvent, navigation.url.text(), navigation.committed);
}

ViewSize EmbeddedViewSizer::PreferredSize() const {
  if (!size_from_embedder_ || embedder_ == nullptr) return kDetachedSize;
  return embedder_->GetEmbeddedAreaSize();
}

void EmbeddedViewSizer::DidCommitNavigation(const runtime_base::ParsedUrl& url) {
  OnNavigationFinished({url, /*committed=*/true, /*main_frame=*/true, /*same_document=*/false});
}

void EmbeddedViewSizer::DidFailLoad(const runtime_base::ParsedUrl& url, int net_error) {
  OnNavigationFinished({url, /*committed=*/false, /*main_frame=*/true, /*same_document=*/false});
}

void EmbeddedViewSizer::OnFrameRecordDone(const runtime_base::FrameNavigationRecord& record) {
  // The commit reports every navigation that brought a new document; a record that ended
  // without one is a same-document navigation.
  if (record.flag_p && !record.flag_q) {
    OnNavigationFinished({record.url, /*committed=*/true, /*main_frame=*/true,
                          /*same_document=*/true});
  }
}

GeometrySize EmbeddedViewSizer::ApplySizeOptions(const EmbeddedSizeOptions& options,
                                                 GeometrySize view_size) {
  const bool auto_requested = options.auto_size.value_or(auto_size_);
  const GeometrySize min_size = options.min_size.value_or(min_size_);
  const GeometrySize max_size = options.max_size.value_or(max_size_);
  if (options.normal_size) normal_size_ = *options.normal_size;
  min_size_ = AtMost(min_size, max_size);
  max_size_ = AtLeast(max_size, min_size);

  const bool sizes_itself = auto_requested && WhollySet(min_size_) && WhollySet(max_size_);
  GeometrySize size;
  if (sizes_itself) {
    normal_size_ = {};
    const GeometrySize own = WhollySet(current_size_) ? current_size_ : view_size;
    size = AtLeast(AtMost(own, max_size_), min_size_);
  } else {
    if ((normal_size_.width == 0) != (normal_size_.height == 0)) {
      if (normal_size_.width == 0) normal_size_.width = std::max(view_size.width, 0);
      if (normal_size_.height == 0) normal_size_.height = std::max(view_size.height, 0);
    }
    if (WhollySet(normal_size_)) {
      size = normal_size_;
    } else if (WhollySet(current_size_)) {
      size = current_size_;
    } else {
      size = view_size;
    }
  }
  current_size_ = size;
  auto_size_ = sizes_itself;
  return size;
}

}  // namespace app
