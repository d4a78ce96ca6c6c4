#include "base/process/manual_reset_event.h"

#include <gtest/gtest.h>

#include "win/kernel/synch.h"

namespace {

TEST(ManualResetEventTest, StartsUnsignalledAndStaysSignalledUntilReset) {
  win::HANDLE event = base::CreateManualResetEvent();
  ASSERT_NE(event, win::kNullHandle);
  EXPECT_EQ(win::WaitForSingleObject(event, 0), win::kWaitTimeout);
  ASSERT_TRUE(win::SetEvent(event));
  EXPECT_EQ(win::WaitForSingleObject(event, 0), win::kWaitObject0);
  EXPECT_EQ(win::WaitForSingleObject(event, 0), win::kWaitObject0);  // manual: still signalled
  ASSERT_TRUE(win::ResetEvent(event));
  EXPECT_EQ(win::WaitForSingleObject(event, 0), win::kWaitTimeout);
  EXPECT_TRUE(win::CloseHandle(event));
}

}  // namespace
