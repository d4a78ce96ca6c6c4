/*
 * Drives the cue schedule of a fake media element through playback, jumps, seeks, suspensions and
 * edits, and checks the resulting events as an ordered list of strings. The fixture names the
 * tracks and cues it makes, and those names appear in strings such as "enter a" or "cuechange t".
 * A test adds tracks and cues, moves the position with RefreshAt and compares the list it returns;
 * where an edit alone makes the schedule refresh, TakeEvents gives the list instead. The expected
 * lists fix the order of events as well as their presence.
 */
#include "engine/media/tracks/cue_schedule.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/media/tracks/test/fake_media_element.h"
#include "engine/media/tracks/text_track.h"
#include "engine/media/tracks/text_track_cue.h"
#include "engine/media/tracks/text_track_cue_list.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

using Events = std::vector<std::string>;

// A track element whose cuechange target is a plain event target of the test.
class FakeTrackElement final : public TrackElementForTracks {
 public:
  explicit FakeTrackElement(EventTarget* target) : target_(target) {}
  int32_t ElementIndex() const override { return index; }
  EventTarget* AsEventTarget() override { return target_.Get(); }
  int32_t index = 0;

 private:
  // This object is owned by a unique_ptr and not by the collected heap, so it needs a root handle
  // to keep its target alive.
  GcRootHandle<EventTarget> target_;
};

class CueScheduleTest : public testing::Test {
 protected:
  void SetUp() override {
    runtime_base::SetUpEngineHeap();
    element_ = std::make_unique<FakeMediaElement>();
    element_->Name(element_->TextTracks(), "list");
  }
  // Drops the fake elements with their root handles, then the media element, and collects last, so
  // that the objects they kept alive can go now and not during a later test.
  void TearDown() override {
    track_elements_.clear();
    element_.reset();
    CollectGarbageNow();
  }

  // A loaded script-added subtitles track in the element's list, in `mode`.
  TextTrack* AddTrack(const char* name, const InternedString& mode = TextTrackKeyword::Showing()) {
    TextTrack* track = TextTrack::Create(TextTrackKeyword::Subtitles(), InternedString(""),
                                         InternedString(""), RefString(), kScriptAddedSource);
    return Adopt(track, name, mode);
  }
  TextTrack* AddElementTrack(const char* name, int32_t index = 0) {
    auto* target = MakeGarbageCollected<TextTrackCue>(0, 0);
    element_->Name(target, std::string(name) + " element");
    // The track below is created with the raw address of this element. Holding it by unique_ptr
    // keeps that address fixed while the vector grows.
    track_elements_.push_back(std::make_unique<FakeTrackElement>(target));
    track_elements_.back()->index = index;
    return Adopt(TrackElementTextTrack::Create(track_elements_.back().get()), name,
                 TextTrackKeyword::Showing());
  }
  // Events from joining the list and from the mode change are taken at the end, so a test's first
  // expectation holds only what happened after the set-up.
  TextTrack* Adopt(TextTrack* track, const char* name, const InternedString& mode) {
    track->set_readiness(kTrackLoaded);
    element_->Name(track, name);
    element_->TextTracks()->Append(track);
    track->SetMode(mode);
    element_->TakeEvents();
    return track;
  }
  TextTrackCue* AddCue(TextTrack* track, const char* name, double start, double end) {
    auto* cue = MakeGarbageCollected<TextTrackCue>(start, end);
    element_->Name(cue, name);
    track->AddCue(cue);
    return cue;
  }
  Events RefreshAt(double time) {
    element_->RefreshAt(time);
    return element_->TakeEvents();
  }
  CueSchedule* schedule() { return element_->CueScheduleOf(); }

  std::unique_ptr<FakeMediaElement> element_;
  std::vector<std::unique_ptr<FakeTrackElement>> track_elements_;
};

