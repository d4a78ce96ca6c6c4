// Video elements in a page, driven by a scripted fake player: the poster address and display
// mode, the natural size, the current frame as a canvas source and as an image bitmap, the
// loading overlay, and the persistent-video marks inside a full-screen element.

#include "engine/html/media/video_element.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/html/media/fake_media_player.h"
#include "engine/html/media/media_element.h"
#include "engine/html/media/video_interstitial.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/bitmap.h"

namespace engine {
namespace {

class VideoElementTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    SetMediaPlayerFactory(&players_);
    saved_settings_ = GetMediaElementSettings();
  }
  void TearDown() override {
    GetMediaElementSettings() = saved_settings_;
    RenderedFrameTest::TearDown();
    SetMediaPlayerFactory(nullptr);
  }

  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  VideoElement* Video(const char* id = "v") { return ToVideoElement(ById(id)); }
  FakeMediaPlayer* Player() { return players_.last(); }
  // Loads the video's source and raises its player to `ready_state` (a 10-second resource with
  // video).
  void RaiseTo(int32_t ready_state) {
    runner_->RunUntilIdle();
    ASSERT_NE(Player(), nullptr);
    Player()->SetHasVideo(true);
    Player()->SetMetadata(10);
    for (int32_t state = 1; state <= ready_state; ++state) Player()->SetReadyState(state);
    runner_->RunUntilIdle();
  }
  // The page shows `element` full-screen, as after a granted request.
  void EnterFullScreen(Element* element) {
    DocumentFullScreenRecord* record = DocumentFullScreenRecord::From(*frame_->document());
    record->PushStack(element, FullScreenRequestType::kStandard);
    record->set_pending_element(element);
    record->OnEnteredFullScreen();
    ASSERT_EQ(CurrentFullScreenElementOf(*frame_->document()), element);
  }
  static bool Marked(Element* element) {
    NodeExtraData* extra = element->ExtraData();
    return extra != nullptr && extra->HasFlag(kExtraContainsPersistentVideo);
  }

  FakeMediaPlayerFactory players_{/*automatic=*/false};
  MediaElementSettings saved_settings_;
};

TEST_F(VideoElementTest, ThePosterAddressFallsBackToTheDefaultForABlankAttribute) {
  GetMediaElementSettings().default_video_poster = "https://a.example/default.png";
  ShowPage(
      "<!doctype html><video id=none></video><video id=blank poster=' \t'></video>"
      "<video id=own poster=' p.png '></video>");
  struct Case {
    const char* id;
    const char* poster;
    int32_t mode;
  } cases[] = {
      {"none", "https://a.example/default.png", kDisplayModePoster},
      {"blank", "https://a.example/default.png", kDisplayModePoster},
      {"own", "https://a.example/p.png", kDisplayModePoster},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    VideoElement* video = Video(c.id);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->PosterImageUrl(), c.poster);
    video->UpdateDisplayState();
    EXPECT_EQ(video->display_mode(), c.mode);
  }
  // Without a default a blank attribute gives no poster, and the video shows its video.
  GetMediaElementSettings().default_video_poster.clear();
  ShowPage("<!doctype html><video id=v poster=''></video>");
  EXPECT_EQ(Video()->PosterImageUrl(), "");
  Video()->UpdateDisplayState();
  EXPECT_EQ(Video()->display_mode(), kDisplayModeVideo);
  // The script reflection resolves the attribute itself.
  EXPECT_EQ(Run("v.poster = 'q.png'; v.poster"), "https://a.example/q.png");
  EXPECT_EQ(Run("v instanceof HTMLVideoElement && v.getAttribute('poster')"), "q.png");
}

