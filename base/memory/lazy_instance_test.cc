#include "base/memory/lazy_instance.h"

#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/memory/exit_callback_stack.h"

namespace base {
namespace {

struct Counted {
  static inline std::atomic<int> constructed{0};
  static inline std::atomic<int> destroyed{0};
  Counted() { ++constructed; }
  ~Counted() { ++destroyed; }
  int value = 42;
};

// Objects meant to live for ever, whose owner here is a local standing in for a process-wide
// instance, stay reachable from this list once the owner is gone.
void KeepForever(void* object) {
  static auto* const kept = new std::vector<void*>;
  kept->push_back(object);
}

class LazySingletonTest : public testing::Test {
 protected:
  void SetUp() override {
    Counted::constructed = 0;
    Counted::destroyed = 0;
  }
};

TEST_F(LazySingletonTest, ConstructedOnceUnderContention) {
  constexpr int kThreads = 16;
  LazyInstance<Counted> instance;  // leaks its object, like a process-wide one
  std::latch start(kThreads);
  std::vector<Counted*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();  // all ask at once
      seen[i] = instance.Get();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Counted::constructed, 1);
  for (Counted* object : seen) EXPECT_EQ(object, seen[0]);
  EXPECT_EQ(seen[0]->value, 42);
  KeepForever(seen[0]);
}

TEST_F(LazySingletonTest, ExitFunctionDestroysAtExitOnly) {
  LazyInstance<Counted> kept;
  LazyInstance<Counted, LazyExit::kDestroyAtExit> torn_down;
  Counted* first;
  {
    ExitCallbackStack stack;
    KeepForever(kept.Get());
    first = torn_down.Get();
    EXPECT_EQ(torn_down.Get(), first);
    EXPECT_EQ(Counted::destroyed, 0);
  }
  EXPECT_EQ(Counted::destroyed, 1);  // only the one published with an exit function
  {
    ExitCallbackStack stack;
    EXPECT_NE(torn_down.Get(), nullptr);  // made anew after its destruction
    EXPECT_EQ(Counted::constructed, 3);
  }
  EXPECT_EQ(Counted::destroyed, 2);
}

TEST_F(LazySingletonTest, CreatedOnceIsNeverCreatedAgain) {
  LazyInstance<Counted, LazyExit::kDestroyAtExitCreatedOnce> bridge;
  {
    ExitCallbackStack stack;
    EXPECT_NE(bridge.Get(), nullptr);
  }
  EXPECT_EQ(Counted::destroyed, 1);
  EXPECT_EQ(bridge.Get(), nullptr);
  EXPECT_EQ(bridge.Get(), nullptr);
  EXPECT_EQ(Counted::constructed, 1);
}

TEST_F(LazySingletonTest, ClaimAndPublishByHand) {
  LazySingletonWord word;
  int object = 5;
  EXPECT_EQ(word.Get(), nullptr);
  ASSERT_TRUE(word.Claim());
  std::thread loser([&] {
    EXPECT_FALSE(word.Claim());  // waits until the winner publishes
    EXPECT_EQ(word.Get(), &object);
  });
  word.Publish(&object);
  loser.join();
  EXPECT_FALSE(word.Claim());
  EXPECT_EQ(word.Get(), &object);
}

}  // namespace
}  // namespace base
