// Process memory dumps, allocator dumps, heap-profile deduplicators and the heap dump breakdown.

#include "base/trace/process_memory_dump.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cinttypes>
#include <cstring>
#include <memory>
#include <string>

#include "base/text/format_string.h"
#include "base/trace/heap_dump_writer.h"
#include "base/trace/heap_profile_deduplicators.h"
#include "base/trace/overhead_tally.h"
#include "base/values/json_reader.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {
namespace {

// The dump as its JSON text read back.
std::unique_ptr<Value> WrittenAndReadBack(const ProcessMemoryDump& dump) {
  // The dump goes through real JSON text, not the TracedValue, so the tests also cover that the
  // output parses; callers assert that the result is not null before they dereference it.
  TracedValue value;
  dump.WriteInto(&value);
  std::string json;
  value.AppendAsJson(&json);
  return ReadJson(json);
}

// Null when the value is of another kind. No ownership passes, so the tests keep the value they
// read alive while they use the result.
const ValueDictionary* AsDictionary(const Value& value) {
  const ValueDictionary* dictionary = nullptr;
  return value.AsDictionary(&dictionary) ? dictionary : nullptr;
}

// `threshold` is a size in bytes: the heap dump leaves out stack and type entries that are
// smaller. The heap dump tests below choose it against the sizes in their totals.
RefPtr<MemoryDumpState> ProfilingState(uint32_t threshold) {
  return MakeRefCounted<MemoryDumpState>(std::set<int32_t>{0, 1, 2}, threshold, true);
}

// Fills several sections of one dump, then checks each in the JSON. Sizes and guids are written as
// hex strings without 0x, so 0x3000 reads back as "3000", while an edge's importance is a plain
// integer.
TEST(ProcessMemoryDumpTest, AllocatorDumpsAndEdgesReadBack) {
  ProcessMemoryDump dump(nullptr, kMemoryDumpDetailed);
  MemoryAllocatorDump* heap = dump.CreateAllocatorDump("malloc");
  heap->AddScalar(kSizeAttribute, kBytesUnit, 0x3000);
  heap->AddScalar(kObjectCountAttribute, kObjectsUnit, 7);
  heap->AddString("note", "text", "hello");
  EXPECT_EQ(heap->size(), 0x3000u);  // only the size attribute sets the size
  MemoryAllocatorDump* shared = dump.CreateSharedGlobalDump(0xabc);
  dump.AddOwnershipEdge(heap->guid(), shared->guid(), 2);
  dump.AddSuballocation(heap->guid(), "partition");
  ProcessTotals totals;
  totals.resident_bytes = 0x100000;
  dump.SetProcessTotals(totals);

  std::unique_ptr<Value> read = WrittenAndReadBack(dump);
  ASSERT_TRUE(read);
  const ValueDictionary* root = AsDictionary(*read);
  ASSERT_TRUE(root);
  std::string text;
  EXPECT_TRUE(root->LookupStringAtPath("process_totals.resident_set_bytes", &text));
  EXPECT_EQ(text, "100000");
  const ValueDictionary* allocators = nullptr;
  ASSERT_TRUE(root->LookupDictionaryForKey("allocators", &allocators));
  const ValueDictionary* malloc_node = nullptr;
  ASSERT_TRUE(allocators->LookupDictionaryForKey("malloc", &malloc_node));
  EXPECT_TRUE(malloc_node->LookupStringAtPath("attrs.size.value", &text));
  EXPECT_EQ(text, "3000");
  EXPECT_TRUE(malloc_node->LookupStringAtPath("attrs.size.units", &text));
  EXPECT_EQ(text, "bytes");
  EXPECT_TRUE(malloc_node->LookupStringAtPath("attrs.note.value", &text));
  EXPECT_EQ(text, "hello");
  EXPECT_TRUE(malloc_node->LookupStringForKey("guid", &text));
  EXPECT_EQ(text, FormatString("%" PRIx64, heap->guid()));
  EXPECT_TRUE(allocators->ContainsKey("global/abc"));
  // The suballocation's name ends in the guid of its source, in hex, so suballocations of one
  // target made by different sources get different names.
  EXPECT_TRUE(allocators->ContainsKey("partition/__" + FormatString("%" PRIx64, heap->guid())));
  const ValueList* graph = nullptr;
  ASSERT_TRUE(root->LookupListForKey("allocators_graph", &graph));
  // One edge comes from AddOwnershipEdge, the other from AddSuballocation, which links the source
  // to the node it creates.
  ASSERT_EQ(graph->size(), 2u);
  const ValueDictionary* edge = nullptr;
  // Edges are written in the order they were added, so index 0 is the malloc edge with importance
  // 2 and target 0xabc.
  ASSERT_TRUE(graph->LookupDictionaryAt(0, &edge));
  int32_t importance = 0;
  EXPECT_TRUE(edge->LookupIntegerForKey("importance", &importance));
  EXPECT_EQ(importance, 2);
  EXPECT_TRUE(edge->LookupStringForKey("type", &text));
  EXPECT_EQ(text, "ownership");
  EXPECT_TRUE(edge->LookupStringForKey("target", &text));
  EXPECT_EQ(text, "abc");
}

TEST(ProcessMemoryDumpTest, FirstDumpOfANameWinsAndGuidsAreStable) {
  ProcessMemoryDump dump(nullptr, kMemoryDumpLight);
  MemoryAllocatorDump* first = dump.CreateAllocatorDump("cache");
  first->AddScalar(kSizeAttribute, kBytesUnit, 5);
  // The second request returns the existing dump with its attributes intact, so the size stays 5
  // and is not reset.
  MemoryAllocatorDump* second = dump.CreateAllocatorDump("cache");
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->size(), 5u);
  // GuidForName needs nothing but the name, so an edge can point at a node whose name is known
  // without holding its dump.
  EXPECT_EQ(first->guid(), MemoryAllocatorDump::GuidForName("cache"));
  EXPECT_NE(first->guid(), MemoryAllocatorDump::GuidForName("cache2"));
  // Null is possible here because a light dump has refused no name and so has no discard dump to
  // fall back on.
  EXPECT_EQ(dump.GetAllocatorDump("missing"), nullptr);

