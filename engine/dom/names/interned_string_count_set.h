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
#include <unordered_map>

namespace engine {

class InternedStringCountSet {
 public:
  // Raises the name's count; false (and nothing changes) for the empty name.
  bool Add(const std::string& name) {
    if (name.empty()) return false;
    ++counts_[name];
    return true;
  }
  // Lowers the name's count, dropping it at 0; false when it was absent or empty.
  bool Remove(const std::string& name) {
    auto found = counts_.find(name);
    if (found == counts_.end()) return false;
    if (--found->second == 0) counts_.erase(found);
    return true;
  }
  int32_t Count(const std::string& name) const {
    auto found = counts_.find(name);
    return found != counts_.end() ? found->second : 0;
  }
  bool Contains(const std::string& name) const { return counts_.count(name) != 0; }
  size_t size() const { return counts_.size(); }
  void Clear() { counts_.clear(); }

 private:
  std::unordered_map<std::string, int32_t> counts_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_INTERNED_STRING_COUNT_SET_H_
