/*
 * Keeps completion packets in one in-memory queue per port and uses an eventfd to put waiting
 * threads to sleep and wake them. A post appends a packet and signals the eventfd;
 * GetQueuedCompletionStatus alternates between trying to take a packet and polling. Port handles
 * resolve to a shared queue, which a waiting thread keeps alive while CloseHandle ends the port
 * object. A process-wide table maps files to ports. Where both locks are needed, the table's mutex
 * is taken before the queue's.
 */
#include "win/kernel/io_completion_port.h"

#include <fcntl.h>
#include <poll.h>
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

#include "win/kernel/internal/io_completion.h"
#include "win/kernel/internal/kernel_objects.h"

namespace win {

namespace {

struct Packet {
  DWORD bytes;
  ULONG_PTR key;
  OVERLAPPED* overlapped;
  DWORD error;
};

// The packets of one port and the eventfd that is readable while there are any (or once the port
// is closed). Waiters hold it, so it outlives a close that happens while they wait.
class PortQueue {
 public:
  explicit PortQueue(int event_fd) : event_fd_(event_fd) {}
  PortQueue(const PortQueue&) = delete;
  PortQueue& operator=(const PortQueue&) = delete;
  ~PortQueue() { close(event_fd_); }

  int event_fd() const { return event_fd_; }

  void Post(const Packet& packet) {
    std::lock_guard<std::mutex> lock(mutex_);
    packets_.push_back(packet);
    SignalLocked();
  }

  // Wakes every waiter, which then finds the port closed.
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    SignalLocked();
  }

  // Takes the oldest packet; false when there is none or the port is closed.
  bool Take(Packet* packet, bool* closed) {
    std::lock_guard<std::mutex> lock(mutex_);
    *closed = closed_;
    // A closed port gives out no packets, even queued ones. Returning before the read below leaves
    // the eventfd readable, so one signal from Close wakes every waiter.
    if (closed_ || packets_.empty()) return false;
    *packet = packets_.front();
    packets_.pop_front();
    // The read resets the whole counter, so it must wait for the last packet: after three posts
    // the counter is 3, two takes leave it readable, and the third sets it to 0. The mutex keeps a
    // post from slipping in between the empty check and the read, which would lose its signal.
    if (packets_.empty()) {
      uint64_t count;
      [[maybe_unused]] ssize_t read_bytes = read(event_fd_, &count, sizeof(count));
    }
    return true;
  }

  bool closed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
  }

 private:
  void SignalLocked() {
    const uint64_t one = 1;
    // The counter only says "look again"; a full counter is readable as well.
    [[maybe_unused]] ssize_t written = write(event_fd_, &one, sizeof(one));
  }

  const int event_fd_;
  mutable std::mutex mutex_;
  std::deque<Packet> packets_;
  bool closed_ = false;
};

// The kernel object behind a port's descriptor (an epoll descriptor whose set holds the queue's
// eventfd). CloseHandle forgets it, which closes the queue.
class PortObject final : public internal::KernelObject {
 public:
  PortObject(std::shared_ptr<PortQueue> queue, DWORD concurrency)
      : KernelObject(Kind::kIoCompletionPort),
        queue_(std::move(queue)),
        concurrency_(concurrency) {}
  // Waiters hold the queue and not this object, so their waits do not delay the close.
  ~PortObject() override { queue_->Close(); }

  const std::shared_ptr<PortQueue>& queue() const { return queue_; }
  DWORD concurrency() const { return concurrency_; }

 private:
  std::shared_ptr<PortQueue> queue_;
  const DWORD concurrency_;
};

struct Association {
  // Weak, so an associated file does not keep the queue alive. A waiter still can, which is why
  // users of the table also check closed().
  std::weak_ptr<PortQueue> port;
  ULONG_PTR key;
};

// Files associated with a port. An association ends with its port.
struct AssociationTable {
  std::mutex mutex;
  std::unordered_map<HANDLE, Association> files;
};

AssociationTable& Associations() {
  // Never destroyed, so threads still running while the process exits can use it.
  static AssociationTable* const table = new AssociationTable;
  return *table;
}