  // "global/7" is the name CreateSharedGlobalDump forms from guid 7, so the call below finds this
  // node instead of adding one. Asking for it that way also clears the weak flag, while
  // GetSharedGlobalDump only looks it up.
  MemoryAllocatorDump* weak = dump.CreateAllocatorDumpWithGuid("global/7", 7);
  weak->set_flags(MemoryAllocatorDump::kWeakFlag);
  EXPECT_EQ(dump.CreateSharedGlobalDump(7), weak);
  EXPECT_EQ(weak->flags(), 0u);
  EXPECT_EQ(dump.GetSharedGlobalDump(7), weak);
}

TEST(ProcessMemoryDumpTest, BackgroundDumpsKeepOnlyListedNames) {
  ProcessMemoryDump dump(nullptr, kMemoryDumpBackground);
  MemoryAllocatorDump* a = dump.CreateAllocatorDump("secret/cache");
  // Refused names share one discard dump, so a reporter gets a pointer it can write to and needs
  // no null check.
  MemoryAllocatorDump* b = dump.CreateAllocatorDump("secret/cache");
  EXPECT_EQ(a, b);
  a->AddScalar(kSizeAttribute, kBytesUnit, 1);
  EXPECT_EQ(dump.GetAllocatorDump("secret/cache"), a);  // the discard dump
  MemoryAllocatorDump* heap = dump.CreateAllocatorDump("malloc");
  EXPECT_NE(heap, a);
  heap->AddString("note", "text", "dropped in background");
  // In this mode the shared node goes to the discard dump as well.
  EXPECT_EQ(dump.CreateSharedGlobalDump(1), a);
  dump.AddSuballocation(heap->guid(), "partition");
  // Only malloc counts: the discard dump is held outside the map, and the suballocation added no
  // node.
  EXPECT_EQ(dump.allocator_dumps().size(), 1u);

  // This read shows only that the output parses. The dump is written again below because the
  // searches need the raw text; WriteInto is const, so writing twice changes nothing.
  std::unique_ptr<Value> read = WrittenAndReadBack(dump);
  ASSERT_TRUE(read);
  std::string json;
  TracedValue value;
  dump.WriteInto(&value);
  value.AppendAsJson(&json);
  EXPECT_EQ(json.find("secret"), std::string::npos);
  EXPECT_EQ(json.find("discarded"), std::string::npos);
  EXPECT_EQ(json.find("note"), std::string::npos);
}

