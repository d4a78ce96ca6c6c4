/*
 * Prints path data as a quoted path() text and keeps one shared value for the empty stream.
 */
#include "engine/css/values/byte_stream_style_value.h"

#include <string>

#include "engine/css/properties/style_serialization.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

// The root handle is allocated once and never deleted, so the value stays reachable for the
// collector and later calls return the same pointer.
const ByteStreamStyleValue* ByteStreamStyleValue::Empty() {
  static GcRootHandle<const ByteStreamStyleValue>* const root =
      new GcRootHandle<const ByteStreamStyleValue>(
          MakeStyleValue<ByteStreamStyleValue>(runtime_base::PathData::Create()));
  return root->Get();
}

RefString ByteStreamStyleValue::Text() const {
  std::string path = stream_->ToText();
  RefString inner;
  MakeRefStringFromUtf8(&inner, path.data(), path.size());
  StringAccumulator text;
  text.AppendCString("path(");
  SerializeStyleString(RefStringSpan::FromRefString(inner), &text);
  text.AppendByte(')');
  RefString out;
  text.ToString(&out);
  return out;
}

}  // namespace engine