TEST_F(VideoElementTest, APosterChangeKeepsVideoModeOnceAFrameIsThere) {
  ShowPage("<!doctype html><video id=v src=v.webm poster=p.png></video>");
  VideoElement* video = Video();
  RaiseTo(1);
  // Metadata alone gives no frame: the poster stays up.
  EXPECT_FALSE(video->HasAvailableVideoFrame());
  EXPECT_EQ(video->display_mode(), kDisplayModePoster);
  RaiseTo(4);
  Run("v.play(); 0");
  runner_->RunUntilIdle();
  ASSERT_TRUE(video->HasAvailableVideoFrame());
  EXPECT_EQ(video->display_mode(), kDisplayModeVideo);
  Run("v.poster = 'other.png'; 0");
  EXPECT_EQ(video->display_mode(), kDisplayModeVideo);
  EXPECT_EQ(video->PosterImageUrl(), "https://a.example/other.png");

  // Before any frame, removing the poster switches to video mode at once.
  ShowPage("<!doctype html><video id=v poster=p.png></video>");
  Video()->UpdateDisplayState();
  EXPECT_EQ(Video()->display_mode(), kDisplayModePoster);
  Run("v.removeAttribute('poster'); 0");
  EXPECT_EQ(Video()->display_mode(), kDisplayModeVideo);
}

TEST_F(VideoElementTest, TheNaturalSizeAndTheCanvasSourceWaitForTheFirstFrame) {
  ShowPage("<!doctype html><video id=v src=v.webm></video>");
  VideoElement* video = Video();
  int32_t status = -1;
  // No player yet, then metadata without a frame: no size until the player knows it, status 4.
  EXPECT_EQ(Run("v.videoWidth + 'x' + v.videoHeight"), "0x0");
  EXPECT_EQ(video->GetSourceImageForCanvas(&status), nullptr);
  EXPECT_EQ(status, kVideoSourceInvalid);
  RaiseTo(1);
  EXPECT_EQ(Run("v.videoWidth + 'x' + v.videoHeight"), "320x240");
  status = -1;
  EXPECT_EQ(video->GetSourceImageForCanvas(&status), nullptr);
  EXPECT_EQ(status, kVideoSourceInvalid);
  // With the current frame the source is a snapshot of the natural size, painted by the player.
  Player()->SetNaturalSize(64, 48);
  RaiseTo(2);
  base::RefPtr<gfx2d::Image> image = video->GetSourceImageForCanvas(&status);
  EXPECT_EQ(status, kVideoSourceNormal);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 64);
  EXPECT_EQ(image->height(), 48);
  EXPECT_EQ(Run("v.videoWidth + 'x' + v.videoHeight"), "64x48");
  // The same-origin resource does not taint a same-origin canvas.
  EXPECT_FALSE(video->WouldTaintOrigin(frame_->document()->origin()));
}

TEST_F(VideoElementTest, ImageBitmapsNeedDataAndAFrame) {
  ShowPage("<!doctype html><video id=v></video>");
  const char* kAttempt =
      "var outcome = 'pending'; createImageBitmap(v%s).then(b => outcome = b.width + 'x' +"
      " b.height, e => outcome = e.name + ' ' + e.code); 0";
  auto attempt = [&](const char* crop) {
    char script[256];
    snprintf(script, sizeof(script), kAttempt, crop);
    Run(script);
    runner_->RunUntilIdle();
    return Run("outcome");
  };
  // Network state 0, then ready state 1: invalid state, before any crop check.
  EXPECT_EQ(attempt(", 0, 0, 0, 5"), "InvalidStateError 11");
  Run("v.src = 'v.webm'; 0");
  RaiseTo(1);
  EXPECT_EQ(attempt(""), "InvalidStateError 11");
  BindingErrorState errors;
  EXPECT_FALSE(Video()->CheckImageBitmapSource(&errors));
  EXPECT_EQ(errors.code(), kVideoInvalidStateError);
  RaiseTo(2);
  EXPECT_EQ(attempt(", 0, 0, 0, 5"), "IndexSizeError 1");
  EXPECT_EQ(attempt(""), "320x240");
  EXPECT_EQ(attempt(", 0, 0, 10, 5"), "10x5");
}

