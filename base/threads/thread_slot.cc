#include "base/threads/thread_slot.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include "base/check/check.h"
#include "base/sync/held_lock.h"
#include "base/threads/internal/thread_slot_registry.h"

namespace base {

namespace internal {

// The calling thread's array: a copy of the key's value, so that reading a slot takes no call.
// Every store to the key goes through StoreThreadArray, which keeps the two equal.
constinit thread_local ThreadSlotCell* t_thread_slot_array = nullptr;

namespace {

constinit ThreadSlotRegistry g_registry;

// The process's one operating-system thread-local key; all ones until created.
constexpr uint32_t kNoKey = ~0u;
constinit std::atomic<uint32_t> g_key{kNoKey};

void StoreThreadArray(pthread_key_t key, ThreadSlotCell* array) {
  pthread_setspecific(key, array);
  t_thread_slot_array = array;
}

// Runs on every thread that ends with an array; the key's value is already null then.
void OnThreadExit(void* array) {
  t_thread_slot_array = nullptr;  // the C library has cleared the key's value before calling
  RunThreadSlotDestructors(static_cast<ThreadSlotCell*>(array), g_registry);
}

pthread_key_t EnsureKey() {
  uint32_t key = g_key.load(std::memory_order_acquire);
  if (key != kNoKey) return key;
  pthread_key_t created;
  KILN_CHECK(pthread_key_create(&created, &OnThreadExit) == 0 && created != kNoKey,
             "no thread-local key for thread slots");
  uint32_t expected = kNoKey;
  if (g_key.compare_exchange_strong(expected, created, std::memory_order_acq_rel)) {
    return created;
  }
  pthread_key_delete(created);
  return expected;
}

constinit pthread_t g_main_thread{};
constinit std::atomic<bool> g_main_teardown_registered{false};

void TearDownMainThreadAtExit() {
  if (!pthread_equal(pthread_self(), g_main_thread)) return;
  ThreadSlotCell* array = CurrentThreadSlotArray();
  if (array != nullptr) RunThreadSlotDestructors(array, g_registry);
}

}  // namespace

ThreadSlotRegistry& ThreadSlotRegistry::Get() { return g_registry; }

bool ThreadSlotRegistry::AllocateIndex(ThreadSlot::Destructor destructor, int32_t* index,
                                       uint32_t* version) {
  HeldLock held(&lock_);
  for (int i = 0; i < kThreadSlotCount; ++i) {
    int candidate = (last_allocated_ + i + 1) % kThreadSlotCount;
    Entry& entry = entries_[candidate];
    if (entry.in_use) continue;
    last_allocated_ = static_cast<uint8_t>(candidate);
    entry.in_use = 1;
    entry.destructor = destructor;
    *index = candidate;
    *version = entry.version;
    return true;
  }
  return false;
}

void ThreadSlotRegistry::FreeIndex(int32_t index) {
  KILN_CHECK(index >= 0 && index < kThreadSlotCount, "freeing a thread slot that has no index");
  HeldLock held(&lock_);
  Entry& entry = entries_[index];
  entry.in_use = 0;
  entry.destructor = nullptr;
  ++entry.version;
}

void ThreadSlotRegistry::CopyEntries(Entry (&entries)[kThreadSlotCount]) {
  HeldLock held(&lock_);
  memcpy(entries, entries_, sizeof(entries_));
}

ThreadSlotCell* CurrentThreadSlotArray() { return t_thread_slot_array; }

ThreadSlotCell* CreateThreadSlotArray() {
  pthread_key_t key = EnsureKey();
  KILN_CHECK(pthread_getspecific(key) == nullptr, "the thread already has a thread-slot array");
  // Slot accesses made while the heap array is being allocated (allocator hooks) find this empty
  // array; what they store is carried over.
  ThreadSlotArray on_stack = {};
  StoreThreadArray(key, on_stack);
  auto* array = static_cast<ThreadSlotCell*>(malloc(sizeof(ThreadSlotArray)));
  KILN_CHECK(array != nullptr, "out of memory for a thread-slot array");
  memcpy(array, on_stack, sizeof(ThreadSlotArray));
  StoreThreadArray(key, array);
  return array;
}

void RunThreadSlotDestructors(ThreadSlotCell* array, ThreadSlotRegistry& registry) {
  pthread_key_t key = EnsureKey();
  // Destructors may store new values: they go into this copy, which the passes below visit.
  ThreadSlotArray cells;
  memcpy(cells, array, sizeof(ThreadSlotArray));
  StoreThreadArray(key, cells);
  free(array);

  // The destructors run outside the registry lock, against a copy of its entries.
  ThreadSlotRegistry::Entry entries[kThreadSlotCount];
  registry.CopyEntries(entries);

  for (int pass = 0; pass < kThreadSlotCount; ++pass) {
    bool ran_any = false;
    for (int index = 0; index < kThreadSlotCount; ++index) {
      ThreadSlotCell& cell = cells[index];
      const ThreadSlotRegistry::Entry& entry = entries[index];
      if (cell.value == nullptr || !entry.in_use || entry.version != cell.version ||
          entry.destructor == nullptr) {
        continue;
      }
      void* value = cell.value;
      cell.value = nullptr;
      entry.destructor(value);
      ran_any = true;
    }
    if (!ran_any) break;
  }
  StoreThreadArray(key, nullptr);
}

}  // namespace internal

void ThreadSlot::Allocate(Destructor destructor) {
  if (internal::CurrentThreadSlotArray() == nullptr) internal::CreateThreadSlotArray();
  index_.store(-1, std::memory_order_relaxed);
  version_.store(0, std::memory_order_relaxed);
  int32_t index = -1;
  uint32_t version = 0;
  bool found = internal::ThreadSlotRegistry::Get().AllocateIndex(destructor, &index, &version);
  KILN_CHECK(found && index < internal::kThreadSlotCount, "more than 256 thread slots");
  index_.store(index, std::memory_order_relaxed);
  version_.store(version, std::memory_order_relaxed);
  initialized_.store(1, std::memory_order_release);
}

void ThreadSlot::Free() {
  internal::ThreadSlotRegistry::Get().FreeIndex(index());
  index_.store(-1, std::memory_order_relaxed);
  initialized_.store(0, std::memory_order_release);
}

void ThreadSlot::Set(void* value) {
  int32_t index = index_.load(std::memory_order_relaxed);
  KILN_CHECK(index >= 0, "storing into a thread slot that is not allocated");
  internal::ThreadSlotCell* array = internal::CurrentThreadSlotArray();
  if (array == nullptr) array = internal::CreateThreadSlotArray();
  array[index] = {value, version_.load(std::memory_order_relaxed)};
}

void RegisterMainThreadSlotTeardownAtExit() {
  if (internal::g_main_teardown_registered.exchange(true)) return;
  internal::g_main_thread = pthread_self();
  atexit(&internal::TearDownMainThreadAtExit);
}

}  // namespace base
