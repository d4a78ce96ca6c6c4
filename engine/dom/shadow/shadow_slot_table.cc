/*
 * Keeps track of the slots in an open or closed shadow tree and decides which slot shows which
 * child of the host. Hooks called by the node tree report slots inserted, removed or renamed and
 * children asking for another slot; they update the table of the root concerned and mark the
 * host's distribution dirty. The table maps a name to its slot count and its first slot in tree
 * order, which is searched for when next needed. Reassign() gathers the slots again if their set
 * has changed and fills them from the host's children.
 */
#include "engine/dom/shadow/shadow_slot_table.h"

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/shadow_distribution_notes.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/element_shadow_v0.h"
#include "engine/dom/shadow/slot_element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// Names compare by their interned record; the empty name (missing or empty) is the null one.
// A key holds its record, so that the record cannot be freed and another made at its address
// while the key is compared.
InternedString KeyOf(const RefString& name) {
  return name.IsEmpty() ? InternedString() : InternedString(name);
}

RefStringRecord* RecordOf(const InternedString& key) { return key.string().record(); }

bool SameName(const InternedString& a, const InternedString& b) {
  return RecordOf(a) == RecordOf(b);
}

bool IsSlottable(const Node* node) {
  return node->IsTextNode() || (node->IsElementNode() && !node->HasFlag(kNodeIsInsertionPoint));
}

// The open or closed root whose tree `node` was inserted into or removed from at
// `insertion_point`: the insertion point's own tree must be that root's.
ShadowRoot* OpenOrClosedRootAt(const Node* insertion_point) {
  ShadowRoot* root = insertion_point->IsShadowRoot()
                         ? static_cast<ShadowRoot*>(const_cast<Node*>(insertion_point))
                         : insertion_point->ContainingShadowRoot();
  if (root == nullptr || (root->kind() != kShadowRootOpen && root->kind() != kShadowRootClosed)) {
    return nullptr;
  }
  return root;
}

void MarkHostDistributionDirty(ShadowRoot* root) {
  if (Element* host = root->host()) {
    if (ElementShadow* shadow = host->Shadow()) shadow->MarkDirty();
  }
}

}  // namespace

ShadowSlotTable* ShadowSlotTable::Create(ShadowRoot* owner) {
  return MakeGarbageCollected<ShadowSlotTable>(owner);
}

// The table is made on first need, so a root without slots can have a null one. The write barrier
// follows the store because the collector has to learn of a reference added to an object it may
// already have marked.
ShadowSlotTable* ShadowRoot::EnsureSlotTable() {
  if (slot_table_ == nullptr) {
    slot_table_ = ShadowSlotTable::Create(this);
    HeapWriteBarrier(this, slot_table_);
  }
  return slot_table_;
}

void ShadowSlotTable::Trace(runtime_base::GcTracer* tracer) const {
  for (Element* slot : slots_) tracer->TraceMember(slot);
  for (const auto& [name, entry] : names_) tracer->TraceMember(entry.first);
  tracer->TraceMember(owner_);
}

Element* ShadowSlotTable::host() const { return owner_->host(); }

Element* ShadowSlotTable::SearchFirstSlot(const RefString& name) const {
  InternedString key = KeyOf(name);
  for (Element* element = TreeTraversal::NextElementWithin(owner_, owner_); element != nullptr;
       element = TreeTraversal::NextElementWithin(element, owner_)) {
    if (IsSlotElement(element) && SameName(KeyOf(SlotNameOf(element)), key)) return element;
  }
  return nullptr;
}

// A name with no entry has no slot and costs no search. An entry whose first is null means the
// first slot is not known yet, not that there is none; the search result is stored for later
// calls.
Element* ShadowSlotTable::FirstSlotForName(const RefString& name) {
  auto found = names_.find(RecordOf(KeyOf(name)));
  if (found == names_.end()) return nullptr;
  if (found->second.first == nullptr) found->second.first = SearchFirstSlot(name);
  return found->second.first;
}

void ShadowSlotTable::AddName(const RefString& name, Element* slot) {
  InternedString key = KeyOf(name);
  // The map key is a bare record pointer, so the entry also holds the name and keeps that record
  // alive. A second slot of the same name raises the count and clears first, because the newcomer
  // may come earlier in the tree.
  auto [entry, added] = names_.try_emplace(RecordOf(key), SlotNameMapEntry{slot, 1, key});
  if (added) return;
  entry->second.first = nullptr;
  ++entry->second.count;
}

void ShadowSlotTable::Signal(Element* slot) {
  if (SlotElement* element = SlotElement::From(slot)) element->DidSlotChange(kSlotChangeSignal);
}

