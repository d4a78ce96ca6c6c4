#include "runtime_base/ipc/channel.h"

#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <thread>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/files/socket_mode.h"
#include "base/process/logging.h"
#include "base/sync/held_lock.h"
#include "base/sync/lock_word.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {

namespace {

// The memory a queued message holds: its object and its block, with the allocator's own words for
// each and the queue's slot. What waits is bounded by this rather than by its bytes on the wire,
// so that a flood of small messages is bounded as a few large ones are.
size_t QueuedMemoryOf(const HostMessage& message) {
  constexpr size_t kAllocationWords = 2 * 16 + sizeof(void*);
  const size_t block =
      message.is_view() ? message.total_size() : message.header_size() + message.capacity();
  return sizeof(HostMessage) + std::max<size_t>(block, message.total_size()) + kAllocationWords;
}

// After this much waited on a channel, its queues' drain hands the allocator's free memory back
// to the system: freed in many small blocks, the allocator keeps it otherwise.
constexpr size_t kReturnFreedMemoryAfter = size_t{16} << 20;

void ReturnFreedMemory() { malloc_trim(0); }

// What a channel asks of the system as its socket's send room (the system doubles it for its
// own bookkeeping).
constexpr size_t kSendRoom = size_t{2} << 20;

// How much one read asks for when no message's payload is arriving: the payload of a larger
// message is read straight into the message (runtime_base/ipc/message_framer.h).
constexpr size_t kReadSize = 4 * 1024;
// Reads per readiness report, so that one busy peer does not hold the I/O thread.
constexpr int kReadsPerReport = 16;

enum ReceiveResult : ssize_t { kEndOfStream = 0, kNothingNow = -1, kReceiveFailed = -2 };

// One read of bytes and the descriptors that came with them. The byte count, or a ReceiveResult;
// `*truncated` when more descriptors came than a message may carry (the system dropped them).
// The bytes go to `spaces` in turn.
ssize_t ReceiveSome(int socket, const MessageFramer::Space* spaces, int space_count,
                    std::vector<int>* descriptors, bool* truncated) {
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MessageFramer::kMaximumAttachments)];
  iovec parts[2];
  for (int i = 0; i < space_count && i < 2; ++i) parts[i] = {spaces[i].data, spaces[i].size};
  msghdr header = {};
  header.msg_iov = parts;
  header.msg_iovlen = static_cast<size_t>(space_count < 2 ? space_count : 2);
  header.msg_control = control;
  header.msg_controllen = sizeof(control);
  ssize_t got;
  do {
    got = recvmsg(socket, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? kNothingNow : kReceiveFailed;
  for (cmsghdr* item = CMSG_FIRSTHDR(&header); item != nullptr; item = CMSG_NXTHDR(&header, item)) {
    if (item->cmsg_level != SOL_SOCKET || item->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (item->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int descriptor;
      memcpy(&descriptor, CMSG_DATA(item) + i * sizeof(int), sizeof(int));
      descriptors->push_back(descriptor);
    }
  }
  *truncated = (header.msg_flags & MSG_CTRUNC) != 0;
  return got;
}

// Makes an eventfd readable.
void Raise(const base::OwnedOsHandle& signal) {
  const uint64_t one = 1;
  ssize_t ignored = write(static_cast<int>(signal.Get()), &one, sizeof(one));
  (void)ignored;
}

// Closes descriptors that will never be handed on.
void CloseAll(const std::vector<int>& descriptors) {
  for (int descriptor : descriptors) close(descriptor);
}

}  // namespace

// The peer's requests delivered and not yet answered: one entry per request, by the order of
// its delivery, with the request's id. Shared by the channel and the places its requests hold,
// which may outlive the channel. Any thread.
class Channel::UnansweredRequests final
    : public std::enable_shared_from_this<Channel::UnansweredRequests> {
 public:
  size_t count() const {
    base::HeldLock held(&lock_);
    return entries_.size();
  }
  // A place for the request `id`, taken now.
  std::shared_ptr<RequestPlace> Take(uint32_t id) {
    uint64_t serial;
    {
      base::HeldLock held(&lock_);
      serial = ++last_serial_;
      if (!closed_) entries_.emplace(serial, id);
    }
    return std::make_shared<Place>(shared_from_this(), serial);
  }
  // Frees the place taken first for `id` (a reply that carries no place of its own).
  void FreeFirstFor(uint32_t id) {
    base::HeldLock held(&lock_);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
      if (entry->second != id) continue;
      entries_.erase(entry);
      return;
    }
  }
  // Every place is free, and no later one is counted.
  void Close() {
    base::HeldLock held(&lock_);
    closed_ = true;
    entries_.clear();
  }

 private:
  class Place final : public RequestPlace {
   public:
    Place(std::shared_ptr<UnansweredRequests> owner, uint64_t serial)
        : owner_(std::move(owner)), serial_(serial) {}
    ~Place() override { GiveBack(); }
    void GiveBack() override {
      if (given_back_.exchange(true)) return;
      base::HeldLock held(&owner_->lock_);
      owner_->entries_.erase(serial_);
    }

   private:
    const std::shared_ptr<UnansweredRequests> owner_;
    const uint64_t serial_;
    std::atomic<bool> given_back_{false};
  };

  mutable base::LockWord lock_;
  std::map<uint64_t, uint32_t> entries_;
  uint64_t last_serial_ = 0;
  bool closed_ = false;
};

base::RefPtr<Channel> Channel::Create(int socket, Listener* listener,
                                      base::RefPtr<base::TaskRunner> listener_runner,
                                      std::string peer_name, std::unique_ptr<MessageFramer> framer,
                                      ReadingThread reading) {
  return base::RefPtr<Channel>(new Channel(socket, listener, std::move(listener_runner),
                                           std::move(peer_name), std::move(framer), reading));
}

