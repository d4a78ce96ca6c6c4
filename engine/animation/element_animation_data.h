// ElementAnimationData: what the animation engine keeps about one animated element between
// frames: the samples of the effects that apply output to it, how many of its effects each
// animation owns (held weakly), the flag of an animation-only style change and the base style
// kept while only animations change the element's style. Made on first use in the element's
// extra data (Element::EnsureAnimationData) and kept for the element's life.
//
//   ElementAnimationData* data = ElementAnimationData::Ensure(*element);
//   data->samples();                                  // read by the element's style resolution
//   data->UpdateStyleAnimationFlags(style);           // after the element's style is resolved
//
// The style-driven part: the running style animations (in creation order), the running
// transitions (one per property), the pending update of the last style resolution and the
// animation interpolations of the update applied last. Collected; main thread.

#ifndef ENGINE_ANIMATION_ELEMENT_ANIMATION_DATA_H_
#define ENGINE_ANIMATION_ELEMENT_ANIMATION_DATA_H_

#include <stdint.h>

#include <vector>

#include "engine/animation/animation_update.h"
#include "engine/animation/effects/element_effect_stack.h"
#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/dom/nodes/element_animation_record.h"
#include "engine/heap/open_hash_table.h"

namespace engine {

class Animation;
class Element;

// The bits of the style's animation flag word (ExtraData::animation_flags).
inline constexpr uint32_t kHasCurrentOpacityAnimation = 1u << 20;
inline constexpr uint32_t kHasCurrentTransformAnimation = 1u << 21;
inline constexpr uint32_t kHasCurrentFilterAnimation = 1u << 22;
inline constexpr uint32_t kHasCurrentBackdropFilterAnimation = 1u << 23;
inline constexpr uint32_t kOpacityAnimationOnCompositor = 1u << 24;
inline constexpr uint32_t kTransformAnimationOnCompositor = 1u << 25;
inline constexpr uint32_t kFilterAnimationOnCompositor = 1u << 26;
inline constexpr uint32_t kBackdropFilterAnimationOnCompositor = 1u << 27;

class ElementAnimationData final : public ElementAnimationRecord {
 public:
  // A record holds at most this many samples; asking for more stops the program.
  static constexpr size_t kMaximumSamples = 0x1000000;

  using AnimationCountMap = OpenHashTable<PointerKeyTraits<Animation>, int32_t>;

  ElementAnimationData() = default;
  ~ElementAnimationData() override;

  // The element's record, or null.
  static ElementAnimationData* From(const Element& element);
  // The element's record, made on first use.
  static ElementAnimationData* Ensure(Element& element);
  // Lets elements make their records (once per process; later calls do nothing).
  static void InstallRecordMaker();

  EffectSampleVector& samples() { return samples_; }
  const EffectSampleVector& samples() const { return samples_; }
  // Appends a sample (stopping the program past kMaximumSamples).
  void AddSample(base::RefPtr<EffectSample> sample);
  // Takes `sample` out of the vector (nothing when it is not there).
  void RemoveSample(const EffectSample* sample);

  AnimationCountMap& animation_counts() { return animation_counts_; }
  // The count of `animation`'s effects on the element (0 without an entry).
  int32_t CountOf(Animation* animation) const;
  void CountEffectOf(Animation* animation);
  // Lowers the count; an entry reaching 0 is removed.
  void UncountEffectOf(Animation* animation);
  // Appends the counted animations to `out`, in table order.
  void ListAnimations(std::vector<Animation*>* out) const;

  bool HasActiveAnimationData() const override;
  void ClearPendingAnimationUpdate() override { pending_update_.Clear(); }
  void CommitPendingAnimationUpdate(Element& element, const ComputedStyle* style) override;
  void StopAllStyleAnimations() override;
  // The resolution kept the base style before its animated values applied; a change that was
  // not animation-only drops it here too (a style made without the resolver keeps none).
  void NoteNewBoxStyle(ComputedStyle* style) override {
    if (!animation_style_change()) ClearBaseStyle();
    UpdateStyleAnimationFlags(style);
  }

  // Sets the style's current-animation bits 20-23 for what the counted animations animate, then
  // brings the compositor bits 24-27 of the set ones up to date.
  void UpdateStyleAnimationFlags(ComputedStyle* style);
  // Withdraws the compositor animations of the element's effects and asks for them again.
  void RestartCompositorAnimations();
  // The change flag is set and the base style (if any) still has valid font data.
  bool IsAnimationOnlyChange() const;
  // Keeps a copy of `style` as the base style during an animation-only change, else drops it.
  // `parent_style` (one reference kept) is the style it inherited from: the base serves only
  // while the parent's style is still that object, since a restyled parent may change what the
  // element inherits.
  void UpdateBaseStyle(const ComputedStyle* style, const ComputedStyle* parent_style = nullptr);
  void ClearBaseStyle();
  const ComputedStyle* base_style() const { return base_style_; }
  const ComputedStyle* base_parent_style() const { return base_parent_style_; }

  // The style-driven part.
  std::vector<StyleAnimationRecord>& running_style_animations() {
    return running_style_animations_;
  }
  const std::vector<StyleAnimationRecord>& running_style_animations() const {
    return running_style_animations_;
  }
  TransitionRecordMap& running_transitions() { return running_transitions_; }
  const TransitionRecordMap& running_transitions() const { return running_transitions_; }
  AnimationUpdate& pending_update() { return pending_update_; }
  const AnimationUpdate& pending_update() const { return pending_update_; }
  PropertyInterpolationMap& previous_animation_interpolations() {
    return previous_animation_interpolations_;
  }
  const PropertyInterpolationMap& previous_animation_interpolations() const {
    return previous_animation_interpolations_;
  }
  // Whether `animation` is (by sequence number) the animation of a running transition.
  bool IsRunningTransition(const Animation* animation) const;
  // Traces the running animations and transitions and the pending update.
  void TraceStyleAnimations(runtime_base::GcTracer* tracer) const;

  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  // Drops the entries of animations the collector found dead.
  static void DropDeadAnimations(void* context, void* slot);

  EffectSampleVector samples_;
  // Traced; no operation reads or writes it yet.
  Animation* animation_ = nullptr;
  AnimationCountMap animation_counts_;
  ComputedStyle* base_style_ = nullptr;
  ComputedStyle* base_parent_style_ = nullptr;
  std::vector<StyleAnimationRecord> running_style_animations_;
  TransitionRecordMap running_transitions_;
  AnimationUpdate pending_update_;
  PropertyInterpolationMap previous_animation_interpolations_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_ELEMENT_ANIMATION_DATA_H_
