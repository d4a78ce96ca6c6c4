/*
 * Checks the sums, the move from inline entries to the map at the 17th kind, and the rule that
 * kinds are told apart by address.
 */
#include "base/trace/overhead_tally.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace base {
namespace {

TEST(OverheadTallyTest, SameKindSums) {
  OverheadTally tally;
  tally.Add(kOverheadKindChunk, 1, 10, 8);
  tally.Add(kOverheadKindChunk, 2, 5, 4);
  const OverheadEntry* entry = tally.Find(kOverheadKindChunk);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->count, 3u);
  EXPECT_EQ(entry->allocated_bytes, 15u);
  EXPECT_EQ(entry->resident_bytes, 12u);
  EXPECT_EQ(tally.KindCount(), 1u);
  EXPECT_EQ(tally.EventCount(), 0u);
}

TEST(OverheadTallyTest, SeventeenthKindMovesToMapAndKeepsTotals) {
  // Gives 17 different addresses to use as kinds; Add and Find never read the text behind them.
  static char kinds[17][8];
  OverheadTally tally;
  for (int i = 0; i < 17; ++i) {
    tally.Add(kinds[i], 1, i, 2 * i);
    EXPECT_EQ(tally.in_map_mode(), i == 16) << i;
  }
  // Adds to a kind that was moved into the map: kind 3 goes from 1, 3 and 6 to 2, 4 and 7.
  tally.Add(kinds[3], 1, 1, 1);
  EXPECT_EQ(tally.KindCount(), 17u);
  for (int i = 0; i < 17; ++i) {
    const OverheadEntry* entry = tally.Find(kinds[i]);
    ASSERT_NE(entry, nullptr) << i;
    EXPECT_EQ(entry->count, i == 3 ? 2u : 1u);
    EXPECT_EQ(entry->allocated_bytes, static_cast<uint64_t>(i + (i == 3)));
    EXPECT_EQ(entry->resident_bytes, static_cast<uint64_t>(2 * i + (i == 3)));
  }

  // The sum starts inline with one kind and moves to the map itself while AddAll runs. Kind 0 ends
  // with a count of 5 + 1 = 6.
  OverheadTally sum;
  sum.Add(kinds[0], 5, 5, 5);
  sum.AddAll(tally);
  EXPECT_EQ(sum.KindCount(), 17u);
  EXPECT_EQ(sum.Find(kinds[0])->count, 6u);
}

TEST(OverheadTallyTest, KindsCompareByAddressAndNameTheDumpNode) {
  // Two named arrays have different addresses even with equal text, which two equal literals need
  // not have.
  static const char kA[] = "same";
  static const char kB[] = "same";
  OverheadTally tally;
  tally.Add(kA, 1, 1, 1);
  tally.Add(kB, 1, 1, 1);
  EXPECT_EQ(tally.KindCount(), 2u);
  tally.Add(kOverheadKindTraceEvent, 4, 0, 0);
  EXPECT_EQ(tally.EventCount(), 4u);
  EXPECT_EQ(OverheadTally::DumpNodeName("process", kOverheadKindChunk),
            "process/tracing/trace_chunk");
}

}  // namespace
}  // namespace base
