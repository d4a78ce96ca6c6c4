// Media elements in a page, driven by a scripted fake player: construction flags, the attributes
// and tree changes that load, resource selection and its failures, ready states and their
// events, seeking, ending, play and pause with their promises, autoplay and volume.

#include "engine/html/media/media_element.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_media_support.h"
#include "engine/html/media/fake_media_player.h"
#include "engine/html/media/media_error.h"
#include "engine/html/media/video_element_for_overlays.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// The time media elements see through TestNow. It stands still at 0 unless a test moves it, and
// SetUp resets it because it outlives the fixture.
double g_now = 0;
double TestNow() { return g_now; }

// Drives media elements with fake players that the tests move by hand, and compares the events
// that come out as text. Media events do not bubble, so the document listens in the capture phase.
// An element outside the document therefore needs listeners of its own to appear in the log.
class MediaElementTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    // Set before the page is shown, so elements in it get their players from here.
    SetMediaPlayerFactory(&players_);
    MediaElement::SetClockForTesting(&TestNow);
    saved_settings_ = GetMediaElementSettings();
    g_now = 0;
    // ShowPage gives a new document, so the logging below has to be installed after it; a test
    // that showed another page would lose it.
    ShowPage("<!doctype html><body></body>");
    // Every media event at any element lands in `log` as "id:type".
    Run("var log = []; var types = ['abort', 'emptied', 'loadstart', 'progress', 'suspend',"
        " 'stalled', 'error', 'loadedmetadata', 'loadeddata', 'canplay', 'canplaythrough',"
        " 'durationchange', 'resize', 'play', 'playing', 'waiting', 'pause', 'seeking', 'seeked',"
        " 'ended', 'timeupdate', 'ratechange', 'volumechange'];"
        "for (const t of types) document.addEventListener(t, e => log.push(e.target.id + ':' +"
        " e.type), true); 0");
  }
  void TearDown() override {
    // A step a test drove from here may have left microtasks (the position cache's reset): they
    // run before the page goes, as they would at the end of a task.
    Run("0");
    // Settings, hooks and clock are set back whether or not this test changed them. The player
    // factory goes last, after the base class has torn the page down.
    GetMediaElementSettings() = saved_settings_;
    SetMediaTextTrackHooks(nullptr);
    MediaElement::SetClockForTesting(nullptr);
    RenderedFrameTest::TearDown();
    SetMediaPlayerFactory(nullptr);
  }

  // Runs the queued tasks and returns the events logged since the last call, comma-separated.
  std::string Events() {
    // Media events are queued as tasks, so the log is complete only once the queue is empty.
    runner_->RunUntilIdle();
    // Reading empties the log, so a test that needs the text twice has to keep it.
    return Run("var text = log.join(','); log = []; text");
  }
  MediaElement* Media(const char* id) {
    return ToMediaElement(frame_->document()->GetElementById(InternedString(id)));
  }
  // The newest player that players_ made, null before the first. A new load may make another
  // player, so tests ask again and do not keep the pointer across loads.
  FakeMediaPlayer* Player() { return players_.last(); }
  // The newest player's load call ("load <type> <url>"); empty without one.
  std::string LoadCall() {
    if (Player() == nullptr) return std::string();
    for (const std::string& call : Player()->calls()) {
      // rfind from position 0 can only match at the very start, which makes it a prefix test.
      if (call.rfind("load ", 0) == 0) return call;
    }
    return std::string();
  }
  // Adds `markup` to the body and runs the load timer's task.
  MediaElement* Add(const std::string& markup, const char* id) {
    // The markup is put inside a single-quoted script string, so it may contain double quotes but
    // no single quote or line break. It is added to what the body already has: a test that uses an
    // id again clears the body first.
    Run("document.body.insertAdjacentHTML('beforeend', '" + markup + "'); 0");
    runner_->RunUntilIdle();
    return Media(id);
  }
  // A video with a player at `ready_state` (its metadata: a 10-second resource).
  MediaElement* VideoAt(int32_t ready_state, const char* extra = "") {
    // `extra` goes into the tag as it is, for example "muted autoplay".
    MediaElement* video = Add(std::string("<video id=v src=v.webm ") + extra + "></video>", "v");
    // The duration is given before state 1 is reported, because that state is the one that says
    // metadata is there.
    Player()->SetMetadata(10);
    // Climbs one state at a time, as a real load would, and stops at ready_state. With 0 the loop
    // does nothing. The events of the climb are thrown away, so a test starts with an empty log.
    for (int32_t state = 1; state <= ready_state; ++state) Player()->SetReadyState(state);
    (void)Events();
    return video;
  }

  // These players do nothing by themselves; a test moves them through Player().
  FakeMediaPlayerFactory players_{/*automatic=*/false};
  // The page's kind of player; a member, so that it outlives the players the document still
  // holds when the fixture tears the page down.
  FakeMediaPlayerFactory automatic_players_;
  MediaElementSettings saved_settings_;
};

