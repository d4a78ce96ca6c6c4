#include "base/process/memory_exhaustion.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <new>

#include "win/exceptions/unhandled_exception_filter.h"

namespace base {

// Read by the allocation operator below.
std::atomic<bool> g_abort_installed{false};
// Counted by the allocation operator below: one plain add per allocation.
thread_local uint64_t g_thread_allocations = 0;

uint64_t ThreadAllocationCountForTesting() { return g_thread_allocations; }

namespace {

#if defined(KILN_SANITIZER_BUILD)
// The sanitizer owns operator new; all we get is the standard handler, which carries no size.
void OnNewHandlerCalled() { AbortOnMemoryExhaustion(0); }
#endif

}  // namespace

void AbortOnMemoryExhaustion(uint64_t requested_size) {
  const uint64_t arguments[1] = {requested_size};
  win::RaiseException(kOutOfMemoryExceptionCode, win::kExceptionNoncontinuable, 1, arguments);
  // Not reached: a non-continuable exception does not come back.
  _exit(static_cast<int>(kOutOfMemoryExceptionCode & 0xFF));
}

void HandleAllocationFailure(uint64_t requested_size) { AbortOnMemoryExhaustion(requested_size); }

void InstallMemoryExhaustionAbort() {
  g_abort_installed.store(true, std::memory_order_release);
#if defined(KILN_SANITIZER_BUILD)
  std::set_new_handler(&OnNewHandlerCalled);
#endif
}

}  // namespace base

#if !defined(KILN_SANITIZER_BUILD)

// The object-allocation operator, so that a failure can be reported with its size. Until the
// abort is installed it behaves as the standard one: the new handler is called while there is
// one, else std::bad_alloc is thrown (the non-throwing forms give null instead). Memory comes from
// malloc and aligned_alloc, so the standard library's operator delete frees it.

namespace {

// Gives memory, or null after the standard failure steps ran out (only when `throwing` is false).
void* AllocateOrFail(size_t size, size_t alignment, bool throwing) {
  ++base::g_thread_allocations;
  if (size == 0) size = 1;
  for (;;) {
    void* memory;
    if (alignment <= alignof(max_align_t)) {
      memory = malloc(size);
    } else {
      // aligned_alloc wants a size that is a multiple of the alignment.
      size_t rounded = (size + alignment - 1) & ~(alignment - 1);
      memory = rounded >= size ? aligned_alloc(alignment, rounded) : nullptr;
    }
    if (memory != nullptr) return memory;
    if (base::g_abort_installed.load(std::memory_order_acquire)) {
      base::AbortOnMemoryExhaustion(size);
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) {
      if (!throwing) return nullptr;
      throw std::bad_alloc();
    }
    if (!throwing) {
      try {
        handler();
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    } else {
      handler();
    }
  }
}

constexpr size_t kPlain = alignof(max_align_t);

}  // namespace

void* operator new(size_t size) { return AllocateOrFail(size, kPlain, true); }
void* operator new[](size_t size) { return AllocateOrFail(size, kPlain, true); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrFail(size, kPlain, false);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrFail(size, kPlain, false);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return AllocateOrFail(size, static_cast<size_t>(alignment), true);
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return AllocateOrFail(size, static_cast<size_t>(alignment), true);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateOrFail(size, static_cast<size_t>(alignment), false);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateOrFail(size, static_cast<size_t>(alignment), false);
}

#endif  // !defined(KILN_SANITIZER_BUILD)
