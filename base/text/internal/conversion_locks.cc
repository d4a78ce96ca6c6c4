#include "base/text/internal/conversion_locks.h"

#include "base/sync/held_lock.h"
#include "base/sync/lock_word.h"

namespace base::internal {

namespace {

// A zero LockWord is an unlocked lock, so the two locks exist from the start without being made
// on first use or torn down at exit.
LockWord g_conversion_locks[2];

}  // namespace

void AcquireConversionLockWord(int number) { AcquireLockWord(&g_conversion_locks[number]); }

void ReleaseConversionLockWord(int number) { g_conversion_locks[number].Release(); }

}  // namespace base::internal
