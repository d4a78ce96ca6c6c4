#include "base/windows/abort_routing.h"

#include <signal.h>
#include <stdint.h>
#include <stdlib.h>

#include "base/check/deliberate_fault.h"

namespace base {

void RouteAbortToCrash() { signal(SIGABRT, &CrashOnAbortSignal); }

KILN_FAULTS_ON_PURPOSE void CrashOnAbortSignal(int) {
  // Note: the address is read through a volatile, so the compiler keeps a real store to 0 (and
  // the fault it causes) instead of treating the write as unreachable.
  volatile uintptr_t zero = 0;
  *reinterpret_cast<volatile int*>(zero) = 0x1337;
  abort();  // not reached
}

}  // namespace base
