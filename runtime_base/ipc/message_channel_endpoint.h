// MessageChannelEndpoint: one end of an in-process message pipe. What is posted on one end waits
// in the other end's queue until that end's owner takes it; each message is a text (16-bit units)
// and the endpoints it carries, which change owners with it.
//
//   auto [a, b] = runtime_base::MessageChannelEndpoint::CreatePair();
//   b->SetClient(&port);                                  // port.OnMessageAvailable() per post
//   a->PostMessage(u"wire", {});
//   std::u16string text;
//   std::vector<std::unique_ptr<runtime_base::MessageChannelEndpoint>> carried;
//   while (b->TryGetMessage(&text, &carried)) ...         // on the owner's thread
//
// Threads: the two ends may be owned by different threads, and an end may move to another thread
// inside a message. Every operation is safe from any thread. The client is told on the thread
// that posts, under the end's client lock, so a client removed with SetClient(nullptr) (or by
// deleting the end) is never told after that call returns; a client must not call back into its
// own end while it is told (taking messages is allowed, setting the client is not). Deleting
// an end drops what waits in its queue (the endpoints carried there are deleted too); what its
// peer posts afterwards is dropped.

#ifndef RUNTIME_BASE_IPC_MESSAGE_CHANNEL_ENDPOINT_H_
#define RUNTIME_BASE_IPC_MESSAGE_CHANNEL_ENDPOINT_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace runtime_base {

class MessageChannelEndpoint;
struct MessagePipe;

using MessageChannelEndpointVector = std::vector<std::unique_ptr<MessageChannelEndpoint>>;

// Told, on the posting thread, that the end it watches has a message waiting.
class MessageChannelEndpointClient {
 public:
  virtual void OnMessageAvailable() = 0;

 protected:
  ~MessageChannelEndpointClient() = default;
};

class MessageChannelEndpoint {
 public:
  // Two new ends of one pipe.
  static std::pair<std::unique_ptr<MessageChannelEndpoint>, std::unique_ptr<MessageChannelEndpoint>>
  CreatePair();

  MessageChannelEndpoint(const MessageChannelEndpoint&) = delete;
  MessageChannelEndpoint& operator=(const MessageChannelEndpoint&) = delete;
  ~MessageChannelEndpoint();

  // Sets who hears of arriving messages (null: nobody). Messages that waited before are not told
  // again: a new client asks for them itself.
  void SetClient(MessageChannelEndpointClient* client);

  // Queues the message at the peer end and tells the peer's client. Dropped (its endpoints
  // deleted) when the peer is gone, or when `endpoints` holds the peer itself: a message cannot
  // travel inside the end that receives it, so that channel is lost.
  void PostMessage(std::u16string message, MessageChannelEndpointVector endpoints);

  // Takes the oldest waiting message: its text into `message`, its endpoints appended to
  // `endpoints`. False when none waits.
  [[nodiscard]] bool TryGetMessage(std::u16string* message,
                                   MessageChannelEndpointVector* endpoints);

  // True when the two are the ends of one pipe.
  bool IsPeerOf(const MessageChannelEndpoint* other) const;

 private:
  MessageChannelEndpoint(std::shared_ptr<MessagePipe> pipe, int side)
      : pipe_(std::move(pipe)), side_(side) {}

  std::shared_ptr<MessagePipe> pipe_;
  int side_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_MESSAGE_CHANNEL_ENDPOINT_H_