TEST_F(VideoElementTest, HidingTheOverlayBeforeAnyShowDoesNothing) {
  ShowPage("<!doctype html><video id=v></video>");
  VideoElement* video = Video();
  video->HideOverlay();
  EXPECT_EQ(video->overlay(), nullptr);
  EXPECT_EQ(video->overlay_state(), kOverlayHidden);
  // The first show makes the overlay the first child of the built-in shadow tree.
  video->ShowOverlay();
  ASSERT_NE(video->overlay(), nullptr);
  ASSERT_NE(video->EnsureBuiltInShadowRoot(), nullptr);
  EXPECT_EQ(video->EnsureBuiltInShadowRoot()->firstChild(), video->overlay()->root());
  EXPECT_TRUE(video->overlay()->visible());
  video->HideOverlay();
  EXPECT_FALSE(video->overlay()->visible());
  // State 2 makes hiding a no-op.
  video->ShowOverlay();
  video->set_overlay_state(kOverlayHideDisabled);
  video->HideOverlay();
  EXPECT_TRUE(video->overlay()->visible());
  EXPECT_EQ(video->overlay_state(), kOverlayHideDisabled);
}

// A video adopted into another document takes its shown overlay along: the exit button listens
// in the new document.
TEST_F(VideoElementTest, AShownOverlayFollowsTheVideoToAnotherDocument) {
  ShowPage("<!doctype html><video id=v></video>");
  VideoElement* video = Video();
  video->ShowOverlay();
  ASSERT_NE(video->overlay(), nullptr);
  EXPECT_EQ(video->overlay()->exit_listener_document(), frame_->document());
  Run("var other = document.implementation.createHTMLDocument(''); other.body.appendChild(v);");
  ASSERT_NE(video->document(), frame_->document());
  EXPECT_EQ(video->overlay()->exit_listener_document(), video->document());
}

TEST_F(VideoElementTest, PersistentMarksStopAtTheFullScreenElementAndAreUndone) {
  ShowPage(
      "<!doctype html><div id=outer><div id=fs><div id=mid><video id=v></video></div></div>"
      "</div>");
  VideoElement* video = Video();
  // Outside full-screen mode, or as the full-screen element itself, nothing is marked.
  video->OnBecamePersistentVideo(true);
  EXPECT_FALSE(video->is_persistent());
  EnterFullScreen(video);
  video->OnBecamePersistentVideo(true);
  EXPECT_FALSE(video->is_persistent());
  EXPECT_FALSE(Marked(video));
  DocumentFullScreenRecord::From(*frame_->document())->OnLeftFullScreen();

  EnterFullScreen(ById("fs"));
  video->OnBecamePersistentVideo(true);
  EXPECT_TRUE(video->is_persistent());
  for (const char* id : {"v", "mid", "fs"}) EXPECT_TRUE(Marked(ById(id))) << id;
  EXPECT_FALSE(Marked(ById("outer")));
  video->OnBecamePersistentVideo(false);
  EXPECT_FALSE(video->is_persistent());
  for (const char* id : {"v", "mid", "fs"}) EXPECT_FALSE(Marked(ById(id))) << id;

  // Removal undoes the marks of the ancestors the element has just left.
  video->OnBecamePersistentVideo(true);
  Element* mid = ById("mid");
  Run("v.remove(); 0");
  EXPECT_FALSE(video->is_persistent());
  EXPECT_FALSE(Marked(video));
  EXPECT_FALSE(Marked(mid));
  EXPECT_FALSE(Marked(ById("fs")));
}

TEST_F(VideoElementTest, EnteringAndLeavingFullScreenTellsThePlayer) {
  ShowPage("<!doctype html><video id=v src=v.webm></video>");
  RaiseTo(1);
  EnterFullScreen(Video());
  DocumentFullScreenRecord::From(*frame_->document())->OnLeftFullScreen();
  std::vector<std::string> fullscreen_calls;
  for (const std::string& call : Player()->calls()) {
    if (call.find("fullscreen") != std::string::npos) fullscreen_calls.push_back(call);
  }
  EXPECT_EQ(fullscreen_calls,
            (std::vector<std::string>{"entered fullscreen", "exited fullscreen"}));
}

TEST_F(VideoElementTest, WidthAndHeightSizeTheBox) {
  ShowPage("<!doctype html><video id=v width=100 height=50></video>");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("getComputedStyle(v).width + ' ' + getComputedStyle(v).height"), "100px 50px");
  EXPECT_EQ(Run("v.width = 30; v.width + ' ' + v.getAttribute('width') + ' ' + v.height"),
            "30 30 50");
}

}  // namespace
}  // namespace engine
