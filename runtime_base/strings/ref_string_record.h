// RefStringRecord: the shared, counted storage behind every engine string, and RefStringSpan, the
// non-owning view of engine text.
//
//   RefStringRecord* record = runtime_base::MakeStringRecord8(chars, 3);  // count 1
//   RefStringSpan span{record, record->Characters8(), record->length};
//   bool latin1 = record->Is8Bit();
//
// A record is a 12-byte head (count, length, hash-and-flags word) with its characters inline
// behind it, either 8-bit (Latin-1) or 16-bit (UTF-16) units. The count is plain arithmetic: a
// record and every handle to it belong to the thread that made them. EmptyStringRecord is the one
// process-wide record of length 0 that spans over characters outside any record borrow, so such
// spans read as 8-bit; it is never counted, changed or freed, so every thread may read it.

#ifndef RUNTIME_BASE_STRINGS_REF_STRING_RECORD_H_
#define RUNTIME_BASE_STRINGS_REF_STRING_RECORD_H_

#include <stdint.h>

namespace runtime_base {

// Bits of RefStringRecord::hash_and_flags.
inline constexpr uint32_t kRefStringHashMask = 0x00FFFFFF;  // cached 24-bit hash, 0 = none yet
inline constexpr uint32_t kRefStringInterned = 1u << 26;    // the record is its text's interned one
inline constexpr uint32_t kRefStringIs8Bit = 1u << 27;      // characters are 8-bit
inline constexpr uint32_t kRefStringStatic = 1u << 28;      // never freed (static records)

struct RefStringRecord {
  int32_t count;
  uint32_t length;
  uint32_t hash_and_flags;
  // `length` characters follow directly.

  bool Is8Bit() const { return (hash_and_flags & kRefStringIs8Bit) != 0; }
  bool IsInterned() const { return (hash_and_flags & kRefStringInterned) != 0; }
  bool IsStatic() const { return (hash_and_flags & kRefStringStatic) != 0; }
  // The cached hash, or 0 when it has not been computed yet (ComputeRecordHash computes it).
  uint32_t CachedHash() const { return hash_and_flags & kRefStringHashMask; }

  const uint8_t* Characters8() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  const char16_t* Characters16() const { return reinterpret_cast<const char16_t*>(this + 1); }
  uint8_t* Characters8() { return reinterpret_cast<uint8_t*>(this + 1); }
  char16_t* Characters16() { return reinterpret_cast<char16_t*>(this + 1); }
  const void* Characters() const { return this + 1; }
};
static_assert(sizeof(RefStringRecord) == 12, "the characters sit directly behind the hash word");

namespace internal {
extern const RefStringRecord g_empty_string_record;
}  // namespace internal

// The static empty 8-bit record.
inline const RefStringRecord* EmptyStringRecord() { return &internal::g_empty_string_record; }

// A view of `length` characters. `record` is never null (EmptyStringRecord when the characters
// belong to no record) and gives the width: a span over outside characters is always 8-bit.
// `characters` may be null when `length` is 0.
struct RefStringSpan {
  const RefStringRecord* record;
  const void* characters;
  uint32_t length;

  bool Is8Bit() const { return record->Is8Bit(); }
  const uint8_t* Characters8() const { return static_cast<const uint8_t*>(characters); }
  const char16_t* Characters16() const { return static_cast<const char16_t*>(characters); }
  // The span of a string handle (any type with record()): (record, first character, length), or
  // (EmptyStringRecord, null, 0) for the null string.
  template <typename Handle>
  static RefStringSpan FromRefString(const Handle& string) {
    const RefStringRecord* record = string.record();
    if (record == nullptr) return RefStringSpan{EmptyStringRecord(), nullptr, 0};
    return RefStringSpan{record, record->Characters(), record->length};
  }

  // True when the span is exactly its record's text (and may be adopted without copying).
  bool CoversWholeRecord() const {
    return record != EmptyStringRecord() && characters == record->Characters() &&
           length == record->length;
  }
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STRINGS_REF_STRING_RECORD_H_
