// Tells ThreadSanitizer about the orderings that our kernel objects create.
//
// Events are eventfds: signalling one and a wait that sees the signal order the signaller's
// earlier writes before the waiter's later reads, which the sanitizer cannot see through a poll.
// Signals and consumptions go through raw system calls (the sanitizer would otherwise treat the
// descriptor itself as shared memory), and these annotations stand in for the ordering, keyed by
// the object's address. No-ops in other builds.

#ifndef WIN_KERNEL_INTERNAL_SANITIZER_SYNC_H_
#define WIN_KERNEL_INTERNAL_SANITIZER_SYNC_H_

#if defined(__SANITIZE_THREAD__)
#define WIN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WIN_THREAD_SANITIZER 1
#endif
#endif

#if defined(WIN_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace win::internal {

inline void SanitizerRelease(const void* address) {
#if defined(WIN_THREAD_SANITIZER)
  __tsan_release(const_cast<void*>(address));
#else
  (void)address;
#endif
}

inline void SanitizerAcquire(const void* address) {
#if defined(WIN_THREAD_SANITIZER)
  __tsan_acquire(const_cast<void*>(address));
#else
  (void)address;
#endif
}

}  // namespace win::internal

#endif  // WIN_KERNEL_INTERNAL_SANITIZER_SYNC_H_
