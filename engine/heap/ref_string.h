// RefString: the engine's text, a one-pointer handle to a shared, counted RefStringRecord; and
// InternedString, a RefString whose record is the unique one for its text.
//
//   engine::RefString name;                      // the null string
//   engine::MakeRefString(&name, "title");       // 8-bit record, count 1
//   engine::RefString copy = name;               // count 2
//   if (copy.EqualsCString("title")) ...
//   engine::InternedString key = name.ToInterned();
//   bool same = key == other_key;                // pointer comparison
//
// The null string and a record of length 0 are both empty; only the null handle is null.
// Copying a handle adds one to the record's count, destroying or overwriting one releases it, and
// the release that brings the count to 0 frees the record through the string storage. A handle
// and its record belong to the thread that made them: nothing here locks or uses atomics.

#ifndef ENGINE_HEAP_REF_STRING_H_
#define ENGINE_HEAP_REF_STRING_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string_view>
#include <utility>

#include "base/check/check.h"
#include "runtime_base/strings/ref_string_record.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {

using runtime_base::EmptyStringRecord;
using runtime_base::RefStringRecord;
using runtime_base::RefStringSpan;

class RefString;
void ReleaseRefString(RefString* handle);
void MoveAssignRefString(RefString* destination, RefString* source);
void AssignRefString(RefString* destination, const RefString* source);

class RefString {
 public:
  constexpr RefString() = default;
  // Takes over one reference of `record` (null gives the null string).
  static RefString Adopt(RefStringRecord* record) {
    RefString string;
    string.record_ = record;
    return string;
  }
  // Adds a reference to `record`.
  explicit RefString(RefStringRecord* record) : record_(record) {
    if (record_ != nullptr) ++record_->count;
  }

  RefString(const RefString& other) : record_(other.record_) {
    if (record_ != nullptr) ++record_->count;
  }
  RefString(RefString&& other) noexcept : record_(other.record_) { other.record_ = nullptr; }
  RefString& operator=(const RefString& other) {
    AssignRefString(this, &other);
    return *this;
  }
  RefString& operator=(RefString&& other) noexcept {
    MoveAssignRefString(this, &other);
    return *this;
  }
  ~RefString() { ReleaseRefString(this); }

  // 0 for null.
  uint32_t Length() const { return record_ == nullptr ? 0 : record_->length; }
  // True for null or length 0.
  bool IsEmpty() const { return record_ == nullptr || record_->length == 0; }
  bool IsNull() const { return record_ == nullptr; }
  // The null string reads as 8-bit.
  bool Is8Bit() const { return record_ == nullptr || record_->Is8Bit(); }
  RefStringRecord* record() const { return record_; }

  // Character i (a 16-bit unit, zero-extended for 8-bit text). Requires i < Length().
  char16_t operator[](uint32_t i) const {
    return record_->Is8Bit() ? record_->Characters8()[i] : record_->Characters16()[i];
  }

  // Equality with NUL-terminated 8-bit text by length and characters, across widths; the null
  // string equals "" and a null pointer.
  bool EqualsCString(const char* text) const;

  // The interned record of this text with one more reference: the same record when it is
  // already interned, null for null.
  RefString ToInterned() const;

  // Gives up the reference without releasing it.
  RefStringRecord* Leak() { return std::exchange(record_, nullptr); }

 private:
  friend void ReleaseRefString(RefString* handle);
  friend void MoveAssignRefString(RefString* destination, RefString* source);
  friend void AssignRefString(RefString* destination, const RefString* source);

  RefStringRecord* record_ = nullptr;
};
static_assert(sizeof(RefString) == sizeof(void*), "a RefString is one pointer");

// Releases the handle's record (freeing it with its last reference). The handle is left as it
// was; callers overwrite or drop it.
inline void ReleaseRefString(RefString* handle) {
  RefStringRecord* record = handle->record_;
  if (record == nullptr) return;
  if (record->count-- == 1) runtime_base::FreeStringRecord(record);
}

// Exchanges the pointers, then releases what the source now holds and leaves the source null.
inline void MoveAssignRefString(RefString* destination, RefString* source) {
  std::swap(destination->record_, source->record_);
  ReleaseRefString(source);
  source->record_ = nullptr;
}

// Copy assignment; the reference is taken first, so self-assignment is safe.
inline void AssignRefString(RefString* destination, const RefString* source) {
  RefString temporary(*source);
  MoveAssignRefString(destination, &temporary);
}

inline bool operator==(const RefString& a, const RefString& b) {
  if (a.record() == b.record()) return true;
  return runtime_base::StringSpansEqual(RefStringSpan::FromRefString(a),
                                        RefStringSpan::FromRefString(b));
}

// Makes `*out` hold NUL-terminated 8-bit `text` (a null pointer gives an empty record).
inline void MakeRefString(RefString* out, const char* text) {
  size_t count = text == nullptr ? 0 : strlen(text);
  KILN_CHECK(count <= UINT32_MAX, "string longer than 2^32 - 1 characters");
  *out = RefString::Adopt(runtime_base::MakeStringRecord8(reinterpret_cast<const uint8_t*>(text),
                                                          static_cast<uint32_t>(count)));
}

// Makes `*out` hold the decoded UTF-8 text.
inline void MakeRefStringFromUtf8(RefString* out, const char* bytes, size_t count) {
  *out = RefString::Adopt(runtime_base::MakeStringRecordFromUtf8(bytes, count));
}

// Makes a string of 16-bit units (always a 16-bit record).
inline RefString MakeRefString16(const char16_t* units, uint32_t count) {
  return RefString::Adopt(runtime_base::MakeStringRecord16(units, count));
}

// Span operations.
inline RefStringSpan SpanFromCString(const char* text) {
  return RefStringSpan{EmptyStringRecord(), text,
                       text == nullptr ? 0u : static_cast<uint32_t>(strlen(text))};
}

// Whether `value` is `text` when ASCII letters are compared without case (by length and
// characters, across widths); the null string equals "".
inline bool EqualsIgnoringAsciiCase(const RefString& value, std::string_view text) {
  return runtime_base::StringSpansEqualIgnoringAsciiCase(
      RefStringSpan::FromRefString(value),
      RefStringSpan{EmptyStringRecord(), text.data(), static_cast<uint32_t>(text.size())});
}

inline bool RefString::EqualsCString(const char* text) const {
  return runtime_base::StringSpansEqual(RefStringSpan::FromRefString(*this), SpanFromCString(text));
}

inline RefString RefString::ToInterned() const {
  if (record_ == nullptr || record_->IsInterned()) return RefString(record_);
  return RefString::Adopt(runtime_base::InternStringRecord(record_));
}

// A RefString whose record is interned (or null); equal exactly when the records are the same.
class InternedString {
 public:
  InternedString() = default;
  explicit InternedString(const RefString& string) : string_(string.ToInterned()) {}
  explicit InternedString(const char* text) {
    RefString made;
    MakeRefString(&made, text);
    string_ = made.ToInterned();
  }

  const RefString& string() const { return string_; }
  RefStringRecord* record() const { return string_.record(); }
  bool IsNull() const { return string_.IsNull(); }
  friend bool operator==(const InternedString& a, const InternedString& b) {
    return a.record() == b.record();
  }

 private:
  RefString string_;
};

}  // namespace engine

#endif  // ENGINE_HEAP_REF_STRING_H_
