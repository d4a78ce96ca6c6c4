// MemoryDumpState: what every memory dump of one memory-tracing run shares: the heap-profile
// deduplicators, the levels the run allows and the breakdown threshold of heap dumps.
//
//   auto state = base::MakeRefCounted<MemoryDumpState>(settings.allowed_levels, 1024, true);
//   ProcessMemoryDump dump(state, kMemoryDumpDetailed);
//
// Reference counted (atomic): each ProcessMemoryDump of the run holds it. The deduplicators exist
// only when heap profiling is on; they only grow and are used from the memory-dump thread only.

#ifndef BASE_TRACE_MEMORY_DUMP_STATE_H_
#define BASE_TRACE_MEMORY_DUMP_STATE_H_

#include <cstdint>
#include <memory>
#include <set>

#include "base/memory/ref_counted_object.h"
#include "base/trace/heap_profile_deduplicators.h"

namespace base {

class MemoryDumpState : public RefCountedObject {
 public:
  MemoryDumpState(std::set<int32_t> allowed_levels, uint32_t breakdown_threshold_bytes,
                  bool heap_profiling);

  bool IsLevelAllowed(int32_t level) const { return allowed_levels_.count(level) != 0; }
  const std::set<int32_t>& allowed_levels() const { return allowed_levels_; }
  uint32_t breakdown_threshold_bytes() const { return breakdown_threshold_bytes_; }

  // Null unless heap profiling was on when the run started.
  StackFrameDeduplicator* stack_frames() const { return stack_frames_.get(); }
  TypeNameDeduplicator* type_names() const { return type_names_.get(); }

 private:
  ~MemoryDumpState() override;

  std::unique_ptr<StackFrameDeduplicator> stack_frames_;
  std::unique_ptr<TypeNameDeduplicator> type_names_;
  std::set<int32_t> allowed_levels_;
  uint32_t breakdown_threshold_bytes_;
};

}  // namespace base

#endif  // BASE_TRACE_MEMORY_DUMP_STATE_H_
