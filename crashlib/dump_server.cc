/*
 * Accepts client connections on a Unix socket, reads one message at a time and turns
 * registrations, dump requests and process ends into jobs for the work pool. The Listener's thread
 * alone changes its maps of connections and watched processes, so they need no lock. A job shares
 * ownership of the connection or client record it works on, which lets the listener drop a
 * connection while a job still answers on it. Dispatch counts each job before it is queued and
 * FinishJob counts it off again. The destructor relies on that order: it joins the listener first,
 * so that no new job can appear, and then waits for the count to reach zero.
 */
#include "crashlib/dump_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/process/logging.h"
#include "base/sync/held_lock.h"
#include "base/tasks/random_id_text.h"
#include "base/text/utf_conversion.h"
#include "base/threads/os_thread.h"
#include "crashlib/dump_format.h"
#include "crashlib/dump_writer.h"
#include "crashlib/internal/thread_suspension.h"
#include "crashlib/service_messages.h"
#include "win/kernel/named_pipe_path.h"
#include "win/kernel/thread_pool.h"

#ifndef SO_PEERPIDFD
// For system headers that do not define the option yet. On a kernel without it getsockopt fails
// and OpenPeerPidfd opens the process by id instead.
#define SO_PEERPIDFD 77
#endif

namespace crashlib {
namespace {

constexpr int kListenBacklog = 32;

// One accepted connection. The descriptor lives as long as the object: a dump being written
// keeps it open to send its answer after the listener has let the connection go.
struct Connection {
  // Takes ownership of the descriptor: from here on nobody else may close it.
  Connection(int fd, uint32_t pid) : fd(fd), pid(pid) {}
  ~Connection() { close(fd); }

  const int fd;
  const uint32_t pid;
  std::shared_ptr<ClientRecord> client;  // set by the registration, on the listening thread
  // Set by the listening thread when it dispatches a DumpJob and cleared by that job on a pool
  // thread, hence atomic.
  std::atomic<bool> dump_pending{false};
};

// Sends one whole packet or fails. It does not wait for a peer that has stopped reading, so such a
// peer cannot hold up a pool thread, and MSG_NOSIGNAL turns a closed peer into an error instead of
// a SIGPIPE that would end the service.
bool SendPacket(int fd, const void* data, size_t size) {
  for (;;) {
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == static_cast<ssize_t>(size)) return true;
    if (sent < 0 && errno == EINTR) continue;
    return false;
  }
}

// A process descriptor becomes readable when its process ends; the zero timeout makes this a test,
// not a wait.
bool ProcessHasEnded(int pidfd) {
  pollfd end = {pidfd, POLLIN, 0};
  return poll(&end, 1, 0) == 1;
}

int OpenPeerPidfd(int fd, uint32_t pid) {
  int pidfd = -1;
  socklen_t length = sizeof(pidfd);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &length) == 0 && pidfd >= 0) return pidfd;
  // Older kernels: open it by id. The peer is waiting for our answer to its registration, so
  // the id still names it.
  return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
}

// Keeps the order of the client's entries and converts their UTF-16 names and values to the UTF-8
// that the dump writer is given.
std::vector<DumpAnnotation> AnnotationsOf(const ClientRecord& client) {
  std::vector<DumpAnnotation> annotations;
  for (const CustomInfoEntry& entry : client.CustomEntries()) {
    annotations.push_back({base::ConvertWideToUtf8(EntryFieldText(entry.name)),
                           base::ConvertWideToUtf8(EntryFieldText(entry.value))});
  }
  return annotations;
}

}  // namespace

// Public in DumpServer so that the job classes in the unnamed namespace can derive from it. RunJob
// deletes jobs through this base, which is why the destructor is virtual.
class DumpServer::Job {
 public:
  virtual ~Job() = default;
  virtual void Run() = 0;

  // Set by Dispatch, and read by RunJob before the job is destroyed.
  DumpServer* owner = nullptr;
};

namespace {

// Carries the client-ended callback. The job holds the record itself, since the listener has
// already taken it out of its watches when the callback runs.
class ClientJob final : public DumpServer::Job {
 public:
  ClientJob(DumpServer::ClientCallback callback, void* context,
            std::shared_ptr<ClientRecord> client)
      : callback_(callback), context_(context), client_(std::move(client)) {}
  void Run() override {
    if (callback_ != nullptr) callback_(context_, client_.get());
  }

