// Building an event path, and the event's members that give it its path and read its composed
// path (see event_path.h).

#include "engine/dom/nodes/event_path.h"

#include <vector>

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_hooks.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/touch_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_dispatch_records.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

namespace {

// The collected nodes of one path. Note: the spill buffer is not traced; its nodes are in the
// tree or on the caller's stack, and the heap never collects while engine pointers are there.
using PathNodes = InlineVector<Node*, 64>;

bool IsScopeRoot(const Node* node) {
  return node->scope() != nullptr && node->scope()->root_node() == node;
}

// The enclosing scope used for retargeting: a legacy shadow root with an older root continues at
// the older root's scope (the tree it shows at its shadow insertion point), any other at its
// parent scope.
NodeScope* ParentInScopeChain(const NodeScope* scope) {
  const Node* root = scope->root_node();
  if (root != nullptr && root->IsShadowRoot()) {
    const auto* shadow_root = static_cast<const ShadowRoot*>(root);
    if (shadow_root->kind() == kShadowRootLegacy && shadow_root->OlderShadowRoot() != nullptr) {
      return shadow_root->OlderShadowRoot();
    }
  }
  return scope->parent_scope();
}

// A scope whose shadow root hides its tree from the scopes around it: closed and built-in roots.
bool IsClosedScope(const NodeScope* scope) {
  const Node* root = scope->root_node();
  if (!root->IsShadowRoot()) return false;
  int32_t kind = static_cast<const ShadowRoot*>(root)->kind();
  return kind == kShadowRootBuiltIn || kind == kShadowRootClosed;
}

// The scope-to-context map of one path: a path crosses few scopes.
class ScopeContextMap {
 public:
  EventScopeContext* Find(const NodeScope* scope) const {
    for (EventScopeContext* context : contexts_) {
      if (context->scope() == scope) return context;
    }
    return nullptr;
  }
  EventScopeContext* Insert(NodeScope* scope, bool* is_new) {
    EventScopeContext* found = Find(scope);
    *is_new = found == nullptr;
    if (found != nullptr) return found;
    contexts_.Append(MakeGarbageCollected<EventScopeContext>(scope));
    return contexts_.back();
  }
  const InlineVector<EventScopeContext*, 8>& contexts() const { return contexts_; }

 private:
  InlineVector<EventScopeContext*, 8> contexts_;
};

EventScopeContext* EnsureScopeContext(Node* node, NodeScope* scope, ScopeContextMap* map) {
  if (scope == nullptr) return nullptr;
  bool is_new = false;
  EventScopeContext* context = map->Insert(scope, &is_new);
  if (is_new) {
    // An enclosing scope that has its target already gives it to this one.
    EventScopeContext* parent = EnsureScopeContext(nullptr, ParentInScopeChain(scope), map);
    if (parent != nullptr && parent->target() != nullptr) {
      context->set_target(parent->target());
    } else if (node != nullptr) {
      context->set_target(EventTargetForNode(node));
    }
    return context;
  }
  if (context->target() == nullptr && node != nullptr)
    context->set_target(EventTargetForNode(node));
  return context;
}

}  // namespace

// EventScopeContext. ----------------------------------------------------------------------------

EventScopeContext::~EventScopeContext() = default;

void EventScopeContext::set_target(EventTarget* target) {
  target_ = target;
  HeapWriteBarrier(this, target);
}

void EventScopeContext::set_related_target(EventTarget* target) {
  related_target_ = target;
  has_related_target_ = true;
  HeapWriteBarrier(this, target);
}

int32_t EventScopeContext::AssignTreeOrder(int32_t number, EventScopeContext* containing_closed) {
  pre_order_ = number;
  containing_closed_ = IsClosedScope(scope_) ? this : containing_closed;
  for (EventScopeContext* child : children_) {
    number = child->AssignTreeOrder(number + 1, containing_closed_);
  }
  post_order_ = number + 1;
  return post_order_;
}

bool EventScopeContext::IsVisibleFrom(const EventScopeContext& viewer) const {
  if (viewer.IsInclusiveDescendantOf(*this)) return true;
  if (containing_closed_ == nullptr) return true;
  // Inside the viewer's scope: hidden by a closed scope between the two.
  if (IsProperDescendantOf(viewer)) return !containing_closed_->IsProperDescendantOf(viewer);
  // A side branch under a closed scope.
  return false;
}

