/*
 * Runs an icon through creation, lookup, copying and destruction while counting live icons, and
 * checks that unusable arguments give a null handle.
 */
#include "win/icons.h"

#include <gtest/gtest.h>

namespace win {
namespace {

TEST(IconsTest, UsageExampleAndLifetime) {
  // The table is shared by the whole process, so later counts are compared with this starting
  // value and not with zero.
  int64_t live = LiveIconCountForTesting();
  std::vector<uint32_t> pixels(16 * 16, 0xff0000ff);
  HICON icon = CreateIconFromPixels(16, 16, pixels.data());
  ASSERT_NE(icon, nullptr);
  IconPixels seen;
  ASSERT_TRUE(GetIconPixels(icon, &seen));
  EXPECT_EQ(seen.width, 16);
  // Index 255 is the last of the 16 * 16 pixels.
  EXPECT_EQ((*seen.pixels)[255], 0xff0000ffu);
  HICON copy = CopyIcon(icon);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, icon);
  EXPECT_EQ(LiveIconCountForTesting(), live + 2);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));  // handles are not reused: the old one stays unknown
  EXPECT_FALSE(GetIconPixels(icon, &seen));
  EXPECT_TRUE(GetIconPixels(copy, &seen));  // the copy keeps the pixels
  EXPECT_TRUE(DestroyIcon(copy));
  EXPECT_EQ(LiveIconCountForTesting(), live);
}

TEST(IconsTest, RefusesBadSizes) {
  std::vector<uint32_t> pixels(4, 0);
  EXPECT_EQ(CreateIconFromPixels(0, 2, pixels.data()), nullptr);
  EXPECT_EQ(CreateIconFromPixels(2, -1, pixels.data()), nullptr);
  // One past the limit: the refusal comes before the pixels are read, so the 4-element buffer is
  // enough.
  EXPECT_EQ(CreateIconFromPixels(kMaxIconDimension + 1, 1, pixels.data()), nullptr);
  EXPECT_EQ(CreateIconFromPixels(2, 2, nullptr), nullptr);
  EXPECT_EQ(CopyIcon(nullptr), nullptr);
}

}  // namespace
}  // namespace win
