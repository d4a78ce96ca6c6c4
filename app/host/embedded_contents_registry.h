// EmbeddedContentsRegistry: remembers, for each page embedded inside an element of another page,
// its id, the embedded contents and the contents that embeds it, so that the embedded one can be
// found from the embedder's key and the element's instance id.
//
//   app::EmbeddedContentsRegistry registry;
//   registry.Add(/*id=*/4, /*element_id=*/17, embedder, embedded);
//   registry.FindByElement(embedder->GetEmbedderKey(), 17);   // embedded
//   registry.Remove(4);
//
// Entries by id are kept in id order; entries by element in (embedder key, element id) order,
// both compared as signed numbers. Adding an id again replaces its pair but leaves the older
// element entry in place; removing an id erases the first element entry (in key order) that
// names it. The registry does not own the contents; their owner removes an id before the contents
// go (RemoveContents does so for every id naming one contents). Main thread only.

#ifndef APP_HOST_EMBEDDED_CONTENTS_REGISTRY_H_
#define APP_HOST_EMBEDDED_CONTENTS_REGISTRY_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "base/memory/weak_link.h"
#include "runtime_base/page/page_contents.h"

namespace app {

class EmbeddedContentsRegistry {
 public:
  using Contents = runtime_base::PageContents;

  EmbeddedContentsRegistry() = default;
  EmbeddedContentsRegistry(const EmbeddedContentsRegistry&) = delete;
  EmbeddedContentsRegistry& operator=(const EmbeddedContentsRegistry&) = delete;
  virtual ~EmbeddedContentsRegistry() = default;

  // Registers `embedded` under `id`, inside the element `element_id` of `embedding`.
  void Add(int32_t id, int32_t element_id, Contents* embedding, Contents* embedded);
  // Nothing for an unknown id.
  void Remove(int32_t id);
  // Removes, as Remove does, every id whose embedded or embedding contents is `contents`.
  void RemoveContents(const Contents* contents);
  // The embedding contents of the id, or null.
  Contents* GetEmbedder(int32_t id) const;
  // The embedded contents registered for the element, or null (also when its id was removed by
  // id only).
  Contents* FindByElement(int32_t embedder_key, int32_t element_id) const;
  // Calls `callback` with each contents embedded in `embedding`, in id order, until one call
  // answers true; answers whether one did.
  bool ForEachEmbedded(const Contents* embedding,
                       const std::function<bool(Contents*)>& callback) const;

  // Links that read as dead once the registry is gone.
  base::WeakLink<EmbeddedContentsRegistry> GetWeakLink() { return weak_links_.GetWeakLink(); }

 private:
  struct Pair {
    Contents* embedded;
    Contents* embedding;
  };
  std::map<int32_t, Pair> by_id_;
  std::map<std::pair<int32_t, int32_t>, int32_t> by_element_;
  base::WeakLinkIssuerFor<EmbeddedContentsRegistry> weak_links_{this};
};

}  // namespace app

#endif  // APP_HOST_EMBEDDED_CONTENTS_REGISTRY_H_
