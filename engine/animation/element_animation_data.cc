/*
 * Keeps the animation state of one element: its effect samples, a count of effects per animation,
 * the running style animations and transitions, the pending update and a base style that
 * animation-only changes can reuse. A commit applies the pending update and then keeps or drops
 * the base style according to the animation-style-change flag. The flag and compositor passes walk
 * the counted animations, visiting each once however many of its effects are counted. Tracing
 * marks the style animations and sample owners strongly but holds the counted animations weakly,
 * so dead ones leave the map after marking.
 */
#include "engine/animation/element_animation_data.h"

#include <algorithm>
#include <utility>

#include "base/check/check.h"
#include "engine/animation/animation.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/animation/style_animation_update.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/rules/style_rule.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_object_header.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

ElementAnimationRecord* MakeRecord() { return MakeGarbageCollected<ElementAnimationData>(); }

bool ModelAnimates(KeyframeModel* model, int32_t property) {
  return model != nullptr && model->Animates(AnimatedPropertyKey::ForProperty(property));
}

// Sets or clears `bits` of the style's flag word, copying the group only when the word changes.
void WriteFlags(ComputedStyle* style, uint32_t bits, bool set) {
  uint32_t word = style->extra().animation_flags;
  uint32_t updated = set ? (word | bits) : (word & ~bits);
  if (updated != word) style->MutableExtra()->animation_flags = updated;
}

}  // namespace

ElementAnimationData::~ElementAnimationData() { ClearBaseStyle(); }

ElementAnimationData* ElementAnimationData::From(const Element& element) {
  return static_cast<ElementAnimationData*>(element.AnimationData());
}

ElementAnimationData* ElementAnimationData::Ensure(Element& element) {
  // Must come before the record is made: the cast below relies on the maker having produced an
  // ElementAnimationData.
  InstallRecordMaker();
  return static_cast<ElementAnimationData*>(element.EnsureAnimationData());
}

void ElementAnimationData::InstallRecordMaker() {
  if (CurrentElementAnimationRecordMaker() != &MakeRecord) {
    SetElementAnimationRecordMaker(&MakeRecord);
  }
}

void ElementAnimationData::AddSample(base::RefPtr<EffectSample> sample) {
  KILN_CHECK(samples_.size() < kMaximumSamples, "too many effect samples on one element");
  samples_.push_back(std::move(sample));
}

void ElementAnimationData::RemoveSample(const EffectSample* sample) {
  // Matches by address and removes a single entry, keeping the order of the others; a sample that
  // is not listed is ignored.
  auto found = std::find_if(samples_.begin(), samples_.end(),
                            [&](const base::RefPtr<EffectSample>& s) { return s.get() == sample; });
  if (found != samples_.end()) samples_.erase(found);
}

int32_t ElementAnimationData::CountOf(Animation* animation) const {
  const auto* bucket = animation_counts_.Find(animation);
  return bucket != nullptr ? bucket->value : 0;
}

void ElementAnimationData::CountEffectOf(Animation* animation) {
  // Add returns the existing bucket or a new one at 0, so the first effect of an animation brings
  // its count to 1 and a second one to 2.
  auto [bucket, is_new] = animation_counts_.Add(animation, 0);
  (void)is_new;
  ++bucket->value;
}

void ElementAnimationData::UncountEffectOf(Animation* animation) {
  auto* bucket = animation_counts_.Find(animation);
  if (bucket == nullptr) return;
  if (bucket->value > 1) {
    --bucket->value;
    return;
  }
  // The last effect removes the bucket instead of leaving a 0, because size() and ListAnimations
  // treat each bucket as an animation that still has effects here.
  animation_counts_.Remove(bucket);
}

void ElementAnimationData::ListAnimations(std::vector<Animation*>* out) const {
  animation_counts_.ForEach([&](const auto& bucket) { out->push_back(bucket.key); });
}

bool ElementAnimationData::HasActiveAnimationData() const {
  return !samples_.empty() || !running_style_animations_.empty() ||
         running_transitions_.size() != 0 || !pending_update_.IsEmpty() ||
         animation_counts_.size() != 0;
}

