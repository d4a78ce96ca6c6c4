#include "app/api/binding/handle_number_release.h"

#include <gtest/gtest.h>

#include "runtime_base/process/handle_numbers.h"

namespace app {
namespace {

TEST(HandleNumberReleaseTest, ANumberGoesBackOnceAndZeroMeansNothingRegistered) {
  const size_t before = runtime_base::RegisteredHandleNumberCount();
  uint32_t none = 0;
  ReleaseHandleNumber(&none);
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(runtime_base::RegisteredHandleNumberCount(), before);

  uint32_t slot = runtime_base::RegisterHandleNumber();
  const uint32_t number = slot;
  ReleaseHandleNumber(&slot);
  EXPECT_EQ(slot, 0u);
  EXPECT_FALSE(runtime_base::IsHandleNumberRegistered(number));
  ReleaseHandleNumber(&slot);  // a second clean-up of the same slot is harmless
  EXPECT_EQ(runtime_base::RegisteredHandleNumberCount(), before);
}

}  // namespace
}  // namespace app
