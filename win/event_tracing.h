// Event tracing of our Windows layer: providers register with an enable callback and write
// events of data fields; a controller (standing in for the system's trace sessions) enables and
// disables providers, and a sink keeps what enabled providers write, for the tests to read.
//
//   win::REGHANDLE handle = 0;
//   win::EventRegister(&kProvider, &OnEnable, &context, &handle);
//   win::EnableTraceProvider(kProvider, /*level=*/5, /*match_any=*/0x3, /*match_all=*/0);
//   win::EventWrite(handle, &descriptor, count, fields);   // kept by the sink
//   std::vector<win::WrittenTraceEvent> written = win::TakeWrittenTraceEvents();
//   win::EventUnregister(handle);
//
// The enable callback runs on the thread that calls the controller (control code 1 enable, 0
// disable), and at registration when a session already enables the provider. It runs with no
// lock of this layer held. Events of a provider no session enables are dropped. Any thread may
// call.

#ifndef WIN_EVENT_TRACING_H_
#define WIN_EVENT_TRACING_H_

#include <cstdint>
#include <vector>

#include "win/guid.h"
#include "win/last_error.h"

namespace win {

using REGHANDLE = std::uint64_t;

struct EVENT_DESCRIPTOR {
  std::uint16_t Id;
  std::uint8_t Version;
  std::uint8_t Channel;
  std::uint8_t Level;
  std::uint8_t Opcode;
  std::uint16_t Task;
  std::uint64_t Keyword;
};

struct EVENT_DATA_DESCRIPTOR {
  std::uint64_t Ptr;
  std::uint32_t Size;
  std::uint32_t Reserved;
};

struct EVENT_FILTER_DESCRIPTOR;

inline constexpr std::uint32_t kEventControlCodeDisableProvider = 0;
inline constexpr std::uint32_t kEventControlCodeEnableProvider = 1;

using PENABLECALLBACK = void (*)(const GUID* source_id, std::uint32_t control_code,
                                 std::uint8_t level, std::uint64_t match_any_keyword,
                                 std::uint64_t match_all_keyword,
                                 const EVENT_FILTER_DESCRIPTOR* filter_data, void* context);

// 0, or kErrorInvalidParameter for a null provider or handle.
DWORD EventRegister(const GUID* provider, PENABLECALLBACK callback, void* context,
                    REGHANDLE* handle);
// 0 (also when no session takes the event); kErrorInvalidHandle for an unknown handle.
DWORD EventWrite(REGHANDLE handle, const EVENT_DESCRIPTOR* descriptor, std::uint32_t count,
                 const EVENT_DATA_DESCRIPTOR* data);
DWORD EventUnregister(REGHANDLE handle);

// The controller: enables the provider with the level and keywords (now, and for registrations
// to come), or disables it.
void EnableTraceProvider(const GUID& provider, std::uint8_t level, std::uint64_t match_any,
                         std::uint64_t match_all);
void DisableTraceProvider(const GUID& provider);

// The sink.
struct WrittenTraceEvent {
  GUID provider;
  EVENT_DESCRIPTOR descriptor;
  std::vector<std::vector<std::uint8_t>> fields;  // each field's bytes
};
std::vector<WrittenTraceEvent> TakeWrittenTraceEvents();

}  // namespace win

#endif  // WIN_EVENT_TRACING_H_