 private:
  DumpServer::ClientCallback callback_;
  void* context_;
  std::shared_ptr<ClientRecord> client_;
};

// The started callback, and then the answer to the registration: a client that has been told
// it is registered has been counted.
class RegisterJob final : public DumpServer::Job {
 public:
  RegisterJob(const DumpServer::Callbacks& callbacks, std::shared_ptr<Connection> connection)
      : callbacks_(callbacks), connection_(std::move(connection)) {}
  void Run() override {
    if (callbacks_.client_started != nullptr) {
      callbacks_.client_started(callbacks_.context, connection_->client.get());
    }
    const RegisteredMessage answer = MakeRegisteredMessage(static_cast<uint32_t>(getpid()));
    SendPacket(connection_->fd, &answer, sizeof(answer));
  }

 private:
  const DumpServer::Callbacks callbacks_;
  std::shared_ptr<Connection> connection_;
};

class DumpJob final : public DumpServer::Job {
 public:
  DumpJob(const DumpServer::Callbacks& callbacks, const base::FilePath& directory,
          std::shared_ptr<Connection> connection, const DumpRequestMessage& request, int pidfd)
      : callbacks_(callbacks),
        directory_(directory),
        connection_(std::move(connection)),
        request_(request),
        pidfd_(pidfd) {}
  // The descriptor is this job's own copy (see OpenWatchCopy), so closing it does not disturb the
  // listener's watch.
  ~DumpJob() override {
    if (pidfd_ >= 0) close(pidfd_);
  }

  void Run() override {
    ClientRecord& client = *connection_->client;
    client.NoteDumpRequested();
    // One id serves twice: it names the file in the dump directory and goes back to the client in
    // the answer.
    const std::string id = base::GenerateRandomIdText();
    const base::FilePath path =
        directory_.AddComponent(base::ConvertUtf8ToWide(id + kDumpFileExtension));
    CrashDescription crash;
    crash.process_id = static_cast<int32_t>(client.process_id());
    crash.crashing_thread_id = static_cast<int32_t>(request_.thread_id);
    crash.signal_number = request_.signal_number;
    crash.signal_code = request_.signal_code;
    crash.fault_address = request_.fault_address;
    crash.has_context = request_.has_context != 0;
    crash.context = request_.context;
    std::string error;
    const std::string file = path.ToUtf8Text();
    bool written = WriteProcessDump(crash, AnnotationsOf(client), file, &error);
    // A process that ended while it was read may have made room for another with its id.
    if (written && ProcessHasEnded(pidfd_)) {
      // The file may describe a different process under the same id, so it is removed and the
      // request is answered as failed.
      unlink(file.c_str());
      written = false;
      error = "process " + std::to_string(client.process_id()) + " ended during its dump";
    }
    if (!written) {
      KILN_LOG(base::kLogError) << "no dump of process " << client.process_id() << ": " << error;
    } else if (callbacks_.dump_written != nullptr) {
      callbacks_.dump_written(callbacks_.context, &client, &path.value());
    }
    // Sent on failure too, with no id, so that the waiting client learns the outcome either way.
    const DumpDoneMessage done = MakeDumpDoneMessage(written, written ? id.c_str() : nullptr);
    SendPacket(connection_->fd, &done, sizeof(done));
    connection_->dump_pending = false;
  }

 private:
  const DumpServer::Callbacks callbacks_;
  const base::FilePath directory_;
  std::shared_ptr<Connection> connection_;
  const DumpRequestMessage request_;
  const int pidfd_;
};

}  // namespace

// Reads every socket of the server on a thread of its own.
class DumpServer::Listener final : public base::ThreadBody {
 public:
  // Takes ownership of the listening descriptor, so DumpServer::Start must not close it once a
  // Listener exists.
  Listener(DumpServer* server, int listen_fd) : server_(server), listen_fd_(listen_fd) {}
  ~Listener() override {
    // Closes just the process descriptors; the client sockets close with their Connection objects,
    // at once or when the last job holding one is done.
    for (auto& [fd, watch] : watches_) close(fd);
    if (epoll_fd_ >= 0) close(epoll_fd_);
    if (wake_fd_ >= 0) close(wake_fd_);
    close(listen_fd_);
  }

