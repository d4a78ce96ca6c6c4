// Marquees in a laid-out page: what a pass measures (the mover sized to its content, the
// marquee's own size) and the begin and end translations and distance each behaviour and
// direction give; a started pass is an animation of the mover's transform, paused by stop() and
// resumed at the next frame callback.

#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animation.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/marquee_element.h"
#include "gfx2d/bitmap.h"

namespace engine {
namespace {

// Builds pages with one marquee of fixed sizes, 200 by 30 with content of 50 by 10, so the
// expected translations can be worked out by hand.
class MarqueeFrameTest : public EnginePageTest {
 protected:
  // Paints into a bitmap nobody looks at and then drains the task queue. The tests count on this
  // pair to carry out what a marquee put off to its next frame callback.
  void NextFrame() {
    gfx2d::Bitmap bitmap;
    ASSERT_TRUE(PaintIntoBitmap(&bitmap));
    runner_->RunUntilIdle();
  }
  // Commits a whole new page on each call, so a marquee returned earlier belongs to a page that
  // has been replaced.
  MarqueeElement* Marquee(const char* attributes) {
    Commit(std::string("<!doctype html><style>body { margin: 0 }</style>"
                       "<marquee id=m style='display: block; width: 200px; height: 30px' ") +
           attributes + "><div style='width: 50px; height: 10px'></div></marquee>");
    // The frame comes before the lookup: the marquee returned has been laid out and has had its
    // chance to start a pass.
    NextFrame();
    RefString id;
    MakeRefString(&id, "m");
    return ToMarqueeElement(MainInProcessFrame()->document()->GetElementById(InternedString(id)));
  }
};

TEST_F(MarqueeFrameTest, EachBehaviourAndDirectionTravelsItsOwnWay) {
  struct Case {
    const char* attributes;
    const char* begin;
    const char* end;
    double distance;
  };
  // By default the content crosses completely, from 200 (just outside) to -50 (its own width past
  // the other edge), a distance of 250. A slide stops once the content touches the far edge:
  // moving right it ends at 200 - 50 = 150. Alternate stays inside and uses just the spare room,
  // 200 - 50 = 150 across or 30 - 10 = 20 down.
  const Case cases[] = {
      {"", "translateX(200px)", "translateX(-50px)", 250},
      {"direction=right", "translateX(-50px)", "translateX(200px)", 250},
      {"direction=up", "translateY(30px)", "translateY(-10px)", 40},
      {"direction=down", "translateY(-10px)", "translateY(30px)", 40},
      {"behavior=slide", "translateX(200px)", "translateX(0)", 200},
      {"behavior=slide direction=right", "translateX(-50px)", "translateX(150px)", 200},
      {"behavior=slide direction=up", "translateY(30px)", "translateY(0)", 30},
      {"behavior=slide direction=down", "translateY(-10px)", "translateY(20px)", 30},
      {"behavior=alternate", "translateX(150px)", "translateX(0px)", 150},
      {"behavior=alternate direction=right", "translateX(0px)", "translateX(150px)", 150},
      {"behavior=alternate direction=up", "translateY(20px)", "translateY(0px)", 20},
      {"behavior=alternate direction=down", "translateY(0px)", "translateY(20px)", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    MarqueeElement* marquee = Marquee(c.attributes);
    ASSERT_NE(marquee, nullptr);
    MarqueeMetrics metrics = marquee->GetMetrics();
    EXPECT_EQ(metrics.marquee_width, 200);
    EXPECT_EQ(metrics.marquee_height, 30);
    MarqueeAnimationParameters parameters = marquee->GetAnimationParameters();
    // The transforms are compared as text, so the unit counts: a slide ends at "0" where alternate
    // writes "0px".
    EXPECT_EQ(RefStringToUtf8(parameters.begin_transform), c.begin);
    EXPECT_EQ(RefStringToUtf8(parameters.end_transform), c.end);
    EXPECT_EQ(parameters.distance, c.distance);
  }
}

TEST_F(MarqueeFrameTest, AlternatePassesRunBackwardsEverySecondTime) {
  MarqueeElement* marquee = Marquee("behavior=alternate");
  ASSERT_NE(marquee, nullptr);
  marquee->Stop();
  marquee->PassFinished();  // one pass done: the next runs backwards
  marquee->Stop();
  MarqueeAnimationParameters parameters = marquee->GetAnimationParameters();
  // An alternate marquee going left has its first pass from 150px to 0px. With one pass finished
  // the two ends change places.
  EXPECT_EQ(RefStringToUtf8(parameters.begin_transform), "translateX(0px)");
  EXPECT_EQ(RefStringToUtf8(parameters.end_transform), "translateX(150px)");
}

TEST_F(MarqueeFrameTest, APassAnimatesTheMoverAndStopPausesIt) {
  MarqueeElement* marquee = Marquee("scrollamount=10");
  ASSERT_NE(marquee, nullptr);
  // The first frame ran the callback: a pass plays on the mover.
  Animation* player = marquee->player();
  ASSERT_NE(player, nullptr);
  // The request that started the pass has been used up, and its id reads 0 again.
  EXPECT_EQ(marquee->frame_request_id(), 0u);
  marquee->Stop();
  NextFrame();
  EXPECT_EQ(player->play_state(), AnimationPlayState::kPaused);
  // Starting again resumes the same pass at the next frame.
  marquee->Start();
  NextFrame();
  // The same player object shows that the paused pass went on and no new one was made.
  EXPECT_EQ(marquee->player(), player);
  EXPECT_NE(player->play_state(), AnimationPlayState::kPaused);
  // A zero amount never animates.
  MarqueeElement* still = Marquee("scrollamount=0");
  ASSERT_NE(still, nullptr);
  // Marquee() has already run a frame, the point at which the marquee above had its player.
  EXPECT_EQ(still->player(), nullptr);
}

TEST_F(MarqueeFrameTest, TheLoopLimitEndsThePasses) {
  struct Case {
    const char* attributes;
    int32_t passes_started;  // of three finished passes
  };
  // The first pass is already playing and three are finished, so a marquee without a limit starts
  // 1 + 3 = 4. With loop=2 the first finish starts one more and the second starts none. No
  // attribute, 0 and -1 all mean no limit, except that a slide without loop makes a single pass.
  const Case cases[] = {
      {"loop=1", 1},
      {"loop=2", 2},
      {"", 4},
      {"loop=0", 4},
      {"loop=-1", 4},
      {"behavior=slide", 1},
      {"behavior=slide loop=3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    MarqueeElement* marquee = Marquee(c.attributes);
    ASSERT_NE(marquee, nullptr);
    ASSERT_NE(marquee->player(), nullptr);
    int32_t started = 1;
    for (int32_t pass = 0; pass < 3; ++pass) {
      Animation* before = marquee->player();
      marquee->PassFinished();
      NextFrame();
      // A new pass shows as a different player. Once the limit is reached the marquee must keep
      // its last player, because a null pointer would be counted here as another pass.
      if (marquee->player() != before) ++started;
    }
    // Finished passes are counted even after the limit, so this is 3 in each row.
    EXPECT_EQ(marquee->loop_count(), 3);
    EXPECT_EQ(started, c.passes_started);
  }
}

}  // namespace
}  // namespace engine
