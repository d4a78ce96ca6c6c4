#include "app/api/process/plain_function_state.h"

#include <gtest/gtest.h>

#include "base/callback/bound_callback.h"
#include "base/callback/bound_callback_ops.h"

namespace app {
namespace {

using base::AdoptBoundCallbackState;
using base::BoundCallbackState;
using base::CopyBoundCallback;
using base::ReleaseBoundCallbackWithCount;

int g_plain_runs = 0;
void CountPlainRun() { ++g_plain_runs; }

TEST(PlainFunctionStateTest, ReleaseAnswersThePreviousCount) {
  base::BoundCallback callback = BindFunctionWithoutArgument(&CountPlainRun);
  BoundCallbackState* word = callback.TakeState();
  EXPECT_EQ(word->destroy, &DestroyPlainFunctionState);
  BoundCallbackState* copy;
  CopyBoundCallback(&copy, &word);
  EXPECT_EQ(copy, word);
  EXPECT_EQ(ReleaseBoundCallbackWithCount(&copy), 2);
  BoundCallbackState* adopted;
  AdoptBoundCallbackState(&adopted, word);
  EXPECT_EQ(adopted->count.load(), 1);
  EXPECT_EQ(ReleaseBoundCallbackWithCount(&adopted), 1);
}

TEST(PlainFunctionStateTest, PlainFunctionStateCallsTheFunction) {
  g_plain_runs = 0;
  base::BoundCallback callback = BindFunctionWithoutArgument(&CountPlainRun);
  EXPECT_FALSE(callback.IsCancelled());
  callback.Run();
  callback.RunOnce();
  EXPECT_EQ(g_plain_runs, 2);
}

}  // namespace
}  // namespace app
