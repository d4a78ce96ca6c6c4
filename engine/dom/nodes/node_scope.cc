/*
 * Keeps what belongs to one tree, a document's or a shadow root's: elements by id, image maps by
 * name and the selection. Lookups read the maps and settle duplicates by tree order; hit tests and
 * focus start from a node that may lie in a nested shadow tree and climb from host to host until
 * they reach this scope. Moving a subtree to another scope goes through MoveNodeToNodeScope, which
 * has a ScopeAdopter rewrite the scope of its nodes and, when the document differs too, take each
 * node through the document change, hosted shadow trees included.
 */
#include "engine/dom/nodes/node_scope.h"

#include <vector>

#include "base/check/check.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/scope_adopter.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

bool EqualIgnoringAsciiCase(const RefString& a, const RefString& b) {
  return runtime_base::StringSpansEqualIgnoringAsciiCase(RefStringSpan::FromRefString(a),
                                                         RefStringSpan::FromRefString(b));
}

}  // namespace

NodeScope::NodeScope(Node* root, Document* document, NodeScope* parent)
    : root_(root), document_(document), parent_(parent) {}

NodeScope::~NodeScope() = default;

Element* NodeScope::GetElementById(const InternedString& id) const {
  // An empty id finds nothing, and the table is not searched before it has been allocated.
  if (id.string().IsEmpty() || id_map_.table_size() == 0) return nullptr;
  auto* found = id_map_.Find(id.record());
  if (found == nullptr || found->value.empty()) return nullptr;
  return FirstInTreeOrder(found->value);
}

// The list must not be empty. It is in order of registration, which can differ from tree order: an
// element inserted later may stand earlier in the tree. With several entries the tree is walked
// until it meets one of them, so duplicates make a lookup cost a walk.
Element* NodeScope::FirstInTreeOrder(const BufferVector<Element*>& elements) const {
  if (elements.size() == 1) return elements[0];
  // Several elements share the name: the first of them in tree order.
  for (Element* element = TreeTraversal::FirstElementWithin(root_); element != nullptr;
       element = TreeTraversal::NextElementWithin(element, root_)) {
    for (Element* candidate : elements) {
      if (candidate == element) return element;
    }
  }
  // No registered element was met under the root, so the one registered first stands in.
  return elements[0];
}

void NodeScope::AddImageMap(const InternedString& name, Element* map) {
  if (name.IsNull() || name.string().IsEmpty()) return;
  auto [bucket, is_new] = image_maps_.Add(name.record());
  // Registering the same map twice keeps one entry, so a single removal is enough to drop it.
  for (Element* registered : bucket->value) {
    if (registered == map) return;
  }
  bucket->value.Append(map);
}

void NodeScope::RemoveImageMap(const InternedString& name, Element* map) {
  if (name.IsNull() || image_maps_.table_size() == 0) return;
  auto* found = image_maps_.Find(name.record());
  if (found == nullptr) return;
  BufferVector<Element*>& maps = found->value;
  for (uint32_t i = 0; i < maps.size(); ++i) {
    if (maps[i] != map) continue;
    maps.RemoveAt(i);
    break;
  }
  // An emptied bucket is taken out of the table, and `maps` refers into that bucket, so it must
  // not be used after this.
  if (maps.empty()) image_maps_.Remove(found);
}

Element* NodeScope::GetImageMap(const RefString& reference) const {
  if (reference.IsNull() || image_maps_.table_size() == 0) return nullptr;
  // The name is what follows the first '#', or the whole reference without one.
  uint32_t start = 0;
  // For pic.html#m the name is m, for #a#b it is a#b, and for plain m it is m itself. A lone #
  // leaves an empty name, which finds nothing.
  for (uint32_t i = 0; i < reference.Length(); ++i) {
    if (reference[i] != '#') continue;
    start = i + 1;
    break;
  }
  RefString name = reference;
  if (start > 0) {
    StringAccumulator rest;
    for (uint32_t i = start; i < reference.Length(); ++i) rest.AppendUnit16(reference[i]);
    rest.ToString(&name);
    if (name.IsNull()) MakeRefString(&name, "");
  }
  if (name.IsEmpty()) return nullptr;
  auto* found = image_maps_.Find(InternedString(name).record());
  if (found == nullptr || found->value.empty()) return nullptr;
  return FirstInTreeOrder(found->value);
}

