// Requests that wait for their replies, over an in-process channel pair on the host threads: the
// sender runs on the service thread, the answering side on the main thread (which reads its end
// itself or leaves that to the I/O thread).

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/values/message_reader.h"
#include "runtime_base/ipc/channel.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/test/channel_pair.h"
#include "runtime_base/ipc/test/int32_reply_reader.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {
namespace {

constexpr uint32_t kAskType = MakeMessageType(0x51, 1);

// What the answering side does with a request.
enum class Answer { kInt32, kError, kCloseChannel, kPostThenAnswer, kAnswerThenPost };

struct SyncFixture : testing::Test {
  void SetUp() override { ASSERT_TRUE(threads.Start()); }
  HostThreads threads;
};

class Answerer final : public Channel::Listener {
 public:
  Answerer(Answer answer, std::atomic<bool>* posted_task_ran)
      : answer_(answer), posted_task_ran_(posted_task_ran) {}
  void set_channel(Channel* channel) { channel_ = channel; }

  void OnChannelMessage(std::unique_ptr<HostMessage> message) override {
    EXPECT_TRUE(message->is_sync());
    std::shared_ptr<HostMessage> request(std::move(message));
    switch (answer_) {
      case Answer::kInt32:
        channel_->Send(MakeInt32Reply(*request, 42));
        break;
      case Answer::kError:
        channel_->Send(MakeErrorReply(*request));
        break;
      case Answer::kCloseChannel:
        channel_->Close();
        break;
      case Answer::kPostThenAnswer:
        // Answered only once a task on the waiting thread has run.
        PostTaskToThread(kHostThreadService, KILN_FROM_HERE, base::BindOnce([this, request] {
                           posted_task_ran_->store(true);
                           PostTaskToThread(kHostThreadMain, KILN_FROM_HERE,
                                            base::BindOnce([this, request] {
                                              channel_->Send(MakeInt32Reply(*request, 43));
                                            }));
                         }));
        break;
      case Answer::kAnswerThenPost:
        PostTaskToThread(kHostThreadService, KILN_FROM_HERE,
                         base::BindOnce([this] { posted_task_ran_->store(true); }));
        channel_->Send(MakeInt32Reply(*request, 44));
        break;
    }
  }
  void OnChannelClosed() override {}

 private:
  const Answer answer_;
  std::atomic<bool>* posted_task_ran_;
  Channel* channel_ = nullptr;
};

class Silent final : public Channel::Listener {
  void OnChannelMessage(std::unique_ptr<HostMessage>) override {}
  void OnChannelClosed() override {}
};

TEST_F(SyncFixture, RequestsWaitForTheirRepliesOrTheChannelsEnd) {
  struct Case {
    const char* name;
    Answer answer;
    bool pump;
    bool sent;
    int32_t value;          // the out-parameter after Send; prepared as 7
    bool task_ran_in_wait;  // the task posted to the waiting thread ran before Send returned
  };
  const Case cases[] = {
      {"an int32 reply", Answer::kInt32, false, true, 42, false},
      {"an int32 reply, waiting with the loop", Answer::kInt32, true, true, 42, false},
      {"an error reply", Answer::kError, false, false, 7, false},
      {"the peer closes", Answer::kCloseChannel, false, false, 7, false},
      {"the peer closes, waiting with the loop", Answer::kCloseChannel, true, false, 7, false},
      {"waiting with the loop runs posted tasks", Answer::kPostThenAnswer, true, true, 43, true},
      {"waiting without it does not", Answer::kAnswerThenPost, false, true, 44, false},
  };
  // The answering side reads on the I/O thread, or on its own (main) thread.
  for (const Case& c : cases)
    for (const Channel::ReadingThread reading :
         {Channel::ReadingThread::kIo, Channel::ReadingThread::kListener}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(reading == Channel::ReadingThread::kIo ? "read on the I/O thread"
                                                          : "read on the answering thread");
      std::atomic<bool> task_ran{false};
      Silent sender_listener;
      Answerer answerer(c.answer, &task_ran);
      ChannelPair pair(&sender_listener, GetHostThreadRunner(kHostThreadService), &answerer,
                       GetHostThreadRunner(kHostThreadMain), reading);
      answerer.set_channel(pair.right());

      base::LoopRun run;
      bool sent = false;
      int32_t value = 7;
      bool ran_in_wait = false;
      Channel* left = pair.left();
      const bool pump = c.pump;
      PostTaskToThread(kHostThreadService, KILN_FROM_HERE, base::BindOnce([&, left, pump] {
                         auto request = std::make_unique<SyncHostMessage>(
                             kControlRoutingId, kAskType,
                             std::make_unique<Int32ReplyReader>(&value));
                         if (pump) request->set_flags(request->flags() | kPumpWhileWaitingFlag);
                         sent = left->Send(std::move(request));
                         ran_in_wait = task_ran.load();
                         PostTaskToThread(kHostThreadMain, KILN_FROM_HERE, run.QuitCallback());
                       }));
      run.Run();
      // A task the answerer posted to the waiting thread may still be queued there; it writes
      // `task_ran`, so the waiting thread's queue is drained before this case's locals go.
      base::LoopRun drained;
      PostTaskToThread(kHostThreadService, KILN_FROM_HERE, base::BindOnce([&drained] {
                         PostTaskToThread(kHostThreadMain, KILN_FROM_HERE, drained.QuitCallback());
                       }));
      drained.Run();
      EXPECT_EQ(sent, c.sent);
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(ran_in_wait, c.task_ran_in_wait);
    }
}

// Echoes requests and keeps the numbers of the other messages, in the order they came.
class Echoer final : public Channel::Listener {
 public:
  void set_channel(Channel* channel) { channel_ = channel; }
  void OnChannelMessage(std::unique_ptr<HostMessage> message) override {
    base::MessageReader reader(*message);
    std::string bytes;
    EXPECT_TRUE(reader.NextString8(&bytes));
    if (message->is_sync()) {
      channel_->Send(MakeBytesReply(*message, bytes));
      return;
    }
    int32_t number = -1;
    EXPECT_TRUE(reader.NextInt32(&number));
    EXPECT_EQ(bytes, std::string(bytes.size(), static_cast<char>('a' + number % 26)));
    numbers.push_back(number);
    if (numbers.size() == expected && when_all) when_all();
  }
  void OnChannelClosed() override {}
  std::vector<int32_t> numbers;
  // Run once the `expected`-th of the other messages has come.
  size_t expected = 0;
  std::function<void()> when_all;

