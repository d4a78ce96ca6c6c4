// For unit tests only: the reader of a reply that carries one 32-bit integer.
//
//   int32_t value = 7;
//   auto request = std::make_unique<runtime_base::SyncHostMessage>(
//       routing_id, type, std::make_unique<runtime_base::Int32ReplyReader>(&value));
//   channel->Send(std::move(request));   // `value` holds the answer when Send gave true
//
// The reader writes the caller's integer, which must outlive the request, on the sending thread.

#ifndef RUNTIME_BASE_IPC_TEST_INT32_REPLY_READER_H_
#define RUNTIME_BASE_IPC_TEST_INT32_REPLY_READER_H_

#include <stdint.h>

#include "base/values/message_reader.h"
#include "runtime_base/ipc/host_message.h"

namespace runtime_base {

class Int32ReplyReader final : public ReplyReader {
 public:
  explicit Int32ReplyReader(int32_t* out) : out_(out) {}
  bool ReadReply(const HostMessage& reply) override {
    base::MessageReader reader(reply);
    return reader.NextInt32(out_);
  }

 private:
  int32_t* out_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_IPC_TEST_INT32_REPLY_READER_H_
