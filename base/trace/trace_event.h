// TraceEvent: the record of one recorded event, as held in the recorder's chunks, with its JSON
// form and its short readable line.
//
//   base::TraceEvent event;
//   event.Initialize(tid, ts, tts, 'X', category, "Load", nullptr, 0, 0, 1, names, types,
//                    values, nullptr, base::kTraceFlagCopy);
//   std::string json;
//   event.AppendAsJson(&json, {});
//
// An event holds a phase letter, a category entry, a name, ids, the thread, times and at most
// two arguments. Its texts point at the caller's constant data unless the copy flag (or a copied
// text argument) makes the event keep copies in one owned buffer. Argument objects (type 8) are
// owned. A fresh or destroyed event has timestamps 0, duration -1 and phase 'B'. Events are not
// locked: one thread fills an event in place, and the recorder hands events between threads only
// under its locks.

#ifndef BASE_TRACE_TRACE_EVENT_H_
#define BASE_TRACE_TRACE_EVENT_H_

#include <stdint.h>

#include <memory>
#include <ostream>
#include <string>

#include "base/callback/callback.h"
#include "base/trace/trace_argument.h"

namespace base {

class OverheadTally;
struct TraceCategory;

// Event flags.
inline constexpr uint32_t kTraceFlagCopy = 0x1;
inline constexpr uint32_t kTraceFlagHasId = 0x2;
inline constexpr uint32_t kTraceFlagProcessScopedId = 0x4;
inline constexpr uint32_t kTraceFlagScopeProcess = 0x8;
inline constexpr uint32_t kTraceFlagScopeThread = 0x10;
inline constexpr uint32_t kTraceFlagScopeMask = 0x18;
inline constexpr uint32_t kTraceFlagAsyncThreadTime = 0x40;
inline constexpr uint32_t kTraceFlagBindToEnclosing = 0x80;
inline constexpr uint32_t kTraceFlagFlowIn = 0x100;
inline constexpr uint32_t kTraceFlagFlowOut = 0x200;
inline constexpr uint32_t kTraceFlagWithLinkId = 0x400;
inline constexpr uint32_t kTraceFlagHasProcessId = 0x800;
inline constexpr uint32_t kTraceFlagHasLocalId = 0x1000;
inline constexpr uint32_t kTraceFlagHasGlobalId = 0x2000;

// At most this many arguments are kept.
inline constexpr int32_t kTraceMaxArguments = 2;

// Decides, per argument name, whether an argument is written.
using TraceArgumentNameFilter = Callback<bool(const char* argument_name)>;
// Decides whether an event's arguments are written at all (true: write them) and may give a
// per-name filter. Called with the category name and the event name.
using TraceArgumentFilter = Callback<bool(const char* category_name, const char* event_name,
                                          TraceArgumentNameFilter* name_filter)>;

class TraceEvent {
 public:
  TraceEvent() = default;
  TraceEvent(const TraceEvent&) = delete;
  TraceEvent& operator=(const TraceEvent&) = delete;
  ~TraceEvent() = default;

  // Fills the event. At most two arguments are kept; unused slots get type 2, no name, value 0
  // and no object. A type-8 argument takes over arg_objects[i] (arg_objects may be null when
  // there is none). With kTraceFlagCopy the name, scope, argument names and text arguments are
  // copied (text arguments become type 7); type-7 text arguments are always copied.
  void Initialize(int32_t thread_id, int64_t timestamp, int64_t thread_timestamp, char phase,
                  const TraceCategory* category, const char* name, const char* scope, uint64_t id,
                  uint64_t bind_id, int32_t arg_count, const char* const* arg_names,
                  const uint8_t* arg_types, const TraceArgumentValue* arg_values,
                  std::unique_ptr<TraceArgumentObject>* arg_objects, uint32_t flags);

  // Takes every field, the argument objects and the copied texts of `other`, which is left empty.
  void MoveFrom(TraceEvent* other);

  // Releases the copied texts and the argument objects; the record itself stays and reads as
  // fresh.
  void Destroy();

  // Adds the event (144 bytes), its copied texts and its argument objects to the tally.
  void EstimateMemoryOverhead(OverheadTally* tally) const;

  // Appends the event as one JSON object. With a filter that refuses the event, its arguments are
  // written as one placeholder text; a per-name filter hides single arguments the same way.
  void AppendAsJson(std::string* out, const TraceArgumentFilter& filter) const;

  // Appends one argument value as JSON text; types outside 1 to 7 append nothing.
  static void AppendValueAsJson(uint8_t type, TraceArgumentValue value, std::string* out);

  // The readable form: name, category and the arguments as name-value pairs.
  void AppendPrettyPrinted(std::ostream* out) const;

  // Completion of a complete event.
  void set_duration(int64_t duration) { duration_ = duration; }
  void set_thread_duration(int64_t duration) { thread_duration_ = duration; }

  int64_t timestamp() const { return timestamp_; }
  int64_t thread_timestamp() const { return thread_timestamp_; }
  int64_t duration() const { return duration_; }
  int64_t thread_duration() const { return thread_duration_; }
  const char* scope() const { return scope_; }
  uint64_t id() const { return id_; }
  uint64_t bind_id() const { return bind_id_; }
  const TraceCategory* category() const { return category_; }
  const char* category_name() const;
  const char* name() const { return name_; }
  int32_t thread_id() const { return thread_id_; }
  uint32_t flags() const { return flags_; }
  char phase() const { return phase_; }
  const char* arg_name(int32_t i) const { return arg_names_[i]; }
  uint8_t arg_type(int32_t i) const { return arg_types_[i]; }
  TraceArgumentValue arg_value(int32_t i) const { return arg_values_[i]; }
  const TraceArgumentObject* arg_object(int32_t i) const { return arg_objects_[i].get(); }
  const std::string* copied_strings() const { return copied_strings_.get(); }

 private:
  void CopyTexts();
  void AppendArgumentsAsJson(std::string* out, const TraceArgumentFilter& filter) const;

  int64_t timestamp_ = 0;
  int64_t thread_timestamp_ = 0;
  int64_t duration_ = -1;
  int64_t thread_duration_ = -1;
  const char* scope_ = nullptr;
  uint64_t id_ = 0;
  TraceArgumentValue arg_values_[kTraceMaxArguments];
  const char* arg_names_[kTraceMaxArguments] = {nullptr, nullptr};
  std::unique_ptr<TraceArgumentObject> arg_objects_[kTraceMaxArguments];
  const TraceCategory* category_ = nullptr;
  const char* name_ = nullptr;
  std::unique_ptr<std::string> copied_strings_;
  int32_t thread_id_ = 0;
  uint32_t flags_ = 0;
  uint64_t bind_id_ = 0;
  uint8_t arg_types_[kTraceMaxArguments] = {kTraceArgUint, kTraceArgUint};
  char phase_ = 'B';
};

}  // namespace base

#endif  // BASE_TRACE_TRACE_EVENT_H_
