/*
 * Keeps one shared record per combination of prefix, local name and namespace, so that equal names
 * can be compared by pointer. Create looks the triple up in a process-wide open-addressing table
 * and either adds a reference to the record found or inserts a new one. Release drops a reference
 * and, at the last one, has Destroy take the record out of the table before its memory is freed.
 * Static names skip counting and stay for good. Slots are null, a deleted mark or a live record,
 * and the table is rebuilt as live and deleted slots fill it or as it empties, which invalidates
 * slot pointers.
 */
#include "engine/dom/names/qualified_name.h"

#include <string.h>

#include <new>

#include "base/check/check.h"
#include "engine/heap/hash_functions.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {
namespace {

// Both are null until InitStaticNames runs; a non-null g_any_name is also its sign that the work
// is done.
QualifiedName* g_any_name = nullptr;
QualifiedName* g_null_name = nullptr;

// The hash of a triple: its three record pointers, each spread by an odd multiplier and mixed as
// one word, cut to the 24 bits a name keeps (never 0, which marks a hash not yet computed). The
// table hashes every name it holds this way, so only its spread matters, not the values.
uint32_t HashComponents(RefStringRecord* prefix, RefStringRecord* local, RefStringRecord* ns) {
  // The strings are interned, so their record pointers stand for their text. Each component has
  // its own multiplier, so exchanging prefix and local name gives a different word; a null
  // component adds nothing.
  uint64_t word = reinterpret_cast<uintptr_t>(local) * 0x9E3779B97F4A7C15ull;
  word ^= reinterpret_cast<uintptr_t>(prefix) * 0xC2B2AE3D27D4EB4Full;
  word ^= reinterpret_cast<uintptr_t>(ns) * 0x165667B19E3779F9ull;
  uint32_t hash = HashInt64(word) & QualifiedName::kHashMask;
  return hash != 0 ? hash : 1;
}

// A null pointer gives the null string, which means no prefix or no namespace.
InternedString Interned(const char* text) {
  return text == nullptr ? InternedString() : InternedString(text);
}

// The null string for an empty namespace.
InternedString NormalizedNamespace(const InternedString& namespace_uri) {
  return namespace_uri.string().IsEmpty() ? InternedString() : namespace_uri;
}

// Changes only a to z and keeps the character width; other characters are copied as they are. Null
// stays null.
RefString AsciiUpperCase(const RefString& text) {
  RefString result;
  if (text.IsNull()) return result;
  if (text.Is8Bit()) {
    uint8_t* out = nullptr;
    result = RefString::Adopt(runtime_base::MakeUninitializedStringRecord8(text.Length(), &out));
    const uint8_t* in = text.record()->Characters8();
    for (uint32_t i = 0; i < text.Length(); ++i) {
      out[i] = (in[i] >= 'a' && in[i] <= 'z') ? static_cast<uint8_t>(in[i] - 32) : in[i];
    }
  } else {
    char16_t* out = nullptr;
    result = RefString::Adopt(runtime_base::MakeUninitializedStringRecord16(text.Length(), &out));
    const char16_t* in = text.record()->Characters16();
    for (uint32_t i = 0; i < text.Length(); ++i) {
      out[i] = (in[i] >= u'a' && in[i] <= u'z') ? static_cast<char16_t>(in[i] - 32) : in[i];
    }
  }
  return result;
}

QualifiedName** AllocateSlots(uint32_t capacity) {
  uint64_t bytes = uint64_t{capacity} * sizeof(QualifiedName*);
  void* memory = runtime_base::PartitionedAllocator::AllocateBuffer(bytes, "QualifiedNameTable");
  // A zeroed slot is an empty one, which is what ends a probe.
  memset(memory, 0, bytes);
  return static_cast<QualifiedName**>(memory);
}

}  // namespace

// QualifiedName. ----------------------------------------------------------------------------------

