#include "base/text/internal/conversion_locks.h"

#include "app/api/binding/held_lock.h"
#include "app/api/binding/lock_word.h"

namespace base::internal {

namespace {

// A zero LockWord is an unlocked lock, so the two locks exist from the start without being made
// on first use or torn down at exit.
app::LockWord g_conversion_locks[2];

}  // namespace

void AcquireConversionLockWord(int number) { app::AcquireLockWord(&g_conversion_locks[number]); }

void ReleaseConversionLockWord(int number) { g_conversion_locks[number].Release(); }

}  // namespace base::internal
