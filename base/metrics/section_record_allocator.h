// A record allocator over the mapped view of a shared-memory section it owns.
//
//   auto section = std::make_unique<base::MemorySection>();
//   section->CreateAnonymousMapped(1 << 20);
//   base::SectionRecordAllocator allocator(std::move(section), /*id=*/1, "Activity", false);
//
// The segment is the section's current view (memory kind shared memory, the mapped size); the
// section lives, mapped, as long as the allocator. Threading is that of `RecordAllocator`.

#ifndef BASE_METRICS_SECTION_RECORD_ALLOCATOR_H_
#define BASE_METRICS_SECTION_RECORD_ALLOCATOR_H_

#include <memory>
#include <string_view>

#include "base/metrics/memory_section.h"
#include "base/metrics/record_allocator.h"

namespace base {

class SectionRecordAllocator : public RecordAllocator {
 public:
  // `section` must be mapped (a view of 64 ... 0x40000000 bytes; else a fatal trap).
  SectionRecordAllocator(std::unique_ptr<MemorySection> section, uint64_t id, std::string_view name,
                         bool readonly);
  ~SectionRecordAllocator() override;

  MemorySection* section() const { return section_.get(); }

 private:
  std::unique_ptr<MemorySection> section_;
};

}  // namespace base

#endif  // BASE_METRICS_SECTION_RECORD_ALLOCATOR_H_