QualifiedName* QualifiedName::Create(const InternedString& prefix, const InternedString& local_name,
                                     const InternedString& namespace_uri) {
  QualifiedNameInternTable& table = QualifiedNameInternTable::Instance();
  // Normalised before hashing, so a null and an empty namespace lead to the same record.
  InternedString ns = NormalizedNamespace(namespace_uri);
  // Probing needs an allocated array, so the first name brings the table to 8 slots.
  if (table.slots_ == nullptr) table.Resize(table.GrowthCapacity(), nullptr);
  uint32_t hash = HashComponents(prefix.record(), local_name.record(), ns.record());
  auto [slot, found] =
      table.LookupComponents(prefix.record(), local_name.record(), ns.record(), hash);
  if (found) {
    AddReference(*slot);
    return *slot;
  }
  // The lookup may hand back a deleted slot for the new record; it then no longer counts as
  // deleted.
  if (reinterpret_cast<uintptr_t>(*slot) == QualifiedNameInternTable::kDeleted) {
    *slot = nullptr;
    table.NoteDeletedSlotReused();
  }
  void* memory =
      runtime_base::PartitionedAllocator::Allocate(sizeof(QualifiedName), "QualifiedName");
  QualifiedName* record = new (memory) QualifiedName();
  record->prefix_ = prefix;
  record->local_name_ = local_name;
  record->namespace_uri_ = ns;
  *slot = record;
  ++table.key_count_;
  // Live and deleted slots together must stay below half the capacity, so that probes end at an
  // empty slot. With 8 slots the fourth name triggers the rebuild, and the table grows to 16.
  if ((uint64_t{table.key_count_} + table.deleted_count()) * 2 >= table.capacity_) {
    // The rebuild frees the old array, so the slot is passed along and its new address taken back.
    slot = table.Resize(table.GrowthCapacity(), slot);
  }
  return *slot;
}

QualifiedName* QualifiedName::Create(const char* prefix, const char* local_name,
                                     const char* namespace_uri) {
  return Create(Interned(prefix), Interned(local_name), Interned(namespace_uri));
}

QualifiedName* QualifiedName::CreateStatic(QualifiedName** slot, const InternedString& local_name,
                                           const InternedString& namespace_uri) {
  // Note: the namespace is normalised here as in Create, so that a static name made with an empty
  // namespace is the very record Create gives for it.
  InternedString ns = NormalizedNamespace(namespace_uri);
  QualifiedNameInternTable& table = QualifiedNameInternTable::Instance();
  // The key count rises only when Create inserts, so comparing it afterwards tells a new record
  // from one that already existed.
  uint32_t keys_before = table.key_count_;
  QualifiedName* record = Create(InternedString(), local_name, ns);
  // A record made just now is marked static and keeps its count of 1 for good.
  if (table.key_count_ != keys_before && record->count_ == 1 && !record->IsStatic()) {
    record->hash_and_flags_ |= kStaticFlag;
  }
  *slot = record;
  return record;
}

QualifiedName* QualifiedName::CreateStaticLocal(QualifiedName** slot, const char* text) {
  return CreateStatic(slot, InternedString(text), InternedString());
}

void QualifiedName::Release(QualifiedName* name) {
  if (name == nullptr || name->IsStatic()) return;
  KILN_CHECK(name->count_ > 0, "a qualified name released more often than referenced");
  // Only the release that takes the count from 1 to 0 goes on to destroy the record.
  if (name->count_-- != 1) return;
  // Must come before the destructor, because finding the slot can still need the record's strings
  // for its hash.
  Destroy(name);
  name->~QualifiedName();
  runtime_base::PartitionedAllocator::Free(name);
}

void QualifiedName::Destroy(QualifiedName* record) {
  QualifiedNameInternTable& table = QualifiedNameInternTable::Instance();
  // A deleted mark replaces the record instead of null, since null would end the probe for names
  // that were placed beyond this slot.
  if (QualifiedName** slot = table.Find(record)) {
    *slot = reinterpret_cast<QualifiedName*>(QualifiedNameInternTable::kDeleted);
    --table.key_count_;
    // Keeps the top bit of the word as it is and raises the count held beside it.
    table.deleted_word_ = (table.deleted_word_ & 0x80000000u) | (table.deleted_count() + 1);
    // Halves the table when fewer than a sixth of its slots are live, never below 8 slots. With 16
    // slots, 2 live names shrink it and 3 do not.
    if (uint64_t{table.key_count_} * 6 < table.capacity_ && table.capacity_ > 8) {
      table.Resize(table.capacity_ / 2, nullptr);
    }
  }
  // The strings are dropped only now, after the lookup above has used them.
  record->local_name_upper_ = RefString();
  record->namespace_uri_ = InternedString();
  record->local_name_ = InternedString();
  record->prefix_ = InternedString();
}