  // The thread starts last because Run uses the epoll set and both watched descriptors from its
  // first step. After a failure the destructor closes whatever was opened.
  bool Start() {
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_fd_ < 0 || wake_fd_ < 0 || !Watch(listen_fd_) || !Watch(wake_fd_)) return false;
    return base::OsThread::Start(0, this, &thread_, base::kThreadPriorityNormal);
  }

  // Wakes the thread through the eventfd, since epoll_wait in Run has no timeout, and returns when
  // it has ended. After that nothing else touches the maps.
  void Stop() {
    const uint64_t one = 1;
    if (write(wake_fd_, &one, sizeof(one)) < 0) {
      // The counter cannot overflow from one write; nothing else can fail here.
    }
    base::OsThread::Join(thread_);
  }

  void Run() override {
    base::OsThread::SetName("CrashDumpServer");
    epoll_event events[16];
    for (;;) {
      const int ready = epoll_wait(epoll_fd_, events, 16, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) {
        KILN_PLOG(base::kLogError) << "the dump server stops listening";
        return;
      }
      for (int i = 0; i < ready; ++i) {
        const int fd = events[i].data.fd;
        // Stopping wins over the rest of the batch: events after this one are left unread.
        if (fd == wake_fd_) return;
        if (fd == listen_fd_) {
          Accept();
        } else if (auto watch = watches_.find(fd); watch != watches_.end()) {
          OnClientEnded(watch);
        } else if (auto connection = connections_.find(fd); connection != connections_.end()) {
          // Reads one packet per event. The watch is level-triggered, so further packets waiting
          // in the socket are reported again by the next epoll_wait, and one busy client cannot
          // keep the others waiting.
          ReadFrom(connection->second);
        }
      }
    }
  }

 private:
  bool Watch(int fd) {
    epoll_event event = {};
    event.events = EPOLLIN;
    event.data.fd = fd;
    return epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) == 0;
  }

  void Forget(int fd) { epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr); }

  void Accept() {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ucred credentials = {};
    socklen_t length = sizeof(credentials);
    // The kernel recorded these credentials when the peer connected, so the peer cannot choose
    // them in a message. A process id of 0 stands for a peer that is not visible in this process's
    // pid namespace; it could be neither watched nor dumped.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        credentials.uid != geteuid() || credentials.pid <= 0) {
      KILN_LOG(base::kLogWarning) << "refused a dump-server connection of user " << credentials.uid
                                  << ", process " << credentials.pid;
      close(fd);
      return;
    }
    auto connection = std::make_shared<Connection>(fd, static_cast<uint32_t>(credentials.pid));
    if (!Watch(fd)) return;  // the connection closes with the object
    connections_[fd] = std::move(connection);
  }

  // The explicit Forget matters: a job may still hold the connection and keep its descriptor open,
  // and epoll would then go on reporting a socket that is no longer in the map.
  void Drop(const std::shared_ptr<Connection>& connection) {
    Forget(connection->fd);
    connections_.erase(connection->fd);
  }

  // Takes the pointer by value on purpose. The caller passes the map's own element, and Drop
  // erases that element; this copy keeps the connection alive until the function returns.
  void ReadFrom(std::shared_ptr<Connection> connection) {
    // MSG_TRUNC makes recv return the packet's real length even when it did not fit, so a longer
    // packet shows up as a size above the maximum and is refused rather than parsed cut short.
    uint8_t buffer[kMaximumServiceMessageBytes + 1];
    const ssize_t got = recv(connection->fd, buffer, sizeof(buffer), MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
      Drop(connection);  // the peer closed its end, or the socket failed
      return;
    }
    const size_t size = static_cast<size_t>(got);
    ServiceMessageType type;
    if (size > kMaximumServiceMessageBytes || !PeekServiceMessageType(buffer, size, &type)) {
      return Refuse(connection, "a message that is not of this protocol");
    }
    switch (type) {
      case ServiceMessageType::kRegister:
        return OnRegister(connection, buffer, size);
      case ServiceMessageType::kDumpRequest:
        return OnDumpRequest(connection, buffer, size);
      // These two are the server's own answers; a client that sends one is refused below.
      case ServiceMessageType::kRegistered:
      case ServiceMessageType::kDumpDone:
        break;
    }
    Refuse(connection, "a message of type " + std::to_string(static_cast<int>(type)));
  }

  void Refuse(const std::shared_ptr<Connection>& connection, const std::string& what) {
    KILN_LOG(base::kLogWarning) << "process " << connection->pid << " sent " << what
                                << "; its connection is closed";
    Drop(connection);
  }

  void OnRegister(const std::shared_ptr<Connection>& connection, const uint8_t* data, size_t size) {
    if (connection->client) return Refuse(connection, "a second registration");
    std::vector<CustomInfoEntry> entries;
    std::string error;
    if (!ParseRegistration(data, size, &entries, &error)) {
      return Refuse(connection, "a bad registration (" + error + ")");
    }
    int64_t start_ms = 0;
    const int pidfd = OpenPeerPidfd(connection->fd, connection->pid);
    if (pidfd < 0 ||
        !ReadProcessStartMilliseconds(static_cast<pid_t>(connection->pid), &start_ms)) {
      // Until the descriptor is in the watches_ map nothing owns it, so each failure path up to
      // there closes it by hand.
      if (pidfd >= 0) close(pidfd);
      return Refuse(connection, "a registration while it could not be watched");
    }
    auto client = std::make_shared<ClientRecord>(connection->pid, std::move(entries), start_ms);
    if (!Watch(pidfd)) {
      close(pidfd);
      return Refuse(connection, "a registration while it could not be watched");
    }
    watches_[pidfd] = client;
    // Set before the dispatch because RegisterJob reads it from another thread. From here on
    // OnDumpRequest accepts requests on this connection.
    connection->client = client;
    server_->Dispatch(std::make_unique<RegisterJob>(server_->callbacks_, connection));
  }

  void OnDumpRequest(const std::shared_ptr<Connection>& connection, const uint8_t* data,
                     size_t size) {
    if (!connection->client) return Refuse(connection, "a dump request before registering");
    DumpRequestMessage request;
    if (!ParseDumpRequestMessage(data, size, &request)) {
      return Refuse(connection, "a bad dump request");
    }
    // The process id comes from the socket's credentials and just the thread id from the message,
    // so a client cannot point the server at a thread of some other process.
    if (!internal::IsThreadOfProcess(static_cast<pid_t>(connection->pid),
                                     static_cast<pid_t>(request.thread_id))) {
      return Refuse(connection, "a dump request for thread " + std::to_string(request.thread_id) +
                                    " of another process");
    }
    // A request that arrives while a dump is pending is dropped without an answer of its own; the
    // connection stays open and the running job answers the first one.
    if (connection->dump_pending.exchange(true)) return;  // one dump at a time per client
    const int pidfd = OpenWatchCopy(connection->client);
    server_->Dispatch(std::make_unique<DumpJob>(server_->callbacks_, server_->dump_directory_,
                                                connection, request, pidfd));
  }

  // A copy of the descriptor that watches the client, for a dump job to test after writing.
  int OpenWatchCopy(const std::shared_ptr<ClientRecord>& client) {
    for (const auto& [fd, watched] : watches_) {
      // A duplicate, because OnClientEnded may close the original while the job is still writing.
      // The lower bound of 3 keeps the copy clear of the standard streams.
      if (watched == client) return fcntl(fd, F_DUPFD_CLOEXEC, 3);
    }
    return -1;
  }

  void OnClientEnded(std::map<int, std::shared_ptr<ClientRecord>>::iterator watch) {
    const int pidfd = watch->first;
    // The key and the record are taken out before the erase, which destroys both.
    std::shared_ptr<ClientRecord> client = std::move(watch->second);
    watches_.erase(watch);
    // Closing alone would not end the watch while a DumpJob holds a duplicate: epoll follows the
    // open file, not the descriptor number, and would report the ended process over and over.
    Forget(pidfd);
    close(pidfd);
    server_->Dispatch(std::make_unique<ClientJob>(server_->callbacks_.client_ended,
                                                  server_->callbacks_.context, std::move(client)));
  }

  DumpServer* const server_;
  const int listen_fd_;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  win::HANDLE thread_ = win::kNullHandle;
  // Keyed by the connection's own descriptor. Erasing an entry closes the socket unless a job
  // still shares the connection.
  std::map<int, std::shared_ptr<Connection>> connections_;
  // Process descriptors of the registered clients whose processes live.
  std::map<int, std::shared_ptr<ClientRecord>> watches_;
};

