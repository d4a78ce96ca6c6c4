// MarkupText: a counted handle to a RefStringRecord, which the markup machinery uses for the
// texts it hands over (attribute values, comments, doctype identifiers); and MarkupName, a plain
// pointer to an interned record (tag and attribute names).
//
//   runtime_base::MarkupText value = runtime_base::MarkupText::Adopt(record);  // takes the ref
//   runtime_base::MarkupText copy = value;                                     // count + 1
//   runtime_base::MarkupName name = runtime_base::InternMarkupName(u"div", 3);
//
// Interned records stay alive as long as their thread's intern table does (the whole life of the
// thread), so a MarkupName needs no count. Everything here belongs to the thread that made it.

#ifndef RUNTIME_BASE_MARKUP_MARKUP_TEXT_H_
#define RUNTIME_BASE_MARKUP_MARKUP_TEXT_H_

#include <stdint.h>

#include <utility>

#include "runtime_base/strings/ref_string_record.h"
#include "runtime_base/strings/string_storage.h"

namespace runtime_base {

// An interned record: one per text on its thread, compared by pointer.
using MarkupName = const RefStringRecord*;

class MarkupText {
 public:
  MarkupText() = default;
  // Takes over one reference of `record`.
  static MarkupText Adopt(RefStringRecord* record) {
    MarkupText text;
    text.record_ = record;
    return text;
  }
  MarkupText(const MarkupText& other) : record_(other.record_) {
    if (record_ != nullptr) ++record_->count;
  }
  MarkupText(MarkupText&& other) noexcept : record_(std::exchange(other.record_, nullptr)) {}
  MarkupText& operator=(MarkupText other) {
    std::swap(record_, other.record_);
    return *this;
  }
  ~MarkupText() {
    if (record_ != nullptr && record_->count-- == 1) FreeStringRecord(record_);
  }

  RefStringRecord* record() const { return record_; }
  bool IsNull() const { return record_ == nullptr; }
  uint32_t length() const { return record_ == nullptr ? 0 : record_->length; }

 private:
  RefStringRecord* record_ = nullptr;
};

// The interned record of `length` UTF-16 units (8-bit when they all fit).
MarkupName InternMarkupName(const char16_t* characters, uint32_t length);
// The interned record of ASCII `text`.
MarkupName InternMarkupName(const char* text);
// A new record (count 1) of the units, 8-bit when `fits_8bit`.
RefStringRecord* MakeMarkupRecord(const char16_t* characters, uint32_t length, bool fits_8bit);
// A new record (count 1) of the units, 8-bit when they all fit.
RefStringRecord* MakeMarkupRecordFromUtf16(const char16_t* characters, uint32_t length);
// Whether the record's text equals ASCII `text`.
bool MarkupNameEquals(MarkupName name, const char* text);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_MARKUP_TEXT_H_