TEST_F(CueScheduleTest, PlaybackEntersACueAtItsStartKeepsItAtItsEndAndLeavesAfter) {
  TextTrack* track = AddTrack("t");
  TextTrackCue* cue = AddCue(track, "a", 2, 5);
  // Both ends of 2 to 5 count as inside: the refresh at 5.0 queues nothing, and the exit comes at
  // 5.1, the first step past the end.
  const struct {
    double time;
    Events events;
  } kSteps[] = {{1.9, {}},
                {2.0, {"enter a", "cuechange t"}},
                {3.5, {}},
                {5.0, {}},
                {5.1, {"exit a", "cuechange t"}}};
  for (const auto& step : kSteps) {
    EXPECT_EQ(RefreshAt(step.time), step.events) << step.time;
    EXPECT_EQ(cue->IsActive(), step.time >= 2 && step.time <= 5) << step.time;
  }
}

TEST_F(CueScheduleTest, AJumpQueuesTheSkippedCuesEventsInTimeAndCueOrder) {
  TextTrack* track = AddTrack("t");
  AddCue(track, "short", 3, 4);
  AddCue(track, "long", 1, 4);
  EXPECT_EQ(RefreshAt(1), (Events{"enter long", "cuechange t"}));
  // Events are ordered by their time first: the enter at 3, then two exits at 4. That tie goes to
  // the cue with the earlier start, so "long" precedes "short" although it was added later. The
  // track gets one cuechange for the whole refresh.
  EXPECT_EQ(RefreshAt(10), (Events{"enter short", "exit long", "exit short", "cuechange t"}));
  EXPECT_TRUE(schedule()->active_list().empty());
}

TEST_F(CueScheduleTest, ASeekFindsNoSkippedCuesBeforeItsTarget) {
  TextTrack* track = AddTrack("t");
  AddCue(track, "passed", 5, 6);
  AddCue(track, "quick", 10.05, 10.1);
  AddCue(track, "straddling", 9.5, 10.15);
  RefreshAt(1);
  // Without a seek target, the move from 1 to 10 would report "passed" (5 to 6) as skipped, as in
  // the jump test above.
  element_->seek_target = 10;
  EXPECT_EQ(RefreshAt(10), (Events{"enter straddling", "cuechange t"}));
  // Only cues that start after the seek target count as skipped.
  EXPECT_EQ(RefreshAt(10.2),
            (Events{"enter quick", "exit quick", "exit straddling", "cuechange t"}));
}

TEST_F(CueScheduleTest, PauseOnExitPausesOnce) {
  TextTrack* track = AddTrack("t");
  AddCue(track, "a", 1, 2)->SetPauseOnExit(true);
  AddCue(track, "b", 1, 3)->SetPauseOnExit(true);
  AddCue(track, "skipped", 4, 4.5)->SetPauseOnExit(true);
  RefreshAt(1.5);
  EXPECT_EQ(element_->pauses, 0);
  RefreshAt(6);
  EXPECT_EQ(element_->pauses, 1);

  // A skipped cue pauses when no active cue did.
  element_->paused = false;
  // No cue is active at 6, so the second pause can come only from this one, which lies between 6
  // and 8.
  AddCue(track, "skipped later", 7, 7.5)->SetPauseOnExit(true);
  RefreshAt(8);
  EXPECT_EQ(element_->pauses, 2);
}

TEST_F(CueScheduleTest, ASuspendedScheduleDoesNothingUntilTheOutermostEnd) {
  TextTrack* track = AddTrack("t");
  AddCue(track, "a", 1, 3);
  double before = schedule()->last_refresh_time();
  schedule()->BeginSuspension();
  schedule()->BeginSuspension();
  EXPECT_EQ(RefreshAt(2), Events{});
  EXPECT_EQ(schedule()->last_refresh_time(), before);
  schedule()->EndSuspension();
  EXPECT_EQ(element_->TakeEvents(), Events{});
  // Closing the outer suspension makes the schedule catch up without another RefreshAt: the
  // position is still 2, inside 1 to 3.
  schedule()->EndSuspension();
  EXPECT_EQ(element_->TakeEvents(), (Events{"enter a", "cuechange t"}));
}