DumpServer::DumpServer(std::u16string pipe_name, const Callbacks& callbacks,
                       base::FilePath dump_directory)
    : pipe_name_(std::move(pipe_name)),
      callbacks_(callbacks),
      dump_directory_(std::move(dump_directory)) {}

DumpServer::~DumpServer() {
  // A server whose Start failed has no listener, so it leaves the socket path alone; the file
  // there may belong to another server.
  if (listener_) {
    listener_->Stop();
    listener_.reset();  // closes every connection and watch; records go with the last job
    unlink(socket_path_.c_str());
  }
  base::HeldLock held(&jobs_lock_);
  while (jobs_running_ > 0) jobs_done_.Wait();
}

bool DumpServer::Start() {
  if (listener_) return false;
  if (!win::GetNamedPipeSocketPath(pipe_name_, &socket_path_)) {
    KILN_PLOG(base::kLogError) << "no socket path for the dump server's pipe";
    return false;
  }
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, socket_path_.c_str(), socket_path_.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    KILN_PLOG(base::kLogError) << "no socket for the dump server";
    return false;
  }
  bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  if (!bound && errno == EADDRINUSE) {
    // A socket file is there. When nothing answers on it, its server is gone: replace it.
    const int probe = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // On a Unix socket connect succeeds as soon as the other side listens, without waiting for its
    // accept, so a busy server counts as alive too.
    const bool answered =
        probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (probe >= 0) close(probe);
    if (answered) {
      KILN_LOG(base::kLogError) << "another dump server listens on " << socket_path_;
      close(fd);
      return false;
    }
    unlink(socket_path_.c_str());
    bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  if (!bound || chmod(socket_path_.c_str(), 0600) != 0 || listen(fd, kListenBacklog) != 0) {
    KILN_PLOG(base::kLogError) << "the dump server cannot listen on " << socket_path_;
    // Removes the file just when this call created it; after a failed bind the path is not ours.
    if (bound) unlink(socket_path_.c_str());
    close(fd);
    return false;
  }
  auto listener = std::make_unique<Listener>(this, fd);
  if (!listener->Start()) {
    KILN_PLOG(base::kLogError) << "the dump server's thread did not start";
    // The socket itself is closed by the Listener's destructor, so just the file is left to remove
    // here.
    unlink(socket_path_.c_str());
    return false;
  }
  listener_ = std::move(listener);
  return true;
}

void DumpServer::Dispatch(std::unique_ptr<Job> job) {
  {
    base::HeldLock held(&jobs_lock_);
    // Counted before the job is queued: a pool thread could otherwise finish it first and take the
    // count below zero.
    ++jobs_running_;
  }
  job->owner = this;
  // Ownership passes through the pool as a raw pointer and is taken back by RunJob, on either
  // path.
  Job* raw = job.release();
  if (!win::QueueUserWorkItem(&DumpServer::RunJob, raw, win::kWtExecuteLongFunction)) {
    RunJob(raw);
  }
}

win::DWORD DumpServer::RunJob(void* raw) {
  std::unique_ptr<Job> job(static_cast<Job*>(raw));
  // Read now, because the job is gone by the time FinishJob is called.
  DumpServer* server = job->owner;
  job->Run();
  job.reset();  // the job's client record and connection go before the server may
  server->FinishJob();
  return 0;
}

void DumpServer::FinishJob() {
  base::HeldLock held(&jobs_lock_);
  // Signalled with the lock held, so the destructor cannot see zero and destroy the condition
  // variable while Broadcast is still using it.
  if (--jobs_running_ == 0) jobs_done_.Broadcast();
}

}  // namespace crashlib
