/*
 * Counts, per handler class, the listeners each event target has, and reports to a client when a
 * change makes a class's set empty or non-empty. A listener's type and passive flag pick its
 * class, Update edits that class's set, and Notify works out what the client hears from the sets
 * as they then stand. Registries are found through a per-thread map keyed by main frame, which the
 * constructor fills and the destructor clears, so lookups from a target first climb to its topmost
 * frame.
 */
#include "engine/dom/nodes/event_handler_class_registry.h"

#include <vector>

#include "engine/dom/events/event_hooks.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"

namespace engine {
namespace {

// The registries of this thread's pages, by main frame.
std::unordered_map<InProcessFrame*, EventHandlerClassRegistry*>& Registries() {
  // Held through a pointer that is never deleted, so the map is still there for a registry
  // destroyed late in thread exit.
  static thread_local auto* registries =
      new std::unordered_map<InProcessFrame*, EventHandlerClassRegistry*>();
  return *registries;
}

bool TypeIs(const InternedString& type, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (type.string().EqualsCString(name)) return true;
  }
  return false;
}

// The pointer event types, which always count as passive touch start/move listeners.
bool IsPointerEventType(const InternedString& type) {
  return TypeIs(
      type, {"pointerdown", "pointerup", "pointermove", "pointerover", "pointerout", "pointerenter",
             "pointerleave", "pointercancel", "gotpointercapture", "lostpointercapture"});
}

// The frame above `frame`: the frame tree's parent, else its owner document's frame.
InProcessFrame* ParentFrameOf(InProcessFrame* frame) {
  // When the hook is set its answer is final: a null from it means top frame, with no fallback to
  // the owner document.
  if (InProcessFrame * (*parent_of)(InProcessFrame*) = CurrentEventHooks().parent_frame_of) {
    return parent_of(frame);
  }
  Document* owner = DomServices::Current().frame->OwnerDocumentOf(frame);
  return owner != nullptr ? owner->frame() : nullptr;
}

}  // namespace

bool IsHandlerRegistryEventType(const InternedString& type) {
  // Interned once per thread (interned names belong to their thread's table) and never freed,
  // so no name outlives the table at exit.
  static thread_local const std::vector<InternedString>* const kTypes = [] {
    auto* types = new std::vector<InternedString>();
    // Keep these names in step with the ones HandlerClassOfListener gives a class, as the two
    // lists are written separately.
    for (const char* name :
         {"scroll", "wheel", "mousewheel", "touchstart", "touchmove", "touchend", "touchcancel",
          "pointerdown", "pointerup", "pointermove", "pointerover", "pointerout", "pointerenter",
          "pointerleave", "pointercancel", "gotpointercapture", "lostpointercapture"}) {
      types->emplace_back(name);
    }
    return types;
  }();
  for (const InternedString& known : *kTypes) {
    if (known == type) return true;
  }
  return false;
}

// Compares names by text, not identity. A passive "wheel" listener gives 2, a blocking "touchmove"
// 3, "pointerdown" 4 whatever its passive flag, and "click" -1, which Update ignores.
int32_t HandlerClassOfListener(const InternedString& type, const ListenerEntry& entry) {
  bool passive = entry.passive();
  if (TypeIs(type, {"scroll"})) return kScrollHandlerClass;
  if (TypeIs(type, {"wheel", "mousewheel"})) {
    return passive ? kWheelPassiveHandlerClass : kWheelBlockingHandlerClass;
  }
  if (TypeIs(type, {"touchend", "touchcancel"})) {
    return passive ? kTouchEndCancelPassiveHandlerClass : kTouchEndCancelBlockingHandlerClass;
  }
  if (TypeIs(type, {"touchstart", "touchmove"})) {
    return passive ? kTouchStartMovePassiveHandlerClass : kTouchStartMoveBlockingHandlerClass;
  }
  if (IsPointerEventType(type)) return kTouchStartMovePassiveHandlerClass;
  return kNoHandlerClass;
}

EventHandlerClassRegistry::EventHandlerClassRegistry(InProcessFrame* main_frame,
                                                     EventHandlerClassRegistryClient* client)
    : main_frame_(main_frame), client_(client) {
  // A second registry for the same main frame replaces the first one here.
  Registries()[main_frame] = this;
}

