// Mutation observers: option checks and registration, the record queue of each observer, and the
// process-wide queues that one microtask drains: the active observers (delivered in creation
// order), the suspended ones (their context is paused) and the slots with a pending slotchange
// event.

#include "engine/dom/observers/mutation_observer.h"
#include "engine/bindings/support/wrapper_type_record.h"

#include <v8.h>

#include <algorithm>
#include <memory>

#include "base/callback/bind.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/support/microtask_closure.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/nodes/mutation_observer_hooks.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/observers/mutation_record.h"
#include "engine/dom/shadow/slot_element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/heap_write_barrier.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {
namespace {

// Creation order of observers: smaller means older.
uint32_t g_next_priority = 0;
// A delivery microtask is queued and has not run yet.
bool g_delivery_scheduled = false;

struct DeliveryQueues {
  void Trace(GcTracer* tracer) const {
    for (MutationObserver* observer : active) tracer->TraceMember(observer);
    for (MutationObserver* observer : suspended) tracer->TraceMember(observer);
    for (Element* slot : slots) tracer->TraceMember(slot);
    for (MutationObserver* observer : delivering) tracer->TraceMember(observer);
    for (Element* slot : delivering_slots) tracer->TraceMember(slot);
  }
  std::vector<MutationObserver*> active;
  std::vector<MutationObserver*> suspended;
  std::vector<Element*> slots;
  // What a running delivery took from the queues: rooted here, since callbacks may collect.
  std::vector<MutationObserver*> delivering;
  std::vector<Element*> delivering_slots;
};

DeliveryQueues* Queues() {
  static GcRootHandle<DeliveryQueues>* root =
      new GcRootHandle<DeliveryQueues>(MakeGarbageCollected<DeliveryQueues>());
  return root->Get();
}

template <typename T>
void AddOnce(std::vector<T*>* items, T* item) {
  if (std::find(items->begin(), items->end(), item) != items->end()) return;
  items->push_back(item);
  HeapWriteBarrier(Queues(), item);
}

template <typename T>
void EraseOne(std::vector<T*>* items, const T* item) {
  auto found = std::find(items->begin(), items->end(), item);
  if (found != items->end()) items->erase(found);
}

void RunHeldTask(std::unique_ptr<std::function<void()>> task) { (*task)(); }

bool QueueOnCurrentInstance(std::function<void()> task) {
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  // FIXME: without a script instance on the thread no checkpoint comes, and the records wait
  // until a later record finds one; native-only pages would need a task of their own here.
  if (isolate == nullptr) return false;
  EnqueueMicrotaskClosure(
      isolate,
      base::BindOnce(&RunHeldTask, std::make_unique<std::function<void()>>(std::move(task))));
  return true;
}

MutationObserver::MicrotaskQueuer& Queuer() {
  static MutationObserver::MicrotaskQueuer* queuer =
      new MutationObserver::MicrotaskQueuer(&QueueOnCurrentInstance);
  return *queuer;
}

bool IsPaused(const MutationObserver* observer) {
  MutationObserverDelegate* delegate = observer->delegate();
  ExecutionContext* context = delegate != nullptr ? delegate->GetExecutionContext() : nullptr;
  return context != nullptr && context->IsContextPaused();
}

// The debugger attached to the engine instance the observer's callback runs on: the main one for a
// document's observer, else the calling thread's. Null when none is attached.
EngineDebuggerLink* DebuggerOf(const MutationObserver* observer) {
  v8::Isolate* main = MainEngineInstance();
  v8::Isolate* current = runtime_base::CurrentScriptIsolateIfAny();
  EngineDebuggerLink* main_link = main != nullptr ? EngineDebuggerLink::From(main) : nullptr;
  EngineDebuggerLink* current_link =
      current != nullptr ? EngineDebuggerLink::From(current) : nullptr;
  // Optimization: when both candidates give the same answer (most often: no debugger at all),
  // the context, which costs a script-handle lookup, need not be asked.
  if (main_link == current_link) return main_link;
  MutationObserverDelegate* delegate = observer->delegate();
  ExecutionContext* context = delegate != nullptr ? delegate->GetExecutionContext() : nullptr;
  return context != nullptr && context->IsDocument() ? main_link : current_link;
}

// Marks, on the timeline, the end of a record's asynchronous task (delivered or dropped), keyed
// by the record.
void TraceRecordTaskEnd(const MutationRecord* record) {
  static const base::TraceCategory* category = base::GetCategoryEnabled(kAsyncTaskTraceCategory);
  if (!category->IsEnabledForScope()) return;
  base::GetTraceRecorder()->AddTraceEventNow(
      'f', category, kAsyncTaskTraceEvent, nullptr, reinterpret_cast<uintptr_t>(record), 0, nullptr,
      nullptr, nullptr, nullptr, base::kTraceFlagHasLocalId | base::kTraceFlagBindToEnclosing);
}

}  // namespace