Channel::Channel(int socket, Listener* listener, base::RefPtr<base::TaskRunner> listener_runner,
                 std::string peer_name, std::unique_ptr<MessageFramer> framer,
                 ReadingThread reading)
    : io_runner_(GetHostThreadRunner(kHostThreadIo)),
      listener_runner_(std::move(listener_runner)),
      reads_on_listener_(reading == ReadingThread::kListener),
      peer_name_(std::move(peer_name)),
      listener_(listener),
      framer_(framer ? std::move(framer) : std::make_unique<MessageFramer>()),
      io_reads_(!reads_on_listener_),
      unanswered_(std::make_shared<UnansweredRequests>()) {
  socket_.Set(socket);
  fcntl(socket, F_SETFD, FD_CLOEXEC);
  base::SetNonBlocking(socket);
  // Room in the socket for a large message at once: with the system's default (about 200 KiB)
  // a 1 MiB message leaves in a dozen writes, each waiting for the peer to read and waking the
  // writer again. The system caps the size at its own maximum; a refusal leaves the default.
  const int send_room = static_cast<int>(kSendRoom);
  setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &send_room, sizeof(send_room));
  closing_signal_.Set(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
}

Channel::~Channel() = default;

size_t Channel::unanswered_requests() const { return unanswered_->count(); }

bool Channel::Start() {
  if (!io_runner_) return false;
  if (!io_runner_->PostTask(KILN_FROM_HERE,
                            base::BindOnce(&Channel::StartOnIo, base::RefPtr<Channel>(this)))) {
    return false;
  }
  if (!reads_on_listener_) return true;
  return listener_runner_->PostTask(KILN_FROM_HERE, base::BindOnce(&Channel::StartReadingOnListener,
                                                                   base::RefPtr<Channel>(this)));
}

// A request waiting for its reply. It lives in its sender's frame: the sender returns only once
// it has seen `done` under `lock`, and whoever settles it (Finish) touches it only under `lock`,
// after taking it out of the channel's list, so it is never touched after the sender returned.
struct Channel::PendingReply {
  uint32_t id = 0;
  std::mutex lock;
  std::condition_variable ready;
  // Set under `lock`, read without it by a sender that looks now and then.
  std::atomic<bool> done{false};
  std::unique_ptr<HostMessage> reply;
  // Set when the sender runs its loop while it waits: where to post the end of that run.
  base::RefPtr<base::TaskRunner> waiting_runner;
  base::Callback<void()> end_wait;
  // Set when the sender waits on the socket: its thread's eventfd, raised when the request is
  // settled. Raised under `lock`, so that once the sender has seen `done` nothing touches it.
  int wake = -1;
  // The sender's thread: a request that it settles itself (it read its own reply) raises nothing,
  // as the sender looks at `done` before it waits again.
  std::thread::id waiter;

  void Finish(std::unique_ptr<HostMessage> answer) {
    base::RefPtr<base::TaskRunner> runner;
    base::Callback<void()> end;
    {
      std::lock_guard<std::mutex> hold(lock);
      if (done.load(std::memory_order_relaxed)) return;
      reply = std::move(answer);
      done.store(true, std::memory_order_release);
      runner = std::move(waiting_runner);
      end = std::move(end_wait);
      if (wake >= 0 && std::this_thread::get_id() != waiter) {
        const uint64_t one = 1;
        ssize_t ignored = write(wake, &one, sizeof(one));
        (void)ignored;
      }
      // Under the lock: the sender may return as soon as it is released.
      ready.notify_all();
    }
    if (runner && end) runner->PostTask(KILN_FROM_HERE, std::move(end));
  }
};

bool Channel::Send(std::unique_ptr<HostMessage> message) {
  if (closed_.load(std::memory_order_acquire) || !io_runner_) return false;
  if (message->is_reply()) {
    // One of the peer's requests is answered: its place is free again.
    if (const std::shared_ptr<RequestPlace>& place = message->request_place()) {
      place->GiveBack();
    } else {
      unanswered_->FreeFirstFor(message->request_id());
    }
  }
  if (message->is_sync() && !message->is_reply()) {
    return SendAndWait(
        std::unique_ptr<SyncHostMessage>(static_cast<SyncHostMessage*>(message.release())));
  }
  return Write(std::move(message));
}

