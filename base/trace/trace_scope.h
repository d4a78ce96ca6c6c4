// Scoped trace events: a complete event ('X') around a block of code, and TaskContextScope
// (base/threads/task_context_scope.h), which names the work in progress on the thread's context
// tracker.
//
//   void Cache::Flush() {
//     KILN_TRACE_SCOPE("kiln.cache", "Cache::Flush");   // one byte test while the category is off
//     ...
//   }
//   base::TaskContextScope context("file.cc");          // pushed while context tracking is on
//
// A site keeps its category entry in a static of its own, filled on first use. The event begins
// when the category is on for recording, export or filtering, and gets its duration at the end of
// the block when the category is still on. A category switched on in between records nothing; one
// switched off in between ends nothing. Scopes live on the stack of the thread that opened them
// and close in reverse order on that thread.

#ifndef BASE_TRACE_TRACE_SCOPE_H_
#define BASE_TRACE_TRACE_SCOPE_H_

#include <stdint.h>

#include <atomic>

#include "base/threads/task_context_scope.h"
#include "base/trace/recorded_event_handle.h"
#include "base/trace/trace_category.h"

namespace base {

// The stack record of a scoped event; all zero when the category was off.
struct TraceScope {
  uint64_t active = 0;
  const TraceCategory* category = nullptr;
  const char* name = nullptr;
  RecordedEventHandle handle;

  // Records the beginning of a complete event on the calling thread, now.
  static RecordedEventHandle Begin(const TraceCategory* category, const char* name);
  // Gives the event its duration when it was begun and its category is still on.
  static void End(TraceScope* scope);
};

// The inline form every site uses.
class ScopedTraceEvent {
 public:
  ScopedTraceEvent(const TraceCategory* category, const char* name) {
    if (category->IsEnabledForScope()) {
      record_.active = 1;
      record_.category = category;
      record_.name = name;
      record_.handle = TraceScope::Begin(category, name);
    }
  }
  ScopedTraceEvent(const ScopedTraceEvent&) = delete;
  ScopedTraceEvent& operator=(const ScopedTraceEvent&) = delete;
  ~ScopedTraceEvent() {
    if (record_.active != 0) TraceScope::End(&record_);
  }

 private:
  TraceScope record_;
};

// The category entry of a site, filled on first use.
inline const TraceCategory* SiteCategory(std::atomic<const TraceCategory*>* cache,
                                         const char* category_name) {
  const TraceCategory* category = cache->load(std::memory_order_relaxed);
  if (category == nullptr) {
    category = GetCategoryEnabled(category_name);
    cache->store(category, std::memory_order_relaxed);
  }
  return category;
}

// A scoped event that caches its category in one process-wide static of its own: the first
// category name it is given wins.
struct CachedCategoryTraceScope {
  const TraceCategory* category = nullptr;
  const char* name = nullptr;
  RecordedEventHandle handle;

  static void Begin(CachedCategoryTraceScope* scope, const char* category_name,
                    const char* event_name);
  static void End(CachedCategoryTraceScope* scope);
};

}  // namespace base

#define KILN_TRACE_CONCAT_INNER(a, b) a##b
#define KILN_TRACE_CONCAT(a, b) KILN_TRACE_CONCAT_INNER(a, b)

// A scoped complete event named `event_name` (a text that outlives the scope) in the category
// `category_name` until the end of the enclosing block.
#define KILN_TRACE_SCOPE(category_name, event_name) \
  KILN_TRACE_SCOPE_WITH_ID(category_name, event_name, __COUNTER__)

#define KILN_TRACE_SCOPE_WITH_ID(category_name, event_name, id)                                 \
  static constinit std::atomic<const ::base::TraceCategory*> KILN_TRACE_CONCAT(kiln_trace_cat_, \
                                                                               id){nullptr};    \
  ::base::ScopedTraceEvent KILN_TRACE_CONCAT(kiln_trace_scope_, id)(                            \
      ::base::SiteCategory(&KILN_TRACE_CONCAT(kiln_trace_cat_, id), (category_name)),           \
      (event_name))

#endif  // BASE_TRACE_TRACE_SCOPE_H_
