// Keyframe effects handed to the recording compositor: eligibility, launch and withdrawal, and the
// element's animation record telling the eligibility code about the element's other animations.

#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/compositor/compositor_animation_link.h"
#include "engine/animation/compositor/test/compositor_test_support.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/element_animation_hooks.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/animation/pending_animation_set.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using compositor_test::CommitTimeline;
using compositor_test::Number;
using compositor_test::ScopedCompositor;
using compositor_test::SnapshotKeyframe;

// An opacity model from 0 to 1; without snapshots the compositor has nothing to run.
KeyframeModel* OpacityModel(bool with_snapshots = true) {
  KeyframeVector keyframes;
  for (double offset : {0.0, 1.0}) {
    auto keyframe = base::MakeRefCounted<SnapshotKeyframe>();
    keyframe->set_offset(offset);
    keyframe->Set(kPropertyOpacity, with_snapshots ? Number(offset) : SnapshotRef());
    keyframes.push_back(keyframe);
  }
  return KeyframeModel::Create(std::move(keyframes), TimingFunctionRef());
}

class KeyframeEffectCompositorTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The element animation record answers for the elements' animations from here on (the
    // scoped compositor puts the previous answers back).
    InstallElementAnimationHooks();
    PlatformCompositor::Get().set_runs_on_compositor_thread_for_testing(true);
    timeline_ = MakeGarbageCollected<CommitTimeline>();
    target_ = NewElement("div");
    compositor_.layout.elements.push_back(target_);
    ids_.Add(CompositorElementId{NodeIdRegistry::Get().IdForNode(target_), 0});
  }

  Animation* Make(Element* target, KeyframeModel* model) {
    AnimationTiming timing = AnimationTiming::DefaultRecord();
    timing.iteration_duration = 10;
    auto* effect = KeyframeEffect::Create(target, model, timing, 0, nullptr);
    return Animation::CreateOnTimeline(effect, timeline_);
  }
  static KeyframeEffect* EffectOf(Animation* animation) {
    return static_cast<KeyframeEffect*>(animation->effect());
  }
  bool Commit() { return timeline_->set.Update(&ids_, true); }

  ScopedCompositor compositor_{false};
  CommitTimeline* timeline_ = nullptr;
  Element* target_ = nullptr;
  CompositedElementIdSet ids_;
};

TEST_F(KeyframeEffectCompositorTest, LaunchesOnlyWhatTheCompositorCanRun) {
  struct Case {
    const char* name;
    bool target;
    bool composited;
    bool snapshots;
    bool model;
    bool eligible;
    bool launched;
  };
  const Case cases[] = {
      {"opacity on a composited target", true, true, true, true, true, true},
      {"keyframes without compositor values", true, true, false, true, false, false},
      // The model may run there, but the target has no layer for it.
      {"a target without a composited layer", true, false, true, true, true, false},
      {"no target", false, true, true, true, false, false},
      {"no model", true, true, true, false, false, false},
  };
  for (const Case& c : cases) {
    Element* target = NewElement("div");
    if (c.composited) compositor_.layout.elements.push_back(target);
    Animation* animation =
        Make(c.target ? target : nullptr, c.model ? OpacityModel(c.snapshots) : nullptr);
    animation->Play(&errors_);
    animation->EnsureCompositorLink();
    KeyframeEffect* effect = EffectOf(animation);
    EXPECT_EQ(effect->CompositorEligible(1), c.eligible) << c.name;
    EXPECT_EQ(effect->LaunchOnCompositor(2, 0, 0, 1), c.launched) << c.name;
    EXPECT_EQ(effect->HasCompositorIds(), c.launched) << c.name;
    EXPECT_EQ(effect->compositor_ids().size(), c.launched ? 1u : 0u) << c.name;
    animation->Cancel();
  }
}

TEST_F(KeyframeEffectCompositorTest, ACommitStartsTheCopyAndCancellingWithdrawsIt) {
  Animation* animation = Make(target_, OpacityModel());
  animation->Play(&errors_);
  ASSERT_TRUE(Commit());
  KeyframeEffect* effect = EffectOf(animation);
  ASSERT_TRUE(animation->HasCompositorCopy());
  ASSERT_EQ(effect->compositor_ids().size(), 1u);
  PlatformCompositorAnimation* compositor = animation->CompositorAnimationOf();
  ASSERT_NE(compositor, nullptr);
  ASSERT_EQ(compositor->keyframe_models().size(), 1u);
  EXPECT_EQ(compositor->keyframe_models()[0]->target(), kCompositorTargetOpacity);

  // Withdrawing removes the model from the compositor animation and forgets the ids; a second
  // withdrawal has nothing left to take.
  EXPECT_TRUE(effect->WithdrawFromCompositor());
  EXPECT_TRUE(compositor->keyframe_models().empty());
  EXPECT_FALSE(effect->HasCompositorIds());
  EXPECT_FALSE(effect->WithdrawFromCompositor());
  animation->Cancel();
  EXPECT_EQ(animation->compositor_link(), nullptr);
}

TEST_F(KeyframeEffectCompositorTest, TheRecordListsTheElementsAnimations) {
  Animation* first = Make(target_, OpacityModel());
  Animation* second = Make(target_, OpacityModel());
  auto& listing = CurrentElementAnimationListing();
  ASSERT_TRUE(listing.HasAnimations(*target_));
  std::vector<Animation*> listed;
  listing.ListAnimations(*target_, &listed);
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_FALSE(listing.HasAnimations(*NewElement("p")));

  // The first runs on the compositor; the second, over the same property, cannot start there and
  // takes the first off too.
  first->Play(&errors_);
  ASSERT_TRUE(Commit());
  first->OnCompositorStarted(0);
  ASSERT_TRUE(first->HasCompositorCopy());
  second->Play(&errors_);
  EXPECT_FALSE(Commit());
  EXPECT_FALSE(second->HasCompositorCopy());
  EXPECT_FALSE(first->HasCompositorCopy());

  // An effect that leaves its animation leaves the listing.
  second->SetEffect(nullptr);
  listed.clear();
  listing.ListAnimations(*target_, &listed);
  EXPECT_EQ(listed, std::vector<Animation*>{first});
}

TEST_F(KeyframeEffectCompositorTest, ANewerPausedAnimationOfTheSameGroupBlocks) {
  struct Case {
    const char* name;
    bool other_is_newer;
    bool other_paused;
    bool eligible;
  };
  const Case cases[] = {
      {"newer and paused", true, true, false},
      {"older and paused", false, true, true},
      {"newer and running", true, false, false},
      {"older and running", false, false, false},
  };
  for (const Case& c : cases) {
    Element* target = NewElement("div");
    compositor_.layout.elements.push_back(target);
    Animation* older = Make(target, OpacityModel());
    Animation* newer = Make(target, OpacityModel());
    Animation* other = c.other_is_newer ? newer : older;
    Animation* candidate = c.other_is_newer ? older : newer;
    other->Play(&errors_);
    if (c.other_paused) other->Pause(&errors_);
    timeline_->set.Update(nullptr, false);  // the play or pause takes effect
    if (c.other_paused) {
      ASSERT_EQ(other->play_state(), AnimationPlayState::kPaused) << c.name;
    }
    candidate->Play(&errors_);
    EXPECT_EQ(EffectOf(candidate)->CompositorEligible(1), c.eligible) << c.name;
    other->Cancel();
    candidate->Cancel();
  }
}

}  // namespace
}  // namespace engine
