#include "runtime_base/page/inspection_frame_channel.h"

#include <sys/types.h>
#include <wslay/wslay.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/check/check.h"

namespace runtime_base {

struct InspectionFrameChannel::Hooks {
  static ssize_t Recv(wslay_event_context_ptr context, uint8_t* buffer, size_t length, int,
                      void* user) {
    auto* self = static_cast<InspectionFrameChannel*>(user);
    // A refused message is refused as soon as its frame starts: none of it is kept.
    if (self->input_.empty() || self->refusal_ != 0) {
      wslay_event_set_error(context, WSLAY_ERR_WOULDBLOCK);
      return -1;
    }
    const size_t count = std::min(length, self->input_.size());
    std::memcpy(buffer, self->input_.data(), count);
    self->input_.remove_prefix(count);
    return static_cast<ssize_t>(count);
  }

  static ssize_t Send(wslay_event_context_ptr, const uint8_t* data, size_t length, int,
                      void* user) {
    auto* self = static_cast<InspectionFrameChannel*>(user);
    self->output_.append(reinterpret_cast<const char*>(data), length);
    return static_cast<ssize_t>(length);
  }

  static void FrameStart(wslay_event_context_ptr, const wslay_event_on_frame_recv_start_arg* arg,
                         void* user) {
    auto* self = static_cast<InspectionFrameChannel*>(user);
    if ((arg->opcode & 0x8) != 0) return;  // control frames are no part of a message
    if (arg->opcode == WSLAY_BINARY_FRAME) self->refusal_ = WSLAY_CODE_UNSUPPORTED_DATA;
    if (arg->opcode != WSLAY_CONTINUATION_FRAME) self->message_length_ = 0;
    // Judged from the frame's length field, so no more bytes are awaited for it.
    if (arg->payload_length > self->max_message_ - self->message_length_) {
      self->refusal_ = WSLAY_CODE_MESSAGE_TOO_BIG;
      return;
    }
    self->message_length_ += arg->payload_length;
  }

  static void Message(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* arg, void* user) {
    auto* self = static_cast<InspectionFrameChannel*>(user);
    if (arg->opcode != WSLAY_TEXT_FRAME) return;  // pings, pongs and closes are the library's
    self->on_message_(std::string(reinterpret_cast<const char*>(arg->msg), arg->msg_length));
  }
};

InspectionFrameChannel::InspectionFrameChannel(size_t max_message, MessageCallback on_message)
    : max_message_(max_message), on_message_(std::move(on_message)) {
  wslay_event_callbacks callbacks{};
  callbacks.recv_callback = &Hooks::Recv;
  callbacks.send_callback = &Hooks::Send;
  callbacks.on_frame_recv_start_callback = &Hooks::FrameStart;
  callbacks.on_msg_recv_callback = &Hooks::Message;
  KILN_CHECK(wslay_event_context_server_init(&context_, &callbacks, this) == 0,
             "out of memory for a WebSocket");
  wslay_event_config_set_max_recv_msg_length(context_, max_message);
}

InspectionFrameChannel::~InspectionFrameChannel() { wslay_event_context_free(context_); }

void InspectionFrameChannel::Receive(std::string_view bytes) {
  if (closed()) return;
  input_ = bytes;
  const int result = wslay_event_recv(context_);
  input_ = {};
  if (refusal_ != 0) {
    Close(refusal_);
    return;
  }
  if (result != 0) {
    Close(WSLAY_CODE_PROTOCOL_ERROR);
    return;
  }
  Pump();
}

void InspectionFrameChannel::SendText(std::string_view text) {
  if (closed()) return;
  wslay_event_msg message{WSLAY_TEXT_FRAME, reinterpret_cast<const uint8_t*>(text.data()),
                          text.size()};
  if (wslay_event_queue_msg(context_, &message) == 0) Pump();
}

void InspectionFrameChannel::Close(uint16_t status) {
  if (!wslay_event_get_close_sent(context_)) {
    (void)wslay_event_queue_close(context_, status, nullptr, 0);
  }
  wslay_event_shutdown_read(context_);
  Pump();
}

void InspectionFrameChannel::Pump() {
  // The send callback takes everything, so one call writes every queued frame.
  (void)wslay_event_send(context_);
  if (close_status_ == 0 && wslay_event_get_close_sent(context_)) {
    close_status_ = wslay_event_get_status_code_sent(context_);
    if (close_status_ == 0) close_status_ = WSLAY_CODE_NO_STATUS_RCVD;
  }
}

std::string InspectionFrameChannel::TakeOutput() { return std::exchange(output_, {}); }

bool InspectionFrameChannel::closed() const { return close_status_ != 0; }

}  // namespace runtime_base
