// Compositor synchronisation of animations and the commits of the pending animation set, against
// the recording compositor.

#include <cmath>
#include <limits>

#include "engine/animation/animation.h"
#include "engine/animation/compositor/compositor_animation_link.h"
#include "engine/animation/compositor/test/compositor_test_support.h"
#include "engine/animation/pending_animation_set.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/test/test_strings.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

using compositor_test::CommitTimeline;
using compositor_test::CompositedEffect;
using compositor_test::Number;
using compositor_test::ScopedCompositor;
using compositor_test::SnapshotKeyframe;

// Leaves the base class's answers alone apart from the wrapper record, so the eligibility test can
// use it as an effect that is not a keyframe effect.
class PlainEffect final : public AnimationEffect {
 public:
  using AnimationEffect::AnimationEffect;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return nullptr; }
};

// Uses each offset as its opacity too: 0 at offset 0 and 1 at offset 1. One animated property
// means one compositor keyframe model per launch, which the tests count on when they expect a
// single id.
KeyframeModel* OpacityModel() {
  KeyframeVector keyframes;
  for (double offset : {0.0, 1.0}) {
    auto keyframe = base::MakeRefCounted<SnapshotKeyframe>();
    keyframe->set_offset(offset);
    keyframe->Set(kPropertyOpacity, Number(offset));
    keyframes.push_back(keyframe);
  }
  return KeyframeModel::Create(std::move(keyframes), TimingFunctionRef());
}

class CompositorSyncTest : public DomTest {
 protected:
  // The target has to be known in two places: the layout answers, which decide whether the element
  // may be composited, and the id set, which says it was composited in the committed frame.
  // Leaving out either one would keep animations off the compositor for the wrong reason.
  void SetUp() override {
    DomTest::SetUp();
    timeline_ = MakeGarbageCollected<CommitTimeline>();
    target_ = NewElement("div");
    compositor_.layout.elements.push_back(target_);
    ids_.Add(CompositorElementId{NodeIdRegistry::Get().IdForNode(target_), 0});
  }
  void TearDown() override {
    // Releases the root before the base class tears down. As a member it would otherwise last
    // until the fixture is destroyed, which is after TearDown.
    timeline_root_ = GcRootHandle<CommitTimeline>();
    DomTest::TearDown();
  }

  Animation* Make(double duration = 10, double count = 1) {
    AnimationTiming timing = AnimationTiming::DefaultRecord();
    timing.iteration_duration = duration;
    timing.iteration_count = count;
    auto* effect = MakeGarbageCollected<CompositedEffect>(timing, target_, OpacityModel());
    return Animation::CreateOnTimeline(effect, timeline_);
  }
  CompositedEffect* EffectOf(Animation* animation) {
    return static_cast<CompositedEffect*>(animation->effect());
  }
  // An animation running on the compositor that nothing references once this returns.
  [[gnu::noinline]] void StartUnreferencedCopy() {
    // The noinline attribute keeps this pointer in a stack frame that is gone when the caller
    // collects garbage. Inlined, it could linger in the test's own frame, where a collector that
    // scans the stack would find it.
    Animation* animation = Make();
    animation->Play(&errors_);
    Commit();
    animation->OnCompositorStarted(0);
  }
  // The commit of one frame with the target composited.
  bool Commit() { return timeline_->set.Update(&ids_, true); }

  // Starts with the compositor thread off. Tests that need a copy switch it on themselves, and the
  // destructor switches it off again so the setting does not reach the next test.
  ScopedCompositor compositor_{false};
  CommitTimeline* timeline_ = nullptr;
  // Empty except in the collection test, which needs the timeline to outlive a garbage collection.
  GcRootHandle<CommitTimeline> timeline_root_;
  Element* target_ = nullptr;
  CompositedElementIdSet ids_;
};

