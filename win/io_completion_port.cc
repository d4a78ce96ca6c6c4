/*
 * Implements completion ports as in-process packet queues whose waiters sleep on epoll. Posting,
 * or reporting a completion on an associated file, appends a packet and makes the port's eventfd
 * readable; a getter first tries to take a packet, sleeps only if there is none, and tries again
 * after waking. A process-wide table maps port descriptors to ports, and files to their port and
 * key. Callers copy the shared pointer under the table's lock and use the port after releasing it,
 * so a port can be closed while others wait on it.
 */
#include "win/io_completion_port.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "win/internal/io_completion.h"

namespace win {

namespace {

// What one getter receives. An error other than kErrorSuccess makes that getter return 0, though
// bytes, key and overlapped are still delivered.
struct Packet {
  DWORD bytes;
  ULONG_PTR key;
  OVERLAPPED* overlapped;
  DWORD error;
};

// One port: its packets, and the eventfd that is readable while there are any. The port owns
// both descriptors; a thread still waiting on a closed port keeps them open until it has left.
class Port {
 public:
  Port(int epoll_fd, int event_fd, DWORD concurrency)
      : epoll_fd_(epoll_fd), event_fd_(event_fd), concurrency_(concurrency) {}
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;
  ~Port() {
    close(event_fd_);
    if (epoll_fd_ >= 0) close(epoll_fd_);
  }

  // For a port whose descriptor was closed behind our back (its number now names something
  // else): the number must not be closed again.
  void DisownDescriptor() { epoll_fd_ = -1; }

  // Wakes every waiter, which then finds the port closed.
  void Close() {
    // Take stops draining the eventfd once closed_ is set, so this one write keeps it readable for
    // every waiter, present or late.
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(event_fd_, &one, sizeof(one));
  }

  void Post(const Packet& packet) {
    // Push and write happen under the lock that Take holds for its pop and read, so the eventfd
    // cannot be drained while a packet is queued.
    std::lock_guard<std::mutex> lock(mutex_);
    packets_.push_back(packet);
    const uint64_t one = 1;
    // The counter only says "packets are queued"; a full counter is readable as well.
    [[maybe_unused]] ssize_t written = write(event_fd_, &one, sizeof(one));
  }

  // Takes the oldest packet; false when there is none or the port is closed.
  bool Take(Packet* packet, bool* closed) {
    std::lock_guard<std::mutex> lock(mutex_);
    *closed = closed_;
    if (closed_ || packets_.empty()) return false;
    *packet = packets_.front();
    packets_.pop_front();
    // One read sets the counter back to zero whatever the number of posts: after 3 posts it holds
    // 3, the first two takes leave it alone and the third clears it. Reading earlier would let
    // waiters sleep while packets remain.
    if (packets_.empty()) {
      uint64_t count;
      [[maybe_unused]] ssize_t read_bytes = read(event_fd_, &count, sizeof(count));
    }
    return true;
  }

  // Sleeps until packets may be queued or `timeout_ms` (-1: no limit) passed; false on timeout.
  bool WaitForPackets(int timeout_ms) {
    epoll_event event;
    for (;;) {
      const int ready = epoll_wait(epoll_fd_, &event, 1, timeout_ms);
      if (ready > 0) return true;
      if (ready == 0) return false;
      if (errno != EINTR) return false;
    }
  }

  DWORD concurrency() const { return concurrency_; }

