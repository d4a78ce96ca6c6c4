// LoaderIdRegistry: stable numbers for the loaders of frames' documents, which inspection agents
// name in their records ("loaderId") as MakeProtocolIdentifier texts. A frame's loader here is the
// commit that made its current document, so the document stands for its loader.
//
//   int32_t id = engine::LoaderIdRegistry::Instance().IdForLoader(document);   // 1, 2, ...
//   engine::RefString text = engine::MakeProtocolIdentifier(id);               // "4242.1"
//
// The first loader asked for gets 1 and each new one the next number; asking again answers the
// same number, for every agent and connection of the process. An entry holding 0 counts as
// missing. Both maps are weak tables of the collector, as the node id registry's are: a loader
// the registry named is not kept alive by it (its document would be kept with every node), and
// the entries of a collected one are dropped, so an address the heap hands to a new document
// never finds an old number. One registry for the process, made on first use; main thread only.

#ifndef ENGINE_INSPECTOR_LOADER_ID_REGISTRY_H_
#define ENGINE_INSPECTOR_LOADER_ID_REGISTRY_H_

#include <stdint.h>

#include "engine/heap/open_hash_table.h"

namespace runtime_base {
struct GcTracer;
}

namespace engine {

class Document;
using GcTracer = runtime_base::GcTracer;

class LoaderIdRegistry {
 public:
  static LoaderIdRegistry& Instance();
  LoaderIdRegistry() = default;
  LoaderIdRegistry(const LoaderIdRegistry&) = delete;
  LoaderIdRegistry& operator=(const LoaderIdRegistry&) = delete;

  // The loader's number, made from the counter when it has none (or 0).
  int32_t IdForLoader(Document* loader);
  // Records loader -> id and id -> loader, replacing either earlier entry. An id no loader can
  // have in the second map (0, or negative) is kept in the first only.
  void Bind(Document* loader, int32_t id);
  // The loader of `id`, or null.
  Document* LoaderForId(int32_t id) const;

  void Trace(GcTracer* tracer) const;

  // For tests: the counter's value (the last number handed out).
  static int32_t CounterForTesting();
  static void SetCounterForTesting(int32_t value);

  using IdsByLoader = GcOpenHashTable<PointerKeyTraits<Document>, int32_t>;
  using LoadersById = GcOpenHashTable<IntegerKeyTraits<int32_t>, Document*>;

 private:
  IdsByLoader ids_;
  LoadersById loaders_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_LOADER_ID_REGISTRY_H_