// Climbs from a nested shadow tree to its host until the node lies in this scope. Answers null if
// the node found here is not an element, or if the climb leaves the shadow trees without meeting
// this scope.
Element* NodeScope::RetargetIntoScope(Node* node) const {
  while (node != nullptr) {
    if (node->scope() == this) return node->IsElementNode() ? static_cast<Element*>(node) : nullptr;
    NodeScope* scope = node->scope();
    if (scope == nullptr || !scope->root_node()->IsShadowRoot()) return nullptr;
    node = static_cast<ShadowRoot*>(scope->root_node())->host();
  }
  return nullptr;
}

Element* NodeScope::ElementFromPoint(double x, double y) const {
  if (document_ == nullptr) return nullptr;
  constexpr uint32_t kReadOnlyActive = 0x2 | 0x4;
  Node* node =
      DomServices::Current().frame->HitTestDocumentPoint(*document_, x, y, kReadOnlyActive);
  // A hit on the document itself means no element lies under the point.
  if (node == nullptr || node == document_) return nullptr;
  // A pseudo-element or a text node stands for its parent.
  if (node->PseudoElementKind() != 0 || node->IsTextNode()) node = node->ParentOrShadowHostNode();
  return RetargetIntoScope(node);
}

void NodeScope::ElementsFromPoint(double x, double y, std::vector<Element*>* out) const {
  // Cleared before the early returns, so a failed hit test leaves an empty list and not the
  // caller's old entries.
  out->clear();
  if (document_ == nullptr) return;
  // Read-only, active, a list that goes through every box under the point.
  constexpr uint32_t kPenetratingListRequest = 0x2 | 0x4 | 0x800 | 0x1000;
  std::vector<Node*> nodes;
  if (!DomServices::Current().frame->HitTestDocumentPointList(*document_, x, y,
                                                              kPenetratingListRequest, &nodes)) {
    return;
  }
  ElementsFromHitTestResult(nodes, out);
}

// Appends to `out` without clearing it, and keeps the order of the hits.
void NodeScope::ElementsFromHitTestResult(const std::vector<Node*>& nodes,
                                          std::vector<Element*>* out) const {
  for (Node* node : nodes) {
    // A text node stands for the element it sits in.
    if (node != nullptr && node->IsTextNode()) node = node->ParentOrShadowHostNode();
    if (node == nullptr || !node->IsElementNode() || node == document_) continue;
    Element* element = RetargetIntoScope(node);
    // Neighbouring hits inside one host's shadow tree all retarget to that host, which is listed
    // once. Two hits in the tree of h and then one on body give h, body. Repeats that are not
    // adjacent stay.
    if (element == nullptr || (!out->empty() && out->back() == element)) continue;
    out->push_back(element);
  }
  // A document's list ends with its root element even where no hit produced it; a shadow tree's
  // list gets no such addition.
  if (document_ == nullptr || root_ != document_) return;
  Element* root_element = document_->documentElement();
  if (root_element != nullptr && (out->empty() || out->back() != root_element)) {
    out->push_back(root_element);
  }
}

// Climbs like RetargetIntoScope, but answers the outermost host of an author's tree met on the
// way, the element itself included. If there was none, the element comes back unchanged, even when
// it lies in a deeper tree than this scope.
Element* NodeScope::RetargetThroughShadowHosts(Element* element) const {
  Element* remembered = nullptr;
  for (Element* current = element; current != nullptr;) {
    // The element hosts an author's tree when its chain of roots, past legacy ones, reaches an
    // open or closed root.
    for (ShadowRoot* root = current->FirstShadowRoot(); root != nullptr;
         root = root->younger_shadow_root()) {
      if (root->kind() == kShadowRootLegacy) continue;
      if (root->kind() == kShadowRootOpen || root->kind() == kShadowRootClosed)
        remembered = current;
      // The first root that is not legacy settles the question, so the roots after it are not
      // looked at.
      break;
    }
    if (current->scope() == this) return remembered != nullptr ? remembered : element;
    NodeScope* scope = current->scope();
    if (scope == nullptr || !scope->root_node()->IsShadowRoot()) return nullptr;
    current = static_cast<ShadowRoot*>(scope->root_node())->host();
  }
  return nullptr;
}

// Answers a copy in order of registration, so the caller may add or remove ids while going through
// it.
BufferVector<Element*> NodeScope::GetAllElementsById(const InternedString& id) const {
  BufferVector<Element*> result;
  if (id.string().IsEmpty() || id_map_.table_size() == 0) return result;
  if (auto* found = id_map_.Find(id.record())) result = found->value;
  return result;
}

void NodeScope::AddElementById(const InternedString& id, Element* element) {
  if (id.IsNull()) return;
  auto [bucket, is_new] = id_map_.Add(id.record());
  // Unlike image maps, an id takes the same element again, so each call needs its own
  // RemoveElementById.
  bucket->value.Append(element);
  // Observers are told after the map has changed, so a lookup they make already sees the new
  // element.
  if (id_observers_ != nullptr) id_observers_->NotifyObservers(id);
}