std::shared_ptr<PortQueue> FindPort(HANDLE handle) {
  std::shared_ptr<internal::KernelObject> object = internal::FindObject(handle);
  if (!object || object->kind() != internal::KernelObject::Kind::kIoCompletionPort) return nullptr;
  return static_cast<PortObject*>(object.get())->queue();
}

int64_t NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

HANDLE CreatePort(DWORD concurrency) {
  const int epoll_fd = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return 0;
  }
  // Non-blocking, because Take reads it with the queue's mutex held.
  const int event_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event interest = {};
  interest.events = EPOLLIN;
  if (event_fd < 0 || epoll_ctl(epoll_fd, EPOLL_CTL_ADD, event_fd, &interest) != 0) {
    SetLastError(ErrorFromErrno(errno));
    if (event_fd >= 0) close(event_fd);
    close(epoll_fd);
    return 0;
  }
  internal::RegisterObject(
      epoll_fd, std::make_shared<PortObject>(std::make_shared<PortQueue>(event_fd), concurrency));
  return epoll_fd;
}

// Waits until the queue's eventfd is readable or `timeout_ms` (-1: no limit) passed.
void WaitForPackets(const PortQueue& queue, int timeout_ms) {
  pollfd wanted = {queue.event_fd(), POLLIN, 0};
  while (poll(&wanted, 1, timeout_ms) < 0 && errno == EINTR) {
  }
}

}  // namespace

HANDLE CreateIoCompletionPort(HANDLE file, HANDLE existing_port, ULONG_PTR key, DWORD concurrency) {
  if (file == kInvalidHandleValue) {
    if (existing_port != 0) {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
    return CreatePort(concurrency);
  }
  if (file < 0 || fcntl(file, F_GETFD) < 0) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  std::shared_ptr<PortQueue> port = FindPort(existing_port);
  if (!port) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  AssociationTable& table = Associations();
  // Held over both the lookup and the store, so of two threads associating the same file only one
  // succeeds. An entry whose port is gone or closed is overwritten.
  std::lock_guard<std::mutex> lock(table.mutex);
  auto association = table.files.find(file);
  if (association != table.files.end()) {
    std::shared_ptr<PortQueue> current = association->second.port.lock();
    if (current && !current->closed()) {
      SetLastError(kErrorInvalidParameter);
      return 0;
    }
  }
  table.files[file] = Association{port, key};
  return existing_port;
}

BOOL PostQueuedCompletionStatus(HANDLE port, DWORD bytes, ULONG_PTR key, OVERLAPPED* overlapped) {
  std::shared_ptr<PortQueue> found = FindPort(port);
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
  std::shared_ptr<PortQueue> found = FindPort(port);
  if (!found) {
    SetLastError(kErrorInvalidHandle);
    return 0;
  }
  const bool unlimited = milliseconds == kInfinite;
  // Fixed once, so wakes that bring no packet do not extend the wait: with 100 ms, a waiter woken
  // empty-handed after 40 ms waits 60 more. Unused when unlimited.
  const int64_t deadline = NowMilliseconds() + milliseconds;
  Packet packet;
  bool closed = false;
  // Take comes before the time check, so a timeout of 0 still gets a packet that is already
  // queued.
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
    WaitForPackets(*found, timeout_ms);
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

// Gives false, leaving `overlapped` untouched, when the file has no live port; a stale entry is
// dropped on the way.
bool QueueFileCompletion(HANDLE file, OVERLAPPED* overlapped, DWORD bytes, DWORD error) {
  std::shared_ptr<PortQueue> port;
  ULONG_PTR key = 0;
  {
    AssociationTable& table = Associations();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.files.find(file);
    if (found == table.files.end()) return false;
    port = found->second.port.lock();
    key = found->second.key;
    if (!port || port->closed()) {
      table.files.erase(found);
      return false;
    }
  }
  // Filled in before the post: once the packet is queued, a waiter may take it and reuse or free
  // the record.
  overlapped->Internal = error;
  overlapped->InternalHigh = bytes;
  port->Post(Packet{bytes, key, overlapped, error});
  return true;
}

}  // namespace internal

}  // namespace win
