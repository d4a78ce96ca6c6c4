// A media element's text tracks in a page: track elements, script-added and in-band tracks in
// their list order, automatic selection and its timing, the caption preferences, the tracks the
// ready state waits for, and cue events as the playback position passes a cue.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/media/fake_media_player.h"
#include "engine/html/media/media_element.h"
#include "engine/media/tracks/text_track.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class MediaElementTextTracksTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    SetMediaPlayerFactory(&players_);
    saved_settings_ = GetMediaElementSettings();
    ShowPage("<!doctype html><body></body>");
  }
  void TearDown() override {
    Run("0");
    GetMediaElementSettings() = saved_settings_;
    RenderedFrameTest::TearDown();
    SetMediaPlayerFactory(nullptr);
  }

  // Adds `markup` to the body, logs the text-track list's events of the video `v` in `log` and
  // runs the queued tasks.
  MediaElement* Add(const std::string& markup) {
    Run("document.body.insertAdjacentHTML('beforeend', '" + markup + "');"
        "var log = []; for (const type of ['addtrack', 'removetrack', 'change'])"
        " v.textTracks.addEventListener(type, e => log.push(e.type)); 0");
    runner_->RunUntilIdle();
    return ToMediaElement(frame_->document()->GetElementById(InternedString("v")));
  }
  std::string Log() {
    runner_->RunUntilIdle();
    return Run("var text = log.join(); log = []; text");
  }
  // "kind:mode" of every text track, in list order.
  std::string Tracks() {
    return Run("[...Array(v.textTracks.length).keys()].map(i => v.textTracks[i].kind + ':' +"
               " v.textTracks[i].mode).join()");
  }
  TextTrack* TrackAt(MediaElement* media, uint32_t index) {
    return media->TextTracks()->Item(index);
  }
  RefString Text(const char* text) { return InternedString(text).string(); }

  FakeMediaPlayerFactory players_{/*automatic=*/false};
  MediaElementSettings saved_settings_;
};

TEST_F(MediaElementTextTracksTest, TrackElementsScriptTracksAndInbandTracksListInThatOrder) {
  MediaElement* video = Add(
      "<video id=v src=v.webm><track kind=captions srclang=en label=E><track kind=bogus>"
      "</video>");
  EXPECT_EQ(Tracks(), "captions:disabled,metadata:disabled");
  PlayerTextTrack inband(/*kind_code=*/0, Text("In"), Text("de"), Text("7"));
  EXPECT_NE(video->AddInbandTextTrack(inband), nullptr);
  EXPECT_TRUE(video->text_track_selection_pending());
  EXPECT_EQ(Run("var added = v.addTextTrack('chapters', 'C', 'fr');"
                "added.label + ' ' + added.language + ' ' + added.mode"),
            "C fr hidden");
  // The script's track comes before the resource's, after the track elements'.
  EXPECT_EQ(Tracks(), "captions:disabled,metadata:disabled,chapters:hidden,subtitles:disabled");
  EXPECT_EQ(Run("v.textTracks[3].label + ' ' + v.textTracks[3].language + ' ' +"
                " v.textTracks.getTrackById('7').kind"),
            "In de subtitles");
  EXPECT_EQ(Log(), "addtrack,addtrack,addtrack,addtrack,change");
  EXPECT_EQ(Run("try { v.addTextTrack('nonsense'); 'made' } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("try { v.addTextTrack(); 'made' } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("v.textTracks.length"), "4");
  // The player taking its track back removes it with an event; a new load forgets the
  // resource's tracks without one.
  video->RemoveInbandTextTrack(inband);
  EXPECT_EQ(Log(), "removetrack");
  video->AddInbandTextTrack(inband);
  (void)Log();
  Run("v.src = 'w.webm'; 0");
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Tracks(), "captions:disabled,metadata:disabled,chapters:hidden");
  // A removed track element takes its track along.
  Run("v.querySelector('track').remove(); 0");
  EXPECT_EQ(Log(), "removetrack");
  EXPECT_EQ(Tracks(), "metadata:disabled,chapters:hidden");
}