void ElementAnimationData::CommitPendingAnimationUpdate(Element& element,
                                                        const ComputedStyle* style) {
  CommitAnimationChanges(*this, element);
  // The resolution kept the style before animated values as the base; only a change that was
  // not animation-only drops it here (the committed style carries the animated values and would
  // be a wrong base).
  (void)style;
  if (!animation_style_change()) ClearBaseStyle();
  // Reset only after the test above has read it, so the flag covers a single commit.
  set_animation_style_change(false);
}

// The qualified name reaches the free function; unqualified, the call would find this member,
// which takes no argument.
void ElementAnimationData::StopAllStyleAnimations() { engine::StopAllStyleAnimations(*this); }

bool ElementAnimationData::IsRunningTransition(const Animation* animation) const {
  if (animation == nullptr) return false;
  bool found = false;
  running_transitions_.ForEach([&](const auto& bucket) {
    // Animations are matched by sequence number, not by address, and transitions without an
    // animation are passed over.
    if (bucket.value.animation != nullptr &&
        bucket.value.animation->sequence_number() == animation->sequence_number()) {
      found = true;
    }
  });
  return found;
}

void ElementAnimationData::TraceStyleAnimations(runtime_base::GcTracer* tracer) const {
  for (const StyleAnimationRecord& record : running_style_animations_) {
    tracer->TraceMember(record.animation);
    tracer->TraceMember(record.keyframes_rule);
  }
  running_transitions_.ForEach(
      [&](const auto& bucket) { tracer->TraceMember(bucket.value.animation); });
  pending_update_.Trace(tracer);
}

void ElementAnimationData::UpdateStyleAnimationFlags(ComputedStyle* style) {
  if (style == nullptr) return;
  uint32_t current = 0;
  animation_counts_.ForEach([&](auto& bucket) {
    Animation* animation = bucket.key;
    // Brings an outdated animation up to date before its timing is read, as is_current below
    // decides whether it counts at all.
    if (animation->outdated()) animation->Tick(TimingRefreshReason::kOnDemand);
    AnimationEffect* effect = animation->effect();
    // Returns from the lambda only, so the walk goes on with the next animation.
    if (effect == nullptr || !effect->FreshTiming().is_current) return;
    KeyframeModel* model = effect->EffectKeyframeModel();
    if (ModelAnimates(model, kPropertyOpacity)) current |= kHasCurrentOpacityAnimation;
    // The four transform properties share one flag, so the first one found settles it.
    for (int32_t property :
         {kPropertyTransform, kPropertyRotate, kPropertyScale, kPropertyTranslate}) {
      if (ModelAnimates(model, property)) {
        current |= kHasCurrentTransformAnimation;
        break;
      }
    }
    if (ModelAnimates(model, kPropertyFilter)) current |= kHasCurrentFilterAnimation;
    if (ModelAnimates(model, kPropertyBackdropFilter))
      current |= kHasCurrentBackdropFilterAnimation;
  });
  // This pass only sets bits.
  if ((style->extra().animation_flags | current) != style->extra().animation_flags) {
    WriteFlags(style, current, true);
  }

  struct CompositorBit {
    uint32_t current;
    uint32_t compositor;
    int32_t property;
  };
  static constexpr CompositorBit kBits[] = {
      {kHasCurrentOpacityAnimation, kOpacityAnimationOnCompositor, kPropertyOpacity},
      {kHasCurrentTransformAnimation, kTransformAnimationOnCompositor, kPropertyTransform},
      {kHasCurrentFilterAnimation, kFilterAnimationOnCompositor, kPropertyFilter},
      {kHasCurrentBackdropFilterAnimation, kBackdropFilterAnimationOnCompositor,
       kPropertyBackdropFilter},
  };
  for (const CompositorBit& bit : kBits) {
    // Reads the word after the update above. A property without a current animation is skipped,
    // and its compositor bit stays as it was.
    if ((style->extra().animation_flags & bit.current) == 0) continue;
    bool running = false;
    for (const base::RefPtr<EffectSample>& sample : samples_) {
      auto* effect = static_cast<KeyframeEffect*>(sample->owner());
      // A sample counts as running on the compositor only if its effect has compositor ids and
      // belongs to an actively playing animation.
      if (effect == nullptr || effect->compositor_ids().empty()) continue;
      Animation* owner = effect->owning_animation();
      if (owner == nullptr || !owner->IsActivelyPlaying()) continue;
      if (ModelAnimates(effect->EffectKeyframeModel(), bit.property)) {
        running = true;
        break;
      }
    }
    // Written in both directions: when no sample qualifies, a bit left from earlier is cleared.
    WriteFlags(style, bit.compositor, running);
  }
}

