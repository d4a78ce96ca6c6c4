// ShadowSlotTable: the slots of an open or closed shadow tree and which children of the host
// each one shows. It keeps the tree's slots in tree order (gathered again after slots come or
// go), a map from slot name to the first slot in tree order with that name (cached per name),
// and answers the find-a-slot question for a host child. Built-in and legacy roots never have one.
//
//   engine::ShadowSlotTable* table = root->EnsureSlotTable();
//   table->SlotAdded(slot);                    // a slot entered the shadow tree
//   table->Reassign();                             // host children to their slots
//   engine::SlotElement::From(slot)->assigned_nodes();  // what the slot was given
//
// A slot is an HTML element named "slot"; its name is its name attribute, a slottable (a text
// node or an element that is no insertion point) is named by its slot attribute; missing and
// empty values are the same empty name. When the slot a name selects changes, the slot losing or
// gaining nodes is signalled (SlotElement::DidSlotChange). Each slot keeps its own assigned
// nodes; Reassign hands them out.
// Collected heap; main thread only.

#ifndef ENGINE_DOM_SHADOW_SHADOW_SLOT_TABLE_H_
#define ENGINE_DOM_SHADOW_SHADOW_SLOT_TABLE_H_

#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Element;
class Node;
class ShadowRoot;

class ShadowSlotTable {
 public:
  explicit ShadowSlotTable(ShadowRoot* owner) : owner_(owner) {}
  static ShadowSlotTable* Create(ShadowRoot* owner);
  void Trace(runtime_base::GcTracer* tracer) const;

  ShadowRoot* owner() const { return owner_; }
  // The first slot in tree order named `name` (null: none), cached per name.
  Element* FirstSlotForName(const RefString& name);
  // A slot entered or left the shadow tree, or its name changed from `old_name`.
  void SlotAdded(Element* slot);
  void SlotRemoved(Element* slot);
  void DidChangeSlotName(const RefString& old_name, Element* slot);
  // A host child's slot attribute changed: the slots of both names are signalled and the
  // host's distribution marked dirty.
  void NoteHostChildSlotRenamed(const RefString& old_value, const RefString& new_value);
  bool HostHasChildWithSlotName(const RefString& name) const;
  // The slots in tree order, gathered again when slots came or went since the last time.
  void GatherSlots();
  const std::vector<Element*>& slots() const { return slots_; }
  uint32_t slot_count() const { return state_ >> 1; }
  bool needs_collect() const { return (state_ & 1) != 0; }
  // Every slot keeps its distribution aside and starts empty, then every slottable host child
  // goes to the first slot of its name; children that get none, or get another slot than before,
  // and have a box are detached for a reattach (only while the document is active).
  void Reassign();

 private:
  // The slots of one name: the first in tree order (null: search again) and how many there are.
  struct SlotNameMapEntry {
    Element* first = nullptr;
    uint32_t count = 0;
    // Keeps the record the map is keyed by.
    InternedString name;
  };
  using SlotNameMap = std::unordered_map<RefStringRecord*, SlotNameMapEntry>;
  Element* host() const;
  Element* SearchFirstSlot(const RefString& name) const;
  void AddName(const RefString& name, Element* slot);
  void Signal(Element* slot);

  std::vector<Element*> slots_;
  SlotNameMap names_;
  ShadowRoot* owner_;
  // Bit 0: the slot list must be gathered again; bits 1-31: the number of slots.
  uint32_t state_ = 0;
};

// The slots under `root` in pre-order: the first one (null: none), and the one after `node`.
Element* FirstSlotInTree(const Node* root);
Element* NextSlotInTree(const Node* node, const Node* root);
// The slot a host child is assigned to: null for a node that is no slottable, whose parent is no
// host of an open or closed root, or whose name selects no slot.
Element* FindSlotForNode(const Node* node);
// The name of a slot or the slot name of a slottable, interned (the empty name for none).
RefString SlotNameOf(const Node* node);

}  // namespace engine

#endif  // ENGINE_DOM_SHADOW_SHADOW_SLOT_TABLE_H_
