// EventPath: the path along which one event is dispatched from a node: the node first, then
// outward through parents and shadow hosts, each entry with the target its node scope sees (the
// DOM Standard's retargeting) and, at the end, the window of the outermost document.
//
//   engine::EventPath* path = event->ResetEventPath(node);     // built for `node`
//   for (uint32_t i = 0; i < path->size(); ++i) path->at(i).node ...
//   path->EnsureWindowContext();
//
// One EventScopeContext exists per node scope on the path, holding the target as that scope sees
// it: the first node of the scope on the path, unless an enclosing scope already has a target
// (then that one). Contexts are numbered in pre- and post-order of the scope tree (the root 0, each
// child from the number after its elder sibling's subtree, every context's post-order number one
// past its subtree's last), so that whether one scope encloses another takes two comparisons; each
// knows the nearest closed or built-in shadow scope at or above it. Its composed path (the path's
// targets that scope may see: enclosing scopes, and inner or side scopes that no closed or built-in
// scope hides, then the window) is made once per dispatch. A shadow root ends the path when the
// event stops there (an open or closed root for an event that is not composed; a built-in or legacy
// root for a trusted event of the scoped types), else its host follows. The window context holds
// the window of the last entry's document and the target seen from there; it stays empty for
// load events and for paths that do not end at a document.
//
// A node shown at legacy insertion points continues at them (a shadow point after the older root
// it shows), and the scope of a legacy root with an older root is retargeted within the older
// root's; a host child assigned to a slot of an open or closed shadow tree continues at that slot.
// A touch event's three lists are copied per scope (each scope's made on first use), every touch
// retargeted as that scope sees it.
//
// An event with a related target (focus events) has it adjusted per scope: AdjustForRelatedTarget
// gives each scope context the related target as that scope sees it, and cuts the path where the
// related target would see the event reach itself.
//
// Paths live on the collected heap, kept by their event; main thread only.

#ifndef ENGINE_DOM_NODES_EVENT_PATH_H_
#define ENGINE_DOM_NODES_EVENT_PATH_H_

#include <stdint.h>

#include "engine/heap/buffer_vector.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

using runtime_base::GcTracer;

class Event;
class EventTarget;
class Node;
class NodeScope;
class ShadowRoot;

class TouchList;
class TouchListsRecord;
class EventPath;

// The targets of a composed path; at most kMaxSize of them (more stops the process).
class EventTargetVector {
 public:
  static constexpr uint64_t kMaxSize = 16777216;

  void Reserve(uint64_t count);
  void Append(EventTarget* target);
  uint32_t size() const { return items_.size(); }
  EventTarget* operator[](uint32_t index) const { return items_[index]; }
  const BufferVector<EventTarget*>& items() const { return items_; }

 private:
  BufferVector<EventTarget*> items_;
};

// What one node scope on the path sees.
class EventScopeContext {
 public:
  explicit EventScopeContext(NodeScope* scope) : scope_(scope) {}
  ~EventScopeContext();
  EventScopeContext(const EventScopeContext&) = delete;
  EventScopeContext& operator=(const EventScopeContext&) = delete;

  NodeScope* scope() const { return scope_; }
  EventTarget* target() const { return target_; }
  void set_target(EventTarget* target);
  EventTarget* related_target() const { return related_target_; }
  // Whether the path adjusted a related target for this scope (it may be null then).
  bool has_related_target() const { return has_related_target_; }
  void set_related_target(EventTarget* target);
  // The scope's touch lists of a touch event, made on first use.
  TouchListsRecord* EnsureTouchLists();
  TouchListsRecord* touch_lists() const { return touch_lists_; }
  EventScopeContext* containing_closed_context() const { return containing_closed_; }
  int32_t pre_order() const { return pre_order_; }
  int32_t post_order() const { return post_order_; }
  const BufferVector<EventScopeContext*>& children() const { return children_; }
  void AddChild(EventScopeContext* child) { children_.Append(child); }
  // Numbers this context `number` and its children after it, with `containing_closed` the
  // closed context around it (it is its own for a closed or built-in root); answers the next free
  // number (its post-order number).
  int32_t AssignTreeOrder(int32_t number, EventScopeContext* containing_closed);
  // Whether `other`'s scope encloses this one's or is it (by the numbers).
  bool IsInclusiveDescendantOf(const EventScopeContext& other) const {
    return other.pre_order_ <= pre_order_ && post_order_ <= other.post_order_;
  }
  bool IsProperDescendantOf(const EventScopeContext& other) const {
    return other.pre_order_ < pre_order_ && post_order_ < other.post_order_;
  }
  // Whether the nodes of this scope show on the composed path seen from `viewer`.
  bool IsVisibleFrom(const EventScopeContext& viewer) const;
  // The targets of `path` this scope sees, made on first use.
  const EventTargetVector& ComposedPath(const EventPath& path);

