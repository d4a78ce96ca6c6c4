#include "runtime_base/style/style_groups.h"

#include <atomic>

namespace runtime_base {
namespace {

std::atomic<PrimaryFontMetricsProvider> g_metrics_provider{nullptr};

}  // namespace

void SetPrimaryFontMetricsProvider(PrimaryFontMetricsProvider provider) {
  g_metrics_provider.store(provider, std::memory_order_release);
}

const FontMetrics* FontSelectionSpec::PrimaryFontMetrics() const {
  if (cache_.state == 0) {
    PrimaryFontMetricsProvider provider = g_metrics_provider.load(std::memory_order_acquire);
    cache_.state = provider != nullptr && provider(*this, &cache_.metrics) ? 1 : 2;
  }
  return cache_.state == 1 ? &cache_.metrics : nullptr;
}

}  // namespace runtime_base
