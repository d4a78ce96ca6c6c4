// A media element's audio and video tracks in a page, reported by a scripted fake player: the
// selected and enabled rules, the list events, what the player is told, the default tracks at
// metadata and the tracks a new load forgets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/html/media/fake_media_player.h"
#include "engine/html/media/media_element.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class MediaElementTracksTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    SetMediaPlayerFactory(&players_);
    saved_settings_ = GetMediaElementSettings();
    // No default tracks unless a test asks for them.
    GetMediaElementSettings().default_media_tracks = false;
    ShowPage("<!doctype html><video id=v src=v.webm></video>");
    runner_->RunUntilIdle();
    video_ = ToMediaElement(frame_->document()->GetElementById(InternedString("v")));
    // Every list event lands in `log` as "list:type".
    Run("var log = []; for (const [name, list] of [['audio', v.audioTracks],"
        " ['video', v.videoTracks]]) for (const type of ['addtrack', 'removetrack', 'change'])"
        " list.addEventListener(type, e => log.push(name + ':' + e.type)); 0");
  }
  void TearDown() override {
    GetMediaElementSettings() = saved_settings_;
    RenderedFrameTest::TearDown();
    SetMediaPlayerFactory(nullptr);
  }

  // Runs the queued tasks and returns the list events since the last call, comma-separated.
  std::string Events() {
    runner_->RunUntilIdle();
    return Run("var text = log.join(','); log = []; text");
  }
  // The player calls about tracks since the last call.
  std::vector<std::string> TrackCalls() {
    std::vector<std::string> calls;
    const std::vector<std::string>& all = players_.last()->calls();
    for (size_t i = seen_calls_; i < all.size(); ++i) {
      if (all[i].find(" track") != std::string::npos) calls.push_back(all[i]);
    }
    seen_calls_ = all.size();
    return calls;
  }
  RefString Text(const char* text) { return InternedString(text).string(); }

  FakeMediaPlayerFactory players_{/*automatic=*/false};
  MediaElementSettings saved_settings_;
  MediaElement* video_ = nullptr;
  size_t seen_calls_ = 0;
};

TEST_F(MediaElementTracksTest, ASecondSelectedVideoTrackArrivesUnselected) {
  EXPECT_FALSE(video_->HasSelectedVideoTrack());
  EXPECT_TRUE(video_->SelectedVideoTrackId().IsNull());
  video_->AddVideoTrack(Text("a"), 3, Text("A"), Text("en"), /*selected=*/true);
  video_->AddVideoTrack(Text("b"), 4, Text("B"), Text(""), /*selected=*/true);
  EXPECT_EQ(Events(), "video:addtrack,video:addtrack");
  EXPECT_EQ(Run("[...Array(v.videoTracks.length).keys()].map(i => v.videoTracks[i].kind + ' ' +"
                " v.videoTracks[i].selected).join() + ' ' + v.videoTracks.selectedIndex"),
            "main true,sign false 0");
  EXPECT_EQ(video_->SelectedVideoTrackId(), Text("a"));
  // Selecting the second deselects the first; the player hears of the new one.
  Run("v.videoTracks.getTrackById('b').selected = true; 0");
  EXPECT_EQ(Events(), "video:change");
  EXPECT_EQ(Run("v.videoTracks[0].selected + ' ' + v.videoTracks.selectedIndex"), "false 1");
  EXPECT_EQ(TrackCalls(), std::vector<std::string>{"video track b"});
  Run("v.videoTracks[1].selected = false; 0");
  EXPECT_EQ(TrackCalls(), std::vector<std::string>{"video track "});
  EXPECT_FALSE(video_->HasSelectedVideoTrack());
}