const EventTargetVector& EventScopeContext::ComposedPath(const EventPath& path) {
  if (composed_path_made_) return composed_path_;
  composed_path_made_ = true;
  composed_path_.Reserve(uint64_t{path.size()} + (path.window() != nullptr ? 1 : 0));
  for (uint32_t i = 0; i < path.size(); ++i) {
    const EventPathEntry& entry = path.at(i);
    bool shows = entry.scope_context == nullptr || entry.scope_context->IsVisibleFrom(*this);
    if (shows && entry.current_target != nullptr) composed_path_.Append(entry.current_target);
  }
  if (path.window() != nullptr) composed_path_.Append(path.window());
  // The targets are traced through this context.
  for (uint32_t i = 0; i < composed_path_.size(); ++i) HeapWriteBarrier(this, composed_path_[i]);
  return composed_path_;
}

void EventTargetVector::Reserve(uint64_t count) {
  KILN_CHECK(count <= kMaxSize, "event target vector too large");
  items_.ReserveCapacity(count);
}

void EventTargetVector::Append(EventTarget* target) {
  KILN_CHECK(items_.size() < kMaxSize, "event target vector too large");
  items_.Append(target);
}

TouchListsRecord* EventScopeContext::EnsureTouchLists() {
  if (touch_lists_ == nullptr) {
    touch_lists_ = MakeGarbageCollected<TouchListsRecord>();
    HeapWriteBarrier(this, touch_lists_);
  }
  return touch_lists_;
}

void EventScopeContext::Trace(GcTracer* tracer) const {
  tracer->TraceMember(touch_lists_);
  tracer->TraceMember(scope_->root_node());
  tracer->TraceMember(target_);
  tracer->TraceMember(related_target_);
  tracer->TraceMember(containing_closed_);
  for (EventScopeContext* child : children_) tracer->TraceMember(child);
  for (uint32_t i = 0; i < composed_path_.size(); ++i) tracer->TraceMember(composed_path_[i]);
}

// EventPathEntry. -------------------------------------------------------------------------------

void EventPathEntry::HandleLocalEvents(Event* event) const {
  if (scope_context != nullptr && scope_context->touch_lists() != nullptr) {
    event->SetTouchListsForScope(*scope_context->touch_lists());
  } else if (scope_context != nullptr && scope_context->has_related_target()) {
    event->SetRelatedTargetForScope(scope_context->related_target());
  }
  event->SetTarget(scope_context != nullptr ? scope_context->target() : nullptr);
  event->SetCurrentTarget(current_target);
  node->HandleLocalEvents(event);
}

bool EventPathEntry::IsAtScopeTarget() const {
  return scope_context != nullptr && current_target == scope_context->target();
}

// EventPath. ------------------------------------------------------------------------------------

void EventPath::Reset(Node* node, Event* event) {
  node_ = node;
  event_ = event;
  entries_.Clear();
  scope_contexts_.Clear();
  window_context_made_ = false;
  window_context_ = WindowDispatchContext();
  HeapWriteBarrier(this, node);
}

void EventPath::Initialize() {
  // A pseudo-element without an element parent has no path.
  if (node_->PseudoElementKind() != 0 && node_->parentElement() == nullptr) return;
  CollectNodes();
  AssignScopeContexts();
  NumberScopeContexts();
}

void EventPath::CollectNodes() {
  // Distribution is brought up to date first: a node shown at legacy insertion points continues
  // at them, and a host child assigned to a slot at the slot, not at its parent.
  node_->UpdateDistribution();
  PathNodes nodes;
  nodes.Append(node_);
  Node* current = node_;
  std::vector<Node*> legacy_steps;
  while (current != nullptr) {
    if (event_ != nullptr && current->EndsEventPathFor(*event_)) break;
    legacy_steps.clear();
    current->CollectLegacyEventPathSteps(&legacy_steps);
    if (!legacy_steps.empty()) {
      for (Node* step : legacy_steps) nodes.Append(step);
      current = legacy_steps.back();
      continue;
    }
    if (!IsScopeRoot(current) && current->IsChildOfAuthorShadowHost()) {
      if (Element* slot = current->SlotAssignedTo()) {
        nodes.Append(slot);
        current = slot;
        continue;
      }
    }
    if (IsScopeRoot(current)) {
      // A document ends the walk; a shadow root continues at its host unless the event stops.
      if (!current->IsShadowRoot()) break;
      auto* root = static_cast<ShadowRoot*>(current);
      if (event_ != nullptr && EventStopsAtShadowRoot(*event_, *root, *node_)) break;
      current = root->host();
      if (current != nullptr) nodes.Append(current);
      continue;
    }
    current = current->parentNode();
    if (current != nullptr) nodes.Append(current);
  }
  entries_.ReserveCapacity(nodes.size());
  for (Node* node : nodes) entries_.Append(EventPathEntry{node, EventTargetForNode(node), nullptr});
}

