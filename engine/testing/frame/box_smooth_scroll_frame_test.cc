// A script's smooth scroll of an element's scrolling box moves over the document's animation
// frames: it has not moved when the call returns, passes between its ends (never going back)
// and rests at its target. Instant and plain automatic scrolls land at once and end a smooth
// one under way; the box's scroll-behavior style makes automatic scrolls smooth.

#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/box_scroll_animation.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// A 200 px box over 2000 px of content (and as much across), scrollable both ways.
constexpr char kScroller[] =
    "<!doctype html><style>body { margin: 0 } #s { width: 200px; height: 200px; overflow: scroll }"
    " #s > div { width: 2000px; height: 2000px }</style><div id=s><div></div></div>";

class BoxSmoothScrollFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& style) {
    ShowPage(std::string(kScroller) + "<style>#s { " + style + " }</style>");
    view_->RunFullLifecycle();
  }
  Element* Scroller() { return frame_->document()->GetElementById(InternedString("s")); }
  int Top() { return atoi(Run("s.scrollTop").c_str()); }
  // One animation frame of the document, a little after the last one.
  void NextFrame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    frame_->document()->EnsureAnimationFrameQueue()->ServiceAnimationFrame();
  }
  // The scrollTop before each frame and once the scroll has come to rest.
  std::vector<int> FollowScroll() {
    std::vector<int> seen{Top()};
    for (int frames = 0; BoxScrollAnimations::InProgress(Scroller()) && frames < 10000; ++frames) {
      NextFrame();
      seen.push_back(Top());
    }
    EXPECT_FALSE(BoxScrollAnimations::InProgress(Scroller()));
    return seen;
  }
};

// Whether `seen` goes from `start` to `target` without going back, through a value between.
void ExpectGlides(const std::vector<int>& seen, int start, int target) {
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), start);
  EXPECT_EQ(seen.back(), target);
  bool between = false;
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_TRUE(target > start ? seen[i] >= seen[i - 1] : seen[i] <= seen[i - 1])
        << "went back at frame " << i;
    if (seen[i] != start && seen[i] != target) between = true;
  }
  EXPECT_TRUE(between) << "jumped from " << start << " to " << target;
}

TEST_F(BoxSmoothScrollFrameTest, SmoothScrollsMoveOverFramesAndOthersLandAtOnce) {
  struct Case {
    const char* style;
    const char* script;
    int target;
    bool smooth;
  };
  const Case cases[] = {
      {"", "s.scrollTo({top: 1000, behavior: 'smooth'})", 1000, true},
      {"", "s.scroll({top: 1000, behavior: 'smooth'})", 1000, true},
      {"", "s.scrollBy({top: 600, behavior: 'smooth'})", 900, true},
      {"scroll-behavior: smooth", "s.scrollTo(0, 1000)", 1000, true},
      {"scroll-behavior: smooth", "s.scrollTop = 1000", 1000, true},
      {"scroll-behavior: smooth", "s.scrollTo({top: 1000, behavior: 'instant'})", 1000, false},
      {"", "s.scrollTo({top: 1000})", 1000, false},
      {"", "s.scrollTop = 1000", 1000, false},
      // Beyond the range the scroll glides to its end (-1: the end of the range).
      {"", "s.scrollTo({top: 99999, behavior: 'smooth'})", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " / " + c.script);
    Load(c.style);
    Run("s.scrollTop = 300");
    // The style's automatic scroll to 300 glides too; it is run to its end first.
    (void)FollowScroll();
    ASSERT_EQ(Top(), 300);
    const int target =
        c.target >= 0 ? c.target : atoi(Run("s.scrollHeight - s.clientHeight").c_str());
    Run(c.script);
    if (!c.smooth) {
      EXPECT_EQ(Top(), target);
      EXPECT_FALSE(BoxScrollAnimations::InProgress(Scroller()));
      continue;
    }
    ExpectGlides(FollowScroll(), 300, target);
  }
}

TEST_F(BoxSmoothScrollFrameTest, BothAxesArriveTogether) {
  Load("");
  Run("s.scrollTo({left: 400, top: 1200, behavior: 'smooth'})");
  std::vector<int> seen{Top()};
  std::vector<int> across{atoi(Run("s.scrollLeft").c_str())};
  while (BoxScrollAnimations::InProgress(Scroller()) && seen.size() < 10000) {
    NextFrame();
    seen.push_back(Top());
    across.push_back(atoi(Run("s.scrollLeft").c_str()));
  }
  ExpectGlides(seen, 0, 1200);
  ExpectGlides(across, 0, 400);
  // Each frame's offsets lie on the line between the ends (to within a pixel of rounding).
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(across[i] * 3, seen[i], 3) << i;
}

TEST_F(BoxSmoothScrollFrameTest, ALaterScrollTakesOverTheOneUnderWay) {
  Load("");
  // An instant scroll lands and the smooth one stops there.
  Run("s.scrollTo({top: 1500, behavior: 'smooth'})");
  NextFrame();
  NextFrame();
  Run("s.scrollTo({top: 100, behavior: 'instant'})");
  EXPECT_EQ(Top(), 100);
  EXPECT_FALSE(BoxScrollAnimations::InProgress(Scroller()));
  for (int i = 0; i < 5; ++i) NextFrame();
  EXPECT_EQ(Top(), 100);

  // A second smooth scroll glides from where the first had got to towards its own target.
  Run("s.scrollTo({top: 1500, behavior: 'smooth'})");
  NextFrame();
  NextFrame();
  const int reached = Top();
  Run("s.scrollTo({top: 50, behavior: 'smooth'})");
  EXPECT_EQ(Top(), reached);
  ExpectGlides(FollowScroll(), reached, 50);
}

TEST_F(BoxSmoothScrollFrameTest, ABoxThatGoesEndsItsScroll) {
  const char* removals[] = {"s.remove()", "s.style.display = 'none'",
                            "s.style.overflow = 'visible'"};
  for (const char* removal : removals) {
    SCOPED_TRACE(removal);
    Load("");
    Element* scroller = Scroller();
    Run("s.scrollTo({top: 1000, behavior: 'smooth'})");
    NextFrame();
    ASSERT_TRUE(BoxScrollAnimations::InProgress(scroller));
    Run(removal);
    NextFrame();
    EXPECT_FALSE(BoxScrollAnimations::InProgress(scroller));
  }
}

}  // namespace
}  // namespace engine
