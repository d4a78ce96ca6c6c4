/*
 * Checks that numbers are non-zero and distinct, within one thread and across several, and that
 * returning one that is not registered traps.
 */
#include "runtime_base/process/handle_numbers.h"

#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace runtime_base {
namespace {

TEST(HandleNumbersTest, NumbersAreNonZeroDistinctAndComeBackOnce) {
  // The table is shared by the whole process, so later counts are compared with this starting
  // value, not with zero.
  const size_t before = RegisteredHandleNumberCount();
  const uint32_t first = RegisterHandleNumber();
  const uint32_t second = RegisterHandleNumber();
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsHandleNumberRegistered(first));
  EXPECT_EQ(RegisteredHandleNumberCount(), before + 2);

  ReturnHandleNumber(first);
  EXPECT_FALSE(IsHandleNumberRegistered(first));
  EXPECT_TRUE(IsHandleNumberRegistered(second));
  // A returned number is not handed out again at once.
  const uint32_t third = RegisterHandleNumber();
  // The counter goes on from `second`, so `first` is not tried although it is free again.
  EXPECT_NE(third, first);
  ReturnHandleNumber(second);
  ReturnHandleNumber(third);
  EXPECT_EQ(RegisteredHandleNumberCount(), before);
  EXPECT_FALSE(IsHandleNumberRegistered(0));
}

TEST(HandleNumbersTest, ThreadsRegisteringAtOnceGetDistinctNumbers) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<std::vector<uint32_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread appends only to its own inner vector and the outer one is already at full size,
    // so no lock is needed here.
    threads.emplace_back([&taken, t] {
      for (int i = 0; i < kPerThread; ++i) taken[t].push_back(RegisterHandleNumber());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<uint32_t> all;
  for (const auto& numbers : taken) all.insert(numbers.begin(), numbers.end());
  // A number handed out twice would merge in the set and leave fewer than 4 * 500 = 2000.
  EXPECT_EQ(all.size(), size_t{kThreads * kPerThread});
  EXPECT_EQ(all.count(0), 0u);
  for (uint32_t number : all) ReturnHandleNumber(number);
}

TEST(HandleNumbersDeathTest, ReturningANumberTwiceIsAFatalTrap) {
  const uint32_t number = RegisterHandleNumber();
  ReturnHandleNumber(number);
  // The death test runs its statement in a child process, so the trap does not end this one.
  EXPECT_DEATH(ReturnHandleNumber(number), "not registered");
  EXPECT_DEATH(ReturnHandleNumber(0), "not registered");
}

}  // namespace
}  // namespace runtime_base