TEST_F(CueScheduleTest, ATrackElementsTrackGetsCuechangeAtTheTrackAndAtItsElement) {
  TextTrack* script_track = AddTrack("script");
  TextTrack* element_track = AddElementTrack("element track");
  AddCue(script_track, "s", 1, 2);
  AddCue(element_track, "e", 1, 2);
  // The element's track comes first in the list, so its events come first at equal times.
  EXPECT_EQ(RefreshAt(1), (Events{"enter e", "enter s", "cuechange element track",
                                  "cuechange element track element", "cuechange script"}));
}

TEST_F(CueScheduleTest, ACueWithoutLengthGetsEnterAndExitOnceEach) {
  TextTrack* track = AddTrack("t");
  TextTrackCue* point = AddCue(track, "z", 3, 3);
  // Hit exactly: current, entered, and left at the next refresh.
  EXPECT_EQ(RefreshAt(3), (Events{"enter z", "cuechange t"}));
  EXPECT_TRUE(point->IsActive());
  EXPECT_EQ(RefreshAt(3.5), (Events{"exit z", "cuechange t"}));
  // Skipped: both events from the one refresh.
  AddCue(track, "skipped", 4, 4);
  // Adding the cue may already have queued events; taking them leaves only those of the refresh at
  // 5 for the comparison.
  element_->TakeEvents();
  EXPECT_EQ(RefreshAt(5), (Events{"enter skipped", "exit skipped", "cuechange t"}));
}

TEST_F(CueScheduleTest, ANaNTimeIsNoRefresh) {
  TextTrack* track = AddTrack("t");
  AddCue(track, "a", 2, 3);
  RefreshAt(1);
  EXPECT_EQ(RefreshAt(std::numeric_limits<double>::quiet_NaN()), Events{});
  // The time must stay 1, since the next refresh looks for skipped cues from there: 2 to 3 lies
  // between 1 and 5. Comparisons with a stored NaN would be false.
  EXPECT_EQ(schedule()->last_refresh_time(), 1);
  // Skipped cues are still found afterwards.
  EXPECT_EQ(RefreshAt(5), (Events{"enter a", "exit a", "cuechange t"}));
}

TEST_F(CueScheduleTest, ChangingAnActiveCueKeepsItActiveWithoutASecondEnter) {
  TextTrack* track = AddTrack("t");
  TextTrackCue* cue = AddCue(track, "a", 1, 5);
  EXPECT_EQ(RefreshAt(2), (Events{"enter a", "cuechange t"}));
  cue->SetId(InternedString("renamed"));
  EXPECT_EQ(element_->TakeEvents(), Events{});
  EXPECT_TRUE(cue->IsActive());
  // A change of times that keeps it current is no exit and enter either.
  cue->SetStartTime(1.5);
  EXPECT_EQ(element_->TakeEvents(), Events{});
  EXPECT_TRUE(cue->IsActive());
  EXPECT_EQ(schedule()->active_list().size(), 1u);
  // One that makes it leave is its exit.
  cue->SetEndTime(1.8);
  // The cue now runs from 1.5 to 1.8 while the position is still 2, so the setter alone brings the
  // exit, with no call to RefreshAt.
  EXPECT_EQ(element_->TakeEvents(), (Events{"exit a", "cuechange t"}));
  EXPECT_FALSE(cue->IsActive());
  EXPECT_EQ(RefreshAt(2.5), Events{});
}

TEST_F(CueScheduleTest, SettingAnIdToItsCurrentValueLeavesTheScheduleAlone) {
  TextTrack* track = AddTrack("t");
  TextTrackCue* cue = AddCue(track, "a", 1, 5);
  cue->SetId(InternedString("same"));
  RefreshAt(2);
  int overlay_updates = element_->overlay_updates;
  double last = schedule()->last_refresh_time();
  // Moving the position without a refresh makes an unwanted one visible: the last refresh time
  // would go from 2 to 4.
  element_->position = 4;
  cue->SetId(InternedString("same"));
  EXPECT_EQ(schedule()->last_refresh_time(), last);
  EXPECT_EQ(element_->overlay_updates, overlay_updates);
}

