/*
 * Reads and clears the count in one atomic step, so a refusal noted meanwhile falls to this flush
 * or the next.
 */
#include "runtime_base/ipc/refusal_log.h"

#include "base/process/logging.h"

namespace runtime_base {

void RefusalLog::Flush(std::string_view who) {
  const uint64_t refused = count_.exchange(0, std::memory_order_relaxed);
  if (refused <= 1) return;
  KILN_LOG(base::kLogError) << who << ": " << refused - 1
                            << " more messages were refused after the first";
}

}  // namespace runtime_base