TEST_F(MediaElementTest, ConstructionWritesTheFlagsThenRecomputesTheGestureBits) {
  struct Case {
    bool gesture_required;
    uint16_t flags;
  };
  // The two values differ in the lowest bit alone, and that bit follows the gesture setting.
  const Case cases[] = {{false, 0x30A0}, {true, 0x30A1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gesture_required);
    // Written before the element is made, since construction reads it.
    GetMediaElementSettings().gesture_required = c.gesture_required;
    auto* video = MediaElement::Create(HtmlTagName("video"), *frame_->document());
    EXPECT_EQ(video->state_flags(), c.flags);
    EXPECT_EQ(video->third_flag_byte(), 0);
    EXPECT_EQ(Run("document.createElement('video').paused"), "true");
  }
}

TEST_F(MediaElementTest, AnEmptySrcLoadsAndFailsWithoutAPlayerWhileRemovingItLoadsNothing) {
  MediaElement* video = Add("<video id=v></video>", "v");
  EXPECT_EQ(video->network_state(), kNetworkEmpty);
  Run("v.src = ''");
  EXPECT_EQ(Events(), "v:loadstart,v:error");
  // An empty src starts the selection and fails before a player is asked for, hence the loadstart
  // without a load.
  EXPECT_EQ(players_.created_count(), 0);
  // Error code 4 is "source not supported" and network state 3 is "no source".
  EXPECT_EQ(Run("v.error.code + ' ' + v.networkState"), "4 3");
  Run("v.removeAttribute('src')");
  EXPECT_EQ(Events(), "");
  // Taking the attribute away starts nothing, so the state left by the failure stays.
  EXPECT_EQ(video->network_state(), kNetworkNoSource);
}

TEST_F(MediaElementTest, InsertionLoadsOnlyASourcedElementThatHasNotLoaded) {
  // Without src nothing loads; with src the attribute itself loaded before the insertion, so the
  // insertion (network state 3, not 0) does not load again.
  Run("var bare = document.createElement('video'); bare.id = 'bare';"
      "document.body.appendChild(bare); 0");
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(Media("bare")->network_state(), kNetworkEmpty);
  Run("var sourced = document.createElement('video'); sourced.id = 's'; sourced.src = 's.webm';"
      "0");
  runner_->RunUntilIdle();
  // The element is not in the document yet: setting src was enough to load.
  EXPECT_EQ(players_.created_count(), 1);
  Run("document.body.appendChild(sourced); 0");
  runner_->RunUntilIdle();
  EXPECT_EQ(players_.created_count(), 1);
}

