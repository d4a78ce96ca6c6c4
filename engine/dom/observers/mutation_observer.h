// MutationObserver: a script's (or native code's) observer of node-tree changes: its callback
// holder, the records waiting for it, its registrations on nodes, and its rank among observers
// (creation order). InterestedObservers: the observers one mutation concerns, each with the
// old-value options it asked for; the mutation sites hand it their records.
//
//   auto* observer = MutationObserver::Create(delegate);
//   observer->Observe(node, init, &errors);          // registers, or throws a TypeError
//   ...                                              // mutations queue records
//   // at the next microtask checkpoint every observer with records is delivered, oldest first
//   observer->Disconnect();                          // pending records are dropped
//
// One microtask is pending while any observer has records or any slot a pending slotchange event.
// An observer whose context is paused waits in a suspended set until the context resumes. The
// queues are process-wide roots of the main thread's heap; main thread only.

#ifndef ENGINE_DOM_OBSERVERS_MUTATION_OBSERVER_H_
#define ENGINE_DOM_OBSERVERS_MUTATION_OBSERVER_H_

#include <stdint.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/bindings/core/tracked_object_set.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/hooks/attribute_record_sink.h"
#include "engine/dom/nodes/child_list_change_collector.h"
#include "engine/dom/observers/mutation_observer_registration.h"
#include "engine/heap/gc_trace_traits.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class BindingErrorState;
class Document;
class Element;
class ExecutionContext;
class MutationRecord;
class Node;

// What receives an observer's records: the script callback, or native code.
class MutationObserverDelegate : public GcMixin {
 public:
  // Called with every pending record, in the order queued.
  virtual void Deliver(const std::vector<MutationRecord*>& records, MutationObserver& observer) = 0;
  // The context the callback runs in; null when it is gone.
  virtual ExecutionContext* GetExecutionContext() const = 0;

 protected:
  ~MutationObserverDelegate() = default;
};

// The options of observe(); absent members were not given.
struct MutationObserverInit {
  bool child_list = false;
  std::optional<bool> attributes = std::nullopt;
  std::optional<bool> character_data = std::nullopt;
  bool subtree = false;
  std::optional<bool> attribute_old_value = std::nullopt;
  std::optional<bool> character_data_old_value = std::nullopt;
  std::optional<std::vector<RefString>> attribute_filter = std::nullopt;
};

// A tracked object: while records wait for delivery its wrapper stays alive, so what scripts
// stored on it is still there when the callback runs. (Its finished test stays false: asking its
// delegate for the context would touch script handles inside a collection, and a destroyed
// context's records are dropped at the next delivery anyway.)
class MutationObserver final : public WrappableObject, public TrackedObjectMixin {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  // A null delegate makes an observer whose records are taken only through TakeRecords.
  static MutationObserver* Create(MutationObserverDelegate* delegate);
  MutationObserver(MutationObserverDelegate* delegate, uint32_t priority);
  void Trace(runtime_base::GcTracer* tracer) const override;

  // Registers for `node` with the options `init` resolves to; a TypeError (nothing registered)
  // when they ask for old values or a filter of a type left out, or for no type of change.
  void Observe(Node* node, const MutationObserverInit& init, BindingErrorState* errors);
  // The option mask `init` resolves to (kObserve* bits): old values and a filter imply the type
  // they belong to unless that type was given (as false).
  static uint32_t ObserveOptionsOf(const MutationObserverInit& init);
  // The type error's message for a mask that cannot be registered, checked in this order: an
  // attribute old value without attributes, a filter without attributes, a character-data old
  // value without character data, no type at all. Null for a mask that can.
  static const char* ObserveOptionsRefusal(uint32_t options);
  // Drops the pending records and ends every registration, transient ones included.
  void Disconnect();
  // The pending records, which are no longer pending.
  std::vector<MutationRecord*> TakeRecords();