 private:
  int epoll_fd_;
  const int event_fd_;
  const DWORD concurrency_;
  std::mutex mutex_;
  std::deque<Packet> packets_;
  bool closed_ = false;
};

struct Association {
  // Weak, so that an association does not keep its port alive.
  std::weak_ptr<Port> port;
  ULONG_PTR key;
};

// Every port by its descriptor, and every associated file. A new port replaces a stale entry
// that a descriptor closed elsewhere left behind.
struct PortTable {
  std::mutex mutex;
  std::unordered_map<HANDLE, std::shared_ptr<Port>> ports;
  std::unordered_map<HANDLE, Association> files;
};

PortTable& Table() {
  static PortTable* const table = new PortTable;
  return *table;
}

std::shared_ptr<Port> FindPort(HANDLE handle) {
  PortTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.ports.find(handle);
  return found == table.ports.end() ? nullptr : found->second;
}

int64_t NowMilliseconds() {
  timespec now;
  // Monotonic time, so changing the system clock does not move a running deadline.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

HANDLE CreatePort(DWORD concurrency) {
  const int epoll_fd = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return 0;
  }
  // Nonblocking, because reads and writes are made with the port's lock held and must not stall
  // there.
  const int event_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event interest = {};
  interest.events = EPOLLIN;
  if (event_fd < 0 || epoll_ctl(epoll_fd, EPOLL_CTL_ADD, event_fd, &interest) != 0) {
    // Recorded before the closes, which may change errno.
    SetLastError(ErrorFromErrno(errno));
    if (event_fd >= 0) close(event_fd);
    close(epoll_fd);
    return 0;
  }
  auto port = std::make_shared<Port>(epoll_fd, event_fd, concurrency);
  PortTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::shared_ptr<Port>& entry = table.ports[epoll_fd];
  if (entry) entry->DisownDescriptor();
  entry = std::move(port);
  return epoll_fd;
}

}  // namespace

HANDLE CreateIoCompletionPort(HANDLE file, HANDLE existing_port, ULONG_PTR key, DWORD concurrency) {
  // The invalid handle asks for a new port; the key is ignored then, and naming an existing port
  // as well is refused.
  if (file == kIoPortInvalidHandle) {
    if (existing_port != 0) {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
    return CreatePort(concurrency);
  }
  // F_GETFD fails on a number that is not an open descriptor.
  if (file < 0 || fcntl(file, F_GETFD) < 0) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  PortTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto port = table.ports.find(existing_port);
  if (port == table.ports.end()) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  auto association = table.files.find(file);
  // A file stays with its first port while that port exists; an entry whose port has gone is
  // overwritten.
  if (association != table.files.end() && !association->second.port.expired()) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  table.files[file] = Association{port->second, key};
  return existing_port;
}

BOOL PostQueuedCompletionStatus(HANDLE port, DWORD bytes, ULONG_PTR key, OVERLAPPED* overlapped) {
  std::shared_ptr<Port> found = FindPort(port);
  if (!found) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  found->Post(Packet{bytes, key, overlapped, kErrorSuccess});
  return 1;
}

BOOL GetQueuedCompletionStatus(HANDLE port, DWORD* bytes, ULONG_PTR* key, OVERLAPPED** overlapped,
                               DWORD milliseconds) {
  *overlapped = nullptr;
  // The null just stored in *overlapped lets the caller tell a failed wait from a dequeued packet
  // that reports a failed operation, since both return 0.
  std::shared_ptr<Port> found = FindPort(port);
  if (!found) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  const bool unlimited = milliseconds == kIoPortInfinite;
  // Fixed once, so repeated waits share one limit: with 100 ms asked and a fruitless wake after
  // 40, the next wait is given 60. With 0 ms, Take is tried once and an empty queue is a timeout.
  const int64_t deadline = NowMilliseconds() + milliseconds;
  Packet packet;
  bool closed = false;
  while (!found->Take(&packet, &closed)) {
    if (closed) {
      SetLastError(kErrorAbandonedWait0);
      return 0;
    }
    int timeout_ms = -1;
    if (!unlimited) {
      const int64_t left = deadline - NowMilliseconds();
      if (left <= 0) {
        SetLastError(kErrorWaitTimeout);
        return 0;
      }
      timeout_ms = static_cast<int>(left);
    }
    // The result is not needed: several threads may wake for one packet, so Take and the deadline
    // check decide what happens next.
    found->WaitForPackets(timeout_ms);
  }
  *bytes = packet.bytes;
  *key = packet.key;
  *overlapped = packet.overlapped;
  if (packet.error != kErrorSuccess) {
    SetLastError(packet.error);
    return 0;
  }
  return 1;
}

namespace internal {

BOOL CloseIoCompletionPort(HANDLE port) {
  std::shared_ptr<Port> closing;
  {
    PortTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.ports.find(port);
    if (found == table.ports.end()) {
      SetLastError(kErrorInvalidHandle);
      return 0;
    }
    // Takes over the table's reference, so the port outlives the erase and is closed after the
    // lock is released.
    closing = std::move(found->second);
    table.ports.erase(found);
    // Drops this port's files together with entries whose port is already gone.
    std::erase_if(table.files, [&](const auto& entry) {
      std::shared_ptr<Port> associated = entry.second.port.lock();
      return !associated || associated == closing;
    });
  }
  closing->Close();
  return 1;
}

bool QueueFileCompletion(HANDLE file, OVERLAPPED* overlapped, DWORD bytes, DWORD error) {
  std::shared_ptr<Port> port;
  ULONG_PTR key = 0;
  {
    PortTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.files.find(file);
    if (found == table.files.end()) return false;
    port = found->second.port.lock();
    key = found->second.key;
  }
  if (!port) return false;
  // Filled in before posting, since another thread may receive the structure as soon as the packet
  // is queued.
  overlapped->Internal = error;
  overlapped->InternalHigh = bytes;
  port->Post(Packet{bytes, key, overlapped, error});
  return true;
}

}  // namespace internal

}  // namespace win
