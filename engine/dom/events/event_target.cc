// Registration, firing and the target-level dispatch entries of EventTarget (see
// event_target.h).

#include "engine/dom/events/event_target.h"
#include "engine/bindings/support/wrapper_type_record.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/check/check.h"
#include "base/metrics/histogram.h"
#include "base/text/utf_conversion.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/support/world_activity_logger.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_hooks.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/node_target_queries.h"
#include "engine/dom/hooks/user_callback_probe.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {

namespace {

// Features counted when scripts give a passive value to a scroll-blocking listener.
constexpr uint16_t kPassiveTrueGivenFeature = 1417;
constexpr uint16_t kPassiveFalseGivenFeature = 1418;

// The legacy event type pairs: an event of the first type whose target has no listener of it
// runs the listeners of the second; and the features counted by who listened.
struct LegacyPair {
  const InternedString EventTypeNames::*type;
  const InternedString EventTypeNames::*legacy;
  uint16_t legacy_only_feature;
  uint16_t own_only_feature;
  uint16_t both_feature;
};
constexpr LegacyPair kLegacyPairs[] = {
    {&EventTypeNames::transitionend, &EventTypeNames::webkit_transition_end, 18, 19, 20},
    {&EventTypeNames::animationstart, &EventTypeNames::webkit_animation_start, 131, 132, 133},
    {&EventTypeNames::animationend, &EventTypeNames::webkit_animation_end, 128, 129, 130},
    {&EventTypeNames::animationiteration, &EventTypeNames::webkit_animation_iteration, 134, 135,
     136},
    {&EventTypeNames::wheel, &EventTypeNames::mousewheel, 1125, 1126, 1127},
};

const LegacyPair* LegacyPairOfType(const InternedString& type) {
  const EventTypeNames& names = GetEventTypeNames();
  for (const LegacyPair& pair : kLegacyPairs) {
    if (names.*pair.type == type) return &pair;
  }
  return nullptr;
}

std::string Utf8Of(const RefString& text) {
  std::u16string units;
  units.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) units.push_back(text[i]);
  return base::ConvertWideToUtf8(units);
}

// Tells the activity logger of the calling isolated world (if any) about an added listener.
void LogListenerAdded(const EventTarget* target, const InternedString& type) {
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  if (isolate == nullptr || !isolate->InContext()) return;
  ScriptWorld& world = ScriptContextState::FromContext(isolate->GetCurrentContext())->world();
  if (world.IsMainWorld()) return;
  WorldActivityLogger* logger = ActivityLoggerRegistry::Find(world.id(), "");
  if (logger == nullptr) return;
  const Node* node = target->ToNode();
  std::string name = node != nullptr ? Utf8Of(NodeNameOf(*node)) : target->InterfaceName();
  logger->LogMethod("EventTarget.addEventListener", {name, Utf8Of(type.string())});
}

void CountLegacyTypeFeature(const EventTarget* target, const LegacyPair* pair,
                            const ListenerVector* own, const ListenerVector* legacy) {
  if (pair == nullptr || (own == nullptr && legacy == nullptr)) return;
  uint16_t feature = own != nullptr && legacy != nullptr ? pair->both_feature
                     : own != nullptr                    ? pair->own_only_feature
                                                         : pair->legacy_only_feature;
  CountEventTargetFeature(target, feature);
}

// The passive mode an event carries while `entry` runs.
uint32_t PassiveModeFor(const ListenerEntry& entry) {
  if (!entry.passive()) return entry.passive_given_by_caller() ? 1 : 0;
  if (entry.passive_forced()) return 3;
  return entry.passive_given_by_caller() ? 2 : 4;
}

// What script listeners read of the events they are called with.
WrappableObject* EventObjectOf(Event* event) { return event; }
WrappableObject* CurrentTargetOf(Event* event) { return event->CurrentTarget(); }
void TellTargetListenerThrew(Event* event) {
  if (EventTarget* target = event->target()) target->ListenerThrewException();
}

void EnsureScriptListenerEventAccess() {
  static const ScriptListenerEventAccess kAccess = {&EventObjectOf, &CurrentTargetOf,
                                                    &TellTargetListenerThrew};
  static const bool installed = (SetScriptListenerEventAccess(&kAccess), true);
  (void)installed;
}

