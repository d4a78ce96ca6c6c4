// The video interstitial in a page, over a stand-in video element: its parts, the fade in and out
// through its inline style, and a hide that a quick show cancels.

#include "engine/html/media/video_interstitial.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/media/video_element_for_overlays.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class VideoInterstitialTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage("<!doctype html><div id=video></div>");
    videos_.Of(*Video()).poster = "https://a.example/poster.png";
    interstitial_ = VideoInterstitial::Construct(Video());
    ASSERT_NE(interstitial_, nullptr);
    BindingErrorState errors;
    frame_->document()->Body()->AppendChild(interstitial_->root(), &errors);
    interstitial_->root()->SetAttributeByName(InternedString("id").string(),
                                              InternedString("overlay").string(), &errors);
  }
  Element* Video() { return frame_->document()->GetElementById(InternedString("video")); }
  std::string Style() { return Run("document.getElementById('overlay').style.cssText"); }

  StandInVideoElements videos_;
  VideoInterstitial* interstitial_ = nullptr;
};

TEST_F(VideoInterstitialTest, ThePartsComeInOrderWithThePoster) {
  EXPECT_EQ(Run("[...document.getElementById('overlay').children].map(e => e.localName).join()"),
            "img,div,div,button");
  EXPECT_EQ(Run("document.querySelector('#overlay img').getAttribute('src')"),
            "https://a.example/poster.png");
  // Each part keeps its name (read where it is styled: in the video's built-in shadow tree).
  struct {
    Element* element;
    const char* part;
  } parts[] = {{interstitial_->root(), VideoInterstitial::kRootPart},
               {interstitial_->background_image(), VideoInterstitial::kBackgroundImagePart},
               {interstitial_->icon(), VideoInterstitial::kIconPart},
               {interstitial_->message(), VideoInterstitial::kMessagePart},
               {interstitial_->exit_button(), VideoInterstitial::kExitButtonPart}};
  ShadowRoot* shadow = Video()->EnsureBuiltInShadowRoot();
  ASSERT_NE(shadow, nullptr);
  BindingErrorState errors;
  shadow->AppendChild(interstitial_->root(), &errors);
  for (const auto& part : parts) EXPECT_EQ(Utf8(part.element->ShadowPartName()), part.part);
  EXPECT_FALSE(interstitial_->visible());
}

TEST_F(VideoInterstitialTest, ItFadesInAndOutAndAQuickShowCancelsTheHide) {
  // Shown without a hide before: nothing to take away, only the timer starts.
  interstitial_->Show();
  EXPECT_EQ(Style(), "");
  EXPECT_TRUE(interstitial_->toggle_pending());
  runner_->RunUntilIdle();
  EXPECT_EQ(Style(), "opacity: 1;");
  interstitial_->Hide();
  EXPECT_EQ(Style(), "opacity: 0;");
  runner_->AdvanceBy(VideoInterstitial::kHideDelay);
  EXPECT_EQ(Style(), "opacity: 0; display: none;");
  // Shown again: back in layout at once, then faded in.
  interstitial_->Show();
  EXPECT_EQ(Style(), "opacity: 0;");
  runner_->RunUntilIdle();
  EXPECT_EQ(Style(), "opacity: 1;");
  // A show before the hide's end: the overlay never leaves layout.
  interstitial_->Hide();
  runner_->AdvanceBy(VideoInterstitial::kHideDelay / 2);
  interstitial_->Show();
  runner_->AdvanceBy(VideoInterstitial::kHideDelay);
  EXPECT_EQ(Style(), "opacity: 1;");
  EXPECT_TRUE(interstitial_->visible());
}

// While shown, a click on the exit button (or inside it) hides the overlay; clicks elsewhere, and
// clicks after a hide, change nothing.
TEST_F(VideoInterstitialTest, AClickOnTheExitButtonHidesTheShownOverlay) {
  Run("var button = document.querySelector('#overlay button');"
      "button.appendChild(document.createElement('span'));");
  // Hidden: the button is not listened for.
  Run("button.click()");
  EXPECT_FALSE(interstitial_->exit_listener_installed());
  EXPECT_EQ(Style(), "");
  interstitial_->Show();
  runner_->RunUntilIdle();
  EXPECT_TRUE(interstitial_->exit_listener_installed());
  struct Case {
    const char* click;
    bool hides;
  };
  const Case cases[] = {
      {"document.getElementById('video').click()", false},
      {"document.querySelector('#overlay img').click()", false},
      {"button.click()", true},
      {"button.firstChild.click()", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    interstitial_->Show();
    runner_->RunUntilIdle();
    Run(c.click);
    EXPECT_EQ(interstitial_->visible(), !c.hides);
    EXPECT_EQ(interstitial_->exit_listener_installed(), !c.hides);
    EXPECT_EQ(Style(), c.hides ? "opacity: 0;" : "opacity: 1;");
  }
}

// Moved to another document, the overlay listens there (and no longer in the old one), and a
// running fade still ends.
TEST_F(VideoInterstitialTest, TheOverlayFollowsAMoveToAnotherDocument) {
  interstitial_->Show();
  runner_->RunUntilIdle();
  Document* old_document = frame_->document();
  Run("var other = document.implementation.createHTMLDocument('');"
      "other.body.append(document.getElementById('video'), document.getElementById('overlay'));");
  EXPECT_EQ(interstitial_->exit_listener_document(), old_document);
  interstitial_->DidMoveToNewDocument(old_document);
  ASSERT_NE(interstitial_->exit_listener_document(), nullptr);
  EXPECT_NE(interstitial_->exit_listener_document(), old_document);
  EXPECT_EQ(interstitial_->exit_listener_document(), interstitial_->root()->document());
  Run("other.querySelector('button').click()");
  EXPECT_FALSE(interstitial_->visible());
  EXPECT_FALSE(interstitial_->exit_listener_installed());
  // The hide's fade, started in the new document, ends there.
  EXPECT_TRUE(interstitial_->toggle_pending());
  interstitial_->DidMoveToNewDocument(old_document);
  EXPECT_TRUE(interstitial_->toggle_pending());
  runner_->AdvanceBy(VideoInterstitial::kHideDelay);
  EXPECT_FALSE(interstitial_->toggle_pending());
  EXPECT_EQ(Run("other.getElementById('overlay').style.cssText"), "opacity: 0; display: none;");
}

}  // namespace
}  // namespace engine
