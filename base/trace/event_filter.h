// EventFilter: an object that sees the trace events of the categories it watches, and the
// process-wide list of them that the recorder builds from the settings' filter configurations.
//
//   class MyFilter : public base::EventFilter {
//     bool Accept(const base::TraceEvent& event) override { return event.phase() == 'X'; }
//     void EventEnded(const char* category_name, const char* event_name) override {}
//   };
//
// Filter i of the list is bit i of every category's filter mask; at most 32 filters exist. The
// list is built and emptied under the recorder's main lock; recording threads call the filters
// without a lock, so a filter must be safe to call from any thread at once. The recorder owns the
// filters.

#ifndef BASE_TRACE_EVENT_FILTER_H_
#define BASE_TRACE_EVENT_FILTER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace base {

class TraceEvent;
struct TraceCategory;

// Names of the built-in filter kinds and the argument key of the name-list filter.
inline constexpr char kNameListFilterName[] = "filter_by_event_name_list";
inline constexpr char kPseudoStackFilterName[] = "pseudo_stack_collection";
inline constexpr char kNameListArgumentKey[] = "accepted_event_names";

// The most filters (and filter-mask bits) there are.
inline constexpr size_t kMaxEventFilters = 32;

class EventFilter {
 public:
  virtual ~EventFilter();
  // True when the filter accepts the offered copy of an event.
  virtual bool Accept(const TraceEvent& event) = 0;
  // A complete event of a watched category ended.
  virtual void EventEnded(const char* category_name, const char* event_name) = 0;
};

// Accepts events whose name is in its set.
class NameListFilter : public EventFilter {
 public:
  explicit NameListFilter(std::unordered_set<std::string> names);
  bool Accept(const TraceEvent& event) override;
  void EventEnded(const char*, const char*) override {}

 private:
  // Byte strings hashed with 64-bit FNV-1a.
  struct Fnv1aHash {
    size_t operator()(const std::string& text) const;
  };
  std::unordered_set<std::string, Fnv1aHash> names_;
};

// Keeps the calling thread's pseudo stack of trace frames while pseudo-stack context tracking is
// on; accepts every event.
class PseudoStackFilter : public EventFilter {
 public:
  static constexpr size_t kMaxFrames = 128;
  bool Accept(const TraceEvent& event) override;
  void EventEnded(const char* category_name, const char* event_name) override;
};

// Never destroyed; the recorder builds and empties it under its main lock.
using EventFilterList = std::vector<std::unique_ptr<EventFilter>>;
EventFilterList* GetEventFilterList();

// Offers the event to every filter of the category's mask, from bit 0 upwards; true when one
// accepted it. Indexes without a filter are skipped.
bool FilterEventWithMask(const TraceCategory& category, const TraceEvent& event);
// Tells every filter of the category's mask that an event ended.
void EndEventWithMask(const TraceCategory& category, const char* category_name,
                      const char* event_name);

}  // namespace base

#endif  // BASE_TRACE_EVENT_FILTER_H_
