/*
 * Maps two fixed tables, one of live allocations and one of shared backtraces, and ties them by
 * index: an allocation cell stores the number of its backtrace cell, which counts the allocations
 * using it. Recording looks up or adds the backtrace first, then the allocation; forgetting gives
 * the reference back and frees the backtrace cell at zero. Both tables run the same chaining, free
 * list and high-water mark, with the cell type supplying key, bucket and equality. Reading copies
 * the two cells back into one value, by address or by walking cell indexes.
 */
#include "base/trace/allocation_register.h"

#include <sys/mman.h>

#include <cstring>
#include <limits>

#include "base/check/check.h"
#include "base/trace/overhead_tally.h"

namespace base {
namespace {

constexpr size_t kPageSize = 4096;
constexpr char kRegisterTypeName[] = "heap_profile_allocation_register";
constexpr char kSentinelFrame[] = "[out of heap profiler memory]";

// Works because the page size is a power of two: 1 and 4096 both give 4096, 4097 gives 8192.
size_t RoundUpToPage(size_t size) { return (size + kPageSize - 1) & ~(kPageSize - 1); }

// `size` bytes of zeroed read-write memory followed by an inaccessible guard page.
void* AllocateGuardedVirtualMemory(size_t size) {
  size_t rounded = RoundUpToPage(size);
  void* reserved = mmap(nullptr, rounded + kPageSize, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  KILN_CHECK(reserved != MAP_FAILED, "cannot reserve heap profiler memory");
  KILN_CHECK(mprotect(reserved, rounded, PROT_READ | PROT_WRITE) == 0,
             "cannot commit heap profiler memory");
  return reserved;
}

void FreeGuardedVirtualMemory(void* address, size_t size) {
  munmap(address, RoundUpToPage(size) + kPageSize);
}

// Adds up at most the first ten and last ten frames: with 25 frames the middle five are skipped,
// with 12 the tail is two and none counts twice. The sum ignores order, so {1, 2} and {2, 1} share
// a bucket and SameBacktrace has to tell them apart.
uint64_t HashBacktrace(const AllocationRegister::Backtrace& backtrace) {
  const uint64_t count = backtrace.frame_count;
  const uint64_t head = count < 10 ? count : 10;
  const uint64_t tail = count - head < 10 ? count - head : 10;
  uint64_t sum = 0;
  for (uint64_t i = 0; i < head; ++i) sum += backtrace.frames[i].value;
  for (uint64_t i = count - tail; i < count; ++i) sum += backtrace.frames[i].value;
  return ((count + sum) * 131101) >> 14;
}

bool SameBacktrace(const AllocationRegister::Backtrace& a, const AllocationRegister::Backtrace& b) {
  if (a.frame_count != b.frame_count) return false;
  for (uint64_t i = 0; i < a.frame_count; ++i) {
    if (a.frames[i].value != b.frames[i].value) return false;
  }
  return true;
}

}  // namespace

struct AllocationRegister::AllocationCell {
  const void* address;
  uint64_t size;
  const char* type_name;
  int64_t backtrace_index;
  AllocationCell* next;
  AllocationCell** link;  // null: the cell is free

  using Key = const void*;
  Key key() const { return address; }
  void set_key(Key key) { address = key; }
  // The masks here and in BacktraceCell are the bucket counts less one and have to change with
  // them. Address 0x10 gives 16 * 131101 >> 15 = 64.
  static size_t Bucket(Key key) {
    return static_cast<size_t>(((reinterpret_cast<uintptr_t>(key) * uint64_t{131101}) >> 15) &
                               0x7FFFF);
  }
  static bool Same(Key a, Key b) { return a == b; }
};

// The cell layouts the capacities are sized for.
static_assert(sizeof(StackFrame) == 16);

struct AllocationRegister::BacktraceCell {
  Backtrace backtrace;
  // How many allocation cells name this cell; it is freed when the last one goes.
  int64_t references;
  BacktraceCell* next;
  BacktraceCell** link;

