// ShadowTreeHooks: what the node tree asks of the shadow folder, which lies above it: the roots a
// host's shadow record holds, a host's distribution marked dirty and recomputed, a slot told that
// what it shows changed, the legacy steps of an event path, a node's assigned slot and its parent
// in the flat tree. The node tree's members that need them (Element::FirstShadowRoot,
// Node::UpdateDistribution, Node::CheckSlotChange and the others of shadow_tree_hooks.cc) call
// through this record, which the shadow folder fills in as the program starts
// (engine/dom/shadow/element_shadow.cc).
//
//   ShadowRoot* youngest = engine::GetShadowTreeHooks().youngest_shadow_root(shadow);
//
// Before that (or in a program without shadow trees) the record answers as for a tree without
// shadow roots: no slot or legacy step is found, nothing is distributed and a node's flat-tree
// parent is its parent. The shadow record of a host is made only by the shadow folder, so the
// questions about one are never asked without it. Written once during static initialisation and
// only read after it; main thread only (the thread of the tree).

#ifndef ENGINE_DOM_NODES_SHADOW_TREE_HOOKS_H_
#define ENGINE_DOM_NODES_SHADOW_TREE_HOOKS_H_

#include <stdint.h>

#include <vector>

namespace engine {

class Element;
class ElementShadow;
class Node;
class ShadowRoot;

struct ShadowTreeHooks {
  // ElementShadow::OldestShadowRoot and ElementShadow::YoungestShadowRoot.
  ShadowRoot* (*oldest_shadow_root)(const ElementShadow* shadow) = nullptr;
  ShadowRoot* (*youngest_shadow_root)(const ElementShadow* shadow) = nullptr;
  // ElementShadow::MarkDirty; with `legacy_only`, only when the record distributes legacy roots.
  void (*mark_distribution_dirty)(ElementShadow* shadow, bool legacy_only) = nullptr;
  // Node::RecalcDistribution of `root`, the top of a tree whose distribution is dirty.
  void (*recalc_distribution)(Node* root) = nullptr;
  // The work of Node::CheckSlotChange, Node::CollectLegacyEventPathSteps, Node::SlotAssignedTo.
  void (*check_slot_change)(Node* node, int32_t kind) = nullptr;
  void (*collect_legacy_event_path_steps)(const Node* node, std::vector<Node*>* out) = nullptr;
  Element* (*slot_assigned_to)(const Node* node) = nullptr;
  // FlatTreeParent of engine/dom/shadow/flat_tree.h.
  Node* (*flat_tree_parent)(const Node* node) = nullptr;
};

// The record as filled in; the default record before that.
const ShadowTreeHooks& GetShadowTreeHooks();
// Fills the record in; called once, by the shadow folder, while the program starts.
void SetShadowTreeHooks(const ShadowTreeHooks& hooks);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_SHADOW_TREE_HOOKS_H_
