/*
 * Tests how BindRepeating and BindOnce store a function with its leading arguments in a counted
 * state that callbacks share. The cases follow that state from creation through copies, moves and
 * runs to its release, mostly by reading its reference count or counting live arguments. Others
 * fix the derived signatures, the memory layout and the trap on a second run of a run-once state.
 */
#include "base/callback/bind.h"

#include <string.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/memory/ref_counted_object.h"

namespace base {
namespace {

int Add(int a, int b) { return a + b; }

void Record(int* out, int value) { *out = value; }

// Counts live instances, so leaks and double destruction of bound arguments show.
struct Tracked {
  // Shared by all tests in the process, so each must bring it back to zero.
  static inline int alive = 0;
  Tracked() { ++alive; }
  Tracked(const Tracked&) { ++alive; }
  // A moved-from object is still destroyed, so a move has to count as a new instance.
  Tracked(Tracked&&) noexcept { ++alive; }
  ~Tracked() { --alive; }
};

class Counter {
 public:
  void Increment(int by) { total_ += by; }
  int Total() const { return total_; }

 private:
  int total_ = 0;
};

class SharedCounter : public RefCountedObject {
 public:
  void Increment() { ++total; }
  int total = 0;
};

TEST(BindTest, UsageExample) {
  Callback<int(int)> add_two = BindRepeating(&Add, 2);
  EXPECT_EQ(add_two.Run(3), 5);
  EXPECT_EQ(add_two.Run(40), 42);

  Counter counter;
  Callback<void()> task = BindOnce(&Counter::Increment, &counter, 3);
  // Moving the typed callback into the untyped handle passes its reference on and leaves `task`
  // empty.
  BoundCallback posted = std::move(task);
  EXPECT_TRUE(task.is_empty());
  posted.RunOnce();
  EXPECT_EQ(counter.Total(), 3);

  Callback<int()> total = BindRepeating(&Counter::Total, &counter);
  EXPECT_EQ(total.Run(), 3);

  auto multiply = BindRepeating([](int a, int b, int c) { return a * b * c; }, 2);
  // Binding one of three parameters leaves a callback that takes the other two.
  static_assert(std::is_same_v<decltype(multiply), Callback<int(int, int)>>);
  EXPECT_EQ(multiply.Run(3, 7), 42);
}

TEST(BindTest, PlainFunctionWithOneArgumentKeepsTheHeaderThenFunctionThenArgument) {
  int out = 0;
  Callback<void(int)> record = BindRepeating(&Record, &out);
  const BoundCallbackState* state = record.handle().state();
  EXPECT_EQ(state->count.load(), 1);
  EXPECT_FALSE(state->cancel_query(state));
  void (*stored_function)(int*, int);
  // Reads the function pointer from the bytes right after the state header, so padding or a
  // reordered member there fails the test.
  memcpy(&stored_function, reinterpret_cast<const char*>(state) + sizeof(BoundCallbackState),
         sizeof(stored_function));
  EXPECT_EQ(stored_function, &Record);
  record.Run(9);
  EXPECT_EQ(out, 9);
}

TEST(BindTest, BoundArgumentsAreDestroyedOnceWithTheState) {
  {
    Callback<void()> callback = BindRepeating([](const Tracked&) {}, Tracked());
    Callback<void()> copy = callback;
    // The temporary is gone by now and both callbacks share one state, so just the stored argument
    // is alive.
    EXPECT_EQ(Tracked::alive, 1);
    callback.Run();
    copy.RunOnce();
    // RunOnce gave up the reference of `copy`, but `callback` still holds the state and its
    // argument.
    EXPECT_EQ(Tracked::alive, 1);
  }
  EXPECT_EQ(Tracked::alive, 0);
}

TEST(BindTest, RunOnceMovesBoundArgumentsIn) {
  auto owned = std::make_unique<int>(7);
  int seen = 0;
  // The unique_ptr parameter is taken by value and cannot be copied, so this compiles only if
  // running moves the bound argument out.
  Callback<void()> take = BindOnce([](int* out, std::unique_ptr<int> value) { *out = *value; },
                                   &seen, std::move(owned));
  take.RunOnce();
  EXPECT_EQ(seen, 7);
  EXPECT_TRUE(take.is_empty());
}

TEST(BindDeathTest, RunOnceStateRunTwiceTraps) {
  Callback<void()> once = BindOnce([] {});
  // The copy keeps the state alive after `once` lets go of it, so the second run reaches a state
  // already marked as run.
  Callback<void()> copy = once;
  once.RunOnce();
  EXPECT_DEATH(copy.Run(), "a run-once callback ran a second time");
}

// The only holder runs the state with no other reference (the plain check and mark) and still
// traps on the second run.
TEST(BindDeathTest, ASingleHolderRunningARunOnceStateTwiceTraps) {
  int runs = 0;
  Callback<void()> once = BindOnce([](int* count) { ++*count; }, &runs);
  // The case depends on a single reference; a second holder would test the shared path instead.
  ASSERT_EQ(once.handle().state()->count.load(), 1);
  once.Run();
  EXPECT_EQ(runs, 1);
  EXPECT_DEATH(once.Run(), "a run-once callback ran a second time");
}

TEST(BindTest, MovedInCallbackIsReleasedWithTheOuterState) {
  int inner_runs = 0;
  Callback<void()> inner = BindRepeating([](int* runs) { ++*runs; }, &inner_runs);
  BoundCallback inner_copy = inner.handle();
  EXPECT_EQ(inner_copy.state()->count.load(), 2);

  auto outer = BindOnce(
      [](int times, BoundCallback callback) {
        for (int i = 0; i < times; ++i) callback.Run();
      },
      2, std::move(inner).TakeHandle());
  // The handle was moved, so the count stays 2: one for `inner_copy` and one for the argument
  // inside `outer`.
  EXPECT_EQ(inner_copy.state()->count.load(), 2);
  outer.Reset();  // never run: the inner callback is released, not run
  EXPECT_EQ(inner_copy.state()->count.load(), 1);
  EXPECT_EQ(inner_runs, 0);

  auto runs_inner = BindOnce(
      [](int times, BoundCallback callback) {
        for (int i = 0; i < times; ++i) callback.Run();
      },
      3, inner_copy);
  runs_inner.RunOnce();
  EXPECT_EQ(inner_runs, 3);
  // Running once also released the bound copy, leaving `inner_copy` as the last holder.
  EXPECT_TRUE(HasOneReference(inner_copy.state()));
}

TEST(BindTest, ReferenceCountedReceiverLivesAsLongAsTheState) {
  RefPtr<SharedCounter> counter = MakeRefCounted<SharedCounter>();
  Callback<void()> increment = BindRepeating(&SharedCounter::Increment, counter);
  // The state holds a reference of its own beside the local one.
  EXPECT_FALSE(counter->HasOneRef());
  increment.Run();
  increment.Run();
  EXPECT_EQ(counter->total, 2);
  EXPECT_FALSE(increment.IsCancelled());
  // Dropping the last callback destroys the state and with it the bound reference.
  increment.Reset();
  EXPECT_TRUE(counter->HasOneRef());
}

TEST(BindTest, RunTimeArgumentsFollowBoundOnes) {
  auto join = BindRepeating(
      [](const std::string& a, std::string b, const std::string& c) { return a + b + c; },
      std::string("x"));
  // Unbound parameters keep their exact form: the by-value string stays by value, the const
  // reference stays a reference.
  static_assert(
      std::is_same_v<decltype(join), Callback<std::string(std::string, const std::string&)>>);
  EXPECT_EQ(join.Run("y", "z"), "xyz");
  Callback<void(int)> record_later =
      BindRepeating(&Counter::Increment, static_cast<Counter*>(nullptr));
  EXPECT_FALSE(record_later.IsCancelled());  // raw receivers are never cancelled
}

}  // namespace
}  // namespace base
