// ContextFeatureSwitches: whether one of the two context features is enabled for a document,
// answered once per domain and default through the document's ContextFeatureCache.
//
//   bool on = document->context_feature_switches()->IsEnabled(*document, 1, /*default=*/true);
//
// Feature type 0 always answers the default it is asked with; type 1 asks the settings of the
// document's frame client when the frame has such settings (the frame layer's hook), else the
// default. An answer is cached with the default it was computed for: a question with another
// default, or a change of the document's domain, computes it again. The process-wide default
// switches (with a client that always answers the default) serve every document until its page
// provides its own. Both live on the collected heap; main thread only.

#ifndef ENGINE_DOM_NODES_CONTEXT_FEATURE_SWITCHES_H_
#define ENGINE_DOM_NODES_CONTEXT_FEATURE_SWITCHES_H_

#include <stdint.h>

#include <memory>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;

// Decides a feature for a document.
class ContextFeatureClient {
 public:
  virtual ~ContextFeatureClient() = default;
  virtual bool IsEnabled(Document& document, int32_t type, bool default_value) = 0;
};

// Always the default.
class EmptyContextFeatureClient final : public ContextFeatureClient {
 public:
  bool IsEnabled(Document&, int32_t, bool default_value) override { return default_value; }
};

// A document's answers: per feature type a state (0 enabled, 1 disabled, 2 stale) and the
// default it was computed with, valid for one domain.
class ContextFeatureCache {
 public:
  static constexpr int32_t kEnabled = 0;
  static constexpr int32_t kDisabled = 1;
  static constexpr int32_t kStale = 2;
  struct Entry {
    int32_t state = kStale;
    bool default_value = false;
  };

  void Trace(runtime_base::GcTracer*) const {}
  // Marks both entries stale when the document's domain is not the one the cache is for.
  void Revalidate(Document& document);
  Entry& entry(int32_t type) { return entries_[type]; }

 private:
  RefString domain_;
  Entry entries_[2];
};

class ContextFeatureSwitches {
 public:
  // Switches that own their client.
  explicit ContextFeatureSwitches(std::unique_ptr<ContextFeatureClient> client)
      : client_(client.get()), owned_client_(std::move(client)) {}
  // The process-wide default switches (kept alive for the process).
  static ContextFeatureSwitches* Default();
  void Trace(runtime_base::GcTracer*) const {}

  bool IsEnabled(Document& document, int32_t type, bool default_value);
  // The document's URL (and so perhaps its domain) changed.
  void OnUrlChanged(Document& document);
  ContextFeatureClient* client() const { return client_; }

 private:
  // The default switches' client, which lives for the process.
  explicit ContextFeatureSwitches(ContextFeatureClient* static_client) : client_(static_client) {}

  ContextFeatureClient* client_;
  std::unique_ptr<ContextFeatureClient> owned_client_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_CONTEXT_FEATURE_SWITCHES_H_
