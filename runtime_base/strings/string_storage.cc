#include "runtime_base/strings/string_storage.h"

#include <stdlib.h>
#include <string.h>

#include <string>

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

// The calling thread's interned records, found by text: an open-addressed table with linear
// probing over a power-of-two array of slots. Each slot keeps its record's hash beside the record
// pointer, so a probe reads the record's characters only where the hashes agree, and growing
// never reads a record. The table holds one reference to every record in it; a record the table
// holds cannot die, so entries are never removed while the thread lives.
class InternTable {
 public:
  struct Slot {
    RefStringRecord* record;
    uint32_t hash;  // the record's plain hash (never 0); 0 marks an empty slot
  };

  InternTable() { Allocate(kInitialCapacity); }
  ~InternTable() { free(slots_); }
  InternTable(const InternTable&) = delete;
  InternTable& operator=(const InternTable&) = delete;

  // The slot holding the record whose text is `span`'s, or the empty slot where such a record
  // belongs. Room for one more record is made first, so the empty slot may be filled by Add.
  Slot* Lookup(const RefStringSpan& span, uint32_t hash) {
    if ((size_ + 1) * 2 > static_cast<size_t>(mask_) + 1) Grow();
    for (uint32_t index = hash & mask_;; index = (index + 1) & mask_) {
      Slot* slot = &slots_[index];
      if (slot->hash == 0) return slot;
      if (slot->hash == hash && StringSpansEqual(span, SpanOf(slot->record))) return slot;
    }
  }

  // Fills the empty slot that Lookup returned for `record`'s text.
  void Add(Slot* slot, RefStringRecord* record, uint32_t hash) {
    slot->record = record;
    slot->hash = hash;
    ++size_;
  }

  size_t size() const { return size_; }

  void Prefetch(uint32_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

  // Calls `visit` with every record (the table must not change meanwhile).
  template <typename Visit>
  void ForEachRecord(Visit visit) const {
    for (uint32_t i = 0; i <= mask_; ++i) {
      if (slots_[i].hash != 0) visit(slots_[i].record);
    }
  }

 private:
  static constexpr uint32_t kInitialCapacity = 64;

  void Allocate(uint32_t capacity) {
    slots_ = static_cast<Slot*>(calloc(capacity, sizeof(Slot)));
    KILN_CHECK(slots_ != nullptr, "out of memory for the intern table");
    mask_ = capacity - 1;
  }

  // Doubles the slot array, placing every entry by its kept hash.
  void Grow() {
    KILN_CHECK(mask_ < (1u << 31) - 1, "intern table too large");
    Slot* old_slots = slots_;
    uint32_t old_capacity = mask_ + 1;
    Allocate(old_capacity * 2);
    for (uint32_t i = 0; i < old_capacity; ++i) {
      if (old_slots[i].hash == 0) continue;
      uint32_t index = old_slots[i].hash & mask_;
      while (slots_[index].hash != 0) index = (index + 1) & mask_;
      slots_[index] = old_slots[i];
    }
    free(old_slots);
  }

  Slot* slots_ = nullptr;
  uint32_t mask_ = 0;  // capacity - 1
  size_t size_ = 0;
};

// The calling thread's table once it has one, kept beside the slot so that finding it is one
// load; set when the slot's value is read or made, cleared when the slot's destructor ends it.
constinit thread_local InternTable* t_intern_table = nullptr;

void DestroyInternTable(void* value) {
  auto* table = static_cast<InternTable*>(value);
  if (t_intern_table == table) t_intern_table = nullptr;
  table->ForEachRecord([](RefStringRecord* record) {
    // The table's reference; records that handles still hold live on as plain records.
    record->hash_and_flags &= ~kRefStringInterned;
    if (--record->count == 0) FreeStringRecord(record);
  });
  delete table;
}

constinit base::ThreadSlot g_intern_table_slot;

[[gnu::noinline]] InternTable* CurrentInternTableFromSlot(bool create) {
  static const bool allocated = (g_intern_table_slot.Allocate(&DestroyInternTable), true);
  (void)allocated;
  auto* table = static_cast<InternTable*>(g_intern_table_slot.Get());
  if (table == nullptr && create) {
    table = new InternTable();
    g_intern_table_slot.Set(table);
  }
  t_intern_table = table;
  return table;
}

InternTable* CurrentInternTable(bool create) {
  if (InternTable* table = t_intern_table; table != nullptr) return table;
  return CurrentInternTableFromSlot(create);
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
  uint32_t hash = RecordHash(record);
  InternTable* table = CurrentInternTable(true);
  InternTable::Slot* slot = table->Lookup(SpanOf(record), hash);
  if (slot->record != nullptr) {
    ++slot->record->count;
    return slot->record;
  }
  // The record itself becomes its text's interned record: one reference for the table, one for
  // the caller.
  record->hash_and_flags |= kRefStringInterned;
  record->count += 2;
  table->Add(slot, record, hash);
  return record;
}

namespace {

// Gives width to spans over outside 16-bit characters (a span names its width by its record).
constinit const RefStringRecord g_outside_16bit_marker = {1, 0, kRefStringStatic};

RefStringRecord* InternOutsideSpan(const RefStringSpan& span, uint32_t hash) {
  InternTable* table = CurrentInternTable(true);
  InternTable::Slot* slot = table->Lookup(span, hash);
  if (slot->record != nullptr) {
    ++slot->record->count;
    return slot->record;
  }
  // A new record of the span's width, interned with its hash cached: one reference for the
  // table, one for the caller.
  RefStringRecord* record = span.Is8Bit() ? MakeStringRecord8(span.Characters8(), span.length)
                                          : MakeStringRecord16(span.Characters16(), span.length);
  record->hash_and_flags |= kRefStringInterned | hash;
  record->count = 2;
  table->Add(slot, record, hash);
  return record;
}

}  // namespace

RefStringRecord* InternStringCharacters8(const uint8_t* characters, uint32_t length) {
  RefStringSpan span{EmptyStringRecord(), characters, length};
  return InternOutsideSpan(span, PlainSpanHash(span));
}

RefStringRecord* InternStringCharacters8WithHash(const uint8_t* characters, uint32_t length,
                                                 uint32_t hash) {
  KILN_DCHECK(hash == ComputePlainStringHash8(characters, length),
              "the given hash is the text's plain hash");
  return InternOutsideSpan(RefStringSpan{EmptyStringRecord(), characters, length}, hash);
}

void PrefetchInternedString(uint32_t hash) { CurrentInternTable(true)->Prefetch(hash); }

RefStringRecord* InternStringCharacters16(const char16_t* characters, uint32_t length) {
  RefStringSpan span{&g_outside_16bit_marker, characters, length};
  return InternOutsideSpan(span, PlainSpanHash(span));
}

bool StringSpansEqual(const RefStringSpan& a, const RefStringSpan& b) {
  if (a.length != b.length) return false;
  if (a.length == 0) return true;
  if (a.Is8Bit() && b.Is8Bit()) {
    if (a.length <= 32) {
      return ShortTextsEqual(static_cast<const uint8_t*>(a.characters),
                             static_cast<const uint8_t*>(b.characters), a.length);
    }
    return memcmp(a.characters, b.characters, a.length) == 0;
  }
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
