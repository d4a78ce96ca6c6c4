// SharedTokenSet: the parsed form of a whitespace-separated token value (the class attribute
// above all), made once per distinct value and shared by every holder of that value through the
// process-wide SharedTokenSetRegistry.
//
//   engine::SharedTokenSet* classes = nullptr;                         // a holder
//   engine::SharedTokenSet::Set(&classes, engine::InternedString("a b"), 0);
//   classes->size();                                                    // 2: "a", "b"
//   engine::SharedTokenSet::Release(&classes);                          // the last one frees it
//
// Tokens keep their order and their duplicates ("a b a" has three). Case mode 1 (class names of
// a quirks-mode document) folds a value with upper-case or non-ASCII characters first and shares
// the set of the folded value ("A" gets the set of "a"). A set is counted by its holders; the
// registry's entry does not count, and the last release takes the value out of the registry.
// Sets are not collected (partitioned allocator). Main thread only: plain counts, no locks.

#ifndef ENGINE_DOM_NAMES_SHARED_TOKEN_SET_H_
#define ENGINE_DOM_NAMES_SHARED_TOKEN_SET_H_

#include <stdint.h>

#include "engine/heap/buffer_vector.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

class SharedTokenSet {
 public:
  // The set of `value` with one reference for the caller, made and registered on a miss.
  static SharedTokenSet* GetOrCreate(const InternedString& value);
  // The holder takes the set of `value` (null releases the holder's set); case mode 1 folds.
  static void Set(SharedTokenSet** holder, const InternedString& value, int32_t case_mode);
  // The holder takes `set` (a reference the caller hands over); its previous set loses one.
  static void Assign(SharedTokenSet** holder, SharedTokenSet* set);
  static void Release(SharedTokenSet** holder) { Assign(holder, nullptr); }

  const InternedString& key() const { return key_; }
  uint32_t size() const { return tokens_.size(); }
  const InternedString& operator[](uint32_t i) const { return tokens_[i]; }
  int32_t reference_count() const { return count_; }
  // Whether every token of `other` is one of this set's (by record).
  bool ContainsAll(const SharedTokenSet* other) const;
  bool Contains(const InternedString& token) const;

 private:
  explicit SharedTokenSet(const InternedString& key);
  void Tokenize();

  int32_t count_ = 1;
  InternedString key_;
  InlineVector<InternedString, 4> tokens_;
};

// The registry: value -> set, keyed by the value's interned record.
class SharedTokenSetRegistry {
 public:
  using Table = InternedStringHashMap<SharedTokenSet*>;
  static Table& Instance();
};

// True when any character is an ASCII upper-case letter or above U+007F.
bool HasUpperOrNonAscii(const RefString& value);

// The simple Unicode case fold of every character.
RefString FoldCase(const RefString& value);

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_SHARED_TOKEN_SET_H_
