// Small pieces shared by the compositor tests: keyframes that carry compositor snapshots, an
// effect that runs its model through the compositor functions, a timeline that feeds a pending
// animation set, and layout and animation-list answers the tests set.

#ifndef ENGINE_ANIMATION_COMPOSITOR_TEST_COMPOSITOR_TEST_SUPPORT_H_
#define ENGINE_ANIMATION_COMPOSITOR_TEST_COMPOSITOR_TEST_SUPPORT_H_

#include <map>
#include <utility>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/compositor/compositor_eligibility.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/interpolation/computed_value_snapshots.h"
#include "engine/animation/pending_animation_set.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace compositor_test {

// One property's value at one offset, with the snapshot the compositor would run (or none).
class SnapshotPropertyKeyframe final : public PropertyKeyframe {
 public:
  SnapshotPropertyKeyframe(double offset, TimingFunctionRef easing, int32_t composite,
                           SnapshotRef snapshot, bool neutral)
      : PropertyKeyframe(offset, std::move(easing), composite),
        snapshot_(std::move(snapshot)),
        neutral_(neutral) {}
  bool IsNeutral() const override { return neutral_; }
  base::RefPtr<PropertyKeyframe> MakeNeutral(double offset,
                                             TimingFunctionRef easing) const override {
    // A neutral keyframe adds nothing to the underlying value. It carries no snapshot, so there is
    // no value the compositor could run for it.
    return base::MakeRefCounted<SnapshotPropertyKeyframe>(offset, std::move(easing), kCompositeAdd,
                                                          SnapshotRef(), true);
  }
  base::RefPtr<PropertyKeyframe> CloneWithOffset(double offset) const override {
    // Only the offset changes; the snapshot is shared with the original and not copied.
    return base::MakeRefCounted<SnapshotPropertyKeyframe>(
        offset, TimingFunctionRef::Share(easing()), composite(), snapshot_, neutral_);
  }
  SnapshotRef CompositorSnapshot() const override { return snapshot_; }

 private:
  SnapshotRef snapshot_;
  bool neutral_;
};

// A keyframe stating style properties by their snapshots (a null snapshot: no compositor value).
class SnapshotKeyframe final : public Keyframe {
 public:
  SnapshotKeyframe() = default;
  // Setting the same property again replaces its earlier snapshot.
  void Set(int32_t id, SnapshotRef snapshot) { values_[id] = std::move(snapshot); }
  void set_neutral(bool neutral) { neutral_ = neutral; }

  void Properties(AnimatedPropertyKeySet* out) const override {
    for (const auto& [id, snapshot] : values_) out->Add(AnimatedPropertyKey::ForProperty(id));
  }
  base::RefPtr<Keyframe> Clone() const override {
    // The offset, composite mode and easing live in the base class and must be copied one by one;
    // one left out would fall back to its default in the clone.
    auto copy = base::MakeRefCounted<SnapshotKeyframe>();
    copy->values_ = values_;
    copy->neutral_ = neutral_;
    copy->set_offset(offset());
    copy->set_composite(composite());
    copy->SetEasing(easing_ref());
    return copy;
  }
  base::RefPtr<PropertyKeyframe> CreatePropertyKeyframe(
      const AnimatedPropertyKey& key) const override {
    auto found = values_.find(key.property_id());
    // A property this keyframe does not state gets a null snapshot, the same as one stated without
    // a compositor value.
    SnapshotRef snapshot = found != values_.end() ? found->second : SnapshotRef();
    return base::MakeRefCounted<SnapshotPropertyKeyframe>(offset(), easing_ref(), composite(),
                                                          std::move(snapshot), neutral_);
  }

 private:
  std::map<int32_t, SnapshotRef> values_;
  bool neutral_ = false;
};

inline SnapshotRef Number(double value) { return base::MakeRefCounted<SnapshotNumber>(value); }

inline SnapshotRef Operations(runtime_base::TransformOperationList operations) {
  return SnapshotOperations::Create(operations, 1);
}

// An effect that plays a keyframe model on one element through the compositor functions, the
// way keyframe effects do.
class CompositedEffect final : public AnimationEffect {
 public:
  CompositedEffect(const AnimationTiming& timing, Element* target, KeyframeModel* model)
      : AnimationEffect(timing, nullptr), target_(target), model_(model) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  bool IsKeyframeEffect() const override { return true; }
  Element* EffectTarget() const override { return target_; }
  KeyframeModel* EffectKeyframeModel() const override { return model_; }

  // The cast holds as long as only an Animation owns this effect. LaunchOnCompositor and
  // WithdrawFromCompositor dereference the result, so the effect must belong to an animation
  // before either does its work.
  Animation* animation() const { return static_cast<Animation*>(owner()); }
  bool CompositorEligible(double rate) override {
    if (target_ == nullptr || model_ == nullptr) return false;
    return CheckCanStartOnCompositor(timing(), *target_, animation(), *model_, rate);
  }
  bool LaunchOnCompositor(uint32_t group, double start, double offset, double rate) override {
    // Checks the animation first and the target second. If either fails, nothing has been started
    // and ids_ is unchanged.
    if (!CompositorEligible(rate) || !CompositorTargetEligible(*target_)) return false;
    // Fills ids_ with the ids of the started models, one for the opacity model of the sync tests.
    // WithdrawFromCompositor needs them to find the models again.
    StartEffectOnCompositor(group, start, offset, timing(), *animation(), *model_, &ids_, rate);
    return true;
  }
  bool WithdrawFromCompositor() override {
    // Without ids nothing is on the compositor, so a repeated call returns false and is not
    // counted. That keeps withdrawals equal to the number of copies really taken off.
    if (ids_.empty()) return false;
    if (PlatformCompositorAnimation* compositor = animation()->CompositorAnimationOf()) {
      // Ids are kept unsigned here while the models use int32_t, so the cast turns each back into
      // the value the model was given.
      for (uint32_t id : ids_) compositor->RemoveKeyframeModel(static_cast<int32_t>(id));
    }
    ids_.clear();
    ++withdrawals;
    return true;
  }
  bool HasCompositorIds() const override { return !ids_.empty(); }
  const std::vector<uint32_t>& ids() const { return ids_; }