bool Channel::SendAndWait(std::unique_ptr<SyncHostMessage> request) {
  if (io_runner_ && io_runner_->IsCurrentSequence()) {
    KILN_LOG(base::kLogError) << "a request that waits for its reply from " << peer_name_
                              << " is not sent from the I/O thread";
    return false;
  }
  std::unique_ptr<ReplyReader> reader = request->TakeReplyReader();
  // The owner may let the channel go while this thread waits on it (and reads for it).
  base::RefPtr<Channel> keep(this);
  PendingReply pending;
  base::TaskLoop* loop = base::GetCurrentTaskLoop();
  const bool pump = (request->flags() & kPumpWhileWaitingFlag) != 0 && loop != nullptr;
  if (!pump) {
    // One per thread, kept for its later requests: a thread waits for one reply at a time.
    thread_local base::OwnedOsHandle wake;
    if (!wake.IsValid()) wake.Set(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.IsValid()) pending.wake = static_cast<int>(wake.Get());
    pending.waiter = std::this_thread::get_id();
  }
  // A sender that runs its loop reads nothing itself. When the listener's thread reads and this is
  // another thread, the reply must not wait for the listener's thread to come back to its loop:
  // the I/O thread reads as well meanwhile.
  const bool io_helps = pump && reads_on_listener_ && !listener_runner_->IsCurrentSequence();
  {
    std::lock_guard<std::mutex> hold(pending_lock_);
    if (pending_closed_) return false;
    const auto taken = [this](uint32_t id) {
      for (const PendingReply* waiting : pending_) {
        if (waiting->id == id) return true;
      }
      return false;
    };
    do {
      last_request_id_ = (last_request_id_ + 1) & kRequestIdMask;
    } while (last_request_id_ == 0 || taken(last_request_id_));
    pending.id = last_request_id_;
    request->set_request_id(last_request_id_);
    pending_.push_back(&pending);
  }
  if (io_helps) ChangeIoReadRequests(1);
  // Before the request leaves, so that its reply cannot wake the I/O thread.
  if (!pump) ChangeOwnReplyReaders(1);
  // A sender that waits on the socket writes what the socket does not take at once itself, as
  // it makes room, rather than hand it to the I/O thread.
  if (!Write(std::unique_ptr<HostMessage>(std::move(request)), /*sender_finishes=*/!pump)) {
    // Settled here unless a reader or the close took it first (that one settles it then).
    bool listed = false;
    {
      std::lock_guard<std::mutex> hold(pending_lock_);
      auto found = std::find(pending_.begin(), pending_.end(), &pending);
      if (found != pending_.end()) {
        *found = pending_.back();
        pending_.pop_back();
        listed = true;
      }
    }
    if (listed) pending.Finish(nullptr);
  }
  if (!pump) {
    ReadUntilAnswered(&pending);
    HandSendersWriteToIo();
    ChangeOwnReplyReaders(-1);
  }
  if (pump) {
    base::LoopRun run;
    bool answered;
    {
      std::lock_guard<std::mutex> hold(pending.lock);
      answered = pending.done.load(std::memory_order_relaxed);
      if (!answered) {
        pending.waiting_runner = loop->task_runner();
        pending.end_wait = run.QuitCallback();
      }
    }
    // Note: a reply that came before the quit callback was in place posted nothing to end the
    // run. The run then ends after the tasks already queued, so that messages which arrived
    // before the reply are still handled before the send returns.
    if (answered) loop->task_runner()->PostTask(KILN_FROM_HERE, run.QuitCallback());
    const bool allowed = loop->TasksInNestedRunsAllowed();
    loop->AllowTasksInNestedRuns(true);
    run.Run();
    loop->AllowTasksInNestedRuns(allowed);
  }
  std::unique_ptr<HostMessage> reply;
  {
    std::unique_lock<std::mutex> hold(pending.lock);
    pending.ready.wait(hold, [&] { return pending.done.load(std::memory_order_relaxed); });
    reply = std::move(pending.reply);
  }
  if (io_helps) ChangeIoReadRequests(-1);
  if (reply == nullptr || reply->is_reply_error()) return false;
  return reader == nullptr || reader->ReadReply(*reply);
}

bool Channel::HandOverReply(std::unique_ptr<HostMessage>* reply) {
  PendingReply* pending = nullptr;
  {
    const uint32_t id = (*reply)->request_id();
    std::lock_guard<std::mutex> hold(pending_lock_);
    for (PendingReply*& waiting : pending_) {
      if (waiting->id != id) continue;
      pending = waiting;
      waiting = pending_.back();
      pending_.pop_back();
      break;
    }
  }
  if (pending == nullptr) return false;
  pending->Finish(std::move(*reply));
  return true;
}

void Channel::FailPendingReplies() {
  std::vector<PendingReply*> failed;
  {
    std::lock_guard<std::mutex> hold(pending_lock_);
    pending_closed_ = true;
    failed.swap(pending_);
  }
  for (PendingReply* pending : failed) pending->Finish(nullptr);
}

void Channel::Close() {
  base::RefPtr<Channel> keep(this);
  listener_.store(nullptr, std::memory_order_release);
  closed_.store(true, std::memory_order_release);
  if (reads_on_listener_) StopReadingOnListener();
  if (io_runner_) {
    io_runner_->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(&Channel::CloseOnIo, base::RefPtr<Channel>(this), std::string()));
  }
}

void Channel::StartOnIo() {
  if (io_closed_) return;
  {
    std::lock_guard<std::mutex> hold(write_lock_);
    watch_writable_ = !outgoing_.empty();
  }
  UpdateWatch();
  // Bytes read before the channel existed may hold whole messages already.
  if (io_reads_ && !io_closed_) ReadAvailable();
}

void Channel::ReadOnIo() {
  io_fallback_ = true;
  UpdateIoReading();
}

void Channel::ChangeIoReadRequests(int change) {
  io_read_requests_.fetch_add(change);
  // Every change is looked at on the I/O thread, so that it settles on the last one.
  io_runner_->PostTask(KILN_FROM_HERE,
                       base::BindOnce(&Channel::UpdateIoReading, base::RefPtr<Channel>(this)));
}

void Channel::UpdateIoReading() {
  if (io_closed_) return;
  io_reads_ = !reads_on_listener_ || io_fallback_ || io_read_requests_.load() > 0;
  UpdateWatch();
  if (io_reads_ && !io_closed_) ReadAvailable();
}

void Channel::StartReadingOnListener() {
  if (closed_.load(std::memory_order_acquire)) return;
  base::TaskLoop* loop = base::GetCurrentTaskLoop();
  base::MessagePump* pump = loop != nullptr ? loop->pump() : nullptr;
  if (pump == nullptr || !pump->WatchReadable(static_cast<int>(socket_.Get()), this)) {
    io_runner_->PostTask(KILN_FROM_HERE,
                         base::BindOnce(&Channel::ReadOnIo, base::RefPtr<Channel>(this)));
    return;
  }
  // The pump holds a plain pointer: the channel keeps itself alive while it is watched.
  listener_pump_ = pump;
  listener_self_ = base::RefPtr<Channel>(this);
  // Bytes read before the channel existed may hold whole messages already.
  OnReadable(static_cast<int>(socket_.Get()));
}