void ReportBlockedEvent(ExecutionContext* context, const Event& event, ListenerEntry* entry,
                        double delay_seconds) {
  if (!entry->listener()->IsScriptListener()) return;
  const EventHooks& hooks = CurrentEventHooks();
  if (hooks.report_performance_violation != nullptr) {
    std::string message = SlowListenerMessage(event, delay_seconds);
    RefString text;
    MakeRefStringFromUtf8(&text, message.data(), message.size());
    hooks.report_performance_violation(context, kViolationBlockedEvent, text, delay_seconds);
  }
  entry->SetBlockedWarningEmitted();
}

// Whether the document-level rule that forces listeners passive breaks pages that expected to
// cancel: the run of a forced-passive listener records whether it tried.
void RecordForcedPassiveCancel(const Event& event) {
  if (base::LinearBucketHistogram* histogram = base::LinearBucketHistogram::GetOrCreate(
          kForcedPassiveListenerCancelHistogram, 1, 2, 3, base::kReportingFlag)) {
    histogram->Add(event.HasFlag(kEventCancelInPassiveListener) ? 1 : 0);
  }
}

}  // namespace

bool IsScrollBlockingType(const InternedString& type) {
  const EventTypeNames& names = GetEventTypeNames();
  return type == names.touchstart || type == names.touchmove || type == names.wheel ||
         type == names.mousewheel;
}

std::string SlowListenerMessage(const Event& event, double seconds) {
  return "Handling of '" + Utf8Of(event.type()) + "' input event was delayed for " +
         std::to_string(std::llround(seconds * 1000)) + " ms because the main thread was busy.";
}

DispatchResult DispatchResultOf(const Event& event) {
  if (event.HasFlag(kEventCanceled)) return kDispatchCanceledByListener;
  if (event.HasFlag(kEventDefaultHandled)) return kDispatchCanceledByDefaultHandler;
  return kDispatchNotCanceled;
}

void CountEventTargetFeature(const EventTarget* target, uint16_t feature_id) {
  CountDocumentFeatureUse(target->GetExecutionContext(), feature_id);
}

void CountListenerTypeFeature(const EventTarget* target, const InternedString& type) {
  // Each thread its own: a text and its record belong to the thread that made them, and workers
  // run this on their threads too.
  static thread_local const InternedString kPointerTypes[10] = {
      InternedString("pointerdown"),       InternedString("pointerup"),
      InternedString("pointermove"),       InternedString("pointerover"),
      InternedString("pointerout"),        InternedString("pointerenter"),
      InternedString("pointerleave"),      InternedString("pointercancel"),
      InternedString("gotpointercapture"), InternedString("lostpointercapture")};
  static thread_local const InternedString kSubtreeModified("DOMSubtreeModified");
  static thread_local const InternedString kNodeInserted("DOMNodeInserted");
  static thread_local const InternedString kNodeRemoved("DOMNodeRemoved");
  uint16_t feature = 0;
  if (type == kSubtreeModified) {
    feature = kSubtreeModifiedListenerFeature;
  } else if (type == kNodeInserted) {
    feature = kNodeInsertedListenerFeature;
  } else if (type == kNodeRemoved) {
    feature = kNodeRemovedListenerFeature;
  } else {
    for (int i = 0; i < 10; ++i) {
      if (kPointerTypes[i] == type) feature = kPointerListenerFeature;
    }
  }
  if (feature != 0) CountEventTargetFeature(target, feature);
}

