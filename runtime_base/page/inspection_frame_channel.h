// InspectionFrameChannel: the server's end of one WebSocket (RFC 6455) after the upgrade, as a
// byte transformer: the bytes the peer sent go in, whole text messages come out to a callback,
// and the frames to write back collect in an output buffer the caller writes to the socket.
//
//   InspectionFrameChannel channel(kMaxInspectionMessage,
//                                  [](std::string text) { ...one message from the client... });
//   channel.Receive(bytes_read);          // may call the callback, and queue pongs or a close
//   channel.SendText("{\"id\":1,\"result\":{}}");
//   socket_write(channel.TakeOutput());
//   if (channel.closed()) ...write what is left, then end the socket...
//
// The framing (unmasking, fragments, ping and pong, the close handshake) is the WebSocket
// library's; this class adds what the server refuses: a binary message closes with 1003
// (unsupported data), a message over the cap with 1009 (too big), a protocol fault with 1002. The
// callback must not destroy the channel. One thread.

#ifndef RUNTIME_BASE_PAGE_INSPECTION_FRAME_CHANNEL_H_
#define RUNTIME_BASE_PAGE_INSPECTION_FRAME_CHANNEL_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>

struct wslay_event_context;

namespace runtime_base {

class InspectionFrameChannel {
 public:
  using MessageCallback = std::function<void(std::string text)>;

  InspectionFrameChannel(size_t max_message, MessageCallback on_message);
  InspectionFrameChannel(const InspectionFrameChannel&) = delete;
  InspectionFrameChannel& operator=(const InspectionFrameChannel&) = delete;
  ~InspectionFrameChannel();

  // Bytes the peer sent (any split). Nothing is read once the channel is closed.
  void Receive(std::string_view bytes);
  // Queues one text message (nothing once a close was sent).
  void SendText(std::string_view text);
  // Starts the close handshake with `status`.
  void Close(uint16_t status);

  // The bytes queued for the peer since the last call.
  std::string TakeOutput();
  // True once a close frame was sent: the socket ends when the output is written.
  bool closed() const;
  // The status of the close frame sent, 0 while none was.
  uint16_t close_status() const { return close_status_; }

 private:
  // The library's callbacks.
  struct Hooks;
  friend struct Hooks;

  // Writes every queued frame into the output.
  void Pump();

  wslay_event_context* context_ = nullptr;
  const size_t max_message_;
  const MessageCallback on_message_;
  std::string_view input_;
  std::string output_;
  // The close status of a message refused while it was read, 0 while none is.
  uint16_t refusal_ = 0;
  // The payload bytes of the message being read so far, counted from its frames' heads.
  uint64_t message_length_ = 0;
  uint16_t close_status_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_INSPECTION_FRAME_CHANNEL_H_