// The observer. ----------------------------------------------------------------------------------

MutationObserver* MutationObserver::Create(MutationObserverDelegate* delegate) {
  return MakeGarbageCollected<MutationObserver>(delegate, g_next_priority++);
}

MutationObserver::MutationObserver(MutationObserverDelegate* delegate, uint32_t priority)
    : delegate_(delegate), priority_(priority) {
  TrackedObjectMixin::Construct();
}

void MutationObserver::Trace(runtime_base::GcTracer* tracer) const {
  if (delegate_ != nullptr) TraceGcElement(tracer, delegate_);
  for (MutationRecord* record : pending_) tracer->TraceMember(record);
  for (MutationRecord* record : delivering_) tracer->TraceMember(record);
  for (MutationObserverRegistration* registration : registrations_) {
    tracer->TraceMember(registration);
  }
}

void MutationObserver::AddRegistration(MutationObserverRegistration* registration) {
  registrations_.push_back(registration);
  HeapWriteBarrier(this, registration);
}

void MutationObserver::RemoveRegistration(MutationObserverRegistration* registration) {
  EraseOne(&registrations_, registration);
}

void MutationObserver::Observe(Node* node, const MutationObserverInit& init,
                               BindingErrorState* errors) {
  uint32_t options = ObserveOptionsOf(init);
  std::vector<InternedString> filter;
  if (const char* refusal = ObserveOptionsRefusal(options)) {
    errors->ThrowTypeError(refusal);
    return;
  }
  if (init.attribute_filter.has_value()) {
    // Names interned already are referenced as they are.
    filter.reserve(init.attribute_filter->size());
    for (const RefString& name : *init.attribute_filter) filter.emplace_back(name);
  }
  node->RegisterMutationObserver(this, options, std::move(filter));
}

uint32_t MutationObserver::ObserveOptionsOf(const MutationObserverInit& init) {
  uint32_t options = 0;
  if (init.attribute_old_value.value_or(false)) options |= kObserveAttributeOldValue;
  if (init.attribute_filter.has_value()) options |= kObserveAttributeFilter;
  // Old values or a filter imply the type they belong to, unless it was given as false.
  if (init.attributes.has_value()) {
    if (*init.attributes) options |= kObserveAttributes;
  } else if (init.attribute_old_value.has_value() || init.attribute_filter.has_value()) {
    options |= kObserveAttributes;
  }
  if (init.character_data_old_value.value_or(false)) options |= kObserveCharacterDataOldValue;
  if (init.character_data.has_value()) {
    if (*init.character_data) options |= kObserveCharacterData;
  } else if (init.character_data_old_value.has_value()) {
    options |= kObserveCharacterData;
  }
  if (init.child_list) options |= kObserveChildList;
  if (init.subtree) options |= kObserveSubtree;
  return options;
}

