/*
 * Tests weak links in two ways: by asking links, issuers and callbacks whether they are still
 * usable, and by counting the references on the flag block that an issuer shares with its links.
 * The counting tests take one more reference through GetFlag and have to give it back with
 * Release. Invalidating and releasing are separate steps, so a dead block stays allocated while
 * links still hold it.
 */
#include "base/memory/weak_link.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/callback/bind.h"

namespace base {
namespace {

class Target {
 public:
  void Add(int value) { total += value; }
  int total = 0;
  WeakLinkIssuerFor<Target> weak_links{this};
};

// Reads the count without taking a reference, so some issuer, link or caller must still hold one:
// Release deletes the block with the last.
int64_t FlagCount(const WeakLinkFlag* flag) { return flag->count.load(); }

TEST(WeakLinkTest, InvalidationKillsEarlierLinksOnly) {
  Target target;
  WeakLink<Target> before = target.weak_links.GetWeakLink();
  EXPECT_EQ(before.get(), &target);
  EXPECT_TRUE(target.weak_links.HasLinks());
  target.weak_links.Invalidate();
  EXPECT_FALSE(before.IsValid());
  EXPECT_EQ(before.get(), nullptr);
  EXPECT_FALSE(target.weak_links.HasLinks());

  WeakLink<Target> after = target.weak_links.GetWeakLink();
  EXPECT_EQ(after.get(), &target);
  EXPECT_FALSE(before.IsValid());  // an invalidation is never undone for older links
  WeakLink<Target> empty;
  EXPECT_FALSE(empty.IsValid());
}

TEST(WeakLinkTest, LinksShareOneFlagUntilInvalidation) {
  WeakLinkIssuer issuer;
  int object = 0;
  WeakLink<int> first = issuer.GetWeakLink(&object);
  WeakLink<int> second = issuer.GetWeakLink(&object);
  WeakLinkFlag* flag = issuer.GetFlag();  // the caller's own reference
  EXPECT_EQ(FlagCount(flag), 4);          // issuer, two links, this caller
  // Release leaves this pointer unchanged and the checks below read through it again, which works
  // only while first or second still holds the block.
  WeakLinkFlag::Release(&flag);

  // Three references are left at this point; invalidation gives up the issuer's own, so the two
  // links remain.
  issuer.Invalidate();
  EXPECT_EQ(FlagCount(flag), 2);  // the links keep the block alive, dead
  EXPECT_FALSE(first.IsValid());
  first.Reset();
  EXPECT_EQ(FlagCount(flag), 1);
  EXPECT_FALSE(second.IsValid());
  second.Reset();  // the last reference frees the block
}

TEST(WeakLinkTest, AFreshValidFlagOnceNoLinkHoldsTheOldOne) {
  WeakLinkIssuer issuer;
  int object = 0;
  {
    WeakLink<int> first = issuer.GetWeakLink(&object);
    WeakLink<int> second = issuer.GetWeakLink(&object);
    EXPECT_TRUE(issuer.HasLinks());
  }
  EXPECT_FALSE(issuer.HasLinks());
  WeakLink<int> third = issuer.GetWeakLink(&object);
  WeakLinkFlag* flag = issuer.GetFlag();
  EXPECT_EQ(FlagCount(flag), 3);  // issuer, the new link, this caller
  EXPECT_EQ(third.get(), &object);
  WeakLinkFlag::Release(&flag);
}

TEST(WeakLinkTest, CopiesAreReleasedOnAnyThread) {
  Target target;
  WeakLink<Target> link = target.weak_links.GetWeakLink();
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([copy = link]() mutable {
      for (int round = 0; round < 1000; ++round) {
        WeakLink<Target> again = copy;
        WeakLink<Target> moved = std::move(again);
      }
    });
  }
  // Each thread owns a copy of the link, so the checks have to wait for the joins. After 4 x 1000
  // rounds only link may remain; a leftover reference would fail the last check.
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(target.weak_links.HasLinks());
  link.Reset();
  EXPECT_FALSE(target.weak_links.HasLinks());
}

TEST(WeakLinkTest, MethodBoundThroughALinkDoesNothingOnceInvalidated) {
  Target target;
  Callback<void()> add_three = BindRepeating(&Target::Add, target.weak_links.GetWeakLink(), 3);
  Callback<void(int)> add = BindRepeating(&Target::Add, target.weak_links.GetWeakLink());
  EXPECT_FALSE(add_three.IsCancelled());
  add_three.Run();
  add.Run(4);
  EXPECT_EQ(target.total, 7);

  target.weak_links.Invalidate();
  EXPECT_TRUE(add_three.IsCancelled());
  EXPECT_TRUE(add.IsCancelled());
  add_three.Run();
  add.Run(4);
  BoundCallback(std::move(add_three)).RunOnce();
  EXPECT_EQ(target.total, 7);
}

TEST(WeakLinkTest, ValidLinkWithNullTargetCancelsToo) {
  WeakLinkIssuer issuer;
  // The flag is never invalidated here, so only the null target can make the callback count as
  // cancelled.
  Callback<void()> call = BindOnce(&Target::Add, issuer.GetWeakLink<Target>(nullptr), 1);
  EXPECT_TRUE(call.IsCancelled());
  call.RunOnce();  // does nothing
}

TEST(WeakLinkTest, BoundStateReleasesItsFlagReference) {
  WeakLinkIssuer issuer;
  Target target;
  WeakLink<Target> held = issuer.GetWeakLink(&target);
  Callback<void()> call = BindOnce(&Target::Add, held, 5);
  WeakLinkFlag* flag = issuer.GetFlag();
  EXPECT_EQ(FlagCount(flag), 4);  // issuer, held, the state, this caller
  // Running once also gives up the bound state, and its link's reference goes with it: 4 becomes
  // 3.
  call.RunOnce();
  EXPECT_EQ(target.total, 5);
  EXPECT_EQ(FlagCount(flag), 3);
  WeakLinkFlag::Release(&flag);
}

}  // namespace
}  // namespace base
