/*
 * Stores a target's registrations in two levels: a list of event types, each pointing to a
 * collected vector of listener entries. Both levels are searched linearly from the front, so
 * registration order is kept without a separate index. Adding goes through the type lookup to the
 * vector's duplicate test, while removal works on a vector directly and leaves dropping an emptied
 * type to a separate call.
 */
#include "engine/dom/events/event_listener_store.h"

#include "base/check/check.h"
#include "engine/dom/events/event_target.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

AddEventListenerOptions AddEventListenerOptions::ForCapture(bool capture) {
  AddEventListenerOptions options;
  options.capture_given = true;
  options.capture = capture;
  return options;
}

// Packs the options into one word: capture with once gives 0x1 | 0x4 = 0x5. The warning bit 0x8
// has no option behind it, so a new entry starts without it.
ListenerEntry::ListenerEntry(EventListener* listener, const AddEventListenerOptions& options)
    : listener_(listener),
      flags_((options.capture ? kListenerCapture : 0) | (options.passive ? kListenerPassive : 0) |
             (options.once ? kListenerOnce : 0) |
             (options.passive_forced ? kListenerPassiveForced : 0) |
             (options.passive_given_by_caller ? kListenerPassiveGivenByCaller : 0)) {}

AddEventListenerOptions ListenerEntry::ToOptions() const {
  AddEventListenerOptions options;
  options.capture_given = options.once_given = options.passive_given = true;
  options.capture = capture();
  options.once = once();
  options.passive = passive();
  options.passive_forced = passive_forced();
  options.passive_given_by_caller = passive_given_by_caller();
  return options;
}

// ListenerVector. ---------------------------------------------------------------------------------

bool ListenerVector::Add(EventListener* listener, const AddEventListenerOptions& options,
                         ListenerEntry* out) {
  *out = ListenerEntry(listener, options);
  // Note: passive, once and the other flags do not make a second registration.
  if (IndexOf(*out) != -1) return false;
  // Checked after the duplicate test, so adding an equal listener to a full vector returns false
  // instead of trapping.
  KILN_CHECK(entries_.size() < kMaxListenerEntries, "too many listeners of one event type");
  entries_.Append(*out);
  return true;
}

// The entry's listener must not be null, since it is dereferenced for each candidate with the same
// capture bit.
int32_t ListenerVector::IndexOf(const ListenerEntry& entry) const {
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    const ListenerEntry& candidate = entries_[i];
    if (candidate.capture() == entry.capture() && candidate.listener()->Equals(*entry.listener()))
      return static_cast<int32_t>(i);
  }
  return -1;
}

bool ListenerVector::Remove(EventListener* listener, const AddEventListenerOptions& options,
                            int32_t* out_index, ListenerEntry* out_entry) {
  *out_index =
      IndexOf(ListenerEntry(listener, AddEventListenerOptions::ForCapture(options.capture)));
  if (*out_index < 0) return false;
  *out_entry = entries_[*out_index];
  // The copy is taken first because later entries move down here. With A, B, C, removing B reports
  // index 1 and C moves from 2 to 1; a firing whose next index is 2 would skip C unless it is
  // lowered.
  entries_.RemoveAt(*out_index);
  return true;
}

void ListenerEntry::ReplaceListener(EventListener* listener) {
  KILN_CHECK(listener != nullptr, "a listener entry needs a listener");
  listener_ = listener;
}

void ListenerVector::Trace(GcTracer* tracer) const {
  for (const ListenerEntry& entry : entries_) tracer->TraceMember(entry.listener());
}

// EventListenerStore. -----------------------------------------------------------------------------

bool EventListenerStore::Add(const InternedString& type, EventListener* listener,
                             const AddEventListenerOptions& options, ListenerEntry* out) {
  ListenerVector* listeners = Find(type);
  if (listeners == nullptr) {
    KILN_CHECK(types_.size() < kMaxListenerEntries, "too many event types at one target");
    listeners = MakeGarbageCollected<ListenerVector>();
    types_.Append(TypeEntry{type, listeners});
  }
  // A vector created just above is empty, so this add finds no duplicate and the new type entry is
  // not left without a listener.
  return listeners->Add(listener, options, out);
}

int32_t EventListenerStore::IndexOfType(const InternedString& type) const {
  for (uint32_t i = 0; i < types_.size(); ++i) {
    if (types_[i].type == type) return static_cast<int32_t>(i);
  }
  return -1;
}

ListenerVector* EventListenerStore::Find(const InternedString& type) const {
  int32_t index = IndexOfType(type);
  return index < 0 ? nullptr : types_[index].listeners;
}

void EventListenerStore::RemoveTypeAt(uint32_t index) {
  KILN_CHECK(index < types_.size(), "listener type index out of range");
  types_.RemoveAt(index);
}

// Leaves the firing records in place, so a firing in progress can still pop the record it pushed.
void EventListenerStore::Clear() {
  // Note: the buffer is not collected memory, so it may be freed during a sweep as well.
  types_.ClearAndFree();
}

void EventListenerStore::CopyToTarget(EventTarget* target) const {
  for (const TypeEntry& entry : types_) {
    for (uint32_t i = 0; i < entry.listeners->size(); ++i) {
      const ListenerEntry& listener = entry.listeners->at(i);
      if (listener.listener()->IsAttributeListener()) continue;
      // A separate copy, so the default applied for the new target does not alter the entry in
      // this store.
      AddEventListenerOptions options = listener.ToOptions();
      ApplyPassiveListenerDefault(target, entry.type, &options);
      (void)target->AddEventListenerInternal(entry.type, listener.listener(), options);
    }
  }
}

void EventListenerStore::Trace(GcTracer* tracer) const {
  for (const TypeEntry& entry : types_) tracer->TraceMember(entry.listeners);
}

}  // namespace engine
