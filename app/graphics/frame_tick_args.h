// Frame ticks: the arguments a tick source hands its observers (when to produce a frame, by when,
// at what interval, from which source) and the acknowledgement a source reports when its
// observers have finished. Plain values; times are microseconds on the monotonic clock.
//
//   app::FrameTickArgs args(source_id, sequence, frame_time, frame_time + interval, interval,
//                           app::FrameTickType::kRegular);
//   std::unique_ptr<base::TracedValue> traced = args.AsTraceArgumentPayload();
//
// Any thread may copy them.

#ifndef APP_GRAPHICS_FRAME_TICK_ARGS_H_
#define APP_GRAPHICS_FRAME_TICK_ARGS_H_

#include <stdint.h>

#include <memory>

#include "base/time/time_values.h"
#include "base/trace/traced_value.h"

namespace app {

// One 60 Hz frame, rounded down.
inline constexpr base::Duration kDefaultTickInterval = base::Duration::FromMicroseconds(16666);

enum class FrameTickType : int32_t { kInvalid = 0, kRegular = 1, kMissed = 2, kReserved = 3 };

struct FrameTickArgs {
  base::MonotonicTime frame_time;
  base::MonotonicTime deadline;
  base::Duration interval = base::Duration::FromMicroseconds(-1);  // negative: invalid
  uint64_t sequence_number = 0;
  uint32_t source_id = 0;
  FrameTickType type = FrameTickType::kInvalid;
  bool on_critical_path = true;

  FrameTickArgs() = default;
  FrameTickArgs(uint32_t source, uint64_t sequence, base::MonotonicTime time,
                base::MonotonicTime by, base::Duration every, FrameTickType kind)
      : frame_time(time),
        deadline(by),
        interval(every),
        sequence_number(sequence),
        source_id(source),
        type(kind) {}

  bool IsValid() const { return interval >= base::Duration(); }
  std::unique_ptr<base::TracedValue> AsTraceArgumentPayload() const;
  void AsValueInto(base::TracedValue* value) const;
  friend bool operator==(const FrameTickArgs&, const FrameTickArgs&) = default;
};

struct FrameTickAck {
  uint64_t sequence_number = 0;
  uint64_t latest_confirmed_sequence_number = 0;
  uint32_t source_id = 0;
  bool has_damage = false;

  // All fields zero.
  FrameTickAck() = default;
  FrameTickAck(uint32_t source, uint64_t sequence, uint64_t latest_confirmed, bool damage)
      : sequence_number(sequence),
        latest_confirmed_sequence_number(latest_confirmed),
        source_id(source),
        has_damage(damage) {}
  // Sequence 1, nothing confirmed, no source (all bits set), damage.
  static FrameTickAck CreateDefault() { return FrameTickAck(0xffffffffu, 1, 0, true); }
  friend bool operator==(const FrameTickAck&, const FrameTickAck&) = default;
};

}  // namespace app

#endif  // APP_GRAPHICS_FRAME_TICK_ARGS_H_