 private:
  Channel* channel_ = nullptr;
};

class BytesReplyReader final : public ReplyReader {
 public:
  explicit BytesReplyReader(std::string* out) : out_(out) {}
  bool ReadReply(const HostMessage& reply) override {
    base::MessageReader reader(reply);
    return reader.NextString8(out_);
  }

 private:
  std::string* out_;
};

// A request far larger than the socket takes at once is written by its waiting sender as the
// socket makes room, while another thread sends messages that queue behind it: everything
// arrives whole and in order, and the large reply comes back.
TEST_F(SyncFixture, LargeRequestsLeaveWholeWithMessagesQueuedBehindThem) {
  for (const Channel::ReadingThread reading :
       {Channel::ReadingThread::kIo, Channel::ReadingThread::kListener}) {
    SCOPED_TRACE(reading == Channel::ReadingThread::kIo ? "read on the I/O thread"
                                                        : "read on the answering thread");
    Silent sender_listener;
    Echoer echoer;
    ChannelPair pair(&sender_listener, GetHostThreadRunner(kHostThreadService), &echoer,
                     GetHostThreadRunner(kHostThreadMain), reading);
    echoer.set_channel(pair.right());
    Channel* left = pair.left();
    constexpr int kOthers = 20;
    const std::string payload(4 << 20, 'r');
    std::string answer;
    bool sent = false;
    base::LoopRun run;
    PostTaskToThread(kHostThreadService, KILN_FROM_HERE, base::BindOnce([&, left] {
                       std::thread others([left] {
                         for (int32_t i = 0; i < kOthers; ++i) {
                           auto message = std::make_unique<HostMessage>(kControlRoutingId,
                                                                        kAskType);
                           message->WriteString8(
                               std::string(100 * 1024, static_cast<char>('a' + i % 26)));
                           message->WriteInt32(i);
                           EXPECT_TRUE(left->Send(std::move(message)));
                         }
                       });
                       auto request = std::make_unique<SyncHostMessage>(
                           kControlRoutingId, kAskType,
                           std::make_unique<BytesReplyReader>(&answer));
                       request->WriteString8(payload);
                       sent = left->Send(std::move(request));
                       others.join();
                       PostTaskToThread(kHostThreadMain, KILN_FROM_HERE, run.QuitCallback());
                     }));
    run.Run();
    EXPECT_TRUE(sent);
    EXPECT_EQ(answer, payload);
    // The other messages may still be on their way: they come in order. The run waits for the
    // last of them, so that the loop also gets to read the socket when it is the reader.
    if (echoer.numbers.size() < kOthers) {
      base::LoopRun more;
      echoer.expected = kOthers;
      echoer.when_all = [&more] { more.Quit(); };
      more.Run();
    }
    for (int32_t i = 0; i < kOthers; ++i) EXPECT_EQ(echoer.numbers[i], i);
  }
}

TEST_F(SyncFixture, ReplyConstructorsCarryTheRequestsIdAndTheirValue) {
  SyncHostMessage request(3, kAskType, nullptr);
  request.set_request_id(0x123456);
  std::unique_ptr<HostMessage> replies[] = {
      MakeInt32Reply(request, -5), MakeBytesReply(request, std::string("a\0b", 3)),
      MakeUint64Reply(request, 0xFFFFFFFF00000001ull), MakeErrorReply(request)};
  for (const auto& reply : replies) {
    EXPECT_TRUE(reply->is_reply());
    EXPECT_EQ(reply->request_id(), 0x123456u);
    EXPECT_EQ(reply->routing_id(), 3);
    EXPECT_EQ(reply->type(), kAskType);
  }
  base::MessageReader int32_reader(*replies[0]);
  int32_t number = 0;
  ASSERT_TRUE(int32_reader.NextInt32(&number));
  EXPECT_EQ(number, -5);
  base::MessageReader bytes_reader(*replies[1]);
  std::string bytes;
  ASSERT_TRUE(bytes_reader.NextString8(&bytes));
  EXPECT_EQ(bytes, std::string("a\0b", 3));
  base::MessageReader wide_reader(*replies[2]);
  int64_t wide = 0;
  ASSERT_TRUE(wide_reader.NextInt64(&wide));
  EXPECT_EQ(static_cast<uint64_t>(wide), 0xFFFFFFFF00000001ull);
  EXPECT_TRUE(replies[3]->is_reply_error());
  EXPECT_FALSE(replies[0]->is_reply_error());
}

}  // namespace
}  // namespace runtime_base
