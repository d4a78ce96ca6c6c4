// The arrays of a thread's timers: the bucket arrays of the timer registries' handle tables and
// the arrays of their due queues. A page that sets timers by the thousand grows them to megabytes
// and lets them go again as its timers fire or are cleared, burst after burst. Arrays up to the
// buffer partition's largest span slot come from the partition, which keeps emptied spans for
// reuse; a larger one is mapped for its request and unmapped when freed, so every burst would
// fault it in again page by page. So the thread keeps up to kKeptTimerArrays of the larger arrays
// its timers freed (kKeptTimerArrayBytes in all) and hands one out again to a request of the same
// size in system pages; an array that finds no room is freed at once.
//
//   void* array = engine::AllocateTimerArray(bytes);   // not zeroed
//   engine::FreeTimerArray(array);
//   std::vector<Entry, engine::TimerArrayAllocator<Entry>> entries;
//
// Note: a thread keeps what it kept until it ends, at most what a burst of some hundred thousand
// timers holds at its peak; the main thread gives its arrays back at a memory-pressure notice.
// Any thread; each keeps its own.

#ifndef ENGINE_HTML_TIMERS_TIMER_ARRAYS_H_
#define ENGINE_HTML_TIMERS_TIMER_ARRAYS_H_

#include <stddef.h>
#include <stdint.h>

namespace engine {

inline constexpr int kKeptTimerArrays = 8;
inline constexpr uint64_t kKeptTimerArrayBytes = uint64_t{16} << 20;

// An array of `bytes` (not zeroed), from the buffer partition or the thread's kept arrays.
void* AllocateTimerArray(uint64_t bytes);
// Gives an array of AllocateTimerArray back.
void FreeTimerArray(void* array);
// Gives back every array the calling thread keeps.
void ReleaseKeptTimerArrays();
// The bytes the calling thread keeps.
uint64_t KeptTimerArrayBytes();

// The standard containers' allocator over the timer arrays.
template <typename T>
struct TimerArrayAllocator {
  using value_type = T;
  TimerArrayAllocator() = default;
  template <typename U>
  TimerArrayAllocator(const TimerArrayAllocator<U>&) {}  // NOLINT: converting, as allocators are
  T* allocate(size_t count) {
    return static_cast<T*>(AllocateTimerArray(uint64_t{count} * sizeof(T)));
  }
  void deallocate(T* array, size_t) { FreeTimerArray(array); }
  friend bool operator==(const TimerArrayAllocator&, const TimerArrayAllocator&) { return true; }
};

}  // namespace engine

#endif  // ENGINE_HTML_TIMERS_TIMER_ARRAYS_H_
