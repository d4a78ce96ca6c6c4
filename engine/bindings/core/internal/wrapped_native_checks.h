// Checks of native-object pointers read from wrappers, before the engine heap touches them.

#ifndef ENGINE_BINDINGS_CORE_INTERNAL_WRAPPED_NATIVE_CHECKS_H_
#define ENGINE_BINDINGS_CORE_INTERNAL_WRAPPED_NATIVE_CHECKS_H_

#include <stdint.h>

#include "runtime_base/heap/gc_arena.h"
#include "runtime_base/heap/gc_object_header.h"
#include "runtime_base/heap/gc_page_map.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace internal {

// True when `object` is the payload of an allocated block on `data`'s pages (found through the
// page map; the block's header carries the run's integrity tag and is not free).
inline bool IsHeapObjectOf(const void* object, const runtime_base::GcThreadData* data) {
  if (object == nullptr || (reinterpret_cast<uintptr_t>(object) & 7) != 0) return false;
  runtime_base::GcPageHeader* page = runtime_base::GcPageMapLookup(object);
  if (page == nullptr || page->arena == nullptr || page->arena->thread_data != data) return false;
  auto* header = runtime_base::GcObjectHeader::FromPayload(object);
  if (reinterpret_cast<uintptr_t>(header) <
      reinterpret_cast<uintptr_t>(page) + runtime_base::kGcPageHeaderSize) {
    return false;
  }
  return header->integrity_tag == runtime_base::GcIntegrityTag() && !header->IsFreeBlock();
}

// Natives that are not on this heap are never collected by it: they count as alive.
inline bool IsAliveNative(const void* object, const runtime_base::GcThreadData* data) {
  return !IsHeapObjectOf(object, data) ||
         runtime_base::GcObjectHeader::FromPayload(object)->IsMarked();
}

}  // namespace internal
}  // namespace engine

#endif  // ENGINE_BINDINGS_CORE_INTERNAL_WRAPPED_NATIVE_CHECKS_H_
