/*
 * Exercises the exit callback stack through callbacks that append letters to a string, so that the
 * string records which ran and in what order. Each test puts a stack in a scope, registers
 * callbacks and compares the string after the scope closes or after an explicit RunAll. Other
 * cases count runs, or check a callback's reference count to show that it was released unrun.
 */
#include "base/memory/exit_callback_stack.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/callback/bind.h"

namespace base {
namespace {

std::string* g_order = nullptr;

void Append(void* letter) { *g_order += *static_cast<const char*>(letter); }

const char kA = 'A', kB = 'B', kC = 'C', kD = 'D';
// Callbacks take a plain void*, hence the cast; Append only reads through the pointer, so the
// constants are never written.
void* Letter(const char& letter) { return const_cast<char*>(&letter); }

// Stacks local to a test body are destroyed before TearDown, so their callbacks still find g_order
// set.
class ExitCallbackStackTest : public testing::Test {
 protected:
  void SetUp() override { g_order = &order_; }
  void TearDown() override { g_order = nullptr; }
  std::string order_;
};

TEST_F(ExitCallbackStackTest, RunsLastRegisteredFirst) {
  {
    ExitCallbackStack stack;
    RegisterExitCallback(&Append, Letter(kA));
    RegisterExitCallback(&Append, Letter(kB));
    RegisterExitCallback(&Append, Letter(kC));
    EXPECT_EQ(order_, "");
  }
  EXPECT_EQ(order_, "CBA");
}

TEST_F(ExitCallbackStackTest, RegistrationWithoutAStackIsReleasedUnrun) {
  ExitCallbackStack::RunAll();  // no stack: nothing to do
  int runs = 0;
  Callback<void()> callback = BindRepeating([](int* count) { ++*count; }, &runs);
  // This second reference keeps the state alive after the registration drops its own, so the count
  // can still be read below.
  BoundCallback keep = callback.handle();
  RegisterExitCallbackHandle(std::move(callback));
  EXPECT_TRUE(HasOneReference(keep.state()));  // released once, by the registration
  EXPECT_EQ(runs, 0);
}

TEST_F(ExitCallbackStackTest, CallbackRegisteredWhileRunningRunsAtTheNextRun) {
  ExitCallbackStack stack;
  RegisterExitCallback(&Append, Letter(kA));
  RegisterExitCallbackHandle(BindOnce([] {
    *g_order += 'B';
    RegisterExitCallback(&Append, Letter(kC));
  }));
  // RunAll swaps the list out before running it, so C lands in the emptied list while A is still
  // pending in the local one: B, then A, and C waits.
  ExitCallbackStack::RunAll();
  EXPECT_EQ(order_, "BA");
  ExitCallbackStack::RunAll();
  EXPECT_EQ(order_, "BAC");
  ExitCallbackStack::RunAll();  // empty: nothing runs
  EXPECT_EQ(order_, "BAC");
}

TEST_F(ExitCallbackStackTest, NestedStacksRestoreTheOuterOne) {
  {
    ExitCallbackStack outer;
    RegisterExitCallback(&Append, Letter(kA));
    {
      ExitCallbackStack inner;
      RegisterExitCallback(&Append, Letter(kB));
      RegisterExitCallback(&Append, Letter(kC));
    }
    EXPECT_EQ(order_, "CB");
    // The inner destructor made outer current again, so D joins A there and the outer run appends
    // "DA" to "CB".
    RegisterExitCallback(&Append, Letter(kD));
  }
  EXPECT_EQ(order_, "CBDA");
}

TEST_F(ExitCallbackStackTest, RegistrationsFromManyThreadsAllRun) {
  constexpr int kThreads = 8;
  constexpr int kEach = 200;
  std::atomic<int> runs{0};
  {
    ExitCallbackStack stack;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&runs] {
        for (int j = 0; j < kEach; ++j) {
          RegisterExitCallbackHandle(BindOnce([](std::atomic<int>* count) { ++*count; }, &runs));
        }
      });
    }
    // Joining must come before the scope ends, because the stack's destructor runs the callbacks
    // and no thread may still be registering then.
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(runs, kThreads * kEach);
}

TEST(ExitCallbackStackDeathTest, DisabledStacksReleaseWithoutRunning) {
  // The switch is process-wide and never turned back, so it is exercised in a child process.
  EXPECT_EXIT(
      {
        std::string order;
        g_order = &order;
        int runs = 0;
        Callback<void()> counted = BindRepeating([](int* count) { ++*count; }, &runs);
        BoundCallback keep = counted.handle();
        {
          ExitCallbackStack stack;
          RegisterExitCallback(&Append, Letter(kA));
          RegisterExitCallbackHandle(std::move(counted));
          DisableExitCallbacksOnDestroy();
        }
        {
          ExitCallbackStack stack;
          RegisterExitCallback(&Append, Letter(kB));
          ExitCallbackStack::RunAll();  // an explicit run still runs
          RegisterExitCallback(&Append, Letter(kC));
        }
        fprintf(stderr, "order=%s runs=%d released=%d\n", order.c_str(), runs,
                HasOneReference(keep.state()) ? 1 : 0);
        exit(0);
      },
      testing::ExitedWithCode(0), "order=B runs=0 released=1");
}

}  // namespace
}  // namespace base