TEST_F(MediaElementTest, RemovalPausesAPlayingElementOnlyWhileTheDocumentIsActive) {
  MediaElement* video = VideoAt(4);
  // The element leaves the document: its own listeners log its events.
  Run("for (const t of types) v.addEventListener(t, e => log.push(e.target.id + ':' + e.type));"
      "v.play(); var kept = v; 0");
  EXPECT_FALSE(video->paused());
  Run("v.remove(); 0");
  EXPECT_TRUE(video->paused());
  // The events are queued and run after the removal, when the document's capture listeners can no
  // longer see them. That is why each appears once and not twice.
  EXPECT_EQ(Events(), "v:play,v:playing,v:timeupdate,v:pause");
  // A document tearing down leaves its playing elements alone.
  Run("document.body.appendChild(kept); kept.play(); 0");
  (void)Events();
  ASSERT_FALSE(video->paused());
  Document* document = frame_->document();
  const int32_t state = document->lifecycle_state();
  // Puts the document into its teardown state by hand and removes the element directly, so nothing
  // else of a teardown takes place.
  document->SetLifecycleState(kLifecycleTeardownRunning);
  BindingErrorState errors;
  video->Remove(&errors);
  // Put back straight away, because the fixture still has to tear this document down itself.
  document->SetLifecycleState(state);
  EXPECT_FALSE(video->paused());
}

TEST_F(MediaElementTest, AMoveKeepsTheGestureRequirementAndAnEmptyRegistryEntryGoes) {
  GetMediaElementSettings().gesture_required = true;
  MediaElement* video = Add("<video id=v></video>", "v");
  ASSERT_TRUE(video->gesture_required());
  // The entry exists for the sake of this one video, so it must go when the video leaves for the
  // other document.
  EXPECT_TRUE(MediaElementRegistry::HasEntry(frame_->document()));
  // The new document has no frame, so it asks for no gesture; the requirement stays.
  Run("var other = document.implementation.createHTMLDocument(''); other.adoptNode(v); 0");
  EXPECT_TRUE(video->gesture_required());
  EXPECT_FALSE(MediaElementRegistry::HasEntry(frame_->document()));
  EXPECT_TRUE(MediaElementRegistry::HasEntry(video->document()));
}

TEST_F(MediaElementTest, AMoveHandsTheLoadDelayToTheNewDocument) {
  Document* document = frame_->document();
  // The tests compare with a count taken beforehand, as the page may hold delays of its own.
  const int32_t before = document->load_event_delay_count();
  MediaElement* video = Add("<video id=v src=v.webm></video>", "v");
  ASSERT_TRUE(video->delaying_load_event());
  EXPECT_EQ(document->load_event_delay_count(), before + 1);
  Run("var other = document.implementation.createHTMLDocument(''); other.adoptNode(v); 0");
  EXPECT_EQ(document->load_event_delay_count(), before);
  // The move may or may not leave the element loading. What must hold is that the new document
  // counts exactly the delay the element says it has.
  EXPECT_EQ(video->document()->load_event_delay_count(), video->delaying_load_event() ? 1 : 0);
}

TEST_F(MediaElementTest, ALoadAbortsEmptiesAndRejectsThePendingPlayPromisesAtOnce) {
  // State 1 has metadata but no data to play, so the promise of play() is still pending when
  // load() comes.
  VideoAt(1);
  Run("var outcome = []; v.play().catch(e => outcome.push(e.name)); 0");
  (void)Events();
  Run("v.load(); 0");
  EXPECT_EQ(Events(), "v:abort,v:emptied,v:timeupdate,v:loadstart");
  EXPECT_EQ(Run("outcome.join()"), "AbortError");
}

