#include "runtime_base/strings/string_storage.h"

#include <string.h>

#include <string>
#include <unordered_set>

#include "base/check/check.h"
#include "base/text/utf_conversion.h"
#include "base/threads/thread_slot.h"
#include "runtime_base/heap/partitioned_allocator.h"
#include "runtime_base/strings/string_hasher.h"

namespace runtime_base {

namespace internal {
constinit const RefStringRecord g_empty_string_record = {1, 0, kRefStringIs8Bit | kRefStringStatic};
}  // namespace internal

namespace {

// Static records keep a count far from 0, and get it back whenever a release reaches 0.
constexpr int32_t kStaticRecordCount = 1 << 30;

void* AllocateRecordMemory(uint64_t size) { return PartitionedAllocator::Allocate(size, nullptr); }

void FreeRecordMemory(void* memory) { PartitionedAllocator::Free(memory); }

RefStringRecord* AllocateRecord(uint32_t length, bool is_8bit) {
  uint64_t size = sizeof(RefStringRecord) + static_cast<uint64_t>(length) * (is_8bit ? 1 : 2);
  auto* record = static_cast<RefStringRecord*>(AllocateRecordMemory(size));
  record->count = 1;
  record->length = length;
  record->hash_and_flags = is_8bit ? kRefStringIs8Bit : 0;
  return record;
}

bool AllBelow256(const char16_t* units, size_t count) {
  char16_t any = 0;
  for (size_t i = 0; i < count; ++i) any |= units[i];
  return any < 256;
}

// Reads unit i of a span whatever its width.
inline char16_t UnitAt(const RefStringSpan& span, uint32_t i) {
  return span.Is8Bit() ? span.Characters8()[i] : span.Characters16()[i];
}

uint32_t PlainSpanHash(const RefStringSpan& span) {
  return span.Is8Bit() ? ComputePlainStringHash8(span.Characters8(), span.length)
                       : ComputePlainStringHash16(span.Characters16(), span.length);
}

RefStringSpan SpanOf(const RefStringRecord* record) {
  return RefStringSpan{record, record->Characters(), record->length};
}

// The calling thread's interned records, found by text. Each entry holds one reference.
struct InternKey {
  RefStringSpan span;
  uint32_t hash;
};

struct InternHash {
  using is_transparent = void;
  size_t operator()(RefStringRecord* record) const { return RecordHash(record); }
  size_t operator()(const InternKey& key) const { return key.hash; }
};

struct InternEqual {
  using is_transparent = void;
  bool operator()(RefStringRecord* a, RefStringRecord* b) const { return a == b; }
  bool operator()(const InternKey& key, RefStringRecord* record) const {
    return StringSpansEqual(key.span, SpanOf(record));
  }
  bool operator()(RefStringRecord* record, const InternKey& key) const {
    return StringSpansEqual(key.span, SpanOf(record));
  }
};

using InternTable = std::unordered_set<RefStringRecord*, InternHash, InternEqual>;

void DestroyInternTable(void* value) {
  auto* table = static_cast<InternTable*>(value);
  for (RefStringRecord* record : *table) {
    // The table's reference; records that handles still hold live on as plain records.
    record->hash_and_flags &= ~kRefStringInterned;
    if (--record->count == 0) FreeStringRecord(record);
  }
  delete table;
}

constinit base::ThreadSlot g_intern_table_slot;

InternTable* CurrentInternTable(bool create) {
  static const bool allocated = (g_intern_table_slot.Allocate(&DestroyInternTable), true);
  (void)allocated;
  auto* table = static_cast<InternTable*>(g_intern_table_slot.Get());
  if (table == nullptr && create) {
    table = new InternTable();
    g_intern_table_slot.Set(table);
  }
  return table;
}

}  // namespace

RefStringRecord* MakeStringRecord8(const uint8_t* characters, uint32_t length) {
  RefStringRecord* record = AllocateRecord(length, true);
  if (length != 0) memcpy(record->Characters8(), characters, length);
  return record;
}

RefStringRecord* MakeStringRecord16(const char16_t* characters, uint32_t length) {
  RefStringRecord* record = AllocateRecord(length, false);
  if (length != 0) memcpy(record->Characters16(), characters, length * sizeof(char16_t));
  return record;
}

RefStringRecord* MakeStringRecordFromUtf8(const char* bytes, size_t count) {
  if (base::IsAsciiText(bytes, count)) {
    KILN_CHECK(count <= UINT32_MAX, "string longer than 2^32 - 1 characters");
    return MakeStringRecord8(reinterpret_cast<const uint8_t*>(bytes), static_cast<uint32_t>(count));
  }
  std::u16string units;
  base::ConvertUtf8ToWideInto(bytes, count, &units);
  KILN_CHECK(units.size() <= UINT32_MAX, "string longer than 2^32 - 1 characters");
  uint32_t length = static_cast<uint32_t>(units.size());
  if (!AllBelow256(units.data(), length)) return MakeStringRecord16(units.data(), length);
  // Latin-1 text decoded from UTF-8 is kept in 8 bits.
  RefStringRecord* record = AllocateRecord(length, true);
  for (uint32_t i = 0; i < length; ++i) record->Characters8()[i] = static_cast<uint8_t>(units[i]);
  return record;
}

RefStringRecord* MakeUninitializedStringRecord8(uint32_t length, uint8_t** characters) {
  RefStringRecord* record = AllocateRecord(length, true);
  *characters = record->Characters8();
  return record;
}

RefStringRecord* MakeUninitializedStringRecord16(uint32_t length, char16_t** characters) {
  RefStringRecord* record = AllocateRecord(length, false);
  *characters = record->Characters16();
  return record;
}

RefStringRecord* MakeStaticStringRecord(const uint8_t* text, uint32_t length, uint32_t hash) {
  RefStringRecord* record = MakeStringRecord8(text, length);
  record->count = kStaticRecordCount;
  if (hash == 0) hash = ComputePlainStringHash8(text, length);
  record->hash_and_flags |= kRefStringStatic | (hash & kRefStringHashMask);
  return record;
}

void FreeStringRecord(RefStringRecord* record) {
  if (record->IsStatic()) {
    record->count = kStaticRecordCount;
    return;
  }
  FreeRecordMemory(record);
}

RefStringRecord* InternStringRecord(RefStringRecord* record) {
  if (record->IsInterned()) {
    ++record->count;
    return record;
  }
  InternTable* table = CurrentInternTable(true);
  auto found = table->find(InternKey{SpanOf(record), RecordHash(record)});
  if (found != table->end()) {
    ++(*found)->count;
    return *found;
  }
  // The record itself becomes its text's interned record: one reference for the table, one for
  // the caller.
  record->hash_and_flags |= kRefStringInterned;
  record->count += 2;
  table->insert(record);
  return record;
}

namespace {

// Gives width to spans over outside 16-bit characters (a span names its width by its record).
constinit const RefStringRecord g_outside_16bit_marker = {1, 0, kRefStringStatic};

RefStringRecord* InternOutsideSpan(const RefStringSpan& span) {
  InternTable* table = CurrentInternTable(true);
  auto found = table->find(InternKey{span, PlainSpanHash(span)});
  if (found != table->end()) {
    ++(*found)->count;
    return *found;
  }
  RefStringRecord* record = span.Is8Bit() ? MakeStringRecord8(span.Characters8(), span.length)
                                          : MakeStringRecord16(span.Characters16(), span.length);
  RefStringRecord* interned = InternStringRecord(record);
  --record->count;  // the table's and the caller's references remain
  return interned;
}

}  // namespace

RefStringRecord* InternStringCharacters8(const uint8_t* characters, uint32_t length) {
  return InternOutsideSpan(RefStringSpan{EmptyStringRecord(), characters, length});
}

RefStringRecord* InternStringCharacters16(const char16_t* characters, uint32_t length) {
  return InternOutsideSpan(RefStringSpan{&g_outside_16bit_marker, characters, length});
}

bool StringSpansEqual(const RefStringSpan& a, const RefStringSpan& b) {
  if (a.length != b.length) return false;
  if (a.length == 0) return true;
  if (a.Is8Bit() && b.Is8Bit()) return memcmp(a.characters, b.characters, a.length) == 0;
  if (!a.Is8Bit() && !b.Is8Bit()) {
    return memcmp(a.characters, b.characters, a.length * sizeof(char16_t)) == 0;
  }
  for (uint32_t i = 0; i < a.length; ++i) {
    if (UnitAt(a, i) != UnitAt(b, i)) return false;
  }
  return true;
}

bool StringSpansEqualIgnoringAsciiCase(const RefStringSpan& a, const RefStringSpan& b) {
  if (a.length != b.length) return false;
  for (uint32_t i = 0; i < a.length; ++i) {
    char16_t x = UnitAt(a, i);
    char16_t y = UnitAt(b, i);
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

uint32_t ComputeRecordHash(RefStringRecord* record) {
  uint32_t hash = PlainSpanHash(SpanOf(record));
  record->hash_and_flags = (record->hash_and_flags & ~kRefStringHashMask) | hash;
  return hash;
}

size_t InternedStringCountForCurrentThread() {
  InternTable* table = CurrentInternTable(false);
  return table == nullptr ? 0 : table->size();
}

}  // namespace runtime_base
