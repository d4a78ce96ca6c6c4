// CachedTraceCategory: a trace category looked up by name on its first test and kept, for sites
// that test a category now and then (the recorder's table keeps every entry for the process's
// life, so the address stays good). And EmitTraceEventWithValue: an instant event carrying one
// traced value that a builder makes only when the category records.
//
//   static engine::CachedTraceCategory category("kiln.style");
//   if (category.IsEnabled()) { ... }
//   engine::EmitTraceEventWithValue(category, "StyleStatistics",
//                                   [&](base::TracedValue* value) { stats.WriteTracedValue(value);
//                                   });
//
// Main thread or any thread: the lookup takes the recorder's lock, the test reads one byte.

#ifndef ENGINE_BINDINGS_SUPPORT_CACHED_TRACE_CATEGORY_H_
#define ENGINE_BINDINGS_SUPPORT_CACHED_TRACE_CATEGORY_H_

#include <atomic>
#include <functional>

namespace base {
struct TraceCategory;
class TracedValue;
}  // namespace base

namespace engine {

class CachedTraceCategory {
 public:
  // `name` must outlive the object (a literal).
  explicit constexpr CachedTraceCategory(const char* name) : name_(name) {}

  // The category's entry, looked up (and added when new) on first use.
  const base::TraceCategory* Get() const;
  // Whether recording or the operating system's tracing wants the category.
  bool IsEnabled() const;

 private:
  const char* name_;
  mutable std::atomic<const base::TraceCategory*> category_{nullptr};
};

// Adds an instant event `name` in `category`, on this thread at the current time, with one
// argument ("data") holding the value `build` writes. Nothing is built while the category does
// not record.
void EmitTraceEventWithValue(const CachedTraceCategory& category, const char* name,
                             const std::function<void(base::TracedValue*)>& build);

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_CACHED_TRACE_CATEGORY_H_
