#include "base/text/internal/conversion_locks.h"

#include <mutex>

namespace base::internal {

namespace {
std::mutex g_locks[2];
}  // namespace

void AcquireConversionLockWord(int number) { g_locks[number].lock(); }
void ReleaseConversionLockWord(int number) { g_locks[number].unlock(); }

}  // namespace base::internal
