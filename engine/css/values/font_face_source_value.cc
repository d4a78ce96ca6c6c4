#include "engine/css/values/font_face_source_value.h"

#include <string.h>

#include <string>

#include "engine/css/properties/style_serialization.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

namespace {

bool StartsWith(const RefString& text, const char* prefix) {
  uint32_t length = static_cast<uint32_t>(strlen(prefix));
  if (text.IsNull() || text.Length() < length) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (text[i] != static_cast<uint8_t>(prefix[i])) return false;
  }
  return true;
}

bool EndsWith(const RefString& text, const char* suffix) {
  uint32_t length = static_cast<uint32_t>(strlen(suffix));
  if (text.IsNull() || text.Length() < length) return false;
  uint32_t start = text.Length() - length;
  for (uint32_t i = 0; i < length; ++i) {
    if (text[start + i] != static_cast<uint8_t>(suffix[i])) return false;
  }
  return true;
}

}  // namespace

FetchedFontHolder::FetchedFontHolder(FontResource* resource) : resource_(resource) {
  RegisterPreFinalizer(this);
  resource_->AddClient(this);
}

void FetchedFontHolder::PreFinalize() {
  if (resource_ == nullptr) return;
  resource_->RemoveClient(this);
  resource_ = nullptr;
}

void FetchedFontHolder::Trace(GcTracer* tracer) const { tracer->TraceMember(resource_); }

bool FontFaceSourceValue::IsSupportedFormat() const {
  if (!format_.IsEmpty()) return IsSupportedFontFormat(format_);
  const RefString& url = absolute_or_name_.string();
  if (StartsWith(url, "data:")) return true;
  return !EndsWith(url, ".svg");
}

FontResource* FontFaceSourceValue::Fetch(Document& document) const {
  std::string url = RefStringToUtf8(absolute_or_name_.string());
  FontFileFetcher* fetcher = GetFontFileFetcher();
  if (fetched_ != nullptr && fetched_->resource() != nullptr) {
    // A source fetches once; the fetcher hears of every later use.
    if (fetcher != nullptr) {
      runtime_base::ParsedUrl resolved = runtime_base::ParsedUrl(document.url()).Resolve(url);
      fetcher->DidReuseResource(document, resolved.is_valid() ? resolved.text() : url,
                                *fetched_->resource(), kFontResourceKind,
                                RefStringToUtf8(DefaultStyleInitiatorName().string()));
    }
    return fetched_->resource();
  }
  if (fetcher == nullptr) return nullptr;
  FontFileRequest request;
  request.url = url;
  request.referrer = RefStringToUtf8(referrer_.string());
  request.referrer_policy = referrer_policy_;
  request.initiator = RefStringToUtf8(DefaultStyleInitiatorName().string());
  request.options = fetch_options_;
  // A data URL carries its bytes itself: nothing to check access to.
  request.cross_origin = runtime_base::ParsedUrl(url).SchemeIs("data") ? kFontNoCrossOrigin
                                                                       : kFontCrossOriginAnonymous;
  FontResource* resource = fetcher->FetchFont(document, request);
  if (resource == nullptr) return nullptr;
  {
    // No collection while the holder is half built.
    GcNoCollectionScope no_collection;
    fetched_ = MakeGarbageCollected<FetchedFontHolder>(resource);
  }
  HeapWriteBarrier(this, fetched_);
  return resource;
}

void FontFaceSourceValue::TraceMembers(GcTracer* tracer) const { tracer->TraceMember(fetched_); }

void FontFaceSourceValue::AppendText(StringAccumulator* out) const {
  if (local_) {
    out->AppendCString("local(");
    SerializeStyleString(RefStringSpan::FromRefString(absolute_or_name_.string()), out);
    out->AppendByte(')');
    return;
  }
  RefString url = SerializeStyleUrl(RefStringSpan::FromRefString(relative_.string()));
  out->AppendSpan(RefStringSpan::FromRefString(url));
  if (!format_.IsEmpty()) {
    out->AppendCString(" format(");
    SerializeStyleString(RefStringSpan::FromRefString(format_), out);
    out->AppendByte(')');
  }
}

bool FontFaceSourceValue::Equals(const FontFaceSourceValue& a, const FontFaceSourceValue& b) {
  return a.local_ == b.local_ && a.absolute_or_name_ == b.absolute_or_name_ &&
         a.format_ == b.format_;
}

}  // namespace engine
