/*
 * Checks the heap reporter against injected allocator totals, so that the expected node sizes are
 * exact, and the real allocator reading against one live block. The fixture swaps the process-wide
 * statistics source in and out around each test and uses its own provider, so profiling begins
 * switched off every time. Dumps are examined through their nodes, their JSON text and the
 * presence of an overhead node.
 */
#include "base/trace/heap_dump_provider.h"

#include <gtest/gtest.h>

#include <string>

#include "base/trace/process_memory_dump.h"

namespace base {
namespace {

HeapStatistics g_statistics;
HeapStatistics InjectedStatistics() { return g_statistics; }

class HeapDumpProviderTest : public testing::Test {
 protected:
  void SetUp() override { HeapDumpProvider::SetStatisticsSourceForTesting(&InjectedStatistics); }
  void TearDown() override { HeapDumpProvider::SetStatisticsSourceForTesting(nullptr); }

  static RefPtr<MemoryDumpState> State() {
    return MakeRefCounted<MemoryDumpState>(std::set<int32_t>{0, 1, 2}, 0, true);
  }
  static bool HasOverhead(const ProcessMemoryDump& dump) {
    for (const auto& [name, node] : dump.allocator_dumps()) {
      if (name.find("heap_profiler_malloc/overhead") != std::string::npos) return true;
    }
    return false;
  }

  HeapDumpProvider provider_;
};

TEST_F(HeapDumpProviderTest, HeapNodes) {
  // Committed 1000, uncommitted 24, allocated 600, blocks 3: the metadata node gets 1000 - 600 =
  // 400, and the virtual size 1000 + 24 = 1024 appears in the JSON as hexadecimal 400.
  g_statistics = {1000, 24, 600, 3};
  ProcessMemoryDump dump(nullptr, kMemoryDumpLight);
  EXPECT_TRUE(provider_.ReportMemory({kMemoryDumpLight}, &dump));
  ASSERT_NE(dump.GetAllocatorDump("malloc"), nullptr);
  EXPECT_EQ(dump.GetAllocatorDump("malloc")->size(), 1000u);
  EXPECT_EQ(dump.GetAllocatorDump("malloc/allocated_objects")->size(), 600u);
  EXPECT_EQ(dump.GetAllocatorDump("malloc/metadata_fragmentation_caches")->size(), 400u);
  TracedValue value;
  dump.GetAllocatorDump("malloc")->WriteInto(&value);
  std::string json;
  value.AppendAsJson(&json);
  EXPECT_NE(
      json.find("\"virtual_size\":{\"type\":\"scalar\",\"units\":\"bytes\",\"value\":\"400\"}"),
      std::string::npos)
      << json;
}

TEST_F(HeapDumpProviderTest, FullHeapWithoutBlocks) {
  // Allocated equals committed, so the metadata node is left out; zero blocks leave out the object
  // count.
  g_statistics = {512, 0, 512, 0};
  ProcessMemoryDump dump(nullptr, kMemoryDumpLight);
  provider_.ReportMemory({kMemoryDumpLight}, &dump);
  EXPECT_EQ(dump.GetAllocatorDump("malloc/metadata_fragmentation_caches"), nullptr);
  TracedValue value;
  dump.GetAllocatorDump("malloc/allocated_objects")->WriteInto(&value);
  std::string json;
  value.AppendAsJson(&json);
  EXPECT_EQ(json.find("object_count"), std::string::npos);
  EXPECT_FALSE(HasOverhead(dump));  // profiling is off
}

TEST_F(HeapDumpProviderTest, ProfilingSummarisesOnlyDetailedDumps) {
  g_statistics = {4096, 0, 2048, 2};
  provider_.HeapProfilingStarted(true);
  ASSERT_TRUE(provider_.heap_profiling());

  // Detailed, but nothing is recorded yet: the totals are empty, so there is overhead but no heap
  // dump.
  ProcessMemoryDump empty_register(State(), kMemoryDumpDetailed);
  provider_.ReportMemory({kMemoryDumpDetailed}, &empty_register);
  EXPECT_EQ(empty_register.heap_dump("malloc"), nullptr);
  EXPECT_TRUE(HasOverhead(empty_register));

  static const char kType[] = "Widget";
  AllocationContext context;
  context.frames[context.frame_count++] = StackFrame::FromName("main");
  context.type_name = kType;
  int object = 0;
  // The size is the 128 passed here, whatever the int really takes; the heap dump shows it as
  // hexadecimal 80.
  provider_.RecordAllocation(&object, 128, context);

  // The allocation is live now, but a light dump doesn't walk the register.
  ProcessMemoryDump light(State(), kMemoryDumpLight);
  provider_.ReportMemory({kMemoryDumpLight}, &light);
  EXPECT_EQ(light.heap_dump("malloc"), nullptr);
  EXPECT_TRUE(HasOverhead(light));

  ProcessMemoryDump detailed(State(), kMemoryDumpDetailed);
  provider_.ReportMemory({kMemoryDumpDetailed}, &detailed);
  const TracedValue* heap = detailed.heap_dump("malloc");
  ASSERT_NE(heap, nullptr);
  std::string json;
  heap->AppendAsJson(&json);
  EXPECT_NE(json.find("\"size\":\"80\""), std::string::npos) << json;

  // Removing the one live allocation empties the totals again, so the heap dump disappears.
  provider_.RecordFree(&object);
  ProcessMemoryDump after(State(), kMemoryDumpDetailed);
  provider_.ReportMemory({kMemoryDumpDetailed}, &after);
  EXPECT_EQ(after.heap_dump("malloc"), nullptr);
}

TEST(HeapStatisticsTest, AllocatorStatisticsSeeALiveBlock) {
  const size_t size = 1 << 20;  // mapped on its own
  // The volatile pointer and the two writes keep the compiler from dropping the malloc and free
  // pair.
  char* volatile block = static_cast<char*>(malloc(size));
  block[0] = 1;
  block[size - 1] = 1;
  HeapStatistics during = ReadHeapStatistics();
  free(block);
  // A sanitizer's allocator replaces the C runtime's and reports no statistics.
  if (during.committed == 0) GTEST_SKIP() << "the allocator keeps no statistics";
  HeapStatistics after = ReadHeapStatistics();
  // The mapping is at least as large as the request and free unmaps it, so the allocated figure
  // falls by size or more.
  EXPECT_GE(during.allocated, after.allocated + size);
  EXPECT_GE(during.committed, during.allocated);
}

}  // namespace
}  // namespace base
