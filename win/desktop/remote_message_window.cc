#include "win/desktop/remote_message_window.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "win/kernel/named_pipe_path.h"
#include "win/kernel/pidfd.h"
#include "win/desktop/window_state.h"

namespace win {

namespace {

enum RequestKind : std::uint32_t {
  kHello = 1,
  kCopyData = 2,
  kAlive = 3,
  kVisible = 4,
  kTerminate = 5,
};

constexpr std::uint32_t kLongestPayload = 1 << 20;
// How long a peer may take to hand over a request once connected.
constexpr int kRequestMilliseconds = 5000;

struct RequestHeader {
  std::uint32_t kind;
  std::uint32_t size;
};

struct Reply {
  std::uint8_t ok;
  std::uint8_t padding[7];
  std::int64_t value;
};

bool SocketPath(const std::u16string& class_name, const std::u16string& name, std::string* path) {
  return GetNamedPipeSocketPath(u"\\\\.\\pipe\\kiln-message-window\\" + class_name + u"\\" + name,
                                path);
}

bool MakeAddress(const std::string& path, sockaddr_un* address) {
  if (path.size() >= sizeof(address->sun_path)) return false;
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool PeerCredentials(int fd, ucred* credentials) {
  socklen_t length = sizeof(*credentials);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, credentials, &length) == 0 &&
         credentials->uid == getuid();
}

// Waits until `fd` is readable; false on time-out (milliseconds < 0: no limit) or error.
bool WaitReadable(int fd, int milliseconds) {
  pollfd entry = {fd, POLLIN, 0};
  while (true) {
    const int ready = poll(&entry, 1, milliseconds);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool ReadAll(int fd, void* data, std::size_t size, int milliseconds) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    if (!WaitReadable(fd, milliseconds)) return false;
    const ssize_t got = read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

int Connect(const std::string& path) {
  sockaddr_un address;
  if (!MakeAddress(path, &address)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

struct Publication {
  HWND window = nullptr;
  DWORD thread_id = 0;
  std::string path;
  int listener = -1;
  std::atomic<bool> stopping{false};
  std::thread acceptor;
};

struct Publications {
  std::mutex mutex;
  std::map<HWND, std::shared_ptr<Publication>> by_window;
};

Publications& GetPublications() {
  static auto* publications = new Publications;  // never destroyed
  return *publications;
}

BOOL NoteVisible(HWND window, LPARAM data) {
  if (!IsWindowVisible(window)) return 1;
  *reinterpret_cast<bool*>(data) = true;
  return 0;
}

// Serves one request of one connection.
void Serve(std::shared_ptr<Publication> publication, int fd) {
  ucred peer;
  RequestHeader header;
  Reply reply = {};
  std::vector<std::uint8_t> payload;
  if (!PeerCredentials(fd, &peer) || !ReadAll(fd, &header, sizeof(header), kRequestMilliseconds) ||
      header.size > kLongestPayload) {
    close(fd);
    return;
  }
  payload.resize(header.size);
  if (!ReadAll(fd, payload.data(), payload.size(), kRequestMilliseconds)) {
    close(fd);
    return;
  }
  const HWND window = publication->window;
  switch (header.kind) {
    case kHello:
      reply.ok = 1;
      reply.value = IsWindow(window) ? publication->thread_id : 0;
      break;
    case kCopyData: {
      COPYDATASTRUCT data = {0, static_cast<DWORD>(payload.size()), payload.data()};
      // Note: no time limit here, so that the payload outlives the message; the sender keeps
      // the limit.
      if (IsWindow(window)) {
        reply.value = SendMessageW(window, kWmCopyData, 0, reinterpret_cast<LPARAM>(&data));
        reply.ok = IsWindow(window) ? 1 : 0;
      }
      break;
    }
    case kAlive:
      reply.ok = 1;
      reply.value = IsWindow(window) ? 1 : 0;
      break;
    case kVisible: {
      bool visible = false;
      EnumThreadWindows(publication->thread_id, &NoteVisible, reinterpret_cast<LPARAM>(&visible));
      reply.ok = 1;
      reply.value = visible ? 1 : 0;
      break;
    }
    case kTerminate: {
      std::int32_t code = 1;
      if (payload.size() == sizeof(code)) std::memcpy(&code, payload.data(), sizeof(code));
      reply.ok = 1;
      WriteAll(fd, &reply, sizeof(reply));
      _exit(code & 0xFF);
    }
    default:
      break;
  }
  WriteAll(fd, &reply, sizeof(reply));
  close(fd);
}

void Accept(std::shared_ptr<Publication> publication) {
  while (!publication->stopping.load()) {
    const int fd = accept4(publication->listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (publication->stopping.load()) {
      close(fd);
      return;
    }
    std::thread(&Serve, publication, fd).detach();
  }
}

}  // namespace

bool PublishMessageWindow(HWND window, const std::u16string& class_name,
                          const std::u16string& name) {
  const DWORD thread_id = GetWindowThreadProcessId(window, nullptr);
  std::string path;
  sockaddr_un address;
  if (thread_id == 0 || !SocketPath(class_name, name, &path) || !MakeAddress(path, &address)) {
    return false;
  }
  // A live owner answers; a socket nobody listens on is what an ended process left.
  const int existing = Connect(path);
  if (existing >= 0) {
    close(existing);
    return false;
  }
  unlink(path.c_str());
  auto publication = std::make_shared<Publication>();
  publication->window = window;
  publication->thread_id = thread_id;
  publication->path = path;
  publication->listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (publication->listener < 0) return false;
  if (bind(publication->listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) !=
          0 ||
      listen(publication->listener, 16) != 0) {
    close(publication->listener);
    return false;
  }
  publication->acceptor = std::thread(&Accept, publication);
  Publications& publications = GetPublications();
  std::lock_guard<std::mutex> hold(publications.mutex);
  publications.by_window[window] = publication;
  return true;
}

void WithdrawMessageWindow(HWND window) {
  std::shared_ptr<Publication> publication;
  {
    Publications& publications = GetPublications();
    std::lock_guard<std::mutex> hold(publications.mutex);
    auto found = publications.by_window.find(window);
    if (found == publications.by_window.end()) return;
    publication = found->second;
    publications.by_window.erase(found);
  }
  publication->stopping.store(true);
  unlink(publication->path.c_str());
  shutdown(publication->listener, SHUT_RDWR);
  publication->acceptor.join();
  close(publication->listener);
}

std::unique_ptr<RemoteMessageWindow> RemoteMessageWindow::Find(const std::u16string& class_name,
                                                               const std::u16string& name) {
  std::string path;
  if (!SocketPath(class_name, name, &path)) return nullptr;
  const int fd = Connect(path);
  if (fd < 0) return nullptr;
  ucred peer;
  if (!PeerCredentials(fd, &peer)) {
    close(fd);
    return nullptr;
  }
  // The pidfd is taken while the connection holds the peer, so it names that very process.
  const int pidfd = base::internal::PidfdOpen(peer.pid);
  RequestHeader header = {kHello, 0};
  Reply reply = {};
  const bool answered = WriteAll(fd, &header, sizeof(header)) &&
                        ReadAll(fd, &reply, sizeof(reply), kRequestMilliseconds) && reply.ok;
  close(fd);
  if (pidfd < 0 || !answered) {
    if (pidfd >= 0) close(pidfd);
    return nullptr;
  }
  return std::unique_ptr<RemoteMessageWindow>(new RemoteMessageWindow(
      path, pidfd, static_cast<DWORD>(peer.pid), static_cast<DWORD>(reply.value)));
}

RemoteMessageWindow::RemoteMessageWindow(std::string path, int pidfd, DWORD process_id,
                                         DWORD thread_id)
    : path_(std::move(path)), pidfd_(pidfd), process_id_(process_id), thread_id_(thread_id) {}

RemoteMessageWindow::~RemoteMessageWindow() { close(pidfd_); }

bool RemoteMessageWindow::Ask(std::uint32_t kind, const void* data, std::size_t size,
                              int milliseconds, std::int64_t* answer) {
  const int fd = Connect(path_);
  if (fd < 0) return false;
  ucred peer;
  // Another process behind the name is not the window that was found.
  bool ok = PeerCredentials(fd, &peer) && static_cast<DWORD>(peer.pid) == process_id_;
  RequestHeader header = {kind, static_cast<std::uint32_t>(size)};
  Reply reply = {};
  ok = ok && WriteAll(fd, &header, sizeof(header)) && (size == 0 || WriteAll(fd, data, size)) &&
       ReadAll(fd, &reply, sizeof(reply), milliseconds) && reply.ok;
  close(fd);
  if (ok) *answer = reply.value;
  return ok;
}

RemoteMessageWindow::SendResult RemoteMessageWindow::SendCopyData(const void* data,
                                                                  std::size_t size,
                                                                  UINT milliseconds,
                                                                  LRESULT* answer) {
  if (size > kLongestPayload) return kFailed;
  const int fd = Connect(path_);
  if (fd < 0) return kFailed;
  ucred peer;
  RequestHeader header = {kCopyData, static_cast<std::uint32_t>(size)};
  if (!PeerCredentials(fd, &peer) || static_cast<DWORD>(peer.pid) != process_id_ ||
      !WriteAll(fd, &header, sizeof(header)) || (size > 0 && !WriteAll(fd, data, size))) {
    close(fd);
    return kFailed;
  }
  Reply reply = {};
  const bool ready = WaitReadable(fd, static_cast<int>(milliseconds));
  const bool read = ready && ReadAll(fd, &reply, sizeof(reply), kRequestMilliseconds);
  close(fd);
  if (!ready) return kTimedOut;
  if (!read || !reply.ok) return kFailed;
  if (answer != nullptr) *answer = static_cast<LRESULT>(reply.value);
  return kAnswered;
}

bool RemoteMessageWindow::IsAlive() {
  std::int64_t alive = 0;
  return Ask(kAlive, nullptr, 0, kRequestMilliseconds, &alive) && alive != 0;
}

bool RemoteMessageWindow::ThreadHasVisibleWindow() {
  std::int64_t visible = 0;
  return Ask(kVisible, nullptr, 0, kRequestMilliseconds, &visible) && visible != 0;
}

bool RemoteMessageWindow::TerminateProcess(int exit_code, UINT milliseconds) {
  const std::int32_t code = exit_code;
  std::int64_t ignored = 0;
  Ask(kTerminate, &code, sizeof(code), kRequestMilliseconds, &ignored);
  // The pidfd turns readable when the process has ended.
  if (WaitReadable(pidfd_, static_cast<int>(milliseconds))) return true;
  syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
  return WaitReadable(pidfd_, static_cast<int>(milliseconds));
}

}  // namespace win