  void Trace(GcTracer* tracer) const;

 private:
  NodeScope* scope_;
  EventTarget* target_ = nullptr;
  EventTarget* related_target_ = nullptr;
  TouchListsRecord* touch_lists_ = nullptr;
  EventScopeContext* containing_closed_ = nullptr;
  BufferVector<EventScopeContext*> children_;
  EventTargetVector composed_path_;
  bool composed_path_made_ = false;
  int32_t pre_order_ = -1;
  int32_t post_order_ = -1;
  bool has_related_target_ = false;
};

// The same record under the name the event path's own description gives it.
using ScopeEventContext = EventScopeContext;

// The window step of a path: the window of the outermost document and the target it sees. Held
// by value in its path (both null until made, and for paths that have no window step).
struct WindowDispatchContext {
  EventTarget* window = nullptr;
  EventTarget* target = nullptr;
};

struct EventPathEntry {
  Node* node = nullptr;
  // The node, or the element of a pseudo-element.
  EventTarget* current_target = nullptr;
  EventScopeContext* scope_context = nullptr;

  // The per-node step of dispatch: the scope's touch lists (a touch event) or its related target
  // reach the event, the scope's target becomes the event's target, the entry's the current
  // target, then the node's listeners run.
  void HandleLocalEvents(Event* event) const;
  // Whether this entry is where its scope's target is (phase 2 in every phase).
  bool IsAtScopeTarget() const;
};

class EventPath {
 public:
  // A path for `node` (and `event`, null when built only for retargeting); empty until Initialize.
  EventPath(Node* node, Event* event) : node_(node), event_(event) {}
  EventPath(const EventPath&) = delete;
  EventPath& operator=(const EventPath&) = delete;

  // Computes the path for the node and event (nothing for a pseudo-element without an element
  // parent).
  void Initialize();
  // Empties the path and gives it a new node and event.
  void Reset(Node* node, Event* event);
  // Makes the window context once (for a path with entries).
  void EnsureWindowContext();
  // Gives every scope context the related target its scope sees of `related` (nothing when it
  // is null, not a node or in another document than `target`), then removes the entries from
  // the first one whose scope sees the related target as its own target on, when the event is
  // trusted or that target is a node of another scope than `target`.
  void AdjustForRelatedTarget(Node* target, EventTarget* related);
  // Gives every scope context its own copies of a touch event's three lists (any may be null):
  // each touch of a node, its target retargeted as that scope sees it; touches of no node are
  // left out of every scope's lists.
  void AdjustTouchLists(const TouchList* touches, const TouchList* target_touches,
                        const TouchList* changed_touches);

  Node* node() const { return node_; }
  uint32_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const EventPathEntry& at(uint32_t index) const { return entries_[index]; }
  const EventPathEntry& last() const { return entries_[entries_.size() - 1]; }
  const BufferVector<EventScopeContext*>& scope_contexts() const { return scope_contexts_; }
  // The window and the target it sees; both null when there is no window context.
  const WindowDispatchContext& window_context() const { return window_context_; }
  EventTarget* window() const { return window_context_.window; }
  EventTarget* window_target() const { return window_context_.target; }

  void Trace(GcTracer* tracer) const;

 private:
  void CollectNodes();
  void AssignScopeContexts();
  void NumberScopeContexts();
  // Removes the entries from the first one whose scope sees the related target as its own
  // target on, when the event is trusted or that target is a node of another scope than
  // `target`.
  void ShrinkForRelatedTarget(Node* target);
  // Appends to each scope context's list (`per_scope[i]` for `scope_contexts_[i]`) a copy of
  // every touch of `list` whose target is a node, retargeted as that scope sees it.
  void AdjustTouchList(const TouchList& list, const BufferVector<TouchList*>& per_scope);

  Node* node_;
  Event* event_;
  BufferVector<EventPathEntry> entries_;
  BufferVector<EventScopeContext*> scope_contexts_;
  bool window_context_made_ = false;
  WindowDispatchContext window_context_;
};

// Whether `event` stops at `root` on a path for `target`.
bool EventStopsAtShadowRoot(const Event& event, const ShadowRoot& root, const Node& target);
// The target a node stands for on a path: itself, or the element of a pseudo-element (none when
// that is a scope root).
EventTarget* EventTargetForNode(Node* node);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_EVENT_PATH_H_