void ShadowSlotTable::SlotAdded(Element* slot) {
  // Bit 0 says the list must be gathered again and the bits above it hold the count. Adding to
  // three gathered slots gives 6 + 3 = 9: count 4, bit set.
  state_ = (state_ & ~1u) + 3;
  RefString name = SlotNameOf(slot);
  if (names_.find(RecordOf(KeyOf(name))) == names_.end()) {
    AddName(name, slot);
    return;
  }
  // Read before AddName(), which clears the cached first slot.
  Element* previous = FirstSlotForName(name);
  AddName(name, slot);
  Element* now = FirstSlotForName(name);
  // A new first slot takes the nodes the old one showed.
  if (previous != nullptr && now != previous && HostHasChildWithSlotName(name)) Signal(previous);
}

void ShadowSlotTable::SlotRemoved(Element* slot) {
  // Two slots, stored as 4 or 5, become 4 - 1 = 3: count 1 with bit 0 set. At a count of zero just
  // the bit is set, so the subtraction cannot wrap.
  state_ = slot_count() != 0 ? (state_ & ~1u) - 1 : (state_ | 1u);
  RefString name = SlotNameOf(slot);
  Element* previous = FirstSlotForName(name);
  auto found = names_.find(RecordOf(KeyOf(name)));
  if (found != names_.end()) {
    if (found->second.count <= 1) {
      names_.erase(found);
    } else {
      if (found->second.first == slot) found->second.first = nullptr;
      --found->second.count;
    }
  }
  Element* now = FirstSlotForName(name);
  if (now != nullptr && now != previous && HostHasChildWithSlotName(name)) Signal(now);
}

// The slot already carries its new name here, so old_name has to be passed in, and whether the
// slot showed nodes under it is settled before the entry changes. The slot keeps its place in the
// tree, so state_ and slots_ need no update.
void ShadowSlotTable::DidChangeSlotName(const RefString& old_name, Element* slot) {
  bool showed_old = FirstSlotForName(old_name) == slot && HostHasChildWithSlotName(old_name);
  auto found = names_.find(RecordOf(KeyOf(old_name)));
  if (found != names_.end()) {
    if (found->second.count <= 1) {
      names_.erase(found);
    } else {
      if (found->second.first == slot) found->second.first = nullptr;
      --found->second.count;
    }
  }
  RefString name = SlotNameOf(slot);
  AddName(name, slot);
  if (showed_old || (FirstSlotForName(name) == slot && HostHasChildWithSlotName(name))) {
    Signal(slot);
  }
}

void ShadowSlotTable::NoteHostChildSlotRenamed(const RefString& old_value,
                                               const RefString& new_value) {
  // The child leaves the first slot of the old name and joins that of the new one, so both are
  // signalled. If neither name has a slot, what is shown stays the same and nothing is marked.
  for (const RefString* value : {&old_value, &new_value}) {
    if (Element* slot = FirstSlotForName(*value)) {
      Signal(slot);
      MarkHostDistributionDirty(owner_);
    }
  }
}

bool ShadowSlotTable::HostHasChildWithSlotName(const RefString& name) const {
  Element* host = this->host();
  if (host == nullptr) return false;
  InternedString key = KeyOf(name);
  for (Node* child = host->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (IsSlottable(child) && SameName(KeyOf(SlotNameOf(child)), key)) return true;
  }
  return false;
}

void ShadowSlotTable::GatherSlots() {
  slots_.clear();
  slots_.reserve(slot_count());
  for (Element* slot = FirstSlotInTree(owner_); slot != nullptr;
       slot = NextSlotInTree(slot, owner_)) {
    slots_.push_back(slot);
  }
  state_ &= ~1u;
}

void ShadowSlotTable::Reassign() {
  // Gathering comes first, so a slot no longer in the tree is absent from previous and its former
  // nodes count as moved.
  if (needs_collect()) GatherSlots();
  // The slot each child was shown at before, to tell which children moved; then every slot
  // keeps its last distribution aside and starts empty.
  std::unordered_map<Node*, Element*> previous;
  for (Element* slot : slots_) {
    SlotElement* element = SlotElement::From(slot);
    if (element == nullptr) continue;
    for (Node* node : element->assigned_nodes()) previous[node] = slot;
    element->SaveAndClearDistribution();
  }
  Element* host = this->host();
  if (host == nullptr) return;
  for (Node* child = host->firstChild(); child != nullptr; child = child->nextSibling()) {
    Element* slot = IsSlottable(child) ? FirstSlotForName(SlotNameOf(child)) : nullptr;
    if (SlotElement* element = SlotElement::From(slot)) element->AppendAssignedNode(child);
    auto found = previous.find(child);
    // A child renamed from slot a to slot b finds a in previous and b in slot, so it goes on to
    // lose its box; one whose slot is unchanged keeps it.
    if (slot != nullptr && found != previous.end() && found->second == slot) continue;
    // Shown nowhere, or at another slot: its box goes, and is made again where it is shown.
    Document* document = child->document();
    if (child->GetLayoutNode() != nullptr && child->StyleChangeType() != kNodeReattachStyleChange &&
        child->IsConnected() && document != nullptr && document->IsActive()) {
      LayoutAttachContext reattach;
      reattach.performing_reattach = true;
      child->DetachLayoutTree(reattach);
      child->MarkAncestorsChildNeedsStyleRecalc();
    }
  }
}

