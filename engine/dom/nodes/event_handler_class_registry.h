// EventHandlerClassRegistry: a page's count of the event targets that listen to the event types
// whose presence changes how input and scrolling are handled (scroll, wheel, touch start/move,
// touch end/cancel and pointer listeners), by handler class, telling the page's client whenever
// a class turns from empty to non-empty or back.
//
//   engine::EventHandlerClassRegistry registry(main_frame, &client);   // the page's
//   // a node or window gaining or losing a listener reaches it on its own:
//   element->AddEventListener(wheel, listener, options);   // client: SetEventListenerProperties
//
// Classes: 0 scroll (any listener); 1 and 2 wheel, blocking and passive; 3 and 4 touch start and
// move, blocking and passive (pointer listeners always count as 4); 5 and 6 touch end and
// cancel, blocking and passive. The registry is found from a target's frame through the frame's
// main frame (the owner documents' frames up to the top); a frame without one registers nothing.
// Targets are held weakly: a collected target leaves its classes at the next change or
// ClearDeadTargets. Main thread only.

#ifndef ENGINE_DOM_NODES_EVENT_HANDLER_CLASS_REGISTRY_H_
#define ENGINE_DOM_NODES_EVENT_HANDLER_CLASS_REGISTRY_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/dom/events/event_listener_store.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class Document;
class EventTarget;
class InProcessFrame;

inline constexpr int32_t kHandlerClassCount = 7;
inline constexpr int32_t kScrollHandlerClass = 0;
inline constexpr int32_t kWheelBlockingHandlerClass = 1;
inline constexpr int32_t kWheelPassiveHandlerClass = 2;
inline constexpr int32_t kTouchStartMoveBlockingHandlerClass = 3;
inline constexpr int32_t kTouchStartMovePassiveHandlerClass = 4;
inline constexpr int32_t kTouchEndCancelBlockingHandlerClass = 5;
inline constexpr int32_t kTouchEndCancelPassiveHandlerClass = 6;
// No class.
inline constexpr int32_t kNoHandlerClass = -1;

// The kinds and properties of SetEventListenerProperties.
inline constexpr int32_t kListenerKindTouchStartMove = 0;
inline constexpr int32_t kListenerKindWheel = 1;
inline constexpr int32_t kListenerKindTouchEndCancel = 2;
inline constexpr int32_t kListenerPropertiesNone = 0;
inline constexpr int32_t kListenerPropertiesPassive = 1;
inline constexpr int32_t kListenerPropertiesBlocking = 2;

// What the registry tells the page's embedder-facing client.
class EventHandlerClassRegistryClient {
 public:
  virtual ~EventHandlerClassRegistryClient() = default;
  virtual void SetHasScrollEventHandlers(InProcessFrame* frame, bool has_handlers) = 0;
  virtual void SetEventListenerProperties(InProcessFrame* frame, int32_t kind,
                                          int32_t properties) = 0;
  // The page's scroll coordinator: the blocking touch start/move targets changed.
  virtual void TouchEventTargetRectsDidChange(InProcessFrame* frame) {}
};

// The handler class of one listener of `type`, or kNoHandlerClass.
int32_t HandlerClassOfListener(const InternedString& type, const ListenerEntry& entry);
// Whether listeners of `type` concern the registry: one of the types it counts by handler class
// (scroll, wheel, mousewheel, touch start, move, end and cancel, and the pointer types), compared
// by identity with their interned names.
bool IsHandlerRegistryEventType(const InternedString& type);

class EventHandlerClassRegistry {
 public:
  // Registers itself as the registry of `main_frame`'s page until destroyed.
  EventHandlerClassRegistry(InProcessFrame* main_frame, EventHandlerClassRegistryClient* client);
  ~EventHandlerClassRegistry();
  EventHandlerClassRegistry(const EventHandlerClassRegistry&) = delete;
  EventHandlerClassRegistry& operator=(const EventHandlerClassRegistry&) = delete;

  // The registry of the page that shows `frame`, or null.
  static EventHandlerClassRegistry* ForFrame(InProcessFrame* frame);
  // The registry of the page `target` (a node or a window) is in, or null.
  static EventHandlerClassRegistry* ForTarget(EventTarget* target);
  // The frame a target is in: its node's document's, else its window's document's.
  static InProcessFrame* FrameOfTarget(EventTarget* target);

  enum Operation { kAdd = 0, kRemoveOne = 1, kRemoveAll = 2 };
  void Update(Operation operation, int32_t handler_class, EventTarget* target);
  void AddTarget(EventTarget* target, int32_t handler_class) {
    Update(kAdd, handler_class, target);
  }
  void RemoveTargetFromClass(EventTarget* target, int32_t handler_class) {
    Update(kRemoveOne, handler_class, target);
  }
  // Adds every listener of `target`'s store to its class, from the last to the first.
  void ReregisterAllListeners(EventTarget* target);
  // Drops `target` from every class, whatever its counts.
  void RemoveTarget(EventTarget* target);
  // Drops the targets that were collected.
  void ClearDeadTargets();
  // Drops the node targets of `document` and of the documents in frames below it; window
  // targets stay.
  void DocumentDetached(Document* document);

  // The listener count of `target` in `handler_class` (0 when absent).
  int32_t CountOf(int32_t handler_class, EventTarget* target) const;
  bool HasTargets(int32_t handler_class) const { return !sets_[handler_class].empty(); }

 private:
  struct Entry {
    GcWeakRootHandle<EventTarget> target;
    int32_t count = 0;
  };
  using TargetSet = std::unordered_map<EventTarget*, std::unique_ptr<Entry>>;

  void Notify(int32_t handler_class, InProcessFrame* frame);
  void DropDeadTargets(int32_t handler_class);

  InProcessFrame* main_frame_;
  EventHandlerClassRegistryClient* client_;
  TargetSet sets_[kHandlerClassCount];
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_EVENT_HANDLER_CLASS_REGISTRY_H_