EventHandlerClassRegistry::~EventHandlerClassRegistry() {
  auto found = Registries().find(main_frame_);
  // The check against `this` keeps a newer registry's entry when the one it replaced is destroyed.
  if (found != Registries().end() && found->second == this) Registries().erase(found);
}

EventHandlerClassRegistry* EventHandlerClassRegistry::ForFrame(InProcessFrame* frame) {
  if (frame == nullptr) return nullptr;
  while (InProcessFrame* parent = ParentFrameOf(frame)) frame = parent;
  // The loop above has left `frame` at the top of its tree, the only kind of frame that serves as
  // a key.
  auto found = Registries().find(frame);
  return found == Registries().end() ? nullptr : found->second;
}

InProcessFrame* EventHandlerClassRegistry::FrameOfTarget(EventTarget* target) {
  if (Node* node = target->ToNode()) {
    Document* document = node->document();
    return document != nullptr ? document->frame() : nullptr;
  }
  // Not a node: only a target whose context is a document has a frame, so others end up with no
  // registry.
  ExecutionContext* context = target->GetExecutionContext();
  if (context == nullptr || !context->IsDocument()) return nullptr;
  return static_cast<Document*>(context)->frame();
}

EventHandlerClassRegistry* EventHandlerClassRegistry::ForTarget(EventTarget* target) {
  // Testing for an empty map first spares the frame walk on threads without a registry.
  return Registries().empty() ? nullptr : ForFrame(FrameOfTarget(target));
}

void EventHandlerClassRegistry::Update(Operation operation, int32_t handler_class,
                                       EventTarget* target) {
  // Turns kNoHandlerClass into a no-op, so callers can pass on a listener's class unchecked, and
  // keeps the index into `sets_` in range.
  if (handler_class < 0 || handler_class >= kHandlerClassCount) return;
  // Must come before the lookup: sets are keyed by address, so a new target at a collected one's
  // address would otherwise inherit its count.
  DropDeadTargets(handler_class);
  TargetSet& set = sets_[handler_class];
  bool was_empty = set.empty();
  bool changed = false;
  auto found = set.find(target);
  switch (operation) {
    case kAdd:
      if (found == set.end()) {
        auto entry = std::make_unique<Entry>();
        entry->target = target;
        found = set.emplace(target, std::move(entry)).first;
        changed = true;
      }
      // A new entry starts at 0 and becomes 1 here; for a known target only the count rises, and
      // the client hears nothing.
      ++found->second->count;
      break;
    case kRemoveOne:
      if (found == set.end()) break;
      // A count of 2 drops to 1 and the entry stays; at 1 the entry goes, so no stored count ever
      // rests at 0.
      if (found->second->count > 1) {
        --found->second->count;
        break;
      }
      set.erase(found);
      changed = true;
      break;
    case kRemoveAll:
      if (found == set.end()) break;
      set.erase(found);
      changed = true;
      break;
  }
  if (!changed) return;
  // With targets A and B in one class, adding A notifies, adding B and removing A do not, and
  // removing B does. The frame passed is null if the target has none.
  if (was_empty != set.empty()) Notify(handler_class, FrameOfTarget(target));
  // Sent whenever a target enters or leaves this class, even if the set's emptiness is unchanged.
  if (handler_class == kTouchStartMoveBlockingHandlerClass) {
    client_->TouchEventTargetRectsDidChange(FrameOfTarget(target));
  }
}

