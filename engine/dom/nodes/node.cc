/*
 * Holds the behaviour that tree nodes share: lifetime and tracing, ancestor walks, layout
 * attachment, bookkeeping on insertion and removal, and marks that ask for later style work. A
 * node's data_ field points to a layout record or, once kNodeHasExtraData is set, to an extra-data
 * object that has taken that record over, so the flag decides every cast. Layout walks use an
 * explicit stack of steps instead of recursion. Marks climb the parent links and stop at the first
 * marked node, which relies on everything above it being marked already.
 */
#include "engine/dom/nodes/node.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/nodes/accessible_element_properties.h"

#include <memory>
#include <optional>
#include <string>

#include "base/check/check.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/traced_value.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/child_node_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/dom_string_map.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_animation_record.h"
#include "engine/dom/nodes/named_node_map.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/trace/instance_counters.h"

namespace engine {
namespace internal {
uint64_t g_tree_version = 0;
}  // namespace internal

namespace {

// The number of live ViewUpdateSuspendScope objects.
int32_t g_view_update_suspend_count = 0;

}  // namespace

namespace internal {
NodeLayoutData g_empty_node_data;
}  // namespace internal

// The counter is lowered in ~Node, so nodes that are unreachable but not yet collected are still
// counted.
uint32_t LiveNodeCount() {
  return static_cast<uint32_t>(runtime_base::ReadInstanceCounter(runtime_base::kNodeInstances));
}

// Scopes nest. With two alive the count is 2, so the inner one ends without a flush, and the outer
// one, ending at 1, applies the pending moves.
ViewUpdateSuspendScope::ViewUpdateSuspendScope() { ++g_view_update_suspend_count; }

ViewUpdateSuspendScope::~ViewUpdateSuspendScope() {
  // The pending reparenting is applied before the count drops back to zero.
  if (g_view_update_suspend_count == 1) DomServices::Current().frame->FlushPendingViewReparenting();
  --g_view_update_suspend_count;
}

int32_t ViewUpdateSuspendScope::Count() { return g_view_update_suspend_count; }

// Node. -------------------------------------------------------------------------------------------

Node::~Node() {
  // With extra data, the layout record is the extra data's to free.
  if (!HasFlag(kNodeHasExtraData)) {
    auto* layout = static_cast<NodeLayoutData*>(data_);
    if (layout != nullptr && layout != EmptyNodeData()) {
      // The record holds the node's pointer to its layout node, so the layout must have been
      // detached before the node dies.
      KILN_CHECK(layout->layout_node == nullptr, "a node dies while it still has a layout node");
      delete layout;
    }
  }
  runtime_base::LowerInstanceCounter(runtime_base::kNodeInstances);
}

void Node::Trace(GcTracer* tracer) const {
  // Children are not traced here; ParentNode::TraceParentNodeFields adds them.
  tracer->TraceMember(parent_);
  tracer->TraceMember(previous_);
  tracer->TraceMember(next_);
  if (HasFlag(kNodeHasExtraData)) {
    auto* extra = static_cast<const NodeExtraData*>(data_);
    if (extra->IsElementExtraData()) {
      // The record is passed on under its real type, because ElementExtraData::Trace covers
      // members that NodeExtraData::Trace does not know.
      tracer->TraceMember(static_cast<const ElementExtraData*>(extra));
    } else {
      tracer->TraceMember(extra);
    }
  }
  // The scope is part of its root node (a document or a shadow root), traced through that node.
  if (scope_ != nullptr && scope_->root_node() != this) tracer->TraceMember(scope_->root_node());
}

// Null also when the parent exists but is no element, as for the root element, whose parent is the
// document.
Element* Node::parentElement() const {
  ParentNode* parent = parentNode();
  return parent != nullptr && parent->IsElementNode() ? static_cast<Element*>(parent) : nullptr;
}

Node* Node::TreeRoot() const {
  // A node without a parent is its own root.
  const Node* node = this;
  while (ParentNode* parent = node->parentNode()) node = parent;
  return const_cast<Node*>(node);
}

// The tag is fixed: the walk looks for an HTML canvas. It begins with this node, so a canvas
// answers itself, and it ends at a shadow root, so a canvas outside the shadow tree is not found.
Element* Node::NearestAncestorWithTag() const {
  // Allocated once and never freed, so no destructor runs at program exit while other code might
  // still use the name.
  static const InternedString* const kCanvas = new InternedString("canvas");
  for (const Node* node = this; node != nullptr && !node->IsShadowRoot();
       node = node->ParentOrShadowHostNode()) {
    if (node->IsElementNode() && static_cast<const Element*>(node)->HasHtmlTagName(*kCanvas)) {
      return const_cast<Element*>(static_cast<const Element*>(node));
    }
  }
  return nullptr;
}

bool Node::IsDescendantOf(const Node* other) const {
  // A node without children has no descendants, which answers the question without climbing. The
  // climb starts at the parent, so a node is not its own descendant.
  if (other == nullptr || !other->hasChildren()) return false;
  for (const Node* node = parentNode(); node != nullptr; node = node->parentNode()) {
    if (node == other) return true;
  }
  return false;
}

bool Node::IsShadowIncludingInclusiveAncestorOf(const Node* node) const {
  // The climb uses parent_ directly, which leads from a shadow root on to its host. It starts at
  // the given node, so a node counts as its own ancestor; null gives false.
  for (; node != nullptr; node = node->parent_) {
    if (node == this) return true;
  }
  return false;
}

bool Node::ContainsIncludingHostElements(const Node* node) const {
  // FIXME: a template's content fragment steps to its template element once templates exist.
  for (const Node* current = this; current != nullptr; current = current->parent_) {
    if (current == node) return true;
  }
  return false;
}

bool Node::InActiveDocument() const {
  Document* document = this->document();
  return IsConnected() && document != nullptr && document->IsActive();
}

// Sets the link and nothing else: sibling links, flags and the document's node count are the
// caller's to keep in step.
void Node::set_parent_field(Node* parent) {
  parent_ = parent;
  HeapWriteBarrier(this, parent);
}

// Layout attachment. ------------------------------------------------------------------------------

namespace {

// One pending step of a layout walk: a node to begin, or one whose children are done.
struct LayoutWalkStep {
  Node* node;
  LayoutAttachContext context;
  // Each node passes through the stack twice, first with false to begin it and then with true once
  // everything below it is done.
  bool finish;
};

// Pushes `below` so that its first node is walked next.
void PushBelow(const LayoutWalkList& below, std::vector<LayoutWalkStep>* steps) {
  // The stack pops its last entry first, so the list is pushed backwards: for children A and B, B
  // is pushed and then A, and A is walked first.
  for (auto item = below.rbegin(); item != below.rend(); ++item) {
    steps->push_back({item->node, item->context, false});
  }
}

}  // namespace

// For a parent P with children A and B the order is begin P, begin A, finish A, begin B, finish B,
// finish P. The explicit stack keeps a deeply nested document from using up the call stack.
void Node::AttachLayoutTree(const LayoutAttachContext& context) {
  std::vector<LayoutWalkStep> steps;
  LayoutWalkList below;
  steps.push_back({this, context, false});
  while (!steps.empty()) {
    // The step is copied out because the pushes below may move the vector's storage.
    LayoutWalkStep step = steps.back();
    steps.pop_back();
    if (step.finish) {
      step.node->FinishLayoutAttachment(step.context);
      continue;
    }
    // A node listed below another is attached only if it still waits for it when its turn comes.
    if (step.node != this && step.node->StyleChangeType() != kNodeReattachStyleChange) continue;
    below.clear();
    step.node->AttachLayoutNode(step.context, &below);
    // The finishing step goes under the children on the stack, so it is reached only after their
    // whole subtrees.
    steps.push_back({step.node, step.context, true});
    PushBelow(below, &steps);
  }
}

void Node::DetachLayoutTree(const LayoutAttachContext& context) {
  // Views of frames below an element are moved once its whole subtree is down.
  std::optional<ViewUpdateSuspendScope> suspend;
  // The scope is made only for elements and lives until the function returns, which is after the
  // last finishing step.
  if (IsElementNode()) suspend.emplace();
  std::vector<LayoutWalkStep> steps;
  LayoutWalkList below;
  steps.push_back({this, context, false});
  while (!steps.empty()) {
    LayoutWalkStep step = steps.back();
    steps.pop_back();
    if (step.finish) {
      step.node->FinishLayoutDetachment(step.context);
      continue;
    }
    below.clear();
    step.node->DetachLayoutNode(step.context, &below);
    // Finishing after the children means that their layout nodes are destroyed before the
    // parent's.
    steps.push_back({step.node, step.context, true});
    PushBelow(below, &steps);
  }
}

void Node::FinishLayoutAttachment(const LayoutAttachContext&) {
  ClearFlag(kNodeStyleChangeMask | kNodeNeedsLayoutReattach);
}

void Node::FinishLayoutDetachment(const LayoutAttachContext&) {
  if (LayoutNode* layout_node = GetLayoutNode()) {
    // The layout node is destroyed while the node still points to it; the pointer is cleared right
    // after, as the check made when the node dies requires.
    DomServices::Current().layout->DestroyLayoutNode(layout_node);
    SetLayoutNode(nullptr);
  }
  ClearFlag(kNodeChildNeedsStyleInvalidation);
  // The old change type is replaced by the reattach mark. AttachLayoutTree looks for exactly this
  // mark on nodes below its starting node.
  flags_ = (flags_ & ~kNodeStyleChangeMask) | kNodeReattachStyleChange;
}

void ParentNode::AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  LayoutAttachContext child_context = context;
  // The style in the context belongs to this node alone, so the children start without one.
  child_context.style = nullptr;
  for (Node* child = first_child_; child != nullptr; child = child->nextSibling()) {
    below->push_back({child, child_context});
  }
}

