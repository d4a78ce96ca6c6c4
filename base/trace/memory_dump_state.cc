#include "base/trace/memory_dump_state.h"

#include <utility>

namespace base {

MemoryDumpState::MemoryDumpState(std::set<int32_t> allowed_levels,
                                 uint32_t breakdown_threshold_bytes, bool heap_profiling)
    : allowed_levels_(std::move(allowed_levels)),
      breakdown_threshold_bytes_(breakdown_threshold_bytes) {
  if (heap_profiling) {
    stack_frames_ = std::make_unique<StackFrameDeduplicator>();
    type_names_ = std::make_unique<TypeNameDeduplicator>();
  }
}

MemoryDumpState::~MemoryDumpState() = default;

}  // namespace base
