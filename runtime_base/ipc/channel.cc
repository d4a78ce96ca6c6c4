#include "runtime_base/ipc/channel.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/files/socket_mode.h"
#include "base/process/logging.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {

namespace {

constexpr size_t kReadSize = 64 * 1024;
// Reads per readiness report, so that one busy peer does not hold the I/O thread.
constexpr int kReadsPerReport = 16;

enum ReceiveResult : ssize_t { kEndOfStream = 0, kNothingNow = -1, kReceiveFailed = -2 };

// One read of bytes and the descriptors that came with them. The byte count, or a ReceiveResult;
// `*truncated` when more descriptors came than a message may carry (the system dropped them).
ssize_t ReceiveSome(int socket, char* buffer, size_t size, std::vector<int>* descriptors,
                    bool* truncated) {
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MessageFramer::kMaximumAttachments)];
  iovec part = {buffer, size};
  msghdr header = {};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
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

// Closes descriptors that will never be handed on.
void CloseAll(const std::vector<int>& descriptors) {
  for (int descriptor : descriptors) close(descriptor);
}

}  // namespace

base::RefPtr<Channel> Channel::Create(int socket, Listener* listener,
                                      base::RefPtr<base::TaskRunner> listener_runner,
                                      std::string peer_name,
                                      std::unique_ptr<MessageFramer> framer) {
  return base::RefPtr<Channel>(new Channel(socket, listener, std::move(listener_runner),
                                           std::move(peer_name), std::move(framer)));
}

Channel::Channel(int socket, Listener* listener, base::RefPtr<base::TaskRunner> listener_runner,
                 std::string peer_name, std::unique_ptr<MessageFramer> framer)
    : io_runner_(GetHostThreadRunner(kHostThreadIo)),
      listener_runner_(std::move(listener_runner)),
      peer_name_(std::move(peer_name)),
      listener_(listener),
      framer_(framer ? std::move(framer) : std::make_unique<MessageFramer>()) {
  socket_.Set(socket);
  fcntl(socket, F_SETFD, FD_CLOEXEC);
  base::SetNonBlocking(socket);
}

Channel::~Channel() = default;

bool Channel::Start() {
  if (!io_runner_) return false;
  return io_runner_->PostTask(KILN_FROM_HERE,
                              base::BindOnce(&Channel::StartOnIo, base::RefPtr<Channel>(this)));
}

struct Channel::PendingReply {
  std::mutex lock;
  std::condition_variable ready;
  bool done = false;
  std::unique_ptr<HostMessage> reply;
  // Set when the sender runs its loop while it waits: where to post the end of that run.
  base::RefPtr<base::TaskRunner> waiting_runner;
  base::Callback<void()> end_wait;

  void Finish(std::unique_ptr<HostMessage> answer) {
    base::RefPtr<base::TaskRunner> runner;
    base::Callback<void()> end;
    {
      std::lock_guard<std::mutex> hold(lock);
      if (done) return;
      done = true;
      reply = std::move(answer);
      runner = waiting_runner;
      end = std::move(end_wait);
    }
    ready.notify_all();
    if (runner && end) runner->PostTask(KILN_FROM_HERE, std::move(end));
  }
};

bool Channel::Send(std::unique_ptr<HostMessage> message) {
  if (closed_.load(std::memory_order_acquire) || !io_runner_) return false;
  if (message->is_sync() && !message->is_reply()) {
    return SendAndWait(
        std::unique_ptr<SyncHostMessage>(static_cast<SyncHostMessage*>(message.release())));
  }
  return io_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&Channel::SendOnIo, base::RefPtr<Channel>(this), std::move(message)));
}

