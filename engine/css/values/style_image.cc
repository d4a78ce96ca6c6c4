#include "engine/css/values/style_image.h"

#include "engine/css/resolver/property_appliers.h"
#include "engine/css/values/image_style_values.h"
#include "engine/dom/document.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

StyleImageFetcher* g_fetcher = nullptr;

// The relative URL completed against the document's URL; the text as written when either does
// not parse.
InternedString ResolveAgainst(Document& document, const InternedString& relative) {
  std::string text = StyleTextUtf8(relative.string());
  runtime_base::ParsedUrl base(document.url());
  std::string completed = text;
  if (base.is_valid()) {
    runtime_base::ParsedUrl resolved = base.Resolve(text);
    if (resolved.is_valid()) completed = resolved.text();
  } else {
    runtime_base::ParsedUrl absolute(text);
    if (absolute.is_valid()) completed = absolute.text();
  }
  RefString out;
  MakeRefStringFromUtf8(&out, completed.data(), completed.size());
  return InternedString(out);
}

}  // namespace

void FetchedStyleImage::Trace(GcTracer* tracer) const {
  tracer->TraceMember(content_);
  tracer->TraceMember(document_);
}

void SetStyleImageFetcher(StyleImageFetcher* fetcher) { g_fetcher = fetcher; }

void StyleImageContent::AddObserver(StyleImageObserver* observer) {
  observers_.push_back(observer);
}

void StyleImageContent::RemoveObserver(StyleImageObserver* observer) {
  // One registration per call: an observer added twice stays until removed twice.
  for (size_t i = 0; i < observers_.size(); ++i) {
    if (observers_[i] == observer) {
      observers_.erase(observers_.begin() + static_cast<ptrdiff_t>(i));
      return;
    }
  }
}

void StyleImageContent::NotifyImageChanged() const {
  // A copy: an observer may remove itself while notified.
  std::vector<StyleImageObserver*> observers = observers_;
  for (StyleImageObserver* observer : observers) observer->StyleImageChanged();
}
StyleImageFetcher* GetStyleImageFetcher() { return g_fetcher; }

const InternedString& DefaultStyleInitiatorName() {
  static const InternedString* name = new InternedString("css");
  return *name;
}

const StyleImage* ImageStyleValue::CacheImage(Document& document, int32_t cross_origin) const {
  if (cached_image_ != nullptr) return cached_image_;
  if (absolute_.string().IsEmpty()) ReResolveUrl(document);
  StyleImageRequest request;
  request.url = StyleTextUtf8(absolute_.string());
  request.referrer = StyleTextUtf8(referrer_.string());
  request.referrer_policy = referrer_policy_;
  request.initiator =
      initiator_name_.string().IsEmpty() ? DefaultStyleInitiatorName() : initiator_name_;
  request.cross_origin = cross_origin;
  StyleImageContent* content =
      g_fetcher != nullptr ? g_fetcher->FetchImage(document, request) : nullptr;
  if (content != nullptr) {
    cached_image_ = MakeGarbageCollected<FetchedStyleImage>(content, &document, absolute_);
  } else {
    cached_image_ = MakeGarbageCollected<InvalidStyleImage>(absolute_);
  }
  return cached_image_;
}

void ImageStyleValue::ReResolveUrl(Document& document) const {
  InternedString resolved = ResolveAgainst(document, relative_);
  if (resolved == absolute_) return;
  absolute_ = std::move(resolved);
  cached_image_ = nullptr;
}

void ImageStyleValue::RestoreCachedResourceIfNeeded(Document& document) const {
  if (cached_image_ == nullptr || absolute_.string().IsEmpty()) return;
  if (g_fetcher == nullptr || !g_fetcher->HasFetcher(document)) return;
  StyleImageContent* content = cached_image_->Content();
  if (content == nullptr) return;
  content->ReportCachedLoad(
      document, absolute_,
      initiator_name_.string().IsEmpty() ? DefaultStyleInitiatorName() : initiator_name_);
}

}  // namespace engine