TEST_F(MediaElementTextTracksTest, TrackEventsCarryTheirTrackToScript) {
  Add("<video id=v></video>");
  Run("var seen = []; v.textTracks.addEventListener('addtrack', e =>"
      " seen.push(e instanceof TrackEvent, e.track === v.textTracks[0], e.track.label)); 0");
  Run("v.addTextTrack('captions', 'Cap'); 0");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("seen.join()"), "true,true,Cap");
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"String(new TrackEvent('addtrack').track)", "null"},
      {"var e = new TrackEvent('x', {track: v.textTracks[0], bubbles: true});"
       " [e.track.kind, e.bubbles, e.cancelable].join()",
       "captions,true,false"},
      {"try { new TrackEvent('x', {track: v}) } catch (e) { e.name }", "TypeError"},
      {"try { new TrackEvent() } catch (e) { e.name }", "TypeError"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.script), c.result) << c.script;
}

TEST_F(MediaElementTextTracksTest, SelectionWaitsForTheEndOfParsingAndShowsTheDefaultTrack) {
  MediaElement* video = Add("<video id=v></video>");
  // While the parser still adds children, a track element schedules nothing.
  video->ClearFlag(kNodeChildrenFinishedParsing);
  Run("var track = document.createElement('track'); track.setAttribute('kind', 'subtitles');"
      "track.setAttribute('default', ''); v.appendChild(track);"
      "var chapters = document.createElement('track'); chapters.setAttribute('kind', 'chapters');"
      "chapters.setAttribute('default', ''); v.appendChild(chapters); 0");
  EXPECT_FALSE(video->text_track_selection_pending());
  runner_->RunUntilIdle();
  EXPECT_EQ(Tracks(), "subtitles:disabled,chapters:disabled");
  video->OnChildrenFinishedParsing();
  EXPECT_TRUE(video->text_track_selection_pending());
  runner_->RunUntilIdle();
  // Each group shows its default track; a chapters track shows too (it displays no cues).
  EXPECT_EQ(Tracks(), "subtitles:showing,chapters:showing");
  EXPECT_TRUE(video->text_track_showing());
  // A track the selection set is configured: it stays as a script leaves it.
  Run("v.textTracks[0].mode = 'disabled'; 0");
  video->ScheduleTextTrackSelection();
  runner_->RunUntilIdle();
  EXPECT_EQ(Tracks(), "subtitles:disabled,chapters:showing");
  // With the chapters track off too, no track shows.
  Run("v.textTracks[1].mode = 'disabled'; 0");
  EXPECT_FALSE(video->text_track_showing());
}

TEST_F(MediaElementTextTracksTest, ChangedCaptionPreferencesChooseAgainAmongUnchosenTracks) {
  MediaElement* video = Add(
      "<video id=v><track kind=captions default><track kind=subtitles></video>");
  EXPECT_EQ(Tracks(), "captions:showing,subtitles:disabled");
  EXPECT_TRUE(TrackAt(video, 0)->mode_was_set());
  GetMediaElementSettings().text_track_kind_preference = 2;
  MediaElementRegistry::NotifyCaptionPreferencesChanged(frame_->document());
  EXPECT_EQ(Tracks(), "captions:disabled,subtitles:showing");
  EXPECT_TRUE(video->text_track_showing());
  // The display settles once for the whole change: its container sits in the shadow tree.
  Element* container = video->EnsureTextTrackContainer();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(video->EnsureTextTrackContainer(), container);
  EXPECT_EQ(container->ShadowPartName(), Text(kCueOverlayPartName));
}

