#include "runtime_base/ipc/message_channel_endpoint.h"

#include <deque>

#include "base/sync/held_lock.h"
#include "base/sync/lock_word.h"

namespace runtime_base {

struct MessagePipe {
  struct Message {
    std::u16string text;
    MessageChannelEndpointVector endpoints;
  };
  struct Side {
    // Guarded by the pipe's queue lock.
    std::deque<Message> queue;
    bool open = true;
    // Guarded by the side's client lock, which is held while the client is told.
    base::LockWord client_lock;
    MessageChannelEndpointClient* client = nullptr;
  };

  // Lock order: a side's client lock before the queue lock; the queue lock is never held while
  // a client is told.
  base::LockWord queue_lock;
  Side sides[2];
};

std::pair<std::unique_ptr<MessageChannelEndpoint>, std::unique_ptr<MessageChannelEndpoint>>
MessageChannelEndpoint::CreatePair() {
  auto pipe = std::make_shared<MessagePipe>();
  return {std::unique_ptr<MessageChannelEndpoint>(new MessageChannelEndpoint(pipe, 0)),
          std::unique_ptr<MessageChannelEndpoint>(new MessageChannelEndpoint(pipe, 1))};
}

MessageChannelEndpoint::~MessageChannelEndpoint() {
  MessagePipe::Side& side = pipe_->sides[side_];
  {
    base::HeldLock held(&side.client_lock);
    side.client = nullptr;
  }
  // The dropped messages (and the ends they carry) go after the lock is released: deleting a
  // carried end takes its own pipe's locks.
  std::deque<MessagePipe::Message> dropped;
  {
    base::HeldLock held(&pipe_->queue_lock);
    side.open = false;
    dropped.swap(side.queue);
  }
}

void MessageChannelEndpoint::SetClient(MessageChannelEndpointClient* client) {
  MessagePipe::Side& side = pipe_->sides[side_];
  base::HeldLock held(&side.client_lock);
  side.client = client;
}

bool MessageChannelEndpoint::IsPeerOf(const MessageChannelEndpoint* other) const {
  return other != nullptr && other != this && other->pipe_ == pipe_;
}

void MessageChannelEndpoint::PostMessage(std::u16string message,
                                         MessageChannelEndpointVector endpoints) {
  for (const std::unique_ptr<MessageChannelEndpoint>& carried : endpoints) {
    // The receiving end would own itself through its own queue: the message is dropped and the
    // carried ends with it (ending this channel).
    if (IsPeerOf(carried.get())) return;
  }
  MessagePipe::Side& peer = pipe_->sides[1 - side_];
  {
    base::HeldLock held(&pipe_->queue_lock);
    if (!peer.open) return;  // `endpoints` is deleted on return, after the lock
    peer.queue.push_back(MessagePipe::Message{std::move(message), std::move(endpoints)});
  }
  base::HeldLock held(&peer.client_lock);
  if (peer.client != nullptr) peer.client->OnMessageAvailable();
}

bool MessageChannelEndpoint::TryGetMessage(std::u16string* message,
                                           MessageChannelEndpointVector* endpoints) {
  MessagePipe::Side& side = pipe_->sides[side_];
  MessagePipe::Message taken;
  {
    base::HeldLock held(&pipe_->queue_lock);
    if (side.queue.empty()) return false;
    taken = std::move(side.queue.front());
    side.queue.pop_front();
  }
  *message = std::move(taken.text);
  for (std::unique_ptr<MessageChannelEndpoint>& carried : taken.endpoints) {
    endpoints->push_back(std::move(carried));
  }
  return true;
}

}  // namespace runtime_base