  using Key = const Backtrace&;
  const Backtrace& key() const { return backtrace; }
  void set_key(Key key) { backtrace = key; }
  static size_t Bucket(Key key) { return static_cast<size_t>(HashBacktrace(key) & 0xFFFF); }
  static bool Same(Key a, Key b) { return SameBacktrace(a, b); }
};

template <typename Cell>
struct AllocationRegister::Table {
  // No constructor runs for the cells or buckets: the zeroed mapping itself makes every bucket an
  // empty chain.
  Table(int64_t capacity, size_t bucket_count)
      : capacity(capacity),
        cells(static_cast<Cell*>(AllocateGuardedVirtualMemory(sizeof(Cell) * capacity))),
        buckets(static_cast<Cell**>(AllocateGuardedVirtualMemory(sizeof(Cell*) * bucket_count))),
        bucket_count(bucket_count) {}
  ~Table() {
    FreeGuardedVirtualMemory(cells, sizeof(Cell) * capacity);
    FreeGuardedVirtualMemory(buckets, sizeof(Cell*) * bucket_count);
  }

  // The cell of `key`, and the link that points at it (or at null where it would go).
  Cell* Find(typename Cell::Key key, Cell*** link_out) const {
    // Walks by the address of each pointer rather than by cell, which gives Insert the place to
    // write when the key is absent.
    Cell** link = &buckets[Cell::Bucket(key)];
    while (*link != nullptr && !Cell::Same((*link)->key(), key)) link = &(*link)->next;
    if (link_out) *link_out = link;
    return *link;
  }

  // (index, inserted); index -1 when the table is full.
  std::pair<int64_t, bool> Insert(typename Cell::Key key) {
    Cell** link = nullptr;
    // A known key is found before space is looked for, so it succeeds even in a full table.
    if (Cell* found = Find(key, &link)) return {found - cells, false};
    Cell* cell = nullptr;
    // Freed cells go first, which keeps next_unused, and with it the touched part of the mapping,
    // from growing while any are left.
    if (free_list != nullptr) {
      cell = free_list;
      free_list = cell->next;
    } else if (next_unused < capacity) {
      cell = &cells[next_unused++];
    } else {
      if (overflow != std::numeric_limits<int64_t>::max()) ++overflow;
      return {-1, false};
    }
    cell->set_key(key);
    cell->next = nullptr;
    // Remembering which pointer leads here lets Remove unlink without the key or a walk.
    cell->link = link;
    *link = cell;
    return {cell - cells, true};
  }

  void Remove(Cell* cell) {
    *cell->link = cell->next;
    // The follower is now reached through the removed cell's former link; a stale one would make
    // its own removal write into a free cell.
    if (cell->next != nullptr) cell->next->link = cell->link;
    // Null marks the cell free for iteration and counting; next is then reused to chain the free
    // list.
    cell->link = nullptr;
    cell->next = free_list;
    free_list = cell;
  }