TEST_F(MediaElementTest, ResourceSelectionPicksTheSourceObjectThenSrcThenChildren) {
  struct Case {
    const char* markup;
    bool source_object;
    const char* load_call;
  };
  // The first two rows share their markup and show that a source object wins over src. It is
  // loaded as type 2 with an empty address, an address as type 0. The last row has no src, so the
  // first of its children is taken.
  const Case cases[] = {
      {"<video id=m src=a.webm><source src=b.webm></video>", true, "load 2 "},
      {"<video id=m src=a.webm><source src=b.webm></video>", false,
       "load 0 https://a.example/a.webm"},
      {"<video id=m><source src=b.webm type=video/webm><source src=c.webm></video>", false,
       "load 0 https://a.example/b.webm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    Run("document.body.textContent = ''; 0");
    MediaElement* media = Add(c.markup, "m");
    // Add() has already loaded from the markup. Setting the object starts another load, and
    // LoadCall() looks at the newest player.
    if (c.source_object) media->SetSourceObject(MediaError::Create(1, RefString()));
    runner_->RunUntilIdle();
    EXPECT_EQ(LoadCall(), c.load_call);
  }
}

TEST_F(MediaElementTest, PreloadNoneIdlesWithOneSuspendAndNoPlayerUntilPlay) {
  MediaElement* video = Add("<video id=v preload=none src=v.webm></video>", "v");
  EXPECT_EQ(Events(), "v:loadstart,v:suspend");
  EXPECT_EQ(video->network_state(), kNetworkIdle);
  EXPECT_EQ(players_.created_count(), 0);
  // An element that waits for play() must not hold back the load event of its page.
  EXPECT_FALSE(video->delaying_load_event());
  Run("v.play(); 0");
  // Checked without draining the task queue: play() makes the player itself.
  EXPECT_EQ(players_.created_count(), 1);
  EXPECT_EQ(video->network_state(), kNetworkLoading);
}

TEST_F(MediaElementTest, SourceChildrenAreSkippedWhenUnsupportedAndResumedWhenInserted) {
  // The first child names a type no player supports: it gets an error event and the second one
  // is tried.
  MediaElement* video = Add(
      "<video id=v><source id=bad src=a.xyz type=video/unknown><source id=good src=b.webm>"
      "</video>",
      "v");
  EXPECT_EQ(Player()->url(), "https://a.example/b.webm");
  EXPECT_EQ(Events(), "v:loadstart,bad:error");
  // The player fails this child too: no child is left, so the element waits for children.
  Player()->SetNetworkState(kPlayerNetworkFormatError);
  runner_->RunUntilIdle();
  EXPECT_EQ(video->network_state(), kNetworkNoSource);
  EXPECT_EQ(video->load_state(), kLoadNotLoading);
  // A child's failure is told to that child, as with "bad" above, and sets no error on the media
  // element.
  EXPECT_EQ(video->error(), nullptr);
  EXPECT_FALSE(video->delaying_load_event());
  // A child inserted while waiting resumes the selection with it.
  Run("var s = document.createElement('source'); s.src = 'c.webm'; v.appendChild(s); 0");
  runner_->RunUntilIdle();
  EXPECT_EQ(Player()->url(), "https://a.example/c.webm");
  // The selection went on with the new child and did not start over from b.webm.
  EXPECT_EQ(video->load_state(), kLoadFromSourceChildren);
}

TEST_F(MediaElementTest, FailuresBeforeMetadataAreSourceNotSupported) {
  // Each load fails before metadata: from the src attribute with a network error, and from the
  // source object with a format error, which must not leave the element loading.
  struct Case {
    bool source_object;
    int32_t player_state;
  };
  const Case cases[] = {{false, kPlayerNetworkNetworkError},
                        {true, kPlayerNetworkFormatError},
                        {true, kPlayerNetworkNetworkError}};
  Document* document = frame_->document();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source_object << " " << c.player_state);
    Run("document.body.textContent = ''; 0");
    // Taken anew in each row, after the element of the row before has been removed.
    const int32_t before = document->load_event_delay_count();
    MediaElement* video = Add("<video id=v src=v.webm></video>", "v");
    if (c.source_object) {
      video->SetSourceObject(MediaError::Create(1, RefString()));
      runner_->RunUntilIdle();
    }
    (void)Events();
    Player()->SetNetworkState(c.player_state);
    EXPECT_EQ(Events(), "v:error");
    ASSERT_NE(video->error(), nullptr);
    EXPECT_EQ(video->error()->code(), MediaError::kSourceNotSupported);
    EXPECT_EQ(video->network_state(), kNetworkNoSource);
    EXPECT_FALSE(video->delaying_load_event());
    // With a source object the element has loaded twice by now, and still no delay may be left
    // behind.
    EXPECT_EQ(document->load_event_delay_count(), before);
  }
}

