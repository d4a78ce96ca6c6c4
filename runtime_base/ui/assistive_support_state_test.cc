/*
 * Walks the process-wide state through following the desktop, both explicit choices and a reset.
 */
#include "runtime_base/ui/assistive_support_state.h"

#include <gtest/gtest.h>

#include "win/desktop/system_metrics.h"

namespace runtime_base {
namespace {

TEST(AssistiveSupportStateTest, FollowsTheDesktopsScreenReaderUntilTheApplicationChooses) {
  AssistiveSupportState* state = AssistiveSupportState::Get();
  // The state outlives a test, so an earlier choice is cleared first.
  state->ResetForTesting();
  win::SetScreenReaderRunning(false);
  EXPECT_FALSE(state->IsEnabled());
  win::SetScreenReaderRunning(true);
  EXPECT_TRUE(state->IsEnabled());
  EXPECT_FALSE(state->IsChosen());
  // The choice holds whatever the desktop says afterwards.
  state->SetEnabled(false);
  EXPECT_FALSE(state->IsEnabled());
  // With the desktop reporting no reader, the true below can only come from the choice.
  win::SetScreenReaderRunning(false);
  state->SetEnabled(true);
  EXPECT_TRUE(state->IsEnabled());
  EXPECT_TRUE(state->IsChosen());
  state->ResetForTesting();
  EXPECT_FALSE(state->IsEnabled());
}

}  // namespace
}  // namespace runtime_base
