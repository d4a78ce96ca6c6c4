// OsEventTracer: the bridge from the trace recorder to the operating system's event tracing
// (win/event_tracing.h). It registers the program as an event provider, maps the keyword bits a
// session enables to trace categories, and writes each exported event as a record of eight texts.
//
//   base::OsEventTracer* tracer = base::GetOsEventTracer();   // registers the provider
//   tracer->Start();                                           // export from now on
//   // A session enables keyword bit 2: within a refresh interval the third named category (and
//   // every category group naming it) is exported; events of it reach the session as
//   // {name, phase text, arg1 name, arg1 value, arg2 name, arg2 value, arg3 name, arg3 value}.
//
// Keyword bits 0 to 14 enable kKeywordCategories[0..14]; bit 61 the catch-all of every other
// category, bit 62 the catch-all of the disabled-by-default ones. The keyword mask follows the
// session within one refresh interval (1,000 ms, on a thread of the tracer's own), or at once
// through RefreshWantedCategories. The process-wide tracer is made on first use and destroyed at
// exit; it is never made again. The session's enable callback writes the provider context from a
// thread of its own; every reader may run on any thread.

#ifndef BASE_TRACE_OS_EVENT_TRACER_H_
#define BASE_TRACE_OS_EVENT_TRACER_H_

#include <stdint.h>

#include <atomic>
#include <memory>

#include "base/text/string_span.h"
#include "base/time/time_values.h"
#include "base/trace/trace_argument.h"
#include "win/event_tracing.h"

namespace base {

class RefreshThread;

// The categories of keyword bits 0 to 14, and the two catch-alls.
inline constexpr const char* kKeywordCategories[15] = {
    "kiln-toplevel", "kiln.startup", "kiln.tasks",  "kiln.ipc",   "kiln.script",
    "kiln.dom",      "kiln.style",   "kiln.layout", "kiln.paint", "kiln.input",
    "kiln.net",      "kiln.media",   "kiln.memory", "kiln.files", "kiln.gpu",
};
inline constexpr char kOtherEventsCategory[] = "kiln.all-other";
inline constexpr char kDisabledOtherEventsCategory[] = "kiln.all-disabled-other";
inline constexpr int kOtherEventsKeywordBit = 61;
inline constexpr int kDisabledOtherEventsKeywordBit = 62;

// The provider this program registers, and its one event.
inline constexpr win::GUID kKilnTraceProvider = {
    0x6B3A5E21, 0x4C7D, 0x4E0A, {0x9D, 0x35, 0x2F, 0x81, 0xC6, 0x0E, 0x7A, 0x54}};
inline constexpr win::EVENT_DESCRIPTOR kKilnTraceEvent = {0, 0, 0, 4, 0, 0, 0};

// What the enable callback learns from the session.
struct ProviderContext {
  std::atomic<uint8_t> level{0};
  std::atomic<uint64_t> match_any_keyword{0};
  std::atomic<uint64_t> match_all_keyword{0};
  std::atomic<int32_t> is_enabled{0};
  uint16_t descriptor_count = 1;
  std::atomic<uint32_t> enable_bits{0};  // bit i: event i is enabled
  const win::EVENT_DESCRIPTOR* descriptors = &kKilnTraceEvent;
};

class OsEventTracer {
 public:
  static constexpr Duration kRefreshInterval = Duration::FromMilliseconds(1000);

  // Registers the provider when the system's event-tracing library is there ("advapi32.dll");
  // without it the tracer exists but never registers and writes nothing.
  OsEventTracer();
  OsEventTracer(const OsEventTracer&) = delete;
  OsEventTracer& operator=(const OsEventTracer&) = delete;
  // Unregisters the provider and stops the refresh thread.
  ~OsEventTracer();

  // Starts exporting: reads the session's keywords now and starts the refresh thread.
  void Start();
  bool started() const { return started_.load(std::memory_order_acquire) != 0; }

  // Some category of the comma-separated group is wanted (false before Start).
  bool WantsCategoryList(const char* group) const;
  // A category name is wanted: its own bit, else the matching catch-all.
  bool IsCategoryNameEnabled(StringSpan name) const;
  // Writes one exported event (nothing unless started and the session enables the event).
  // Arguments of type 8 are written with empty values.
  void ExportEvent(char phase, const char* name, int32_t arg_count, const char* const* arg_names,
                   const uint8_t* arg_types, const TraceArgumentValue* arg_values);
  // Writes the end of a complete event: the name, the end-phase text and six empty texts.
  void ExportEnd(const char* name);
  // Writes the eight texts (a null one as "NULL"); the system's status, 0 without a provider.
  uint32_t WriteEvent(const char* const* texts);
  // Follows the session's keyword mask; true when it changed (the categories' export flags are
  // then recomputed).
  bool RefreshWantedCategories();

  // The provider registered.
  bool registered() const { return handle_ != 0; }
  // The session enables the event.
  bool EventEnabled() const { return (context_.enable_bits.load() & 1) != 0; }

  // The text written for a phase letter.
  static const char* PhaseText(char phase, char* single);

 private:
  friend class RefreshThread;
  struct CategoryState {
    const char* name;
    std::atomic<bool> enabled{false};
  };
  static void OnEnable(const win::GUID* source, uint32_t control_code, uint8_t level,
                       uint64_t match_any, uint64_t match_all,
                       const win::EVENT_FILTER_DESCRIPTOR* filter, void* context);
  const CategoryState* FindCategory(StringSpan name) const;

  using Register = decltype(&win::EventRegister);
  using Write = decltype(&win::EventWrite);
  using Unregister = decltype(&win::EventUnregister);
  Register register_ = nullptr;
  Write write_ = nullptr;
  Unregister unregister_ = nullptr;
  win::REGHANDLE handle_ = 0;
  ProviderContext context_;

  std::atomic<uint8_t> started_{0};
  CategoryState categories_[17];
  std::atomic<uint64_t> keyword_mask_{0};
  std::unique_ptr<RefreshThread> refresh_thread_;
};

// The process-wide tracer, made (and its export hooks installed) on first use; null once it was
// destroyed at exit.
OsEventTracer* GetOsEventTracer();
// The process-wide tracer when it exists; never makes one.
OsEventTracer* FindOsEventTracer();
// The exit callback: destroys the process-wide tracer.
void DestroyOsEventTracer(void* unused);

}  // namespace base

#endif  // BASE_TRACE_OS_EVENT_TRACER_H_
