/*
 * Copies, compares and looks up maps from an area name to its rectangle, handing the name's string
 * record to the hash table underneath. FindBucket is the one lookup path behind Find and
 * FindMutable. Add stops on a null name, while a lookup with one simply finds nothing.
 */
#include "engine/css/values/grid_area_names.h"

#include "base/check/check.h"

namespace engine {

void NamedGridAreaMap::Copy(NamedGridAreaMap* destination, const NamedGridAreaMap& source) {
  if (destination == &source) return;
  destination->table_.Clear();
  if (source.size() == 0) return;
  // Ends as the smallest power of two strictly above the count. 3 names give 4 and a capacity of
  // 8; 4 names give 8 and a capacity of 16.
  uint64_t power = 1;
  while (power <= source.size()) power <<= 1;
  uint64_t capacity = power * 2 < Table::kMinimumTableSize ? Table::kMinimumTableSize : power * 2;
  KILN_CHECK(capacity < (uint64_t{1} << 31), "grid area map capacity overflows");
  destination->table_.Rehash(static_cast<uint32_t>(capacity), nullptr);
  source.ForEach([&](RefStringRecord* name, const GridCellRect& area) {
    destination->table_.Add(name, area);
  });
}

bool NamedGridAreaMap::Equals(const NamedGridAreaMap& a, const NamedGridAreaMap& b) {
  if (a.size() != b.size()) return false;
  bool equal = true;
  // With equal counts and unique names, finding all of a's names in b is enough. The visit cannot
  // be stopped, so the flag skips the rest.
  a.ForEach([&](RefStringRecord* name, const GridCellRect& area) {
    if (!equal) return;
    Bucket* other = b.table_.Find(name);
    equal = other != nullptr && other->value == area;
  });
  return equal;
}

std::pair<NamedGridAreaMap::Bucket*, bool> NamedGridAreaMap::Add(const RefString& name,
                                                                 const GridCellRect& area) {
  KILN_CHECK(!name.IsNull(), "grid areas need a name");
  return table_.Add(name.record(), area);
}

NamedGridAreaMap::Bucket* NamedGridAreaMap::FindBucket(const RefString& name) const {
  if (name.IsNull()) return nullptr;
  return table_.Find(name.record());
}

const GridCellRect* NamedGridAreaMap::Find(const RefString& name) const {
  Bucket* bucket = FindBucket(name);
  return bucket != nullptr ? &bucket->value : nullptr;
}

GridCellRect* NamedGridAreaMap::FindMutable(const RefString& name) {
  Bucket* bucket = FindBucket(name);
  return bucket != nullptr ? &bucket->value : nullptr;
}

}  // namespace engine
