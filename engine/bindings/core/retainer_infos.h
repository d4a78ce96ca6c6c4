// RetainerInfos: what the embedder tells a heap snapshot about its wrappers: groups (a record
// describing the group and the handles of the wrappers in it) and edges between wrappers (one
// wrapper keeps another alive). AddRetainerInfosToGraph hands them to the script engine's
// snapshot as its embedder graph.
//
//   RetainerInfos infos = BuildRetainerInfos(isolate);   // engine/dom/nodes
//   AddRetainerInfosToGraph(isolate, &infos, graph);    // inside a snapshot's graph callback
//
// A wrapper is named by the location of the handle the engine keeps it in (a main-world wrapper
// field or a world map's entry), which stays put while a snapshot is built: nothing runs script
// or collects then. Built, used and dropped on the instance's thread within one snapshot.

#ifndef ENGINE_BINDINGS_CORE_RETAINER_INFOS_H_
#define ENGINE_BINDINGS_CORE_RETAINER_INFOS_H_

#include <v8-profiler.h>
#include <v8.h>

#include <utility>
#include <vector>

#include "engine/bindings/core/retained_info.h"

namespace engine {

using WrapperHandleLocation = const v8::TracedReference<v8::Object>*;

struct RetainerInfos {
  struct Group {
    RetainedInfoPtr info;
    // Each wrapper once, in the order met.
    std::vector<WrapperHandleLocation> wrappers;
  };
  std::vector<Group> groups;
  std::vector<std::pair<WrapperHandleLocation, WrapperHandleLocation>> edges;
};

// Adds the groups and edges of `infos` to `graph`, taking the records: groups whose records are
// equivalent (equal hashes, then IsEquivalent) become one snapshot node named
// "<label> (<count> <unit>)" with an edge to every wrapper of the merged groups; each family of
// groups (their group label) gets a node with an edge to each of its groups. Empty handles are
// skipped.
void AddRetainerInfosToGraph(v8::Isolate* isolate, RetainerInfos* infos, v8::EmbedderGraph* graph);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_RETAINER_INFOS_H_
