// RecordedEventHandle: the 64-bit handle by which a caller finds a recorded event again, to
// complete it with its duration.
//
//   base::RecordedEventHandle handle = recorder->AddTraceEventNow(...);
//   ...
//   recorder->SetTraceEventDuration(category, name, handle);
//
// Bits 0-31 hold the sequence number of the chunk holding the event (never 0 for a real event),
// bits 32-57 the chunk's index (26 bits: its slot in the buffer, or the shared chunk's index) and
// bits 58-63 the event's index within the chunk. All zero is the null handle. A plain value passed
// by copy; a handle whose chunk was reused finds nothing.

#ifndef BASE_TRACE_RECORDED_EVENT_HANDLE_H_
#define BASE_TRACE_RECORDED_EVENT_HANDLE_H_

#include <stdint.h>

namespace base {

struct RecordedEventHandle {
  static constexpr uint64_t kChunkIndexBits = 26;
  static constexpr uint64_t kMaxChunkIndex = (uint64_t{1} << kChunkIndexBits) - 1;

  static constexpr RecordedEventHandle Make(uint32_t sequence, uint64_t chunk_index,
                                            uint32_t event_index) {
    return RecordedEventHandle{uint64_t{sequence} | ((chunk_index & kMaxChunkIndex) << 32) |
                               (uint64_t{event_index & 63} << 58)};
  }

  constexpr uint32_t sequence() const { return static_cast<uint32_t>(bits); }
  constexpr uint64_t chunk_index() const { return (bits >> 32) & kMaxChunkIndex; }
  constexpr uint32_t event_index() const { return static_cast<uint32_t>(bits >> 58); }
  constexpr bool is_null() const { return bits == 0; }

  friend constexpr bool operator==(RecordedEventHandle, RecordedEventHandle) = default;

  uint64_t bits = 0;
};

}  // namespace base

#endif  // BASE_TRACE_RECORDED_EVENT_HANDLE_H_