void ParentNode::FinishLayoutAttachment(const LayoutAttachContext&) {
  // The marks about children can go too, because this step runs after the children have had their
  // turn.
  ClearFlag(kNodeChildNeedsStyleRecalc | kNodeStyleChangeMask | kNodeChildNeedsLayoutReattach);
  ClearFlag(kNodeNeedsLayoutReattach);
}

void ParentNode::DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) {
  LayoutAttachContext child_context = context;
  child_context.style = nullptr;
  // Set for the children only; this node's own finishing step still sees the context it was given.
  child_context.clear_invalidation = true;
  for (Node* child = first_child_; child != nullptr; child = child->nextSibling()) {
    below->push_back({child, child_context});
  }
}

void ParentNode::FinishLayoutDetachment(const LayoutAttachContext& context) {
  // The children have just been left with reattach marks, so this node must tell a later style
  // walk to look below it.
  SetFlag(kNodeChildNeedsStyleRecalc);
  Node::FinishLayoutDetachment(context);
}

// Insertion and removal hooks. --------------------------------------------------------------------

int32_t Node::InsertedInto(ParentNode* insertion_point) {
  OnInsertedIntoTree(insertion_point);
  return 0;
}

void Node::RemovedFrom(ParentNode* insertion_point) { OnRemovedFromTree(insertion_point); }