const char* MutationObserver::ObserveOptionsRefusal(uint32_t options) {
  if ((options & kObserveAttributes) == 0 && (options & kObserveAttributeOldValue) != 0) {
    return "The options object may only set 'attributeOldValue' to true when 'attributes' is "
           "true or not present.";
  }
  if ((options & kObserveAttributes) == 0 && (options & kObserveAttributeFilter) != 0) {
    return "The options object may only set 'attributeFilter' when 'attributes' is true or not "
           "present.";
  }
  if ((options & kObserveCharacterData) == 0 && (options & kObserveCharacterDataOldValue) != 0) {
    return "The options object may only set 'characterDataOldValue' to true when "
           "'characterData' is true or not present.";
  }
  if ((options & kObserveTypeMask) == 0) {
    return "The options object must set at least one of 'attributes', 'characterData', or "
           "'childList' to true.";
  }
  return nullptr;
}

void MutationObserver::Disconnect() {
  CancelAsyncTaskProbes();
  pending_.clear();
  std::vector<MutationObserverRegistration*> registrations = registrations_;
  for (MutationObserverRegistration* registration : registrations) {
    if (std::find(registrations_.begin(), registrations_.end(), registration) ==
        registrations_.end()) {
      continue;
    }
    if (Node* node = registration->node()) {
      node->UnregisterMutationObserver(registration);
    } else {
      registration->Dispose();
    }
    // Whatever path ran, the observer no longer keeps the registration.
    RemoveRegistration(registration);
  }
}

std::vector<MutationRecord*> MutationObserver::TakeRecords() {
  CancelAsyncTaskProbes();
  std::vector<MutationRecord*> records = std::move(pending_);
  pending_.clear();
  return records;
}

bool MutationObserver::IsContextDestroyed() const {
  ExecutionContext* context = delegate_ != nullptr ? delegate_->GetExecutionContext() : nullptr;
  return context == nullptr || context->IsContextDestroyed();
}

void MutationObserver::EnqueueRecord(MutationRecord* record) {
  pending_.push_back(record);
  HeapWriteBarrier(this, record);
  EnsureDeliveryScheduled();
  AddOnce(&Queues()->active, this);
  if (EngineDebuggerLink* link = DebuggerOf(this)) link->AsyncTaskScheduled(record->type(), record);
}

void MutationObserver::CancelAsyncTaskProbes() {
  if (pending_.empty()) return;
  EngineDebuggerLink* link = DebuggerOf(this);
  for (MutationRecord* record : pending_) {
    if (link != nullptr) link->AsyncTaskCanceled(record);
    TraceRecordTaskEnd(record);
  }
}

void MutationObserver::EnsureDeliveryScheduled() {
  // Scheduled by a flag of its own, not by the queues being non-empty: records queued while no
  // microtask could be queued must not keep every later delivery from being scheduled.
  if (g_delivery_scheduled) return;
  g_delivery_scheduled = Queuer()(&MutationObserver::DeliverAll);
}

void MutationObserver::Deliver() {
  // Transient registrations last until the observer's next delivery.
  std::vector<MutationObserverRegistration*> with_transients;
  for (MutationObserverRegistration* registration : registrations_) {
    if (!registration->transient_nodes().empty()) with_transients.push_back(registration);
  }
  for (MutationObserverRegistration* registration : with_transients) {
    registration->ClearTransientRegistrations();
  }
  if (pending_.empty()) return;
  // Held in a traced member while the callback runs, which may collect.
  std::vector<MutationRecord*> records = std::move(pending_);
  pending_.clear();
  delivering_.insert(delivering_.end(), records.begin(), records.end());
  size_t mark = delivering_.size() - records.size();
  // The debugger sees one task per delivery, named by its first record; the other records'
  // tasks end with it: they are cancelled, so that none of them stays scheduled for ever.
  const MutationRecord* task = records.front();
  EngineDebuggerLink* link = DebuggerOf(this);
  if (link != nullptr) link->AsyncTaskStarted(task);
  TraceRecordTaskEnd(task);
  if (delegate_ != nullptr) delegate_->Deliver(records, *this);
  if (link != nullptr) {
    link->AsyncTaskFinished(task);
    // None of them recurs.
    for (const MutationRecord* record : records) link->AsyncTaskCanceled(record);
  }
  delivering_.resize(mark);
}