void Channel::OnReadable(int /*descriptor*/) {
  base::RefPtr<Channel> keep(this);
  if (StopListenerReadingWhileFull()) return;
  std::unique_lock<std::mutex> hold(read_lock_);
  if (read_ended_) {
    hold.unlock();
    StopReadingOnListener();
    return;
  }
  std::string reason;
  const bool open = ReadRoundLocked(&reason, /*may_stop=*/true);
  hold.unlock();
  if (open) {
    // A round that filled the queue stops the watch here, so that the drain starts reading again
    // (whole messages may wait in the framer with nothing more to come on the socket).
    StopListenerReadingWhileFull();
    return;
  }
  StopReadingOnListener();
  io_runner_->PostTask(KILN_FROM_HERE,
                       base::BindOnce(&Channel::CloseOnIo, base::RefPtr<Channel>(this), reason));
}

bool Channel::DeliverHere(int timeout_ms) {
  base::RefPtr<Channel> keep(this);
  if (!reads_on_listener_ || listener_pump_ == nullptr || closed_.load(std::memory_order_acquire)) {
    return false;
  }
  int socket;
  {
    std::lock_guard<std::mutex> hold(read_lock_);
    if (read_ended_) return false;
    socket = static_cast<int>(socket_.Get());
  }
  pollfd ready[2] = {{socket, POLLIN, 0}, {static_cast<int>(closing_signal_.Get()), POLLIN, 0}};
  const int polled = poll(ready, 2, timeout_ms);
  if (polled < 0 && errno == EINTR) return true;
  if (polled < 0 || ready[1].revents != 0) return false;
  if (polled == 0 || ready[0].revents == 0) return true;
  std::deque<std::unique_ptr<HostMessage>> here;
  std::string reason;
  bool open;
  {
    std::lock_guard<std::mutex> hold(read_lock_);
    if (read_ended_) return false;
    delivered_here_ = &here;
    // This reader delivers as it goes, so nothing piles up behind it: it need not stop.
    open = ReadRoundLocked(&reason, /*may_stop=*/false);
    delivered_here_ = nullptr;
  }
  while (!here.empty()) {
    std::unique_ptr<HostMessage> message = std::move(here.front());
    here.pop_front();
    Deliver(std::move(message));
  }
  if (open) return true;
  StopReadingOnListener();
  io_runner_->PostTask(KILN_FROM_HERE,
                       base::BindOnce(&Channel::CloseOnIo, base::RefPtr<Channel>(this), reason));
  return false;
}

bool Channel::StopListenerReadingWhileFull() {
  if (!DeliveriesAbove(1)) return false;
  if (listener_pump_ != nullptr && !listener_reading_stopped_.exchange(true)) {
    listener_pump_->UnwatchReadable(static_cast<int>(socket_.Get()));
  }
  return true;
}

void Channel::ResumeListenerReading() {
  if (!listener_reading_stopped_.load() || DeliveriesAbove(2)) return;
  listener_reading_stopped_.store(false);
  if (listener_pump_ == nullptr || closed_.load(std::memory_order_acquire)) return;
  const int socket = static_cast<int>(socket_.Get());
  if (!listener_pump_->WatchReadable(socket, this)) {
    // The pump has no room now: the I/O thread reads from here on.
    listener_pump_ = nullptr;
    base::RefPtr<Channel> self = std::move(listener_self_);
    io_runner_->PostTask(KILN_FROM_HERE, base::BindOnce(&Channel::ReadOnIo, std::move(self)));
    return;
  }
  // What came meanwhile is read now: the watch reports only what comes next.
  OnReadable(socket);
}

void Channel::StopReadingOnListener() {
  if (listener_pump_ != nullptr) {
    if (!listener_reading_stopped_.exchange(false)) {
      listener_pump_->UnwatchReadable(static_cast<int>(socket_.Get()));
    }
    listener_pump_ = nullptr;
  }
  // Released last: it may be the final reference.
  base::RefPtr<Channel> self = std::move(listener_self_);
}

void Channel::ChangeOwnReplyReaders(int change) {
  std::lock_guard<std::mutex> hold(watch_lock_);
  own_reply_readers_ += change;
  if (!watching_) return;
  const uint32_t events = WatchedEventsLocked(wanted_events_);
  if (events == watched_events_) return;
  // Note: when the system refuses the change the watch stays as it was: leaving reading out, that
  // costs only a needless wake-up of the I/O thread; putting it back, the next sender that ends
  // its wait or the I/O thread's next change of the events tries again.
  if (remote_watch_.SetEvents(events)) watched_events_ = events;
}

uint32_t Channel::WatchedEventsLocked(uint32_t wanted) const {
  // A hang-up or an error is still reported without reading: the pump always reports those.
  return own_reply_readers_ > 0 ? wanted & ~kWatchReadable : wanted;
}

void Channel::UpdateWatch() {
  if (io_closed_) return;
  const uint32_t wanted = (io_reads_ && !read_paused_.load() ? kWatchReadable : 0) |
                          (watch_writable_ ? kWatchWritable : 0);
  DescriptorWatchPump* pump = DescriptorWatchPump::Current();
  const int socket = static_cast<int>(socket_.Get());
  {
    std::lock_guard<std::mutex> hold(watch_lock_);
    // Optimization: the watch changes only when the events do, not at every write.
    if (watching_ && wanted == wanted_events_) return;
    if (wanted != 0 && pump != nullptr) {
      const uint32_t events = WatchedEventsLocked(wanted);
      if (pump->Watch(socket, events, this)) {
        // A new watch has a new handle.
        if (!watching_) remote_watch_ = pump->RemoteWatchOf(socket);
        watching_ = true;
        wanted_events_ = wanted;
        watched_events_ = events;
        // The pump holds a plain pointer: the channel keeps itself alive while it is watched.
        if (!self_) self_ = base::RefPtr<Channel>(this);
        return;
      }
    }
    if (wanted != 0) {
      // Closed below, which ends the watch.
    } else {
      // Nothing to read or write here: the listener's thread reads and nothing waits to go.
      if (watching_ && pump != nullptr) pump->Unwatch(socket);
      watching_ = false;
      wanted_events_ = 0;
      watched_events_ = 0;
      remote_watch_ = DescriptorWatchPump::RemoteWatch();
    }
  }
  if (wanted != 0) {
    CloseOnIo("the I/O thread cannot watch the socket");
    return;
  }
  base::RefPtr<Channel> self = std::move(self_);
}