bool Channel::SendAndWait(std::unique_ptr<SyncHostMessage> request) {
  if (IsOnHostThread(kHostThreadIo)) {
    KILN_LOG(base::kLogError) << "a request that waits for its reply from " << peer_name_
                              << " is not sent from the I/O thread";
    return false;
  }
  std::unique_ptr<ReplyReader> reader = request->TakeReplyReader();
  auto pending = std::make_shared<PendingReply>();
  base::TaskLoop* loop = base::GetCurrentTaskLoop();
  const bool pump = (request->flags() & kPumpWhileWaitingFlag) != 0 && loop != nullptr;
  {
    std::lock_guard<std::mutex> hold(pending_lock_);
    if (pending_closed_) return false;
    do {
      last_request_id_ = (last_request_id_ + 1) & kRequestIdMask;
    } while (last_request_id_ == 0 || pending_.count(last_request_id_) != 0);
    request->set_request_id(last_request_id_);
    pending_[last_request_id_] = pending;
  }
  if (!io_runner_->PostTask(KILN_FROM_HERE,
                            base::BindOnce(&Channel::SendOnIo, base::RefPtr<Channel>(this),
                                           std::unique_ptr<HostMessage>(std::move(request))))) {
    pending->Finish(nullptr);
  }
  if (pump) {
    base::LoopRun run;
    bool wait = false;
    {
      std::lock_guard<std::mutex> hold(pending->lock);
      // Note: a reply that came before the wait begins posts no end to it, so the loop is run
      // only while the reply is still outstanding.
      wait = !pending->done;
      if (wait) {
        pending->waiting_runner = loop->task_runner();
        pending->end_wait = run.QuitCallback();
      }
    }
    if (!wait) run.Quit();
    const bool allowed = loop->TasksInNestedRunsAllowed();
    loop->AllowTasksInNestedRuns(true);
    run.Run();  // returns at once when the reply came first
    loop->AllowTasksInNestedRuns(allowed);
  }
  std::unique_ptr<HostMessage> reply;
  {
    std::unique_lock<std::mutex> hold(pending->lock);
    pending->ready.wait(hold, [&] { return pending->done; });
    reply = std::move(pending->reply);
  }
  if (reply == nullptr || reply->is_reply_error()) return false;
  return reader == nullptr || reader->ReadReply(*reply);
}

bool Channel::HandOverReply(std::unique_ptr<HostMessage>* reply) {
  std::shared_ptr<PendingReply> pending;
  {
    std::lock_guard<std::mutex> hold(pending_lock_);
    auto found = pending_.find((*reply)->request_id());
    if (found == pending_.end()) return false;
    pending = std::move(found->second);
    pending_.erase(found);
  }
  pending->Finish(std::move(*reply));
  return true;
}

void Channel::FailPendingReplies() {
  std::map<uint32_t, std::shared_ptr<PendingReply>> failed;
  {
    std::lock_guard<std::mutex> hold(pending_lock_);
    pending_closed_ = true;
    failed.swap(pending_);
  }
  for (auto& [id, pending] : failed) pending->Finish(nullptr);
}

void Channel::Close() {
  listener_ = nullptr;
  closed_.store(true, std::memory_order_release);
  if (io_runner_) {
    io_runner_->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(&Channel::CloseOnIo, base::RefPtr<Channel>(this), std::string()));
  }
}

void Channel::StartOnIo() {
  if (io_closed_) return;
  // Bytes read before the channel existed may hold whole messages already.
  if (!DeliverFramed()) return;
  UpdateWatch();
}

void Channel::UpdateWatch() {
  if (io_closed_) return;
  DescriptorWatchPump* pump = DescriptorWatchPump::Current();
  const uint32_t events = kWatchReadable | (outgoing_.empty() ? 0 : kWatchWritable);
  if (pump == nullptr || !pump->Watch(static_cast<int>(socket_.Get()), events, this)) {
    CloseOnIo("the I/O thread cannot watch the socket");
    return;
  }
  // The pump holds a plain pointer: the channel keeps itself alive while it is watched.
  watching_ = true;
  if (!self_) self_ = base::RefPtr<Channel>(this);
}

void Channel::SendOnIo(std::unique_ptr<HostMessage> message) {
  if (io_closed_) return;
  outgoing_.push_back(std::move(message));
  WriteQueued();
  UpdateWatch();
}

