// The full-screen video detector in a laid-out page of 800 x 600, with stand-in video elements:
// which videos fill the viewport, a second after which change the check runs, and the changes
// that report "not full-screen" at once.

#include "engine/html/media/fullscreen_video_detector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/html/media/video_element_for_overlays.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

TEST(FullscreenVideoDominanceTest, AVideoDominatesWhenItFillsTheViewport) {
  const gfx2d::IntRect viewport{0, 0, 800, 600};
  struct Case {
    const char* name;
    gfx2d::IntRect target;
    gfx2d::IntRect intersection;
    bool dominant;
  } cases[] = {
      {"fills it", {0, 0, 800, 600}, {0, 0, 800, 600}, true},
      {"85 % both ways", {60, 45, 680, 510}, {60, 45, 680, 510}, true},
      {"small", {0, 0, 400, 300}, {0, 0, 400, 300}, false},
      // The whole width, half the height of the viewport: its own height shows wholly.
      {"letterboxed", {0, 150, 800, 300}, {0, 150, 800, 300}, true},
      // The whole width, but only a third of its own height shows.
      {"mostly off screen", {0, 400, 800, 600}, {0, 400, 800, 200}, false},
      // The whole height, and 80 % of its own width shows.
      {"pillarboxed, cut", {-50, 0, 500, 600}, {0, 0, 450, 600}, true},
      {"empty target", {0, 0, 0, 600}, {0, 0, 0, 600}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FullscreenVideoDetector::IsDominant(c.target, viewport, c.intersection), c.dominant);
  }
  EXPECT_FALSE(FullscreenVideoDetector::IsDominant({0, 0, 10, 10}, {0, 0, 0, 600}, {}));
}

class FullscreenVideoDetectorTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(
        "<!doctype html><style>body { margin: 0 }</style>"
        "<div id=box><div id=big style='width:800px; height:600px'></div>"
        "<div id=small style='width:100px; height:100px'></div></div>");
    view_->RunFullLifecycle();
  }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  void Fire(Element* target, const char* type) {
    (void)target->DispatchTrustedEvent(
        Event::CreateCancelableNonBubbling(InternedString(type).string()));
  }
  // The page shows `element` full-screen, as after a granted request.
  void EnterFullScreen(Element* element) {
    DocumentFullScreenRecord* record = DocumentFullScreenRecord::From(*frame_->document());
    record->PushStack(element, FullScreenRequestType::kStandard);
    record->set_pending_element(element);
    record->OnEnteredFullScreen();
    ASSERT_EQ(CurrentFullScreenElementOf(*frame_->document()), element);
  }
  std::vector<bool>& Calls(const char* id) { return videos_.Of(*ById(id)).fullscreen_calls; }

  StandInVideoElements videos_;
};

TEST_F(FullscreenVideoDetectorTest, TheCheckRunsASecondAfterAChangeWhileFullScreen) {
  auto* big = FullscreenVideoDetector::Construct(ById("big"));
  auto* small = FullscreenVideoDetector::Construct(ById("small"));
  EnterFullScreen(ById("box"));
  // Nothing loaded yet: the change is ignored.
  Fire(ById("big"), "loadedmetadata");
  EXPECT_FALSE(big->check_pending());
  videos_.Of(*ById("big")).ready_state = 1;
  videos_.Of(*ById("small")).ready_state = 1;
  Fire(ById("big"), "loadedmetadata");
  Fire(ById("small"), "loadedmetadata");
  EXPECT_TRUE(big->check_pending());
  runner_->AdvanceBy(base::Duration::FromMilliseconds(999));
  EXPECT_TRUE(Calls("big").empty());
  view_->RunFullLifecycle();
  runner_->AdvanceBy(base::Duration::FromMilliseconds(1));
  EXPECT_EQ(Calls("big"), std::vector<bool>{true});
  EXPECT_EQ(Calls("small"), std::vector<bool>{false});
  // Leaving full-screen mode answers at once, without a check.
  DocumentFullScreenRecord::From(*frame_->document())->OnLeftFullScreen();
  ASSERT_EQ(CurrentFullScreenElementOf(*frame_->document()), nullptr);
  Fire(ById("big"), "loadedmetadata");
  EXPECT_EQ(Calls("big"), (std::vector<bool>{true, false}));
  EXPECT_FALSE(big->check_pending());
  small->Detach();
  EXPECT_EQ(Calls("small"), (std::vector<bool>{false, false}));
}

TEST_F(FullscreenVideoDetectorTest, ADisconnectedVideoIsReportedAtOnce) {
  Element* big = ById("big");
  videos_.Of(*big).ready_state = 4;
  auto* detector = FullscreenVideoDetector::Construct(big);
  EnterFullScreen(ById("box"));
  Fire(big, "loadedmetadata");
  ASSERT_TRUE(detector->check_pending());
  BindingErrorState errors;
  big->Remove(&errors);
  Fire(big, "loadedmetadata");
  EXPECT_FALSE(detector->check_pending());
  EXPECT_EQ(videos_.Of(*big).fullscreen_calls, std::vector<bool>{false});
  // Without a player nothing is told.
  videos_.Of(*big).has_player = false;
  detector->Detach();
  EXPECT_EQ(videos_.Of(*big).fullscreen_calls, std::vector<bool>{false});
}

}  // namespace
}  // namespace engine