void ApplyPassiveListenerDefault(EventTarget* target, const InternedString& type,
                                 AddEventListenerOptions* options) {
  // 1. What the caller gave, before anything is defaulted.
  options->passive_given_by_caller = options->passive_given;
  // 2. Outside the scroll-blocking types a missing passive is false.
  if (!IsScrollBlockingType(type)) {
    if (!options->passive_given) {
      options->passive_given = true;
      options->passive = false;
    }
    return;
  }
  // 3. Scripts that say what they want are counted.
  if (options->passive_given) {
    CountEventTargetFeature(
        target, options->passive ? kPassiveTrueGivenFeature : kPassiveFalseGivenFeature);
  }
  // 4. The forced document-level rule for touch starts and moves.
  const EventHooks& hooks = CurrentEventHooks();
  const EventTypeNames& names = GetEventTypeNames();
  if (hooks.passive_document_listeners_forced && !options->passive_given &&
      (type == names.touchstart || type == names.touchmove) && IsDocumentLevelTarget(target)) {
    options->passive_given = options->passive = options->passive_forced = true;
    return;
  }
  // 5. The passive-listener setting.
  ExecutionContext* context = target->GetExecutionContext();
  int32_t setting = 0;
  if (hooks.passive_listener_setting != nullptr && context != nullptr)
    setting = hooks.passive_listener_setting(context);
  if (setting == 2 || (setting == 1 && !options->passive_given)) {
    options->passive = true;
  } else if (!options->passive_given) {
    options->passive = false;
  }
  options->passive_given = true;
  // 6. A listener left blocking is a violation.
  if (!options->passive && hooks.report_performance_violation != nullptr) {
    std::string message = "Added a non-passive listener to the scroll-blocking '" +
                          Utf8Of(type.string()) +
                          "' event; marking it passive keeps the page responsive.";
    RefString text;
    MakeRefStringFromUtf8(&text, message.data(), message.size());
    hooks.report_performance_violation(context, kViolationBlockingListener, text, 0);
  }
}

// Registration. ---------------------------------------------------------------------------------

bool EventTarget::AddEventListenerInternal(const InternedString& type, EventListener* listener,
                                           const AddEventListenerOptions& options) {
  if (listener == nullptr) return false;
  LogListenerAdded(this, type);
  ListenerEntry entry;
  if (!EnsureListenerStore()->Add(type, listener, options, &entry)) return false;
  // The wrapper barrier: a listener stored into a target the script engine has traced.
  if (listener->IsScriptListener()) HeapWriteBarrier(this, listener);
  AddedEventListener(type, entry);
  return true;
}

bool EventTarget::RemoveEventListenerInternal(const InternedString& type, EventListener* listener,
                                              const AddEventListenerOptions& options) {
  EventListenerStore* store = GetListenerStore();
  if (listener == nullptr || store == nullptr) return false;
  int32_t type_index = store->IndexOfType(type);
  if (type_index < 0) return false;
  ListenerVector* listeners = store->type_at(type_index).listeners;
  int32_t removed_index = -1;
  ListenerEntry removed;
  bool was_removed = listeners->Remove(listener, options, &removed_index, &removed);
  if (listeners->empty()) store->RemoveTypeAt(type_index);
  if (!was_removed) return false;
  // Firings of this type in progress neither skip a listener nor run one twice.
  uint32_t index = static_cast<uint32_t>(removed_index);
  for (uint32_t i = 0; i < store->firing_count(); ++i) {
    FiringIterator& firing = store->firing_at(i);
    if (!(firing.event->interned_type() == type) || index >= *firing.end) continue;
    --*firing.end;
    if (index < *firing.next) --*firing.next;
  }
  RemovedEventListener(type, removed);
  return true;
}

bool EventTarget::AddListenerWithOptions(const InternedString& type, EventListener* listener,
                                         bool capture) {
  AddEventListenerOptions options = AddEventListenerOptions::ForCapture(capture);
  options.once_given = true;
  ApplyPassiveListenerDefault(this, type, &options);
  return AddEventListenerInternal(type, listener, options);
}

bool EventTarget::AddListenerWithUnion(const InternedString& type, EventListener* listener,
                                       const AddEventListenerOptionsOrBoolean& options) {
  if (options.kind != AddEventListenerOptionsOrBoolean::kDictionary)
    return AddListenerWithOptions(type, listener, options.capture);
  AddEventListenerOptions dictionary = options.dictionary;
  dictionary.passive_forced = dictionary.passive_given_by_caller = false;
  ApplyPassiveListenerDefault(this, type, &dictionary);
  return AddEventListenerInternal(type, listener, dictionary);
}

