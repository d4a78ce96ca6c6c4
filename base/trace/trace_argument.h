// Trace-event arguments: the one-byte type codes, the 64-bit value that carries each type, and
// TraceArgumentObject, the interface of arguments that write their own value (type 8).
//
//   const char* names[] = {"bytes", "path"};
//   uint8_t types[] = {base::kTraceArgUint, base::kTraceArgString};
//   base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromUint(size),
//                                        base::TraceArgumentValue::FromString(path)};
//
// A value is plain bits: the type code says how to read it. Text values (types 6 and 7) are
// pointers to NUL-terminated text; type 6 text must outlive the event unless the event copies it.
// An argument object is owned by the event that holds it and is destroyed with it.

#ifndef BASE_TRACE_TRACE_ARGUMENT_H_
#define BASE_TRACE_TRACE_ARGUMENT_H_

#include <stdint.h>
#include <string.h>

#include <string>

namespace base {

class OverheadTally;

// Argument type codes.
inline constexpr uint8_t kTraceArgBool = 1;
inline constexpr uint8_t kTraceArgUint = 2;
inline constexpr uint8_t kTraceArgInt = 3;
inline constexpr uint8_t kTraceArgDouble = 4;
inline constexpr uint8_t kTraceArgPointer = 5;
inline constexpr uint8_t kTraceArgString = 6;
inline constexpr uint8_t kTraceArgCopiedString = 7;
inline constexpr uint8_t kTraceArgObject = 8;

class TraceArgumentValue {
 public:
  constexpr TraceArgumentValue() = default;

  static constexpr TraceArgumentValue FromBool(bool value) { return FromBits(value ? 1 : 0); }
  static constexpr TraceArgumentValue FromUint(uint64_t value) { return FromBits(value); }
  static constexpr TraceArgumentValue FromInt(int64_t value) {
    return FromBits(static_cast<uint64_t>(value));
  }
  static TraceArgumentValue FromDouble(double value) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return FromBits(bits);
  }
  static TraceArgumentValue FromPointer(const void* value) {
    return FromBits(reinterpret_cast<uintptr_t>(value));
  }
  static TraceArgumentValue FromString(const char* value) {
    return FromBits(reinterpret_cast<uintptr_t>(value));
  }
  static constexpr TraceArgumentValue FromBits(uint64_t bits) {
    TraceArgumentValue value;
    value.bits_ = bits;
    return value;
  }

  constexpr uint64_t bits() const { return bits_; }
  constexpr bool AsBool() const { return bits_ != 0; }
  constexpr uint64_t AsUint() const { return bits_; }
  constexpr int64_t AsInt() const { return static_cast<int64_t>(bits_); }
  double AsDouble() const {
    double value;
    memcpy(&value, &bits_, sizeof(value));
    return value;
  }
  const void* AsPointer() const { return reinterpret_cast<const void*>(bits_); }
  const char* AsString() const { return reinterpret_cast<const char*>(bits_); }

 private:
  uint64_t bits_ = 0;
};

class TraceArgumentObject {
 public:
  virtual ~TraceArgumentObject();

  // Appends the value as JSON text.
  virtual void AppendAsJson(std::string* out) const = 0;

  // Adds the object's memory use. An object that knows no better counts as one object of 8 bytes
  // under the argument-object kind.
  virtual void EstimateOverhead(OverheadTally* tally) const;
};

}  // namespace base

#endif  // BASE_TRACE_TRACE_ARGUMENT_H_