// The whole normalised name must be listed; a listed prefix is not enough, so malloc passes and
// malloc/other does not. Zero digits after 0x are accepted, an upper-case 0X is not recognised,
// and in global/0xzz the letters zz are not hex digits and spoil the match.
TEST(ProcessMemoryDumpTest, AllowedNamesNormaliseLowerCaseHex) {
  struct Case {
    const char* name;
    bool allowed;
  } cases[] = {
      {"malloc", true},
      {"global/0x1f2e3d", true},
      {"global/0X1f2e", false},
      {"global/0x", true},
      {"malloc/other", false},
      {"global/0xzz", false},
      {"malloc/allocated_objects", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsAllowedDumpName(c.name), c.allowed);
  }
}

// The edge list is written even when it is empty, whereas allocators, totals, maps and heap dumps
// get a key only when there is something to write.
TEST(ProcessMemoryDumpTest, EmptyDumpWritesOnlyTheGraph) {
  ProcessMemoryDump dump(nullptr, kMemoryDumpDetailed);
  TracedValue value;
  dump.WriteInto(&value);
  std::string json;
  value.AppendAsJson(&json);
  EXPECT_EQ(json, "{\"allocators_graph\":[]}");
}

TEST(ProcessMemoryDumpTest, TakeAllDumpsFromMovesAndKeepsExisting) {
  ProcessMemoryDump a(nullptr, kMemoryDumpDetailed), b(nullptr, kMemoryDumpDetailed);
  MemoryAllocatorDump* kept = a.CreateAllocatorDump("x");
  b.CreateAllocatorDump("x");
  b.CreateAllocatorDump("y");
  b.AddOwnershipEdge(1, 2);
  // Both dumps hold an "x": a keeps its own, b's is dropped, and "y" and the edge move over.
  // Nothing stays behind in b, not even the entry that lost.
  a.TakeAllDumpsFrom(&b);
  EXPECT_EQ(a.GetAllocatorDump("x"), kept);
  EXPECT_NE(a.GetAllocatorDump("y"), nullptr);
  EXPECT_EQ(a.ownership_edges().size(), 1u);
  EXPECT_TRUE(b.allocator_dumps().empty());
  a.Clear();
  EXPECT_TRUE(a.allocator_dumps().empty());
  EXPECT_TRUE(a.ownership_edges().empty());
}

TEST(ProcessMemoryDumpTest, OverheadTallyGoesIntoTheDump) {
  ProcessMemoryDump dump(nullptr, kMemoryDumpDetailed);
  OverheadTally tally;
  tally.Add(kOverheadKindTraceEvent, 3, 300, 200);
  ContextTotalsMap empty;
  // The overhead is dumped even though the totals are empty; only the heap profile is skipped.
  dump.DumpHeapUsage(empty, tally, "malloc");
  EXPECT_EQ(dump.heap_dump("malloc"), nullptr);  // no totals: no heap dump
  ASSERT_EQ(dump.allocator_dumps().size(), 1u);
  // The map's single entry is taken through begin(), so the test does not depend on the name
  // formed from "malloc". Its size is the 300 given to Add, not the 200.
  EXPECT_EQ(dump.allocator_dumps().begin()->second->size(), 300u);
}

