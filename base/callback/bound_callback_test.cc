/*
 * Checks the reference counting and running of BoundCallback handles against a hand-built state
 * that tallies its runs and its destruction. The counters belong to the fixture and the state only
 * points at them, so they outlast the state. Tests change the set of handles by copying, moving,
 * resetting or running, then compare the live count and the tallies, on one thread and on several.
 */
#include "base/callback/bound_callback.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/callback/bound_callback_ops.h"

namespace base {
namespace {

// A state built by hand the way any bind site may build one: the header, then its own words.
struct CountingState : BoundCallbackState {
  std::atomic<int>* runs;
  std::atomic<int>* destroys;
  std::atomic<BoundCallbackState*>* destroyed_state;

  static void Invoke(BoundCallbackState* state) {
    static_cast<CountingState*>(state)->runs->fetch_add(1);
  }
  static void Destroy(BoundCallbackState* state) {
    auto* self = static_cast<CountingState*>(state);
    // The counters are reached through fields of the block itself, so both records must be made
    // before the delete.
    self->destroys->fetch_add(1);
    self->destroyed_state->store(state);
    delete self;
  }
};

class BoundCallbackTest : public testing::Test {
 protected:
  BoundCallback MakeCallback() {
    auto* state = new CountingState;
    // The header starts with count 1, which the adoption below takes over, so the returned handle
    // is the sole owner.
    BoundCallbackState::InitHeader(
        state, reinterpret_cast<BoundCallbackState::InvokeEntry>(&CountingState::Invoke),
        &CountingState::Destroy);
    state->runs = &runs_;
    state->destroys = &destroys_;
    state->destroyed_state = &destroyed_state_;
    // Holds no reference: it serves for comparing addresses and may outlive the state.
    built_ = state;
    return AdoptBoundCallbackState(state);
  }

  std::atomic<int> runs_{0};
  std::atomic<int> destroys_{0};
  std::atomic<BoundCallbackState*> destroyed_state_{nullptr};
  BoundCallbackState* built_ = nullptr;
};

TEST_F(BoundCallbackTest, EmptyHandles) {
  BoundCallback empty = AdoptBoundCallbackState(nullptr);
  EXPECT_TRUE(empty.is_empty());
  EXPECT_TRUE(empty.IsCancelled());
  EXPECT_EQ(empty, BoundCallback());
  BoundCallbackState* word = nullptr;
  EXPECT_EQ(ReleaseBoundCallbackWithCount(&word), 0);
  empty.Reset();
  // Unlike RunOnce, this accepts an empty handle and does nothing.
  empty.RunOnceAndRelease();
  EXPECT_TRUE(empty.is_empty());
}

TEST_F(BoundCallbackTest, AdoptedStateIsDestroyedOnceWithItself) {
  BoundCallback callback = MakeCallback();
  EXPECT_TRUE(HasOneReference(callback.state()));
  EXPECT_FALSE(callback.IsCancelled());
  callback.Reset();
  EXPECT_EQ(destroys_, 1);
  EXPECT_EQ(destroyed_state_, built_);
  callback.Reset();
  EXPECT_EQ(destroys_, 1);
}

TEST_F(BoundCallbackTest, CopiesMovesAndAssignmentsKeepOneCount) {
  BoundCallback a = MakeCallback();
  {
    BoundCallback b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.state()->count.load(), 2);
    // A move hands over b's reference, so the count stays at 2, for a and c.
    BoundCallback c = std::move(b);
    EXPECT_TRUE(b.is_empty());
    EXPECT_EQ(a.state()->count.load(), 2);
    BoundCallback d;
    d = c;
    EXPECT_EQ(a.state()->count.load(), 3);
    // d gives up its old reference and takes over c's, so the count falls from 3 to 2.
    d = std::move(c);
    EXPECT_TRUE(c.is_empty());
    EXPECT_EQ(a.state()->count.load(), 2);
    BoundCallback& alias = d;
    // Assigning d to itself, by copy or by move, must keep its single reference.
    d = alias;
    d = std::move(alias);
    EXPECT_EQ(a.state()->count.load(), 2);
  }
  EXPECT_EQ(destroys_, 0);
  EXPECT_EQ(a.state()->count.load(), 1);

  BoundCallback& self = a;
  a = self;  // self-assignment takes its reference before it releases
  EXPECT_EQ(destroys_, 0);
  EXPECT_TRUE(HasOneReference(a.state()));
  a = BoundCallback();
  EXPECT_EQ(destroys_, 1);
}

TEST_F(BoundCallbackTest, DestroyRunsOnceAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  BoundCallback original = MakeCallback();
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread's closure owns one reference, and mutable lets RunOnce empty the captured
    // handle.
    threads.emplace_back([copy = original]() mutable {
      for (int round = 0; round < kRounds; ++round) {
        BoundCallback second = copy;
        BoundCallback third = std::move(second);
        BoundCallback fourth;
        fourth = third;
        // The state stays alive here through copy and fourth.
        third.Reset();
        fourth.Run();
      }
      copy.RunOnce();  // this thread's last reference
    });
  }
  // Dropped while threads may still be running, so the last release can fall on any of them.
  original.Reset();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(destroys_, 1);
  EXPECT_EQ(destroyed_state_, built_);
  // Each thread runs the state 2000 times in the loop and once after it, giving 8 * 2001 = 16008.
  EXPECT_EQ(runs_, kThreads * (kRounds + 1));
}

TEST_F(BoundCallbackTest, RunOnceEmptiesAndReleasesRunKeeps) {
  BoundCallback callback = MakeCallback();
  callback.Run();
  callback.Run();
  EXPECT_EQ(runs_, 2);
  EXPECT_FALSE(callback.is_empty());

  BoundCallback copy = callback;
  callback.RunOnce();
  EXPECT_TRUE(callback.is_empty());
  EXPECT_EQ(runs_, 3);
  EXPECT_EQ(destroys_, 0);
  copy.RunOnceAndRelease();
  EXPECT_TRUE(copy.is_empty());
  EXPECT_EQ(runs_, 4);
  EXPECT_EQ(destroys_, 1);
}

TEST_F(BoundCallbackTest, TakeStateHandsOverTheReference) {
  BoundCallback callback = MakeCallback();
  // The reference moves into the raw word without a count change, so the release below sees 1 and
  // destroys the state.
  BoundCallbackState* state = callback.TakeState();
  EXPECT_TRUE(callback.is_empty());
  EXPECT_EQ(destroys_, 0);
  EXPECT_EQ(ReleaseBoundCallbackWithCount(&state), 1);
  EXPECT_EQ(destroys_, 1);
}

TEST(BoundCallbackDeathTest, RunningAnEmptyHandleTraps) {
  BoundCallback empty;
  EXPECT_DEATH(empty.RunOnce(), "running an empty callback");
  EXPECT_DEATH(empty.Run(), "running an empty callback");
}

}  // namespace
}  // namespace base
