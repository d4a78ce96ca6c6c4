#include "engine/bindings/support/external_memory.h"

#include <atomic>

#include <v8.h>
#include "runtime_base/process/script_engine_support.h"

namespace engine {

namespace {

// Past this much external memory per instance a growth asks the engine to collect.
std::atomic<int64_t> g_external_memory_limit{int64_t{64} << 20};

}  // namespace

bool AdjustExternalMemory(int64_t delta) {
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  if (isolate == nullptr) return false;
  int64_t amount = isolate->AdjustAmountOfExternalAllocatedMemory(delta);
  if (delta <= 0 || amount <= g_external_memory_limit.load(std::memory_order_relaxed)) {
    return false;
  }
  isolate->MemoryPressureNotification(v8::MemoryPressureLevel::kModerate);
  return true;
}

void SetExternalMemoryLimit(int64_t bytes) {
  g_external_memory_limit.store(bytes, std::memory_order_relaxed);
}

}  // namespace engine