bool Channel::Write(std::unique_ptr<HostMessage> message, bool sender_finishes) {
  std::string failure;
  bool queued_first = false;
  {
    std::lock_guard<std::mutex> hold(write_lock_);
    if (write_closed_) return false;
    const bool idle = outgoing_.empty();
    NoteQueued(unwritten_bytes_.fetch_add(QueuedMemoryOf(*message)) + QueuedMemoryOf(*message));
    outgoing_.push_back(std::move(message));
    if (reads_on_listener_ && QueuedBehindFrontLocked() > kMaxWaitingBytes) {
      // The parent takes no more: this end would only pile up what it sends. Nothing more is
      // written; the I/O thread closes the channel.
      write_closed_ = true;
      failure = kOverflowError;
    } else if (!idle) {
      // Behind queued messages it waits its turn; the I/O thread is already writing them.
      return true;
    } else {
      failure = WriteQueueLocked(kWholeQueue);
      if (!failure.empty()) failure = "writing failed: " + failure;
    }
    queued_first = failure.empty() && !outgoing_.empty();
    if (queued_first && sender_finishes) {
      // The message is the front one; it is written when one more message has left.
      sender_writing_ = true;
      sender_done_at_ = messages_left_ + 1;
      return true;
    }
  }
  if (!failure.empty()) {
    io_runner_->PostTask(KILN_FROM_HERE,
                         base::BindOnce(&Channel::CloseOnIo, base::RefPtr<Channel>(this), failure));
    return false;
  }
  // The socket is full: the I/O thread writes the rest once it is writable again.
  if (queued_first) {
    io_runner_->PostTask(KILN_FROM_HERE,
                         base::BindOnce(&Channel::WriteQueuedOnIo, base::RefPtr<Channel>(this)));
  }
  return true;
}

std::string Channel::WriteQueueLocked(uint64_t until) {
  while (!outgoing_.empty() && messages_left_ < until) {
    switch (WriteFront()) {
      case kWritten:
        break;
      case kWouldBlock:
        return std::string();
      case kWriteFailed: {
        std::string failure = strerror(errno);
        write_closed_ = true;
        outgoing_.clear();
        unwritten_bytes_.store(0);
        written_of_front_ = 0;
        return failure;
      }
    }
  }
  return std::string();
}

