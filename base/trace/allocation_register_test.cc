/*
 * Checks the register through its public calls, with small made-up addresses and frame values, and
 * uses the backtrace count to see references being shared, moved and released. One test fills the
 * whole backtrace table to reach the sentinel, and the last ties the reported memory to the pages
 * and buckets in use.
 */
#include "base/trace/allocation_register.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/trace/overhead_tally.h"

namespace base {
namespace {

AllocationContext Context(std::vector<uint64_t> frames, const char* type = nullptr) {
  AllocationContext context;
  for (uint64_t value : frames) {
    context.frames[context.frame_count++] = StackFrame{kStackFrameProgramCounter, value};
  }
  context.type_name = type;
  return context;
}

// The register only hashes and compares addresses, so these never have to point at memory.
const void* Address(uintptr_t value) { return reinterpret_cast<const void*>(value); }

class AllocationRegisterTest : public testing::Test {
 protected:
  // Each test gets a fresh register, so the counts below start from the sentinel alone.
  std::unique_ptr<AllocationRegister> register_ = std::make_unique<AllocationRegister>();
};

TEST_F(AllocationRegisterTest, InsertRemoveAndIterate) {
  EXPECT_FALSE(register_->Insert(Address(0x10), 0, Context({1})));  // size 0: nothing
  EXPECT_TRUE(register_->Insert(Address(0x10), 16, Context({1, 2}, "T")));
  EXPECT_TRUE(register_->Insert(Address(0x20), 32, Context({1, 3})));
  EXPECT_TRUE(register_->Insert(Address(0x30), 64, Context({1, 2})));
  EXPECT_EQ(register_->UsedBacktraceCount(), 3);  // the sentinel and two backtraces

  std::vector<uint64_t> sizes;
  for (const AllocationRegister::Allocation& a : *register_) sizes.push_back(a.size);
  // Iteration follows cell indexes, which match insertion order while no cell has been freed and
  // reused.
  EXPECT_EQ(sizes, (std::vector<uint64_t>{16, 32, 64}));

  AllocationRegister::Allocation found;
  ASSERT_TRUE(register_->Get(Address(0x10), &found));
  EXPECT_EQ(found.context, Context({1, 2}, "T"));

  register_->Remove(Address(0x99));  // never inserted: no change
  register_->Remove(Address(0x20));
  EXPECT_FALSE(register_->Get(Address(0x20), &found));
  EXPECT_EQ(register_->UsedBacktraceCount(), 2);  // {1, 3} had one reference
  register_->Remove(Address(0x10));
  EXPECT_EQ(register_->UsedBacktraceCount(), 2);  // {1, 2} is still used by 0x30
  register_->Remove(Address(0x30));
  EXPECT_EQ(register_->UsedBacktraceCount(), 1);
  EXPECT_FALSE(register_->begin() != register_->end());
}

TEST_F(AllocationRegisterTest, ReinsertReplacesTheRecord) {
  register_->Insert(Address(0x40), 8, Context({5}));
  register_->Insert(Address(0x40), 24, Context({6}, "U"));
  AllocationRegister::Allocation found;
  ASSERT_TRUE(register_->Get(Address(0x40), &found));
  EXPECT_EQ(found.size, 24u);
  EXPECT_EQ(found.context, Context({6}, "U"));
  EXPECT_EQ(register_->UsedBacktraceCount(), 2);  // {5} lost its only reference
}

TEST_F(AllocationRegisterTest, TypeNamesShareABacktrace) {
  register_->Insert(Address(0x50), 8, Context({7, 8}, "A"));
  register_->Insert(Address(0x60), 8, Context({7, 8}, "B"));
  // The type name sits in the allocation cell, outside the backtrace key, so only {7, 8} and the
  // sentinel are in use.
  EXPECT_EQ(register_->UsedBacktraceCount(), 2);
}

TEST_F(AllocationRegisterTest, FullBacktraceTableFallsBackToTheSentinel) {
  // 54,999 distinct backtraces and the sentinel fill all 55,000 cells.
  for (int64_t i = 1; i < AllocationRegister::kBacktraceCapacity; ++i) {
    ASSERT_TRUE(register_->Insert(Address(0x1000 + i * 16), 8, Context({uint64_t(i)})));
  }
  EXPECT_EQ(register_->UsedBacktraceCount(), AllocationRegister::kBacktraceCapacity);
  EXPECT_EQ(register_->backtrace_overflow(), 0);
  // 999999 is none of the values above, so it needs a cell of its own, and the insertion succeeds
  // without one.
  ASSERT_TRUE(register_->Insert(Address(0x10), 8, Context({999999}, "T")));
  EXPECT_EQ(register_->backtrace_overflow(), 1);
  AllocationRegister::Allocation found;
  ASSERT_TRUE(register_->Get(Address(0x10), &found));
  ASSERT_EQ(found.context.frame_count, 1u);
  EXPECT_EQ(found.context.frames[0].type, kStackFrameThreadName);
  EXPECT_EQ(found.context.type_name, std::string_view("T"));
  register_->Remove(Address(0x10));  // the sentinel is never released
  EXPECT_EQ(register_->UsedBacktraceCount(), AllocationRegister::kBacktraceCapacity);
}

TEST_F(AllocationRegisterTest, OverheadCountsUsedCells) {
  register_->Insert(Address(0x10), 8, Context({1}));
  OverheadTally tally;
  register_->EstimateTraceMemoryOverhead(&tally);
  ASSERT_EQ(tally.KindCount(), 1u);
  tally.ForEachEntry([](const OverheadEntry& entry) {
    EXPECT_EQ(entry.count, 1u);
    // One 48-byte allocation cell and two 800-byte backtrace cells round up to a page each; the
    // buckets take 2^19 * 8 bytes = 4 MiB and 2^16 * 8 = 512 KiB.
    EXPECT_EQ(entry.resident_bytes,
              4096u + 4096u + (4u << 20) + (512u << 10) + sizeof(AllocationRegister));
  });
}

}  // namespace
}  // namespace base
