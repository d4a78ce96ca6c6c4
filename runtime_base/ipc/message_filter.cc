/*
 * Carries one message to the host thread its filter chooses and runs the filter there, with
 * replies going through a wrapper that records whether one was sent. After the handler returns,
 * that record decides whether a waiting request gets an error reply. If the task cannot be posted,
 * the posting thread sends the error reply itself.
 */
#include "runtime_base/ipc/message_filter.h"

#include <utility>

#include "base/callback/bind.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {

namespace {

// Sends replies over the channel and notes that one was sent.
class ReplyChannel final : public HostMessageSender {
 public:
  explicit ReplyChannel(Channel* channel) : channel_(channel) {}
  bool Send(std::unique_ptr<HostMessage> message) override {
    replied_ |= message->is_reply();
    return channel_->Send(std::move(message));
  }
  bool replied() const { return replied_; }

 private:
  Channel* channel_;
  bool replied_ = false;
};

bool Waits(const HostMessage& message) { return message.is_sync() && !message.is_reply(); }

void RunFilter(base::RefPtr<MessageFilter> filter, std::unique_ptr<HostMessage> message,
               base::RefPtr<Channel> channel) {
  ReplyChannel replies(channel.get());
  filter->OnMessageReceived(*message, &replies);
  if (Waits(*message) && !replies.replied() && !filter->RepliesItself()) {
    channel->Send(MakeErrorReply(*message));
  }
}

}  // namespace

bool PostToMessageFilter(base::RefPtr<MessageFilter> filter, std::unique_ptr<HostMessage> message,
                         base::RefPtr<Channel> channel) {
  const int32_t thread = filter->ChooseThread(*message);
  // Built before the post because the message is moved into the bound task and can't be read after
  // that; it stays null when no sender waits.
  std::unique_ptr<HostMessage> error_reply = Waits(*message) ? MakeErrorReply(*message) : nullptr;
  if (PostTaskToThread(thread, KILN_FROM_HERE,
                       base::BindOnce(&RunFilter, filter, std::move(message), channel))) {
    return true;
  }
  if (error_reply) channel->Send(std::move(error_reply));
  return false;
}

}  // namespace runtime_base
