/*
 * Turns the URLs in CSS image values into style images and caches them on the value. Single images
 * and image sets take the same path: the URL is completed against the document, a request goes to
 * the shared fetcher, and the returned content is wrapped in a FetchedStyleImage, or an
 * InvalidStyleImage is cached when none comes back. An image set first picks one candidate by
 * scale factor. While no fetcher is set, uncached requests end as invalid images.
 * StyleImageContent also keeps the observers to tell when an image changes.
 */
#include "engine/css/values/style_image.h"

#include <algorithm>
#include <cmath>

#include "base/check/check.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// Null until SetStyleImageFetcher is called, and not owned here: the fetcher has to stay alive
// until it is replaced.
StyleImageFetcher* g_fetcher = nullptr;

// The relative URL completed against the document's base URL; the text as written when neither
// parses.
InternedString ResolveAgainst(Document& document, const InternedString& relative) {
  std::string text = RefStringToUtf8(relative.string());
  std::string completed = text;
  runtime_base::ParsedUrl resolved =
      document.CompleteUrlWithOverride(relative.string(), document.base_url());
  if (resolved.is_valid()) {
    completed = resolved.text();
  } else {
    // Even when the base cannot complete it, a text that is a full URL by itself can still be
    // parsed.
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
  tracer->TraceMember(owner_);
}

// --- Image sets ---

const std::vector<ImageSetCandidate>& ImageSetValue::Candidates() const {
  // Built on the first call and then reused, so items appended later would not be seen.
  if (!candidates_.empty()) return candidates_;
  // With an odd count, the last image would have no factor and the loop would silently skip it.
  KILN_CHECK(size() % 2 == 0, "an image set holds image and factor pairs");
  candidates_.reserve(size() / 2);
  for (uint32_t i = 0; i + 1 < size(); i += 2) {
    const auto& image = To<ImageStyleValue>(*item(i));
    ImageSetCandidate candidate;
    // A negative calculation of a non-negative factor is 0 already; a factor that is no number
    // at all sorts as 0 too.
    float factor = To<NumericStyleValue>(*item(i + 1)).FloatValueClamped();
    // NaN must not reach the sort: it compares false with every number, which breaks the ordering
    // std::stable_sort requires.
    candidate.scale_factor = std::isnan(factor) ? 0 : factor;
    candidate.url = image.absolute();
    candidate.referrer = image.referrer();
    candidate.referrer_policy = image.referrer_policy();
    candidates_.push_back(std::move(candidate));
  }
  // Stable: of equal factors the first written is chosen, every time.
  std::stable_sort(candidates_.begin(), candidates_.end(),
                   [](const ImageSetCandidate& a, const ImageSetCandidate& b) {
                     return a.scale_factor < b.scale_factor;
                   });
  return candidates_;
}

const ImageSetCandidate& ImageSetValue::BestCandidate(float scale_factor) const {
  const std::vector<ImageSetCandidate>& candidates = Candidates();
  KILN_CHECK(!candidates.empty(), "an image set holds at least one image");
  // The list ascends, so the first factor that is not too small is also the closest one. From 1, 2
  // and 3, a request for 1.5 gets 2, and a request for 4 falls through to 3.
  for (const ImageSetCandidate& candidate : candidates) {
    if (candidate.scale_factor >= scale_factor) return candidate;
  }
  return candidates.back();
}

const StyleImage* ImageSetValue::CachedImage(Document& document, float scale_factor,
                                             int32_t cross_origin) const {
  // The key is the scale asked for, not the factor chosen. If 1.5 picked the candidate of factor
  // 2, asking for 1.5 again returns here, while asking for 2 goes to the fetcher although the same
  // candidate wins.
  if (cached_image_ != nullptr && cached_scale_ == scale_factor) return cached_image_;
  // Styles made at the earlier scale may still hold the image being replaced.
  if (cached_image_ != nullptr) computed_images_.earlier.push_back(cached_image_);
  const ImageSetCandidate& candidate = BestCandidate(scale_factor);
  // A candidate without a URL stays without one instead of being completed against the base.
  InternedString url =
      candidate.url.string().IsNull() ? InternedString() : ResolveAgainst(document, candidate.url);
  StyleImageRequest request;
  request.url = RefStringToUtf8(url.string());
  request.referrer = RefStringToUtf8(candidate.referrer.string());
  request.referrer_policy = candidate.referrer_policy;
  request.initiator = DefaultStyleInitiatorName();
  request.cross_origin = cross_origin;
  StyleImageContent* content =
      g_fetcher != nullptr ? g_fetcher->FetchImage(document, request) : nullptr;
  if (content != nullptr) {
    auto* image = MakeGarbageCollected<FetchedStyleImage>(content, &document, url);
    // Records the candidate's own factor, which may differ from the scale requested.
    image->SetChosenBy(this, candidate.scale_factor);
    cached_image_ = image;
  } else {
    // A failure is cached too, so it is not tried again until another scale is asked for.
    cached_image_ = MakeGarbageCollected<InvalidStyleImage>(candidate.url);
  }
  // The pointer is stored in a value that already exists, so the collector has to be told of it.
  // Standing after both branches, the call covers either kind of image.
  HeapWriteBarrier(this, cached_image_);
  cached_scale_ = scale_factor;
  return cached_image_;
}

ImageSetValue* ImageSetValue::WithAbsoluteUrls() const {
  ImageSetValue* copy = Create();
  for (uint32_t i = 0; i < size(); ++i) {
    const StyleValue* member = item(i);
    // Only images are replaced. Factors and null members are passed on as they are, so the pairs
    // keep their order.
    if (member != nullptr && member->IsA(StyleValueClass::kImage)) {
      member = To<ImageStyleValue>(*member).WithAbsoluteUrl();
    }
    copy->Append(member);
  }
  return copy;
}

void ImageSetValue::TraceMembers(GcTracer* tracer) const {
  // The set also keeps alive the images replaced by a change of scale, which computed_images_
  // holds.
  TraceItems(tracer);
  tracer->TraceMember(cached_image_);
  computed_images_.Trace(tracer);
}

void SetStyleImageFetcher(StyleImageFetcher* fetcher) { g_fetcher = fetcher; }

// Stores a bare pointer and does not look for duplicates. An observer has to be removed before it
// is destroyed, once for each time it was added.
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
  // A copy: an observer may remove itself while notified. One told first may also make another
  // go (an element's change of box destroys the box that watched the same image): only those
  // still registered are told.
  const std::vector<StyleImageObserver*> observers = observers_;
  for (StyleImageObserver* observer : observers) {
    // The search compares addresses only and does not touch the observer, which may already be
    // destroyed. One added during the loop is not in the copy and waits for the next change.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    observer->StyleImageChanged();
  }
}
StyleImageFetcher* GetStyleImageFetcher() { return g_fetcher; }