// The registry is made on first use; until then adding and removing ids notifies no one.
IdTargetObserverRegistry& NodeScope::EnsureIdTargetObservers() {
  if (id_observers_ == nullptr) id_observers_ = std::make_unique<IdTargetObserverRegistry>();
  return *id_observers_;
}

void NodeScope::RemoveElementById(const InternedString& id, Element* element) {
  if (id.IsNull() || id_map_.table_size() == 0) return;
  auto* found = id_map_.Find(id.record());
  if (found == nullptr) return;
  BufferVector<Element*>& elements = found->value;
  for (uint32_t i = 0; i < elements.size(); ++i) {
    if (elements[i] != element) continue;
    elements.RemoveAt(i);
    // Drops one entry per call, in balance with the one entry each AddElementById appends.
    break;
  }
  // The empty bucket goes before observers are told, so that they find the id gone.
  if (elements.empty()) id_map_.Remove(found);
  if (id_observers_ != nullptr) id_observers_->NotifyObservers(id);
}

// An id match wins over a named anchor. Among anchors the first in tree order is taken, and in
// quirks mode a name like Top also matches top.
Element* NodeScope::FindAnchor(const RefString& name) const {
  if (name.IsEmpty()) return nullptr;
  if (Element* element = GetElementById(InternedString(name))) return element;
  const DomNames& names = GetDomNames();
  bool quirks = document_ != nullptr && document_->InQuirksMode();
  for (Element* anchor = TreeTraversal::FirstElementWithHtmlTagWithin(root_, names.anchor_tag);
       anchor != nullptr;
       anchor = TreeTraversal::NextElementWithHtmlTagWithin(anchor, root_, names.anchor_tag)) {
    RefString anchor_name = anchor->GetStoredAttribute(names.name_attr);
    // A missing name attribute is compared as an empty string, which cannot equal the name since
    // that is not empty here.
    if (anchor_name.IsNull()) MakeRefString(&anchor_name, "");
    if (quirks ? EqualIgnoringAsciiCase(anchor_name, name) : anchor_name == name) return anchor;
  }
  return nullptr;
}

Element* NodeScope::AdjustedFocusedElement() const {
  Element* focused = document_ != nullptr ? document_->focused_element() : nullptr;
  // With no focused element of its own, the document's focus may be in a frame below it: the
  // element owning that frame's way up stands for it.
  if (focused == nullptr && document_ != nullptr && document_->frame() != nullptr) {
    focused = DomServices::Current().frame->FocusedFrameOwnerElement(document_->frame());
  }
  // Up through the hosts of the shadow trees around the focused element, to this scope's tree.
  while (focused != nullptr && focused->scope() != this) {
    NodeScope* scope = focused->scope();
    // The focus lies in a tree that is not nested in this scope, so this scope has no focused
    // element to show.
    if (scope == nullptr || !scope->root_node()->IsShadowRoot()) return nullptr;
    focused = static_cast<ShadowRoot*>(scope->root_node())->host();
  }
  return focused;
}

// Lists both chains from the inside out and strips equal scopes from the outer ends; the last one
// stripped is the innermost they share. For s2, s1, d and s3, s1, d that is s1. Scopes with
// different outermost ancestors share none, and the answer is null.
NodeScope* NodeScope::CommonAncestorScope(NodeScope* a, NodeScope* b) {
  InlineVector<NodeScope*, 16> chain_a;
  InlineVector<NodeScope*, 16> chain_b;
  for (NodeScope* scope = a; scope != nullptr; scope = scope->parent_) chain_a.Append(scope);
  for (NodeScope* scope = b; scope != nullptr; scope = scope->parent_) chain_b.Append(scope);
  NodeScope* common = nullptr;
  while (!chain_a.empty() && !chain_b.empty() && chain_a.back() == chain_b.back()) {
    common = chain_a.back();
    chain_a.RemoveLast();
    chain_b.RemoveLast();
  }
  return common;
}

void NodeScope::TraceScope(GcTracer* tracer) const {
  // For a document's scope the root and the document are the same object, so the document is
  // traced separately just for a shadow root.
  if (root_ != nullptr && root_->IsShadowRoot()) tracer->TraceMember(document_);
  // A scope is reached through its root node, so the parent is traced by way of that node.
  if (parent_ != nullptr) tracer->TraceMember(parent_->root_node());
  for (uint32_t i = 0; i < id_map_.table_size(); ++i) {
    const auto& bucket = id_map_.buckets()[i];
    // The table also has slots without an entry, whose contents must not be read.
    if (!IdMap::IsLive(bucket)) continue;
    for (Element* element : bucket.value) tracer->TraceMember(element);
  }
  for (uint32_t i = 0; i < image_maps_.table_size(); ++i) {
    const auto& bucket = image_maps_.buckets()[i];
    if (!IdMap::IsLive(bucket)) continue;
    for (Element* element : bucket.value) tracer->TraceMember(element);
  }
  TraceDeclaredMember(tracer, radio_button_groups_);
  tracer->TraceMember(selection_);
}

