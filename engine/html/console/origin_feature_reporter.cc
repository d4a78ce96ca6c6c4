#include "engine/html/console/origin_feature_reporter.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/origin_feature_bits.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/trace/sampled_usage_reports.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

namespace {

struct ReportedBit {
  int bit;
  const char* metric;
};

// Reported with the host, in this order.
constexpr ReportedBit kHostList[kOriginFeatureHostListSize] = {
    {0, "Kiln.SiteUse.LegacyShadowRoot"},
    {9, "Kiln.SiteUse.AttachShadow"},
    {1, "Kiln.SiteUse.LegacyElementRegistration"},
    {2, "Kiln.SiteUse.EventPath"},
    {3, "Kiln.SiteUse.Feature3"},
    {4, "Kiln.SiteUse.Feature4"},
    {5, "Kiln.SiteUse.InsecureFullScreen"},
    {6, "Kiln.SiteUse.Feature6"},
    {10, "Kiln.SiteUse.Feature10"},
    {11, "Kiln.SiteUse.Feature11"},
};

// Reported with the URL, in this order; the last only when none of bits 12 to 14 is set.
constexpr ReportedBit kUrlList[kOriginFeatureUrlListSize] = {
    {7, "Kiln.PageUse.Feature7"},   {8, "Kiln.PageUse.Feature8"},   {12, "Kiln.PageUse.Feature12"},
    {13, "Kiln.PageUse.Feature13"}, {14, "Kiln.PageUse.Feature14"}, {15, "Kiln.PageUse.Feature15"},
};
constexpr uint16_t kBitsThatHideBit15 = (1u << 12) | (1u << 13) | (1u << 14);

// Reported with the script world's name.
constexpr char kNamedEventPathMetric[] = "Kiln.WorldUse.EventPath";

OriginFeatureReporterLookup g_reporter_lookup = nullptr;

bool HasBit(uint16_t bits, int bit) { return (bits >> bit) & 1; }

bool IsHttpFamily(const runtime_base::ParsedUrl& url) {
  return url.is_valid() && (url.SchemeIs("http") || url.SchemeIs("https"));
}

}  // namespace

void SetOriginFeatureReporterLookup(OriginFeatureReporterLookup lookup) {
  g_reporter_lookup = lookup;
}

void OriginFeatureReporter::CountEventPathUse(ScriptContextState* state, EventTarget* target) {
  if (state == nullptr || target == nullptr) return;
  ExecutionContext* context = target->GetExecutionContext();
  // Only documents name a document here: other contexts (workers) have none to count for.
  if (context == nullptr || !context->IsDocument()) return;
  Document* document = static_cast<Document*>(context);
  const ScriptWorld& world = state->world();
  if (world.IsMainWorld()) {
    OriginFeatureBits::Count(document, kOriginFeatureEventPath);
    return;
  }
  InProcessFrame* frame = document->frame();
  if (frame == nullptr || g_reporter_lookup == nullptr) return;
  OriginFeatureReporter* reporter = g_reporter_lookup(frame);
  if (reporter == nullptr) return;
  // A world without a name has nothing to key its use with: it is not counted.
  const RefString name = IsolatedWorldHumanReadableName(world.id());
  if (name.IsNull() || name.IsEmpty()) return;
  reporter->CountNamedEventPathUse(name);
}

void OriginFeatureReporter::CountNamedEventPathUse(const RefString& name) {
  auto [bucket, is_new] = by_name_.Add(name.record(), uint16_t{0});
  bucket->value |= static_cast<uint16_t>(1u << kOriginFeatureEventPath);
}

void OriginFeatureReporter::Append(PendingRecord record) {
  // Grows to the largest of what is needed, 4 and twice the capacity.
  if (pending_.size() == pending_.capacity()) {
    pending_.reserve(std::max<size_t>({pending_.size() + 1, 4, pending_.capacity() * 2}));
  }
  pending_.push_back(std::move(record));
}

void OriginFeatureReporter::DocumentDetached(Document* document) {
  if (document == nullptr) return;
  OriginFeatureBits& bits = document->origin_feature_bits();
  if (bits.value() == 0) return;
  runtime_base::ParsedUrl url(document->url());
  if (!IsHttpFamily(url)) return;
  // A reported URL never carries the user name and password it may hold.
  Append({url.TextWithoutCredentials(), url.host(), bits.value()});
  bits.Clear();
}

void OriginFeatureReporter::Destroy() {
  if (!pending_.empty()) {
    // By host: the union of the bits of all of a host's records.
    std::unordered_map<std::string, uint16_t> by_host;
    std::unordered_map<std::string, uint16_t> by_url;
    for (const PendingRecord& record : pending_) {
      by_host[record.host] |= record.bits;
      by_url[record.url] |= record.bits;
    }
    for (const auto& [host, bits] : by_host) {
      for (const ReportedBit& entry : kHostList) {
        if (HasBit(bits, entry.bit)) runtime_base::ReportSampledUsage(entry.metric, host);
      }
    }
    for (const auto& [url, bits] : by_url) {
      for (const ReportedBit& entry : kUrlList) {
        if (!HasBit(bits, entry.bit)) continue;
        if (entry.bit == 15 && (bits & kBitsThatHideBit15) != 0) continue;
        runtime_base::ReportSampledUsageOfUrl(entry.metric, url);
      }
    }
    pending_.clear();
  }
  if (by_name_.size() > 0) {
    by_name_.ForEach([](const auto& bucket) {
      if (!HasBit(bucket.value, kOriginFeatureEventPath)) return;
      RefString name(bucket.key);
      runtime_base::ReportSampledUsage(kNamedEventPathMetric, RefStringToUtf8(name));
    });
  }
  by_name_.Clear();
  std::vector<PendingRecord>().swap(pending_);
}

}  // namespace engine
