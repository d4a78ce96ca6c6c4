/*
 * Turns changes in an effect's phase and iteration into DOM events. Both notifiers work alike:
 * OnTimingUpdate brings the effect's timing up to date, compares it with the state saved by the
 * previous call, hands any event to the target's document, and then saves the new state. Because
 * each decision rests on that saved state, updates must arrive in order, and a change is seen only
 * once. Nothing is dispatched here; the document's animation-frame queue receives the events.
 */
#include "engine/animation/animation_event_notifiers.h"

#include <cmath>

#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/events/animation_event.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/transition_event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The phase and iteration of `effect` after its timing is brought up to date: an outdated owner
// is ticked on demand first.
const CachedEffectTiming& UpToDateTiming(AnimationEffect& effect) {
  (void)effect.FreshTiming();
  // The tick can change the timing, so the caller gets the result of a second FreshTiming call
  // made after it. An effect without an owner skips the tick.
  EffectOwnerHooks& hooks = CurrentEffectOwnerHooks();
  if (WrappableObject* owner = effect.owner(); owner != nullptr && hooks.IsOutdated(*owner)) {
    hooks.TickOnDemand(*owner);
  }
  return effect.FreshTiming();
}

// Stores `target` as the event's target when it differs from the one the event has.
void AimEvent(Event* event, Element& element) {
  // The target can be null for a pseudo-element without a parent, and it is then stored as null.
  Node* target = StyleAnimationEventTarget(element);
  if (target != event->target()) event->SetTarget(target);
}

}  // namespace

AnimationEvent* CreateAnimationEvent(const RefString& type, const RefString& name,
                                     double elapsed_time) {
  EventInit init;
  init.bubbles = true;
  init.cancelable = true;
  init.composed = true;
  RefString no_pseudo;
  MakeRefString(&no_pseudo, "");
  return MakeGarbageCollected<AnimationEvent>(type, init, name, elapsed_time, no_pseudo);
}

Node* StyleAnimationEventTarget(Element& target) {
  // Kind 0 is an ordinary element, which receives its own events.
  if (target.PseudoElementKind() == 0) return &target;
  return target.parentNode();
}

bool StyleAnimationEventNotifier::WantsIterationUpdates() const {
  // A null target or a target without a document counts as having no listener.
  Document* document = target_ != nullptr ? target_->document() : nullptr;
  return document != nullptr && document->HasListenerType(kAnimationIterationListener);
}

void StyleAnimationEventNotifier::OnTimingUpdate(AnimationEffect& effect) {
  const CachedEffectTiming& timing = UpToDateTiming(effect);
  const EffectPhase phase = timing.phase;
  const double iteration = timing.current_iteration;
  const EventTypeNames& names = GetEventTypeNames();

  // Entering the active or after phase from before (or from no phase yet) starts the animation;
  // a jump straight past the active phase starts and ends it in one update.
  const bool was_before =
      previous_phase_ == EffectPhase::kNone || previous_phase_ == EffectPhase::kBefore;
  if (phase != previous_phase_ && was_before &&
      (phase == EffectPhase::kActive || phase == EffectPhase::kAfter)) {
    // A negative delay starts the animation part of the way in, and the event reports that skipped
    // time: a delay of -2 gives 2, a delay of 3 gives 0.
    const double delay = effect.timing().start_delay;
    QueueEvent(kAnimationStartListener, names.animationstart, delay < 0 ? -delay : 0);
  }

  if (phase == EffectPhase::kActive) {
    // Note: NaN (no iteration seen yet) differs from every iteration.
    if (previous_phase_ == EffectPhase::kActive && !(previous_iteration_ == iteration)) {
      // The time is that of the boundary ending the previously seen iteration: moving from
      // iteration 0 to 1 with a duration of 2 gives (0 + 1) * 2 = 2. A jump from 0 to 3 in one
      // update still queues a single event.
      QueueEvent(kAnimationIterationListener, names.animationiteration,
                 (previous_iteration_ + 1) * effect.ResolvedIterationDuration());
    }
  } else if (phase == EffectPhase::kAfter && previous_phase_ != EffectPhase::kAfter) {
    const double rate = effect.timing().playback_rate;
    // The sign of the rate doesn't matter, only its size: a repeat duration of 6 at rate -2 ends
    // after 3. Rate 0 is split off so that nothing is divided by zero.
    const double elapsed = rate == 0 ? kInfinity : effect.RepeatDuration() / std::fabs(rate);
    QueueEvent(kAnimationEndListener, names.animationend, elapsed);
  }

  // Saved even when no listener existed and nothing was queued, so a listener added later gets no
  // events for changes already passed.
  previous_iteration_ = iteration;
  previous_phase_ = phase;
}

void StyleAnimationEventNotifier::QueueEvent(uint16_t bit, const InternedString& type,
                                             double elapsed_time) {
  Document* document = target_ != nullptr ? target_->document() : nullptr;
  // Checked before the event is made, so unobserved animations allocate nothing. A non-null
  // document also implies a non-null target_, which is dereferenced below.
  if (document == nullptr || !document->HasListenerType(bit)) return;
  AnimationEvent* event = CreateAnimationEvent(type.string(), name_.string(), elapsed_time);
  AimEvent(event, *target_);
  document->EnqueueAnimationFrameEvent(event);
}

void StyleAnimationEventNotifier::Trace(GcTracer* tracer) const { tracer->TraceMember(target_); }

TransitionEventNotifier::TransitionEventNotifier(Element* target, const AnimatedPropertyKey& key)
    : target_(target), key_(key) {
  // Pairs with the Release in the destructor. Copying is deleted in the class because a copied key
  // would be released twice for one Acquire.
  AnimatedPropertyKeyTraits::Acquire(key_);
}

TransitionEventNotifier::~TransitionEventNotifier() { AnimatedPropertyKeyTraits::Release(key_); }

void TransitionEventNotifier::OnTimingUpdate(AnimationEffect& effect) {
  const EffectPhase phase = UpToDateTiming(effect).phase;
  Document* document = target_ != nullptr ? target_->document() : nullptr;
  // A first update that already lands in the after phase counts as well, since the saved phase
  // starts as kNone. Staying in that phase queues nothing more.
  if (phase == EffectPhase::kAfter && previous_phase_ != EffectPhase::kAfter &&
      document != nullptr && document->HasListenerType(kTransitionEndListener)) {
    RefString property_name;
    if (key_.kind == AnimatedPropertyKey::kCustomProperty) {
      property_name = RefString(key_.name_record());
    } else {
      // A key that is neither a custom property nor a style property takes its name from
      // kPropertyVariable.
      const int32_t id =
          key_.kind == AnimatedPropertyKey::kStyleProperty ? key_.property_id() : kPropertyVariable;
      property_name = PropertyNameString(id);
    }
    // A transition's delay is folded into its duration, so the duration is the time it ran.
    TransitionEvent* event =
        TransitionEvent::Create(GetEventTypeNames().transitionend.string(), property_name,
                                effect.ResolvedIterationDuration(),
                                PseudoElementNameForEvents(target_->PseudoElementKind()));
    AimEvent(event, *target_);
    document->EnqueueAnimationFrameEvent(event);
  }
  previous_phase_ = phase;
}

void TransitionEventNotifier::Trace(GcTracer* tracer) const { tracer->TraceMember(target_); }

}  // namespace engine
