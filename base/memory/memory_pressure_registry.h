// MemoryPressureRegistry: the process-wide listeners to memory-pressure notices (level 1
// moderate, 2 critical), and a flag that suppresses the notices while set (tests and hosts that
// decide pressure themselves set it).
//
//   base::MemoryPressureRegistry::Listener* listener =
//       base::MemoryPressureRegistry::AddListener(base::BindRepeating(&Cache::Trim, cache));
//   base::MemoryPressureRegistry::Notify(base::kMemoryPressureCritical);   // Trim(2)
//   base::MemoryPressureRegistry::RemoveListener(listener);
//
// Listeners run synchronously in the order they were added, on the notifying thread; a listener
// removed by an earlier one is not run. Add, remove and notify on one thread (the main thread).

#ifndef BASE_MEMORY_MEMORY_PRESSURE_REGISTRY_H_
#define BASE_MEMORY_MEMORY_PRESSURE_REGISTRY_H_

#include <stdint.h>

#include "base/callback/callback.h"

namespace base {

inline constexpr int32_t kMemoryPressureModerate = 1;
inline constexpr int32_t kMemoryPressureCritical = 2;

class MemoryPressureRegistry {
 public:
  struct Listener;

  // The registry keeps the listener until RemoveListener.
  static Listener* AddListener(Callback<void(int32_t)> callback);
  static void RemoveListener(Listener* listener);
  // Runs every listener with `level`, unless notices are suppressed.
  static void Notify(int32_t level);
  static void SetNotificationsSuppressed(bool suppressed);
  static bool AreNotificationsSuppressed();
};

}  // namespace base

#endif  // BASE_MEMORY_MEMORY_PRESSURE_REGISTRY_H_
