// EventPath: the path along which one event is dispatched from a node: the node first, then
// outward through parents and shadow hosts, each entry with the target its node scope sees (the
// DOM Standard's retargeting) and, at the end, the window of the outermost document.
//
//   engine::EventPath* path = event->ResetEventPath(node);     // built for `node`
//   for (uint32_t i = 0; i < path->size(); ++i) path->at(i).node ...
//   path->EnsureWindowContext();
//
// One ScopeEventContext exists per node scope on the path, holding the target as that scope sees
// it: the first node of the scope on the path, unless an enclosing scope already has a target
// (then that one). Contexts are numbered in pre- and post-order of the scope tree, and each knows
// the closed or built-in shadow scope that contains it. A shadow root ends the path when the event
// stops there (an open or closed root for an event that is not composed; a built-in or legacy
// root for a trusted event of the scoped types), else its host follows. The window context holds
// the window of the last entry's document and the target seen from there; it stays empty for
// load events and for paths that do not end at a document.
//
// FIXME: slots, insertion points and pseudo-elements take their place in the path once the
// slot assignment, distribution and pseudo-element nodes exist; touch lists (each scope's, made
// on first use) are adjusted once touch events exist.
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

// What one node scope on the path sees.
class TouchListsRecord;

class ScopeEventContext {
 public:
  explicit ScopeEventContext(NodeScope* scope) : scope_(scope) {}
  ~ScopeEventContext();
  ScopeEventContext(const ScopeEventContext&) = delete;
  ScopeEventContext& operator=(const ScopeEventContext&) = delete;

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
  ScopeEventContext* containing_closed_context() const { return containing_closed_; }
  int32_t pre_order() const { return pre_order_; }
  int32_t post_order() const { return post_order_; }
  const BufferVector<ScopeEventContext*>& children() const { return children_; }
  void AddChild(ScopeEventContext* child) { children_.Append(child); }
  // Numbers this context `number` and its children after it; answers the last number given.
  int32_t Number(int32_t number, ScopeEventContext* containing_closed);
  // Whether `other`'s scope encloses this one's or is it (by the numbers).
  bool IsInclusiveDescendantOf(const ScopeEventContext& other) const {
    return other.pre_order_ <= pre_order_ && post_order_ <= other.post_order_;
  }

  void Trace(GcTracer* tracer) const;

 private:
  NodeScope* scope_;
  EventTarget* target_ = nullptr;
  EventTarget* related_target_ = nullptr;
  TouchListsRecord* touch_lists_ = nullptr;
  ScopeEventContext* containing_closed_ = nullptr;
  BufferVector<ScopeEventContext*> children_;
  int32_t pre_order_ = -1;
  int32_t post_order_ = -1;
  bool has_related_target_ = false;
};

struct EventPathEntry {
  Node* node = nullptr;
  // The node, or the element of a pseudo-element.
  EventTarget* current_target = nullptr;
  ScopeEventContext* scope_context = nullptr;

  // The per-node step of dispatch: the scope's target becomes the event's target, the entry's
  // the current target, then the node's listeners run.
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

  Node* node() const { return node_; }
  uint32_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const EventPathEntry& at(uint32_t index) const { return entries_[index]; }
  const EventPathEntry& last() const { return entries_[entries_.size() - 1]; }
  const BufferVector<ScopeEventContext*>& scope_contexts() const { return scope_contexts_; }
  // The window and the target it sees; both null when there is no window context.
  EventTarget* window() const { return window_; }
  EventTarget* window_target() const { return window_target_; }

  void Trace(GcTracer* tracer) const;

 private:
  void CollectNodes();
  void AssignScopeContexts();
  void NumberScopeContexts();

  Node* node_;
  Event* event_;
  BufferVector<EventPathEntry> entries_;
  BufferVector<ScopeEventContext*> scope_contexts_;
  bool window_context_made_ = false;
  EventTarget* window_ = nullptr;
  EventTarget* window_target_ = nullptr;
};

// Whether `event` stops at `root` on a path for `target`.
bool EventStopsAtShadowRoot(const Event& event, const ShadowRoot& root, const Node& target);
// The target a node stands for on a path: itself, or the element of a pseudo-element (none when
// that is a scope root).
EventTarget* EventTargetForNode(Node* node);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_EVENT_PATH_H_