void EventHandlerClassRegistry::Notify(int32_t handler_class, InProcessFrame* frame) {
  // Combines both sets of a pair as bits: passive 1, blocking 2, both 3. If the last blocking
  // target leaves while a passive one remains, the value goes from 3 to 1.
  auto properties = [this](int32_t passive_class, int32_t blocking_class) {
    return (sets_[passive_class].empty() ? 0 : kListenerPropertiesPassive) |
           (sets_[blocking_class].empty() ? 0 : kListenerPropertiesBlocking);
  };
  switch (handler_class) {
    case kScrollHandlerClass:
      client_->SetHasScrollEventHandlers(frame, !sets_[kScrollHandlerClass].empty());
      return;
    case kWheelBlockingHandlerClass:
    case kWheelPassiveHandlerClass:
      client_->SetEventListenerProperties(
          frame, kListenerKindWheel,
          properties(kWheelPassiveHandlerClass, kWheelBlockingHandlerClass));
      return;
    case kTouchStartMoveBlockingHandlerClass:
    case kTouchStartMovePassiveHandlerClass:
      client_->SetEventListenerProperties(
          frame, kListenerKindTouchStartMove,
          properties(kTouchStartMovePassiveHandlerClass, kTouchStartMoveBlockingHandlerClass));
      return;
    case kTouchEndCancelBlockingHandlerClass:
    case kTouchEndCancelPassiveHandlerClass:
      client_->SetEventListenerProperties(
          frame, kListenerKindTouchEndCancel,
          properties(kTouchEndCancelPassiveHandlerClass, kTouchEndCancelBlockingHandlerClass));
      return;
  }
}

// Adds on top of counts already held, so running it twice for a target doubles them; call
// RemoveTarget first if it may be registered.
void EventHandlerClassRegistry::ReregisterAllListeners(EventTarget* target) {
  EventListenerStore* store = target->GetListenerStore();
  if (store == nullptr) return;
  for (uint32_t t = 0; t < store->type_count(); ++t) {
    const EventListenerStore::TypeEntry& entry = store->type_at(t);
    // Counts down with `i - 1` as the index because `i` is unsigned and could not go below 0 to
    // end the loop.
    for (uint32_t i = entry.listeners->size(); i > 0; --i) {
      AddTarget(target, HandlerClassOfListener(entry.type, entry.listeners->at(i - 1)));
    }
  }
}

void EventHandlerClassRegistry::RemoveTarget(EventTarget* target) {
  for (int32_t handler_class = 0; handler_class < kHandlerClassCount; ++handler_class) {
    Update(kRemoveAll, handler_class, target);
  }
}

void EventHandlerClassRegistry::DropDeadTargets(int32_t handler_class) {
  TargetSet& set = sets_[handler_class];
  for (auto it = set.begin(); it != set.end();) {
    // Erasing yields the next valid iterator. Nothing is reported from here, so a caller that
    // cares must compare emptiness itself.
    it = it->second->target.Get() == nullptr ? set.erase(it) : std::next(it);
  }
}

void EventHandlerClassRegistry::ClearDeadTargets() {
  for (int32_t handler_class = 0; handler_class < kHandlerClassCount; ++handler_class) {
    bool was_empty = sets_[handler_class].empty();
    DropDeadTargets(handler_class);
    // Note: a collected target has no frame left to name: the page's main frame is told.
    if (!was_empty && sets_[handler_class].empty()) Notify(handler_class, main_frame_);
  }
}

void EventHandlerClassRegistry::DocumentDetached(Document* document) {
  for (int32_t handler_class = 0; handler_class < kHandlerClassCount; ++handler_class) {
    // Gathered first and removed afterwards, since Update erases from the very set being iterated.
    std::vector<EventTarget*> detached;
    for (const auto& [target, entry] : sets_[handler_class]) {
      Node* node = target->ToNode();
      if (node == nullptr || entry->target.Get() == nullptr) continue;
      // The node's document, or one in a frame below the detached document's frame.
      Document* at = node->document();
      if (at == document) {
        detached.push_back(target);
        continue;
      }
      InProcessFrame* detached_frame = document->frame();
      // Climbs from the target's own frame, so a node two frames below the detached one matches on
      // the third step. With either frame null nothing matches.
      for (InProcessFrame* frame = at != nullptr ? at->frame() : nullptr;
           frame != nullptr && detached_frame != nullptr; frame = ParentFrameOf(frame)) {
        if (frame != detached_frame) continue;
        detached.push_back(target);
        break;
      }
    }
    for (EventTarget* target : detached) Update(kRemoveAll, handler_class, target);
  }
}

// Unlike Update, does not check `handler_class`, which must be from 0 to 6.
int32_t EventHandlerClassRegistry::CountOf(int32_t handler_class, EventTarget* target) const {
  auto found = sets_[handler_class].find(target);
  return found == sets_[handler_class].end() ? 0 : found->second->count;
}

}  // namespace engine
