// The process-wide directory of histograms.
//
//   HistogramRoot* h = HistogramRegistry::FindHistogram("Net.Errors");
//   h = HistogramRegistry::RegisterOrDeleteDuplicate(std::move(new_histogram));
//
// One histogram per name, one `BucketRanges` per distinct layout, optional per-name sample
// callbacks. Every factory registers what it creates and uses what it gets back, so all recording
// sites of a name share one object. Registered histograms and ranges are never removed. While a
// global histogram allocator is installed, lookups, snapshots and iteration first import the
// histograms that other processes created in the shared segment.
//
// The registry exists from its first use (`Instance`) until the process ends; before that,
// registration hands objects back unregistered (they then live for the rest of the process).
// When the registry's own verbose level (--vmodule=histogram_registry=1) is 1 or more at its
// creation, the text of every histogram is logged as one verbose message of level 1 when the
// current exit callbacks run.
// Every operation may run on any thread: the maps are guarded by one lock, duplicates are
// deleted after it is released, and imports run outside it.

#ifndef BASE_METRICS_HISTOGRAM_REGISTRY_H_
#define BASE_METRICS_HISTOGRAM_REGISTRY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/weak_link.h"

namespace base {

class BucketRanges;
class HistogramRoot;

// A source of histograms kept elsewhere (another process's data, say) that merges them into the
// registry when asked.
class HistogramProvider {
 public:
  virtual ~HistogramProvider() = default;
  virtual void MergeHistogramDeltas() = 0;
};

class HistogramRegistry {
 public:
  using SampleCallback = Callback<void(int32_t sample)>;

  // Creates the registry (and its containers) on first use.
  static HistogramRegistry* Instance();
  // Whether the containers exist.
  static bool IsActive();

  // Registers `histogram` unless one of its name is registered; gives the registered one and
  // deletes the given one when it lost. Without containers gives the histogram back unregistered
  // (it is then never freed).
  static HistogramRoot* RegisterOrDeleteDuplicate(std::unique_ptr<HistogramRoot> histogram);
  // The same for ranges: equal checksum and equal boundaries are the same layout.
  static const BucketRanges* RegisterOrDeleteDuplicateRanges(std::unique_ptr<BucketRanges> ranges);

  static HistogramRoot* FindHistogram(std::string_view name);
  // Every registered histogram whose name contains `query`, in registry order.
  static std::vector<HistogramRoot*> GetSnapshot(std::string_view query);
  // Every registered histogram, optionally without those living in a shared segment.
  static std::vector<HistogramRoot*> GetHistograms(bool include_persistent);
  static size_t HistogramCount();

  // Registers the callback run with every sample of `name`; false without containers or when
  // the name already has one.
  static bool SetCallback(std::string_view name, SampleCallback callback);
  static void ClearCallback(std::string_view name);
  static SampleCallback FindCallback(std::string_view name);

  // Providers are held weakly; `ImportProvidedHistograms` asks every live one to merge, without
  // the registry lock held.
  static void AddProvider(WeakLink<HistogramProvider> provider);
  static void ImportProvidedHistograms();

  // Appends the text of every registered histogram whose name contains `query` (all for an empty
  // query), sorted by name byte-wise, each followed by a line break, after a heading line naming
  // the query. Nothing without containers.
  static void WriteGraph(std::string_view query, std::string* out);
  // The same as HTML: each histogram's HTML followed by a separator, without a heading.
  static void WriteHtmlGraph(std::string_view query, std::string* out);

  // A registry with new empty containers that replace the current ones until it is destroyed
  // (then the previous ones are current again). For tests that need a clean directory; what
  // registered into it is never freed, like everything registered.
  static std::unique_ptr<HistogramRegistry> CreateTemporaryForTesting();
  ~HistogramRegistry();

  // Whether this registry registered the text dump at exit when it was created.
  bool dumps_at_exit() const { return dump_at_exit_registered_; }

  struct Containers;

 private:
  HistogramRegistry();

  Containers* previous_;
  // Whether this registry registered the text dump at exit.
  bool dump_at_exit_registered_ = false;
};

}  // namespace base

#endif  // BASE_METRICS_HISTOGRAM_REGISTRY_H_