  // Appends the record and makes sure a delivery is scheduled; an attached debugger sees the
  // record as a scheduled asynchronous task (named by its type, keyed by the record).
  void EnqueueRecord(MutationRecord* record);
  // Tells an attached debugger (and the timeline) that the pending records' tasks will not run;
  // the records stay pending.
  void CancelAsyncTaskProbes();
  bool HasPendingActivity() const override { return !pending_.empty(); }
  WrappableObject* TrackedWrappable() override { return this; }
  bool IsContextDestroyed() const;
  uint32_t priority() const { return priority_; }
  MutationObserverDelegate* delegate() const { return delegate_; }

  // The registrations' bookkeeping (mutation_observer_registration.cc).
  const std::vector<MutationObserverRegistration*>& registrations() const { return registrations_; }
  void AddRegistration(MutationObserverRegistration* registration);
  void RemoveRegistration(MutationObserverRegistration* registration);

  // The microtask: delivers every active observer in creation order (paused ones wait), then
  // fires the pending slotchange events.
  static void DeliverAll();
  // A context stopped being paused: its waiting observers become active again.
  static void ResumeSuspendedObservers();
  // Queues a slotchange event for `slot` (once until it fires).
  static void EnqueueSlotChange(Element* slot);
  // The document goes away: its slots' pending slotchange events are dropped.
  static void CleanSlotChangeList(Document* document);

  // Where delivery microtasks go; the default queues them on the current script instance. A
  // queuer answers whether it took the task: one that could not (no script instance on the
  // thread) leaves the next record to try again. Setting one starts from empty queues.
  using MicrotaskQueuer = std::function<bool(std::function<void()> task)>;
  static MicrotaskQueuer SetMicrotaskQueuerForTesting(MicrotaskQueuer queuer);

 private:
  static void EnsureDeliveryScheduled();
  void Deliver();

  MutationObserverDelegate* delegate_;
  std::vector<MutationRecord*> pending_;
  // The records of a running delivery.
  std::vector<MutationRecord*> delivering_;
  std::vector<MutationObserverRegistration*> registrations_;
  uint32_t priority_;
};

// The observers one mutation concerns. Collect returns null when there are none.
class InterestedObservers : public ChildListRecordSink, public AttributeRecordSink {
 public:
  // `type` is the mutation's option bit, `old_value_mask` the option bit that asks for its old
  // value, `name` the attribute's name (null for other changes).
  static InterestedObservers* Collect(Node* node, uint32_t type, uint32_t old_value_mask,
                                      const QualifiedName* name);
  InterestedObservers(MutationObserverInterests observers, uint32_t old_value_mask)
      : observers_(std::move(observers)), old_value_mask_(old_value_mask) {}
  void Trace(runtime_base::GcTracer* tracer) const;

  bool HasOldValueObserver() const;
  // Observers that asked for the old value get `record`; the others share one record without it.
  void EnqueueRecord(MutationRecord* record);

  void EnqueueChildListRecord(Node* target, const GcHeapVector<Node*>& added,
                              const GcHeapVector<Node*>& removed, Node* previous_sibling,
                              Node* next_sibling) override;
  void EnqueueAttributeRecord(Element* element, const QualifiedName* name,
                              const RefString& old_value) override;
  void TraceAsMember(runtime_base::GcTracer* tracer) const override;

 private:
  MutationObserverInterests observers_;
  uint32_t old_value_mask_;
};

// What the observers' node-tree hooks (mutation_observer_dom_hooks.h) answer the mutation sites
// with.
ChildListRecordSink* FindChildListObservers(Node* target);
AttributeRecordSink* FindAttributeObservers(Element* element, const QualifiedName* name);
// Queues a characterData record for `node` when observers want one.
void QueueCharacterDataRecord(Node* node, const RefString& old_value);

}  // namespace engine

#endif  // ENGINE_DOM_OBSERVERS_MUTATION_OBSERVER_H_