WrappableObject* NodeScope::GetSelection() {
  // A document without a frame answers null, even if a selection was made while it had one.
  if (document_ == nullptr || document_->frame() == nullptr) return nullptr;
  if (selection_ == nullptr) {
    DomEditingHooks* editing = DomServices::Current().editing;
    if (editing == nullptr) return nullptr;
    selection_ = editing->CreateSelection(*this);
    // The scope's members are traced on behalf of its root node, so that node is named as the
    // holder of the new pointer.
    HeapWriteBarrier(root_, selection_);
  }
  return selection_;
}

// Moves the node with its whole subtree. The old scope is read first, since the move overwrites
// the node's own record of it.
void MoveNodeToNodeScope(NodeScope* scope, Node* node) {
  NodeScope* old_scope = node->scope();
  if (old_scope == scope) return;
  // Script must not run while part of the tree is in the new scope and the rest still in the old
  // one.
  ScriptForbiddenSection forbid;
  ScopeAdopter adopter(node, scope, old_scope);
  adopter.MoveTreeToNewScope(node);
  Document* old_document = old_scope != nullptr ? old_scope->document() : nullptr;
  Document* new_document = scope != nullptr ? scope->document() : nullptr;
  // The old document is told once for the whole tree, after the last node has moved, and not at
  // all when the scopes share a document.
  if (old_document != nullptr && old_document != new_document) {
    old_document->DidMoveTreeToNewDocument(node);
  }
}

Node* ParentElementOrShadowRoot(const Node* node) {
  // The root of a scope has no parent within it, so a shadow root answers null here and not its
  // host.
  if (node->scope() != nullptr && node->scope()->root_node() == node) return nullptr;
  Node* parent = node->ParentOrShadowHostNode();
  if (parent == nullptr) return nullptr;
  return parent->IsElementNode() || parent->IsShadowRoot() ? parent : nullptr;
}

// Goes through this scope and the shadow trees nested in it, and marks the elements whose computed
// style uses viewport units. An element without a computed style is passed over.
void NodeScope::MarkViewportUnitStylesDirty() {
  // The shadow trees wait on a list rather than on the stack, however deep they nest.
  std::vector<NodeScope*> scopes = {this};
  while (!scopes.empty()) {
    NodeScope* scope = scopes.back();
    scopes.pop_back();
    Node* root = scope->root_node();
    if (root == nullptr) continue;
    for (Element* element = NextElementInScopeOrder(root, root); element != nullptr;
         element = NextElementInScopeOrder(element, root)) {
      // An element can host several roots, so the older ones are queued too. A shadow root is
      // itself a scope and can go on the list directly.
      for (ShadowRoot* shadow = element->FirstShadowRoot(); shadow != nullptr;
           shadow = shadow->OlderShadowRoot()) {
        scopes.push_back(shadow);
      }
      const runtime_base::ComputedStyle* style = element->CurrentComputedStyle();
      if (style != nullptr && style->UsesViewportUnits()) {
        element->MarkForStyleRecalc(kNodeLocalStyleChange, "viewport units");
      }
    }
  }
}

Element* NextElementInScopeOrder(const Node* node, const Node* root) {
  return TreeTraversal::NextElementWithin(node, root);
}

// ScopeAdopter. -----------------------------------------------------------------------------------

ScopeAdopter::ScopeAdopter(Node* root, NodeScope* new_scope, NodeScope* old_scope)
    : root_(root),
      new_scope_(new_scope),
      old_scope_(old_scope),
      old_document_(old_scope != nullptr ? old_scope->document() : nullptr),
      new_document_(new_scope != nullptr ? new_scope->document() : nullptr) {}

namespace {

// The attribute nodes an element handed out (a copy: moving them changes no list).
std::vector<Attr*> AttributeNodesOf(Node* node) {
  if (!node->IsElementNode()) return {};
  const ElementExtraData* extra = static_cast<Element*>(node)->ElementExtra();
  return extra != nullptr ? extra->attr_nodes() : std::vector<Attr*>();
}

}  // namespace

