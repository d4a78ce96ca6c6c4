#include "base/metrics/histogram_registry.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "base/memory/exit_callback_stack.h"
#include "base/metrics/bucket_ranges.h"
#include "base/metrics/histogram.h"
#include "base/metrics/persistent_histogram_allocator.h"
#include "base/metrics/task_metrics_histograms.h"
#include "base/process/logging.h"
#include "base/sync/held_lock.h"

namespace base {
namespace {

// Names are ordered by length first, then byte-wise.
struct ShorterNameFirst {
  bool operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  }
};

}  // namespace

struct HistogramRegistry::Containers {
  // Keys point into the histograms' own names.
  std::map<std::string_view, HistogramRoot*, ShorterNameFirst> histograms;
  std::map<uint32_t, std::vector<const BucketRanges*>> ranges;
  std::map<std::string, SampleCallback, std::less<>> callbacks;
  std::vector<WeakLink<HistogramProvider>> providers;
};

namespace {

constinit LockWord g_lock;
// The current containers (guarded by g_lock); null until the first registry exists.
HistogramRegistry::Containers* g_containers = nullptr;

HistogramRegistry::Containers* CurrentContainers() { return g_containers; }

// Histograms made while no registry exists (guarded by g_lock). Nothing else owns them and they
// live for the process, so they are kept reachable from here.
std::vector<HistogramRoot*>* g_unregistered = nullptr;

HistogramRoot* KeepUnregistered(HistogramRoot* histogram) {
  if (g_unregistered == nullptr) g_unregistered = new std::vector<HistogramRoot*>;
  g_unregistered->push_back(histogram);
  return histogram;
}

// Containers a temporary registry replaced and gave back (guarded by g_lock). Their histograms
// may still be referenced by callers' static pointers, so they are kept, reachable from here.
std::vector<HistogramRegistry::Containers*>* g_retired_containers = nullptr;

// Other processes' histograms come in before any lookup. This registers through the lock itself,
// so it runs before the lock is taken.
void ImportFromSharedSegment() {
  if (!HistogramRegistry::IsActive()) return;
  if (GlobalHistogramAllocator* allocator = GetGlobalHistogramAllocator()) {
    allocator->ImportPersistentHistograms();
  }
}

// The text dump registered at exit while the registry's verbose level is 1 or more.
void LogGraphAtExit(void*) {
  std::string graph;
  HistogramRegistry::WriteGraph("", &graph);
  KILN_VLOG(1) << graph;
}

// The snapshot for `query` sorted by name, byte-wise (the registry keeps shorter names first).
std::vector<HistogramRoot*> SortedSnapshot(std::string_view query) {
  std::vector<HistogramRoot*> histograms = HistogramRegistry::GetSnapshot(query);
  std::sort(histograms.begin(), histograms.end(),
            [](const HistogramRoot* a, const HistogramRoot* b) { return a->name() < b->name(); });
  return histograms;
}

constexpr char kAllHistogramsHeading[] = "Collections of all histograms\n";
static_assert(sizeof(kAllHistogramsHeading) - 1 == 30);
constexpr char kHtmlSeparator[] = "<br><hr><br>";
static_assert(sizeof(kHtmlSeparator) - 1 == 12);

}  // namespace

HistogramRegistry::HistogramRegistry() {
  {
    HeldLock held(&g_lock);
    previous_ = g_containers;
    g_containers = new Containers;
  }
  if (KILN_VLOG_IS_ON(1)) {
    RegisterExitCallback(&LogGraphAtExit, nullptr);
    dump_at_exit_registered_ = true;
  }
}

HistogramRegistry::~HistogramRegistry() {
  HeldLock held(&g_lock);
  // The containers' histograms may still be referenced by callers' static pointers: they stay.
  if (g_retired_containers == nullptr) {
    g_retired_containers = new std::vector<Containers*>;
  }
  g_retired_containers->push_back(g_containers);
  g_containers = previous_;
}

HistogramRegistry* HistogramRegistry::Instance() {
  // Made once, by the first caller; never destroyed. From then on the task system's samples
  // have somewhere to go.
  static HistogramRegistry* const instance = [] {
    auto* registry = new HistogramRegistry;
    InstallTaskMetricsHistograms();
    return registry;
  }();
  return instance;
}

std::unique_ptr<HistogramRegistry> HistogramRegistry::CreateTemporaryForTesting() {
  return std::unique_ptr<HistogramRegistry>(new HistogramRegistry);
}

bool HistogramRegistry::IsActive() {
  HeldLock held(&g_lock);
  return CurrentContainers() != nullptr;
}

HistogramRoot* HistogramRegistry::RegisterOrDeleteDuplicate(
    std::unique_ptr<HistogramRoot> histogram) {
  std::unique_ptr<HistogramRoot> duplicate;
  HistogramRoot* result;
  {
    HeldLock held(&g_lock);
    Containers* containers = CurrentContainers();
    if (!containers) return KeepUnregistered(histogram.release());
    auto it = containers->histograms.find(histogram->name());
    if (it == containers->histograms.end()) {
      result = histogram.release();
      containers->histograms.emplace(result->name(), result);
      auto callback = containers->callbacks.find(result->name());
      if (callback != containers->callbacks.end()) {
        if (callback->second) {
          result->SetFlags(kHasSampleCallbackFlag);
        } else {
          result->ClearFlags(kHasSampleCallbackFlag);
        }
      }
      return result;
    }
    result = it->second;
    if (result != histogram.get())
      duplicate = std::move(histogram);
    else
      histogram.release();
  }
  // The duplicate dies here, after the lock is released.
  return result;
}