bool EventTarget::RemoveEventListener(const InternedString& type, EventListener* listener,
                                      bool capture) {
  return RemoveEventListenerInternal(type, listener, AddEventListenerOptions::ForCapture(capture));
}

EventListener* EventTarget::FindAttributeListener(const InternedString& type) const {
  EventListenerStore* store = GetListenerStore();
  ListenerVector* listeners = store != nullptr ? store->Find(type) : nullptr;
  if (listeners == nullptr) return nullptr;
  ExecutionContext* context = GetExecutionContext();
  for (uint32_t i = 0; i < listeners->size(); ++i) {
    EventListener* listener = listeners->at(i).listener();
    if (listener->IsAttributeListener() && listener->BelongsToCurrentWorld(context))
      return listener;
  }
  return nullptr;
}

bool EventTarget::SetAttributeListener(const InternedString& type, EventListener* listener) {
  EventListener* existing = FindAttributeListener(type);
  if (existing != nullptr && listener != nullptr) {
    // Note: the new handler takes the old one's place, so it runs where the first one was added
    // among the target's listeners; the type's registrations are otherwise unchanged.
    ListenerVector* listeners = GetListenerStore()->Find(type);
    for (uint32_t i = 0; i < listeners->size(); ++i) {
      if (listeners->at(i).listener() != existing) continue;
      listeners->at(i).ReplaceListener(listener);
      return true;
    }
  }
  if (existing != nullptr) (void)RemoveEventListener(type, existing, /*capture=*/false);
  if (listener == nullptr) return false;
  return AddListenerWithOptions(type, listener, /*capture=*/false);
}

void EventTarget::RemoveAllListeners() {
  EventListenerStore* store = GetListenerStore();
  if (store == nullptr) return;
  store->Clear();
  // Firings in progress run no further listener.
  for (uint32_t i = 0; i < store->firing_count(); ++i) {
    *store->firing_at(i).next = 0;
    *store->firing_at(i).end = 0;
  }
}

BufferVector<RefString> EventTarget::EventTypes() const {
  BufferVector<RefString> types;
  if (EventListenerStore* store = GetListenerStore()) {
    for (uint32_t i = 0; i < store->type_count(); ++i)
      types.Append(store->type_at(i).type.string());
  }
  return types;
}

bool EventTarget::HasEventListeners(const InternedString& type) const {
  EventListenerStore* store = GetListenerStore();
  return store != nullptr && store->HasType(type);
}

bool EventTarget::HasEventListeners() const {
  EventListenerStore* store = GetListenerStore();
  return store != nullptr && !store->empty();
}

// Dispatch. -------------------------------------------------------------------------------------

bool EventTarget::DispatchEventForScript(Event* event, BindingErrorState* errors) {
  if (!event->IsInitialized()) {
    errors->ThrowDomException(
        kInvalidStateErrorCode,
        "The event must be initialised (by initEvent) before it is dispatched.");
    return false;
  }
  if (event->IsBeingDispatched()) {
    errors->ThrowDomException(kInvalidStateErrorCode, "The event is already being dispatched.");
    return false;
  }
  if (GetExecutionContext() == nullptr) return false;
  event->ClearFlag(kEventTrusted);
  return DispatchEventInternal(event) != kDispatchCanceledByListener;
}

DispatchResult EventTarget::DispatchTrustedEvent(Event* event) {
  event->SetTrusted();
  return DispatchEventInternal(event);
}

DispatchResult EventTarget::DispatchAtTarget(Event* event) {
  event->SetTarget(this);
  event->SetCurrentTarget(this);
  event->set_event_phase(kEventPhaseAtTarget);
  DispatchResult result = FireListeners(event);
  event->set_event_phase(kEventPhaseNone);
  // Note: outside a dispatch scripts read no current target.
  event->SetCurrentTarget(nullptr);
  return result;
}

