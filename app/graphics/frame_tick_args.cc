/*
 * Writes a FrameTickArgs into a traced value, either a new one owned by the caller or one the
 * caller passes in; both routes produce the same fields.
 */
#include "app/graphics/frame_tick_args.h"

namespace app {
namespace {

const char* TypeName(FrameTickType type) {
  switch (static_cast<int32_t>(type)) {
    case 0:
      return "INVALID";
    case 1:
      return "NORMAL";
    case 2:
      return "MISSED";
    case 3:
      return "RETRO";
  }
  return "???";
}

}  // namespace

std::unique_ptr<base::TracedValue> FrameTickArgs::AsTraceArgumentPayload() const {
  auto value = std::make_unique<base::TracedValue>();
  AsValueInto(value.get());
  return value;
}

void FrameTickArgs::AsValueInto(base::TracedValue* value) const {
  value->SetString("type", "frame.TickArgs");
  value->SetString("tick_type", TypeName(type));
  value->SetInt("source_id", static_cast<int32_t>(source_id));
  // Only the low 32 bits are kept and read as signed: 0x80000001 is traced as -2147483647.
  value->SetInt("sequence_number", static_cast<int32_t>(static_cast<uint32_t>(sequence_number)));
  value->SetDouble("frame_time_us", static_cast<double>(frame_time.ToMicroseconds()));
  value->SetDouble("deadline_us", static_cast<double>(deadline.ToMicroseconds()));
  value->SetDouble("interval_us", static_cast<double>(interval.ToMicroseconds()));
  value->SetBool("on_critical_path", on_critical_path);
}

}  // namespace app