TEST_F(MediaElementTest, ANetworkErrorAfterMetadataIsANetworkError) {
  MediaElement* video = VideoAt(1);
  Player()->SetNetworkState(kPlayerNetworkNetworkError, "lost");
  EXPECT_EQ(Events(), "v:error");
  // Code 2 is a network error, the message is the player's own, and network state 1 is idle.
  // Before metadata the same failure gives code 4 and state 3.
  EXPECT_EQ(Run("v.error.code + ' ' + v.error.message + ' ' + v.networkState"), "2 lost 1");
  EXPECT_EQ(video->ready_state(), kHaveMetadata);
}

// A text track whose readiness the test sets.
struct FakeTrack final : MediaTextTrackReadiness {
  // The test uses 1 for a track that is still loading and 2 for one that is ready.
  int32_t readiness = 1;
  int32_t Readiness() const override { return readiness; }
};
// The hook below hands out a pointer to it, so it must outlive the elements. Its value also
// survives the test, which is why the test sets it first.
FakeTrack g_track;
std::vector<MediaTextTrackReadiness*> OneTrack(Element&) { return {&g_track}; }
constexpr MediaTextTrackHooks kOneTrack = {&OneTrack};

TEST_F(MediaElementTest, ALoadingTextTrackCapsTheReadyStateAtCurrentData) {
  g_track.readiness = 1;
  // Installed before the video is made, and taken away again by TearDown.
  SetMediaTextTrackHooks(&kOneTrack);
  MediaElement* video = VideoAt(4);
  // The player has reported 4, but the loading track holds the element at current data, which is
  // 2.
  EXPECT_EQ(video->ready_state(), kHaveCurrentData);
  g_track.readiness = 2;
  // The element has to be told; changing the track's number alone does nothing.
  video->OnTextTrackReadinessChanged(&g_track);
  EXPECT_EQ(video->ready_state(), kHaveEnoughData);
  EXPECT_EQ(Events(), "v:canplay,v:canplaythrough");
}

TEST_F(MediaElementTest, MetadataAndDataEventsComeOncePerResourceAndCanPlayOnEachRise) {
  Add("<video id=v src=v.webm></video>", "v");
  (void)Events();
  Player()->SetMetadata(10);
  for (int32_t state : {1, 2, 3, 4}) Player()->SetReadyState(state);
  EXPECT_EQ(Events(),
            "v:durationchange,v:resize,v:loadedmetadata,v:loadeddata,v:canplay,"
            "v:canplaythrough");
  // Falls from 4 to 2 and jumps back past 3. The jump still gives canplay, while the metadata and
  // data events belong to the resource and are not repeated.
  Player()->SetReadyState(2);
  Player()->SetReadyState(4);
  EXPECT_EQ(Events(), "v:canplay,v:canplaythrough");
}

TEST_F(MediaElementTest, AnEarlySeekIsRefusedButAPlayerRequestIsKeptForMetadata) {
  MediaElement* video = Add("<video id=v src=v.webm></video>", "v");
  // At ready state 0 a seek is dropped, not remembered.
  video->Seek(3);
  EXPECT_FALSE(video->seeking());
  video->PlayerRequestSeek(3);
  Player()->SetMetadata(10);
  Player()->SetReadyState(1);
  // The position kept from the player's request is sent on once state 1 arrives; 3 lies within the
  // 10 seconds.
  EXPECT_EQ(Player()->calls().back(), "seek 3");
  EXPECT_TRUE(video->seeking());
}

