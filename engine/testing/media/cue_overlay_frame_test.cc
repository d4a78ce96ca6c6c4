// Displayed cues in a laid-out page: a video's showing subtitles put their cue boxes into the
// overlay container of its built-in tree, laid out over the picture where the WebVTT rules say;
// the container takes its font size from the video's smaller side and writes it only when that
// changes; right-to-left cue text is counted on the page.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/settings/page_settings.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/media/fake_media_player.h"
#include "engine/html/media/media_element.h"
#include "engine/layout/layout_tree_dump.h"
#include "engine/media/cues/cue_display_box_element.h"
#include "engine/media/cues/vtt_cue.h"
#include "engine/media/tracks/cue_overlay_container.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class CueOverlayFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    SetMediaPlayerFactory(&players_);
  }
  void TearDown() override {
    Run("0");
    RenderedFrameTest::TearDown();
    SetMediaPlayerFactory(nullptr);
  }

  // A page with a 640 x 360 video that has loaded and sits at `time`, and a showing subtitles
  // track of script with the cues `cues` (script statements using `track`).
  MediaElement* ShowVideo(const std::string& cues, double time) {
    ShowPage(
        "<!doctype html><style>body{margin:0} video{display:block; width:640px; height:360px}"
        "</style><video id=v src=v.webm></video>");
    view_->Resize({800, 600});
    Settle();
    FakeMediaPlayer* player = players_.last();
    EXPECT_NE(player, nullptr);
    if (player == nullptr) return nullptr;
    player->SetHasVideo(true);
    player->SetMetadata(20);
    for (int32_t state : {1, 2, 3, 4}) player->SetReadyState(state);
    Run("var track = v.addTextTrack('subtitles', 'S', 'en');" + cues +
        "v.currentTime = " + std::to_string(time) + "; 0");
    player->CompleteSeek();
    Run("track.mode = 'showing'; 0");
    Settle();
    return ToMediaElement(frame_->document()->GetElementById(InternedString("v")));
  }
  void Settle() {
    runner_->RunUntilIdle();
    view_->RunFullLifecycle();
    runner_->RunUntilIdle();
    view_->RunFullLifecycle();
  }
  static std::string Rect(Element* element) {
    FloatRect rect = element->GetBoundingClientRect();
    return std::to_string(static_cast<int>(rect.x)) + "," +
           std::to_string(static_cast<int>(rect.y)) + " " +
           std::to_string(static_cast<int>(rect.width)) + "x" +
           std::to_string(static_cast<int>(rect.height));
  }
  static std::string FontSize(Element* element) {
    PropertySet* style = element->InlineStyle();
    return style == nullptr ? std::string()
                            : RefStringToUtf8(style->GetPropertyText(kPropertyFontSize));
  }

  FakeMediaPlayerFactory players_{/*automatic=*/false};
};

TEST_F(CueOverlayFrameTest, ShowingCuesAreLaidOutOverTheVideo) {
  MediaElement* video = ShowVideo(
      "track.addCue(new VTTCue(1, 5, 'first'));"
      "var low = new VTTCue(1, 5, 'low'); low.snapToLines = false; low.line = 50;"
      " low.align = 'start'; low.position = 25; low.size = 50; track.addCue(low);"
      "track.addCue(new VTTCue(8, 9, 'later'));",
      2);
  ASSERT_NE(video, nullptr);
  Element* container = video->ExistingTextTrackContainer();
  ASSERT_NE(container, nullptr);
  EXPECT_NE(dynamic_cast<CueOverlayContainer*>(container), nullptr);
  // The overlay covers the picture and holds the two current cues' boxes.
  EXPECT_EQ(Rect(container), "0,0 640x360") << DumpLayoutTree(*video->GetLayoutNode());
  ASSERT_EQ(container->CountChildren(), 2u);
  auto* first = dynamic_cast<CueDisplayBox*>(container->firstChild());
  auto* low = dynamic_cast<CueDisplayBox*>(container->lastChild());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(low, nullptr);
  EXPECT_NE(dynamic_cast<CueLayoutBox*>(first->GetLayoutNode()), nullptr);
  // A snapping cue spans the width from the top; the other is placed at 25% across and half way
  // down, half the width wide, and shifted back by its own point.
  FloatRect first_rect = first->GetBoundingClientRect();
  EXPECT_EQ(first_rect.x, 0);
  EXPECT_EQ(first_rect.width, 640);
  EXPECT_GT(first_rect.height, 0);
  EXPECT_EQ(RefStringToUtf8(low->InlineStyle()->GetPropertyText(kPropertyLeft)), "25%");
  EXPECT_EQ(RefStringToUtf8(low->InlineStyle()->GetPropertyText(kPropertyTop)), "50%");
  EXPECT_EQ(low->GetLayoutNode() != nullptr, true);
  FloatRect low_rect = low->GetBoundingClientRect();
  EXPECT_EQ(low_rect.width, 320);

  // Past the cues' end they leave the overlay; the later cue comes in at its time.
  Run("v.currentTime = 8.5; 0");
  players_.last()->CompleteSeek();
  Settle();
  ASSERT_EQ(container->CountChildren(), 1u);
  EXPECT_EQ(RefStringToUtf8(container->firstChild()->TextContent()), "later");
  // Hiding the track takes the display away.
  Run("track.mode = 'hidden'; 0");
  Settle();
  EXPECT_EQ(container->CountChildren(), 0u);
}

