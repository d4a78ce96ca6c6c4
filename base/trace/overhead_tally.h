// OverheadTally: the estimate of how much memory tracing itself uses, summed per kind of object.
//
//   base::OverheadTally tally;
//   tally.Add(base::kOverheadKindChunk, 1, sizeof(chunk), sizeof(chunk));
//   event.EstimateMemoryOverhead(&tally);
//   uint64_t events = tally.EventCount();
//   tally.ForEachEntry([](const base::OverheadEntry& entry) { ... });
//
// Each kind is the address of a fixed name text (the kOverheadKind constants below, or a text of
// the caller's that lives as long as the process); kinds are compared by address, never by text.
// Up to 16 kinds are held inline and found by a linear scan without any allocation; the 17th kind
// moves every entry into a hash map once, for the rest of the tally's life. No locking: a tally is
// filled and read by one thread at a time and destroyed by its owner.

#ifndef BASE_TRACE_OVERHEAD_TALLY_H_
#define BASE_TRACE_OVERHEAD_TALLY_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "base/text/string_span.h"

namespace base {

class ProcessMemoryDump;

// The kinds that tracing adds.
inline constexpr char kOverheadKindRingBuffer[] = "trace_ring_buffer";
inline constexpr char kOverheadKindVectorBuffer[] = "trace_vector_buffer";
inline constexpr char kOverheadKindChunk[] = "trace_chunk";
inline constexpr char kOverheadKindTraceEvent[] = "trace_event";
inline constexpr char kOverheadKindEmptySlots[] = "trace_empty_event_slots";
inline constexpr char kOverheadKindTally[] = "trace_overhead_tally";
inline constexpr char kOverheadKindCopiedStrings[] = "trace_copied_strings";
inline constexpr char kOverheadKindArgumentObject[] = "trace_argument_object";
inline constexpr char kOverheadKindTracedValue[] = "traced_value";
inline constexpr char kOverheadKindRecorder[] = "trace_recorder";

struct OverheadEntry {
  const char* kind = nullptr;
  uint64_t count = 0;
  uint64_t allocated_bytes = 0;
  uint64_t resident_bytes = 0;
};

class OverheadTally {
 public:
  static constexpr int32_t kInlineEntries = 16;
  // The size of one element of the map form: the kind and its totals.
  static constexpr size_t kMapElementSize = sizeof(std::pair<const char* const, OverheadEntry>);

  OverheadTally() = default;
  OverheadTally(const OverheadTally&) = delete;
  OverheadTally& operator=(const OverheadTally&) = delete;

  // Adds the three numbers to the kind's entry, creating it when missing.
  void Add(const char* kind, uint64_t count, uint64_t allocated_bytes, uint64_t resident_bytes);

  // Adds every entry of `other` into this tally.
  void AddAll(const OverheadTally& other);

  // The count of the trace-event kind; 0 when there is none.
  uint64_t EventCount() const;

  // The entry of `kind`, or null.
  const OverheadEntry* Find(const char* kind) const;

  // The number of kinds held (inline or in the map).
  size_t KindCount() const;
  // True once the entries moved into the map.
  bool in_map_mode() const { return entry_count_ < 0; }

  // Calls visit(const OverheadEntry&) for every kind: inline entries in the order they were made,
  // map entries in no particular order.
  template <typename Visit>
  void ForEachEntry(Visit&& visit) const {
    if (in_map_mode()) {
      for (const auto& element : *map_) visit(element.second);
      return;
    }
    for (int32_t i = 0; i < entry_count_; ++i) visit(entries_[i]);
  }

  // For every kind, a dump node named by `DumpNodeName` in `dump` with the size, resident-size and
  // object-count scalars (defined with the process memory dump, overhead_tally_dump.cc).
  void WriteToDump(StringSpan base_name, ProcessMemoryDump* dump) const;

  // The name of the dump node that holds one kind's totals under `base_name`.
  static std::string DumpNodeName(StringSpan base_name, const char* kind);

 private:
  OverheadEntry* FindMutable(const char* kind);

  // 0..16 while the entries are inline; -1 once they moved into the map.
  int32_t entry_count_ = 0;
  OverheadEntry entries_[kInlineEntries];
  std::unique_ptr<std::unordered_map<const char*, OverheadEntry>> map_;
};

}  // namespace base

#endif  // BASE_TRACE_OVERHEAD_TALLY_H_
