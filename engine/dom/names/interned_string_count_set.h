// InternedStringCountSet: a count per name, for names that several elements may contribute at
// once (the HTML document's named items). A name is present while its count is above 0.
//
//   engine::InternedStringCountSet counts;
//   counts.Add(name);  counts.Add(name);   // Count(name) == 2
//   counts.Remove(name);                    // Count(name) == 1
//
// The empty name never enters; removing a name that is absent changes nothing. Main thread only.

#ifndef ENGINE_DOM_NAMES_INTERNED_STRING_COUNT_SET_H_
#define ENGINE_DOM_NAMES_INTERNED_STRING_COUNT_SET_H_

#include <stdint.h>

#include <string>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

// The interned string of UTF-8 text (a name that script or a test gives as bytes).
inline InternedString InternedStringOfUtf8(const std::string& text) {
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return InternedString(made);
}

class InternedStringCountSet {
 public:
  // Raises the name's count; false (and nothing changes) for the empty name.
  bool Add(const InternedString& name) {
    if (name.IsNull() || name.string().IsEmpty()) return false;
    auto [bucket, is_new] = counts_.Add(name.record(), 0);
    ++bucket->value;
    return true;
  }
  // Lowers the name's count, dropping it at 0; false when it was absent or empty.
  bool Remove(const InternedString& name) {
    if (name.IsNull()) return false;
    auto* found = counts_.Find(name.record());
    if (found == nullptr) return false;
    if (--found->value == 0) counts_.Remove(found);
    return true;
  }
  int32_t Count(const InternedString& name) const {
    if (name.IsNull()) return 0;
    auto* found = counts_.Find(name.record());
    return found != nullptr ? found->value : 0;
  }
  bool Contains(const InternedString& name) const { return Count(name) != 0; }
  // The same by UTF-8 text.
  bool Add(const std::string& name) { return Add(InternedStringOfUtf8(name)); }
  bool Remove(const std::string& name) { return Remove(InternedStringOfUtf8(name)); }
  int32_t Count(const std::string& name) const { return Count(InternedStringOfUtf8(name)); }
  bool Contains(const std::string& name) const { return Count(name) != 0; }
  size_t size() const { return counts_.size(); }
  void Clear() { counts_.Clear(); }

 private:
  InternedStringHashMap<int32_t> counts_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_INTERNED_STRING_COUNT_SET_H_
