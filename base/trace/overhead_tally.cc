/*
 * Sums counts and bytes per kind in a small inline array that turns into a hash map when it is
 * full. Add looks the kind up first and creates an entry only when none is found, so a kind has
 * one entry in either form. The sign of entry_count_ tells which form is in use.
 */
#include "base/trace/overhead_tally.h"

namespace base {

// A pointer into the inline array no longer leads to the live entry once the entries have moved
// into the map, so it should not be kept across an Add.
OverheadEntry* OverheadTally::FindMutable(const char* kind) {
  if (in_map_mode()) {
    auto found = map_->find(kind);
    return found == map_->end() ? nullptr : &found->second;
  }
  for (int32_t i = 0; i < entry_count_; ++i) {
    if (entries_[i].kind == kind) return &entries_[i];
  }
  return nullptr;
}

const OverheadEntry* OverheadTally::Find(const char* kind) const {
  return const_cast<OverheadTally*>(this)->FindMutable(kind);
}

void OverheadTally::Add(const char* kind, uint64_t count, uint64_t allocated_bytes,
                        uint64_t resident_bytes) {
  if (OverheadEntry* entry = FindMutable(kind)) {
    entry->count += count;
    entry->allocated_bytes += allocated_bytes;
    entry->resident_bytes += resident_bytes;
    return;
  }
  OverheadEntry added{kind, count, allocated_bytes, resident_bytes};
  if (!in_map_mode() && entry_count_ < kInlineEntries) {
    entries_[entry_count_++] = added;
    return;
  }
  if (!in_map_mode()) {
    // The 17th kind: every entry moves into the map, once.
    map_ = std::make_unique<std::unordered_map<const char*, OverheadEntry>>();
    for (int32_t i = 0; i < entry_count_; ++i) map_->emplace(entries_[i].kind, entries_[i]);
    // Set after the copy, because the loop above still needs the old count; from here on the
    // negative value sends lookups to the map.
    entry_count_ = -1;
  }
  map_->emplace(kind, added);
}

void OverheadTally::AddAll(const OverheadTally& other) {
  other.ForEachEntry([this](const OverheadEntry& entry) {
    Add(entry.kind, entry.count, entry.allocated_bytes, entry.resident_bytes);
  });
}

uint64_t OverheadTally::EventCount() const {
  const OverheadEntry* entry = Find(kOverheadKindTraceEvent);
  return entry == nullptr ? 0 : entry->count;
}

size_t OverheadTally::KindCount() const {
  return in_map_mode() ? map_->size() : static_cast<size_t>(entry_count_);
}

std::string OverheadTally::DumpNodeName(StringSpan base_name, const char* kind) {
  std::string name(base_name.data(), base_name.size());
  name += "/tracing/";
  name += kind;
  return name;
}

}  // namespace base
