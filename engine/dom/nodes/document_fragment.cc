/*
 * Builds document fragments and shadow roots, and keeps the state that ties a shadow root to the
 * tree around it. A root packs its kind, its registered mark and the validity of its insertion
 * point cache into one word, so changes to one must preserve the other bits. Insertion registers a
 * root with the shadow root around its host, and removal takes that count back. The insertion
 * point list is built on first request and kept until an invalidation drops it.
 */
#include "engine/dom/nodes/document_fragment.h"
#include "engine/bindings/support/wrapper_type_record.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

// The slot table's class is the shadow folder's, which defines its trace.
KILN_DECLARE_DECLARED_MEMBER_TRACE(ShadowSlotTable);

DocumentFragment* DocumentFragment::Create(Document* document) {
  return MakeNode<DocumentFragment>(document);
}

DocumentFragment::DocumentFragment(Document* document, uint32_t flags)
    : ParentNode(ScopeOf(document), flags) {}

RefString DocumentFragment::nodeName() const {
  return InternedString("#document-fragment").string();
}

// A shallow clone is an empty fragment; only a deep one copies the children.
Node* DocumentFragment::Clone(bool deep) {
  DocumentFragment* clone = Create(document());
  if (deep) CloneChildNodes(clone);
  return clone;
}

bool DocumentFragment::ChildTypeAllowed(NodeType type) const { return IsOrdinaryChildType(type); }

ShadowRoot* ShadowRoot::Create(Element* host, int32_t kind) {
  return MakeNode<ShadowRoot>(host, kind);
}

// The kind sits in bits 13 and 14: kind 2 (open) is stored as 0x4000, and kind() shifts it back
// down. The bits above start clear, so a new root is unregistered, has no valid cache and does not
// delegate focus.
ShadowRoot::ShadowRoot(Element* host, int32_t kind)
    : DocumentFragment(host->document(), kShadowRootConstructionFlags),
      NodeScope(this, host->document(), host->scope()),
      kind_word_(static_cast<uint32_t>(kind & 0x3) << 13) {
  // The root belongs to its own scope; its parent field holds the host.
  set_scope(this);
  // The base constructor put the node in the document's scope, which set_scope(this) has just
  // replaced. The host goes in the parent field without the root being linked as its child.
  set_parent_field(host);
  if (host->IsConnected()) SetFlag(kNodeIsConnected);
}

void ShadowRoot::Trace(GcTracer* tracer) const {
  for (Node* node : descendant_insertion_points_) tracer->TraceMember(node);
  tracer->TraceMember(younger_);
  tracer->TraceMember(older_);
  // ShadowSlotTable is only declared here, so its trace is reached through the declared-member
  // helper rather than TraceMember.
  TraceDeclaredMember(tracer, slot_table_);
  tracer->TraceMember(assigned_insertion_point_);
  tracer->TraceMember(style_sheet_list_);
  TraceScope(tracer);
  DocumentFragment::Trace(tracer);
}

void ShadowRoot::set_style_sheet_list(WrappableObject* list) {
  style_sheet_list_ = list;
  // The barrier follows the store to tell the collector about the new reference; the other setters
  // of traced members below do the same.
  HeapWriteBarrier(this, list);
}

void ShadowRoot::set_assigned_insertion_point(Node* point) {
  assigned_insertion_point_ = point;
  HeapWriteBarrier(this, point);
}

void ShadowRoot::SetYoungerShadowRoot(ShadowRoot* root) {
  younger_ = root;
  HeapWriteBarrier(this, root);
}

void ShadowRoot::SetOlderShadowRoot(ShadowRoot* root) {
  older_ = root;
  HeapWriteBarrier(this, root);
}

// The cast relies on the constructor having put an Element in the parent field. Callers here still
// test for null.
Element* ShadowRoot::host() const { return static_cast<Element*>(ParentOrShadowHostNode()); }

Node* ShadowRoot::CloneNode(bool deep, BindingErrorState* errors) {
  errors->ThrowDomException(kNotSupportedErrorCode, "A shadow root cannot be cloned.");
  return nullptr;
}