void ScopeAdopter::MoveTreeToNewScope(Node* root) {
  for (Node* node = root; node != nullptr; node = TreeTraversal::NextWithin(node, root)) {
    // Set before the steps below, so the hooks and list updates they call already find the node in
    // its new scope.
    node->scope_ = new_scope_;
    // A change of document reaches the node's lists through MoveNodeToNewDocument. When just the
    // scope changes, the lists stay registered where they are and drop what they found.
    if (old_document_ != new_document_) {
      MoveNodeToNewDocument(node, old_document_, new_document_);
    } else if (NodeExtraData* extra = node->ExtraData();
               extra != nullptr && extra->node_lists() != nullptr) {
      extra->node_lists()->AdoptScope();
    }
    // The element's attribute nodes move with it, each the root of a tree of its own.
    for (Attr* attr : AttributeNodesOf(node)) MoveTreeToNewScope(attr);
    MoveHostedShadowRoots(node);
  }
}

namespace {

// The shadow roots an element hosts, youngest first (the younger links run from the oldest).
std::vector<ShadowRoot*> HostedShadowRoots(Node* node) {
  std::vector<ShadowRoot*> roots;
  if (!node->IsElementNode()) return roots;
  for (ShadowRoot* root = static_cast<Element*>(node)->FirstShadowRoot(); root != nullptr;
       root = root->younger_shadow_root()) {
    roots.insert(roots.begin(), root);
  }
  return roots;
}

}  // namespace

void ScopeAdopter::MoveHostedShadowRoots(Node* node) {
  for (ShadowRoot* root : HostedShadowRoots(node)) {
    // The nodes inside a hosted tree keep their scope, the shadow root, and it is that scope's
    // parent that changes. The tree is therefore walked just when the document changes as well.
    root->set_parent_scope(new_scope_);
    if (old_document_ != new_document_) MoveShadowTreeToNewDocument(root);
  }
}

void ScopeAdopter::MoveShadowTreeToNewDocument(ShadowRoot* root) {
  // The scopes inside the shadow tree stay; only the document changes.
  for (Node* node = root; node != nullptr; node = TreeTraversal::NextWithin(node, root)) {
    // The walk begins with the shadow root, whose document is switched in this call, so its
    // descendants are handled with their scope already pointing to the new document.
    MoveNodeToNewDocument(node, old_document_, new_document_);
    for (Attr* attr : AttributeNodesOf(node))
      MoveNodeToNewDocument(attr, old_document_, new_document_);
    // The walk does not enter the trees its elements host, so nested ones are taken by recursion.
    for (ShadowRoot* nested : HostedShadowRoots(node)) MoveShadowTreeToNewDocument(nested);
  }
}

// The order matters: lists and registries leave the old document first, then the node hears that
// it will move, and DidMoveToNewDocument comes last, when the iterators and a shadow root's own
// document have been switched.
void ScopeAdopter::MoveNodeToNewDocument(Node* node, Document* old_document,
                                         Document* new_document) {
  // The child-node list is registered with no document; the collections move their
  // registrations.
  if (NodeExtraData* extra = node->ExtraData(); extra != nullptr && extra->node_lists()) {
    extra->node_lists()->AdoptDocument(old_document, new_document);
  }
  node->LeaveOldPageRegistry(old_document, new_document);
  node->WillMoveToNewDocument(old_document, new_document);
  // Iterators rooted here hear of removals in the document the node now belongs to. The
  // adopted reaction is the element's own step.
  if (old_document != nullptr && new_document != nullptr) {
    // Iterators are handed from one document to the other, so this needs both to exist.
    old_document->MoveNodeIteratorsRootedAt(node, new_document);
  }
  // A shadow root is a scope with a document pointer of its own, which must follow the move.
  if (node->IsShadowRoot()) static_cast<ShadowRoot*>(node)->set_document(new_document);
  node->DidMoveToNewDocument(old_document);
}

// The first match in tree order wins, and shadow trees hosted in this scope are not searched. The
// attribute is lowered but the key is not, so callers pass a lower-case key: an accesskey of S
// matches s, while the key S matches nothing.
Element* NodeScope::ElementForAccessKey(const RefString& key) const {
  if (key.IsNull() || key.IsEmpty()) return nullptr;
  static const InternedString* const kAccessKey = new InternedString("accesskey");
  for (Element* element = NextElementInScopeOrder(root_, root_); element != nullptr;
       element = NextElementInScopeOrder(element, root_)) {
    RefString value = element->GetAttributeByName(kAccessKey->string());
    if (value.IsNull() || value.IsEmpty()) continue;
    if (AsciiLowerCase(value) == key) return element;
  }
  return nullptr;
}

}  // namespace engine
