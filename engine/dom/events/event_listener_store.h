// The listener storage of an event target: for each event type, the listeners registered for it
// in registration order, and the firings in progress that a removal must adjust.
//
//   engine::AddEventListenerOptions options;
//   options.capture = true;
//   engine::ListenerEntry added;
//   if (store->Add(type, listener, options, &added)) ...     // false: registered already
//   engine::ListenerVector* click = store->Find(type);        // null when nobody listens
//
// A listener is registered once per capture value: adding an equal listener (EventListener::
// Equals) with the same capture bit again changes nothing, whatever its other options. A type
// entry lives while its vector has listeners; the event target drops an emptied type at once
// (RemoveTypeAt). Entry flag bits: 0x1 capture, 0x2 passive, 0x4 once, 0x8 the blocked-event
// warning was emitted, 0x10 passive was forced by the document-level rule, 0x20 the caller gave a
// passive value. A store holds at most 8,388,608 types and each vector as many listeners; more is
// a fatal trap. FiringIterator records (the next and end indexes of a firing, with its event) are
// pushed by EventTarget::FireListeners and adjusted by removals (event_target.h).
//
// Stores and vectors live on the collected heap of their target's thread; they trace their
// listeners. Main thread only (or the thread of the target).

#ifndef ENGINE_DOM_EVENTS_EVENT_LISTENER_STORE_H_
#define ENGINE_DOM_EVENTS_EVENT_LISTENER_STORE_H_

#include <stdint.h>

#include "engine/bindings/callbacks/event_listener.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Event;
class EventTarget;

inline constexpr uint32_t kListenerCapture = 0x1;
inline constexpr uint32_t kListenerPassive = 0x2;
inline constexpr uint32_t kListenerOnce = 0x4;
inline constexpr uint32_t kListenerBlockedWarningEmitted = 0x8;
inline constexpr uint32_t kListenerPassiveForced = 0x10;
inline constexpr uint32_t kListenerPassiveGivenByCaller = 0x20;

inline constexpr uint32_t kMaxListenerEntries = 8388608;

// The DOM Standard's AddEventListenerOptions as the add and remove operations take them (remove
// reads the capture members only), with each member's given-byte, and the passive bytes the
// defaulting rule writes.
struct AddEventListenerOptions {
  bool capture_given = false;
  bool capture = false;
  bool once_given = false;
  bool once = false;
  bool passive_given = false;
  bool passive = false;
  // Passive was forced by the document-level rule.
  bool passive_forced = false;
  // Whether the caller gave passive (copied from passive_given before defaults apply).
  bool passive_given_by_caller = false;

  // The options of a plain capture boolean.
  static AddEventListenerOptions ForCapture(bool capture);
};

// One registration: the listener and its flag word.
class ListenerEntry {
 public:
  ListenerEntry() = default;
  ListenerEntry(EventListener* listener, const AddEventListenerOptions& options);

  EventListener* listener() const { return listener_; }
  uint32_t flags() const { return flags_; }
  bool capture() const { return (flags_ & kListenerCapture) != 0; }
  bool passive() const { return (flags_ & kListenerPassive) != 0; }
  bool once() const { return (flags_ & kListenerOnce) != 0; }
  bool blocked_warning_emitted() const { return (flags_ & kListenerBlockedWarningEmitted) != 0; }
  bool passive_forced() const { return (flags_ & kListenerPassiveForced) != 0; }
  bool passive_given_by_caller() const { return (flags_ & kListenerPassiveGivenByCaller) != 0; }
  void SetBlockedWarningEmitted() { flags_ |= kListenerBlockedWarningEmitted; }
  // Puts `listener` in the entry's place, keeping its flags (an event handler set again keeps
  // its position among the target's listeners). A null listener is a broken invariant.
  void ReplaceListener(EventListener* listener);
  // The options the entry was made with, every member marked as given.
  AddEventListenerOptions ToOptions() const;

 private:
  EventListener* listener_ = nullptr;
  uint32_t flags_ = 0;
};
using RegisteredListener = ListenerEntry;

// The listeners of one type, in registration order.
class ListenerVector {
 public:
  // Appends (listener, options) unless IndexOf finds it; `out` gets the entry either way.
  [[nodiscard]] bool Add(EventListener* listener, const AddEventListenerOptions& options,
                         ListenerEntry* out);
  // The first entry whose listener equals the entry's and whose capture bit is the same; -1 when
  // none.
  int32_t IndexOf(const ListenerEntry& entry) const;
  // Removes the first entry with an equal listener and the options' capture value (later entries
  // move down); reports its index and a copy of it. False with index -1 when none matches.
  [[nodiscard]] bool Remove(EventListener* listener, const AddEventListenerOptions& options,
                            int32_t* out_index, ListenerEntry* out_entry);

  uint32_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Index past the end: a fatal trap.
  ListenerEntry& at(uint32_t index) { return entries_[index]; }
  const ListenerEntry& at(uint32_t index) const { return entries_[index]; }
  void Trace(GcTracer* tracer) const;

 private:
  InlineVector<ListenerEntry, 1> entries_;
};
using EventListenerVector = ListenerVector;

// One firing in progress at a store: its event (whose type a removal compares at that moment) and
// where the firing's next and end indexes live.
struct FiringIterator {
  const Event* event;
  uint32_t* next;
  uint32_t* end;
};

class EventListenerStore {
 public:
  struct TypeEntry {
    InternedString type;
    ListenerVector* listeners;
  };

  // Finds or appends the type's entry (a new one with an empty vector), then ListenerVector::Add.
  [[nodiscard]] bool Add(const InternedString& type, EventListener* listener,
                         const AddEventListenerOptions& options, ListenerEntry* out);
  // The vector of `type`, or null.
  ListenerVector* Find(const InternedString& type) const;
  // The index of `type`'s entry, or -1.
  int32_t IndexOfType(const InternedString& type) const;
  bool HasType(const InternedString& type) const { return IndexOfType(type) >= 0; }
  // Drops entry `index` (later ones move down); an index past the end is a fatal trap.
  void RemoveTypeAt(uint32_t index);
  // Drops every type.
  void Clear();
  // Adds every listener not set through an event-handler attribute to `target`, with its options
  // and the target's own passive default applied again.
  void CopyToTarget(EventTarget* target) const;

  uint32_t type_count() const { return types_.size(); }
  const TypeEntry& type_at(uint32_t index) const { return types_[index]; }
  bool empty() const { return types_.empty(); }

  // The firings in progress, innermost last.
  void PushFiring(const FiringIterator& iterator) { firings_.Append(iterator); }
  void PopFiring() { firings_.RemoveLast(); }
  uint32_t firing_count() const { return firings_.size(); }
  FiringIterator& firing_at(uint32_t index) { return firings_[index]; }

  void Trace(GcTracer* tracer) const;

 private:
  InlineVector<TypeEntry, 2> types_;
  InlineVector<FiringIterator, 1> firings_;
};

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_EVENT_LISTENER_STORE_H_