TEST_F(MediaElementTest, ASeekBetweenRangesGoesToTheRangeNearerTheCurrentPosition) {
  struct Case {
    double current;
    const char* seek;
  };
  const Case cases[] = {{0.5, "seek 1"}, {3.5, "seek 3"}};
  MediaElement* video = VideoAt(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    // The target 2 is one second from both ranges, from 1 below and from 3 above, so the current
    // position decides. From 0.5 the nearer end is 1 (0.5 against 2.5 away), from 3.5 it is 3.
    Player()->SetSeekable({{0, 1}, {3, 4}});
    video->Seek(c.current);
    // The first seek has to finish, so that the second one starts from c.current.
    Player()->CompleteSeek();
    video->Seek(2);
    EXPECT_EQ(Player()->calls().back(), c.seek);
    Player()->CompleteSeek();
  }
  // With nothing seekable there is no place to go, and the seek is given up.
  Player()->SetSeekable({});
  video->Seek(2);
  EXPECT_FALSE(video->seeking());
}

TEST_F(MediaElementTest, TheEndPausesAndEndsUnlessLooping) {
  struct Case {
    const char* extra;
    const char* events;
    const char* last_call;
  };
  const Case cases[] = {
      {"", "v:timeupdate,v:pause,v:ended", "pause"},
      {"loop", "v:timeupdate,v:seeking", "seek 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    Run("document.body.textContent = ''; 0");
    MediaElement* video = VideoAt(4, c.extra);
    Run("v.play(); 0");
    (void)Events();
    // 10 is the duration VideoAt gave, so this is the end of the resource.
    Player()->SetCurrentTime(10);
    EXPECT_EQ(Events(), c.events);
    EXPECT_EQ(Player()->calls().back(), c.last_call);
    // A looping video goes back to 0 and plays on, without pause or ended.
    EXPECT_EQ(video->paused(), std::string(c.extra).empty());
  }
}

TEST_F(MediaElementTest, AShorterDurationSeeksToIt) {
  MediaElement* video = VideoAt(4);
  Player()->SetCurrentTime(8);
  (void)Events();
  Player()->SetDuration(5);
  EXPECT_EQ(video->duration(), 5);
  // The position 8 lies past the new end at 5, so the element moves back to it. No seeked event
  // follows, because the fake has not been told to complete the seek.
  EXPECT_EQ(Player()->calls().back(), "seek 5");
  EXPECT_EQ(Events(), "v:durationchange,v:seeking");
}

TEST_F(MediaElementTest, ThePositionReadInATaskStaysUntilTheNextMicrotaskCheckpoint) {
  VideoAt(4);
  Run("v.play(); 0");
  (void)Events();
  // Lets script move the player in the middle of its own task, which nothing in the page could do.
  DefineInFrame(frame_, "advance", [this](const v8::FunctionCallbackInfo<v8::Value>&) {
    Player()->SetCurrentTime(Player()->CurrentTime() + 1);
  });
  Run("var seen = [v.currentTime]; advance(); seen.push(v.currentTime);"
      "Promise.resolve().then(() => seen.push(v.currentTime)); 0");
  // The second read still gives 0 although the player is at 1. The promise callback runs at the
  // checkpoint and sees the new position.
  EXPECT_EQ(Run("seen.join()"), "0,0,1");
}

TEST_F(MediaElementTest, TwoPlaysResolveInOrderAndAPauseRejectsBothWithAbort) {
  VideoAt(1);
  Run("var outcome = [];"
      "v.play().then(() => outcome.push('first'), e => outcome.push('first ' + e.name));"
      "v.play().then(() => outcome.push('second'), e => outcome.push('second ' + e.name)); 0");
  Player()->SetReadyState(2);
  Player()->SetReadyState(3);
  (void)Events();
  EXPECT_EQ(Run("outcome.join()"), "first,second");
  // Before data a pause rejects both pending promises with the abort error.
  Run("document.body.textContent = ''; 0");
  // A new video under the same id, again without data, so both of its promises stay pending until
  // the pause.
  VideoAt(1);
  Run("outcome = []; v.play().catch(e => outcome.push('third ' + e.name));"
      "v.play().catch(e => outcome.push('fourth ' + e.name)); v.pause(); 0");
  (void)Events();
  EXPECT_EQ(Run("outcome.join()"), "third AbortError,fourth AbortError");
}

TEST_F(MediaElementTest, PlayRejectsNotSupportedAfterASourceError) {
  Add("<video id=v src=\"\"></video>", "v");
  Run("var outcome = []; v.play().catch(e => outcome.push(e.name)); 0");
  (void)Events();
  // The empty src has already failed, so play() cannot start anything and the element stays
  // paused.
  EXPECT_EQ(Run("outcome.join() + ' ' + v.paused"), "NotSupportedError true");
}

TEST_F(MediaElementTest, PlayWithoutAGestureIsRefusedWithOneWarningUnlessAlreadyPlaying) {
  GetMediaElementSettings().gesture_required = true;
  MediaElement* video = VideoAt(4);
  ASSERT_TRUE(video->gesture_required());
  Run("var outcome = []; v.play().catch(e => outcome.push(e.name)); 0");
  (void)Events();
  EXPECT_EQ(Run("outcome.join()"), "NotAllowedError");
  EXPECT_TRUE(video->paused());
  int32_t warnings = 0;
  for (const ConsoleMessage& message : WindowOfDocument(*frame_->document())->console_messages()) {
    // Adds 1 for a warning that came from script and 0 for any other message.
    warnings += message.level == kConsoleLevelWarning && message.source == kConsoleSourceScript;
  }
  EXPECT_EQ(warnings, 1);
  // A playing element (started here through the player) keeps playing on play().
  Player()->SetPausedByPlayer(false);
  ASSERT_FALSE(video->paused());
  Run("v.play().then(() => outcome.push('ok')); 0");
  (void)Events();
  EXPECT_EQ(Run("outcome.join()"), "NotAllowedError,ok");
  // With a gesture the requirement goes.
  {
    // The gesture lasts to the end of this block. The check after it shows that the requirement is
    // gone for good and not just during the gesture.
    GestureTokenScope gesture(UserGestureToken::Create());
    // Paused first, so that Play() has to start the element and does not take the already-playing
    // path.
    video->Pause();
    EXPECT_EQ(video->Play(), 0);
  }
  EXPECT_FALSE(video->gesture_required());
}

TEST_F(MediaElementTest, MutedAutoplayPausesOutOfViewAndResumes) {
  MediaElement* video = VideoAt(4, "muted autoplay");
  EXPECT_TRUE(video->has_autoplay_visibility_observer());
  // All data is there, but a muted autoplay video waits until it is seen.
  EXPECT_TRUE(video->paused());
  // Called directly, in place of the observer.
  video->OnAutoplayVisibilityChanged(true);
  EXPECT_FALSE(video->paused());
  video->OnAutoplayVisibilityChanged(false);
  EXPECT_TRUE(video->paused());
  // The pause for being out of view keeps the autoplay state, which is what lets the next call
  // start it again. It is not treated like a pause() from the page.
  EXPECT_TRUE(video->autoplaying());
  video->OnAutoplayVisibilityChanged(true);
  EXPECT_FALSE(video->paused());
  EXPECT_EQ(Events(), "v:play,v:playing,v:timeupdate,v:pause,v:play,v:playing");
}

TEST_F(MediaElementTest, VolumeRefusesValuesOutsideZeroToOneAndNonFiniteOnes) {
  struct Case {
    const char* value;
    const char* outcome;
  };
  // The rows share one element, so a refused value must leave the last good one, here 1. Numbers
  // out of range give IndexSizeError, and values that are not finite give TypeError.
  const Case cases[] = {
      {"1", "ok 1"},
      {"1.0000001", "IndexSizeError 1"},
      {"-0.1", "IndexSizeError 1"},
      {"NaN", "TypeError 1"},
      {"Infinity", "TypeError 1"},
      {"0.5", "ok 0.5"},
  };
  Add("<video id=v></video>", "v");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Run(std::string("var r; try { v.volume = ") + c.value +
                  "; r = 'ok'; } catch (e) { r = e.name; } r + ' ' + v.volume"),
              c.outcome);
  }
  Run("v.volume = 0.5; 0");
  // The log covers the whole test, since nothing has emptied it. Only the step from 1 to 0.5 fired
  // an event: refused values and writing the same volume again do not.
  EXPECT_EQ(Events(), "v:volumechange");
}

