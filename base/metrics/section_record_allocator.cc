/*
 * Builds a record allocator on a section's mapped view; the base is initialised before section_
 * takes ownership, so the pointer is still valid when read.
 */
#include "base/metrics/section_record_allocator.h"

namespace base {

SectionRecordAllocator::SectionRecordAllocator(std::unique_ptr<MemorySection> section, uint64_t id,
                                               std::string_view name, bool readonly)
    : RecordAllocator(section->memory(), kSharedMemory, section->mapped_size(), id, name, readonly),
      section_(std::move(section)) {}

SectionRecordAllocator::~SectionRecordAllocator() = default;

}  // namespace base
