#include "base/memory/keep_alive.h"

namespace base {

__attribute__((noinline)) void KeepAlive(const void* address) {
  // The empty assembly with the address as input is a use the optimiser cannot see through.
  asm volatile("" : : "r"(address) : "memory");
}

}  // namespace base