TEST_F(MediaElementTest, ALoadWhileScriptIsForbiddenLeavesThePlayPromiseTasksPending) {
  // State 3 has enough data to play, so play() queues the task that resolves its promise.
  MediaElement* video = VideoAt(3);
  Run("var outcome = []; v.play().then(() => outcome.push('resolved')); 0");
  ASSERT_TRUE(video->resolve_task_pending());
  {
    // Settling a promise can run script, which is forbidden within this scope, so the load has to
    // leave the task alone.
    ScriptForbiddenSection forbid;
    video->RunLoadAlgorithm();
    EXPECT_TRUE(video->resolve_task_pending());
  }
  (void)Events();
  // The promise resolves later, where an ordinary load would have rejected a pending one with
  // AbortError.
  EXPECT_EQ(Run("outcome.join()"), "resolved");
}

TEST_F(MediaElementTest, TheOverlaysReadTheElementsOwnState) {
  MediaElement* video = VideoAt(4, "muted");
  MediaElement* audio = Add("<audio id=a></audio>", "a");
  VideoElementForOverlays& answers = VideoElementForOverlays::Current();
  EXPECT_EQ(answers.ReadyStateOf(*video), kHaveEnoughData);
  EXPECT_TRUE(answers.HasPlayer(*video));
  EXPECT_TRUE(answers.IsVideo(*video));
  EXPECT_TRUE(answers.IsMuted(*video));
  EXPECT_FALSE(answers.IsVideo(*audio));
  // The audio element has no source and therefore never got a player.
  EXPECT_FALSE(answers.HasPlayer(*audio));
  // The body is no media element; the answer is 0 and not a failure.
  EXPECT_EQ(answers.ReadyStateOf(*frame_->document()->Body()), 0);
}

