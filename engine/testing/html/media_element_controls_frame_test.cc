// A media element's controls, dominant-visibility reports and audio output in a page: the rule
// and reasons that show the controls, hiding on removal, the debounced dominance told to the
// player, the silent quantum while the provider's lock is held and the lock order.

#include "engine/html/media/media_controls.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/media/fake_media_player.h"
#include "engine/html/media/media_controls_token_list.h"
#include "engine/html/media/media_element.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// Controls that record what they were asked.
class RecordingControls final : public MediaControls {
 public:
  // The log is borrowed and has to outlive the controls, which a media element may hold until its
  // page is gone.
  explicit RecordingControls(std::vector<std::string>* log) : log_(log) {}
  void Show() override { log_->push_back("show"); }
  void Hide() override { log_->push_back("hide"); }
  // Records nothing, so the exact logs the tests compare do not depend on how often an update is
  // asked for.
  void Update() override {}
  void OnControlsListChanged() override { log_->push_back("list changed"); }

 private:
  std::vector<std::string>* log_;
};

// Passes its own log on to the controls it makes, so that making, showing and hiding appear in one
// sequence.
class RecordingMaker final : public MediaControlsMaker {
 public:
  explicit RecordingMaker(std::vector<std::string>* log) : log_(log) {}
  std::unique_ptr<MediaControls> MakeControls(MediaElement&, ShadowRoot&) override {
    log_->push_back("made");
    return std::make_unique<RecordingControls>(log_);
  }

 private:
  std::vector<std::string>* log_;
};

// Installs fake players and recording controls around each test. The player factory, the controls
// maker and the media settings are shared beyond the fixture, so TearDown has to put each of them
// back.
class MediaElementControlsTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    SetMediaPlayerFactory(&players_);
    // A copy, because tests write straight into the settings that GetMediaElementSettings() refers
    // to.
    saved_settings_ = GetMediaElementSettings();
    MediaControlsFactory::Install(std::make_unique<RecordingMaker>(&log_));
  }
  // Undoes SetUp around the base class: the page is torn down while the player factory is still
  // set, and the factory is cleared last. The members log_ and players_ are still alive at that
  // point, which the controls and players of the page need.
  void TearDown() override {
    MediaControlsFactory::Install(nullptr);
    GetMediaElementSettings() = saved_settings_;
    RenderedFrameTest::TearDown();
    SetMediaPlayerFactory(nullptr);
  }
  MediaElement* Media(const char* id = "v") {
    return ToMediaElement(frame_->document()->GetElementById(InternedString(id)));
  }

  FakeMediaPlayerFactory players_{/*automatic=*/false};
  MediaElementSettings saved_settings_;
  std::vector<std::string> log_;
};

