// ByteStreamStyleValue (class 34): path data for the d and offset-path properties, a counted
// PathData shared with the styles that use it.
//
//   runtime_base::PathData* stream = ...;           // one reference, moved in
//   auto* value = MakeStyleValue<ByteStreamStyleValue>(stream);
//   value->ToText();                                       // path("M 0 0 L 1 1")
//
// Immutable; main thread (the values' heap).

#ifndef ENGINE_CSS_VALUES_BYTE_STREAM_STYLE_VALUE_H_
#define ENGINE_CSS_VALUES_BYTE_STREAM_STYLE_VALUE_H_

#include "engine/css/values/style_value.h"
#include "runtime_base/style/path_data.h"

namespace engine {

class ByteStreamStyleValue : public StyleValue {
 public:
  // Takes over the caller's reference to `stream`.
  explicit ByteStreamStyleValue(runtime_base::PathData* stream)
      : StyleValue(StyleValueClass::kSharedObject), stream_(stream) {}
  ~ByteStreamStyleValue() { runtime_base::PathData::Release(stream_); }

  // The one value over an empty stream, which converted computed styles share (rooted for the
  // thread's heap, made on first use).
  static const ByteStreamStyleValue* Empty();

  const runtime_base::PathData& stream() const { return *stream_; }
  RefString Text() const;

 private:
  runtime_base::PathData* stream_;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_BYTE_STREAM_STYLE_VALUE_H_