void Node::OnInsertedIntoTree(ParentNode* insertion_point) {
  if (insertion_point->IsConnected()) {
    SetFlag(kNodeIsConnected);
    // Each node that becomes connected counts once; OnRemovedFromTree takes the same one off
    // again.
    if (Document* document = this->document()) ++document->connected_node_count_;
  }
  // The answer comes from the parent's own flag, so parent_ must already be set and, within an
  // inserted subtree, parents must be handled before their children.
  if (parent_ != nullptr && parent_->IsInShadowTree()) SetFlag(kNodeIsInShadowTree);
  if (parent_ != nullptr && parent_->IsShadowRoot()) SetFlag(kNodeIsInShadowTree);
  // A subtree can arrive with this mark already set. Its earlier climb ended at the old root, so
  // it is continued here from the insertion point.
  if (HasFlag(kNodeChildNeedsDistribution) &&
      !insertion_point->HasFlag(kNodeChildNeedsDistribution)) {
    insertion_point->MarkAncestorsForDistribution();
  }
}

void Node::OnRemovedFromTree(ParentNode* insertion_point) {
  if (insertion_point->IsConnected()) {
    ClearFlag(kNodeIsConnected);
    // The count stays right only if the node still reports the document it was counted in.
    if (Document* document = this->document()) --document->connected_node_count_;
  }
  // A node whose scope is still rooted in a shadow root left together with its host, so it keeps
  // the flag. This reads scope_, which must be current by now.
  if (IsInShadowTree() && (scope_ == nullptr || !scope_->root_node()->IsShadowRoot())) {
    ClearFlag(kNodeIsInShadowTree);
  }
  // An element leaving the tree ends its style-driven animations.
  if (IsElementNode()) {
    if (ElementAnimationRecord* record = static_cast<Element*>(this)->AnimationData()) {
      record->StopAllStyleAnimations();
    }
  }
  // Every node of the removed subtree leaves the mirror that assistive clients keep of the tree.
  if (Document* document = this->document()) {
    if (NodeObserverCache* cache = document->ExistingNodeObserverCache()) cache->Remove(this);
  }
}

