// String storage: making, freeing, interning, comparing and hashing RefStringRecords.
//
//   RefStringRecord* r = runtime_base::MakeStringRecord8(chars, n);   // count 1
//   RefStringRecord* i = runtime_base::InternStringRecord(r);         // unique per text, +1 ref
//   if (--r->count == 0) runtime_base::FreeStringRecord(r);
//
// Records come from the partitioned allocator's general partition. A record of 8-bit characters
// has kRefStringIs8Bit set; a record made from UTF-8 is 8-bit exactly when every decoded character
// is below 256, one made from 16-bit units is always 16-bit. Each thread has its own intern table,
// which holds one reference to every record it interned (so interned records stay unique while the
// thread lives) and drops them when the thread ends. Everything here works on the calling thread's
// records only, except the static records of MakeStaticStringRecord and EmptyStringRecord, which
// are never counted or freed.

#ifndef RUNTIME_BASE_STRINGS_STRING_STORAGE_H_
#define RUNTIME_BASE_STRINGS_STRING_STORAGE_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "runtime_base/strings/ref_string_record.h"

namespace runtime_base {

// Records with count 1 holding a copy of the characters, in the width given. `characters` may be
// null when `length` is 0.
RefStringRecord* MakeStringRecord8(const uint8_t* characters, uint32_t length);
RefStringRecord* MakeStringRecord16(const char16_t* characters, uint32_t length);

// Decodes UTF-8 (invalid sequences become U+FFFD) into a record of count 1. A decoded text longer
// than 2^32 - 1 units is a fatal trap.
RefStringRecord* MakeStringRecordFromUtf8(const char* bytes, size_t count);

// Records with count 1 whose `length` characters the caller writes through `*characters`.
RefStringRecord* MakeUninitializedStringRecord8(uint32_t length, uint8_t** characters);
RefStringRecord* MakeUninitializedStringRecord16(uint32_t length, char16_t** characters);

// A record over a copy of 8-bit `text` that is never freed: releases of its last handle leave it
// alive. `hash` is its precomputed plain hash, or 0 to compute it here. Static records may be
// shared only by code that does not count them from several threads at once.
RefStringRecord* MakeStaticStringRecord(const uint8_t* text, uint32_t length, uint32_t hash);

// Frees a record whose count reached 0. Static records only get their count back.
void FreeStringRecord(RefStringRecord* record);

// The unique interned record whose text equals `record`'s, with one reference for the caller
// (the text's first interned record may be 8-bit or 16-bit; texts are compared across widths).
RefStringRecord* InternStringRecord(RefStringRecord* record);

// The interned record of `length` characters read from the caller's buffer, with one reference
// for the caller: a record is made only when the text is not interned yet.
RefStringRecord* InternStringCharacters8(const uint8_t* characters, uint32_t length);
RefStringRecord* InternStringCharacters16(const char16_t* characters, uint32_t length);
// The same for 8-bit characters whose plain hash (ComputePlainStringHash8) the caller already
// has, so that it is not computed again.
RefStringRecord* InternStringCharacters8WithHash(const uint8_t* characters, uint32_t length,
                                                 uint32_t hash);
// Asks the processor to bring in the calling thread's intern table slot where a text of plain
// hash `hash` is looked up first. A parser that knows which names it will intern soon calls this
// ahead of time, so that the lookup does not wait on memory. A hint only: nothing changes.
void PrefetchInternedString(uint32_t hash);

// Whether `length` bytes at `a` and `b` agree, compared a word at a time inline: for the short
// names that interning and the style parser compare, a library call costs more than the
// comparison. From eight bytes on, the last word overlaps the one before it.
inline bool ShortTextsEqual(const uint8_t* a, const uint8_t* b, uint32_t length) {
  if (length < 8) {
    // Optimization: 4 to 7 units compare as two overlapping words.
    if (length >= 4) {
      uint32_t head_a;
      uint32_t head_b;
      uint32_t tail_a;
      uint32_t tail_b;
      memcpy(&head_a, a, 4);
      memcpy(&head_b, b, 4);
      memcpy(&tail_a, a + length - 4, 4);
      memcpy(&tail_b, b + length - 4, 4);
      return ((head_a ^ head_b) | (tail_a ^ tail_b)) == 0;
    }
    for (uint32_t i = 0; i < length; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  uint64_t x;
  uint64_t y;
  for (uint32_t at = 0; at + 8 < length; at += 8) {
    memcpy(&x, a + at, 8);
    memcpy(&y, b + at, 8);
    if (x != y) return false;
  }
  memcpy(&x, a + length - 8, 8);
  memcpy(&y, b + length - 8, 8);
  return x == y;
}

// Equality by length and characters across widths.
bool StringSpansEqual(const RefStringSpan& a, const RefStringSpan& b);
// The same, with ASCII letters compared without regard to case.
bool StringSpansEqualIgnoringAsciiCase(const RefStringSpan& a, const RefStringSpan& b);

// Computes the record's plain 24-bit hash, caches it in the record and returns it (never 0).
uint32_t ComputeRecordHash(RefStringRecord* record);

// The record's cached hash, computed first when it is not cached yet.
inline uint32_t RecordHash(RefStringRecord* record) {
  uint32_t hash = record->CachedHash();
  return hash != 0 ? hash : ComputeRecordHash(record);
}

// The number of records interned on the calling thread (for tests and memory reports).
size_t InternedStringCountForCurrentThread();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STRINGS_STRING_STORAGE_H_