TEST_F(CompositorSyncTest, OnlyPlainlyPlayingKeyframeAnimationsOnTheirTargetMayRunThere) {
  struct Case {
    const char* name;
    double timeline_rate;
    double rate;
    double count;
    bool disabled;
    bool pass_other_ids;
    bool expected;
  };
  // The first row is the accepted baseline and the others depart from it. The two reversed rows
  // belong together: with a rate of -1, a count of 1 gives a finite end to play back from, while
  // kInf gives none.
  const Case cases[] = {
      {"playing", 1, 1, 1, false, false, true},
      {"timeline at rate 0.5", 0.5, 1, 1, false, false, false},
      {"timeline at rate 2", 2, 1, 1, false, false, false},
      {"rate 0", 1, 0, 1, false, false, false},
      {"reversed with an endless end", 1, -1, kInf, false, false, false},
      {"reversed with an end", 1, -1, 1, false, false, true},
      {"disabled for testing", 1, 1, 1, true, false, false},
      {"target not composited in this frame", 1, 1, 1, false, true, false},
  };
  // Holds a real element that is not the target, so the last row tests a set that lacks the target
  // and not an empty set.
  CompositedElementIdSet other_ids;
  other_ids.Add(CompositorElementId{NodeIdRegistry::Get().IdForNode(NewElement("p")), 0});
  for (const Case& c : cases) {
    timeline_->rate = c.timeline_rate;
    Animation* animation = Make(10, c.count);
    animation->SetCurrentTime(5000);
    animation->Play(&errors_);
    // The rate is set after Play because playing an animation with a negative rate and an endless
    // end is an error in Web Animations. In this order the endless row raises none, and the check
    // on errors_ at the end can cover all rows.
    animation->SetPlaybackRate(c.rate);
    animation->set_compositing_disabled_for_testing(c.disabled);
    EXPECT_EQ(animation->CanRunOnCompositor(c.pass_other_ids ? &other_ids : &ids_), c.expected)
        << c.name;
  }
  // Effects that are not keyframe effects never run there.
  timeline_->rate = 1;
  Animation* plain = Animation::CreateOnTimeline(
      MakeGarbageCollected<PlainEffect>(AnimationTiming::DefaultRecord(), nullptr), timeline_);
  plain->Play(&errors_);
  EXPECT_FALSE(plain->CanRunOnCompositor(nullptr));
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(CompositorSyncTest, ATimelineAtHalfRateNeverComposites) {
  // With the thread on, the timeline rate is the one condition that differs between the halves of
  // this test. At 0.5 the commit starts nothing and leaves neither link nor record; at 1 the same
  // kind of animation gets a copy.
  PlatformCompositor::Get().set_runs_on_compositor_thread_for_testing(true);
  timeline_->rate = 0.5;
  Animation* animation = Make();
  animation->Play(&errors_);
  EXPECT_FALSE(Commit());
  EXPECT_FALSE(animation->HasCompositorCopy());
  EXPECT_EQ(animation->compositor_link(), nullptr);
  EXPECT_EQ(animation->compositor_sync_record(), nullptr);

  // The same at rate 1 runs there.
  timeline_->rate = 1;
  Animation* composited = Make();
  composited->Play(&errors_);
  EXPECT_TRUE(Commit());
  EXPECT_TRUE(composited->HasCompositorCopy());
}

TEST_F(CompositorSyncTest, RequestsBeforeACommitAddTheAnimationOnce) {
  // The three calls below reach the timeline's AddPendingAnimation once, because the animation
  // stays marked as pending after the first. The commit clears that mark, so the next rate change
  // adds it again and adds goes from 1 to 2.
  Animation* animation = Make();
  animation->Play(&errors_);
  animation->SetPlaybackRate(2);
  animation->RequestCompositorSync(true);
  EXPECT_EQ(timeline_->adds, 1);
  EXPECT_EQ(timeline_->set.pending_count(), 1u);
  EXPECT_TRUE(animation->compositor_pending());

  timeline_->set.Update(nullptr, false);
  EXPECT_FALSE(animation->compositor_pending());
  animation->SetPlaybackRate(3);
  EXPECT_EQ(timeline_->adds, 2);
}

TEST_F(CompositorSyncTest, StartsACopyAttachedToTheTargetAndSkipsMatchingRequests) {
  PlatformCompositor::Get().set_runs_on_compositor_thread_for_testing(true);
  // Differs from the start time of 4 reported later, so the test can tell an adopted start from
  // one read off the timeline.
  timeline_->time = 3;
  Animation* animation = Make();
  animation->Play(&errors_);
  EXPECT_TRUE(Commit());  // a copy started: its start time is still to come

  ASSERT_TRUE(animation->HasCompositorCopy());
  EXPECT_EQ(EffectOf(animation)->ids().size(), 1u);
  CompositorAnimationLink* link = animation->compositor_link();
  ASSERT_NE(link, nullptr);
  PlatformCompositorAnimation* compositor_animation = link->compositor_animation();
  EXPECT_EQ(compositor_animation, animation->CompositorAnimationOf());
  EXPECT_EQ(compositor_animation->delegate(), animation);
  EXPECT_TRUE(compositor_animation->IsElementAttached());
  EXPECT_EQ(compositor_animation->element_id().node_id, NodeIdRegistry::Get().IdForNode(target_));
  ASSERT_EQ(compositor_animation->keyframe_models().size(), 1u);
  EXPECT_EQ(compositor_animation->keyframe_models()[0]->target(), kCompositorTargetOpacity);
  EXPECT_EQ(timeline_->compositor_timeline.clients().size(), 1u);
  // The pointer is kept and read again after the start report, so the test also relies on the
  // record being updated in place.
  const CompositorSyncRecord* record = animation->compositor_sync_record();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->pending_action, CompositorSyncRecord::kStart);
  EXPECT_TRUE(std::isnan(record->start_time));

  // The compositor reports its start: the animation adopts it and the record follows.
  animation->OnCompositorStarted(4);
  // The 4 is adopted unchanged although the timeline's origin is 100, so OnCompositorStarted takes
  // time on the timeline, with no origin left to subtract.
  EXPECT_EQ(animation->start_time_seconds(), 4);
  EXPECT_EQ(record->start_time, 4);
  EXPECT_EQ(record->pending_action, CompositorSyncRecord::kNone);
  EXPECT_EQ(animation->play_state(), AnimationPlayState::kRunning);

  // A copy that matches the animation needs no commit.
  const int adds = timeline_->adds;
  animation->RequestCompositorSync(false);
  EXPECT_EQ(timeline_->adds, adds);
  EXPECT_FALSE(animation->compositor_pending());

  // Cancelling takes the copy off the compositor.
  animation->CancelCompositorCopy();
  EXPECT_FALSE(animation->HasCompositorCopy());
  EXPECT_EQ(animation->compositor_link(), nullptr);
  EXPECT_TRUE(timeline_->compositor_timeline.clients().empty());
}