void QualifiedName::InitStaticNames() {
  if (g_any_name != nullptr) return;
  QualifiedNameInternTable& table = QualifiedNameInternTable::Instance();
  // Room for the 807 static names without a rebuild: the next 2^k - 1 above them, doubled, + 2.
  uint32_t reserve = 807;
  uint32_t rounded = 1;
  while (rounded - 1 < reserve) rounded <<= 1;
  // For 807 names the loop stops at 1024, since 1023 is the first such value not below 807, and
  // the capacity becomes 2048. It must be a power of two because probing masks with the capacity
  // less one.
  uint64_t capacity = (uint64_t{rounded - 1} * 2) + 2;
  KILN_CHECK(capacity < (uint64_t{1} << 31), "the name table reservation overflows");
  if (table.capacity_ < capacity) table.Resize(static_cast<uint32_t>(capacity), nullptr);
  // The wildcard is "*" both as local name and as namespace, without a prefix.
  InternedString wildcard("*");
  CreateStatic(&g_any_name, wildcard, wildcard);
  CreateStatic(&g_null_name, InternedString(), InternedString());
}

QualifiedName* QualifiedName::AnyName() {
  InitStaticNames();
  return g_any_name;
}

QualifiedName* QualifiedName::NullName() {
  InitStaticNames();
  return g_null_name;
}

RefString QualifiedName::ToString() const {
  // Without a prefix the local name's own string is returned and nothing is built.
  if (prefix_.IsNull()) return local_name_.string();
  const RefString& prefix = prefix_.string();
  const RefString& local = local_name_.string();
  uint32_t length = prefix.Length() + 1 + local.Length();
  // The result is 8-bit only if both parts are; one 16-bit part makes the whole text 16-bit. "svg"
  // and "rect" give 3 + 1 + 4 = 8 characters.
  if (prefix.Is8Bit() && local.Is8Bit()) {
    uint8_t* out = nullptr;
    RefString text = RefString::Adopt(runtime_base::MakeUninitializedStringRecord8(length, &out));
    memcpy(out, prefix.record()->Characters8(), prefix.Length());
    out[prefix.Length()] = ':';
    if (local.Length() != 0) {
      memcpy(out + prefix.Length() + 1, local.record()->Characters8(), local.Length());
    }
    return text;
  }
  char16_t* out = nullptr;
  RefString text = RefString::Adopt(runtime_base::MakeUninitializedStringRecord16(length, &out));
  uint32_t at = 0;
  // Reads by index because either part may still be 8-bit here.
  for (uint32_t i = 0; i < prefix.Length(); ++i) out[at++] = prefix[i];
  out[at++] = u':';
  for (uint32_t i = 0; i < local.Length(); ++i) out[at++] = local[i];
  return text;
}

const RefString& QualifiedName::LocalNameUpper() {
  // Computed on the first call and kept in the record; null marks it as not yet computed. The
  // reference returned points into the record and lasts no longer than it does.
  if (local_name_upper_.IsNull()) local_name_upper_ = AsciiUpperCase(local_name_.string());
  return local_name_upper_;
}

uint32_t QualifiedName::ComponentsHash() const {
  return HashComponents(prefix_.record(), local_name_.record(), namespace_uri_.record());
}

uint32_t QualifiedName::Hash() {
  // The hash shares its word with the flags. HashComponents never gives 0, so 0 in the masked bits
  // means not yet computed, and storing the hash leaves the flags untouched.
  uint32_t hash = hash_and_flags_ & kHashMask;
  if (hash != 0) return hash;
  hash = ComponentsHash();
  hash_and_flags_ = (hash_and_flags_ & ~kHashMask) | hash;
  return hash;
}

// QualifiedNameInternTable. -----------------------------------------------------------------------