TEST_F(MediaElementTextTracksTest, ClosedCaptionsNeedASubtitlesOrCaptionsTrackThatDidNotFail) {
  struct Case {
    const char* tracks;
    bool expected;
  };
  const Case cases[] = {
      {"", false},
      {"<track kind=descriptions><track kind=metadata>", false},
      // A disabled track never loads, so it has not failed; a shown one whose file cannot be
      // fetched (this page has no loader) or that names none failed.
      {"<track kind=captions src=c.vtt>", true},
      {"<track kind=captions src=c.vtt default>", false},
      {"<track kind=captions default>", false},
      {"<track kind=chapters><track kind=subtitles>", true},
      {"<track kind=captions>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tracks);
    Run("document.body.textContent = ''; 0");
    MediaElement* video = Add(std::string("<video id=v>") + c.tracks + "</video>");
    EXPECT_EQ(video->HasClosedCaptions(), c.expected);
  }
}

TEST_F(MediaElementTextTracksTest, ALoadingTrackHoldsTheReadyStateUntilItLoadsOrLeaves) {
  MediaElement* video = Add("<video id=v><track id=a kind=captions default>"
                            "<track id=b kind=subtitles default></video>");
  // The second default track stays disabled: only the enabled one is waited for.
  EXPECT_EQ(Tracks(), "captions:showing,subtitles:disabled");
  TrackAt(video, 0)->set_readiness(kTrackLoading);
  TrackAt(video, 1)->set_readiness(kTrackLoading);
  Run("var states = []; for (const t of ['canplay', 'canplaythrough'])"
      " v.addEventListener(t, e => states.push(t + v.readyState)); v.src = 'v.webm'; 0");
  runner_->RunUntilIdle();
  players_.last()->SetMetadata(10);
  for (int32_t state = 1; state <= 4; ++state) players_.last()->SetReadyState(state);
  EXPECT_EQ(video->ready_state(), kHaveCurrentData);
  TrackAt(video, 0)->set_readiness(kTrackLoaded);
  EXPECT_EQ(video->ready_state(), kHaveEnoughData);
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("states.join()"), "canplay4,canplaythrough4");

  // A loading track that leaves is waited for no more.
  TrackAt(video, 0)->set_readiness(kTrackLoading);
  Run("v.load(); 0");
  runner_->RunUntilIdle();
  players_.last()->SetMetadata(10);
  for (int32_t state = 1; state <= 4; ++state) players_.last()->SetReadyState(state);
  EXPECT_EQ(video->ready_state(), kHaveCurrentData);
  Run("document.getElementById('a').remove(); 0");
  players_.last()->SetReadyState(4);
  EXPECT_EQ(video->ready_state(), kHaveEnoughData);
}

TEST_F(MediaElementTextTracksTest, CueEventsFireAsThePlaybackPositionPassesTheCue) {
  MediaElement* video = Add("<video id=v src=v.webm></video>");
  players_.last()->SetMetadata(10);
  for (int32_t state = 1; state <= 4; ++state) players_.last()->SetReadyState(state);
  Run("v.play(); 0");
  Run("var cues = []; var track = v.addTextTrack('captions');"
      "var cue = new VTTCue(1, 2, 'hello'); track.addCue(cue);"
      "cue.onenter = () => cues.push('enter ' + track.activeCues.length);"
      "cue.onexit = () => cues.push('exit ' + track.activeCues.length);"
      "track.oncuechange = () => cues.push('cuechange'); 0");
  runner_->RunUntilIdle();
  ASSERT_NE(video->CueRefresher(), nullptr);
  const struct {
    double time;
    const char* events;
  } steps[] = {{0.5, ""}, {1.5, "enter 1,cuechange"}, {1.8, ""}, {2.5, "exit 0,cuechange"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.time);
    players_.last()->SetCurrentTime(step.time);
    Run("0");
    runner_->RunUntilIdle();
    EXPECT_EQ(Run("var text = cues.join(); cues = []; text"), step.events);
  }
}

}  // namespace
}  // namespace engine
