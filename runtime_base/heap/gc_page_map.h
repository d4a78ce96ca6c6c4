// The process-wide page map of the collected heap: for every 128 KiB chunk of address space that
// a heap page covers, the page's header. It tells whether an address lies on the collected heap,
// and on whose.
//
//   GcPageHeader* page = runtime_base::GcPageMapLookup(address);   // null: not a heap page
//   if (page != nullptr && page->arena->thread_data == data) { ... }
//
// Two levels over the 47-bit user address space: 2^15 top entries, each a lazily mapped leaf of
// 2^15 page pointers. A large-object page registers every chunk it spans. The owning thread
// registers a page when it maps it and unregisters it before unmapping; any thread may look up
// (entries are atomic), but only a page's owner may rely on the page staying mapped.

#ifndef RUNTIME_BASE_HEAP_GC_PAGE_MAP_H_
#define RUNTIME_BASE_HEAP_GC_PAGE_MAP_H_

#include <stdint.h>

#include "runtime_base/heap/gc_object_header.h"

namespace runtime_base {

// Records the page's chunks (its mapping size from the page header).
void GcPageMapRegister(GcPageHeader* page);
// Forgets the page's chunks.
void GcPageMapUnregister(GcPageHeader* page);
// The page whose mapping holds `address`, or null.
GcPageHeader* GcPageMapLookup(const void* address);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_GC_PAGE_MAP_H_
