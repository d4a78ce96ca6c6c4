// Allocation on the calling thread's collected heap: the per-thread heap data, the lazily
// registered type index of each collected type, and the typed allocation family.
//
//   class Node { public: void Trace(runtime_base::GcTracer*) const; ... };
//   Node* node = engine::MakeGarbageCollected<Node>(args...);        // GcAllocate + construct
//   void* text = engine::GcAllocateWithSize<TextData>(bytes, false); // size-class arena
//   void* backing = engine::GcAllocateVectorBacking<Element>(bytes); // vector arenas
//
// Every block has an 8-byte GcObjectHeader in front of it and starts zeroed; the caller's
// constructor initialises the payload. Fixed-size types go to the arena of their size class,
// sized types to arena 0 when they ask for eager sweeping and otherwise by payload (below 32, 64,
// 128, and the rest), vector backings to the vector arena PickVectorArena chooses. The allocation
// hook, when set, sees every allocation but vector backings. A type's GcTypeInfo holds its
// destructor (when it has one) as its finalize operation and its Trace (when it has one) as its
// trace operation. Objects belong to the thread that allocated them.

#ifndef ENGINE_HEAP_GC_ALLOCATION_H_
#define ENGINE_HEAP_GC_ALLOCATION_H_

#include <stdint.h>

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "base/check/check.h"
#include "engine/heap/per_thread_value.h"
#include "runtime_base/heap/gc_arena.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/heap/gc_type_info.h"

