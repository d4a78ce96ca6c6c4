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

// An address the media-source registry knows loads the player from that object; the object is
// let go of when the next load starts, and one that refuses to attach fails the load.
class FakeMediaSource final : public MediaSourceAttachment {
 public:
  bool StartAttaching(Element&) override {
    log.push_back("attach");
    return accepts;
  }
  void Close() override { log.push_back("close"); }
  bool accepts = true;
  std::vector<std::string> log;
};

class FakeMediaSourceRegistry final : public MediaSourceRegistry {
 public:
  MediaSourceAttachment* LookupMediaSource(const std::string& address) override {
    return address.find("blob:") == 0 ? &source : nullptr;
  }
  FakeMediaSource source;
};

TEST_F(MediaElementTracksTest, AMediaSourceAddressLoadsFromItsObject) {
  FakeMediaSourceRegistry registry;
  SetMediaSourceRegistry(&registry);
  struct Step {
    const char* src;
    bool accepts;
    const char* load;  // the start of the new player load call, or "" for none
    std::vector<std::string> source_log;
    const char* error;
  } steps[] = {
      {"blob:https://page/1", true, "load 1 blob:https://page/1", {"attach"}, "null"},
      // Another address: the object is closed and the player loads the address.
      {"w.webm", true, "load 0 ", {"attach", "close"}, "null"},
      {"blob:https://page/2", false, "", {"attach", "close", "attach"}, "4"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.src);
    registry.source.accepts = step.accepts;
    const int32_t made_before = players_.created_count();
    const size_t before_calls = players_.last() != nullptr ? players_.last()->calls().size() : 0;
    Run(std::string("v.src = '") + step.src + "'; 0");
    runner_->RunUntilIdle();
    std::string load;
    const FakeMediaPlayer* after = players_.last();
    if (after != nullptr) {
      const std::vector<std::string>& calls = after->calls();
      const bool same_player = players_.created_count() == made_before;
      for (size_t i = same_player ? before_calls : 0; i < calls.size(); ++i) {
        if (calls[i].rfind("load ", 0) == 0) load = calls[i];
      }
    }
    EXPECT_EQ(load.substr(0, std::string(step.load).size()), step.load);
    EXPECT_EQ(load.empty(), std::string(step.load).empty());
    EXPECT_EQ(registry.source.log, step.source_log);
    EXPECT_EQ(Run("String(v.error && v.error.code)"), step.error);
  }
  SetMediaSourceRegistry(nullptr);
}

}  // namespace
}  // namespace engine
