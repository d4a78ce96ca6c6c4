// TraceCategory: the process-wide table of trace categories and the flag byte every trace site
// tests inline.
//
//   static const base::TraceCategory* category = nullptr;     // one per site
//   if (category == nullptr) category = base::GetCategoryEnabled("net");
//   if (category->IsEnabledForScope()) { ... record ... }
//
// The table holds 200 entries in static storage. The first four are built in; the rest are added
// by GetCategoryEnabled under the trace recorder's main lock, each published by storing the count
// after its name and flags are set, so readers search the table without a lock. Entries are never
// moved, changed in name or removed, so a pointer given out stays valid for the life of the
// process. Flag bytes are rewritten under the main lock while sites read them: a site may see the
// old or the new byte for one event.

#ifndef BASE_TRACE_TRACE_CATEGORY_H_
#define BASE_TRACE_TRACE_CATEGORY_H_

#include <stdint.h>

#include <atomic>
#include <string>
#include <vector>

namespace base {

// Flag bits of a category.
inline constexpr uint8_t kCategoryRecording = 1;   // recording mode on and the settings accept it
inline constexpr uint8_t kCategoryOsExport = 8;    // exported to the operating system's tracing
inline constexpr uint8_t kCategoryFiltering = 16;  // some event filter wants it
// A scoped event begins when one of these is set.
inline constexpr uint8_t kCategoryScopeMask =
    kCategoryRecording | kCategoryOsExport | kCategoryFiltering;
// A plain enabled test.
inline constexpr uint8_t kCategoryEnabledMask = kCategoryRecording | kCategoryOsExport;

struct TraceCategory {
  uint8_t flags() const { return flags_.load(std::memory_order_relaxed); }
  uint32_t filter_mask() const { return filter_mask_.load(std::memory_order_relaxed); }
  const char* name() const { return name_; }

  bool IsEnabledForScope() const { return (flags() & kCategoryScopeMask) != 0; }
  bool IsEnabled() const { return (flags() & kCategoryEnabledMask) != 0; }

  // Written only under the recorder's main lock.
  std::atomic<uint8_t> flags_;
  std::atomic<uint32_t> filter_mask_;
  const char* name_;
};

// The table's capacity and the indexes of the built-in entries.
inline constexpr int32_t kTraceCategoryCapacity = 200;
inline constexpr int32_t kCategoryIndexTableFull = 0;     // every new name once the table is full
inline constexpr int32_t kCategoryIndexNoRecorder = 1;    // while no recorder exists
inline constexpr int32_t kCategoryIndexMetadata = 2;      // metadata events
inline constexpr int32_t kCategoryIndexBuiltInOther = 3;  // treated like any other name
inline constexpr int32_t kBuiltInCategoryCount = 4;

// The built-in names.
inline constexpr char kCategoryNameTableFull[] = "kiln-trace-category-table-full";
inline constexpr char kCategoryNameNoRecorder[] = "kiln-trace-recorder-missing";
inline constexpr char kCategoryNameMetadata[] = "__metadata";
inline constexpr char kCategoryNameBuiltInOther[] = "kiln-toplevel";

// The entry of the category `name` (a NUL-terminated text that needs to stay valid only for the
// call): found without a lock when present, else added under the recorder's main lock. Gives the
// table-full entry once the table holds 200 entries; never null.
const TraceCategory* GetCategoryEnabled(const char* name);

// The published entry named `name`, or null; takes no lock.
const TraceCategory* FindTraceCategory(const char* name);

// Recomputes the export bit of every entry from the installed export hooks; called by the bridge
// to the operating system's tracing when the categories its sessions want change.
void RefreshOsExportFlags();

// The entry at `index` (below the count, or a built-in index).
TraceCategory* TraceCategoryAt(int32_t index);
// The number of published entries (4 to 200).
int32_t TraceCategoryCount();
// The index of an entry of the table.
int32_t TraceCategoryIndex(const TraceCategory* category);

class TraceRecorder;

namespace internal {
// Adds the copied name as the next entry, its flags computed by the recorder before it is
// published. The caller holds the recorder's main lock. Gives the table-full entry when full.
TraceCategory* AddTraceCategoryLocked(const char* name, TraceRecorder* recorder);
}  // namespace internal

}  // namespace base

#endif  // BASE_TRACE_TRACE_CATEGORY_H_