void EventPath::AssignScopeContexts() {
  ScopeContextMap map;
  NodeScope* previous_scope = nullptr;
  EventScopeContext* context = nullptr;
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    EventPathEntry& entry = entries_[i];
    NodeScope* scope = entry.node->scope();
    if (i == 0 || scope != previous_scope) context = EnsureScopeContext(entry.node, scope, &map);
    entry.scope_context = context;
    previous_scope = scope;
  }
  // Note: contexts are kept in the order they were made (inner scopes first), which makes their
  // numbering independent of addresses.
  for (EventScopeContext* made : map.contexts()) scope_contexts_.Append(made);
}

void EventPath::NumberScopeContexts() {
  EventScopeContext* root = nullptr;
  for (EventScopeContext* context : scope_contexts_) {
    NodeScope* parent_scope = ParentInScopeChain(context->scope());
    EventScopeContext* parent = nullptr;
    if (parent_scope != nullptr) {
      for (EventScopeContext* candidate : scope_contexts_) {
        if (candidate->scope() == parent_scope) parent = candidate;
      }
    }
    if (parent != nullptr) {
      parent->AddChild(context);
    } else {
      root = context;
    }
  }
  if (root == nullptr) return;
  (void)root->AssignTreeOrder(0, nullptr);
}

void EventPath::EnsureWindowContext() {
  if (window_context_made_) return;
  window_context_made_ = true;
  if (event_ != nullptr && event_->interned_type() == GetEventTypeNames().load) return;
  Node* top = last().node;
  if (!top->IsDocumentNode()) return;
  if (EventTarget * (*window_of)(Document*) = CurrentEventHooks().window_of_document)
    window_context_.window = window_of(static_cast<Document*>(top));
  window_context_.target =
      last().scope_context != nullptr ? last().scope_context->target() : nullptr;
  HeapWriteBarrier(this, window_context_.window);
  HeapWriteBarrier(this, window_context_.target);
}

namespace {

// What each scope on a node's own path sees of that node.
struct SeenFromScope {
  NodeScope* scope;
  EventTarget* target;
};
using RelatedTargetMap = InlineVector<SeenFromScope, 8>;

RelatedTargetMap BuildRelatedTargetMap(Node* related_node) {
  RelatedTargetMap map;
  EventPath related_path(related_node, nullptr);
  related_path.Initialize();
  for (EventScopeContext* context : related_path.scope_contexts())
    map.Append(SeenFromScope{context->scope(), context->target()});
  return map;
}

// What `scope` sees of the node `map` was built for: the answer of the nearest scope up the
// chain that the node's path saw; every scope visited on the way is remembered with the answer.
EventTarget* FindRelatedTargetForScope(NodeScope* from, RelatedTargetMap* map) {
  auto find = [map](const NodeScope* scope) -> SeenFromScope* {
    for (SeenFromScope& seen : *map) {
      if (seen.scope == scope) return &seen;
    }
    return nullptr;
  };
  InlineVector<NodeScope*, 8> visited;
  EventTarget* answer = nullptr;
  for (NodeScope* scope = from; scope != nullptr; scope = ParentInScopeChain(scope)) {
    SeenFromScope* seen = find(scope);
    if (seen != nullptr && seen->target != nullptr) {
      answer = seen->target;
      break;
    }
    visited.Append(scope);
  }
  for (NodeScope* scope : visited) {
    if (SeenFromScope* seen = find(scope)) {
      seen->target = answer;
    } else {
      map->Append(SeenFromScope{scope, answer});
    }
  }
  return answer;
}

}  // namespace

void EventPath::AdjustForRelatedTarget(Node* target, EventTarget* related) {
  if (related == nullptr) return;
  Node* related_node = related->ToNode();
  if (related_node == nullptr || related_node->document() != target->document()) return;
  RelatedTargetMap map = BuildRelatedTargetMap(related_node);
  for (EventScopeContext* context : scope_contexts_) {
    context->set_related_target(FindRelatedTargetForScope(context->scope(), &map));
  }
  ShrinkForRelatedTarget(target);
}

void EventPath::ShrinkForRelatedTarget(Node* target) {
  // The event stops short of the scopes where it would reach its own related target.
  bool trusted = event_ != nullptr && event_->IsTrusted();
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    EventScopeContext* context = entries_[i].scope_context;
    if (context == nullptr || context->target() != context->related_target()) continue;
    const Node* seen = context->target() != nullptr ? context->target()->ToNode() : nullptr;
    if (trusted || (seen != nullptr && seen->scope() != target->scope())) {
      entries_.Resize(i);
      return;
    }
  }
}

