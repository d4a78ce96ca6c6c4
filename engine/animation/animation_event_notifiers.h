// The event notifiers of style-driven animations and transitions: each effect that style starts
// (a CSS animation or a transition) carries one as its event delegate. After every animation-frame
// timing update the notifier compares the effect's phase and iteration with those it saw last and
// queues the start, iteration and end events of an animation, or the end event of a transition,
// on the target document's animation-frame queue, which dispatches them at the next frame.
//
//   auto* notifier = MakeGarbageCollected<StyleAnimationEventNotifier>(element, name);
//   KeyframeEffect::Create(element, model, timing, 0, notifier);
//   // each frame: effect->RefreshTiming(...) -> notifier->OnTimingUpdate(*effect)
//
// An event is only made when the document has a listener of its kind somewhere (the document's
// listener-type bits). Events of a pseudo-element's effect go to the element it belongs to.
// Collected objects (the effect traces its delegate); main thread only.

#ifndef ENGINE_ANIMATION_ANIMATION_EVENT_NOTIFIERS_H_
#define ENGINE_ANIMATION_ANIMATION_EVENT_NOTIFIERS_H_

#include <stdint.h>

#include <limits>

#include "engine/animation/effects/animation_effect.h"
#include "engine/animation/interpolation/animated_property_key.h"
#include "engine/heap/ref_string.h"

namespace engine {

class AnimationEvent;
class Element;
class Event;
class Node;

// A style-driven animation's event of `type` (bubbling, cancelable and composed, stamped now) for
// the animation `name`, `elapsed_time` seconds into it.
AnimationEvent* CreateAnimationEvent(const RefString& type, const RefString& name,
                                     double elapsed_time);

// Where an animation or transition event of `target` goes: the target itself, or for a
// pseudo-element the node it belongs to (null when it has none).
Node* StyleAnimationEventTarget(Element& target);

class StyleAnimationEventNotifier final : public EffectEventDelegate {
 public:
  StyleAnimationEventNotifier(Element* target, const InternedString& name)
      : target_(target), name_(name) {}

  // True while the target's document listens for iteration events anywhere: the effect then
  // stops its time to change at every iteration boundary, so each one reaches OnTimingUpdate.
  bool WantsIterationUpdates() const override;
  // Queues the start, iteration and end events the effect's new phase and iteration call for.
  void OnTimingUpdate(AnimationEffect& effect) override;
  // Queues an event of `type` with `elapsed_time` when the target's document has the listener
  // bit `bit` (kAnimationStartListener, kAnimationIterationListener or kAnimationEndListener).
  void QueueEvent(uint16_t bit, const InternedString& type, double elapsed_time);

  Element* target() const { return target_; }
  const InternedString& name() const { return name_; }
  EffectPhase previous_phase() const { return previous_phase_; }
  double previous_iteration() const { return previous_iteration_; }

  void Trace(GcTracer* tracer) const override;

 private:
  Element* target_;
  InternedString name_;
  EffectPhase previous_phase_ = EffectPhase::kNone;
  double previous_iteration_ = std::numeric_limits<double>::quiet_NaN();
};

class TransitionEventNotifier final : public EffectEventDelegate {
 public:
  // Keeps a reference to the key's name (custom properties) or qualified name (attributes).
  TransitionEventNotifier(Element* target, const AnimatedPropertyKey& key);
  ~TransitionEventNotifier() override;
  TransitionEventNotifier(const TransitionEventNotifier&) = delete;
  TransitionEventNotifier& operator=(const TransitionEventNotifier&) = delete;

  // Queues the end event once the effect reaches its after phase.
  void OnTimingUpdate(AnimationEffect& effect) override;

  Element* target() const { return target_; }
  const AnimatedPropertyKey& key() const { return key_; }
  EffectPhase previous_phase() const { return previous_phase_; }

  void Trace(GcTracer* tracer) const override;

 private:
  Element* target_;
  AnimatedPropertyKey key_;
  EffectPhase previous_phase_ = EffectPhase::kNone;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_ANIMATION_EVENT_NOTIFIERS_H_
