/*
 * Turns the collected groups and edges into nodes and edges of V8's embedder graph. Groups with
 * equivalent records are merged first, then each merged group becomes a node under its family's
 * node, with edges to its wrappers. The input is consumed: both of its lists are empty afterwards.
 */
#include "engine/bindings/core/retainer_infos.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_set>

namespace engine {
namespace {

// A snapshot node of the embedder: a group or a family of groups.
class EmbedderGroupNode final : public v8::EmbedderGraph::Node {
 public:
  EmbedderGroupNode(std::string name, const void* native, Detachedness detachedness)
      : name_(std::move(name)), native_(native), detachedness_(detachedness) {}
  const char* Name() override { return name_.c_str(); }
  size_t SizeInBytes() override { return 0; }
  // Equivalent records share their object: the snapshot then keeps the group's id from one
  // snapshot to the next.
  v8::NativeObject GetNativeObject() override { return const_cast<void*>(native_); }
  Detachedness GetDetachedness() override { return detachedness_; }

 private:
  std::string name_;
  // Not owned and not read through here; it serves only as an identity.
  const void* native_;
  Detachedness detachedness_;
};

// Groups with equivalent records, merged under the first one's record.
struct MergedGroup {
  RetainedInfo* info;
  std::vector<WrapperHandleLocation> wrappers;
  std::unordered_set<WrapperHandleLocation> seen;
};

// Groups {a, b} and {b, c} with equivalent records become one group {a, b, c}, in order of first
// appearance. The records move into `owned`, which the caller must keep for as long as it uses the
// raw `info` pointers.
std::vector<MergedGroup> MergeEquivalentGroups(RetainerInfos* infos,
                                               std::vector<RetainedInfoPtr>* owned) {
  std::vector<MergedGroup> merged;
  // Maps a hash to indexes in `merged`, since growth of the vector would invalidate pointers.
  // Several entries may share a hash, so IsEquivalent makes the decision.
  std::multimap<uint32_t, size_t> by_hash;
  for (RetainerInfos::Group& group : infos->groups) {
    RetainedInfo* info = group.info.get();
    MergedGroup* target = nullptr;
    auto [first, last] = by_hash.equal_range(info->GetHash());
    for (auto it = first; it != last && target == nullptr; ++it) {
      if (merged[it->second].info->IsEquivalent(info)) target = &merged[it->second];
    }
    if (target == nullptr) {
      by_hash.emplace(info->GetHash(), merged.size());
      merged.push_back({info, {}, {}});
      target = &merged.back();
    }
    for (WrapperHandleLocation wrapper : group.wrappers) {
      if (target->seen.insert(wrapper).second) target->wrappers.push_back(wrapper);
    }
    // Moving the owner leaves the record at its address, so `info` in the merged group stays
    // valid.
    owned->push_back(std::move(group.info));
  }
  infos->groups.clear();
  return merged;
}

}  // namespace

void AddRetainerInfosToGraph(v8::Isolate* isolate, RetainerInfos* infos, v8::EmbedderGraph* graph) {
  v8::HandleScope scope(isolate);
  auto node_of = [&](WrapperHandleLocation location) -> v8::EmbedderGraph::Node* {
    // Handles that are unset or already cleared get no node, and the callers then skip the edge.
    if (location == nullptr || location->IsEmpty()) return nullptr;
    return graph->V8Node(location->Get(isolate).As<v8::Value>());
  };
  // The records stay alive until every node that reads them is made.
  std::vector<RetainedInfoPtr> owned;
  std::map<std::string, v8::EmbedderGraph::Node*> families;
  for (MergedGroup& group : MergeEquivalentGroups(infos, &owned)) {
    RetainedInfo* info = group.info;
    using Detachedness = v8::EmbedderGraph::Node::Detachedness;
    Detachedness detachedness =
        info->IsDetached() ? Detachedness::kDetached : Detachedness::kUnknown;
    std::string family_name = info->GetGroupLabel();
    auto family = families.find(family_name);
    // A family node is made once per label text, on the first group that names it.
    if (family == families.end()) {
      family = families
                   .emplace(family_name, graph->AddNode(std::make_unique<EmbedderGroupNode>(
                                             family_name, nullptr, Detachedness::kUnknown)))
                   .first;
    }
    // Three wrappers with pending activity read "Pending activities (3 wrappers)". The count is
    // what the first record reports, not the length of the merged list.
    std::string name = std::string(info->GetLabel()) + " (" +
                       std::to_string(info->GetElementCount()) + " " + info->GetElementUnit() + ")";
    v8::EmbedderGraph::Node* node = graph->AddNode(
        std::make_unique<EmbedderGroupNode>(name, info->GetEquivalenceObject(), detachedness));
    graph->AddEdge(family->second, node);
    for (WrapperHandleLocation wrapper : group.wrappers) {
      if (v8::EmbedderGraph::Node* to = node_of(wrapper)) graph->AddEdge(node, to);
    }
  }
  for (const auto& [from, to] : infos->edges) {
    v8::EmbedderGraph::Node* from_node = node_of(from);
    v8::EmbedderGraph::Node* to_node = node_of(to);
    // An edge needs both ends; if either wrapper is gone, it is dropped.
    if (from_node != nullptr && to_node != nullptr) graph->AddEdge(from_node, to_node);
  }
  infos->edges.clear();
}

}  // namespace engine
