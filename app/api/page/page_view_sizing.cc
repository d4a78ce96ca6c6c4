// The size options of a page view shown inside another page (mode kPageViewSubview), its
// attachment to the view it is shown in, and what it asks of that view.
//
// What stands in for the page engine's automatic sizing until the engine's page reports its own
// preferred size: a view asked to size itself keeps its present size held within the two sizes.

#include <utility>
#include <vector>

#include "app/api/page/page_view_object.h"

namespace app {
namespace {

std::optional<GeometrySize> ReadSize(const ScriptDictionary& options, std::string_view key) {
  v8::Local<v8::Value> value;
  GeometrySize size;
  if (!options.GetValue(key, &value) || !ScriptObjectToSize(options.isolate(), value, &size)) {
    return std::nullopt;
  }
  return size;
}

}  // namespace

PageViewObject::SizeOptions PageViewObject::ReadSizeOptions(const ScriptDictionary& options) {
  SizeOptions read;
  v8::Local<v8::Value> value;
  if (options.GetValue(kAutoSizeOption, &value) && value->IsBoolean()) {
    read.auto_size = value->IsTrue();
  }
  read.min_size = ReadSize(options, kMinSizeOption);
  read.max_size = ReadSize(options, kMaxSizeOption);
  read.normal_size = ReadSize(options, kNormalSizeOption);
  return read;
}

void PageViewObject::ResizeView(GeometrySize size) {
  if (contents_ == nullptr) return;
  runtime_base::SizedPageView* view = contents_->view();
  const bool changed = view->width() != size.width || view->height() != size.height;
  view->Resize(size.width, size.height);
  if (changed && sizer_ != nullptr) sizer_->OnSizeChanged({size.width, size.height});
}

bool PageViewObject::AttachToEmbedder(PageViewObject* embedder, bool size_from_embedder) {
  if (sizer_ == nullptr || embedder == nullptr || embedder == this ||
      embedder->contents_ == nullptr) {
    return false;
  }
  // A listener may destroy the view while it hears of its new size.
  base::WeakLink<PageViewObject> self = weak_links_.GetWeakLink();
  sizer_->Attach(embedder, size_from_embedder, [this, &self] {
    const ViewSize preferred = sizer_->PreferredSize();
    ResizeView({preferred.width, preferred.height});
    if (self.get() != nullptr) sizer_->DidAttach();
  });
  return true;
}

PageZoomRecord* PageViewObject::GetZoomRecord() {
  return contents_ == nullptr ? nullptr : zoom_record();
}

ViewSize PageViewObject::GetEmbeddedAreaSize() {
  if (contents_ == nullptr) return {};
  runtime_base::SizedPageView* view = contents_->view();
  return {view->width(), view->height()};
}

void PageViewObject::DetachEmbedded() {
  const std::vector<EmbeddedViewSizer*> attached = std::move(embedded_);
  embedded_.clear();
  for (EmbeddedViewSizer* sizer : attached) sizer->Detach();
}

void PageViewObject::ApplySizeOptions(const ScriptDictionary& options) {
  if (sizer_ == nullptr || contents_ == nullptr) return;
  runtime_base::SizedPageView* view = contents_->view();
  const GeometrySize old_size = {view->width(), view->height()};
  const GeometrySize size = sizer_->ApplySizeOptions(ReadSizeOptions(options), old_size);
  ResizeView(size);
}

}  // namespace app