  int64_t capacity;
  int64_t overflow = 0;
  Cell* cells;
  Cell** buckets;
  size_t bucket_count;
  Cell* free_list = nullptr;
  int64_t next_unused = 0;
};

AllocationRegister::AllocationRegister()
    : allocations_(new Table<AllocationCell>(kAllocationCapacity, kAllocationBuckets)),
      backtraces_(new Table<BacktraceCell>(kBacktraceCapacity, kBacktraceBuckets)) {
  static_assert(sizeof(AllocationCell) == 48);
  static_assert(sizeof(BacktraceCell) == 800);
  // Cell 0: the sentinel for allocations whose backtrace finds no cell; never released.
  Backtrace sentinel{};
  sentinel.frames[0] = StackFrame::FromThreadName(kSentinelFrame);
  sentinel.frame_count = 1;
  // The first insertion into an empty table takes cell 0, which is what lets index 0 stand for the
  // sentinel.
  std::pair<int64_t, bool> inserted = backtraces_->Insert(sentinel);
  KILN_CHECK(inserted.first == 0, "heap profiler sentinel not first");
  backtraces_->cells[0].references = std::numeric_limits<int64_t>::max();
}

AllocationRegister::~AllocationRegister() {
  delete allocations_;
  delete backtraces_;
}

int64_t AllocationRegister::InsertBacktrace(const Backtrace& backtrace) {
  std::pair<int64_t, bool> result = backtraces_->Insert(backtrace);
  // The sentinel (a full table, or frames equal to its own) keeps its count.
  if (result.first <= 0) return 0;
  BacktraceCell& cell = backtraces_->cells[result.first];
  if (result.second) cell.references = 0;
  ++cell.references;
  return result.first;
}

void AllocationRegister::ReleaseBacktrace(int64_t index) {
  if (index == 0) return;
  BacktraceCell& cell = backtraces_->cells[index];
  // The count before the decrement is compared, so 1 means the last user is leaving.
  if (cell.references-- == 1) backtraces_->Remove(&cell);
}

bool AllocationRegister::Insert(const void* address, uint64_t size,
                                const AllocationContext& context) {
  if (size == 0) return false;
  // Frames past frame_count stay unset; hashing, comparison and copying out stop at the count.
  Backtrace backtrace;
  backtrace.frame_count =
      context.frame_count < kMaxAllocationFrames ? context.frame_count : kMaxAllocationFrames;
  std::memcpy(backtrace.frames, context.frames, sizeof(StackFrame) * backtrace.frame_count);
  int64_t backtrace_index = InsertBacktrace(backtrace);

  std::pair<int64_t, bool> result = allocations_->Insert(address);
  if (result.first < 0) {
    // Note: the backtrace reference taken above is given back, so that dropped allocations do
    // not pin backtrace cells.
    ReleaseBacktrace(backtrace_index);
    return false;
  }
  AllocationCell& cell = allocations_->cells[result.first];
  // The address was already recorded. Its old reference goes only after the new one was taken, so
  // re-recording with the same frames never frees the shared cell in between.
  if (!result.second) ReleaseBacktrace(cell.backtrace_index);
  cell.size = size;
  // Only the pointer is stored, so the name must outlive the record.
  cell.type_name = context.type_name;
  cell.backtrace_index = backtrace_index;
  return true;
}

void AllocationRegister::Remove(const void* address) {
  AllocationCell* cell = allocations_->Find(address, nullptr);
  if (cell == nullptr) return;
  ReleaseBacktrace(cell->backtrace_index);
  allocations_->Remove(cell);
}

bool AllocationRegister::Get(const void* address, Allocation* out) const {
  AllocationCell* cell = allocations_->Find(address, nullptr);
  if (cell == nullptr) return false;
  *out = *Iterator(this, cell - allocations_->cells);
  return true;
}

AllocationRegister::Allocation AllocationRegister::Iterator::operator*() const {
  // The index must be that of a used cell; end() holds -1 and can't be dereferenced.
  const AllocationCell& cell = owner_->allocations_->cells[index_];
  const Backtrace& backtrace = owner_->backtraces_->cells[cell.backtrace_index].backtrace;
  Allocation allocation;
  allocation.address = cell.address;
  allocation.size = cell.size;
  allocation.context.frame_count = backtrace.frame_count;
  std::memcpy(allocation.context.frames, backtrace.frames,
              sizeof(StackFrame) * backtrace.frame_count);
  allocation.context.type_name = cell.type_name;
  return allocation;
}

AllocationRegister::Iterator& AllocationRegister::Iterator::operator++() {
  // Incrementing end() would start again at cell 0.
  index_ = owner_->NextUsedAllocation(index_ + 1);
  return *this;
}

int64_t AllocationRegister::NextUsedAllocation(int64_t from) const {
  for (int64_t i = from; i < allocations_->next_unused; ++i) {
    if (allocations_->cells[i].link != nullptr) return i;
  }
  return -1;
}

AllocationRegister::Iterator AllocationRegister::begin() const {
  return Iterator(this, NextUsedAllocation(0));
}

void AllocationRegister::EstimateTraceMemoryOverhead(OverheadTally* tally) const {
  // Counts cells up to the high-water mark, in whole pages, and the bucket arrays in full;
  // removals don't lower it.
  uint64_t resident = RoundUpToPage(allocations_->next_unused * sizeof(AllocationCell)) +
                      RoundUpToPage(backtraces_->next_unused * sizeof(BacktraceCell)) +
                      kAllocationBuckets * sizeof(void*) + kBacktraceBuckets * sizeof(void*) +
                      sizeof(*this);
  tally->Add(kRegisterTypeName, 1, sizeof(*this), resident);
}

int64_t AllocationRegister::allocation_overflow() const { return allocations_->overflow; }

int64_t AllocationRegister::backtrace_overflow() const { return backtraces_->overflow; }

int64_t AllocationRegister::UsedBacktraceCount() const {
  int64_t used = 0;
  for (int64_t i = 0; i < backtraces_->next_unused; ++i) {
    if (backtraces_->cells[i].link != nullptr) ++used;
  }
  return used;
}

}  // namespace base