// Runs the base insertion steps unless both sides are already connected, then registers the root.
// The result is 0 on every path.
int32_t ShadowRoot::InsertedInto(ParentNode* insertion_point) {
  // The constructor already takes a connected host's state; a root that is connected already
  // is not counted again.
  if (!IsConnected() || !insertion_point->IsConnected()) {
    OnInsertedIntoTree(insertion_point);
  } else if (HasFlag(kNodeChildNeedsDistribution) &&
             !insertion_point->HasFlag(kNodeChildNeedsDistribution)) {
    // The skipped base steps would not carry a pending distribution upwards, so the mark is passed
    // on here when the insertion point lacks it.
    insertion_point->MarkAncestorsForDistribution();
  }
  Element* host = this->host();
  if (host != nullptr && host->IsInShadowTree()) SetFlag(kNodeIsInShadowTree);
  if (!insertion_point->IsConnected()) return 0;
  // Only the oldest legacy root of a host registers.
  if (kind() == kShadowRootLegacy && older_ != nullptr) return 0;
  // The bit makes registration happen once: a second insertion without a removal between them must
  // not raise the parent's count again.
  if ((kind_word_ & kRegisteredBit) != 0) return 0;
  if (ShadowRoot* parent_root = host != nullptr ? host->ContainingShadowRoot() : nullptr) {
    KILN_CHECK(parent_root->child_shadow_root_count_ != UINT32_MAX, "shadow root count overflow");
    ++parent_root->child_shadow_root_count_;
    // Set only when a containing root was counted; a host outside any shadow tree leaves its root
    // unregistered.
    kind_word_ |= kRegisteredBit;
  }
  return 0;
}

void ShadowRoot::RemovedFrom(ParentNode* insertion_point) {
  if (insertion_point->IsConnected() && (kind_word_ & kRegisteredBit) != 0) {
    // A host that already left its containing shadow tree no longer reaches it; the root the
    // removal happened in is the one that counted this root.
    ShadowRoot* parent_root = host() != nullptr ? host()->ContainingShadowRoot() : nullptr;
    // With the host already detached its own lookup gives null, so the search starts again from
    // the place of removal.
    if (parent_root == nullptr) parent_root = insertion_point->ContainingShadowRoot();
    if (parent_root != nullptr && parent_root->child_shadow_root_count_ != 0) {
      --parent_root->child_shadow_root_count_;
    }
    // Cleared even if no containing root was found, so that a later insertion can register the
    // root anew.
    kind_word_ &= ~kRegisteredBit;
  }
  Node::RemovedFrom(insertion_point);
}

// Counts by local name. An element with another name changes neither count, but the cached list is
// still dropped.
void ShadowRoot::DidAddInsertionPoint(Element* element) {
  const RefString name = element->localName().string();
  if (name.EqualsCString("shadow")) {
    ++shadow_insertion_point_count_;
  } else if (name.EqualsCString("content")) {
    ++content_insertion_point_count_;
  }
  InvalidateDescendantInsertionPoints();
}

void ShadowRoot::InvalidateDescendantInsertionPoints() {
  kind_word_ &= ~kInsertionPointsValidBit;
  // Swapping with a temporary releases the vector's storage as well, which clear() would not
  // promise.
  std::vector<Node*>().swap(descendant_insertion_points_);
}

// The reference returned may be to the cache itself, so its contents change with the next
// invalidation; a caller that alters insertion points while iterating needs a copy.
const std::vector<Node*>& ShadowRoot::DescendantInsertionPoints() {
  static const std::vector<Node*> empty;
  if ((kind_word_ & kInsertionPointsValidBit) != 0) return descendant_insertion_points_;
  kind_word_ |= kInsertionPointsValidBit;
  // With both counts at zero the tree walk is skipped. The valid bit is already set, and later
  // calls return the member list, which is still empty.
  if (shadow_insertion_point_count_ == 0 && content_insertion_point_count_ == 0) return empty;
  std::vector<Node*> found;
  for (Node* node = TreeTraversal::NextWithin(this, this); node != nullptr;
       node = TreeTraversal::NextWithin(node, this)) {
    // Membership goes by the node flag, not by the names that DidAddInsertionPoint counts.
    if (node->HasFlag(kNodeIsInsertionPoint)) found.push_back(node);
  }
  descendant_insertion_points_.swap(found);
  return descendant_insertion_points_;
}

// The wrapper type records of the classes defined here; their bindings fill in the operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord DocumentFragment::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,  nullptr, nullptr, nullptr, nullptr, "DocumentFragment",
    kWrapperClassIdNode << 1};
constinit WrapperTypeRecord ShadowRoot::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,  nullptr, nullptr, nullptr, nullptr, "ShadowRoot",
    kWrapperClassIdNode << 1};

}  // namespace engine
