// CrashServiceConnection: a process's registration with its crash-report service, and the dump
// request it makes through it when it crashes.
//
//   std::unique_ptr<crashlib::CrashServiceConnection> connection =
//       crashlib::CrashServiceConnection::Connect(pipe_name, custom_info);
//   ...in the crash handler:
//   char dump_id[crashlib::kDumpIdLength];
//   bool written = connection->RequestDump(pointers, dump_id);
//
// Connecting registers the process's annotation entries (crashlib/service_messages.h) and
// waits a bounded time for the answer; a service that runs as another user is not trusted. The
// service is then named as this process's tracer (PR_SET_PTRACER), so that it may read the
// process under a restricting ptrace policy. Connect and the destructor belong to one thread;
// RequestDump is async-signal-safe and is made by the crashing thread.

#ifndef CRASHLIB_CRASH_SERVICE_CONNECTION_H_
#define CRASHLIB_CRASH_SERVICE_CONNECTION_H_

#include <stdint.h>

#include <memory>
#include <string_view>

#include "crashlib/custom_info_entry.h"
#include "crashlib/service_messages.h"
#include "win/exceptions/unhandled_exception_filter.h"

namespace crashlib {

// How long a client waits for the service's answer to its registration, and for its dump.
inline constexpr int kRegistrationWaitMilliseconds = 5000;
inline constexpr int kDumpWaitMilliseconds = 30000;

class CrashServiceConnection {
 public:
  // Null when the service's pipe cannot be reached, the service is another user's, or it does
  // not answer the registration in time.
  static std::unique_ptr<CrashServiceConnection> Connect(std::u16string_view pipe_name,
                                                         const CustomInfo& info);
  CrashServiceConnection(const CrashServiceConnection&) = delete;
  CrashServiceConnection& operator=(const CrashServiceConnection&) = delete;
  ~CrashServiceConnection();

  // Asks for a dump of this process with the calling thread as the crashing one and the
  // registers of `pointers`' context, and waits at most kDumpWaitMilliseconds for the answer.
  // True when the service wrote the dump; its id (kDumpIdLength characters, not terminated)
  // then goes to `dump_id` when that is not null. Async-signal-safe.
  bool RequestDump(const win::ExceptionPointers* pointers, char* dump_id);

  uint32_t service_process_id() const { return service_process_id_; }

 private:
  CrashServiceConnection(int fd, uint32_t service_process_id)
      : fd_(fd), service_process_id_(service_process_id) {}

  const int fd_;
  const uint32_t service_process_id_;
};

}  // namespace crashlib

#endif  // CRASHLIB_CRASH_SERVICE_CONNECTION_H_