const BucketRanges* HistogramRegistry::RegisterOrDeleteDuplicateRanges(
    std::unique_ptr<BucketRanges> ranges) {
  std::unique_ptr<BucketRanges> duplicate;
  HeldLock held(&g_lock);
  Containers* containers = CurrentContainers();
  if (!containers) return ranges.release();
  std::vector<const BucketRanges*>& list = containers->ranges[ranges->checksum()];
  for (const BucketRanges* registered : list) {
    if (registered == ranges.get()) return ranges.release();
    if (registered->Equals(*ranges)) {
      // Deleted after the lock is released (`held` goes first).
      duplicate = std::move(ranges);
      return registered;
    }
  }
  list.push_back(ranges.get());
  return ranges.release();
}

HistogramRoot* HistogramRegistry::FindHistogram(std::string_view name) {
  ImportFromSharedSegment();
  HeldLock held(&g_lock);
  Containers* containers = CurrentContainers();
  if (!containers) return nullptr;
  auto it = containers->histograms.find(name);
  return it == containers->histograms.end() ? nullptr : it->second;
}

std::vector<HistogramRoot*> HistogramRegistry::GetSnapshot(std::string_view query) {
  ImportFromSharedSegment();
  std::vector<HistogramRoot*> result;
  HeldLock held(&g_lock);
  Containers* containers = CurrentContainers();
  if (!containers) return result;
  for (const auto& [name, histogram] : containers->histograms) {
    if (name.find(query) != std::string_view::npos) result.push_back(histogram);
  }
  return result;
}

std::vector<HistogramRoot*> HistogramRegistry::GetHistograms(bool include_persistent) {
  ImportFromSharedSegment();
  std::vector<HistogramRoot*> result;
  HeldLock held(&g_lock);
  Containers* containers = CurrentContainers();
  if (!containers) return result;
  for (const auto& [name, histogram] : containers->histograms) {
    if (include_persistent || (histogram->flags() & kPersistentFlag) == 0) {
      result.push_back(histogram);
    }
  }
  return result;
}

size_t HistogramRegistry::HistogramCount() {
  HeldLock held(&g_lock);
  Containers* containers = CurrentContainers();
  return containers ? containers->histograms.size() : 0;
}

bool HistogramRegistry::SetCallback(std::string_view name, SampleCallback callback) {
  HeldLock held(&g_lock);
  Containers* containers = CurrentContainers();
  if (!containers || containers->callbacks.find(name) != containers->callbacks.end()) return false;
  bool has_callback = static_cast<bool>(callback);
  containers->callbacks.emplace(std::string(name), std::move(callback));
  auto it = containers->histograms.find(name);
  if (it != containers->histograms.end() && has_callback)
    it->second->SetFlags(kHasSampleCallbackFlag);
  return true;
}

void HistogramRegistry::ClearCallback(std::string_view name) {
  HeldLock held(&g_lock);
  Containers* containers = CurrentContainers();
  if (!containers) return;
  auto callback = containers->callbacks.find(name);
  if (callback != containers->callbacks.end()) containers->callbacks.erase(callback);
  auto it = containers->histograms.find(name);
  if (it != containers->histograms.end()) it->second->ClearFlags(kHasSampleCallbackFlag);
}

HistogramRegistry::SampleCallback HistogramRegistry::FindCallback(std::string_view name) {
  HeldLock held(&g_lock);
  Containers* containers = CurrentContainers();
  if (!containers) return SampleCallback();
  auto it = containers->callbacks.find(name);
  return it == containers->callbacks.end() ? SampleCallback() : it->second;
}

void HistogramRegistry::AddProvider(WeakLink<HistogramProvider> provider) {
  HeldLock held(&g_lock);
  if (Containers* containers = CurrentContainers()) {
    containers->providers.push_back(std::move(provider));
  }
}

void HistogramRegistry::WriteGraph(std::string_view query, std::string* out) {
  if (!IsActive()) return;
  if (query.empty()) {
    out->append(kAllHistogramsHeading);
  } else {
    out->append("Collections of histograms for ");
    out->append(query);
    out->push_back('\n');
  }
  for (const HistogramRoot* histogram : SortedSnapshot(query)) {
    histogram->RenderText(out);
    out->push_back('\n');
  }
}

void HistogramRegistry::WriteHtmlGraph(std::string_view query, std::string* out) {
  if (!IsActive()) return;
  for (const HistogramRoot* histogram : SortedSnapshot(query)) {
    histogram->RenderHtml(out);
    out->append(kHtmlSeparator);
  }
}

void HistogramRegistry::ImportProvidedHistograms() {
  std::vector<WeakLink<HistogramProvider>> providers;
  {
    HeldLock held(&g_lock);
    if (Containers* containers = CurrentContainers()) providers = containers->providers;
  }
  for (const WeakLink<HistogramProvider>& provider : providers) {
    if (HistogramProvider* live = provider.get()) live->MergeHistogramDeltas();
  }
}

}  // namespace base