  void Trace(GcTracer* tracer) const override {
    // Both members are plain pointers, so the collector learns of them only here; an untraced one
    // could be freed while the effect still uses it.
    tracer->TraceMember(target_);
    tracer->TraceMember(model_);
    AnimationEffect::Trace(tracer);
  }

  int withdrawals = 0;

 private:
  Element* target_;
  KeyframeModel* model_;
  std::vector<uint32_t> ids_;
};

// A timeline of no document whose pending animations go to a set of its own.
class CommitTimeline final : public AnimationTimeline {
 public:
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
  double CurrentTime() override { return time; }
  void RequestFrame() override {}
  void AnimationCreated(WrappableObject*) override {}
  void AnimationMarkedStale(WrappableObject*) override {}
  void AnimationNoLongerStale(WrappableObject*) override {}
  void AddPendingAnimation(WrappableObject* animation) override {
    // Counts each call, even for an animation already in the set, so a test can see whether the
    // animation itself held back a repeated request.
    ++adds;
    set.Add(static_cast<Animation*>(animation));
  }
  double OriginTime() override { return origin; }
  double TimelinePlaybackRate() const override { return rate; }
  PlatformCompositorTimeline* CompositorTimeline() const override {
    // The interface is const but hands out a timeline that callers change. The cast is valid
    // because the tests create this object as non-const.
    return const_cast<PlatformCompositorTimeline*>(&compositor_timeline);
  }

  double time = 0;
  // Not zero, so mixing up times measured from the origin with absolute times shows up as a
  // difference of 100.
  double origin = 100;
  double rate = 1;
  int adds = 0;
  PendingAnimationSet set{nullptr};
  PlatformCompositorTimeline compositor_timeline;
};

// Layout answers for elements the test marks composited.
class CompositedLayout final : public CompositorLayoutQueries {
 public:
  // The answers about an element come from the one list, so a listed element passes them together.
  // takes_transforms can refuse transforms alone, and the compositing state can be queried for any
  // element.
  bool HasLayoutObject(const Element& element) override { return Has(element); }
  bool TakesTransforms(const Element& element) override { return takes_transforms && Has(element); }
  bool HasBoxWithLayer(const Element& element) override { return Has(element); }
  bool CompositingStateQueryable(const Element&) override { return true; }
  bool HasCompositedPlatformLayer(const Element& element) override { return Has(element); }
  int32_t CompositingState(const Element& element) override { return Has(element) ? 1 : 0; }
  bool HasFlaggedCompositedRecord(const Element& element) override { return Has(element); }

  bool Has(const Element& element) const {
    for (const Element* composited : elements) {
      // Compares addresses, so an element counts only if the test listed that very object.
      if (composited == &element) return true;
    }
    return false;
  }
  std::vector<const Element*> elements;
  bool takes_transforms = true;
};

// The animations of one element, as the test lists them.
class ListedAnimations final : public ElementAnimationListing {
 public:
  bool HasAnimations(const Element& element) override { return &element == owner && !list.empty(); }
  void ListAnimations(const Element& element, std::vector<Animation*>* out) override {
    // Replaces what the caller's vector held. For any other element the vector is left as it was.
    if (&element == owner) *out = list;
  }
  const Element* owner = nullptr;
  std::vector<Animation*> list;
};

// Installs the answers for one test and switches the compositor thread on or off.
class ScopedCompositor {
 public:
  explicit ScopedCompositor(bool threaded) {
    PlatformCompositor::Get().set_runs_on_compositor_thread_for_testing(threaded);
    // Each setter returns the answers installed before, which the destructor puts back. The body
    // runs after layout and listing are constructed, so the installed addresses point to finished
    // objects.
    previous_layout_ = SetCompositorLayoutQueries(&layout);
    previous_listing_ = SetElementAnimationListing(&listing);
  }
  ~ScopedCompositor() {
    // The compositor is shared by the whole process, so switches a test turned on must be reset
    // here. They go to false and not to an earlier value. The destructor body runs before layout
    // and listing are destroyed, so the process is never left pointing at dead answers.
    PlatformCompositor::Get().set_runs_on_compositor_thread_for_testing(false);
    PlatformCompositor::Get().set_layerless_animations_for_testing(false);
    SetCompositorLayoutQueries(previous_layout_);
    SetElementAnimationListing(previous_listing_);
  }
  // A copy would restore the earlier answers a second time when destroyed, while the installed
  // pointers would still refer to the original's members.
  ScopedCompositor(const ScopedCompositor&) = delete;
  ScopedCompositor& operator=(const ScopedCompositor&) = delete;

  // Public so that tests can change the answers while they are installed, for example to list a
  // second animation between two commits.
  CompositedLayout layout;
  ListedAnimations listing;

 private:
  CompositorLayoutQueries* previous_layout_;
  ElementAnimationListing* previous_listing_;
};

}  // namespace compositor_test
}  // namespace engine

#endif  // ENGINE_ANIMATION_COMPOSITOR_TEST_COMPOSITOR_TEST_SUPPORT_H_
