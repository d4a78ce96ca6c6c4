/*
 * Drives the paint target directly, without a compositor, and reads the results from its bitmap
 * and from a list of delivered rectangles. The tests cover what a resize keeps or discards, how
 * damage is clipped and held back, and what is cleared when a frame starts.
 */
#include "app/api/offscreen/offscreen_paint_target.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/callback/bind.h"
#include "gfx2d/canvas.h"

namespace app {
namespace {

class OffscreenPaintTargetTest : public ::testing::Test {
 protected:
  std::unique_ptr<OffscreenPaintTarget> Make(bool transparent) {
    // The callback holds a pointer to delivered_, so a target must not outlive the fixture; the
    // tests keep theirs in local variables.
    return std::make_unique<OffscreenPaintTarget>(
        transparent,
        base::BindRepeating([](std::vector<gfx2d::IntRect>* delivered, const gfx2d::IntRect& rect,
                               const gfx2d::Bitmap&) { delivered->push_back(rect); },
                            &delivered_));
  }
  std::vector<gfx2d::IntRect> delivered_;
};

TEST_F(OffscreenPaintTargetTest, AResizeToTheSameSizeKeepsThePixelsAndZeroSizePaintsNothing) {
  auto target = Make(/*transparent=*/false);
  target->ResizeSurface(20, 10);
  ASSERT_FALSE(target->bitmap().IsNull());
  EXPECT_EQ(target->bitmap().GetColor(19, 9), 0xFFFFFFFFu) << "opaque white";
  // A marker pixel: had the second resize rebuilt the bitmap, the background fill would have
  // overwritten it.
  target->bitmap().GetRow32(3)[4] = 0xFF112233;
  target->ResizeSurface(20, 10);
  EXPECT_EQ(target->bitmap().GetRow32(3)[4], 0xFF112233u);

  // Activated first, so that the empty list below is due to the missing bitmap and not to an
  // inactive target.
  target->SetActive(true);
  target->ResizeSurface(0, 0);
  EXPECT_TRUE(target->bitmap().IsNull());
  EXPECT_EQ(target->StartFrame({0, 0, 5, 5}), nullptr);
  target->FinishFrame();
  target->DeliverRect({0, 0, 5, 5});
  EXPECT_TRUE(delivered_.empty());
  target->ResizeSurface(4, 4);
  EXPECT_NE(target->StartFrame({0, 0, 4, 4}), nullptr) << "a later resize brings pixels back";
}

TEST_F(OffscreenPaintTargetTest, DamageIsClippedAndOnlyAnActiveTargetDelivers) {
  auto target = Make(/*transparent=*/false);
  target->ResizeSurface(20, 10);
  // On a 20 by 10 bitmap the cases are: fully inside; cut at the right and top, where columns 15
  // to 24 end at 19 and rows -5 to 4 start at 0; wholly to the right; and zero width.
  const struct {
    gfx2d::IntRect damage;
    std::vector<gfx2d::IntRect> delivered;
  } kCases[] = {
      {{2, 2, 5, 5}, {{2, 2, 5, 5}}},
      {{15, -5, 10, 10}, {{15, 0, 5, 5}}},
      {{30, 0, 5, 5}, {}},
      {{0, 0, 0, 5}, {}},
  };
  target->SetActive(true);
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.damage.x << ", " << c.damage.y);
    // Emptied for each case, so a rectangle from the case before cannot satisfy the comparison.
    delivered_.clear();
    target->StartFrame(c.damage);
    target->FinishFrame();
    EXPECT_EQ(delivered_, c.delivered);
  }
  delivered_.clear();
  target->SetActive(false);
  target->StartFrame({0, 0, 4, 4});
  target->FinishFrame();
  EXPECT_TRUE(delivered_.empty());
}

TEST_F(OffscreenPaintTargetTest, ATransparentTargetClearsItsDamageBeforeDrawing) {
  auto target = Make(/*transparent=*/true);
  target->ResizeSurface(8, 8);
  EXPECT_EQ(target->background_color(), 0u);
  gfx2d::Canvas* canvas = target->StartFrame({0, 0, 8, 8});
  ASSERT_NE(canvas, nullptr);
  // Fills the bitmap with a colour unlike the background, so that the next frame's clearing can be
  // seen.
  canvas->Clear(0xFF00FF00);
  target->FinishFrame();
  EXPECT_EQ(target->bitmap().GetColor(1, 1), 0xFF00FF00u);
  // The 2 by 2 damage covers pixel (1, 1) but not (3, 3), which tells clearing the damage apart
  // from clearing everything.
  ASSERT_NE(target->StartFrame({0, 0, 2, 2}), nullptr);
  EXPECT_EQ(target->bitmap().GetColor(1, 1), 0u) << "cleared to transparent";
  EXPECT_EQ(target->bitmap().GetColor(3, 3), 0xFF00FF00u) << "outside the damage untouched";
}

}  // namespace
}  // namespace app