// A setting changed on a cue that stays active places its box again at once, without the cue
// leaving and entering again.
TEST_F(CueOverlayFrameTest, AnActiveCuesNewSettingsPlaceItsBoxAgain) {
  MediaElement* video = ShowVideo(
      "var low = new VTTCue(1, 5, 'low'); low.snapToLines = false; low.line = 50;"
      " low.align = 'start'; low.position = 25; low.size = 50; track.addCue(low);"
      "var entered = 0; low.onenter = () => ++entered;",
      2);
  ASSERT_NE(video, nullptr);
  Element* container = video->ExistingTextTrackContainer();
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->CountChildren(), 1u);
  auto* box = dynamic_cast<CueDisplayBox*>(container->firstChild());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(RefStringToUtf8(box->InlineStyle()->GetPropertyText(kPropertyTop)), "50%");
  const std::string entered = Run("String(entered)");
  Run("low.line = 10; low.position = 60; 0");
  Settle();
  ASSERT_EQ(container->CountChildren(), 1u);
  box = dynamic_cast<CueDisplayBox*>(container->firstChild());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(RefStringToUtf8(box->InlineStyle()->GetPropertyText(kPropertyTop)), "10%");
  EXPECT_EQ(RefStringToUtf8(box->InlineStyle()->GetPropertyText(kPropertyLeft)), "60%");
  EXPECT_EQ(Run("String(entered)"), entered);
}

TEST_F(CueOverlayFrameTest, TheTextSizeFollowsTheSmallerSideAndIsWrittenOnlyWhenItChanges) {
  MediaElement* video = ShowVideo("track.addCue(new VTTCue(1, 5, 'hello'));", 2);
  ASSERT_NE(video, nullptr);
  auto* container = dynamic_cast<CueOverlayContainer*>(video->ExistingTextTrackContainer());
  ASSERT_NE(container, nullptr);
  ASSERT_NE(container->resize_observer(), nullptr);
  EXPECT_EQ(container->text_size(),
            360 * CueOverlayContainer::kTextSizeShare * CueOverlayContainer::kTextSizeScale);
  EXPECT_EQ(FontSize(container), "18px");
  // The same smaller side writes nothing: a value taken away stays away.
  (void)container->RemoveInlineStyleProperty(kPropertyFontSize);
  Run("v.style.width = '1280px'; 0");
  Settle();
  EXPECT_EQ(container->text_size(), 18);
  EXPECT_EQ(FontSize(container), "");
  // A new smaller side writes the new size.
  Run("v.style.height = '200px'; 0");
  Settle();
  EXPECT_EQ(FontSize(container), "10px");
  // A box that is not a video's is ignored.
  container->UpdateTextSize(frame_->document()->documentElement()->GetLayoutNode());
  container->UpdateTextSize(nullptr);
  EXPECT_EQ(container->text_size(), 10);
}

TEST_F(CueOverlayFrameTest, RightToLeftCueTextIsCountedOnThePage) {
  MediaElement* video = ShowVideo(
      "track.addCue(new VTTCue(1, 5, '\\u05e9\\u05dc\\u05d5\\u05dd'));"
      "track.addCue(new VTTCue(1, 5, 'plain'));",
      2);
  ASSERT_NE(video, nullptr);
  Document* document = frame_->document();
  EXPECT_EQ(document->FeatureUseCount(VttCue::kRightToLeftCueFeature), 1);
  EXPECT_GE(document->FeatureUseCount(VttCue::kCueDisplayedFeature), 2);
  Element* container = video->ExistingTextTrackContainer();
  ASSERT_NE(container, nullptr);
  auto* box = static_cast<Element*>(container->firstChild());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(RefStringToUtf8(box->InlineStyle()->GetPropertyText(kPropertyDirection)), "rtl");
}

TEST_F(CueOverlayFrameTest, TheUsersCaptionStyleGoesOnTheCueText) {
  ShowPage("<!doctype html><body></body>");
  PageSettings& settings = frame_->page()->settings();
  RefString color;
  MakeRefStringFromUtf8(&color, "yellow", 6);
  settings.SetTextTrackTextColor(color);
  VttCue* cue = VttCue::Create(frame_->document(), 1, 2, InternedString("x").string());
  ASSERT_NE(cue->DisplayTree(), nullptr);
  EXPECT_EQ(RefStringToUtf8(cue->background_box()->InlineStyle()->GetPropertyText(kPropertyColor)),
            "yellow");
  EXPECT_EQ(cue->background_box()->InlineStyle()->GetPropertyText(kPropertyFontSize).Length(), 0u);
  settings.SetTextTrackTextColor(RefString());
}

}  // namespace
}  // namespace engine