// Child-list entry points. ------------------------------------------------------------------------

namespace {

// Always returns null, so the four entry points below can throw and return in one statement.
Node* RefuseOnLeaf(BindingErrorState* errors) {
  errors->ThrowDomException(kHierarchyRequestErrorCode,
                            "This node type does not support this method.");
  return nullptr;
}

}  // namespace

// The cast selects ParentNode's own version, which does the work. A node that cannot have children
// throws and changes nothing.
Node* Node::InsertBefore(Node* new_child, Node* reference_child, BindingErrorState* errors) {
  if (!IsContainerNode()) return RefuseOnLeaf(errors);
  return static_cast<ParentNode*>(this)->InsertBefore(new_child, reference_child, errors);
}

Node* Node::AppendChild(Node* new_child, BindingErrorState* errors) {
  if (!IsContainerNode()) return RefuseOnLeaf(errors);
  return static_cast<ParentNode*>(this)->AppendChild(new_child, errors);
}

Node* Node::ReplaceChild(Node* new_child, Node* old_child, BindingErrorState* errors) {
  if (!IsContainerNode()) return RefuseOnLeaf(errors);
  return static_cast<ParentNode*>(this)->ReplaceChild(new_child, old_child, errors);
}

Node* Node::RemoveChild(Node* old_child, BindingErrorState* errors) {
  if (!IsContainerNode()) return RefuseOnLeaf(errors);
  return static_cast<ParentNode*>(this)->RemoveChild(old_child, errors);
}

// Extra data and layout data. ---------------------------------------------------------------------

NodeExtraData* Node::EnsureExtraData() {
  if (HasFlag(kNodeHasExtraData)) return static_cast<NodeExtraData*>(data_);
  // The layout record passes to the extra data, which frees it in its destructor; ~Node then
  // leaves it alone.
  auto* layout = static_cast<NodeLayoutData*>(data_);
  NodeExtraData* extra =
      IsElementNode() ? static_cast<NodeExtraData*>(MakeGarbageCollected<ElementExtraData>(layout))
                      : MakeGarbageCollected<NodeExtraData>(layout);
  // The flag and the pointer change together, and only after the allocation. A collection started
  // by the allocation thus still finds a clear flag with a layout record, never a mix of the two.
  SetFlag(kNodeHasExtraData);
  data_ = extra;
  RegisterExtraDataWithCollector(extra);
  return extra;
}

void Node::RegisterExtraDataWithCollector(NodeExtraData* record) { HeapWriteBarrier(this, record); }

// Call only with kNodeHasExtraData set, since data_ is cast without a look at the flag.
NodeLayoutData* Node::ExtraLayoutData() const {
  return static_cast<NodeExtraData*>(data_)->layout_data();
}

