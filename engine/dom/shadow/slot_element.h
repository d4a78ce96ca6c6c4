// SlotElement: the slot element of open and closed shadow trees. Inside such a tree it is where
// the host children whose slot name equals its name appear in the flat tree; with none assigned,
// its own slottable children (its fallback content) appear instead. It keeps the host children
// assigned to it (in child order), the distributed nodes the flat tree shows (assigned nodes with
// nested slots expanded, else the fallback content), and the previous distributed nodes, kept to
// tell whether a new distribution changed anything.
//
//   auto* slot = engine::SlotElement::From(document->CreateElement(slot_tag));
//   root->AppendChild(slot, &errors);              // into an open root of the host
//   host->UpdateDistribution();
//   slot->distributed_nodes().nodes();             // what the slot shows
//   slot->FlattenedAssignedNodes();                // assignedNodes({flatten: true})
//
// The shadow root's slot assignment (ShadowSlotTable) fills the assigned nodes; the
// distribution pass of the shadow root (DistributeShadowContent) then resolves each slot's
// distributed nodes. A slot change is signalled at most once until the mutation-observer delivery
// fires its slotchange event. Main thread only; elements live in the node arena of their thread.

#ifndef ENGINE_DOM_SHADOW_SLOT_ELEMENT_H_
#define ENGINE_DOM_SHADOW_SLOT_ELEMENT_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/nodes/element.h"
#include "engine/dom/shadow/distributed_node_list.h"

namespace engine {

// Counted for a slot made in a document with a frame.
inline constexpr uint16_t kSlotElementFeature = 1898;
// The kinds of DidSlotChange: a signal (queues a slotchange event), and a change followed on
// from a nested slot (distribution only).
inline constexpr int32_t kSlotChangeSignal = 0;
inline constexpr int32_t kSlotChangeChained = 1;

class SlotElement final : public HtmlElement {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static SlotElement* Create(Document& document);
  explicit SlotElement(Document* document);
  // The slot element `node` is, or null.
  static SlotElement* From(Node* node);
  static const SlotElement* From(const Node* node);
  void Trace(GcTracer* tracer) const override;

  // Whether the slot's tree is an open or closed shadow tree (where it stands for its nodes).
  bool IsInActiveShadowTree() const;
  const std::vector<Node*>& assigned_nodes() const { return assigned_; }
  const DistributedNodeList& distributed_nodes() const { return distributed_; }
  // assignedNodes({flatten: true}): in an open or closed tree a copy of the distributed nodes;
  // elsewhere the slot's slottable descendants in tree order, looking through nested slots.
  std::vector<Node*> FlattenedAssignedNodes() const;

  // The distribution pass. Before assignment: the distributed nodes become the previous ones and
  // the lists are emptied. Then assignment appends; then each slot in tree order resolves its
  // distributed nodes; then, in reverse tree order, takes its fallback content when it shows
  // nothing and reattaches what changed.
  void SaveAndClearDistribution();
  void AppendAssignedNode(Node* node);
  void ResolveDistributedNodes();
  void AppendDistributedNode(Node* node);
  void AppendDistributedNodesFrom(const SlotElement& other);
  void UseFallbackContent();
  void LazyReattachIfDistributionChanged();
  // The neighbour of a distributed node in the distributed list, or null (also for a node that
  // is not in it).
  Node* DistributedNodeNextTo(const Node* node) const;
  Node* DistributedNodePreviousTo(const Node* node) const;

  // The DOM Standard's signal-a-slot-change (kind 0) or a change followed on (kind 1): the
  // event is queued once until delivered, the host's distribution is made stale, and the change
  // goes on to the slot this slot is assigned to or whose fallback content it is.
  void DidSlotChange(int32_t kind);
  bool slot_change_signalled() const { return slot_change_signalled_; }
  void ClearSlotChangeSignalled() { slot_change_signalled_ = false; }
  // Whether any child of the host carries this slot's name as its slot name.
  bool FindHostChildWithSameSlotName() const;
  // Whether the slot is the first of its name in its tree and a host child carries the name.
  bool HasAssignedNodesSlow() const;

  // A style change the recalculation hands to the slot reaches the nodes it shows (they inherit
  // from it in the flat tree): a change of 3 or more, or a subtree or reattach change of the
  // slot's own, marks them for a local recalculation.
  void PropagateStyleChange(int32_t change);
  void WillRecalcStyle(int32_t change) override { PropagateStyleChange(change); }

  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;

 private:
  std::vector<Node*> assigned_;
  DistributedNodeList distributed_;
  DistributedNodeList old_distributed_;
  bool slot_change_signalled_ = false;
};

// The work of Node::CheckSlotChange (engine/dom/nodes/shadow_tree_hooks.h): a text node or an
// element other than an insertion point changed inside a host or a slot's fallback content; the
// slot that shows it signals a slot change of `kind`.
void CheckSlotChangeOf(Node* node, int32_t kind);

}  // namespace engine

#endif  // ENGINE_DOM_SHADOW_SLOT_ELEMENT_H_