TEST_F(MediaElementTracksTest, EnableChangesInOneTaskMakeOnePlayerCall) {
  video_->AddAudioTrack(Text("a"), 3, Text("A"), Text(""), /*enabled=*/false);
  video_->AddAudioTrack(Text("b"), 1, Text("B"), Text(""), /*enabled=*/false);
  (void)Events();
  Run("v.audioTracks[0].enabled = true; v.audioTracks[1].enabled = true;"
      " v.audioTracks[0].enabled = false; 0");
  EXPECT_EQ(Events(), "audio:change,audio:change,audio:change");
  EXPECT_EQ(TrackCalls(), std::vector<std::string>{"audio tracks b"});
  EXPECT_EQ(Run("v.audioTracks[0].enabled + ' ' + v.audioTracks[1].enabled"), "false true");
  // Setting the value a track has already changes nothing.
  Run("v.audioTracks[1].enabled = true; 0");
  EXPECT_EQ(Events(), "");
  EXPECT_TRUE(TrackCalls().empty());
}

TEST_F(MediaElementTracksTest, RemovalByIdentifierQueuesOnlyForAKnownTrack) {
  video_->AddAudioTrack(Text("a"), 3, Text("A"), Text(""), true);
  video_->AddAudioTrack(Text("b"), 3, Text("B"), Text(""), true);
  video_->AddAudioTrack(Text("c"), 3, Text("C"), Text(""), true);
  (void)Events();
  video_->RemoveAudioTrack(Text("nothing"));
  video_->RemoveVideoTrack(Text("a"));
  EXPECT_EQ(Events(), "");
  video_->RemoveAudioTrack(Text("b"));
  EXPECT_EQ(Events(), "audio:removetrack");
  EXPECT_EQ(Run("v.audioTracks.length + ' ' + v.audioTracks[0].id + v.audioTracks[1].id + ' ' +"
                " v.audioTracks.getTrackById('b')"),
            "2 ac null");
}

TEST_F(MediaElementTracksTest, ANewLoadForgetsTheTracksWithoutEvents) {
  video_->AddAudioTrack(Text("a"), 3, Text("A"), Text(""), false);
  video_->AddVideoTrack(Text("v"), 3, Text("V"), Text(""), true);
  EXPECT_EQ(Events(), "audio:addtrack,video:addtrack");
  // The load comes before the audio-tracks timer: the timer goes with the tracks, and the
  // change queued by the same task is dropped with the other pending events.
  Run("var old = v.audioTracks[0]; old.enabled = true; v.src = 'other.webm'; 0");
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(Run("v.audioTracks.length + ' ' + v.videoTracks.length"), "0 0");
  // A forgotten track tells no element.
  Run("old.enabled = false; 0");
  EXPECT_EQ(Events(), "");
  EXPECT_TRUE(TrackCalls().empty());
}

TEST_F(MediaElementTracksTest, MetadataMakesAndSelectsDefaultTracksWhenTheSwitchIsOn) {
  struct Case {
    bool on;
    const char* lengths;
    std::vector<std::string> calls;
  } cases[] = {
      {false, "0 0", {}},
      {true, "1 1 audio main true video main true", {"video track video", "audio tracks audio"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on);
    GetMediaElementSettings().default_media_tracks = c.on;
    Run("v.src = 'm" + std::to_string(c.on) + ".webm'; 0");
    runner_->RunUntilIdle();
    seen_calls_ = 0;
    FakeMediaPlayer* player = players_.last();
    player->SetHasVideo(true);
    player->SetHasAudio(true);
    player->SetMetadata(10);
    player->SetReadyState(1);
    runner_->RunUntilIdle();
    EXPECT_EQ(Run("var a = v.audioTracks, w = v.videoTracks; a.length + ' ' + w.length +"
                  " (a.length ? ' ' + a[0].id + ' ' + a[0].kind + ' ' + a[0].enabled : '') +"
                  " (w.length ? ' ' + w[0].id + ' ' + w[0].kind + ' ' + w[0].selected : '')"),
              c.lengths);
    EXPECT_EQ(TrackCalls(), c.calls);
    (void)Events();
  }
}

}  // namespace
}  // namespace engine