TEST_F(MediaElementTest, TheAutomaticStandInPlaysToTheEnd) {
  // From here new elements get players that move by themselves. Player() still looks at players_
  // and would not see them.
  SetMediaPlayerFactory(&automatic_players_);
  MediaElement* video = Add("<video id=v src=v.webm></video>", "v");
  runner_->RunUntilIdle();
  EXPECT_EQ(video->ready_state(), kHaveEnoughData);
  (void)Events();
  Run("v.play(); 0");
  // At most 40 steps of 50 ms, two seconds of test time, so a player that never ends makes the
  // test fail and not hang.
  for (int i = 0; i < 40 && !video->paused(); ++i) {
    runner_->AdvanceBy(base::Duration::FromMilliseconds(50));
  }
  EXPECT_TRUE(video->paused());
  // The element ended where the resource ends, not at the last position a task read.
  EXPECT_EQ(video->CurrentTimeForScript(), FakeMediaPlayer::kDuration);
  // Kept in a variable because the failure message needs the text as well, and a second Events()
  // would return an empty log.
  const std::string events = Events();
  EXPECT_NE(events.find("v:ended"), std::string::npos) << events;
  // Put back to the fixture's own factory, as it was after SetUp.
  SetMediaPlayerFactory(&players_);
}

}  // namespace
}  // namespace engine