QualifiedNameInternTable& QualifiedNameInternTable::Instance() {
  // Never deleted, so names released during process exit still find the table.
  static QualifiedNameInternTable* table = new QualifiedNameInternTable();
  return *table;
}

uint32_t QualifiedNameInternTable::GrowthCapacity() const {
  if (capacity_ == 0) return 8;
  // Doubles when at least a third of the slots are live; otherwise the same capacity is returned,
  // and the rebuild merely clears deleted marks. With 16 slots, 6 live names give 32 and 5 give
  // 16.
  if (uint64_t{key_count_} * 6 >= uint64_t{capacity_} * 2) {
    uint64_t doubled = uint64_t{capacity_} * 2;
    KILN_CHECK(doubled <= UINT32_MAX, "the name table's size overflows");
    return static_cast<uint32_t>(doubled);
  }
  return capacity_;
}

void QualifiedNameInternTable::NoteDeletedSlotReused() {
  // Call only when a deleted slot was just taken: the count must be at least 1, or the subtraction
  // would wrap.
  deleted_word_ = (deleted_word_ & 0x80000000u) | (deleted_count() - 1);
}

template <typename Matches>
std::pair<QualifiedName**, bool> QualifiedNameInternTable::Probe(uint32_t hash, Matches&& matches) {
  uint32_t mask = capacity_ - 1;
  uint32_t index = hash & mask;
  uint32_t step = 0;
  QualifiedName** deleted = nullptr;
  for (;;) {
    QualifiedName** slot = &slots_[index];
    // An empty slot proves the name absent. The last deleted slot passed is offered first for
    // insertion, so it gets used again.
    if (*slot == nullptr) return {deleted != nullptr ? deleted : slot, false};
    if (reinterpret_cast<uintptr_t>(*slot) == kDeleted) {
      // The search goes on past a deleted slot, because the name may sit further along.
      deleted = slot;
    } else if (matches(*slot)) {
      return {slot, true};
    }
    // The step is worked out only after a first miss, then kept for the whole probe.
    if (step == 0) step = DoubleHashStep(hash);
    index = (index + step) & mask;
  }
}

std::pair<QualifiedName**, bool> QualifiedNameInternTable::LookupComponents(RefStringRecord* prefix,
                                                                            RefStringRecord* local,
                                                                            RefStringRecord* ns,
                                                                            uint32_t hash) {
  return Probe(hash, [&](const QualifiedName* record) {
    return record->prefix_.record() == prefix && record->local_name_.record() == local &&
           record->namespace_uri_.record() == ns;
  });
}

std::pair<QualifiedName**, bool> QualifiedNameInternTable::LookupForInsert(QualifiedName* record) {
  // Matches by identity, for a record that already exists. Its Hash comes from the same
  // HashComponents as the one in Create, so both follow the same path through the slots.
  return Probe(record->Hash(), [record](const QualifiedName* stored) { return stored == record; });
}

QualifiedName** QualifiedNameInternTable::Find(QualifiedName* record) {
  if (slots_ == nullptr) return nullptr;
  auto [slot, found] = LookupForInsert(record);
  return found ? slot : nullptr;
}

QualifiedName** QualifiedNameInternTable::Resize(uint32_t new_capacity, QualifiedName** tracked) {
  QualifiedName** old = slots_;
  uint32_t old_capacity = capacity_;
  // The new array and capacity are installed before the loop, because the lookup inside it probes
  // the current members.
  slots_ = AllocateSlots(new_capacity);
  capacity_ = new_capacity;
  QualifiedName** result = nullptr;
  for (uint32_t i = 0; i < old_capacity; ++i) {
    // Empty and deleted slots are left behind, so the new array holds live names only.
    if (!IsLive(old[i])) continue;
    QualifiedName** target = LookupForInsert(old[i]).first;
    *target = old[i];
    // Follows the caller's slot to its new place; the result is null when no slot was tracked.
    if (&old[i] == tracked) result = target;
  }
  // Sets the deleted count to 0 and preserves the top bit.
  deleted_word_ &= 0x80000000u;
  if (old != nullptr) runtime_base::PartitionedAllocator::FreeBuffer(old);
  return result;
}

}  // namespace engine