void MutationObserver::DeliverAll() {
  g_delivery_scheduled = false;
  DeliveryQueues* queues = Queues();
  // Both queues are taken whole: what the callbacks queue goes to the next microtask.
  std::vector<MutationObserver*> observers = std::move(queues->active);
  queues->active.clear();
  std::vector<Element*> slots = std::move(queues->slots);
  queues->slots.clear();
  std::sort(observers.begin(), observers.end(),
            [](const MutationObserver* a, const MutationObserver* b) {
              return a->priority() < b->priority();
            });
  size_t observers_mark = queues->delivering.size();
  size_t slots_mark = queues->delivering_slots.size();
  queues->delivering.insert(queues->delivering.end(), observers.begin(), observers.end());
  queues->delivering_slots.insert(queues->delivering_slots.end(), slots.begin(), slots.end());
  for (MutationObserver* observer : observers) {
    // An observer whose context is gone gets no callback; its records go with it.
    MutationObserverDelegate* delegate = observer->delegate();
    ExecutionContext* context = delegate != nullptr ? delegate->GetExecutionContext() : nullptr;
    if (context != nullptr && context->IsContextDestroyed()) {
      (void)observer->TakeRecords();
      continue;
    }
    if (IsPaused(observer)) {
      AddOnce(&queues->suspended, observer);
    } else {
      observer->Deliver();
    }
  }
  // The slots may signal again from here on: a change their listeners make queues a new event.
  for (Element* slot : slots) {
    if (SlotElement* element = SlotElement::From(slot)) element->ClearSlotChangeSignalled();
  }
  RefString type;
  MakeRefString(&type, "slotchange");
  for (Element* slot : slots) {
    Event* event = Event::CreateWithCurrentTime(type, /*bubbles=*/true, /*cancelable=*/false);
    event->SetTarget(slot);
    event->SetTrusted();
    DispatchEventOrQueue(slot, event->CreateDispatchRecord());
  }
  queues->delivering.resize(observers_mark);
  queues->delivering_slots.resize(slots_mark);
}

void MutationObserver::ResumeSuspendedObservers() {
  DeliveryQueues* queues = Queues();
  if (queues->suspended.empty()) return;
  std::vector<MutationObserver*> suspended = queues->suspended;
  for (MutationObserver* observer : suspended) {
    if (IsPaused(observer)) continue;
    EraseOne(&queues->suspended, observer);
    EnsureDeliveryScheduled();
    AddOnce(&queues->active, observer);
  }
}

void MutationObserver::EnqueueSlotChange(Element* slot) {
  DeliveryQueues* queues = Queues();
  if (std::find(queues->slots.begin(), queues->slots.end(), slot) != queues->slots.end()) return;
  EnsureDeliveryScheduled();
  // Without a microtask to fire it (no script instance on the thread) the event is dropped
  // rather than kept, which would hold the slot and its document alive; the slot may signal
  // again.
  if (!g_delivery_scheduled) {
    if (SlotElement* element = SlotElement::From(slot)) element->ClearSlotChangeSignalled();
    return;
  }
  queues->slots.push_back(slot);
  HeapWriteBarrier(queues, slot);
}

void MutationObserver::CleanSlotChangeList(Document* document) {
  std::vector<Element*>& slots = Queues()->slots;
  std::erase_if(slots, [document](Element* slot) {
    if (slot->document() != document) return false;
    if (SlotElement* element = SlotElement::From(slot)) element->ClearSlotChangeSignalled();
    return true;
  });
}