TEST_F(CompositorSyncTest, ARestartWaitingForItsStartTimeIsRefusedAndRetried) {
  PlatformCompositor::Get().set_runs_on_compositor_thread_for_testing(true);
  Animation* animation = Make();
  animation->Play(&errors_);
  ASSERT_TRUE(Commit());
  ASSERT_TRUE(animation->HasCompositorCopy());

  // The rate changes before the compositor reported the start: the restart waits.
  animation->SetPlaybackRate(2);
  EXPECT_TRUE(animation->compositor_pending());
  // Asked directly to see the refusal itself. The Commit that follows takes the same path through
  // the pending set and shows what the set does with a refused animation.
  EXPECT_FALSE(animation->PrepareCommit(5, &ids_, true));
  Commit();
  EXPECT_TRUE(animation->HasCompositorCopy());  // the old copy stays
  EXPECT_EQ(EffectOf(animation)->withdrawals, 0);
  EXPECT_EQ(timeline_->set.pending_count(), 1u);  // put back for the next commit
  EXPECT_TRUE(animation->compositor_pending());

  // Once the start is reported, the next commit replaces the copy.
  animation->OnCompositorStarted(1);
  Commit();
  // Replacing a copy means withdrawing the old one and launching a new one, so the count goes from
  // 0 to 1 while the animation still ends up with a copy.
  EXPECT_EQ(EffectOf(animation)->withdrawals, 1);
  EXPECT_TRUE(animation->HasCompositorCopy());
  ASSERT_NE(animation->compositor_sync_record(), nullptr);
  EXPECT_EQ(animation->compositor_sync_record()->playback_rate, 2);
  EXPECT_EQ(timeline_->set.pending_count(), 0u);
  // Without the compositor's start protocol a commit never refuses.
  animation->SetPlaybackRate(3);
  // The copy launched at rate 2 has no reported start yet, the same state that was refused above.
  // Only the last argument differs: false lets the commit through.
  EXPECT_TRUE(animation->PrepareCommit(6, nullptr, false));
}