Element* NextSlotInTree(const Node* node, const Node* root) {
  for (Node* next = TreeTraversal::NextWithin(node, root); next != nullptr;
       next = TreeTraversal::NextWithin(next, root)) {
    if (IsSlotElement(next)) return static_cast<Element*>(next);
  }
  return nullptr;
}

Element* FirstSlotInTree(const Node* root) { return NextSlotInTree(root, root); }

// A slot answers with the name it offers, another element with the name it asks for. Other nodes
// give the null name, which matches a slot whose name is missing or empty.
RefString SlotNameOf(const Node* node) {
  if (!node->IsElementNode()) return RefString();
  const DomNames& names = GetDomNames();
  auto* element = static_cast<const Element*>(node);
  return element->GetStoredAttribute(IsSlotElement(node) ? names.name_attr : names.slot_attr);
}

// Uses the existing table and makes none, so a lookup on a host whose root has no table gives
// null.
Element* FindSlotForNode(const Node* node) {
  Node* parent = node->parentNode();
  if (parent == nullptr || !parent->IsElementNode() || !IsSlottable(node)) return nullptr;
  ShadowRoot* root = static_cast<Element*>(parent)->OpenOrClosedShadowRoot();
  ShadowSlotTable* table = root != nullptr ? root->slot_table() : nullptr;
  return table != nullptr ? table->FirstSlotForName(SlotNameOf(node)) : nullptr;
}

namespace {

void SlotInsertedInto(Element* slot, ParentNode* insertion_point) {
  ShadowRoot* root = slot->ContainingShadowRoot();
  // If a host is inserted together with its shadow tree, the insertion point lies in another tree
  // and the slot's own root is unchanged; adding it again would leave the count too high.
  if (root == nullptr || OpenOrClosedRootAt(insertion_point) != root) return;
  root->EnsureSlotTable()->SlotAdded(slot);
  MarkHostDistributionDirty(root);
}

void SlotRemovedFrom(Element* slot, ParentNode* insertion_point) {
  ShadowRoot* root = OpenOrClosedRootAt(insertion_point);
  if (root == nullptr || slot->ContainingShadowRoot() == root) return;
  if (ShadowSlotTable* table = root->slot_table()) table->SlotRemoved(slot);
  MarkHostDistributionDirty(root);
}

void SlotAttributeChanged(Element* element, const RefString& old_value,
                          const RefString& new_value) {
  // Missing and empty are the same name, so adding an empty slot attribute changes nothing.
  if (SameName(KeyOf(old_value), KeyOf(new_value))) return;
  Node* parent = element->parentNode();
  if (parent == nullptr || !parent->IsElementNode()) return;
  ShadowRoot* root = static_cast<Element*>(parent)->OpenOrClosedShadowRoot();
  if (root != nullptr) root->EnsureSlotTable()->NoteHostChildSlotRenamed(old_value, new_value);
}

void SlotNameChanged(Element* slot, const RefString& old_value) {
  ShadowRoot* root = slot->ContainingShadowRoot();
  if (root == nullptr || (root->kind() != kShadowRootOpen && root->kind() != kShadowRootClosed)) {
    return;
  }
  if (SameName(KeyOf(old_value), KeyOf(SlotNameOf(slot)))) return;
  root->EnsureSlotTable()->DidChangeSlotName(old_value, slot);
  MarkHostDistributionDirty(root);
}

}  // namespace

// The node tree passes its slot notes here (shadow_distribution_notes.h).
[[maybe_unused]] const bool kShadowDistributionHooksFilledIn = [] {
  // Runs while the program's static objects are initialised; the constant exists to trigger this
  // call, and its value carries no meaning.
  SetShadowDistributionHooks(
      {.create_slot_element = [](Document& document) -> Element* {
         return SlotElement::Create(document);
       },
       .slot_inserted_into = &SlotInsertedInto,
       .slot_removed_from = &SlotRemovedFrom,
       .slot_attribute_changed = &SlotAttributeChanged,
       .slot_name_changed = &SlotNameChanged,
       .legacy_distribution_attribute_changed = &LegacyDistributionAttributeChanged});
  return true;
}();

}  // namespace engine