Channel::WriteResult Channel::WriteFront() {
  HostMessage* message = outgoing_.front().get();
  const size_t total = message->total_size();
  iovec part = {const_cast<char*>(message->header()) + written_of_front_,
                total - written_of_front_};
  msghdr header = {};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MessageFramer::kMaximumAttachments)];
  const size_t count = message->attachment_count();
  if (written_of_front_ == 0 && count > 0) {
    if (count > MessageFramer::kMaximumAttachments) {
      KILN_LOG(base::kLogError) << "a message to " << peer_name_ << " with " << count
                                << " attachments is not sent";
      unwritten_bytes_.fetch_sub(QueuedMemoryOf(*message));
      outgoing_.pop_front();
      ++messages_left_;
      return kWritten;
    }
    header.msg_control = control;
    header.msg_controllen = CMSG_SPACE(sizeof(int) * count);
    cmsghdr* item = CMSG_FIRSTHDR(&header);
    item->cmsg_level = SOL_SOCKET;
    item->cmsg_type = SCM_RIGHTS;
    item->cmsg_len = CMSG_LEN(sizeof(int) * count);
    for (size_t i = 0; i < count; ++i) {
      const int descriptor = message->attachment(i);
      memcpy(CMSG_DATA(item) + i * sizeof(int), &descriptor, sizeof(int));
    }
  }
  ssize_t sent;
  do {
    sent = sendmsg(static_cast<int>(socket_.Get()), &header, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : kWriteFailed;
  written_of_front_ += static_cast<size_t>(sent);
  if (written_of_front_ < total) return kWouldBlock;
  // The peer has its own copies of the attachments now; ours close with the message.
  unwritten_bytes_.fetch_sub(QueuedMemoryOf(*message));
  outgoing_.pop_front();
  ++messages_left_;
  written_of_front_ = 0;
  if (outgoing_.empty()) NoteDrained();
  return kWritten;
}

bool Channel::ContinueSendersWrite() {
  std::string failure;
  bool hand_over = false;
  {
    std::lock_guard<std::mutex> hold(write_lock_);
    if (!sender_writing_) return false;
    if (write_closed_) {
      sender_writing_ = false;
      return false;
    }
    failure = WriteQueueLocked(sender_done_at_);
    if (failure.empty() && messages_left_ < sender_done_at_) return true;
    sender_writing_ = false;
    hand_over = failure.empty() && !outgoing_.empty();
  }
  if (!failure.empty()) {
    io_runner_->PostTask(KILN_FROM_HERE,
                         base::BindOnce(&Channel::CloseOnIo, base::RefPtr<Channel>(this),
                                        std::string("writing failed: ") + failure));
  }
  // Messages queued behind the sender's own go to the I/O thread, as they would have.
  if (hand_over) {
    io_runner_->PostTask(KILN_FROM_HERE,
                         base::BindOnce(&Channel::WriteQueuedOnIo, base::RefPtr<Channel>(this)));
  }
  return false;
}

void Channel::HandSendersWriteToIo() {
  // Optimization: with nothing unwritten there is nothing to hand on, and the lock is spared.
  if (unwritten_bytes_.load(std::memory_order_acquire) == 0) return;
  bool hand_over = false;
  {
    std::lock_guard<std::mutex> hold(write_lock_);
    if (!sender_writing_) return;
    sender_writing_ = false;
    hand_over = !write_closed_ && !outgoing_.empty();
  }
  if (hand_over) {
    io_runner_->PostTask(KILN_FROM_HERE,
                         base::BindOnce(&Channel::WriteQueuedOnIo, base::RefPtr<Channel>(this)));
  }
}

bool Channel::SenderIsWriting() {
  std::lock_guard<std::mutex> hold(write_lock_);
  return sender_writing_;
}

void Channel::WriteQueuedOnIo() {
  if (io_closed_) return;
  std::string failure;
  bool more;
  {
    std::lock_guard<std::mutex> hold(write_lock_);
    failure = WriteQueueLocked(kWholeQueue);
    more = !outgoing_.empty();
  }
  if (!failure.empty()) {
    CloseOnIo("writing failed: " + failure);
    return;
  }
  // Note: a sender that finds the queue empty after this look and leaves something in it posts
  // another of these, so the watch for writing is never left off while something waits.
  watch_writable_ = more;
  UpdateWatch();
  ResumeReadingWhenDrained();
}

void Channel::OnDescriptorReady(int /*descriptor*/, uint32_t events) {
  base::RefPtr<Channel> keep(this);
  if (events & kWatchWritable) {
    WriteQueuedOnIo();
  } else if ((events & kWatchReadable) && (!io_reads_ || read_paused_.load()) && !io_closed_) {
    // Watched only for writing, the socket reports a hang-up or an error: the write finds out
    // which and closes the channel.
    WriteQueuedOnIo();
    return;
  }
  if ((events & kWatchReadable) && io_reads_ && !io_closed_) ReadAvailable();
}

void Channel::ReadAvailable() {
  for (;;) {
    if (StopReadingWhileFull()) {
      UpdateWatch();
      return;
    }
    std::unique_lock<std::mutex> hold(read_lock_);
    // Note: a waiting sender may have read what woke this thread; the read below then finds
    // nothing.
    if (read_ended_ || io_closed_) return;
    std::string reason;
    bool held_back = false;
    const bool open = ReadRoundLocked(&reason, /*may_stop=*/true, &held_back);
    hold.unlock();
    if (!open) {
      CloseOnIo(reason);
      return;
    }
    // A round that filled the queue pauses reading now, so that the drain resumes it (whole
    // messages may wait in the framer with nothing more to come on the socket).
    if (StopReadingWhileFull()) {
      UpdateWatch();
      return;
    }
    // Not full any more, though the round stopped at the bound: the listener drained what waited
    // before reading was paused, so no drain will resume it. What the framer holds is delivered
    // here, since the socket may have nothing more to report.
    if (!held_back) return;
  }
}

void Channel::ReadUntilAnswered(PendingReply* pending) {
  int socket;
  {
    std::lock_guard<std::mutex> hold(read_lock_);
    if (read_ended_) return;
    socket = static_cast<int>(socket_.Get());
  }
  std::string reason;
  for (;;) {
    // A request settled after this look raises the sender's own eventfd (each sender has its own,
    // so that no sender takes another's wake-up). Without one the wait looks again now and then.
    if (pending->done.load(std::memory_order_acquire)) return;
    // While its request has bytes left to write, the sender waits for room to write them too.
    // Optimization: with nothing unwritten no request is partly written, and the lock is spared.
    const bool writing = unwritten_bytes_.load(std::memory_order_acquire) != 0 && SenderIsWriting();
    // Optimization: a sender with its own eventfd does not watch the closing signal as well. The
    // close settles every waiting request (FailPendingReplies), which raises that eventfd.
    const bool own_wake = pending->wake >= 0;
    pollfd ready[2] = {
        {socket, static_cast<short>(writing ? POLLIN | POLLOUT : POLLIN), 0},
        {own_wake ? pending->wake : static_cast<int>(closing_signal_.Get()), POLLIN, 0}};
    // Note: the sender sleeps at once. Looking for the reply without sleeping would hold a
    // processor that the peer, or the reader that answers it, may be waiting for on a busy
    // machine, and costs the round trip more than the wake-up it saves. It sleeps in poll, not
    // in a blocking read: a read's sleep is also ended when the peer takes the request and the
    // socket's room grows, a second wake-up per round trip that poll's wait for input skips.
    const int polled = poll(ready, 2, own_wake ? -1 : 10);
    if (polled < 0 && errno == EINTR) continue;
    // The channel closes (or the wait itself failed): the I/O thread settles the request.
    if (polled < 0 || (!own_wake && ready[1].revents != 0)) return;
    if (own_wake && ready[1].revents != 0) {
      uint64_t ignored;
      while (read(pending->wake, &ignored, sizeof(ignored)) > 0) {
      }
    }
    if (writing && (ready[0].revents & POLLOUT) != 0) ContinueSendersWrite();
    if ((ready[0].revents & ~POLLOUT) == 0) continue;
    std::unique_lock<std::mutex> hold(read_lock_);
    if (read_ended_) return;
    // This reader cannot stop for what waits: it must reach its reply.
    if (!ReadRoundLocked(&reason, /*may_stop=*/false)) break;
  }
  // The stream ended or broke under this sender's read: the I/O thread closes the channel, which
  // settles the request.
  io_runner_->PostTask(KILN_FROM_HERE,
                       base::BindOnce(&Channel::CloseOnIo, base::RefPtr<Channel>(this), reason));
}

bool Channel::ReadRoundLocked(std::string* reason, bool may_stop, bool* held_back) {
  // Whole messages may wait in the framer from before (bytes read before the channel existed).
  if (!DeliverFramedLocked(reason, may_stop)) {
    read_ended_ = true;
    return false;
  }
  if (may_stop && DeliveriesAbove(1)) {
    if (held_back != nullptr) *held_back = true;
    return true;
  }
  const int socket = static_cast<int>(socket_.Get());
  for (int round = 0; round < kReadsPerReport; ++round) {
    std::vector<int> descriptors;
    bool truncated = false;
    MessageFramer::Space spaces[2];
    const int space_count = framer_->ReadSpaces(kReadSize, spaces);
    size_t room = 0;
    for (int i = 0; i < space_count; ++i) room += spaces[i].size;
    const ssize_t got = ReceiveSome(socket, spaces, space_count, &descriptors, &truncated);
    if (truncated) {
      CloseAll(descriptors);
      *reason = "a message came with more descriptors than a message may have";
      read_ended_ = true;
      return false;
    }
    if (got == kNothingNow) return true;
    if (got == kReceiveFailed) {
      const int error = errno;
      CloseAll(descriptors);
      *reason = std::string("reading failed: ") + strerror(error);
      read_ended_ = true;
      return false;
    }
    if (got == kEndOfStream) {
      CloseAll(descriptors);
      read_ended_ = true;
      // The peer is gone: what it sent is delivered whole, past the bound if need be (it is
      // no more than the reads already held).
      if (!DeliverFramedLocked(reason, may_stop, /*past_the_bound=*/true)) return false;
      *reason = framer_->Finish() ? std::string() : framer_->error();
      return false;
    }
    framer_->CommitRead(static_cast<size_t>(got), std::move(descriptors));
    if (!DeliverFramedLocked(reason, may_stop)) {
      read_ended_ = true;
      return false;
    }
    // Full: nothing more is read until the listener has drained what waits.
    if (may_stop && DeliveriesAbove(1)) {
      if (held_back != nullptr) *held_back = true;
      return true;
    }
    // Optimization: a read that did not fill its room found the socket empty; the watch reports
    // what comes later, so no further read is spent to learn that nothing is there now. The read
    // that ends a large message has room for what follows it too, so it shows this as well.
    if (static_cast<size_t>(got) < room) return true;
  }
  return true;
}

bool Channel::DeliverFramedLocked(std::string* reason, bool may_stop, bool past_the_bound) {
  for (;;) {
    // A reader that may stop leaves whole messages in the framer once what waits reaches the
    // bound: the bound holds exactly, however much one read brought.
    if (may_stop && !past_the_bound && DeliveriesAbove(1)) return true;
    std::unique_ptr<HostMessage> message;
    switch (framer_->Next(&message)) {
      case MessageFramer::kMessage:
        if (message->is_reply()) {
          if (!HandOverReply(&message)) {
            KILN_VLOG(1) << "a reply from " << peer_name_ << " answers no waiting request";
          }
          break;
        }
        if (message->is_sync() && unanswered_->count() >= kMaxUnansweredRequests) {
          if (refused_requests_.Note()) {
            KILN_LOG(base::kLogError) << peer_name_ << " has " << kMaxUnansweredRequests
                                      << " requests unanswered: the ones beyond are refused "
                                      << "(later ones are counted)";
          }
          Write(MakeErrorReply(*message));
          break;
        }
        // A reader that cannot stop may find the bound already reached by an earlier round that
        // could (a sender started waiting since): what waits never passes the bound.
        if (!may_stop && DeliveriesAbove(1)) {
          *reason = kOverflowError;
          return false;
        }
        CountWaiting(*message);
        if (message->is_sync())
          message->set_request_place(unanswered_->Take(message->request_id()));
        if (delivered_here_ != nullptr) {
          delivered_here_->push_back(std::move(message));
        } else {
          listener_runner_->PostTask(
              KILN_FROM_HERE,
              base::BindOnce(&Channel::Deliver, base::RefPtr<Channel>(this), std::move(message)));
        }
        if (!may_stop && DeliveriesAbove(1)) {
          *reason = kOverflowError;
          return false;
        }
        break;
      case MessageFramer::kNeedMore:
        return true;
      case MessageFramer::kBroken:
        *reason = framer_->error();
        return false;
    }
  }
}

void Channel::CloseOnIo(const std::string& reason) {
  if (io_closed_) return;
  io_closed_ = true;
  closed_.store(true, std::memory_order_release);
  if (!reason.empty()) {
    KILN_LOG(base::kLogError) << "the channel to " << peer_name_ << " is closed: " << reason;
  }
  {
    std::lock_guard<std::mutex> hold(watch_lock_);
    if (watching_) {
      if (DescriptorWatchPump* pump = DescriptorWatchPump::Current()) {
        pump->Unwatch(static_cast<int>(socket_.Get()));
      }
      watching_ = false;
      remote_watch_ = DescriptorWatchPump::RemoteWatch();
    }
  }
  // Senders that wait on the socket stop at this signal (it stays raised); nobody reads on.
  Raise(closing_signal_);
  std::unique_lock<std::mutex> reading(read_lock_);
  read_ended_ = true;
  std::deque<std::unique_ptr<HostMessage>> dropped;
  {
    std::lock_guard<std::mutex> hold(write_lock_);
    write_closed_ = true;
    // The listener's thread may still watch the socket: shut down, it reads as ended there, and
    // the descriptor closes with the channel.
    if (reads_on_listener_) {
      shutdown(static_cast<int>(socket_.Get()), SHUT_RDWR);
    } else {
      socket_.Close();
    }
    dropped.swap(outgoing_);
    written_of_front_ = 0;
  }
  unwritten_bytes_.store(0);
  reading.unlock();
  dropped.clear();
  NoteDrained();
  refused_requests_.Flush("the channel to " + peer_name_);
  // Nothing is read any more: no request of the peer waits for a place.
  unanswered_->Close();
  FailPendingReplies();
  listener_runner_->PostTask(KILN_FROM_HERE,
                             base::BindOnce(&Channel::NotifyClosed, base::RefPtr<Channel>(this)));
  // Released last: it may be the final reference.
  base::RefPtr<Channel> self = std::move(self_);
}

void Channel::OnWatchPumpGone(int /*descriptor*/) {
  // The I/O thread ends with the socket still watched, so a close posted there never runs: the
  // channel closes now, which also lets go of the reference it kept while watched.
  {
    std::lock_guard<std::mutex> hold(watch_lock_);
    watching_ = false;
    remote_watch_ = DescriptorWatchPump::RemoteWatch();
  }
  CloseOnIo(std::string());
}

bool Channel::WaitingAbove(size_t share) const {
  return waiting_messages_.load() >= kMaxWaitingMessages / share ||
         waiting_bytes_.load() >= kMaxWaitingBytes / share ||
         unwritten_bytes_.load() >= kMaxWaitingBytes / share;
}

bool Channel::DeliveriesAbove(size_t share) const {
  return waiting_messages_.load() >= kMaxWaitingMessages / share ||
         waiting_bytes_.load() >= kMaxWaitingBytes / share;
}

size_t Channel::QueuedBehindFrontLocked() const {
  if (outgoing_.empty()) return 0;
  return unwritten_bytes_.load() - QueuedMemoryOf(*outgoing_.front());
}

bool Channel::StopReadingWhileFull() {
  // Once stopped, reading waits until what waits is down to half.
  if (!read_paused_.load() && !WaitingAbove(1)) return false;
  read_paused_.store(true);
  if (WaitingAbove(2)) return true;
  // Drained meanwhile (its drainer may have looked at the flag before it was set): read on.
  read_paused_.store(false);
  return false;
}

void Channel::ResumeReadingWhenDrained() {
  if (!read_paused_.load() || WaitingAbove(2)) return;
  if (!read_paused_.exchange(false)) return;  // another drainer has the I/O thread look
  io_runner_->PostTask(KILN_FROM_HERE,
                       base::BindOnce(&Channel::UpdateIoReading, base::RefPtr<Channel>(this)));
}

void Channel::CountWaiting(const HostMessage& message) {
  waiting_messages_.fetch_add(1);
  NoteQueued(waiting_bytes_.fetch_add(QueuedMemoryOf(message)) + QueuedMemoryOf(message));
}

void Channel::NoteQueued(size_t waiting) {
  size_t peak = queued_peak_.load(std::memory_order_relaxed);
  while (waiting > peak &&
         !queued_peak_.compare_exchange_weak(peak, waiting, std::memory_order_relaxed)) {
  }
}

void Channel::NoteDrained() {
  if (queued_peak_.load(std::memory_order_relaxed) < kReturnFreedMemoryAfter) return;
  if (unwritten_bytes_.load() != 0 || waiting_bytes_.load() != 0) return;
  if (queued_peak_.exchange(0, std::memory_order_relaxed) < kReturnFreedMemoryAfter) return;
  // Optimization: on the I/O thread, away from the senders and the locks held here.
  io_runner_->PostTask(KILN_FROM_HERE, base::BindOnce(&ReturnFreedMemory));
}

void Channel::Deliver(std::unique_ptr<HostMessage> message) {
  waiting_messages_.fetch_sub(1);
  if (waiting_bytes_.fetch_sub(QueuedMemoryOf(*message)) == QueuedMemoryOf(*message)) NoteDrained();
  ResumeReadingWhenDrained();
  if (reads_on_listener_) ResumeListenerReading();
  Listener* listener = listener_.load(std::memory_order_acquire);
  if (listener != nullptr) listener->OnChannelMessage(std::move(message));
}

void Channel::NotifyClosed() {
  Listener* listener = listener_.exchange(nullptr, std::memory_order_acq_rel);
  if (listener != nullptr) listener->OnChannelClosed();
}

std::unique_ptr<HostMessage> ReadOneMessage(int socket, MessageFramer* framer,
                                            base::Duration timeout, std::string* error) {
  const base::MonotonicTime deadline = base::MonotonicTime::Now() + timeout;
  for (;;) {
    std::unique_ptr<HostMessage> message;
    const MessageFramer::Status status = framer->Next(&message);
    if (status == MessageFramer::kMessage) return message;
    if (status == MessageFramer::kBroken) {
      *error = framer->error();
      return nullptr;
    }
    const int64_t left = (deadline - base::MonotonicTime::Now()).ToMillisecondsCeiling();
    pollfd ready = {socket, POLLIN, 0};
    const int polled = left > 0 ? poll(&ready, 1, static_cast<int>(left)) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      *error = "no message came in time";
      return nullptr;
    }
    std::vector<int> descriptors;
    bool truncated = false;
    MessageFramer::Space space;
    space.data = framer->ReadSpace(kReadSize, &space.size);
    const ssize_t got = ReceiveSome(socket, &space, 1, &descriptors, &truncated);
    if (truncated) {
      CloseAll(descriptors);
      *error = "a message came with more descriptors than a message may have";
      return nullptr;
    }
    if (got == kNothingNow) continue;
    if (got == kReceiveFailed) {
      const int failure = errno;
      CloseAll(descriptors);
      *error = std::string("reading failed: ") + strerror(failure);
      return nullptr;
    }
    if (got == kEndOfStream) {
      CloseAll(descriptors);
      *error = framer->Finish() ? "the peer ended the stream" : framer->error();
      return nullptr;
    }
    framer->CommitRead(static_cast<size_t>(got), std::move(descriptors));
  }
}

}  // namespace runtime_base