void Node::SetLayoutNode(LayoutNode* layout_node) {
  NodeLayoutData* layout = LayoutData();
  // The empty record is shared between nodes, so it is not written to; a node gets its own record
  // when it first has a layout node. That record then stays, even when the pointer in it returns
  // to null.
  if (layout != EmptyNodeData()) {
    layout->layout_node = layout_node;
    return;
  }
  // Clearing a node that has no record of its own needs no allocation.
  if (layout_node == nullptr) return;
  auto* own = new NodeLayoutData{layout_node};
  if (HasFlag(kNodeHasExtraData)) {
    static_cast<NodeExtraData*>(data_)->set_layout_data(own);
  } else {
    data_ = own;
  }
}

// Marks. ------------------------------------------------------------------------------------------

void Node::ScheduleUpdateAfterMarking() {
  Document* document = this->document();
  if (document == nullptr) return;
  int32_t state = document->lifecycle_state();
  // With an update already pending the new marks will be seen by it, and a document that is not
  // active gets none.
  if (state == kLifecycleUpdatePending || !IsActiveLifecycleState(state)) return;
  // Marks made while styles are being recalculated do not ask for another frame.
  if (state == kLifecycleStyleRecalcRunning || state == kLifecyclePreLayoutStyleRunning) return;
  if (document->ShouldScheduleLayout() && document->NeedsLayoutTreeUpdate()) {
    document->ScheduleFrameUpdate();
  }
}

void Node::MarkAncestorsChildNeedsStyleRecalc() {
  // The parent field crosses from a shadow root to its host.
  for (Node* node = parent_; node != nullptr && !node->HasFlag(kNodeChildNeedsStyleRecalc);
       node = node->parent_) {
    node->SetFlag(kNodeChildNeedsStyleRecalc);
  }
  ScheduleUpdateAfterMarking();
}

void Node::MarkAncestorsChildNeedsStyleInvalidation() {
  // No script may run while the marks are only partly set.
  ScriptForbiddenSection forbid;
  for (Node* node = parent_; node != nullptr && !node->HasFlag(kNodeChildNeedsStyleInvalidation);
       node = node->parent_) {
    node->SetFlag(kNodeChildNeedsStyleInvalidation);
  }
  ScheduleUpdateAfterMarking();
}

namespace {

void TraceStyleRecalcReason(const Node& node, const StyleChangeReason& reason) {
  // The category is looked up once and kept, as this runs for each mark on a node in an active
  // document.
  static const base::TraceCategory* category =
      base::GetCategoryEnabled(kStyleInvalidationTraceCategory);
  if (!category->IsEnabled()) return;
  auto data = std::make_unique<base::TracedValue>();
  // The string must be a named local because the span below only points into it.
  std::string name = RefStringToUtf8(node.nodeName());
  data->SetString("nodeName", base::StringSpan(name));
  data->SetString("reason", base::StringSpan(reason.reason ? reason.reason : ""));
  std::string label = reason.extra_data ? RefStringToUtf8(reason.extra_data->string()) : "";
  data->SetString("extraData", base::StringSpan(label));
  const char* names[] = {"data"};
  uint8_t types[] = {base::kTraceArgObject};
  base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(0)};
  std::unique_ptr<base::TraceArgumentObject> objects[] = {std::move(data)};
  base::GetTraceRecorder()->AddTraceEventNow('I', category, "StyleRecalcInvalidationTracking",
                                             nullptr, 0, 1, names, types, values, objects, 0);
}

}  // namespace

void Node::MarkForStyleRecalc(uint32_t change, const StyleChangeReason& reason) {
  if (!InActiveDocument()) return;
  TraceStyleRecalcReason(*this, reason);
  // Read before the flags change, since the test after the next line needs the earlier value.
  uint32_t old = StyleChangeType();
  // Change types compare as numbers and the mark only grows: a weaker change after a stronger one
  // leaves the stronger in place.
  if (change > old) flags_ = (flags_ & ~kNodeStyleChangeMask) | (change & kNodeStyleChangeMask);
  // A node that already had a mark has had its ancestors marked, so only the first mark climbs.
  if (old == 0) MarkAncestorsChildNeedsStyleRecalc();
  // Any other cause of a restyle makes the coming one more than an animation's: the element's
  // animation record forgets that only its animations changed (an animation's own mark sets it
  // again after this).
  if (IsElementNode()) {
    if (ElementAnimationRecord* record = static_cast<Element*>(this)->AnimationData()) {
      record->set_animation_style_change(false);
    }
  }
}