void EventPath::AdjustTouchLists(const TouchList* touches, const TouchList* target_touches,
                                 const TouchList* changed_touches) {
  BufferVector<TouchList*> per_scope[3];
  for (EventScopeContext* context : scope_contexts_) {
    TouchListsRecord* lists = context->EnsureTouchLists();
    per_scope[0].Append(lists->touches());
    per_scope[1].Append(lists->target_touches());
    per_scope[2].Append(lists->changed_touches());
  }
  const TouchList* given[] = {touches, target_touches, changed_touches};
  for (int which = 0; which < 3; ++which) {
    if (given[which] != nullptr) AdjustTouchList(*given[which], per_scope[which]);
  }
}

void EventPath::AdjustTouchList(const TouchList& list, const BufferVector<TouchList*>& per_scope) {
  for (uint32_t i = 0; i < list.length(); ++i) {
    Touch* touch = list.item(i);
    Node* touch_node = touch->target() != nullptr ? touch->target()->ToNode() : nullptr;
    // A touch of no node has no place in any scope.
    if (touch_node == nullptr) continue;
    RelatedTargetMap map = BuildRelatedTargetMap(touch_node);
    for (uint32_t j = 0; j < scope_contexts_.size(); ++j) {
      per_scope[j]->Append(
          touch->CloneWithTarget(FindRelatedTargetForScope(scope_contexts_[j]->scope(), &map)));
    }
  }
}

void EventPath::Trace(GcTracer* tracer) const {
  tracer->TraceMember(node_);
  tracer->TraceMember(event_);
  for (const EventPathEntry& entry : entries_) {
    tracer->TraceMember(entry.node);
    tracer->TraceMember(entry.current_target);
    tracer->TraceMember(entry.scope_context);
  }
  for (EventScopeContext* context : scope_contexts_) tracer->TraceMember(context);
  tracer->TraceMember(window_context_.window);
  tracer->TraceMember(window_context_.target);
}

// The event's path. -----------------------------------------------------------------------------

EventPath* Event::ResetEventPath(Node* node) {
  if (event_path_ == nullptr) {
    event_path_ = MakeGarbageCollected<EventPath>(node, this);
    HeapWriteBarrier(this, event_path_);
  } else {
    event_path_->Reset(node, this);
  }
  event_path_->Initialize();
  return event_path_;
}

EventTarget* WindowOfEventPath(const EventPath* path) { return path->window(); }

BufferVector<EventTarget*> ComposedPathOfEvent(const Event* event, bool keep_after_dispatch) {
  BufferVector<EventTarget*> result;
  const EventPath* path = event->event_path();
  EventTarget* current_target = event->CurrentTarget();
  // Whose point of view: the entry of the current target, or the outermost one.
  EventScopeContext* viewer = nullptr;
  if (current_target != nullptr) {
    if (const Node* node = current_target->ToNode()) {
      for (uint32_t i = 0; path != nullptr && i < path->size() && viewer == nullptr; ++i) {
        if (path->at(i).node == node) viewer = path->at(i).scope_context;
      }
      if (viewer == nullptr) return result;
    } else if (current_target->IsWindow()) {
      if (path == nullptr || path->empty()) {
        result.Append(current_target);
        return result;
      }
      viewer = path->last().scope_context;
    } else {
      return result;
    }
  } else {
    if (!keep_after_dispatch || path == nullptr || path->empty()) return result;
    viewer = path->last().scope_context;
  }
  if (viewer == nullptr) return result;
  const BufferVector<EventTarget*>& seen = viewer->ComposedPath(*path).items();
  result.ReserveCapacity(seen.size());
  for (EventTarget* target : seen) result.Append(target);
  return result;
}

// Free functions. -------------------------------------------------------------------------------

bool EventStopsAtShadowRoot(const Event& event, const ShadowRoot& root, const Node& target) {
  int32_t kind = root.kind();
  bool candidate = kind == kShadowRootOpen || kind == kShadowRootClosed
                       ? !event.composed()
                       : event.IsTrusted() && event.HasFlag(kEventScopedType);
  if (!candidate || target.scope() == nullptr) return false;
  const Node* target_root = target.scope()->root_node();
  if (!target_root->IsShadowRoot()) return false;
  return static_cast<const ShadowRoot*>(target_root)->host() == root.host();
}

EventTarget* EventTargetForNode(Node* node) {
  if (node->PseudoElementKind() == 0) return node;
  return node->parentElement();
}

}  // namespace engine