MutationObserver::MicrotaskQueuer MutationObserver::SetMicrotaskQueuerForTesting(
    MicrotaskQueuer queuer) {
  MicrotaskQueuer previous = std::move(Queuer());
  Queuer() = queuer ? std::move(queuer) : MicrotaskQueuer(&QueueOnCurrentInstance);
  DeliveryQueues* queues = Queues();
  queues->active.clear();
  queues->suspended.clear();
  queues->slots.clear();
  g_delivery_scheduled = false;
  return previous;
}

// The observers of one mutation. ---------------------------------------------------------------

InterestedObservers* InterestedObservers::Collect(Node* node, uint32_t type,
                                                  uint32_t old_value_mask,
                                                  const QualifiedName* name) {
  if (MutationNoticesWithheld::Active()) return nullptr;
  MutationObserverInterests interests;
  node->GetRegisteredMutationObserversOfType(&interests, type, name);
  if (interests.empty()) return nullptr;
  return MakeGarbageCollected<InterestedObservers>(std::move(interests), old_value_mask);
}

void InterestedObservers::Trace(runtime_base::GcTracer* tracer) const {
  for (const auto& entry : observers_) tracer->TraceMember(entry.first);
}

void InterestedObservers::TraceAsMember(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(this);
}

bool InterestedObservers::HasOldValueObserver() const {
  return std::any_of(observers_.begin(), observers_.end(),
                     [this](const auto& entry) { return (entry.second & old_value_mask_) != 0; });
}

void InterestedObservers::EnqueueRecord(MutationRecord* record) {
  MutationRecord* without_old_value = nullptr;
  for (const auto& [observer, old_values] : observers_) {
    if ((old_values & old_value_mask_) != 0) {
      observer->EnqueueRecord(record);
      continue;
    }
    if (without_old_value == nullptr) {
      without_old_value =
          record->old_value().IsNull() ? record : MutationRecord::WrapWithNullOldValue(record);
    }
    observer->EnqueueRecord(without_old_value);
  }
}

void InterestedObservers::EnqueueChildListRecord(Node* target, const GcHeapVector<Node*>& added,
                                                 const GcHeapVector<Node*>& removed,
                                                 Node* previous_sibling, Node* next_sibling) {
  std::vector<Node*> added_nodes(added.begin(), added.end());
  std::vector<Node*> removed_nodes(removed.begin(), removed.end());
  EnqueueRecord(MutationRecord::MakeChildListRecord(
      target, std::move(added_nodes), std::move(removed_nodes), previous_sibling, next_sibling));
}

void InterestedObservers::EnqueueAttributeRecord(Element* element, const QualifiedName* name,
                                                 const RefString& old_value) {
  EnqueueRecord(MutationRecord::MakeAttributesRecord(element, name, old_value));
}

// The mutation sites' finders. -----------------------------------------------------------------

ChildListRecordSink* FindChildListObservers(Node* target) {
  return InterestedObservers::Collect(target, kObserveChildList, 0, nullptr);
}

AttributeRecordSink* FindAttributeObservers(Element* element, const QualifiedName* name) {
  return InterestedObservers::Collect(element, kObserveAttributes, kObserveAttributeOldValue, name);
}

void QueueCharacterDataRecord(Node* node, const RefString& old_value) {
  Document* document = node->document();
  if (document == nullptr || (document->mutation_observer_types() & kCharacterDataObservers) == 0) {
    return;
  }
  InterestedObservers* observers = InterestedObservers::Collect(
      node, kObserveCharacterData, kObserveCharacterDataOldValue, nullptr);
  if (observers == nullptr) return;
  observers->EnqueueRecord(MutationRecord::MakeCharacterDataRecord(node, old_value));
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord MutationObserver::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "MutationObserver",
    (kWrapperClassIdOther << 1) | kWrapperMayHavePendingActivity};

}  // namespace engine