void ElementAnimationData::RestartCompositorAnimations() {
  animation_counts_.ForEach([&](auto& bucket) {
    AnimationEffect* effect = bucket.key->effect();
    if (effect == nullptr || !effect->IsKeyframeEffect()) return;
    auto* keyframe_effect = static_cast<KeyframeEffect*>(effect);
    if (keyframe_effect->compositor_ids().empty()) return;
    // A new sync is requested only when the withdrawal reports true.
    if (keyframe_effect->WithdrawFromCompositor()) bucket.key->RequestCompositorSync(true);
  });
}

bool ElementAnimationData::IsAnimationOnlyChange() const {
  // A kept style's font stays valid: fonts are rebuilt with each full recalculation, which
  // drops the kept style first.
  return animation_style_change();
}

void ElementAnimationData::UpdateBaseStyle(const ComputedStyle* style,
                                           const ComputedStyle* parent_style) {
  // A base style is worth keeping only across animation-only changes; otherwise, or without a
  // style, the old one is dropped and nothing is stored.
  if (!animation_style_change() || style == nullptr) {
    ClearBaseStyle();
    return;
  }
  ComputedStyle* copy = ComputedStyle::CreateCopy(*style);
  ComputedStyle* parent = const_cast<ComputedStyle*>(parent_style);
  // The copy and this reference are taken before the old pair is released. If `style` or
  // `parent_style` is the object already held, releasing first could destroy it while it is still
  // needed.
  if (parent != nullptr) parent->Retain();
  ClearBaseStyle();
  base_style_ = copy;
  base_parent_style_ = parent;
}

void ElementAnimationData::ClearBaseStyle() {
  // The members are emptied before the releases, so a repeated call, such as the one from the
  // destructor, finds null and does nothing.
  ComputedStyle* style = std::exchange(base_style_, nullptr);
  ComputedStyle* parent = std::exchange(base_parent_style_, nullptr);
  if (style != nullptr) ComputedStyle::Release(style);
  if (parent != nullptr) ComputedStyle::Release(parent);
}

// Weak callback for the slot registered in Trace, which must be the address of an
// AnimationCountMap. It relies on marking being finished, since an unmarked key is taken as dead.
void ElementAnimationData::DropDeadAnimations(void*, void* slot) {
  auto* counts = static_cast<AnimationCountMap*>(slot);
  for (uint32_t i = 0; i < counts->table_size(); ++i) {
    auto& bucket = counts->buckets()[i];
    // Only a live bucket holds a real animation pointer; the key of any other must not be used to
    // find an object header.
    if (!AnimationCountMap::IsLive(bucket)) continue;
    if (!runtime_base::GcObjectHeader::FromPayload(bucket.key)->IsMarked()) {
      // Removal must not shrink the table here, because the loop is still walking its buckets by
      // index.
      counts->RemoveWithoutShrinking(&bucket);
    }
  }
}

void ElementAnimationData::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(animation_);
  TraceStyleAnimations(tracer);
  for (const base::RefPtr<EffectSample>& sample : samples_) {
    // Samples are reference counted, not collected, so the collected objects behind them are
    // reached through their owner, if one is left.
    if (sample->owner() != nullptr) sample->owner()->TraceFromSample(tracer);
  }
  // The keys are deliberately not traced: being counted does not keep an animation alive. An empty
  // map has nothing to drop and needs no callback.
  if (animation_counts_.size() != 0 && tracer->mode != runtime_base::kGcSkipWeakRegistrations) {
    tracer->heap()->RegisterWeakSlot(const_cast<AnimationCountMap*>(&animation_counts_),
                                     &ElementAnimationData::DropDeadAnimations);
  }
}

}  // namespace engine
