/*
 * Collects what one process reports about its memory, namely totals, maps, named allocator dumps,
 * heap dumps and ownership edges, and writes it into a traced value. New allocator dumps pass
 * through AddAllocatorDump, which keeps names unique and, at the background level, lets only
 * listed names in. A refused caller gets a shared discard dump that WriteInto never writes, so it
 * can add its numbers without a check. Edges refer to dumps by guid, not by pointer.
 * CountResidentBytes stands apart and asks the system which pages of a range are in memory.
 */
#include "base/trace/process_memory_dump.h"

#include <sys/mman.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <utility>

#include "base/process/logging.h"
#include "base/text/format_string.h"
#include "base/trace/overhead_tally.h"

namespace base {
namespace {

constexpr char kTotalsKey[] = "process_totals";
constexpr char kMapsKey[] = "process_mmaps";
constexpr char kAllocatorsKey[] = "allocators";
constexpr char kHeapsKey[] = "heaps";
constexpr char kGraphKey[] = "allocators_graph";
constexpr char kEdgeSourceKey[] = "source";
constexpr char kEdgeTargetKey[] = "target";
constexpr char kEdgeImportanceKey[] = "importance";
constexpr char kEdgeTypeKey[] = "type";
constexpr char kOwnershipType[] = "ownership";
constexpr char kGlobalPrefix[] = "global/";
constexpr char kSuballocationSeparator[] = "/__";
constexpr char kDiscardName[] = "discarded";
constexpr char kHexPlaceholder[] = "0x?";
static_assert(sizeof(kHexPlaceholder) - 1 == 3);
constexpr char kOverheadNameFormat[] = "tracing/heap_profiler_%s/overhead";

// The allocator names a background dump may hold (after hex normalisation).
constexpr const char* kAllowedDumpNames[] = {
    "malloc",
    "malloc/allocated_objects",
    "malloc/metadata_fragmentation_caches",
    "tracing/recorder/tracing/trace_recorder",
    "global/0x?",
    nullptr,
};

constexpr uint64_t kPageSize = 4096;
// 8 MiB, or 2048 pages, per query, which keeps the page vector of CountResidentBytes at 2048 bytes
// or less.
constexpr uint64_t kResidentChunk = 0x800000;

// Hex without a prefix or padding: 42 becomes "2a".
std::string GuidText(uint64_t guid) { return FormatString("%" PRIx64, guid); }

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// FNV-1a over the bytes of the name. They are read as unsigned char so that bytes above 127 are
// not sign-extended before the xor.
size_t ProcessMemoryDump::NameHash::operator()(const std::string& name) const {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return static_cast<size_t>(hash);
}

ProcessMemoryDump::ProcessMemoryDump(RefPtr<MemoryDumpState> state, MemoryDumpLevel level)
    : dump_state_(std::move(state)), level_(level) {}

ProcessMemoryDump::~ProcessMemoryDump() = default;

MemoryAllocatorDump* ProcessMemoryDump::CreateAllocatorDump(StringSpan name) {
  return AddAllocatorDump(
      std::make_unique<MemoryAllocatorDump>(std::string(name.data(), name.size()), this));
}

MemoryAllocatorDump* ProcessMemoryDump::CreateAllocatorDumpWithGuid(StringSpan name,
                                                                    uint64_t guid) {
  return AddAllocatorDump(
      std::make_unique<MemoryAllocatorDump>(std::string(name.data(), name.size()), this, guid));
}

// Takes ownership of the dump. When the name is already held, the first dump stays and is
// returned, so a caller may get a dump whose guid is not the one it passed.
MemoryAllocatorDump* ProcessMemoryDump::AddAllocatorDump(
    std::unique_ptr<MemoryAllocatorDump> dump) {
  if (level_ == kMemoryDumpBackground && !IsAllowedDumpName(dump->absolute_name())) {
    return GetDiscardDump();
  }
  // The key is a copy of its own, because the dump that holds the name is moved away in the next
  // call.
  std::string name = dump->absolute_name();
  auto [entry, inserted] = allocator_dumps_.emplace(std::move(name), std::move(dump));
  return entry->second.get();
}

// A missing name gives the discard dump if one was made before, otherwise null, so a result that
// is not null does not prove that the name exists.
MemoryAllocatorDump* ProcessMemoryDump::GetAllocatorDump(StringSpan name) const {
  auto found = allocator_dumps_.find(std::string(name.data(), name.size()));
  if (found != allocator_dumps_.end()) return found->second.get();
  return discard_dump_.get();
}

// Made on first use and then shared by all refused callers; what they add to it mixes and is not
// written out.
MemoryAllocatorDump* ProcessMemoryDump::GetDiscardDump() {
  if (!discard_dump_) discard_dump_ = std::make_unique<MemoryAllocatorDump>(kDiscardName, this);
  return discard_dump_.get();
}

MemoryAllocatorDump* ProcessMemoryDump::CreateSharedGlobalDump(uint64_t guid) {
  if (level_ == kMemoryDumpBackground) return GetDiscardDump();
  std::string name = kGlobalPrefix + GuidText(guid);
  auto found = allocator_dumps_.find(name);
  if (found != allocator_dumps_.end()) {
    // A dump already there loses its weak flag, since this call asks for it as a strong one.
    found->second->clear_flags(MemoryAllocatorDump::kWeakFlag);
    return found->second.get();
  }
  return CreateAllocatorDumpWithGuid(name, guid);
}

MemoryAllocatorDump* ProcessMemoryDump::GetSharedGlobalDump(uint64_t guid) const {
  return GetAllocatorDump(kGlobalPrefix + GuidText(guid));
}

void ProcessMemoryDump::AddOwnershipEdge(uint64_t source, uint64_t target, int32_t importance) {
  edges_.push_back(OwnershipEdge{source, target, kOwnershipType, importance});
}

// Adds a child under the target and an edge from the source to that child. Source 42 and target
// "malloc" give the child "malloc/__2a". At the background level neither is added.
void ProcessMemoryDump::AddSuballocation(uint64_t source, StringSpan target_name) {
  if (level_ == kMemoryDumpBackground) return;
  std::string name(target_name.data(), target_name.size());
  name += kSuballocationSeparator;
  name += GuidText(source);
  MemoryAllocatorDump* target = CreateAllocatorDump(name);
  AddOwnershipEdge(source, target->guid());
}

void ProcessMemoryDump::DumpHeapUsage(const ContextTotalsMap& totals, const OverheadTally& overhead,
                                      StringSpan allocator_name) {
  std::string allocator(allocator_name.data(), allocator_name.size());
  // The heap part is left out when there are no totals or no stack frames to describe them with;
  // the overhead below is written in either case.
  if (!totals.empty() && dump_state_ && dump_state_->stack_frames() != nullptr) {
    SetHeapDump(allocator, ExportHeapDump(totals, *dump_state_));
  }
  overhead.WriteToDump(FormatString(kOverheadNameFormat, allocator.c_str()), this);
}

void ProcessMemoryDump::SetHeapDump(StringSpan allocator_name,
                                    std::unique_ptr<TracedValue> heap_dump) {
  // A second heap dump for the same allocator replaces the first.
  heap_dumps_[std::string(allocator_name.data(), allocator_name.size())] = std::move(heap_dump);
}

const TracedValue* ProcessMemoryDump::heap_dump(StringSpan allocator_name) const {
  auto found = heap_dumps_.find(std::string(allocator_name.data(), allocator_name.size()));
  return found == heap_dumps_.end() ? nullptr : found->second.get();
}

void ProcessMemoryDump::SetProcessTotals(const ProcessTotals& totals) {
  totals_ = totals;
  has_totals_ = true;
}

void ProcessMemoryDump::SetMemoryMaps(std::vector<MemoryMapRegion> regions) {
  maps_ = std::move(regions);
  has_maps_ = true;
}

// Keeps the discard dump, so pointers handed out by GetDiscardDump stay valid, while pointers to
// named dumps do not.
void ProcessMemoryDump::Clear() {
  totals_ = ProcessTotals();
  has_totals_ = false;
  maps_.clear();
  has_maps_ = false;
  // Swapping with an empty temporary also gives back the table's memory, which clear() need not
  // do.
  AllocatorDumpMap().swap(allocator_dumps_);
  std::unordered_map<std::string, std::unique_ptr<TracedValue>>().swap(heap_dumps_);
  edges_.clear();
}

// Moves the dumps, edges and heaps over and leaves the other's totals and maps where they are. The
// level of this dump decides what is let in, and on equal names the entry already here wins, for
// heaps as well, unlike in SetHeapDump.
void ProcessMemoryDump::TakeAllDumpsFrom(ProcessMemoryDump* other) {
  for (auto& [name, dump] : other->allocator_dumps_) AddAllocatorDump(std::move(dump));
  // The loop has left null pointers in the other's map, so it is emptied before anything can read
  // them.
  other->allocator_dumps_.clear();
  edges_.insert(edges_.end(), other->edges_.begin(), other->edges_.end());
  other->edges_.clear();
  for (auto& [name, heap] : other->heap_dumps_) heap_dumps_.emplace(name, std::move(heap));
  other->heap_dumps_.clear();
}

void ProcessMemoryDump::WriteInto(TracedValue* value) const {
  if (has_totals_) {
    value->BeginDict(kTotalsKey);
    WriteProcessTotalsAsValue(totals_, value);
    value->EndDict();
  }
  if (has_maps_) {
    value->BeginDict(kMapsKey);
    WriteMemoryMapsAsValue(maps_, value);
    value->EndDict();
  }
  if (!allocator_dumps_.empty()) {
    value->BeginDict(kAllocatorsKey);
    for (const auto& [name, dump] : allocator_dumps_) dump->WriteInto(value);
    value->EndDict();
  }
  if (!heap_dumps_.empty()) {
    value->BeginDict(kHeapsKey);
    for (const auto& [name, heap] : heap_dumps_) value->SetNestedCopyKey(name, *heap);
    value->EndDict();
  }
  // Unlike the sections above, the graph is written even when it has no edges, as an empty list.
  value->BeginList(kGraphKey);
  for (const OwnershipEdge& edge : edges_) {
    value->BeginDictInList();
    value->SetString(kEdgeSourceKey, GuidText(edge.source));
    value->SetString(kEdgeTargetKey, GuidText(edge.target));
    value->SetInt(kEdgeImportanceKey, edge.importance);
    value->SetString(kEdgeTypeKey, edge.type);
    value->EndDict();
  }
  value->EndList();
}

// Replaces each hex number by a fixed mark before the lookup, so one table entry covers all
// addresses: "global/0x1f" becomes "global/0x?" and is allowed. The match is on the whole name, so
// a child of an allowed name needs an entry of its own.
bool IsAllowedDumpName(StringSpan name) {
  std::string normalised;
  normalised.reserve(name.size());
  bool skipping = false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name.data()[i];
    if (skipping && IsHexDigit(c)) continue;
    if (c == '0' && i + 1 < name.size() && name.data()[i + 1] == 'x') {
      normalised += kHexPlaceholder;
      ++i;
      skipping = true;
      continue;
    }
    normalised.push_back(c);
    skipping = false;
  }
  // The null at the end of the table stops the loop, so a new name has to go before it.
  for (const char* const* allowed = kAllowedDumpNames; *allowed != nullptr; ++allowed) {
    if (normalised == *allowed) return true;
  }
  return false;
}

// Counts whole pages, so the result can exceed the size. With a start 16 bytes into a page and a
// size of 4096, the total is 4112 bytes and up to two pages, or 8192 bytes, are counted.
uint64_t CountResidentBytes(const void* start, uint64_t size) {
  // mincore accepts only a page-aligned start, so the range is extended down to the page boundary
  // and the added bytes are counted in the total.
  const uintptr_t base = reinterpret_cast<uintptr_t>(start) & ~(kPageSize - 1);
  const uint64_t extra = reinterpret_cast<uintptr_t>(start) - base;
  const uint64_t total = size + extra;
  std::vector<unsigned char> pages((std::min(total, kResidentChunk) + kPageSize - 1) / kPageSize);
  uint64_t resident = 0;
  for (uint64_t offset = 0; offset < total; offset += kResidentChunk) {
    uint64_t length = std::min(total - offset, kResidentChunk);
    uint64_t count = (length + kPageSize - 1) / kPageSize;
    if (mincore(reinterpret_cast<void*>(base + offset), length, pages.data()) != 0) {
      if (IsSeverityLogged(kLogError)) {
        KILN_LOG(kLogError) << "could not query the resident pages of a memory range";
      }
      // One failed query gives up the whole count, including the chunks already summed, so a
      // result of 0 can also mean failure.
      return 0;
    }
    // Only the lowest bit of each byte tells whether the page is resident; the other bits are
    // masked off.
    for (uint64_t i = 0; i < count; ++i) resident += (pages[i] & 1) ? kPageSize : 0;
  }
  return resident;
}

}  // namespace base
