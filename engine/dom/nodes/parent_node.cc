// The child-list operations of ParentNode: the DOM Standard's checks, then linking or unlinking
// with the notifications in their fixed order (see node.h and the comments of each step).

#include <algorithm>
#include <vector>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/events/mutation_event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/child_list_change_collector.h"
#include "engine/dom/nodes/child_removal_tracker.h"
#include "engine/dom/nodes/connected_subframe_counts.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/frame_owner_collection.h"
#include "engine/dom/nodes/mutation_observer_hooks.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/subframe_disconnection.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/string_concatenation.h"

namespace engine {

namespace {

// The nodes of one insertion and the post-insertion targets. Note: the spill buffer is not
// traced; the nodes it names are reachable from the tree or the caller's stack, and the heap
// never collects while engine pointers are on the stack.
using NodeVector = InlineVector<Node*, 11>;

ChildRemovalTracker* g_removal_tracker_top = nullptr;

// The oldest shadow root of a host element, else null.
ShadowRoot* FirstShadowRootOfNode(Node* node) {
  // Optimization: only an element with extra data can host shadow trees; most nodes have none.
  return node->IsElementNode() && node->ExtraData() != nullptr
             ? static_cast<Element*>(node)->FirstShadowRoot()
             : nullptr;
}

void ReportNotFound(BindingErrorState* errors, const char* message) {
  errors->ThrowDomException(kNotFoundErrorCode, message);
}

void ReportHierarchy(BindingErrorState* errors, const char* message) {
  errors->ThrowDomException(kHierarchyRequestErrorCode, message);
}

// Legacy mutation events. -------------------------------------------------------------------------

// The events of one child: the bubbling event with the parent as related node, then the
// document event at the child and each of its descendants.
void DispatchChildMutationEvents(Node* child, Document* document, uint16_t parent_listener,
                                 LegacyMutationEventType parent_event, uint16_t document_listener,
                                 LegacyMutationEventType document_event) {
  if (ParentNode* parent = child->parentNode();
      parent != nullptr && document->HasListenerType(parent_listener)) {
    child->DispatchScopedEvent(MutationEvent::Create(parent_event, parent));
  }
  if (!child->IsConnected() || !document->HasListenerType(document_listener)) return;
  // The nodes are taken first: listeners may change the subtree while the events go out.
  NodeVector nodes;
  for (Node* node = child; node != nullptr; node = TreeTraversal::NextWithin(node, child)) {
    nodes.Append(node);
  }
  for (Node* node : nodes)
    node->DispatchScopedEvent(MutationEvent::Create(document_event, nullptr));
}

void DispatchChildInsertionEvents(Node* child) {
  Document* document = child->document();
  if (child->IsInShadowTree() || document == nullptr || MutationNoticesWithheld::Active()) return;
  DispatchChildMutationEvents(child, document, kNodeInsertedListener, kDomNodeInsertedEvent,
                              kNodeInsertedIntoDocumentListener, kDomNodeInsertedIntoDocumentEvent);
}

void DispatchChildRemovalEvents(Node* child) {
  DomServices::Current().probes->WillRemoveNode(child);
  Document* document = child->document();
  if (child->IsInShadowTree() || document == nullptr || MutationNoticesWithheld::Active()) return;
  ChildRemovalTracker tracker(child);
  DispatchChildMutationEvents(child, document, kNodeRemovedListener, kDomNodeRemovedEvent,
                              kNodeRemovedFromDocumentListener, kDomNodeRemovedFromDocumentEvent);
}

void DispatchSubtreeModifiedEvent(Node* node) {
  if (node->IsInShadowTree() || MutationNoticesWithheld::Active()) return;
  Document* document = node->document();
  if (document == nullptr || !document->HasListenerType(kSubtreeModifiedListener)) return;
  node->DispatchScopedEvent(MutationEvent::Create(kDomSubtreeModifiedEvent, nullptr));
}

// The node names the type check's message shows.
RefString NodeNameText(const Node* node) { return node->nodeName(); }

// The children-changed record of one inserted or removed node.
ChildrenChangeRecord ChangeRecord(bool inserted, Node* node, Node* before, Node* after,
                                  ChildrenChangeRecord::Source source) {
  ChildrenChangeRecord record;
  if (inserted) {
    record.type = node->IsElementNode() ? ChildrenChangeRecord::kElementInserted
                                        : ChildrenChangeRecord::kNonElementInserted;
  } else {
    record.type = node->IsElementNode() ? ChildrenChangeRecord::kElementRemoved
                                        : ChildrenChangeRecord::kNonElementRemoved;
  }
  record.changed_node = node;
  record.sibling_before = before;
  record.sibling_after = after;
  record.source = source;
  return record;
}

// The removal's layout detachment context: no reattach, invalidation cleared.
LayoutAttachContext RemovalContext() {
  LayoutAttachContext context;
  context.clear_invalidation = true;
  return context;
}

}  // namespace

// ChildRemovalTracker. ----------------------------------------------------------------------------

ChildRemovalTracker::ChildRemovalTracker(Node* node)
    : node_(node), previous_(g_removal_tracker_top) {
  g_removal_tracker_top = this;
}

ChildRemovalTracker::~ChildRemovalTracker() { g_removal_tracker_top = previous_; }

bool ChildRemovalTracker::IsBeingRemoved(const Node* node) {
  for (ChildRemovalTracker* entry = g_removal_tracker_top; entry != nullptr;
       entry = entry->previous_) {
    if (entry->node_->IsShadowIncludingInclusiveAncestorOf(node)) return true;
  }
  return false;
}

// Validity. ---------------------------------------------------------------------------------------

bool ParentNode::ContainsConsideringHostElements(const Node* new_child) const {
  // FIXME: a document holding another document's template contents walks from a template's
  // content fragment to its template element once templates exist.
  if (IsInShadowTree()) return ContainsIncludingHostElements(new_child);
  return new_child == this || IsDescendantOf(new_child);
}

bool ParentNode::CheckAcceptChild(Node* new_child, Node* next, Node* old_child,
                                  BindingErrorState* errors) const {
  if (new_child == nullptr) {
    ReportNotFound(errors, "The node to insert is null.");
    return false;
  }
  // Elements and text into an element: only the ancestor relation can fail.
  if (new_child->HasFlag(kNodeIsText | kNodeIsElement) && IsElementNode()) {
    if (ContainsConsideringHostElements(new_child)) {
      ReportHierarchy(errors,
                      "The node to insert is an ancestor of the parent, or the parent itself.");
      return false;
    }
    return true;
  }
  if (new_child->PseudoElementKind() != 0) {
    ReportHierarchy(errors, "The node to insert is a pseudo-element.");
    return false;
  }
  return EnsurePreInsertionValidity(new_child, next, old_child, errors);
}

bool ParentNode::IsChildTypeAllowed(const Node* child) const {
  if (!child->IsDocumentFragment()) return ChildTypeAllowed(child->nodeType());
  for (Node* node = child->firstChild(); node != nullptr; node = node->nextSibling()) {
    if (!ChildTypeAllowed(node->nodeType())) return false;
  }
  return true;
}

bool ParentNode::EnsurePreInsertionValidity(Node* new_child, Node* next, Node* old_child,
                                            BindingErrorState* errors) const {
  if (IsDocumentNode()) {
    return static_cast<const Document*>(this)->CanAcceptChild(new_child, next, old_child, errors);
  }
  // A parentless node other than a document cannot be an ancestor of a connected parent, and a
  // node without children or shadow roots is an ancestor of none (a copy being built, say).
  auto* container = new_child->IsContainerNode() ? static_cast<ParentNode*>(new_child) : nullptr;
  bool may_hold_parent =
      container != nullptr &&
      (new_child == this || container->first_child() != nullptr ||
       (new_child->IsElementNode() && static_cast<Element*>(new_child)->Shadow() != nullptr));
  if (may_hold_parent &&
      (new_child->IsDocumentNode() ||
       (!new_child->IsShadowRoot() && new_child->ParentOrShadowHostNode() != nullptr) ||
       !IsConnected())) {
    if (ContainsIncludingHostElements(new_child)) {
      ReportHierarchy(errors,
                      "The node to insert is an ancestor of the parent, or the parent itself.");
      return false;
    }
  }
  if (!IsChildTypeAllowed(new_child)) {
    RefString message;
    MakeConcatenatedString(CStringPart{"A node named '"} + NodeNameText(this) +
                               "' cannot hold a node named '" + NodeNameText(new_child) + "'.",
                           &message);
    errors->ThrowDomException(kHierarchyRequestErrorCode, message);
    return false;
  }
  return true;
}

// Collecting the nodes. ---------------------------------------------------------------------------

template <typename Vector>
bool ParentNode::CollectChildrenAndRemoveFromOldParent(Node* new_child, Vector* nodes,
                                                       BindingErrorState* errors) {
  if (new_child->IsDocumentFragment()) {
    for (Node* child = new_child->firstChild(); child != nullptr; child = child->nextSibling()) {
      nodes->Append(child);
    }
    static_cast<ParentNode*>(new_child)->RemoveChildren(0);
    return true;
  }
  nodes->Append(new_child);
  if (ParentNode* old_parent = new_child->parentNode()) old_parent->RemoveChild(new_child, errors);
  return !errors->HadError();
}

template <typename Vector>
bool ParentNode::CollectAndCheckNewChildren(Node* next, Node* old_child, Node* new_child,
                                            Vector* nodes, BindingErrorState* errors) {
  CollectChildrenAndRemoveFromOldParent(new_child, nodes, errors);
  if (errors->HadError() || nodes->empty()) return false;
  for (Node* node : *nodes) {
    // Events of the removals may have given the node a parent again.
    if (node->parentNode() != nullptr) return false;
    if (!EnsurePreInsertionValidity(node, next, old_child, errors)) return false;
  }
  if (next != nullptr && next->parentNode() != this) {
    ReportNotFound(errors,
                   "The node before which the new node is to be inserted is not a child "
                   "of this node.");
    return false;
  }
  return true;
}

// insertBefore, appendChild, replaceChild. --------------------------------------------------------

Node* ParentNode::InsertBefore(Node* new_child, Node* reference_child, BindingErrorState* errors) {
  if (reference_child == nullptr) return AppendChild(new_child, errors);
  if (reference_child->parentNode() != this) {
    ReportNotFound(errors,
                   "The node before which the new node is to be inserted is not a child "
                   "of this node.");
    return nullptr;
  }
  if (reference_child == new_child) {
    reference_child = new_child->nextSibling();
    if (reference_child == nullptr) return AppendChild(new_child, errors);
  }
  if (!CheckAcceptChild(new_child, reference_child, nullptr, errors)) return new_child;
  NodeVector nodes;
  if (CollectAndCheckNewChildren(reference_child, nullptr, new_child, &nodes, errors)) {
    ChildListScope scope(this);
    InsertNodes(nodes, reference_child);
  }
  return new_child;
}

Node* ParentNode::AppendChild(Node* new_child, BindingErrorState* errors) {
  if (!CheckAcceptChild(new_child, nullptr, nullptr, errors)) return new_child;
  NodeVector nodes;
  CollectChildrenAndRemoveFromOldParent(new_child, &nodes, errors);
  if (errors->HadError() || nodes.empty()) return new_child;
  for (Node* node : nodes) {
    if (node->parentNode() != nullptr) return new_child;
    if (!EnsurePreInsertionValidity(node, nullptr, nullptr, errors)) return new_child;
  }
  // Note: a node that already is the last child was removed above and is appended again, with
  // every notification of both.
  ChildListScope scope(this);
  InsertNodes(nodes, nullptr);
  return new_child;
}

Node* ParentNode::ReplaceChild(Node* new_child, Node* old_child, BindingErrorState* errors) {
  if (old_child == nullptr) {
    ReportNotFound(errors, "The node to replace is null.");
    return nullptr;
  }
  if (!CheckAcceptChild(new_child, nullptr, old_child, errors)) return old_child;
  if (old_child->parentNode() != this) {
    ReportNotFound(errors, "The node to replace is not a child of the parent.");
    return nullptr;
  }
  ChildListScope scope(this);
  Node* reference = old_child->nextSibling();
  if (reference == new_child) reference = new_child->nextSibling();
  RemoveChild(old_child, errors);
  if (errors->HadError()) return nullptr;
  // Note: the old child is gone now, so the checks that follow are those of an insertion before
  // the reference; events of the removal may have changed the tree meanwhile.
  NodeVector nodes;
  if (CheckAcceptChild(new_child, reference, nullptr, errors) &&
      CollectAndCheckNewChildren(reference, nullptr, new_child, &nodes, errors)) {
    InsertNodes(nodes, reference);
  }
  return old_child;
}

// Linking. ----------------------------------------------------------------------------------------

namespace {

// The frames of a subtree count in every node above it: they join `parent`'s chain when `child` is
// linked in (sign 1) and leave it when the child is unlinked (sign -1); the child keeps its own.
void CarryConnectedSubframes(Node* parent, Node* child, int32_t sign) {
  if (int32_t carried = ConnectedSubframeCount(child); carried != 0) {
    (void)ChangeConnectedSubframeCounts(parent, sign * carried);
  }
}

}  // namespace

void ParentNode::InsertBeforeCommon(Node* reference, Node* new_child) {
  Node* previous = reference->previous_;
  new_child->previous_ = previous;
  HeapWriteBarrier(new_child, previous);
  if (previous != nullptr) {
    previous->next_ = new_child;
    HeapWriteBarrier(previous, new_child);
  } else {
    first_child_ = new_child;
    HeapWriteBarrier(this, new_child);
  }
  new_child->next_ = reference;
  HeapWriteBarrier(new_child, reference);
  reference->previous_ = new_child;
  HeapWriteBarrier(reference, new_child);
  new_child->set_parent_field(this);
  CarryConnectedSubframes(this, new_child, 1);
}

void ParentNode::AppendChildCommon(Node* new_child) {
  Node* previous = last_child_;
  new_child->previous_ = previous;
  HeapWriteBarrier(new_child, previous);
  if (previous != nullptr) {
    previous->next_ = new_child;
    HeapWriteBarrier(previous, new_child);
  } else {
    first_child_ = new_child;
  }
  last_child_ = new_child;
  HeapWriteBarrier(this, new_child);
  new_child->set_parent_field(this);
  CarryConnectedSubframes(this, new_child, 1);
}

template <typename Vector>
void ParentNode::NotifyNodeInsertedInternal(Node* root, Vector* targets) {
  ScriptForbiddenSection forbid;
  bool notify_leaves = IsConnected() || IsInShadowTree();
  for (Node* node = root; node != nullptr; node = TreeTraversal::NextWithin(node, root)) {
    // Leaves of detached, unshadowed trees have nothing to learn.
    if (!notify_leaves && !node->IsContainerNode()) continue;
    if (node->InsertedInto(this) == 1) targets->Append(node);
    // A host's shadow trees follow it, oldest root first, each with its whole subtree.
    for (ShadowRoot* shadow_root = FirstShadowRootOfNode(node); shadow_root != nullptr;
         shadow_root = shadow_root->younger_shadow_root()) {
      NotifyNodeInsertedInternal(shadow_root, targets);
    }
  }
}

template <typename Vector>
void ParentNode::InsertNodes(const Vector& nodes, Node* reference) {
  DomServices& services = DomServices::Current();
  services.probes->WillInsertChildren(this, nodes.data(), nodes.size(), reference);
  NodeVector targets;
  {
    ScriptForbiddenSection forbid;
    for (Node* node : nodes) {
      // Adoption into this node's scope (and document).
      if (node->scope() != scope()) MoveNodeToNodeScope(scope(), node);
      if (reference != nullptr) {
        InsertBeforeCommon(reference, node);
      } else {
        AppendChildCommon(node);
      }
      {
        ChildListScope scope(this);
        if (ChildListChangeCollector* collector = scope.observed()) collector->ChildAdded(node);
      }
      // Slot-based shadow trees hear of a node that may now show at a slot.
      if (Document* document = this->document();
          document != nullptr && document->shadow_cascade_order() == 2) {
        node->CheckSlotChange(0);
      }
      services.probes->DidInsertNode(node);
      NotifyNodeInsertedInternal(node, &targets);
    }
  }
  Node* before = nodes[0]->previousSibling();
  for (Node* node : nodes) {
    ChildrenChanged(ChangeRecord(true, node, before, reference, ChildrenChangeRecord::kFromScript));
  }
  for (Node* target : targets) {
    if (target->IsConnected()) target->DidNotifySubtreeInsertions();
  }
  for (Node* node : nodes) {
    if (node->parentNode() == this) DispatchChildInsertionEvents(node);
  }
  DispatchSubtreeModifiedEvent(this);
}

// Removal. ----------------------------------------------------------------------------------------

Node* ParentNode::RemoveChild(Node* old_child, BindingErrorState* errors) {
  if (old_child == nullptr || old_child->parentNode() != this ||
      old_child->PseudoElementKind() != 0) {
    ReportNotFound(errors, "The node to remove is not a child of the parent.");
    return nullptr;
  }
  if (Document* document = this->document()) {
    document->RemoveFocusedElementOfSubtree(old_child, false);
  }
  if (old_child->parentNode() != this) {
    ReportNotFound(errors,
                   "The node to be removed is no longer a child of this node. Perhaps it "
                   "was moved in a 'blur' event handler?");
    return nullptr;
  }
  WillRemoveChild(old_child);
  if (old_child->parentNode() != this) {
    ReportNotFound(errors,
                   "The node to be removed is no longer a child of this node. Perhaps it "
                   "was moved in response to a mutation?");
    return nullptr;
  }
  {
    ViewUpdateSuspendScope suspend;
    Node* previous = old_child->previousSibling();
    Node* next = old_child->nextSibling();
    RemoveBetween(previous, next, old_child);
    NotifyNodeRemoved(old_child);
    ChildrenChanged(
        ChangeRecord(false, old_child, previous, next, ChildrenChangeRecord::kFromScript));
  }
  DispatchSubtreeModifiedEvent(this);
  return old_child;
}

void ParentNode::WillRemoveChild(Node* child) {
  {
    ChildListScope scope(this);
    if (ChildListChangeCollector* collector = scope.observed()) collector->WillRemoveChild(child);
  }
  // The subtree registrations above keep observing the child through transient ones.
  child->NotifyMutationObserversNodeWillDetach();
  DispatchChildRemovalEvents(child);
  // The frames below the child go before it does (their documents unload while it is still in
  // the tree); its connected-subframe count says at once whether there are any.
  if (ConnectedSubframeCount(child) != 0) {
    FrameOwnerCollection owners(child);
    owners.Collect(child);
    owners.DisconnectAll();
  }
  Document* document = this->document();
  if (document != nullptr && child->document() == document) {
    ScriptForbiddenSection forbid;
    document->NodeWillBeRemoved(child);
  }
}

template <typename Vector>
void ParentNode::WillRemoveChildren(Vector* children) {
  for (Node* child = first_child_; child != nullptr; child = child->nextSibling()) {
    children->Append(child);
  }
  ChildListScope scope(this);
  for (Node* child : *children) {
    if (ChildListChangeCollector* collector = scope.observed()) collector->WillRemoveChild(child);
    child->NotifyMutationObserversNodeWillDetach();
    DispatchChildRemovalEvents(child);
  }
  // The frames below the children go before they do; this node keeps its own frame. Note: the
  // removal events may have changed the children, so the ones there now are walked.
  if (ConnectedSubframeCount(this) == 0) return;
  FrameOwnerCollection owners(this);
  for (Node* child = first_child_; child != nullptr; child = child->nextSibling()) {
    owners.Collect(child);
  }
  owners.DisconnectAll();
}

void ParentNode::RemoveBetween(Node* previous, Node* next, Node* child) {
  if (child->StyleChangeType() != kNodeReattachStyleChange) {
    child->DetachLayoutTree(RemovalContext());
  }
  if (next != nullptr) {
    next->previous_ = previous;
    HeapWriteBarrier(next, previous);
  } else {
    last_child_ = previous;
    HeapWriteBarrier(this, previous);
  }
  if (previous != nullptr) {
    previous->next_ = next;
    HeapWriteBarrier(previous, next);
  } else {
    first_child_ = next;
    HeapWriteBarrier(this, next);
  }
  CarryConnectedSubframes(this, child, -1);
  child->previous_ = nullptr;
  child->next_ = nullptr;
  child->parent_ = nullptr;
  if (Document* document = this->document()) MoveNodeToNodeScope(ScopeOf(document), child);
}

void ParentNode::NotifyNodeRemoved(Node* root) {
  ScriptForbiddenSection forbid;
  for (Node* node = root; node != nullptr; node = TreeTraversal::NextWithin(node, root)) {
    if (!node->IsContainerNode() && !node->IsInTreeScope()) continue;
    node->RemovedFrom(this);
    for (ShadowRoot* shadow_root = FirstShadowRootOfNode(node); shadow_root != nullptr;
         shadow_root = shadow_root->younger_shadow_root()) {
      NotifyNodeRemoved(shadow_root);
    }
  }
}

void ParentNode::RemoveChildren(int32_t flag) {
  if (first_child_ == nullptr) return;
  NodeVector children;
  WillRemoveChildren(&children);
  Document* document = this->document();
  {
    // Moving focus away and telling the document may run script: no frame is made under this
    // node meanwhile, since its children's frames were disconnected already.
    SubframeDisconnectScope no_new_frames(this);
    if (document != nullptr && document->focused_element() != nullptr && IsConnected()) {
      document->RemoveFocusedElementOfSubtree(this, /*among_children_only=*/true);
    }
    if (document != nullptr) document->NodeChildrenWillBeRemoved(this);
  }
  {
    ViewUpdateSuspendScope suspend;
    {
      ScriptForbiddenSection forbid;
      while (Node* child = first_child_) {
        if (child->StyleChangeType() != kNodeReattachStyleChange) {
          child->DetachLayoutTree(RemovalContext());
        }
        first_child_ = child->next_;
        if (first_child_ != nullptr) {
          first_child_->previous_ = nullptr;
        } else {
          last_child_ = nullptr;
        }
        CarryConnectedSubframes(this, child, -1);
        child->next_ = nullptr;
        child->parent_ = nullptr;
        if (document != nullptr) MoveNodeToNodeScope(ScopeOf(document), child);
        NotifyNodeRemoved(child);
      }
    }
    ChildrenChangeRecord all;
    ChildrenChanged(all);
  }
  if (flag == 0) DispatchSubtreeModifiedEvent(this);
}

// Children changed. -------------------------------------------------------------------------------

namespace {

// The restyle a change of `parent`'s children leaves besides the inserted nodes' and the
// siblings': the parent's subtree when a rule matched it by being empty, else the subtree of the
// nearest ancestor that draws a first letter from the text below it.
void RestyleForChangedChildren(ParentNode& parent) {
  if (!parent.IsConnected()) return;
  if (NodeExtraData* extra = parent.ExtraData();
      parent.IsElementNode() && extra != nullptr && extra->HasFlag(kExtraStyleAffectedByEmpty)) {
    // Rules that name the element as empty may style its descendants too.
    parent.MarkForStyleRecalc(kNodeSubtreeStyleChange, "emptiness changed");
    return;
  }
  DomStyleHooks* style = nullptr;
  for (Node* node = &parent; node != nullptr && node->IsElementNode(); node = node->parentNode()) {
    ComputedStyle* own = static_cast<Element*>(node)->CurrentComputedStyle();
    // An element without a style yet is styled whole at the next update, and its own insertion
    // already told the ancestors above it; so the walk ends there, and a deep chain built one
    // element at a time costs one step per element.
    if (own == nullptr) return;
    if (style == nullptr) style = DomServices::Current().style;
    if (style->StyleHasFirstLetter(own)) {
      node->MarkForStyleRecalc(kNodeSubtreeStyleChange, "first letter source changed");
      return;
    }
  }
}

}  // namespace

void ParentNode::ChildrenChanged(const ChildrenChangeRecord& change) {
  Document* document = this->document();
  if (document != nullptr) {
    document->IncrementTreeVersion();
    document->tree_change_notifier().NotifyChildrenChanged(this);
  } else {
    ++TreeVersionCounter();
  }
  if (NodeExtraData* extra = ExtraData(); extra != nullptr && extra->node_lists() != nullptr) {
    extra->node_lists()->ChildrenChanged();
  }
  if (document != nullptr && document->HasLiveListsOfType(-1)) {
    document->InvalidateNodeListCaches(nullptr);
    for (Node* node = this; node != nullptr; node = node->parentNode()) {
      if (NodeExtraData* extra = node->ExtraData(); extra != nullptr && extra->node_lists()) {
        extra->node_lists()->InvalidateCaches(nullptr);
      }
    }
  }
  // A host's children are what its insertion points show.
  if (IsElementNode() && ExtraData() != nullptr &&
      static_cast<Element*>(this)->Shadow() != nullptr) {
    static_cast<Element*>(this)->HostChildrenChanged();
  }
  if (change.IsInsertion() && !HasFlag(kNodeChildNeedsStyleRecalc)) {
    SetFlag(kNodeChildNeedsStyleRecalc);
    MarkAncestorsChildNeedsStyleRecalc();
  }
  // An element in or out changes the positions its siblings' rules may depend on.
  if (change.type == ChildrenChangeRecord::kElementInserted ||
      change.type == ChildrenChangeRecord::kElementRemoved) {
    CheckForSiblingStyleChanges(change.IsInsertion() ? 1 : 2,
                                static_cast<Element*>(change.changed_node), change.sibling_before,
                                change.sibling_after);
  }
  // The inserted nodes carry their own restyle mark and the siblings whose positional rules
  // change were found above; what is left is this node's own style, when a rule matched it by
  // being empty, and the first letter an ancestor draws from the first text below it.
  RestyleForChangedChildren(*this);
}

// Parser variants. --------------------------------------------------------------------------------

bool ParentNode::CheckParserAcceptChild(Node* new_child) const {
  if (!IsDocumentNode()) return true;
  BindingErrorState silent;
  return static_cast<const Document*>(this)->CanAcceptChild(new_child, nullptr, nullptr, &silent);
}

void ParentNode::NotifyNodeInserted(Node* root) {
  DomServices& services = DomServices::Current();
  if (Document* document = this->document();
      document != nullptr && document->shadow_cascade_order() == 2) {
    root->CheckSlotChange(0);
  }
  services.probes->DidInsertNode(root);
  // The parser mostly inserts a node it has just made: a leaf, or an element with no children
  // and no shadow tree yet. Such a node is told alone, without walking a subtree or gathering
  // the nodes to tell again afterwards.
  if (!root->IsContainerNode() || (static_cast<ParentNode*>(root)->first_child() == nullptr &&
                                   FirstShadowRootOfNode(root) == nullptr)) {
    bool notify_again = false;
    if (root->IsContainerNode() || IsConnected() || IsInShadowTree()) {
      ScriptForbiddenSection forbid;
      notify_again = root->InsertedInto(this) == 1;
    }
    ChildrenChanged(ChangeRecord(true, root, root->previousSibling(), root->nextSibling(),
                                 ChildrenChangeRecord::kFromParser));
    if (notify_again && root->IsConnected()) root->DidNotifySubtreeInsertions();
    return;
  }
  NodeVector targets;
  NotifyNodeInsertedInternal(root, &targets);
  ChildrenChanged(ChangeRecord(true, root, root->previousSibling(), root->nextSibling(),
                               ChildrenChangeRecord::kFromParser));
  for (Node* target : targets) {
    if (target->IsConnected()) target->DidNotifySubtreeInsertions();
  }
}

void ParentNode::ParserAppendChild(Node* new_child) {
  // Only a document refuses children here: an element's parse skips the call.
  if (IsDocumentNode() && !CheckParserAcceptChild(new_child)) return;
  while (ParentNode* old_parent = new_child->parentNode()) old_parent->ParserRemoveChild(new_child);
  // FIXME: a node of another document is adopted through the document's importNode rules once
  // document factories exist; the scope move below moves it meanwhile.
  {
    ScriptForbiddenSection forbid;
    if (new_child->scope() != scope()) MoveNodeToNodeScope(scope(), new_child);
    AppendChildCommon(new_child);
    ChildListScope list_scope(this);
    if (ChildListChangeCollector* collector = list_scope.observed()) {
      collector->ChildAdded(new_child);
    }
  }
  NotifyNodeInserted(new_child);
}

void ParentNode::ParserInsertBefore(Node* new_child, Node* next_child) {
  if (next_child->previousSibling() == new_child || next_child == new_child) return;
  if (IsDocumentNode() && !CheckParserAcceptChild(new_child)) return;
  while (ParentNode* old_parent = new_child->parentNode()) old_parent->ParserRemoveChild(new_child);
  if (next_child->parentNode() != this) return;
  {
    ScriptForbiddenSection forbid;
    if (new_child->scope() != scope()) MoveNodeToNodeScope(scope(), new_child);
    InsertBeforeCommon(next_child, new_child);
    ChildListScope list_scope(this);
    if (ChildListChangeCollector* collector = list_scope.observed()) {
      collector->ChildAdded(new_child);
    }
  }
  NotifyNodeInserted(new_child);
}

void ParentNode::ParserRemoveChild(Node* old_child) {
  if (old_child->parentNode() != this) return;
  // A node the parser moves (misnested markup) lets go of its frames like one a script removes.
  if (ConnectedSubframeCount(old_child) != 0) {
    FrameOwnerCollection owners(old_child);
    owners.Collect(old_child);
    owners.DisconnectAll();
    if (old_child->parentNode() != this) return;
  }
  {
    ChildListScope scope(this);
    if (ChildListChangeCollector* collector = scope.observed())
      collector->WillRemoveChild(old_child);
  }
  ViewUpdateSuspendScope suspend;
  Node* previous = old_child->previousSibling();
  Node* next = old_child->nextSibling();
  RemoveBetween(previous, next, old_child);
  NotifyNodeRemoved(old_child);
  ChildrenChanged(
      ChangeRecord(false, old_child, previous, next, ChildrenChangeRecord::kFromParser));
}

void ParentNode::ParserTakeAllChildrenFrom(ParentNode* other) {
  while (Node* child = other->first_child()) {
    other->ParserRemoveChild(child);
    ParserAppendChild(child);
  }
}

void ParentNode::CloneChildNodes(ParentNode* target) {
  // Each node is copied alone and appended to its parent's copy, in tree order, with a stack of
  // pending nodes in place of native recursion so that a tree of any depth can be cloned.
  struct Pending {
    Node* source;
    ParentNode* target;
  };
  std::vector<Pending> pending;
  auto push_children = [&pending](ParentNode* source, ParentNode* copy) {
    size_t first = pending.size();
    for (Node* child = source->first_child(); child != nullptr; child = child->nextSibling()) {
      pending.push_back({child, copy});
    }
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  };
  push_children(this, target);
  while (!pending.empty()) {
    Pending next = pending.back();
    pending.pop_back();
    Node* clone = next.source->Clone(/*deep=*/false);
    BindingErrorState silent;
    if (clone != nullptr) next.target->AppendChild(clone, &silent);
    if (clone == nullptr || silent.HadError()) {
      // A child that cannot be copied ends its parent's copy there: its later siblings, which
      // lie on top of the stack, are dropped.
      while (!pending.empty() && pending.back().target == next.target) pending.pop_back();
      continue;
    }
    if (next.source->IsContainerNode() && clone->IsContainerNode()) {
      push_children(static_cast<ParentNode*>(next.source), static_cast<ParentNode*>(clone));
    }
    // A template below the root takes copies of its contents too, on the same stack (pushed
    // after its children, so copied first: the order of the copies does not matter).
    if (next.source->IsElementNode() && clone->IsElementNode()) {
      DocumentFragment* content = static_cast<Element*>(next.source)->TemplateContentIfMade();
      if (content != nullptr) {
        DocumentFragment* copy = static_cast<Element*>(clone)->EnsureTemplateContent();
        if (copy != nullptr) push_children(content, copy);
      }
    }
  }
}

}  // namespace engine
