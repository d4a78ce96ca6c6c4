// The messages between a process and its crash-report service, one per packet of the service's
// sequenced-packet socket.
//
//   client                                   service
//   registration (annotation entries)  -->
//                                      <--   registered (the service's process id)
//   ...the client crashes...
//   dump request (thread, signal, registers) -->
//                                      <--   dump done (success, dump id)
//
// Every message starts with a ServiceMessageHeader (magic, protocol version, type, the count of
// entries that follow). A registration carries `count` CustomInfoEntry records and nothing
// else; the other messages have fixed sizes. No message names a process: the service takes the
// peer's process id from the socket's credentials. Messages are outside input on both sides:
// the parsers check the size, magic, version, type and count before anything is taken, and
// bound the entry count by the message size. The fixed-size encoders allocate nothing and are
// async-signal-safe; everything here is a pure function.

#ifndef CRASHLIB_SERVICE_MESSAGES_H_
#define CRASHLIB_SERVICE_MESSAGES_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "crashlib/custom_info_entry.h"
#include "crashlib/thread_registers.h"

namespace crashlib {

inline constexpr uint32_t kServiceMessageMagic = 0x4B435356;  // "VSCK" in the file
inline constexpr uint16_t kServiceProtocolVersion = 1;
inline constexpr size_t kMaximumServiceMessageBytes = 64 * 1024;

enum class ServiceMessageType : uint16_t {
  kRegister = 1,
  kRegistered = 2,
  kDumpRequest = 3,
  kDumpDone = 4,
};

struct ServiceMessageHeader {
  uint32_t magic;
  uint16_t version;
  uint16_t type;
  uint32_t count;
  uint32_t reserved;
};
static_assert(sizeof(ServiceMessageHeader) == 16);

// The most entries one registration can carry.
inline constexpr size_t kMaximumRegisteredEntries =
    (kMaximumServiceMessageBytes - sizeof(ServiceMessageHeader)) / sizeof(CustomInfoEntry);

struct RegisteredMessage {
  ServiceMessageHeader header;
  uint32_t service_process_id;
  uint32_t reserved;
};

struct DumpRequestMessage {
  ServiceMessageHeader header;
  uint32_t thread_id;
  int32_t signal_number;
  int32_t signal_code;
  uint32_t has_context;
  uint64_t fault_address;
  ThreadRegisters context;
};

inline constexpr size_t kDumpIdLength = 36;

struct DumpDoneMessage {
  ServiceMessageHeader header;
  uint32_t succeeded;
  char dump_id[kDumpIdLength];  // the dump file's name without its extension; not terminated
};

// A registration of the first kMaximumRegisteredEntries entries.
std::string EncodeRegistration(const CustomInfo& info);
// The entries of a registration; false with `*error` for any other bytes.
bool ParseRegistration(const uint8_t* data, size_t size, std::vector<CustomInfoEntry>* entries,
                       std::string* error);

RegisteredMessage MakeRegisteredMessage(uint32_t service_process_id);
bool ParseRegisteredMessage(const uint8_t* data, size_t size, RegisteredMessage* message);

DumpRequestMessage MakeDumpRequestMessage(uint32_t thread_id, int32_t signal_number,
                                          int32_t signal_code, uint64_t fault_address,
                                          const ThreadRegisters* context);
bool ParseDumpRequestMessage(const uint8_t* data, size_t size, DumpRequestMessage* message);

// `dump_id` holds kDumpIdLength characters, or is null for a failed dump.
DumpDoneMessage MakeDumpDoneMessage(bool succeeded, const char* dump_id);
bool ParseDumpDoneMessage(const uint8_t* data, size_t size, DumpDoneMessage* message);

// The type of a message whose header is sound, for dispatch; false otherwise.
bool PeekServiceMessageType(const uint8_t* data, size_t size, ServiceMessageType* type);

}  // namespace crashlib

#endif  // CRASHLIB_SERVICE_MESSAGES_H_