void Channel::WriteQueued() {
  while (!io_closed_ && !outgoing_.empty()) {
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
        outgoing_.pop_front();
        continue;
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
    if (sent < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      CloseOnIo(std::string("writing failed: ") + strerror(errno));
      return;
    }
    written_of_front_ += static_cast<size_t>(sent);
    if (written_of_front_ == total) {
      // The peer has its own copies of the attachments now; ours close with the message.
      outgoing_.pop_front();
      written_of_front_ = 0;
    }
  }
}

void Channel::OnDescriptorReady(int /*descriptor*/, uint32_t events) {
  base::RefPtr<Channel> keep(this);
  if (events & kWatchWritable) {
    WriteQueued();
    if (!io_closed_ && outgoing_.empty()) UpdateWatch();
  }
  if (events & kWatchReadable) ReadAvailable();
}

void Channel::ReadAvailable() {
  std::vector<char> buffer(kReadSize);
  for (int round = 0; round < kReadsPerReport && !io_closed_; ++round) {
    std::vector<int> descriptors;
    bool truncated = false;
    const ssize_t got = ReceiveSome(static_cast<int>(socket_.Get()), buffer.data(), buffer.size(),
                                    &descriptors, &truncated);
    if (truncated) {
      CloseAll(descriptors);
      CloseOnIo("a message came with more descriptors than a message may have");
      return;
    }
    if (got == kNothingNow) return;
    if (got == kReceiveFailed) {
      const int error = errno;
      CloseAll(descriptors);
      CloseOnIo(std::string("reading failed: ") + strerror(error));
      return;
    }
    if (got == kEndOfStream) {
      CloseAll(descriptors);
      if (!DeliverFramed()) return;
      CloseOnIo(framer_->Finish() ? std::string() : framer_->error());
      return;
    }
    framer_->Append(buffer.data(), static_cast<size_t>(got), std::move(descriptors));
    if (!DeliverFramed()) return;
  }
}

bool Channel::DeliverFramed() {
  for (;;) {
    std::unique_ptr<HostMessage> message;
    switch (framer_->Next(&message)) {
      case MessageFramer::kMessage:
        if (message->is_reply()) {
          if (!HandOverReply(&message)) {
            KILN_VLOG(1) << "a reply from " << peer_name_ << " answers no waiting request";
          }
          break;
        }
        listener_runner_->PostTask(
            KILN_FROM_HERE,
            base::BindOnce(&Channel::Deliver, base::RefPtr<Channel>(this), std::move(message)));
        break;
      case MessageFramer::kNeedMore:
        return true;
      case MessageFramer::kBroken:
        CloseOnIo(framer_->error());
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
  if (watching_) {
    if (DescriptorWatchPump* pump = DescriptorWatchPump::Current()) {
      pump->Unwatch(static_cast<int>(socket_.Get()));
    }
    watching_ = false;
  }
  socket_.Close();
  outgoing_.clear();
  FailPendingReplies();
  listener_runner_->PostTask(KILN_FROM_HERE,
                             base::BindOnce(&Channel::NotifyClosed, base::RefPtr<Channel>(this)));
  // Released last: it may be the final reference.
  base::RefPtr<Channel> self = std::move(self_);
}

void Channel::Deliver(std::unique_ptr<HostMessage> message) {
  if (listener_ != nullptr) listener_->OnChannelMessage(std::move(message));
}

void Channel::NotifyClosed() {
  Listener* listener = std::exchange(listener_, nullptr);
  if (listener != nullptr) listener->OnChannelClosed();
}

std::unique_ptr<HostMessage> ReadOneMessage(int socket, MessageFramer* framer,
                                            base::Duration timeout, std::string* error) {
  const base::MonotonicTime deadline = base::MonotonicTime::Now() + timeout;
  std::vector<char> buffer(kReadSize);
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
    const ssize_t got = ReceiveSome(socket, buffer.data(), buffer.size(), &descriptors, &truncated);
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
    framer->Append(buffer.data(), static_cast<size_t>(got), std::move(descriptors));
  }
}

}  // namespace runtime_base