TEST(ProcessMemoryDumpTest, CountResidentBytesOverSeveralChunks) {
  // With chunks of 8 MiB this takes three queries, of 8, 8 and 4 MiB, so the last one is shorter
  // than the others.
  const uint64_t size = 20 * 1024 * 1024;
  void* region = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  // A fresh anonymous mapping has no pages in memory until they are touched. Zero is also what a
  // failed query returns, so the check after the writes is the one that shows the queries work.
  EXPECT_EQ(CountResidentBytes(region, size), 0u);
  // Touch 3 pages in the first chunk and 2 in the last.
  char* bytes = static_cast<char*>(region);
  for (uint64_t offset : {uint64_t{0}, uint64_t{4096}, uint64_t{8192}, size - 4096, size - 8192})
    bytes[offset] = 1;
  // The sum is 3 pages from the first chunk, none from the middle and 2 from the last: 5 * 4096 =
  // 20480 bytes, given pages of 4096 bytes.
  EXPECT_EQ(CountResidentBytes(region, size), 5u * 4096);
  munmap(region, size);
}

// --- deduplicators ---

TEST(HeapProfileDeduplicatorsTest, StackFramesShareTheirPrefixes) {
  const char* a = "A";
  const char* b = "B";
  const char* c = "C";
  // Frames are listed from the outermost inwards, so A is the parent of both B and C.
  StackFrame ab[] = {StackFrame::FromName(a), StackFrame::FromName(b)};
  StackFrame ac[] = {StackFrame::FromName(a), StackFrame::FromName(c)};
  StackFrameDeduplicator frames;
  // Insert returns the index of the last frame's node. A becomes 0 and B 1; the next stack finds A
  // again and adds only C as 2.
  EXPECT_EQ(frames.Insert(ab, ab + 2), 1);
  EXPECT_EQ(frames.Insert(ac, ac + 2), 2);
  EXPECT_EQ(frames.Insert(ab, ab + 2), 1);
  // An empty stack has no node and gives -1, the same value that marks a node without a parent.
  EXPECT_EQ(frames.Insert(ab, ab), -1);
  // The same value with another type is the same frame.
  StackFrame a_as_thread[] = {StackFrame::FromThreadName(a)};
  EXPECT_EQ(frames.Insert(a_as_thread, a_as_thread + 1), 0);
  ASSERT_EQ(frames.nodes().size(), 3u);
  EXPECT_EQ(frames.nodes()[0].parent, -1);
  EXPECT_EQ(frames.nodes()[1].parent, 0);
  EXPECT_EQ(frames.nodes()[2].parent, 0);

  std::string json;
  frames.AppendAsJson(&json);
  EXPECT_EQ(json,
            "{\"0\":{\"name\":\"A\"},\"1\":{\"name\":\"B\",\"parent\":\"0\"},"
            "\"2\":{\"name\":\"C\",\"parent\":\"0\"}}");
  EXPECT_TRUE(ReadJson(json));
}

TEST(HeapProfileDeduplicatorsTest, TypeNamesByAddress) {
  // Two arrays with equal text are distinct objects at distinct addresses, and since types are
  // told apart by address they get ids 1 and 2.
  static const char kFirst[] = "net/socket.cc";
  static const char kSame[] = "net/socket.cc";
  TypeNameDeduplicator types;
  // Id 0 belongs to the null type name, so real names start at 1.
  EXPECT_EQ(types.Insert(nullptr), 0);
  int32_t first = types.Insert(kFirst);
  int32_t same_text = types.Insert(kSame);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(same_text, 2);
  EXPECT_EQ(types.Insert(kFirst), 1);
  std::string json;
  types.AppendAsJson(&json);
  std::unique_ptr<Value> read = ReadJson(json);
  ASSERT_TRUE(read) << json;
  std::string category;
  // The JSON maps each id to the category taken from the name, here the directory "net", not to
  // the full name.
  EXPECT_TRUE(AsDictionary(*read)->LookupStringForKey("1", &category));
  EXPECT_EQ(category, "net");
  EXPECT_TRUE(AsDictionary(*read)->LookupStringForKey("0", &category));
}

