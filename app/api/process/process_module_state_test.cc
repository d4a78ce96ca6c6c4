#include "app/api/process/process_module_state.h"

#include <uv.h>

#include <gtest/gtest.h>

#include "app/api/process/process_module_wakeup.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

TEST(ProcessModuleStateTest, DestroyFreesQueuedEntriesWithoutTouchingTheEnvironments) {
  uv_loop_t loop;
  ASSERT_EQ(uv_loop_init(&loop), 0);
  {
    ProcessModuleState state;
    state.Construct(&loop);
    EXPECT_TRUE(state.pending().empty());
    // Stand-ins that would fault if anything dereferenced them.
    state.pending().push_back({reinterpret_cast<node::Environment*>(0x10), {}});
    state.pending().push_back({reinterpret_cast<node::Environment*>(0x20), {}});
    state.Destroy();
    EXPECT_TRUE(state.pending().empty());
    EXPECT_FALSE(state.constructed());
  }
  // The wake-up handle is closed, and it never kept the loop alive.
  uv_run(&loop, UV_RUN_DEFAULT);
  EXPECT_EQ(uv_loop_close(&loop), 0);
}

TEST(ProcessModuleStateTest, AWakeUpWithNothingQueuedDoesNothing) {
  uv_loop_t loop;
  ASSERT_EQ(uv_loop_init(&loop), 0);
  ProcessModuleState state;
  state.Construct(&loop);
  uv_async_t* handle = nullptr;
  // The handle is the only one on the loop; find it through the loop's handle walk.
  uv_walk(
      &loop, [](uv_handle_t* h, void* out) { *static_cast<uv_async_t**>(out) = (uv_async_t*)h; },
      &handle);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->data, &state);
  RunRegisteredEnvironments(handle);
  EXPECT_TRUE(state.pending().empty());
  state.Destroy();
  uv_run(&loop, UV_RUN_DEFAULT);
  EXPECT_EQ(uv_loop_close(&loop), 0);
}

using ProcessModuleRegistrationTest = ScriptEngineTest;

TEST_F(ProcessModuleRegistrationTest, AnEnvironmentRegisteredTwiceBeforeTheWakeUpIsQueuedOnce) {
  uv_loop_t loop;
  ASSERT_EQ(uv_loop_init(&loop), 0);
  ProcessModuleState state;
  state.Construct(&loop);
  // The wake-up handle does not keep the loop alive until something waits for it.
  EXPECT_EQ(uv_loop_alive(&loop), 0);
  // Stand-ins that would fault if anything dereferenced them.
  auto* first = reinterpret_cast<node::Environment*>(0x10);
  auto* second = reinterpret_cast<node::Environment*>(0x20);
  state.RegisterEnvironment(first, context());
  state.RegisterEnvironment(first, context());
  ASSERT_EQ(state.pending().size(), 1u);
  EXPECT_NE(uv_loop_alive(&loop), 0);
  state.RegisterEnvironment(second, context());
  state.RegisterEnvironment(first, context());
  ASSERT_EQ(state.pending().size(), 2u);
  EXPECT_EQ(state.pending().front().environment, first);
  EXPECT_EQ(state.pending().back().environment, second);
  EXPECT_EQ(state.pending().front().context.Get(isolate()), context());
  state.Destroy();
  uv_run(&loop, UV_RUN_DEFAULT);
  EXPECT_EQ(uv_loop_close(&loop), 0);
}

}  // namespace
}  // namespace app