TEST_F(CueScheduleTest, RemovingACueOfAnotherTrackIsNotFoundAndChangesNeither) {
  TextTrack* first = AddTrack("first");
  TextTrack* second = AddTrack("second");
  TextTrackCue* cue = AddCue(first, "a", 1, 2);
  BindingErrorState errors;
  second->RemoveCue(cue, &errors);
  EXPECT_EQ(errors.code(), kNotFoundErrorCode);
  EXPECT_EQ(first->cues()->length(), 1u);
  EXPECT_EQ(cue->track(), first);
  EXPECT_EQ(second->cues(), nullptr);
  EXPECT_EQ(schedule()->tree().size(), 1u);
}

TEST_F(CueScheduleTest, ADisabledTracksCueIsResortedButNotScheduled) {
  TextTrack* track = AddTrack("t", TextTrackKeyword::Disabled());
  TextTrackCue* early = AddCue(track, "early", 1, 2);
  TextTrackCue* late = AddCue(track, "late", 3, 4);
  late->SetStartTime(0.5);
  // The list is kept in order of start time, so 0.5 now comes before 1 even though the track is
  // disabled.
  EXPECT_EQ(track->cues()->Item(0), late);
  EXPECT_EQ(track->cues()->Item(1), early);
  EXPECT_TRUE(schedule()->tree().empty());
  // Its events reach no listener.
  Event* event = Event::CreateWithCurrentTime(InternedString("enter").string(), false, false);
  EXPECT_EQ(static_cast<int32_t>(late->DispatchEventInternal(event)),
            kDispatchCanceledBeforeDispatch);
  // Hidden is enough for scheduling: both cues enter the tree, and the event that was refused
  // above is now delivered.
  track->SetMode(TextTrackKeyword::Hidden());
  EXPECT_EQ(schedule()->tree().size(), 2u);
  EXPECT_EQ(late->DispatchEventInternal(event), kDispatchNotCanceled);
}

TEST_F(CueScheduleTest, NothingCurrentWithoutAPlayerOrReadyState) {
  TextTrack* track = AddTrack("t");
  AddCue(track, "a", 1, 5);
  EXPECT_EQ(RefreshAt(2), (Events{"enter a", "cuechange t"}));
  element_->ready_state = 0;
  // The time is the same as before, so the exit comes from the ready state alone.
  EXPECT_EQ(RefreshAt(2), (Events{"exit a", "cuechange t"}));
  element_->ready_state = 4;
  element_->has_player = false;
  EXPECT_EQ(RefreshAt(2), Events{});
  // A refresh that changes nothing queues nothing and keeps the cue list as it was.
  EXPECT_TRUE(schedule()->active_list().empty());
}

TEST_F(CueScheduleTest, ModeChangesMoveTheCuesInAndOutOfTheSchedule) {
  TextTrack* track = AddTrack("t");
  AddCue(track, "a", 1, 5);
  RefreshAt(2);
  // The same mode again is no change.
  track->SetMode(TextTrackKeyword::Showing());
  EXPECT_EQ(element_->TakeEvents(), Events{});
  track->SetMode(TextTrackKeyword::Disabled());
  EXPECT_TRUE(schedule()->tree().empty());
  // Disabling takes the active cue out of the schedule without an exit or a cuechange; only the
  // list reports the change.
  EXPECT_EQ(element_->TakeEvents(), (Events{"change list"}));
  track->SetMode(TextTrackKeyword::Hidden());
  // The position is still 2, so the cue is entered anew, and its events come before the change
  // event of the list.
  EXPECT_EQ(element_->TakeEvents(), (Events{"enter a", "cuechange t", "change list"}));
}

}  // namespace
}  // namespace engine