void Node::MarkAncestorsForDistribution() {
  ScriptForbiddenSection forbid;
  // Unlike the two climbs above, this one starts at the node itself, which is how
  // OnInsertedIntoTree marks the insertion point too.
  for (Node* node = this; node != nullptr && !node->HasFlag(kNodeChildNeedsDistribution);
       node = node->parent_) {
    node->SetFlag(kNodeChildNeedsDistribution);
  }
  ScheduleUpdateAfterMarking();
}

void Node::DetachAndMarkForReattach() {
  // A reattach mark means that the layout is already down and waiting, so a second call does
  // nothing.
  if (StyleChangeType() == kNodeReattachStyleChange || !IsConnected()) return;
  Document* document = this->document();
  if (document == nullptr || !document->IsActive()) return;
  LayoutAttachContext context;
  context.performing_reattach = true;
  DetachLayoutTree(context);
  // Detaching left the reattach mark on this node, but only the marks on its ancestors lead the
  // next style walk to it.
  MarkAncestorsChildNeedsStyleRecalc();
}

void Node::TraceWrappers(WrapperEdgeVisitor* visitor) const {
  // Following the neighbours in every direction makes the whole tree reachable from any one node,
  // so one wrapper held by script keeps the wrappers of the rest. Through parent_ this includes
  // the host of a shadow tree.
  const Node* reached[] = {parent_, previous_, next_, firstChild(), lastChild()};
  for (const Node* next : reached) visitor->TraceWrappers(next);
  // A shadow tree's style sheet list keeps its sheets' wrappers.
  if (IsShadowRoot()) DomServices::Current().style->TraceScopeSheetWrappers(*this, visitor);
}

// ParentNode. -------------------------------------------------------------------------------------

void ParentNode::Trace(GcTracer* tracer) const { TraceParentNodeFields(tracer); }

void ParentNode::TraceParentNodeFields(GcTracer* tracer) const {
  // The children between the first and the last are reached through the sibling links that
  // Node::Trace follows.
  tracer->TraceMember(first_child_);
  tracer->TraceMember(last_child_);
  Node::Trace(tracer);
}

bool ParentNode::IsOrdinaryChildType(NodeType type) {
  // Leaving out a default lets the compiler warn when a node type is added and not handled; the
  // return after the switch covers values outside the enumeration.
  switch (type) {
    case kElementNode:
    case kTextNode:
    case kCommentNode:
    case kProcessingInstructionNode:
    case kCdataSectionNode:
      return true;
    case kAttributeNode:
    case kDocumentNode:
    case kDocumentTypeNode:
    case kDocumentFragmentNode:
      return false;
  }
  return false;
}

// Walks the whole child list on each call, so loops should keep the result.
uint32_t ParentNode::CountChildren() const {
  uint32_t count = 0;
  for (Node* child = first_child_; child != nullptr; child = child->nextSibling()) ++count;
  return count;
}

// Extra data. -------------------------------------------------------------------------------------

NodeExtraData::NodeExtraData(NodeLayoutData* layout_data) : NodeExtraData(layout_data, 0) {}

NodeExtraData::NodeExtraData(NodeLayoutData* layout_data, uint32_t flags)
    : layout_data_(layout_data), flags_(flags) {
  // A node without layout data passes the shared empty record, not null.
  KILN_CHECK(layout_data != nullptr, "extra data made without the node's layout data");
}

NodeExtraData::~NodeExtraData() { FreeLayoutData(); }

void NodeExtraData::FreeLayoutData() {
  // The shared empty record is not this object's to delete. Clearing the pointer at the end makes
  // a second call harmless.
  if (layout_data_ == nullptr || layout_data_ == EmptyNodeData()) return;
  KILN_CHECK(layout_data_->layout_node == nullptr, "a node dies while it still has a layout node");
  delete layout_data_;
  layout_data_ = nullptr;
}