// For a path, the leading ../ parts and the file name are cut and the separators stay as they
// were. For a category list, the part before the first comma is kept, after the prefix is removed.
// The prefix includes its last dash: without it the name stays whole, and with nothing after it
// the result is empty.
TEST(HeapProfileDeduplicatorsTest, TypeCategories) {
  struct Case {
    const char* name;
    const char* category;
  } cases[] = {
      {"../../base/trace/x.cc", "base/trace"},
      {"base\\files\\file.cc", "base\\files"},
      {"net,ui", "net"},
      // The prefix of the categories that are off by default goes; another is kept.
      {"kiln-off-by-default-memory", "memory"},
      {"kiln-off-by-default-a,b", "a"},
      {"kiln-off-by-default-", ""},
      {"disabled-by-default-memory", "disabled-by-default-memory"},
      {"kiln-off-by-default", "kiln-off-by-default"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtractTypeCategory(c.name), c.category);
  }
}

// --- heap dump breakdown ---

struct Entry {
  uint64_t size;
  // -1 in `stack` means the whole heap, and -1 in `type` means all types together.
  int32_t stack, type;
};

// Keeps the set's order, by stack id and then type id with -1 first, so the test can compare
// entries by index.
std::vector<Entry> Entries(const std::set<HeapDumpEntry>& set) {
  std::vector<Entry> result;
  for (const HeapDumpEntry& e : set) result.push_back({e.size, e.stack_frame_id, e.type_id});
  return result;
}

// Frames go from the outermost inwards, and the caller must not pass more than the context's array
// has room for.
AllocationContext Context(std::initializer_list<const char*> frames, const char* type) {
  AllocationContext context;
  for (const char* frame : frames)
    context.frames[context.frame_count++] = StackFrame::FromName(frame);
  context.type_name = type;
  return context;
}

TEST(HeapDumpWriterTest, ThresholdAboveTheHeapKeepsOnlyTheRoot) {
  // 1 << 20 is 1048576 bytes, far above the 1000 in the heap, so neither the stack nor the type
  // qualifies. The root is written regardless; its backtrace is empty, and 1000 appears as hex
  // 3e8.
  auto state = ProfilingState(1 << 20);
  ContextTotalsMap totals;
  totals[Context({"main", "load"}, "T")] = {1000, 4};
  std::unique_ptr<TracedValue> value = ExportHeapDump(totals, *state);
  std::string json;
  value->AppendAsJson(&json);
  EXPECT_EQ(json, "{\"entries\":[{\"bt\":\"\",\"count\":\"4\",\"size\":\"3e8\"}]}");
}

TEST(HeapDumpWriterTest, BreaksDownByStackThenType) {
  // Type names are told apart by address, so contexts of one type must share one array.
  static const char kT1[] = "T1";
  static const char kT2[] = "T2";
  auto state = ProfilingState(100);
  ContextTotalsMap totals;
  totals[Context({"main", "load"}, kT1)] = {1000, 1};
  totals[Context({"main", "parse"}, kT2)] = {500, 1};
  // 10 bytes are below the threshold of 100, so main/tiny gets no entry, but they still count
  // further up: the root and main hold 1000 + 500 + 10 + 200 = 1710, and T2 there is 500 + 10 =
  // 510.
  totals[Context({"main", "tiny"}, kT2)] = {10, 1};
  totals[Context({"main"}, kT1)] = {200, 1};  // ends at the first frame
  HeapDumpWriter writer(state->stack_frames(), state->type_names(), 100);
  std::vector<Entry> entries = Entries(writer.Summarize(totals));
  // Nodes: 0 main, 1 load, 2 parse; types: T1 = 1, T2 = 2 (in order of first use).
  const std::vector<Entry> expected = {
      {1710, -1, -1},  // root
      {1200, -1, 1},   // root by type T1
      {510, -1, 2},    // root by type T2
      {1710, 0, -1},   // main
      {1200, 0, 1},    // main by type T1 (load + the context ending at main)
      {510, 0, 2},     // main by type T2
      {1000, 1, -1},   // main/load
      {1000, 1, 1},    // main/load by type
      {500, 2, -1},    // main/parse
      {500, 2, 2},     // main/parse by type
  };
  // Must stop the test on a mismatch, because the loop below indexes both vectors with the same i.
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].size, expected[i].size);
    EXPECT_EQ(entries[i].stack, expected[i].stack);
    EXPECT_EQ(entries[i].type, expected[i].type);
  }
}

}  // namespace
}  // namespace base