DispatchResult EventTarget::FireListeners(Event* event) {
  EventListenerStore* store = GetListenerStore();
  if (store == nullptr) return kDispatchNotCanceled;
  const InternedString type = event->interned_type();
  // An event of a legacy pair's type may run the listeners of the pair's legacy type.
  const LegacyPair* pair = LegacyPairOfType(type);
  ListenerVector* legacy =
      pair != nullptr ? store->Find(GetEventTypeNames().*pair->legacy) : nullptr;
  ListenerVector* own = store->Find(type);
  bool fired = false;
  if (own != nullptr) {
    fired = InvokeListenerVector(event, store, own);
  } else if (legacy != nullptr) {
    event->SetInternedType(GetEventTypeNames().*pair->legacy);
    fired = InvokeListenerVector(event, store, legacy);
    event->SetInternedType(type);
  } else {
    return DispatchResultOf(*event);
  }
  if (fired) {
    event->DoneFiringAtCurrentTarget();
    CountLegacyTypeFeature(this, pair, own, legacy);
  }
  return DispatchResultOf(*event);
}

bool EventTarget::InvokeListenerVector(Event* event, EventListenerStore* store,
                                       ListenerVector* listeners) {
  ExecutionContext* context = GetExecutionContext();
  if (context == nullptr) return false;
  EnsureScriptListenerEventAccess();
  // The end is taken now: listeners added during the firing do not run in it. Removals adjust
  // both indexes through the store's firing record.
  uint32_t next = 0;
  uint32_t end = listeners->size();
  store->PushFiring(FiringIterator{event, &next, &end});
  // Whether a slow start of this firing is reported against non-passive listeners.
  bool report_blocking = false;
  const EventHooks& hooks = CurrentEventHooks();
  if (hooks.blocked_event_threshold != nullptr) {
    double threshold = hooks.blocked_event_threshold(context, *event);
    if (threshold != 0) {
      double delay = static_cast<double>(EventTimeNow() - event->time_stamp()) / 1e6;
      report_blocking = delay > threshold;
    }
  }
  const uint16_t phase = event->event_phase();
  bool fired = false;
  while (next < end) {
    // Note: the stop is tested before the next entry is touched, so a once listener after the
    // listener that stopped stays registered.
    if (event->HasFlag(kEventImmediatePropagationStopped)) break;
    ListenerEntry entry = listeners->at(next);
    ++next;
    // Capture listeners run while capturing, the others while bubbling, both at the target.
    if (phase == kEventPhaseCapturing && !entry.capture()) continue;
    if (phase == kEventPhaseBubbling && entry.capture()) continue;
    // A once listener is gone before it runs (a nested dispatch cannot run it again).
    if (entry.once()) {
      (void)RemoveEventListenerInternal(event->interned_type(), entry.listener(),
                                        AddEventListenerOptions::ForCapture(entry.capture()));
    }
    event->set_passive_mode(PassiveModeFor(entry));
    event->ClearFlag(kEventCancelInPassiveListener);
    {
      // Each listener is a callback of the page, known by the event's type.
      ScopedUserCallback callback(context, event->interned_type().string(), this);
      entry.listener()->HandleEvent(context, event);
    }
    fired = true;
    if (report_blocking && next > 0 && next - 1 < listeners->size()) {
      ListenerEntry& current = listeners->at(next - 1);
      if (current.listener() == entry.listener() && !current.passive() &&
          !current.blocked_warning_emitted() && !event->DefaultPrevented()) {
        ReportBlockedEvent(context, *event, &current,
                           static_cast<double>(EventTimeNow() - event->time_stamp()) / 1e6);
      }
    }
    if (entry.passive_forced()) RecordForcedPassiveCancel(*event);
    event->ClearFlag(kEventCancelInPassiveListener);
    event->set_passive_mode(kPassiveModeBetweenListeners);
    KILN_CHECK(next <= end, "a listener firing ran past its end");
  }
  store->PopFiring();
  return fired;
}

// EventTargetWithStore. -------------------------------------------------------------------------

EventListenerStore* EventTargetWithStore::EnsureListenerStore() {
  if (store_ == nullptr) {
    store_ = MakeGarbageCollected<EventListenerStore>();
    HeapWriteBarrier(this, store_);
  }
  return store_;
}

void EventTargetWithStore::Trace(GcTracer* tracer) const { tracer->TraceMember(store_); }

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord EventTarget::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   nullptr, nullptr, nullptr, nullptr, "EventTarget",
    kWrapperClassIdOther << 1};

}  // namespace engine