const InternedString& DefaultStyleInitiatorName() {
  // Allocated once and never freed, so the returned reference stays valid even while the process
  // shuts down.
  static const InternedString* name = new InternedString("css");
  return *name;
}

const StyleImage* ImageStyleValue::CacheImage(Document& document, int32_t cross_origin) const {
  // An invalid image counts as cached: a failed load is not tried again until ReResolveUrl finds a
  // different URL.
  if (cached_image_ != nullptr) return cached_image_;
  // A URL resolved earlier is used as it is, even if the document's base has changed since;
  // ReResolveUrl is what brings it up to date.
  if (absolute_.string().IsEmpty()) ReResolveUrl(document);
  StyleImageRequest request;
  request.url = RefStringToUtf8(absolute_.string());
  request.referrer = RefStringToUtf8(referrer_.string());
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
  // An unchanged URL keeps the cached image and saves a fetch. A changed one drops it below, and
  // the next CacheImage call loads the new URL.
  if (resolved == absolute_) return;
  absolute_ = std::move(resolved);
  cached_image_ = nullptr;
}

void ImageStyleValue::RestoreCachedResourceIfNeeded(Document& document) const {
  // This function starts no load. It only reports that an image cached earlier is in use for this
  // document, so it needs both the image and its URL.
  if (cached_image_ == nullptr || absolute_.string().IsEmpty()) return;
  if (g_fetcher == nullptr || !g_fetcher->HasFetcher(document)) return;
  StyleImageContent* content = cached_image_->Content();
  if (content == nullptr) return;
  content->ReportCachedLoad(
      document, absolute_,
      initiator_name_.string().IsEmpty() ? DefaultStyleInitiatorName() : initiator_name_);
}

}  // namespace engine
