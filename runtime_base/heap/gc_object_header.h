// GcObjectHeader: the 8 bytes in front of every object on the collected heap, and the geometry
// of the pages that hold objects.
//
//   GcObjectHeader* header = runtime_base::GcObjectHeader::FromPayload(object);
//   uint32_t type = header->TypeIndex();
//   uint64_t bytes = runtime_base::GcAllocatedSize(header);   // large objects included
//
// Header word: bit 0 mark (0 at allocation); bit 1 set exactly when the type index is 0; bit 2
// marks a free block (a filler, or a block freed promptly), clear at allocation; bits 3..16 the
// size in bytes including the header, a multiple of 8, 0 for a large object; bit 17 the
// wrapper-mark bit of the script engine's wrapper tracing, clear at allocation; bits 18..31 the
// GcTypeInfoIndex. The integrity tag is the same for every object of a run, derived from the
// program's load address; the collector checks it. Normal pages and large-object pages are 128
// KiB-aligned: clearing the low 17 bits of a header's address finds its page header. Headers belong
// to the thread that owns the object's heap.

#ifndef RUNTIME_BASE_HEAP_GC_OBJECT_HEADER_H_
#define RUNTIME_BASE_HEAP_GC_OBJECT_HEADER_H_

#include <stdint.h>

namespace runtime_base {

struct GcArena;

inline constexpr uint32_t kGcMarkBit = 1u << 0;
inline constexpr uint32_t kGcNoTypeBit = 1u << 1;
inline constexpr uint32_t kGcFreeBlockBit = 1u << 2;
inline constexpr uint32_t kGcSizeMask = 0x1FFF8;
inline constexpr uint32_t kGcTraceFlagBit = 1u << 17;
inline constexpr int kGcTypeIndexShift = 18;
inline constexpr uint64_t kGcLargestHeaderSize = 0x1FFF8;

inline constexpr uintptr_t kGcPageSize = uintptr_t{1} << 17;  // 128 KiB
inline constexpr uintptr_t kGcPageMask = kGcPageSize - 1;
inline constexpr uintptr_t kGcPageHeaderSize = 64;
inline constexpr uint64_t kGcPagePayloadSize = kGcPageSize - kGcPageHeaderSize;
// Blocks above this size (header included) get a large-object page of their own.
inline constexpr uint64_t kGcLargeObjectThreshold = 65536;
// The largest block the heap maps; larger requests end the process as exhaustion.
inline constexpr uint64_t kGcLargestObjectSize = uint64_t{1} << 40;

namespace internal {
extern const char g_gc_integrity_anchor;
}  // namespace internal

// The 16-bit integrity tag of this run (never 0).
inline uint32_t GcIntegrityTag() {
  uintptr_t anchor = reinterpret_cast<uintptr_t>(&internal::g_gc_integrity_anchor);
  uint32_t tag = static_cast<uint32_t>((anchor >> 12) ^ (anchor >> 28)) & 0xFFFF;
  return tag == 0 ? 1 : tag;
}

struct GcObjectHeader {
  uint32_t integrity_tag;
  uint32_t word;

  static GcObjectHeader* FromPayload(const void* payload) {
    return reinterpret_cast<GcObjectHeader*>(const_cast<char*>(static_cast<const char*>(payload)) -
                                             sizeof(GcObjectHeader));
  }
  void* Payload() { return this + 1; }

  static uint32_t MakeWord(uint64_t size, uint32_t type_index) {
    return (type_index << kGcTypeIndexShift) | static_cast<uint32_t>(size) |
           (type_index == 0 ? kGcNoTypeBit : 0);
  }
  void Write(uint64_t size, uint32_t type_index) {
    integrity_tag = GcIntegrityTag();
    word = MakeWord(size, type_index);
  }

  uint32_t Size() const { return word & kGcSizeMask; }  // 0 for a large object
  uint32_t TypeIndex() const { return word >> kGcTypeIndexShift; }
  bool IsMarked() const { return (word & kGcMarkBit) != 0; }
  bool IsFreeBlock() const { return (word & kGcFreeBlockBit) != 0; }
};
static_assert(sizeof(GcObjectHeader) == 8, "the header is 8 bytes");

enum class GcPageKind : uint32_t { kNormal = 1, kLargeObject = 2 };

// The start of every page. A normal page holds objects from kGcPageHeaderSize on; a large-object
// page holds one object's header at kGcPageHeaderSize.
struct GcPageHeader {
  GcPageKind kind;
  uint32_t integrity_tag;
  GcArena* arena;
  GcPageHeader* next;
  GcPageHeader* previous;
  uint64_t object_size;   // large-object pages: the block's size, header included
  uint64_t mapping_size;  // bytes mapped for the page
  // A spare normal page (emptied by a sweep, kept for reuse): how many bytes from the page's
  // start may be other than zero; the rest has stayed zero since the page was last cleared.
  uint64_t dirty_size;
};
static_assert(sizeof(GcPageHeader) <= kGcPageHeaderSize, "page headers fit their room");

inline GcPageHeader* GcPageOf(const void* address) {
  return reinterpret_cast<GcPageHeader*>(reinterpret_cast<uintptr_t>(address) & ~kGcPageMask);
}

// The block's size including its header, for normal and large objects alike.
inline uint64_t GcAllocatedSize(const GcObjectHeader* header) {
  uint32_t size = header->Size();
  return size != 0 ? size : GcPageOf(header)->object_size;
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_GC_OBJECT_HEADER_H_
