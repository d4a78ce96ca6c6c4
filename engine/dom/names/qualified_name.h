// QualifiedName: the one shared record of a (prefix, local name, namespace) triple, which every tag
// and attribute name of the node tree is, and QualifiedNameInternTable, the process-wide table
// that keeps each triple unique.
//
//   engine::QualifiedName* div = engine::QualifiedName::Create(
//       engine::InternedString(), engine::InternedString("div"), html_namespace);  // counted
//   bool same = div == other;                      // one record per triple: compare pointers
//   engine::RefString text = div->ToString();      // "div", or "prefix:local"
//   engine::QualifiedName::Release(div);           // the last release removes it from the table
//
// Components are interned strings; an empty namespace is stored as the null string, for ordinary
// and static names alike, so that both kinds of creation give the same record for one name.
// Static names (flag bit 24) are never counted and never freed; QualifiedNameRef holds a counted
// reference and skips static records. Two names are the same attribute name when they are the
// same record or their local names and namespaces are the same interned strings (the prefix takes
// no part: SameAttributeName).
//
// Records are not collected: they come from the partitioned allocator and live from Create to
// their last Release. The table and the counts are plain, used on the engine's main thread only,
// like the interned strings the records hold.

#ifndef ENGINE_DOM_NAMES_QUALIFIED_NAME_H_
#define ENGINE_DOM_NAMES_QUALIFIED_NAME_H_

#include <stdint.h>

#include <utility>

#include "engine/heap/ref_string.h"

namespace engine {

class QualifiedName {
 public:
  static constexpr uint32_t kHashMask = 0x00FFFFFF;
  static constexpr uint32_t kStaticFlag = 0x01000000;

  // The record of the triple with one reference added (none for a static record), made and
  // entered when absent. An empty namespace is taken as the null namespace.
  static QualifiedName* Create(const InternedString& prefix, const InternedString& local_name,
                               const InternedString& namespace_uri);
  // Texts are interned first; a null text is the null string.
  static QualifiedName* Create(const char* prefix, const char* local_name,
                               const char* namespace_uri);
  // The record of (no prefix, local name, namespace) marked static when new, stored into `*slot`
  // and returned. An existing ordinary record of the triple is returned with a reference added.
  static QualifiedName* CreateStatic(QualifiedName** slot, const InternedString& local_name,
                                     const InternedString& namespace_uri);
  // CreateStatic with the interned `text` as local name and the null namespace.
  static QualifiedName* CreateStaticLocal(QualifiedName** slot, const char* text);

  // Adds a reference (nothing for null or static records).
  static void AddReference(QualifiedName* name) {
    if (name != nullptr && !name->IsStatic()) ++name->count_;
  }
  // Drops a reference; the last one removes the record from the table and frees it. Nothing for
  // null or static records.
  static void Release(QualifiedName* name);

  // Once at engine start-up (later calls do nothing): sizes the table for the static names and
  // makes AnyName() and NullName().
  static void InitStaticNames();
  // The wildcard name (prefix null, local name and namespace "*"), which tag-name matching takes
  // for every element; and the name of three null strings.
  static QualifiedName* AnyName();
  static QualifiedName* NullName();

  const InternedString& prefix() const { return prefix_; }
  const InternedString& local_name() const { return local_name_; }
  const InternedString& namespace_uri() const { return namespace_uri_; }
  bool IsStatic() const { return (hash_and_flags_ & kStaticFlag) != 0; }
  int32_t reference_count() const { return count_; }

  // The qualified name text: the local name without a prefix, else prefix, ':', local name.
  RefString ToString() const;
  // The ASCII upper-case local name, made on first use and cached.
  const RefString& LocalNameUpper();
  // The hash of the three component pointers; neither read from nor written into the cache.
  uint32_t ComponentsHash() const;
  // The cached hash, computed and stored first when it is still 0.
  uint32_t Hash();

  // Same record, or the same local name and namespace records.
  static bool SameAttributeName(const QualifiedName* a, const QualifiedName* b) {
    return a == b || (a->local_name_.record() == b->local_name_.record() &&
                      a->namespace_uri_.record() == b->namespace_uri_.record());
  }

 private:
  friend class QualifiedNameInternTable;
  QualifiedName() = default;
  ~QualifiedName() = default;

  // Removes the record from the table and releases its strings; the caller frees the memory.
  static void Destroy(QualifiedName* record);

  int32_t count_ = 1;
  uint32_t hash_and_flags_ = 0;
  InternedString prefix_;
  InternedString local_name_;
  InternedString namespace_uri_;
  RefString local_name_upper_;
};

// A counted reference to a name (static records are not counted).
class QualifiedNameRef {
 public:
  QualifiedNameRef() = default;
  // Takes over one reference of `name`.
  static QualifiedNameRef Adopt(QualifiedName* name) {
    QualifiedNameRef ref;
    ref.name_ = name;
    return ref;
  }
  // Adds a reference to `name`.
  explicit QualifiedNameRef(QualifiedName* name) : name_(name) {
    QualifiedName::AddReference(name);
  }
  QualifiedNameRef(const QualifiedNameRef& other) : QualifiedNameRef(other.name_) {}
  QualifiedNameRef(QualifiedNameRef&& other) noexcept
      : name_(std::exchange(other.name_, nullptr)) {}
  QualifiedNameRef& operator=(QualifiedNameRef other) {
    std::swap(name_, other.name_);
    return *this;
  }
  ~QualifiedNameRef() { QualifiedName::Release(name_); }

  QualifiedName* get() const { return name_; }
  QualifiedName* operator->() const { return name_; }
  explicit operator bool() const { return name_ != nullptr; }

 private:
  QualifiedName* name_ = nullptr;
};

// The process-wide table of name records: open addressing over slots (0 empty, all ones deleted)
// by each record's cached hash, with the double-hashing step of the engine's tables.
class QualifiedNameInternTable {
 public:
  static QualifiedNameInternTable& Instance();

  // The slot holding `record`, or null.
  QualifiedName** Find(QualifiedName* record);
  uint32_t capacity() const { return capacity_; }
  uint32_t key_count() const { return key_count_; }
  uint32_t deleted_count() const { return deleted_word_ & 0x7FFFFFFF; }

 private:
  friend class QualifiedName;
  static constexpr uintptr_t kDeleted = ~uintptr_t{0};

  // The slot of the record with these three components, else where it would go: the last deleted
  // slot the probe met, or the empty slot that ended it.
  std::pair<QualifiedName**, bool> LookupComponents(RefStringRecord* prefix, RefStringRecord* local,
                                                    RefStringRecord* ns, uint32_t hash);
  // The probe of every lookup: the matching slot, else the last deleted slot passed or the empty
  // slot that ended the probe.
  template <typename Matches>
  std::pair<QualifiedName**, bool> Probe(uint32_t hash, Matches&& matches);
  // The slot of `record` (by pointer) or where it would go, caching its hash first.
  std::pair<QualifiedName**, bool> LookupForInsert(QualifiedName* record);
  // Rebuilds at `new_capacity`; returns the new slot of the tracked slot's entry.
  QualifiedName** Resize(uint32_t new_capacity, QualifiedName** tracked);
  // The growth rule after an insertion: 8 from nothing, double when a third full, else the same.
  uint32_t GrowthCapacity() const;
  void NoteDeletedSlotReused();
  static bool IsLive(const QualifiedName* slot) {
    return slot != nullptr && reinterpret_cast<uintptr_t>(slot) != kDeleted;
  }

  QualifiedName** slots_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t key_count_ = 0;
  uint32_t deleted_word_ = 0;
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_QUALIFIED_NAME_H_