namespace engine {

using runtime_base::GcArena;
using runtime_base::GcObjectHeader;
using runtime_base::GcThreadData;
using runtime_base::GcTracer;
using runtime_base::GcTypeInfo;

// The heap's per-thread cell: the thread's heap data, detached (its pages returned) when a thread
// other than the main thread ends.
struct GcThreadDataCell {
  GcThreadData* data = nullptr;
  ~GcThreadDataCell() { runtime_base::DetachGcThreadData(data); }
};

inline constinit ThreadSpecificValue<GcThreadDataCell> g_gc_thread_data_value;

// The calling thread's heap data, attached on first use.
[[gnu::always_inline]] inline GcThreadData* CurrentGcThreadData() {
  GcThreadDataCell* cell = g_gc_thread_data_value.Get();
  if (cell->data == nullptr) [[unlikely]]
    cell->data = runtime_base::AttachGcThreadDataForCurrentThread();
  return cell->data;
}

namespace internal {

template <typename T>
concept HasTrace = requires(const T& object, GcTracer* tracer) {
  object.Trace(tracer);
};

template <typename T>
void TraceObject(GcTracer* tracer, void* object) {
  static_cast<const T*>(object)->Trace(tracer);
}

template <typename T>
void FinalizeObject(void* object) {
  static_cast<T*>(object)->~T();
}

template <typename T>
constexpr GcTypeInfo MakeTypeInfo() {
  GcTypeInfo info{nullptr, nullptr, __PRETTY_FUNCTION__};
  if constexpr (HasTrace<T>) info.trace = &TraceObject<T>;
  if constexpr (!std::is_trivially_destructible_v<T>) info.finalize = &FinalizeObject<T>;
  return info;
}

}  // namespace internal

// The process-wide index slot and constant record of a collected type. A type may specialise
// GcTypeTraits to give its own record (vector backings do).
template <typename T>
struct GcTypeTraits {
  static constexpr GcTypeInfo kInfo = internal::MakeTypeInfo<T>();
};

template <typename T>
struct GcTypeIndexSlot {
  static inline constinit std::atomic<uint64_t> slot{0};
};

// The type's index, registered on first use.
template <typename T>
[[gnu::always_inline]] inline uint32_t GcTypeIndexOf() {
  uint64_t index = GcTypeIndexSlot<T>::slot.load(std::memory_order_acquire);
  if (index == 0) [[unlikely]]
    index = runtime_base::RegisterGcTypeInfo(&GcTypeTraits<T>::kInfo, &GcTypeIndexSlot<T>::slot);
  return static_cast<uint32_t>(index);
}

// The arena of an ordinary payload of `size` bytes (or the eager-sweep arena).
constexpr int32_t GcArenaForPayload(uint64_t size, bool eager_sweep = false) {
  if (eager_sweep) return runtime_base::kGcEagerSweepArena;
  if (size < 32) return runtime_base::kGcNormalArena1;
  if (size < 64) return runtime_base::kGcNormalArena2;
  if (size < 128) return runtime_base::kGcNormalArena3;
  return runtime_base::kGcNormalArena4;
}

[[gnu::always_inline]] inline void CallGcAllocationHook(void* payload, uint64_t size,
                                                        const char* type_name) {
  runtime_base::GcAllocationHook hook =
      runtime_base::g_gc_allocation_hook.load(std::memory_order_relaxed);
  if (hook != nullptr) hook(payload, size, type_name);
}

// Memory for one T on the arena of its size class.
// Optimization: the fast paths of the typed allocations below are inlined into their callers
// (the thread-data lookup, the index test, the bump and the header); registration, attaching a
// thread and the refill path are calls.
template <typename T>
[[gnu::always_inline]] inline void* GcAllocate() {
  static_assert(alignof(T) <= 8, "collected objects are 8-byte aligned");
  GcThreadData* data = CurrentGcThreadData();
  GcArena* arena = data->arenas[GcArenaForPayload(sizeof(T))];
  uint32_t index = GcTypeIndexOf<T>();
  constexpr uint64_t kSize = ((sizeof(T) + 7) & ~uint64_t{7}) + sizeof(GcObjectHeader);
  void* payload = arena->BumpAllocate(kSize, index);
  CallGcAllocationHook(payload, sizeof(T), nullptr);
  return payload;
}

// Memory for a T with `payload_size` bytes (a header, then variable data).
template <typename T>
[[gnu::always_inline]] inline void* GcAllocateWithSize(uint64_t payload_size, bool eager_sweep) {
  GcThreadData* data = CurrentGcThreadData();
  GcArena* arena = data->arenas[GcArenaForPayload(payload_size, eager_sweep)];
  uint32_t index = GcTypeIndexOf<T>();
  void* payload = arena->BumpAllocate(runtime_base::GcBlockSizeForPayload(payload_size), index);
  CallGcAllocationHook(payload, payload_size, nullptr);
  return payload;
}

// Memory for a T on a given arena, handing `type_name` to the hook.
template <typename T>
void* GcAllocateOnArena(uint64_t payload_size, int32_t arena_index, const char* type_name) {
  return CurrentGcThreadData()->AllocateOnArena(payload_size, arena_index, GcTypeIndexOf<T>(),
                                                type_name);
}

// Untyped memory on the process-wide arena; main thread only, after the heap was set up.
inline void* GcAllocateVariableSize(uint64_t payload_size) {
  GcArena* arena = runtime_base::g_variable_size_arena;
  KILN_CHECK(arena != nullptr && runtime_base::IsMainThread(),
             "variable-size blocks are made on the engine's main thread");
  void* payload = arena->BumpAllocate(runtime_base::GcBlockSizeForPayload(payload_size), 0);
  CallGcAllocationHook(payload, payload_size, nullptr);
  return payload;
}

// A vector backing of type Backing with `payload_size` bytes, from the vector arena chosen for
// the type; no hook.
template <typename Backing>
[[gnu::always_inline]] inline void* GcAllocateVectorBacking(uint64_t payload_size) {
  GcThreadData* data = CurrentGcThreadData();
  uint32_t index = GcTypeIndexOf<Backing>();
  GcArena* arena = data->PickVectorArena(index);
  return arena->BumpAllocate(runtime_base::GcBlockSizeForPayload(payload_size), index);
}

// A backing on a fixed arena (inline-capacity vectors, hash tables); no hook.
template <typename Backing>
void* GcAllocateBackingOnArena(uint64_t payload_size, int32_t arena_index) {
  GcThreadData* data = CurrentGcThreadData();
  uint32_t index = GcTypeIndexOf<Backing>();
  return data->arenas[arena_index]->BumpAllocate(runtime_base::GcBlockSizeForPayload(payload_size),
                                                 index);
}

// Backing requests of this many bytes (2^64 - 8) or more cannot be given a header.
inline constexpr uint64_t kGcLargestBackingRequest = UINT64_MAX - 7;

// A hash-table bucket array of type Backing with `bytes` bytes (zeroed, 8-aligned, behind its
// header) on the hash-table arena; the type registers on first use. Requests of 2^64 - 8 bytes or
// more are a fatal stop.
template <typename Backing>
void* AllocateHashBacking(uint64_t bytes) {
  KILN_CHECK(bytes < kGcLargestBackingRequest, "a collected backing of this size cannot be made");
  return GcAllocateBackingOnArena<Backing>(bytes, runtime_base::kGcHashTableArena);
}

// A vector backing of type Backing with `bytes` bytes (zeroed, 8-aligned, behind its header) on
// the arena of its size (below 32, 64 and 128 bytes, and the rest), or on the eager-sweep arena
// when `eager` is set; the type registers on first use. Requests of 2^64 - 8 bytes or more are a
// fatal stop.
template <typename Backing>
void* AllocateVectorBacking(uint64_t bytes, bool eager) {
  KILN_CHECK(bytes < kGcLargestBackingRequest, "a collected backing of this size cannot be made");
  return GcAllocateBackingOnArena<Backing>(bytes, GcArenaForPayload(bytes, eager));
}

// Allocates and constructs a T.
template <typename T, typename... Arguments>
[[gnu::always_inline]] inline T* MakeGarbageCollected(Arguments&&... arguments) {
  // Marking finds only types that trace or declare themselves leaves: any other object would be
  // swept by the first collection whatever pointed at it.
  static_assert(
      internal::HasTrace<T> || requires { typename T::GcLeafTag; },
      "a collected type has a Trace operation or declares GcLeafTag");
  return new (GcAllocate<T>()) T(std::forward<Arguments>(arguments)...);
}

}  // namespace engine

#endif  // ENGINE_HEAP_GC_ALLOCATION_H_
