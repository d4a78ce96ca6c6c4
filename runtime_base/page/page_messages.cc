#include "runtime_base/page/page_messages.h"

namespace runtime_base {

void FieldCodec<MouseEventRecord>::Write(HostMessage* message, const MouseEventRecord& value) {
  FieldCodec<int32_t>::Write(message, value.header.kind);
  FieldCodec<int32_t>::Write(message, value.header.modifiers);
  FieldCodec<double>::Write(message, value.header.time_stamp);
  FieldCodec<int32_t>::Write(message, value.button);
  FieldCodec<int32_t>::Write(message, value.click_count);
  FieldCodec<int32_t>::Write(message, value.movement_x);
  FieldCodec<int32_t>::Write(message, value.movement_y);
  FieldCodec<float>::Write(message, value.x);
  FieldCodec<float>::Write(message, value.y);
  FieldCodec<float>::Write(message, value.screen_x);
  FieldCodec<float>::Write(message, value.screen_y);
  FieldCodec<int32_t>::Write(message, value.pointer_kind);
}

bool FieldCodec<MouseEventRecord>::Read(base::MessageReader* reader, const HostMessage& message,
                                        MouseEventRecord* value) {
  MouseEventRecord record = MakeMouseEventRecord();
  bool ok = FieldCodec<int32_t>::Read(reader, message, &record.header.kind) &&
            FieldCodec<int32_t>::Read(reader, message, &record.header.modifiers) &&
            FieldCodec<double>::Read(reader, message, &record.header.time_stamp) &&
            FieldCodec<int32_t>::Read(reader, message, &record.button) &&
            FieldCodec<int32_t>::Read(reader, message, &record.click_count) &&
            FieldCodec<int32_t>::Read(reader, message, &record.movement_x) &&
            FieldCodec<int32_t>::Read(reader, message, &record.movement_y) &&
            FieldCodec<float>::Read(reader, message, &record.x) &&
            FieldCodec<float>::Read(reader, message, &record.y) &&
            FieldCodec<float>::Read(reader, message, &record.screen_x) &&
            FieldCodec<float>::Read(reader, message, &record.screen_y) &&
            FieldCodec<int32_t>::Read(reader, message, &record.pointer_kind);
  if (!ok) return false;
  *value = record;
  return true;
}

}  // namespace runtime_base
