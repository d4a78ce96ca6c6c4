/*
 * Keeps the category table in static storage and searches it without a lock. A new entry is filled
 * in just past the published count, and the release store of the raised count makes it visible to
 * the acquire loads in the readers. Adding relies on the recorder's main lock to run one at a
 * time.
 */
#include "base/trace/trace_category.h"

#include <string.h>

#include "base/check/check.h"
#include "base/trace/trace_recorder.h"

namespace base {
namespace {

// The order must match the kCategoryIndex constants. The other 196 entries start with a null name,
// and the count keeps searches away from them.
constinit TraceCategory g_categories[kTraceCategoryCapacity] = {
    {{0}, {0}, kCategoryNameTableFull},
    {{0}, {0}, kCategoryNameNoRecorder},
    {{0}, {0}, kCategoryNameMetadata},
    {{0}, {0}, kCategoryNameBuiltInOther},
};
constinit std::atomic<int64_t> g_category_count{kBuiltInCategoryCount};

}  // namespace

const TraceCategory* FindTraceCategory(const char* name) {
  const int64_t count = g_category_count.load(std::memory_order_acquire);
  for (int64_t i = 0; i < count; ++i) {
    if (strcmp(g_categories[i].name_, name) == 0) return &g_categories[i];
  }
  return nullptr;
}

TraceCategory* TraceCategoryAt(int32_t index) { return &g_categories[index]; }

int32_t TraceCategoryCount() {
  return static_cast<int32_t>(g_category_count.load(std::memory_order_acquire));
}

int32_t TraceCategoryIndex(const TraceCategory* category) {
  return static_cast<int32_t>(category - g_categories);
}

namespace internal {

TraceCategory* AddTraceCategoryLocked(const char* name, TraceRecorder* recorder) {
  // Relaxed is enough because the caller holds the main lock, under which the count changes. The
  // name is not searched for here, so the caller must rule out a duplicate.
  const int64_t count = g_category_count.load(std::memory_order_relaxed);
  if (count >= kTraceCategoryCapacity) return &g_categories[kCategoryIndexTableFull];
  TraceCategory* entry = &g_categories[count];
  // Copied because the caller's text need not outlive the call; entries stay for good, so the copy
  // is not freed.
  entry->name_ = strdup(name);
  KILN_CHECK(entry->name_ != nullptr, "out of memory for a category name");
  recorder->UpdateCategoryFlags(entry);
  // Publishing: readers that see the new count see the name and the flags.
  g_category_count.store(count + 1, std::memory_order_release);
  return entry;
}

}  // namespace internal

void RefreshOsExportFlags() {
  if (TraceRecorder* recorder = GetTraceRecorder()) recorder->RefreshOsExportFlags();
}

const TraceCategory* GetCategoryEnabled(const char* name) {
  TraceRecorder* recorder = GetTraceRecorder();
  // Tested first, so without a recorder even a name already in the table gives this entry.
  if (recorder == nullptr) return &g_categories[kCategoryIndexNoRecorder];
  if (const TraceCategory* found = FindTraceCategory(name)) return found;
  return recorder->AddCategory(name);
}

}  // namespace base