void NodeExtraData::Trace(GcTracer* tracer) const {
  // A list record left with no list is not kept alive: the node forgets it.
  if (node_lists_ != nullptr && node_lists_->IsEmpty()) node_lists_ = nullptr;
  tracer->TraceMember(node_lists_);
  TraceDeclaredMember(tracer, mutation_observer_data_);
}

// Tracing drops a record that holds no list, so a caller should add its list at once and not keep
// an empty record across a collection.
NodeListsRecord* NodeExtraData::EnsureNodeLists() {
  if (node_lists_ == nullptr) {
    node_lists_ = MakeGarbageCollected<NodeListsRecord>();
    HeapWriteBarrier(this, node_lists_);
  }
  return node_lists_;
}

ElementExtraData::ElementExtraData(NodeLayoutData* layout_data)
    : NodeExtraData(layout_data, kExtraIsElementExtraData) {}

// The style is released by hand here because it is not a traced member.
ElementExtraData::~ElementExtraData() { SetNonAttachedStyle(nullptr); }

void ElementExtraData::Trace(GcTracer* tracer) const {
  TraceDeclaredMember(tracer, shadow_);
  tracer->TraceMember(pseudo_elements_);
  tracer->TraceMember(inline_style_declaration_);
  TraceDeclaredMember(tracer, class_list_);
  TraceDeclaredMember(tracer, resize_observers_);
  TraceDeclaredMember(tracer, intersection_records_);
  // The attribute nodes sit in a plain sequence, so each is traced on its own.
  for (Attr* attr : attr_nodes_) tracer->TraceMember(attr);
  tracer->TraceMember(accessible_properties_);
  tracer->TraceMember(attribute_map_);
  tracer->TraceMember(dataset_);
  TraceDeclaredMember(tracer, animation_data_);
  NodeExtraData::Trace(tracer);
}

void ElementExtraData::set_accessible_properties(AccessibleElementProperties* properties) {
  accessible_properties_ = properties;
  // As in the other setters of this class, the barrier follows the store and tells the collector
  // of the new reference.
  HeapWriteBarrier(this, properties);
}

void ElementExtraData::set_attribute_map(NamedNodeMap* map) {
  attribute_map_ = map;
  HeapWriteBarrier(this, map);
}

void ElementExtraData::set_animation_data(ElementAnimationRecord* record) {
  animation_data_ = record;
  HeapWriteBarrier(this, record);
}

void ElementExtraData::set_dataset(DOMStringMap* map) {
  dataset_ = map;
  HeapWriteBarrier(this, map);
}

void ElementExtraData::set_class_list(DomTokenList* list) {
  class_list_ = list;
  HeapWriteBarrier(this, list);
}

void ElementExtraData::set_inline_style_declaration(WrappableObject* declaration) {
  inline_style_declaration_ = declaration;
  HeapWriteBarrier(this, declaration);
}

PseudoElementSlots* ElementExtraData::EnsurePseudoElements() {
  if (pseudo_elements_ == nullptr) {
    pseudo_elements_ = MakeGarbageCollected<PseudoElementSlots>();
    HeapWriteBarrier(this, pseudo_elements_);
  }
  return pseudo_elements_;
}

// Takes over the caller's reference and releases the one held before. Passing in the style already
// held therefore needs a reference of its own, or the one kept here would be given away.
void ElementExtraData::SetNonAttachedStyle(ComputedStyle* style) {
  ComputedStyle* old = non_attached_style_;
  non_attached_style_ = style;
  if (old != nullptr) DomServices::Current().style->ReleaseStyle(old);
}

void NodeListsRecord::ChildrenChanged() {
  // The list exists only if it was asked for; until then there is no cached position or count to
  // drop.
  if (child_node_list_ != nullptr) child_node_list_->cache().Invalidate();
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord Node::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "Node", kWrapperClassIdNode << 1};

}  // namespace engine