TEST_F(MediaElementControlsTest, TheFirstMatchingRuleDecidesTheControls) {
  // The first row has the controls attribute and still shows nothing, because a clear settings bit
  // is decided before it. The other rows have the bit set and differ in what is left to decide:
  // the attribute, scripts being off, or neither.
  struct Case {
    const char* name;
    bool controls_attribute;
    bool settings_bit;
    bool scripts;
    bool shown;
    int32_t reason;
  } cases[] = {
      {"settings bit clear", true, false, true, false, MediaElement::kControlsReasonDisabledBySettings},
      {"attribute", true, true, true, true, MediaElement::kControlsReasonAttribute},
      {"no scripts", false, true, false, true, MediaElement::kControlsReasonNoScripts},
      {"nothing", false, true, true, false, MediaElement::kControlsReasonHidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetMediaElementSettings().media_controls_enabled = c.settings_bit;
    ShowPage(std::string("<!doctype html><video id=v") + (c.controls_attribute ? " controls" : "") +
             "></video>");
    // The flag belongs to the document, so it can only be set after ShowPage has made the new one.
    frame_->document()->set_scripts_enabled(c.scripts);
    int32_t reason = -1;
    EXPECT_EQ(Media()->ShouldShowControls(/*record=*/true, &reason), c.shown);
    EXPECT_EQ(reason, c.reason);
    frame_->document()->set_scripts_enabled(true);
  }
  // The full-screen element shows its controls without the attribute.
  GetMediaElementSettings().media_controls_enabled = true;
  // The page is still that of the last row, a video without the attribute and with scripts on,
  // whose controls were hidden. Full screen is the one thing that changes the answer.
  DocumentFullScreenRecord* record = DocumentFullScreenRecord::From(*frame_->document());
  // Takes the element into full screen by hand: it is put on the stack, named as the pending
  // element and then reported as entered.
  record->PushStack(Media(), FullScreenRequestType::kStandard);
  record->set_pending_element(Media());
  record->OnEnteredFullScreen();
  int32_t reason = -1;
  EXPECT_TRUE(Media()->ShouldShowControls(/*record=*/false, &reason));
  EXPECT_EQ(reason, MediaElement::kControlsReasonFullscreen);
  ASSERT_NE(Media()->ControlsReasonHistogram(), nullptr);
}

TEST_F(MediaElementControlsTest, TheControlsAttributeShowsAndRemovalHides) {
  ShowPage("<!doctype html><audio id=v></audio>");
  Run("v.controls = true; 0");
  // The maker runs before the controls are shown, since there is nothing to show until then.
  EXPECT_EQ(log_, (std::vector<std::string>{"made", "show"}));
  Run("v.controls = false; 0");
  Run("v.controls = true; v.remove(); 0");
  // The second time the attribute is set adds "show" but no "made", so the existing controls are
  // used again. Removing the element hides them although the attribute is still there.
  EXPECT_EQ(log_, (std::vector<std::string>{"made", "show", "hide", "show", "hide"}));
  // Without a maker no controls are made.
  MediaControlsFactory::Install(nullptr);
  ShowPage("<!doctype html><video id=v controls></video>");
  // Asks for the update directly; with nobody to make controls it must leave the pointer null.
  Media()->UpdateControlsVisibility();
  EXPECT_EQ(Media()->controls(), nullptr);
}

TEST_F(MediaElementControlsTest, AVideoFillingTheViewportIsReportedDominantAfterTheDelay) {
  ShowPage(
      "<!doctype html><style>body { margin: 0 } video { display: block }</style>"
      "<video id=v src=v.webm style='width: 800px; height: 600px'></video>");
  // Runs the queued load, without which there would be no player to fetch below.
  runner_->RunUntilIdle();
  view_->RunFullLifecycle();
  MediaElement* video = Media();
  FakeMediaPlayer* player = players_.last();
  ASSERT_NE(player, nullptr);
  // Reports made while the page was loading are left out by comparing with this count.
  const size_t first = player->dominant_calls().size();
  video->SetVisibilityMonitoring(true);
  // The first check notes the rectangle and starts the delay, but reports nothing yet. The width
  // below shows that the check did take place.
  runner_->AdvanceBy(base::Duration::FromMilliseconds(MediaElement::kVisibilityCheckIntervalMs));
  EXPECT_EQ(player->dominant_calls().size(), first);
  EXPECT_EQ(video->last_visible_rect().width, 800);
  // The next checks see the same rectangle and leave the debounce running.
  runner_->AdvanceBy(base::Duration::FromMilliseconds(MediaElement::kDominantVisibleDelayMs));
  EXPECT_TRUE(video->dominant_visible());
  // One report in all, although checks went on during the delay.
  ASSERT_EQ(player->dominant_calls().size(), first + 1);
  EXPECT_TRUE(player->dominant_calls().back());
  // Shrinking it reports false at the next check, without a delay.
  Run("v.style.height = '100px'; 0");
  // The check reads laid-out geometry, so the new height of 100px has to go through layout before
  // time moves on.
  view_->RunFullLifecycle();
  runner_->AdvanceBy(base::Duration::FromMilliseconds(MediaElement::kVisibilityCheckIntervalMs));
  EXPECT_FALSE(video->dominant_visible());
  ASSERT_EQ(player->dominant_calls().size(), first + 2);
  EXPECT_FALSE(player->dominant_calls().back());
  // Ends the checks this test asked for before the page is torn down.
  video->SetVisibilityMonitoring(false);
  EXPECT_FALSE(video->visibility_monitoring());
}

// Writes the calls of all its callbacks into one log, so their order across callbacks can be
// compared.
class RecordingExternalPlayback final : public ExternalPlaybackClient {
 public:
  void StateChanged(int32_t state) override { log.push_back("state " + std::to_string(state)); }
  void AvailabilityChanged(bool available) override {
    log.push_back(available ? "available" : "unavailable");
  }
  void Forward(const std::string& request) override { log.push_back("forward " + request); }
  // True, to differ from the false an element gives when it has no client.
  bool Query() override { return true; }
  std::vector<std::string> log;
};

TEST_F(MediaElementControlsTest, ExternalPlaybackStatesReachTheClientAndEndWithThePlayer) {
  ShowPage("<!doctype html><video id=v src=v.webm></video>");
  runner_->RunUntilIdle();
  MediaElement* video = Media();
  EXPECT_FALSE(video->ExternalPlaybackQuery());
  // Lives on the stack while the element outlives the test body, so the pointer is taken back at
  // the end.
  RecordingExternalPlayback client;
  video->SetExternalPlaybackClient(&client);
  EXPECT_TRUE(video->ExternalPlaybackQuery());
  video->ExternalPlaybackAvailabilityChanged(true);
  video->ExternalPlaybackStarted();
  video->ExternalPlaybackConnected();
  video->ExternalPlaybackForward("seek");
  EXPECT_TRUE(video->external_playback());
  // A new load tears the player down: the route is gone.
  Run("v.src = 'w.webm'; 0");
  EXPECT_FALSE(video->external_playback());
  video->ExternalPlaybackStopped();
  // Started, connected and stopped give the states 0, 1 and 2. "unavailable" stands before the
  // last state: losing the player is reported ahead of the stop.
  EXPECT_EQ(client.log, (std::vector<std::string>{"available", "state 0", "state 1",
                                                  "forward seek", "unavailable", "state 2"}));
  video->SetExternalPlaybackClient(nullptr);
}

// A provider that fills every channel with 1 and records its clients.
class OnesProvider final : public AudioSourceProvider {
 public:
  // Logs only when a log has been set, so a test that does not care about client changes can leave
  // it null.
  void SetClient(AudioSourceProviderClient* client) override {
    if (log != nullptr) log->push_back(client != nullptr ? "client" : "no client");
  }
  // Overwrites the first `frames` samples of each channel and does not add to them, so a buffer
  // that went through here holds exactly 1.
  void ProvideInput(const std::vector<float*>& channels, size_t frames) override {
    for (float* channel : channels) {
      for (size_t i = 0; i < frames; ++i) channel[i] = 1.0f;
    }
  }
  std::vector<std::string>* log = nullptr;
};

// A node whose graph lock is recorded, and which checks the provider's lock is free then.
class RecordingNode final : public MediaAudioSourceNode {
 public:
  // Clearing the member lets a test play a node that has died while the object itself is still
  // there.
  bool IsAlive() const override { return alive; }
  // Only records the call and locks nothing.
  void LockGraph() override { log->push_back("lock graph"); }
  void UnlockGraph() override { log->push_back("unlock graph"); }
  bool alive = true;
  // Has to be set before the node is handed to a provider or an element, as the lock calls use it
  // without a check.
  std::vector<std::string>* log = nullptr;
};

// Needs no page: the provider is driven directly, with the test thread in the role of the audio
// thread.
TEST(MediaAudioSourceProviderTest, AHeldLockGivesASilentQuantumWithoutWaiting) {
  MediaAudioSourceProvider provider;
  OnesProvider ones;
  RecordingNode node;
  std::vector<std::string> log;
  node.log = &log;
  provider.Wrap(&ones);
  provider.SetClient(&node);
  // Samples start at 5, which is neither silence nor the provider's 1, so a buffer left untouched
  // would show.
  float left[4] = {5, 5, 5, 5};
  float shared[4] = {5, 5, 5, 5};
  MediaAudioBus bus;
  // The two channels keep their samples in different members, the first in `left` and the second
  // in `shared`, and both must be filled. Both start out marked silent, so the mark has to be
  // cleared when sound is written.
  bus.channels = {{left, nullptr, true}, {nullptr, shared, true}};
  provider.ProvideInput(&bus, 4);
  EXPECT_EQ(left[3], 1.0f);
  EXPECT_EQ(shared[0], 1.0f);
  EXPECT_FALSE(bus.channels[1].silent);

  // Another thread holds the lock: this quantum is silence, at once.
  std::promise<void> locked;
  // `locked` tells this thread that the lock is taken, and `release` tells the other to let go.
  // Without the first, ProvideInput could run before the lock is held and the test would prove
  // nothing.
  std::promise<void> release;
  std::thread holder([&] {
    std::lock_guard<std::mutex> hold(provider.lock_for_testing());
    locked.set_value();
    release.get_future().wait();
  });
  locked.get_future().wait();
  // The lock is given up only after this call returns. A provider that waited for it would hang
  // the test here.
  provider.ProvideInput(&bus, 4);
  release.set_value();
  // Joined before the checks, as the thread refers to the provider and both promises on this
  // stack.
  holder.join();
  // These samples held 1 from the earlier call, so 0 means that silence was written and not that
  // the buffer was skipped.
  EXPECT_EQ(left[0], 0.0f);
  EXPECT_EQ(shared[3], 0.0f);
  EXPECT_TRUE(bus.channels[0].silent);
  // Without a client it is silence as well.
  provider.SetClient(nullptr);
  provider.ProvideInput(&bus, 4);
  EXPECT_EQ(left[1], 0.0f);
}

TEST_F(MediaElementControlsTest, TheGraphLockIsTakenBeforeTheProviderChangesItsClient) {
  ShowPage("<!doctype html><video id=v></video>");
  MediaElement* video = Media();
  OnesProvider ones;
  RecordingNode node;
  std::vector<std::string> order;
  ones.log = &order;
  node.log = &order;
  video->audio_source_provider().Wrap(&ones);
  // Wrapping may already have told the provider something; from here the log holds only what
  // SetAudioSourceNode does.
  order.clear();
  video->SetAudioSourceNode(&node);
  // The client changes inside the graph lock. Taking the provider's lock first and the graph's
  // second would be the reverse order, and two threads using opposite orders can deadlock.
  EXPECT_EQ(order, (std::vector<std::string>{"lock graph", "client", "unlock graph"}));
  EXPECT_TRUE(video->audio_source_provider().has_client());
  // A node that died is forgotten, and the provider loses its client.
  node.alive = false;
  video->ResetDeadAudioSourceNode();
  EXPECT_FALSE(video->audio_source_provider().has_client());
  // The provider is a local while the element lives until the page is torn down, so it is unhooked
  // before it goes out of scope.
  video->audio_source_provider().Wrap(nullptr);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Keywords are matched exactly: capitals or a trailing space are enough to be refused.
TEST_F(MediaElementControlsTest, ControlsListSupportsThreeKeywords) {
  struct Case {
    const char* token;
    bool supported;
  } cases[] = {
      {"nodownload", true},      {"nofullscreen", true}, {"noremoteplayback", true},
      {"NODOWNLOAD", false},     {"nodownload ", false}, {"", false},
      {"noplaybackrate", false}, {"download", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(MediaControlsTokenList::IsSupportedToken(InternedString(c.token).string()),
              c.supported);
  }
  // The null string is a separate case from the empty one in the table.
  EXPECT_FALSE(MediaControlsTokenList::IsSupportedToken(RefString()));
  ShowPage("<!doctype html><video id=v></video>");
  EXPECT_EQ(Run("['nodownload', 'NoDownload', 'x'].map(t => v.controlsList.supports(t)).join()"),
            "true,false,false");
  EXPECT_EQ(Run("v.controlsList instanceof DOMTokenList"), "true");
}

TEST_F(MediaElementControlsTest, ControlsListChangesReachTheAttributeAndTheControlsOnce) {
  GetMediaElementSettings().media_controls_enabled = true;
  ShowPage("<!doctype html><video id=v></video>");
  Run("v.controls = true; 0");
  // The controls must exist before the list is changed, otherwise nobody would be there to be
  // told.
  ASSERT_NE(Media()->controls(), nullptr);
  MediaControlsTokenList* list = Media()->ControlsList();
  // Drops the entries from making and showing the controls.
  log_.clear();
  Run("v.controlsList.add('nodownload'); 0");
  EXPECT_EQ(Run("v.getAttribute('controlslist')"), "nodownload");
  // Adding a token writes the attribute, and the attribute change comes back to the list, yet the
  // controls hear of it a single time.
  EXPECT_EQ(log_, (std::vector<std::string>{"list changed"}));
  // Each query sees only its own keyword.
  EXPECT_TRUE(list->HasFirstRestriction());
  EXPECT_FALSE(list->HasSecondRestriction());
  EXPECT_FALSE(list->HasThirdRestriction());
  // Removing an absent token writes the same value back: nothing is set, nobody is told.
  Run("v.controlsList.remove('nofullscreen'); v.controlsList.add('nodownload'); 0");
  EXPECT_EQ(log_, (std::vector<std::string>{"list changed"}));
  // The attribute set by script: the list follows and the controls are told once.
  Run("v.setAttribute('controlslist', 'nofullscreen noremoteplayback'); 0");
  EXPECT_EQ(log_, (std::vector<std::string>{"list changed", "list changed"}));
  // The same list object, fetched before these changes, follows the attribute. The first
  // restriction is nodownload, the second nofullscreen and the third noremoteplayback.
  EXPECT_FALSE(list->HasFirstRestriction());
  EXPECT_TRUE(list->HasSecondRestriction());
  EXPECT_TRUE(list->HasThirdRestriction());
  EXPECT_EQ(Run("v.controlsList.length + ' ' + v.controlsList.value"),
            "2 nofullscreen noremoteplayback");
  // Assigning the list assigns the attribute.
  Run("v.controlsList = 'nodownload'; 0");
  EXPECT_EQ(Run("v.getAttribute('controlslist')"), "nodownload");
  EXPECT_TRUE(list->HasFirstRestriction());
  Run("v.controlsList.toggle('nodownload'); 0");
  // Toggling the last token away leaves an empty attribute, not a missing one.
  EXPECT_EQ(Run("v.getAttribute('controlslist')"), "");
  EXPECT_FALSE(list->HasFirstRestriction());
  // Four changes took effect: the add, the setAttribute, the assignment and the toggle.
  EXPECT_EQ(log_.size(), 4u);
}

}  // namespace
}  // namespace engine
