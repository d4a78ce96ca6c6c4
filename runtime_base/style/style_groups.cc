/*
 * Implements the lookups behind the style groups: primary-font metrics, asked of an installed
 * provider and kept per description, and the custom property table, whose three methods share one
 * binary search over sorted entries.
 */
#include "runtime_base/style/style_groups.h"

#include <algorithm>
#include <atomic>

namespace runtime_base {
namespace {

std::atomic<PrimaryFontMetricsProvider> g_metrics_provider{nullptr};

}  // namespace

PrimaryFontMetricsProvider SetPrimaryFontMetricsProvider(PrimaryFontMetricsProvider provider) {
  return g_metrics_provider.exchange(provider, std::memory_order_acq_rel);
}

const PrimaryFaceMetrics* FontSelectionSpec::PrimaryFontMetrics() const {
  if (cache_.state == 0) {
    PrimaryFontMetricsProvider provider = g_metrics_provider.load(std::memory_order_acquire);
    // A missing provider is kept as 2 like a missing face, so this description does not ask again;
    // a copy starts at 0 and does.
    cache_.state = provider != nullptr && provider(*this, &cache_.metrics) ? 1 : 2;
  }
  return cache_.state == 1 ? &cache_.metrics : nullptr;
}

const std::string* CustomPropertyTable::Find(std::string_view name) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), name,
                             [](const auto& entry, std::string_view n) { return entry.first < n; });
  // The search stops at the first entry not less than `name`, which may be a different one.
  return it != entries.end() && it->first == name ? &it->second : nullptr;
}

void CustomPropertyTable::Set(std::string_view name, std::string_view text) {
  auto it = std::lower_bound(entries.begin(), entries.end(), name,
                             [](const auto& entry, std::string_view n) { return entry.first < n; });
  if (it != entries.end() && it->first == name) {
    it->second = std::string(text);
    return;
  }
  // Inserting here keeps the order: "--b" goes between "--a" and "--c".
  entries.insert(it, {std::string(name), std::string(text)});
}

void CustomPropertyTable::Remove(std::string_view name) {
  auto it = std::lower_bound(entries.begin(), entries.end(), name,
                             [](const auto& entry, std::string_view n) { return entry.first < n; });
  if (it != entries.end() && it->first == name) entries.erase(it);
}

}  // namespace runtime_base
