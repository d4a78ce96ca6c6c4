// The registry of collected types: each type that is allocated on the collected heap gets a
// 14-bit GcTypeInfoIndex naming its constant GcTypeInfo (trace and finalize operations).
//
//   constinit std::atomic<uint64_t> g_node_index{0};          // one slot per type, 0 = none yet
//   uint32_t index = runtime_base::RegisterGcTypeInfo(&kNodeInfo, &g_node_index);
//   const GcTypeInfo* info = runtime_base::GcTypeInfoAt(index);
//
// Registration is done by the first allocation of a type, on whichever thread that is; two
// threads registering one type at once get the same index (the registry re-reads the slot under
// its lock). Indices start at 1; 0 marks untyped blocks. More than 16,383 types is a fatal trap.

#ifndef RUNTIME_BASE_HEAP_GC_TYPE_INFO_H_
#define RUNTIME_BASE_HEAP_GC_TYPE_INFO_H_

#include <stdint.h>

#include <atomic>

namespace runtime_base {

struct GcTracer;

struct GcTypeInfo {
  // Visits the object's references; null for types without any.
  void (*trace)(GcTracer* tracer, void* object);
  // Destroys the object before its memory is reused; null when there is nothing to release.
  void (*finalize)(void* object);
  const char* name;
};

inline constexpr uint32_t kGcMaxTypeIndex = (1u << 14) - 1;

// Assigns `info` an index unless `*index_slot` already holds one, stores it in the slot (release
// order) and returns it.
uint32_t RegisterGcTypeInfo(const GcTypeInfo* info, std::atomic<uint64_t>* index_slot);

// The record of a registered index; null for 0 or an index not handed out.
const GcTypeInfo* GcTypeInfoAt(uint32_t index);

// The number of registered types.
uint32_t GcRegisteredTypeCount();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_GC_TYPE_INFO_H_