TEST_F(CompositorSyncTest, AStartTimeSetWhileTheCompositorStartsIsNotOverwritten) {
  PlatformCompositor::Get().set_runs_on_compositor_thread_for_testing(true);
  Animation* animation = Make();
  animation->Play(&errors_);
  ASSERT_TRUE(Commit());
  // SetStartTime takes milliseconds and start_time_seconds gives seconds, so 2000 reads back as 2.
  // The late report of 7 must not replace it.
  animation->SetStartTime(2000);
  animation->OnCompositorStarted(7);
  EXPECT_EQ(animation->start_time_seconds(), 2);
  ASSERT_NE(animation->compositor_sync_record(), nullptr);
  // The copy started at 7 while the animation starts at 2. The changed flag and the pending state
  // make sure a later commit looks at the mismatch.
  EXPECT_TRUE(animation->compositor_sync_record()->effect_changed);
  EXPECT_TRUE(animation->compositor_pending());
}

TEST_F(CompositorSyncTest, AFailedStartTakesIncompatibleAnimationsOffTheCompositor) {
  PlatformCompositor::Get().set_runs_on_compositor_thread_for_testing(true);
  compositor_.listing.owner = target_;
  Animation* first = Make();
  // The listing must be set before the commit, since it is how the compositor code learns which
  // animations share the element.
  compositor_.listing.list = {first};
  first->Play(&errors_);
  ASSERT_TRUE(Commit());
  first->OnCompositorStarted(0);
  ASSERT_TRUE(first->HasCompositorCopy());

  Animation* second = Make();
  // Both animations now target the opacity of one element. The second cannot start, and its failed
  // start also withdraws the first, which was running until then.
  compositor_.listing.list = {first, second};
  second->Play(&errors_);
  EXPECT_FALSE(Commit());
  EXPECT_FALSE(second->HasCompositorCopy());
  EXPECT_FALSE(first->HasCompositorCopy());
  EXPECT_EQ(EffectOf(first)->withdrawals, 1);
  EXPECT_EQ(first->compositor_link(), nullptr);
}

TEST_F(CompositorSyncTest, TheGroupCounterSkipsZeroAndOne) {
  struct Case {
    uint32_t before;
    uint32_t after;
  };
  // The counter moves on by one with each Update, even with nothing pending, and values below 2
  // become 2. From 0 the next value would be 1, so it gives 2; 0xFFFFFFFF wraps to 0 in 32 bits
  // and also gives 2.
  const Case cases[] = {{0, 2}, {1, 2}, {2, 3}, {0xFFFFFFFE, 0xFFFFFFFF}, {0xFFFFFFFF, 2}};
  for (const Case& c : cases) {
    timeline_->set.set_group_counter_for_testing(c.before);
    timeline_->set.Update(nullptr, false);
    EXPECT_EQ(timeline_->set.group_counter(), c.after) << c.before;
  }
  // A pending start gets the commit's group; a known start time group 1.
  timeline_->set.set_group_counter_for_testing(0xFFFFFFFF);
  Animation* pending = Make();
  pending->Play(&errors_);
  Animation* started = Make();
  started->Play(&errors_);
  started->SetStartTime(0);
  timeline_->set.Update(nullptr, false);
  EXPECT_EQ(pending->compositor_group(), 2u);
  EXPECT_EQ(started->compositor_group(), 1u);
}

TEST_F(CompositorSyncTest, ACollectedAnimationLeavesTheCompositorTimeline) {
  // The timeline holds the client list by value. Without this root the collection could free the
  // timeline, and the final check would read freed memory.
  timeline_root_ = GcRootHandle<CommitTimeline>(timeline_);
  PlatformCompositor::Get().set_runs_on_compositor_thread_for_testing(true);
  StartUnreferencedCopy();
  // Proves there is a client to remove; otherwise the check for an empty list after the collection
  // could pass without testing anything.
  ASSERT_EQ(timeline_->compositor_timeline.clients().size(), 1u);
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_TRUE(timeline_->compositor_timeline.clients().empty());
}

}  // namespace
}  // namespace engine
