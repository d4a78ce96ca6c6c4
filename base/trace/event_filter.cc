/*
 * Offers trace events to the filters picked by a category's bit mask, and implements the two
 * built-in kinds. The mask walkers turn each set bit into an index of the shared filter list. One
 * filter decides by event name; the other accepts everything and uses the calls to push and pop
 * frames on the calling thread's pseudo stack.
 */
#include "base/trace/event_filter.h"

#include "base/threads/thread_context_tracker.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"

namespace base {

EventFilter::~EventFilter() = default;

size_t NameListFilter::Fnv1aHash::operator()(const std::string& text) const {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return static_cast<size_t>(hash);
}

NameListFilter::NameListFilter(std::unordered_set<std::string> names)
    : names_(names.begin(), names.end()) {}

// The null test must come first: the lookup builds a std::string from the name, which is undefined
// for null.
bool NameListFilter::Accept(const TraceEvent& event) {
  return event.name() != nullptr && names_.count(event.name()) != 0;
}

bool PseudoStackFilter::Accept(const TraceEvent& event) {
  if (GetContextTrackingMode() != ContextTrackingMode::kPseudoStack ||
      (event.flags() & kTraceFlagCopy) != 0) {
    return true;
  }
  ThreadContextTracker* tracker = GetThreadContextTracker();
  if (tracker == nullptr) return true;
  const char phase = event.phase();
  // 'B' and 'X' open a frame. 'E' closes one here, while an 'X' is popped in EventEnded.
  if (phase == 'B' || phase == 'X') {
    if (tracker->pseudo_stack_depth() < kMaxFrames) {
      tracker->PushFrame({event.category_name(), event.name()});
    }
  } else if (phase == 'E') {
    tracker->PopFrame();
  }
  return true;
}

void PseudoStackFilter::EventEnded(const char*, const char*) {
  if (GetContextTrackingMode() != ContextTrackingMode::kPseudoStack) return;
  if (ThreadContextTracker* tracker = GetThreadContextTracker()) tracker->PopFrame();
}

EventFilterList* GetEventFilterList() {
  static EventFilterList* const list = new EventFilterList();
  return list;
}

bool FilterEventWithMask(const TraceCategory& category, const TraceEvent& event) {
  const EventFilterList& filters = *GetEventFilterList();
  bool accepted = false;
  // Each round clears the lowest set bit: 0b1010 gives index 1, then 3. The loop goes on after an
  // acceptance because a later filter may do work in Accept, as PseudoStackFilter does.
  for (uint32_t mask = category.filter_mask(); mask != 0; mask &= mask - 1) {
    const size_t index = static_cast<size_t>(__builtin_ctz(mask));
    if (index >= filters.size() || filters[index] == nullptr) continue;
    if (filters[index]->Accept(event)) accepted = true;
  }
  return accepted;
}

void EndEventWithMask(const TraceCategory& category, const char* category_name,
                      const char* event_name) {
  const EventFilterList& filters = *GetEventFilterList();
  for (uint32_t mask = category.filter_mask(); mask != 0; mask &= mask - 1) {
    const size_t index = static_cast<size_t>(__builtin_ctz(mask));
    if (index >= filters.size() || filters[index] == nullptr) continue;
    filters[index]->EventEnded(category_name, event_name);
  }
}

}  // namespace base
