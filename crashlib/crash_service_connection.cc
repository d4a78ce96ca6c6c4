/*
 * Keeps one local packet socket open from registration until a crash. Connect prepares whatever
 * needs the heap (socket path, encoded annotations), checks who is at the other end, and hands the
 * descriptor to the object. RequestDump later uses the same socket with message buffers on its own
 * stack, because it runs in a crash handler. Both exchanges are one packet out and one packet
 * back, through SendAll and ReceiveBefore.
 */
#include "crashlib/crash_service_connection.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "crashlib/thread_registers.h"
#include "win/kernel/named_pipe_path.h"

namespace crashlib {
namespace {

// The monotonic clock keeps a wait the right length when the wall clock is set. 12 s and 345678901
// ns give 12345.
int64_t NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Receives one packet within the time left until `deadline_ms`; the packet's size, or -1.
// Async-signal-safe.
ssize_t ReceiveBefore(int fd, void* buffer, size_t size, int64_t deadline_ms) {
  for (;;) {
    // Computed anew on every pass, so that interrupted waits use up the same deadline instead of
    // starting a fresh one.
    const int64_t left = deadline_ms - NowMilliseconds();
    if (left <= 0) return -1;
    pollfd ready = {fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return -1;
    // MSG_DONTWAIT sends a false wake-up back to poll, where the deadline holds, instead of
    // blocking here. MSG_TRUNC returns the packet's full length, so the result can exceed `size`;
    // 0 means the service closed the socket.
    const ssize_t got = recv(fd, buffer, size, MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return got;
  }
}

bool SendAll(int fd, const void* data, size_t size) {
  for (;;) {
    // A packet socket takes a message whole or not at all, so there is no remainder to send.
    // MSG_NOSIGNAL turns a vanished service into an error instead of a SIGPIPE.
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(size)) return true;
    if (sent < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

std::unique_ptr<CrashServiceConnection> CrashServiceConnection::Connect(
    std::u16string_view pipe_name, const CustomInfo& info) {
  std::string path;
  if (!win::GetNamedPipeSocketPath(pipe_name, &path)) return nullptr;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  ucred service = {};
  socklen_t length = sizeof(service);
  const std::string registration = EncodeRegistration(info);
  RegisteredMessage answer;
  uint8_t buffer[kMaximumServiceMessageBytes];
  ssize_t got = -1;
  // The order matters: the peer's user is compared before the registration is sent, so another
  // user's process gets no annotations. The pid must be positive because it is named as the tracer
  // below.
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                  getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &service, &length) == 0 &&
                  service.uid == geteuid() && service.pid > 0 &&
                  SendAll(fd, registration.data(), registration.size()) &&
                  (got = ReceiveBefore(fd, buffer, sizeof(buffer),
                                       NowMilliseconds() + kRegistrationWaitMilliseconds)) > 0 &&
                  ParseRegisteredMessage(buffer, static_cast<size_t>(got), &answer);
  if (!ok) {
    close(fd);
    return nullptr;
  }
  // The service reads this process when it crashes. Without a restricting ptrace policy the
  // call fails, which changes nothing.
  prctl(PR_SET_PTRACER, static_cast<unsigned long>(service.pid), 0, 0, 0);
  // The constructor is private, so make_unique cannot call it. From here the object owns the
  // socket.
  return std::unique_ptr<CrashServiceConnection>(
      new CrashServiceConnection(fd, static_cast<uint32_t>(service.pid)));
}

CrashServiceConnection::~CrashServiceConnection() { close(fd_); }

bool CrashServiceConnection::RequestDump(const win::ExceptionPointers* pointers, char* dump_id) {
  ThreadRegisters context;
  // Stays null without a context, and the request then carries no registers.
  const ThreadRegisters* registers = nullptr;
  if (pointers != nullptr && pointers->context != nullptr) {
    context = RegistersFromContext(*pointers->context);
    registers = &context;
  }
  const win::ExceptionRecord* record = pointers != nullptr ? pointers->record : nullptr;
  // The kernel's thread id, not the process id, marks the crashing thread. Without an exception
  // record the signal number, code and address go out as 0.
  const DumpRequestMessage request = MakeDumpRequestMessage(
      static_cast<uint32_t>(syscall(SYS_gettid)), record != nullptr ? record->signal_number : 0,
      record != nullptr ? static_cast<int32_t>(record->arguments[0]) : 0,
      record != nullptr ? reinterpret_cast<uintptr_t>(record->address) : 0, registers);
  if (!SendAll(fd_, &request, sizeof(request))) return false;
  uint8_t answer[sizeof(DumpDoneMessage)];
  DumpDoneMessage done;
  const ssize_t got =
      ReceiveBefore(fd_, answer, sizeof(answer), NowMilliseconds() + kDumpWaitMilliseconds);
  // A timeout, a closed socket, a malformed answer and a reported failure all end the same way,
  // with `dump_id` untouched.
  if (got <= 0 || !ParseDumpDoneMessage(answer, static_cast<size_t>(got), &done) ||
      done.succeeded == 0) {
    return false;
  }
  if (dump_id != nullptr) memcpy(dump_id, done.dump_id, kDumpIdLength);
  return true;
}

}  // namespace crashlib
