#include "win/desktop/icons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "win/desktop/module_resources.h"

namespace win {
namespace {

TEST(IconsTest, UsageExampleAndLifetime) {
  int64_t live = LiveIconCountForTesting();
  std::vector<uint32_t> pixels(16 * 16, 0xff0000ff);
  HICON icon = CreateIconFromPixels(16, 16, pixels.data());
  ASSERT_NE(icon, nullptr);
  IconPixels seen;
  ASSERT_TRUE(GetIconPixels(icon, &seen));
  EXPECT_EQ(seen.width, 16);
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
  EXPECT_EQ(CreateIconFromPixels(kMaxIconDimension + 1, 1, pixels.data()), nullptr);
  EXPECT_EQ(CreateIconFromPixels(2, 2, nullptr), nullptr);
  EXPECT_EQ(CopyIcon(nullptr), nullptr);
}

// An icon resource is its size and pixels; each load of it shares one handle, and bytes that do
// not hold an icon give none.
TEST(IconsTest, LoadIconReadsTheModulesIconResources) {
  // A module handle of the test's own, so no other test's resources are in the way.
  HINSTANCE module = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x7e570001));
  // The table keeps the bytes without copying them.
  static std::vector<uint8_t> icon(8 + 2 * 1 * 4);
  const uint32_t size[2] = {2, 1};
  const uint32_t pixels[2] = {0xff0000ff, 0x80808080};
  std::memcpy(icon.data(), size, 8);
  std::memcpy(icon.data() + 8, pixels, 8);
  RegisterModuleResource(module, 1, kRtGroupIcon, icon.data(), static_cast<DWORD>(icon.size()));
  HICON loaded = LoadIconW(module, MakeIntResource(1));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(LoadIconW(module, MakeIntResource(1)), loaded) << "shared";
  IconPixels seen;
  ASSERT_TRUE(GetIconPixels(loaded, &seen));
  EXPECT_EQ(seen.width, 2);
  EXPECT_EQ(seen.height, 1);
  EXPECT_EQ(*seen.pixels, (std::vector<uint32_t>{0xff0000ff, 0x80808080}));

  EXPECT_EQ(LoadIconW(module, MakeIntResource(2)), nullptr) << "not registered";
  static const uint8_t kShort[] = {2, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4};
  RegisterModuleResource(module, 3, kRtGroupIcon, kShort, sizeof(kShort));
  EXPECT_EQ(LoadIconW(module, MakeIntResource(3)), nullptr) << "fewer pixels than its size says";
  static const uint8_t kHuge[] = {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0};
  RegisterModuleResource(module, 4, kRtGroupIcon, kHuge, sizeof(kHuge));
  EXPECT_EQ(LoadIconW(module, MakeIntResource(4)), nullptr);
}

}  // namespace
}  // namespace win
