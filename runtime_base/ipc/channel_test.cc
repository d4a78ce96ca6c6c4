// Channels over real socket pairs, on the host threads: messages with attachments both ways, a
// large message, the end of the peer, and peers that break the framing.

#include "runtime_base/ipc/channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "base/tasks/task_loop.h"
#include "base/values/message_reader.h"
#include "runtime_base/heap/process_memory_bound.h"
#include "runtime_base/ipc/test/int32_reply_reader.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {
namespace {

// The errors logged while a test runs. Channels log from the I/O thread while the test reads on
// the main thread, so both go through the lock.
std::mutex g_errors_lock;
std::vector<std::string>* g_errors = nullptr;

bool CaptureErrors(int32_t severity, const char*, int32_t, size_t start, const std::string& text) {
  std::lock_guard<std::mutex> hold(g_errors_lock);
  if (severity == base::kLogError && g_errors != nullptr) g_errors->push_back(text.substr(start));
  return true;
}

// Receives on the main thread until it has `expected` messages or the channel closes.
class Collector final : public Channel::Listener {
 public:
  explicit Collector(base::LoopRun* run) : run_(run) {}
  void set_run(base::LoopRun* run) { run_ = run; }
  void OnChannelMessage(std::unique_ptr<HostMessage> message) override {
    on_main_thread &= IsOnHostThread(kHostThreadMain);
    messages.push_back(std::move(message));
    if (messages.size() == expected) run_->Quit();
  }
  void OnChannelClosed() override {
    ++closed;
    run_->Quit();
  }

  size_t expected = 0;
  std::vector<std::unique_ptr<HostMessage>> messages;
  int closed = 0;
  bool on_main_thread = true;

 private:
  base::LoopRun* run_;
};

class ChannelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(threads_.Start());
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_), 0);
    {
      std::lock_guard<std::mutex> hold(g_errors_lock);
      g_errors = &errors_;
    }
    base::InstallLogHandler(&CaptureErrors);
  }
  void TearDown() override {
    base::InstallLogHandler(nullptr);
    std::lock_guard<std::mutex> hold(g_errors_lock);
    g_errors = nullptr;
  }

  // A copy of the errors logged so far, and forgetting them.
  std::vector<std::string> Errors() {
    std::lock_guard<std::mutex> hold(g_errors_lock);
    return errors_;
  }
  void ClearErrors() {
    std::lock_guard<std::mutex> hold(g_errors_lock);
    errors_.clear();
  }

  base::RefPtr<Channel> Open(int socket, Collector* collector, const char* name,
                             Channel::ReadingThread reading = Channel::ReadingThread::kIo) {
    base::RefPtr<Channel> channel = Channel::Create(
        socket, collector, GetHostThreadRunner(kHostThreadMain), name, nullptr, reading);
    EXPECT_TRUE(channel->Start());
    return channel;
  }

  HostThreads threads_;
  int pair_[2];
  std::vector<std::string> errors_;
};

// The same behaviour whichever thread reads: the I/O thread, or the listener's (main) thread.
class ChannelReadingTest : public ChannelTest,
                           public testing::WithParamInterface<Channel::ReadingThread> {
 protected:
  base::RefPtr<Channel> Open(int socket, Collector* collector, const char* name) {
    return ChannelTest::Open(socket, collector, name, GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(Readers, ChannelReadingTest,
                         testing::Values(Channel::ReadingThread::kIo,
                                         Channel::ReadingThread::kListener),
                         [](const testing::TestParamInfo<Channel::ReadingThread>& info) {
                           return info.param == Channel::ReadingThread::kIo ? "IoThread"
                                                                            : "ListenerThread";
                         });

TEST_P(ChannelReadingTest, MessagesAndAttachmentsTravelBothWays) {
  base::LoopRun run;
  Collector left(&run);
  Collector right(&run);
  base::RefPtr<Channel> a = Open(pair_[0], &left, "left");
  base::RefPtr<Channel> b = Open(pair_[1], &right, "right");

  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  ASSERT_EQ(write(pipe_fds[1], "through", 7), 7);
  close(pipe_fds[1]);
  auto with_pipe = std::make_unique<HostMessage>(kControlRoutingId, MakeMessageType(0x3a, 0x25));
  with_pipe->WriteString8("request");
  with_pipe->AddAttachment(pipe_fds[0]);
  // Large enough to need several writes and reads.
  auto large = std::make_unique<HostMessage>(3, MakeMessageType(0x20, 0x139));
  const std::string bulk(3 << 20, 'x');
  ASSERT_TRUE(large->WriteString8(bulk));
  ASSERT_TRUE(a->Send(std::move(with_pipe)));
  ASSERT_TRUE(a->Send(std::move(large)));
  right.expected = 2;
  run.Run();
  ASSERT_EQ(right.messages.size(), 2u);
  EXPECT_TRUE(right.on_main_thread);
  HostMessage& first = *right.messages[0];
  EXPECT_EQ(first.routing_id(), kControlRoutingId);
  EXPECT_EQ(first.number(), 0x25);
  std::string text;
  base::MessageReader reader(first);
  ASSERT_TRUE(reader.NextString8(&text));
  EXPECT_EQ(text, "request");
  ASSERT_EQ(first.attachment_count(), 1u);
  char got[8] = {};
  EXPECT_EQ(read(first.attachment(0), got, sizeof(got)), 7);
  EXPECT_STREQ(got, "through");
  base::MessageReader bulk_reader(*right.messages[1]);
  ASSERT_TRUE(bulk_reader.NextString8(&text));
  EXPECT_EQ(text, bulk);

  // And back: a message from the right end, then the left end's owner closes it.
  base::LoopRun back_run;
  left.set_run(&back_run);
  left.expected = 1;
  ASSERT_TRUE(b->Send(std::make_unique<HostMessage>(5, MakeMessageType(1, 1))));
  back_run.Run();
  ASSERT_EQ(left.messages.size(), 1u);
  EXPECT_EQ(left.messages[0]->routing_id(), 5);
  base::LoopRun end_run;
  right.set_run(&end_run);
  a->Close();
  end_run.Run();  // the right end hears the end of the left socket
  EXPECT_EQ(right.closed, 1);
  EXPECT_EQ(left.closed, 0);  // closed by its owner: no callback
  EXPECT_FALSE(b->Send(std::make_unique<HostMessage>(1, 1)));
  EXPECT_TRUE(Errors().empty());
}

// A burst of messages of mixed sizes, sent back to back: small ones between large ones, one
// larger than the socket's buffer, one with a descriptor right after a large one. Reads end one
// message and go on into the next; every message arrives whole, in order, with its attachment.
TEST_P(ChannelReadingTest, MixedSizesSentBackToBackArriveWholeAndInOrder) {
  base::LoopRun run;
  Collector left(&run);
  Collector right(&run);
  base::RefPtr<Channel> a = Open(pair_[0], &left, "left");
  base::RefPtr<Channel> b = Open(pair_[1], &right, "right");
  const size_t sizes[] = {65536, 20, 1 << 20, 16, 4096 - 28, 300000, 65536, 0, 100000};
  const size_t with_descriptor = 1;  // right after the first 64 KiB message
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  ASSERT_EQ(write(pipe_fds[1], "x", 1), 1);
  close(pipe_fds[1]);
  std::vector<std::string> payloads;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    std::string payload(sizes[i], '\0');
    for (size_t j = 0; j < payload.size(); ++j) payload[j] = static_cast<char>(j * 31 + i);
    auto message = std::make_unique<HostMessage>(static_cast<int32_t>(i), MakeMessageType(0x20, 1));
    ASSERT_TRUE(message->WriteString8(payload));
    if (i == with_descriptor) message->AddAttachment(pipe_fds[0]);
    payloads.push_back(std::move(payload));
    ASSERT_TRUE(a->Send(std::move(message)));
  }
  right.expected = std::size(sizes);
  run.Run();
  ASSERT_EQ(right.messages.size(), std::size(sizes));
  for (size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(i);
    const HostMessage& message = *right.messages[i];
    EXPECT_EQ(message.routing_id(), static_cast<int32_t>(i));
    std::string text;
    base::MessageReader reader(message);
    ASSERT_TRUE(reader.NextString8(&text));
    EXPECT_TRUE(text == payloads[i]) << "payload of " << sizes[i] << " bytes differs";
    EXPECT_EQ(message.attachment_count(), i == with_descriptor ? 1u : 0u);
  }
  char got = 0;
  EXPECT_EQ(read(right.messages[with_descriptor]->attachment(0), &got, 1), 1);
  EXPECT_EQ(got, 'x');
  a->Close();
  b->Close();
  EXPECT_TRUE(Errors().empty());
}

// A peer that writes raw bytes: each broken rule closes the channel with one error line.
TEST_P(ChannelReadingTest, APeerThatBreaksTheFramingIsCutOff) {
  const struct {
    const char* name;
    uint32_t fields[5];
    bool send_descriptor;
    const char* logged;
  } kCases[] = {
      {"oversized size", {0x7FFFFFF0, 1, 1, 2, 0}, false, "more than a message may have"},
      {"unannounced attachment", {0, 1, 1, 2, 0}, true, "no message announced"},
      {"short header", {4, 1, 1, 0, 0}, false, "inside a message header"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    ClearErrors();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    base::LoopRun run;
    Collector collector(&run);
    base::RefPtr<Channel> channel = Open(pair[0], &collector, "raw peer");
    const size_t length = strcmp(test.name, "short header") == 0 ? 10 : sizeof(test.fields);
    iovec part = {const_cast<uint32_t*>(test.fields), length};
    msghdr header = {};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    int extra[2];
    ASSERT_EQ(pipe2(extra, O_CLOEXEC), 0);
    if (test.send_descriptor) {
      header.msg_control = control;
      header.msg_controllen = sizeof(control);
      cmsghdr* item = CMSG_FIRSTHDR(&header);
      item->cmsg_level = SOL_SOCKET;
      item->cmsg_type = SCM_RIGHTS;
      item->cmsg_len = CMSG_LEN(sizeof(int));
      memcpy(CMSG_DATA(item), &extra[0], sizeof(int));
    }
    ASSERT_EQ(sendmsg(pair[1], &header, 0), static_cast<ssize_t>(length));
    close(extra[0]);
    // The short header only shows once the stream ends.
    if (strcmp(test.name, "short header") == 0) close(pair[1]);
    run.Run();
    EXPECT_EQ(collector.closed, 1);
    EXPECT_TRUE(collector.messages.empty());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("the channel to raw peer is closed"), std::string::npos);
    EXPECT_NE(Errors()[0].find(test.logged), std::string::npos) << Errors()[0];
    // The channel closed its end and the descriptor it received: the pipe has no reader left,
    // and the peer sees its socket closed.
    pollfd no_reader = {extra[1], POLLOUT, 0};
    ASSERT_EQ(poll(&no_reader, 1, 0), 1);
    EXPECT_TRUE(no_reader.revents & POLLERR);
    char byte;
    if (strcmp(test.name, "short header") != 0) {
      EXPECT_EQ(recv(pair[1], &byte, 1, 0), 0);
      close(pair[1]);
    }
    close(extra[1]);
  }
}

std::string BytesOf(const HostMessage& message) {
  return std::string(message.header(), message.total_size());
}

// A sender that waits without running its loop reads the socket itself: what the peer sends
// before the reply still reaches the listener, in order, and the reply reaches the sender.
TEST_P(ChannelReadingTest, AWaitingSenderReadsWhatComesBeforeItsReply) {
  base::LoopRun run;
  Collector collector(&run);
  base::RefPtr<Channel> channel = Open(pair_[0], &collector, "raw peer");
  const int peer = pair_[1];
  std::thread answerer([peer] {
    MessageFramer framer;
    std::string error;
    std::unique_ptr<HostMessage> request =
        ReadOneMessage(peer, &framer, base::Duration::FromSeconds(30), &error);
    ASSERT_NE(request, nullptr) << error;
    HostMessage first(1, MakeMessageType(0x3a, 1));
    first.WriteInt32(1);
    // Larger than one read, so that it arrives in stretches.
    HostMessage second(2, MakeMessageType(0x3a, 2));
    ASSERT_TRUE(second.WriteString8(std::string(200000, 's')));
    const std::string stream =
        BytesOf(first) + BytesOf(second) + BytesOf(*MakeInt32Reply(*request, 42));
    ASSERT_EQ(write(peer, stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
  });
  int32_t value = 7;
  auto request = std::make_unique<SyncHostMessage>(kControlRoutingId, MakeMessageType(0x51, 1),
                                                   std::make_unique<Int32ReplyReader>(&value));
  EXPECT_TRUE(channel->Send(std::move(request)));
  answerer.join();
  EXPECT_EQ(value, 42);
  collector.expected = 2;
  run.Run();
  ASSERT_EQ(collector.messages.size(), 2u);
  EXPECT_EQ(collector.messages[0]->routing_id(), 1);
  EXPECT_EQ(collector.messages[1]->routing_id(), 2);
  EXPECT_EQ(collector.messages[1]->payload_size(), 200004u);
  channel->Close();
  close(pair_[1]);
}

// True once thread `tid` of this process sleeps in a wait of poll (not while it runs).
bool SleepsInPoll(pid_t tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  return (file >> number) && number == SYS_poll;
}

// A sender waiting on the socket gets its reply, or false at the peer's end, whether that comes
// at once or only once the sender sleeps in its wait.
TEST_P(ChannelReadingTest, AWaitingSenderGetsItsAnswerAtOnceOrAsleep) {
  struct Case {
    const char* name;
    bool reply;        // else the peer ends the stream
    bool once_asleep;  // else at once
  };
  for (const Case& item :
       {Case{"reply at once", true, false}, Case{"reply once asleep", true, true},
        Case{"end at once", false, false}, Case{"end once asleep", false, true}}) {
    SCOPED_TRACE(item.name);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    base::LoopRun run;
    Collector collector(&run);
    base::RefPtr<Channel> channel = Open(pair[0], &collector, "raw peer");
    std::atomic<pid_t> sender_tid{0};
    int32_t value = 7;
    bool sent = false;
    std::thread sender([&] {
      sender_tid.store(static_cast<pid_t>(syscall(SYS_gettid)));
      sent = channel->Send(std::make_unique<SyncHostMessage>(
          kControlRoutingId, MakeMessageType(0x51, 1), std::make_unique<Int32ReplyReader>(&value)));
    });
    MessageFramer framer;
    std::string error;
    std::unique_ptr<HostMessage> request =
        ReadOneMessage(pair[1], &framer, base::Duration::FromSeconds(30), &error);
    ASSERT_NE(request, nullptr) << error;
    if (item.once_asleep) {
      while (!SleepsInPoll(sender_tid.load())) std::this_thread::yield();
    }
    if (item.reply) {
      const std::string reply = BytesOf(*MakeInt32Reply(*request, 42));
      ASSERT_EQ(write(pair[1], reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    } else {
      close(pair[1]);
    }
    sender.join();
    EXPECT_EQ(sent, item.reply);
    EXPECT_EQ(value, item.reply ? 42 : 7);
    if (item.reply) {
      channel->Close();
      close(pair[1]);
    } else {
      run.Run();  // the end reaches the listener too
      EXPECT_EQ(collector.closed, 1);
    }
  }
}

// Two senders wait and read their own replies at once; the replies come in the other order.
// Both get theirs, and a message that comes after both returned still reaches the listener (the
// reading thread watches the socket again).
TEST_P(ChannelReadingTest, AfterSendersReadTheirOwnRepliesTheReadingThreadReadsAgain) {
  base::LoopRun run;
  Collector collector(&run);
  base::RefPtr<Channel> channel = Open(pair_[0], &collector, "raw peer");
  int32_t values[2] = {7, 7};
  bool sent[2] = {false, false};
  std::vector<std::thread> senders;
  for (int i = 0; i < 2; ++i) {
    senders.emplace_back([&, i] {
      sent[i] = channel->Send(
          std::make_unique<SyncHostMessage>(kControlRoutingId, MakeMessageType(0x51, 1 + i),
                                            std::make_unique<Int32ReplyReader>(&values[i])));
    });
  }
  MessageFramer framer;
  std::string error;
  std::unique_ptr<HostMessage> requests[2];
  for (auto& request : requests) {
    request = ReadOneMessage(pair_[1], &framer, base::Duration::FromSeconds(30), &error);
    ASSERT_NE(request, nullptr) << error;
  }
  const std::string replies = BytesOf(*MakeInt32Reply(*requests[1], requests[1]->type())) +
                              BytesOf(*MakeInt32Reply(*requests[0], requests[0]->type()));
  ASSERT_EQ(write(pair_[1], replies.data(), replies.size()), static_cast<ssize_t>(replies.size()));
  for (auto& sender : senders) sender.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(sent[i]);
    EXPECT_EQ(values[i], static_cast<int32_t>(MakeMessageType(0x51, 1 + i)));
  }
  HostMessage later(3, MakeMessageType(0x3a, 3));
  later.WriteInt32(3);
  const std::string bytes = BytesOf(later);
  ASSERT_EQ(write(pair_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  collector.expected = 1;
  run.Run();
  ASSERT_EQ(collector.messages.size(), 1u);
  EXPECT_EQ(collector.messages[0]->routing_id(), 3);
  channel->Close();
  close(pair_[1]);
}

// The owner closes the channel and lets it go while a sender on another thread waits on it: the
// sender's Send gives false, and nothing it still touches has gone.
TEST_P(ChannelReadingTest, AnOwnerMayLetTheChannelGoWhileASenderWaits) {
  base::LoopRun run;
  Collector collector(&run);
  base::RefPtr<Channel> channel = Open(pair_[0], &collector, "raw peer");
  Channel* shared = channel.get();
  bool sent = true;
  base::LoopRun sender_done;
  PostTaskToThread(
      kHostThreadService, KILN_FROM_HERE, base::BindOnce([&sent, &sender_done, shared] {
        int32_t value = 7;
        sent = shared->Send(
            std::make_unique<SyncHostMessage>(kControlRoutingId, MakeMessageType(0x51, 1),
                                              std::make_unique<Int32ReplyReader>(&value)));
        PostTaskToThread(kHostThreadMain, KILN_FROM_HERE, sender_done.QuitCallback());
      }));
  MessageFramer framer;
  std::string error;
  ASSERT_NE(ReadOneMessage(pair_[1], &framer, base::Duration::FromSeconds(30), &error), nullptr)
      << error;
  channel->Close();
  channel = nullptr;
  sender_done.Run();
  EXPECT_FALSE(sent);
  EXPECT_EQ(collector.closed, 0);
  close(pair_[1]);
}

// A request whose write fails is answered at once, whether or not its sender would run its loop
// while it waits.
TEST_P(ChannelReadingTest, AWaitingSendWhoseWriteFailsReturnsAtOnce) {
  for (const bool pump : {false, true}) {
    SCOPED_TRACE(pump ? "running the loop" : "only waiting");
    ClearErrors();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    close(pair[1]);
    base::LoopRun run;
    Collector collector(&run);
    // Not started: nothing has read the end of the peer yet, so the write is what fails.
    base::RefPtr<Channel> channel = Channel::Create(
        pair[0], &collector, GetHostThreadRunner(kHostThreadMain), "gone", nullptr, GetParam());
    int32_t value = 7;
    auto request = std::make_unique<SyncHostMessage>(kControlRoutingId, MakeMessageType(0x51, 1),
                                                     std::make_unique<Int32ReplyReader>(&value));
    if (pump) request->set_flags(request->flags() | kPumpWhileWaitingFlag);
    EXPECT_FALSE(channel->Send(std::move(request)));
    EXPECT_EQ(value, 7);
    run.Run();  // the failed write closes the channel, and the listener hears of it
    EXPECT_EQ(collector.closed, 1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("writing failed"), std::string::npos) << Errors()[0];
    EXPECT_FALSE(channel->Send(std::make_unique<HostMessage>(1, 1)));
  }
}

// A listener's thread that reads the socket itself needs nothing of the I/O thread to receive: a
// message arrives while the I/O thread is held. A listener's thread whose pump cannot watch the
// socket (the service thread's) leaves the reading to the I/O thread, and receives all the same.
// The I/O thread may end while a channel is still watched (a page let go as the application
// quits posts its close there too late): the channel closes then and keeps no reference to
// itself, so it goes with its last owner.
TEST(ChannelEndTest, AChannelStillWatchedWhenTheIoThreadEndsClosesAndLetsGo) {
  auto threads = std::make_unique<HostThreads>();
  ASSERT_TRUE(threads->Start());
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  base::LoopRun run;
  Collector left(&run), right(&run);
  base::RefPtr<Channel> channel =
      Channel::Create(pair[0], &left, GetHostThreadRunner(kHostThreadMain), "left");
  base::RefPtr<Channel> peer =
      Channel::Create(pair[1], &right, GetHostThreadRunner(kHostThreadMain), "right");
  ASSERT_TRUE(channel->Start() && peer->Start());
  // A message from the peer proves the socket is watched.
  ASSERT_TRUE(peer->Send(std::make_unique<HostMessage>(1, MakeMessageType(0x20, 1))));
  left.expected = 1;
  run.Run();
  ASSERT_EQ(left.messages.size(), 1u);
  EXPECT_FALSE(channel->HasOneRef());

  // The threads end with both channels open: no close was posted to the I/O thread.
  threads.reset();
  EXPECT_TRUE(channel->HasOneRef());
  EXPECT_TRUE(peer->HasOneRef());
  EXPECT_FALSE(channel->Send(std::make_unique<HostMessage>(1, MakeMessageType(0x20, 2))));
}

// Runs `task` on the I/O thread and returns once it ran there (after what was posted before).
void OnIo(std::function<void()> task) {
  std::mutex lock;
  std::condition_variable done_changed;
  bool done = false;
  PostTaskToThread(kHostThreadIo, KILN_FROM_HERE, base::BindOnce([&] {
                     task();
                     std::lock_guard<std::mutex> hold(lock);
                     done = true;
                     done_changed.notify_all();
                   }));
  std::unique_lock<std::mutex> hold(lock);
  done_changed.wait(hold, [&] { return done; });
}

// A hostile peer's stream of small messages, numbered from 0, written as far as the socket takes.
class Flood {
 public:
  Flood(int socket, size_t count) : socket_(socket) {
    for (size_t i = 0; i < count; ++i) {
      HostMessage message(1, MakeMessageType(0x3b, 1));
      message.WriteInt32(static_cast<int32_t>(i));
      stream_ += BytesOf(message);
    }
  }
  // Writes without waiting; false once the socket took nothing (it is full).
  bool Pump() {
    const ssize_t sent =
        send(socket_, stream_.data() + written_, stream_.size() - written_, MSG_DONTWAIT);
    if (sent > 0) written_ += static_cast<size_t>(sent);
    return sent > 0;
  }
  // Writes the rest, waiting as the socket needs.
  void Finish() {
    while (written_ < stream_.size()) {
      const ssize_t sent = send(socket_, stream_.data() + written_, stream_.size() - written_, 0);
      ASSERT_GT(sent, 0);
      written_ += static_cast<size_t>(sent);
    }
  }

 private:
  const int socket_;
  std::string stream_;
  size_t written_ = 0;
};

// A peer that floods its channel while the listener's thread is busy: the messages waiting for
// the listener stop at the bound (the channel stops reading, so the peer's writes wait in its own
// socket), a task posted to the listener's thread meanwhile runs after no more than what waited,
// and once the listener runs every message arrives, in order.
TEST_F(ChannelTest, AFloodingPeerIsHeldAtTheBoundAndTheListenersThreadStaysResponsive) {
  base::LoopRun run;
  Collector collector(&run);
  base::RefPtr<Channel> channel = Open(pair_[0], &collector, "flooding peer");
  const size_t total = 4 * Channel::kMaxWaitingMessages + 1000;
  Flood flood(pair_[1], total);
  // This thread is the listener's and does not run its loop: nothing is delivered meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const bool took = flood.Pump();
    if (!took && channel->reading_stopped()) {
      // The read round that stopped reading may still take its last bytes from the socket: let
      // it end, then look again.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!flood.Pump()) break;
      continue;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the channel never stopped reading";
    if (!took) std::this_thread::yield();
  }
  const size_t waiting = channel->waiting_messages();
  EXPECT_GE(waiting, Channel::kMaxWaitingMessages);
  // At most one read round beyond the bound.
  EXPECT_LE(waiting, 2 * Channel::kMaxWaitingMessages);
  EXPECT_LT(channel->waiting_bytes(), Channel::kMaxWaitingBytes);
  EXPECT_TRUE(collector.messages.empty());
  EXPECT_FALSE(flood.Pump()) << "the peer's writes wait while the channel does not read";

  size_t delivered_before_task = 0;
  OnIo([&] {
    PostTaskToThread(kHostThreadMain, KILN_FROM_HERE,
                     base::BindOnce([&] { delivered_before_task = collector.messages.size(); }));
  });
  std::thread rest([&] { flood.Finish(); });
  collector.expected = total;
  run.Run();
  rest.join();
  EXPECT_LE(delivered_before_task, waiting);
  ASSERT_EQ(collector.messages.size(), total);
  for (size_t i = 0; i < total; ++i) {
    base::MessageReader reader(*collector.messages[i]);
    int32_t number = -1;
    ASSERT_TRUE(reader.NextInt32(&number));
    ASSERT_EQ(number, static_cast<int32_t>(i));
  }
  EXPECT_EQ(channel->waiting_messages(), 0u);
  EXPECT_FALSE(channel->reading_stopped());
  EXPECT_TRUE(Errors().empty());
  channel->Close();
  close(pair_[1]);
}

// A peer whose requests pile up unanswered: beyond the bound each is answered at once with an
// error reply and never reaches the listener; the refusals cost one line, and one with their
// count when the channel closes. An answer makes room for the next request.
TEST_F(ChannelTest, RequestsBeyondTheUnansweredBoundGetErrorRepliesAtOnce) {
  base::LoopRun run;
  Collector collector(&run);
  base::RefPtr<Channel> channel = Open(pair_[0], &collector, "asking peer");
  const int peer = pair_[1];
  const size_t bound = Channel::kMaxUnansweredRequests;
  auto request = [](uint32_t id) {
    SyncHostMessage message(1, MakeMessageType(0x3c, 1), nullptr);
    message.set_request_id(id);
    return BytesOf(message);
  };
  std::string stream;
  for (uint32_t id = 1; id <= bound + 5; ++id) stream += request(id);
  ASSERT_EQ(write(peer, stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
  MessageFramer framer;
  std::string error;
  for (uint32_t id = bound + 1; id <= bound + 5; ++id) {
    std::unique_ptr<HostMessage> reply =
        ReadOneMessage(peer, &framer, base::Duration::FromSeconds(30), &error);
    ASSERT_NE(reply, nullptr) << error;
    EXPECT_TRUE(reply->is_reply_error());
    EXPECT_EQ(reply->request_id(), id);
  }
  collector.expected = bound;
  run.Run();
  ASSERT_EQ(collector.messages.size(), bound);
  EXPECT_EQ(channel->unanswered_requests(), bound);

  ASSERT_TRUE(channel->Send(MakeInt32Reply(*collector.messages[0], 1)));
  std::unique_ptr<HostMessage> answer =
      ReadOneMessage(peer, &framer, base::Duration::FromSeconds(30), &error);
  ASSERT_NE(answer, nullptr) << error;
  EXPECT_FALSE(answer->is_reply_error());
  EXPECT_EQ(answer->request_id(), 1u);
  const std::string next = request(bound + 6);
  ASSERT_EQ(write(peer, next.data(), next.size()), static_cast<ssize_t>(next.size()));
  base::LoopRun again;
  collector.set_run(&again);
  collector.expected = bound + 1;
  again.Run();
  ASSERT_EQ(collector.messages.size(), bound + 1);
  EXPECT_EQ(collector.messages.back()->request_id(), bound + 6);

  channel->Close();
  OnIo([] {});  // the close has run on the I/O thread
  close(peer);
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_NE(Errors()[0].find("asking peer has 256 requests unanswered"), std::string::npos)
      << Errors()[0];
  EXPECT_NE(Errors()[1].find("the channel to asking peer: 4 more messages were refused"),
            std::string::npos)
      << Errors()[1];
}

// A peer that takes one request and then floods small messages without ever answering, until the
// channel's end goes.
class FloodingAnswerer {
 public:
  explicit FloodingAnswerer(int socket) : socket_(socket) {
    thread_ = std::thread([this] {
      MessageFramer framer;
      std::string error;
      if (ReadOneMessage(socket_, &framer, base::Duration::FromSeconds(30), &error) == nullptr) {
        return;
      }
      std::string burst;
      for (int i = 0; i < 512; ++i) {
        HostMessage message(1, MakeMessageType(0x3b, 2));
        message.WriteInt32(i);
        burst += BytesOf(message);
      }
      // Ten times the bound at most, so that a reader that never stops fails the test instead
      // of hanging it.
      for (size_t sent = 0; sent < 10 * Channel::kMaxWaitingMessages; sent += 512) {
        if (send(socket_, burst.data(), burst.size(), MSG_NOSIGNAL) <= 0) return;
      }
    });
  }
  ~FloodingAnswerer() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  const int socket_;
  std::thread thread_;
};

// A sender that waits for its reply reads on for it and cannot hold the peer back: once what
// waits for the listener under its reads reaches the bound, the channel closes with the overflow
// error, the sender's wait ends, and the listener gets what was read, then the channel's end.
// Whether the listener's own thread waits (it is the reader) or another thread does.
TEST_F(ChannelTest, AWaitingSenderClosesTheChannelWhenWhatWaitsReachesTheBound) {
  for (const bool on_listener_thread : {true, false}) {
    SCOPED_TRACE(on_listener_thread ? "the listener's thread waits" : "another thread waits");
    ClearErrors();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    base::LoopRun run;
    Collector collector(&run);
    base::RefPtr<Channel> channel =
        Open(pair[0], &collector, "flooding peer",
             on_listener_thread ? Channel::ReadingThread::kListener : Channel::ReadingThread::kIo);
    FloodingAnswerer peer(pair[1]);
    int32_t value = 7;
    bool answered = true;
    size_t waiting_at_the_end = 0;
    auto ask = [&] {
      answered = channel->Send(std::make_unique<SyncHostMessage>(
          kControlRoutingId, MakeMessageType(0x51, 2), std::make_unique<Int32ReplyReader>(&value)));
      waiting_at_the_end = channel->waiting_messages();
    };
    if (on_listener_thread) {
      ask();
    } else {
      // This thread, the listener's, does not run its loop meanwhile: nothing is delivered.
      std::thread asking(ask);
      asking.join();
    }
    EXPECT_FALSE(answered);
    EXPECT_EQ(value, 7);
    EXPECT_LE(waiting_at_the_end, Channel::kMaxWaitingMessages);
    collector.expected = 0;
    run.Run();  // until the close
    EXPECT_EQ(collector.closed, 1);
    EXPECT_LE(collector.messages.size(), Channel::kMaxWaitingMessages);
    EXPECT_GE(collector.messages.size(), Channel::kMaxWaitingMessages - 1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(std::string("the channel to flooding peer is closed: ") +
                               Channel::kOverflowError),
              std::string::npos)
        << Errors()[0];
    peer.Join();
    close(pair[1]);
  }
}

// The listener's thread, as the reader, stops reading while what waits for it is at the bound
// and reads on once its deliveries brought it down: a flood of ten times the bound, handled
// slower than it comes, arrives whole and in order with never much more than the bound waiting,
// and the channel stays open.
TEST_F(ChannelTest, TheListenersThreadStopsReadingAtTheBoundAndReadsOnOnceDrained) {
  struct Slow final : Channel::Listener {
    explicit Slow(base::LoopRun* run) : run(run) {}
    void OnChannelMessage(std::unique_ptr<HostMessage> message) override {
      most_waiting = std::max(most_waiting, channel->waiting_messages());
      base::MessageReader reader(*message);
      int32_t number = -1;
      in_order &= reader.NextInt32(&number) && number == static_cast<int32_t>(count);
      // Some work for each message, so that the reads outrun the deliveries.
      uint32_t mix = static_cast<uint32_t>(number);
      for (int i = 0; i < 2000; ++i) mix = mix * 2654435761u + 1;
      spent += mix & 1;
      if (++count == expected) run->Quit();
    }
    void OnChannelClosed() override {
      closed = true;
      run->Quit();
    }
    base::LoopRun* run;
    Channel* channel = nullptr;
    size_t expected = 0;
    size_t count = 0;
    size_t most_waiting = 0;
    uint32_t spent = 0;
    bool in_order = true;
    bool closed = false;
  };
  base::LoopRun run;
  Slow slow(&run);
  base::RefPtr<Channel> channel =
      Channel::Create(pair_[0], &slow, GetHostThreadRunner(kHostThreadMain), "flooding peer",
                      nullptr, Channel::ReadingThread::kListener);
  slow.channel = channel.get();
  ASSERT_TRUE(channel->Start());
  const size_t total = 10 * Channel::kMaxWaitingMessages;
  slow.expected = total;
  Flood flood(pair_[1], total);
  std::thread writer([&] { flood.Finish(); });
  run.Run();
  writer.join();
  EXPECT_EQ(slow.count, total);
  EXPECT_TRUE(slow.in_order);
  EXPECT_FALSE(slow.closed);
  // At most one read round beyond the bound.
  EXPECT_LE(slow.most_waiting, 2 * Channel::kMaxWaitingMessages);
  EXPECT_TRUE(Errors().empty());
  channel->Close();
  close(pair_[1]);
}

// The same with messages of a few bytes each: what is bounded is the memory the waiting messages
// hold, their objects and blocks, so that a flood of small ones holds no more than the bound (on
// the wire alone 64 MiB of them would hold several times that); and once the channel closed, what
// they held goes back to the system.
TEST_F(ChannelTest, AFloodOfSmallMessagesHoldsNoMoreMemoryThanTheBound) {
#if defined(KILN_SANITIZER_BUILD)
  GTEST_SKIP() << "the checker's allocator keeps its own accounts";
#else
  base::LoopRun run;
  Collector collector(&run);
  base::RefPtr<Channel> channel =
      Open(pair_[0], &collector, "silent parent", Channel::ReadingThread::kListener);
  const size_t used_before = mallinfo2().uordblks;
  const uint64_t resident_before = ProcessResidentBytes();
  size_t most_used = 0;
  size_t accepted = 0;
  std::thread flooding([&] {
    for (;;) {
      auto message = std::make_unique<HostMessage>(1, MakeMessageType(0x3b, 3));
      message->WriteInt32(static_cast<int32_t>(accepted));
      if (!channel->Send(std::move(message))) break;
      if (++accepted % 1024 == 0) most_used = std::max(most_used, mallinfo2().uordblks);
      ASSERT_LT(accepted, size_t{8} << 20) << "the channel never closed";
    }
  });
  flooding.join();
  collector.expected = 0;
  run.Run();
  EXPECT_EQ(collector.closed, 1);
  EXPECT_GT(most_used, used_before);
  EXPECT_LE(most_used - used_before, Channel::kMaxWaitingBytes + (8u << 20));
  // The hand-back runs on the I/O thread after the close; a round trip there waits for it.
  base::LoopRun flushed;
  ASSERT_TRUE(PostTaskToThread(
      kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(
          [](base::RefPtr<base::TaskRunner> back, base::LoopRun* run) {
            back->PostTask(KILN_FROM_HERE,
                           base::BindOnce([](base::LoopRun* run) { run->Quit(); }, run));
          },
          base::GetCurrentTaskRunner(), &flushed)));
  flushed.Run();
  EXPECT_LT(ProcessResidentBytes(), resident_before + (16u << 20));
  close(pair_[1]);
#endif
}

// A child's channel (its listener's thread reads it) whose parent takes nothing: the sender that
// piles up more than the bound behind the message on the wire closes the channel with the
// overflow error; what it sent later is refused.
TEST_F(ChannelTest, AChildsChannelClosesWhenMoreThanTheBoundWaitsToBeWritten) {
  base::LoopRun run;
  Collector collector(&run);
  base::RefPtr<Channel> channel =
      Open(pair_[0], &collector, "silent parent", Channel::ReadingThread::kListener);
  const std::string chunk(256 * 1024, 'f');
  size_t accepted = 0;
  std::thread flooding([&] {
    for (;;) {
      auto message = std::make_unique<HostMessage>(1, MakeMessageType(0x3b, 3));
      message->WriteString8(chunk);
      if (!channel->Send(std::move(message))) break;
      ++accepted;
      ASSERT_LT(accepted, 4096u) << "the channel never closed";
    }
  });
  flooding.join();
  collector.expected = 0;
  run.Run();
  EXPECT_EQ(collector.closed, 1);
  // The bound, and what the socket took before the parent stopped taking.
  EXPECT_GE(accepted * chunk.size(), Channel::kMaxWaitingBytes);
  EXPECT_LE(accepted * chunk.size(), Channel::kMaxWaitingBytes + (16u << 20));
  EXPECT_EQ(channel->unwritten_bytes(), 0u);
  EXPECT_FALSE(channel->Send(std::make_unique<HostMessage>(1, MakeMessageType(0x3b, 3))));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find(std::string("the channel to silent parent is closed: ") +
                             Channel::kOverflowError),
            std::string::npos)
      << Errors()[0];
  close(pair_[1]);
}

// Each delivered request holds a place among the unanswered ones until it is answered or its
// receiver drops it (with the replies made from it), and the channel's close frees them all: a
// peer that asks again gets its requests delivered, not refused.
TEST_F(ChannelTest, ARequestDroppedUnansweredGivesItsPlaceBack) {
  base::LoopRun run;
  Collector collector(&run);
  base::RefPtr<Channel> channel = Open(pair_[0], &collector, "asking peer");
  const int peer = pair_[1];
  const size_t bound = Channel::kMaxUnansweredRequests;
  auto ask = [peer](uint32_t first, uint32_t last) {
    std::string stream;
    for (uint32_t id = first; id <= last; ++id) {
      SyncHostMessage message(1, MakeMessageType(0x3c, 2), nullptr);
      message.set_request_id(id);
      stream += BytesOf(message);
    }
    ASSERT_EQ(write(peer, stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
  };
  ask(1, bound);
  collector.expected = bound;
  run.Run();
  ASSERT_EQ(collector.messages.size(), bound);
  EXPECT_EQ(channel->unanswered_requests(), bound);

  // Dropped without a word; dropped with a reply that was made and never sent; answered by a
  // reply sent after its request was dropped (the place goes with the send, not before).
  collector.messages[0].reset();
  EXPECT_EQ(channel->unanswered_requests(), bound - 1);
  std::unique_ptr<HostMessage> unsent = MakeReply(*collector.messages[1]);
  collector.messages[1].reset();
  EXPECT_EQ(channel->unanswered_requests(), bound - 1);
  unsent.reset();
  EXPECT_EQ(channel->unanswered_requests(), bound - 2);
  std::unique_ptr<HostMessage> later = MakeInt32Reply(*collector.messages[2], 5);
  collector.messages[2].reset();
  EXPECT_EQ(channel->unanswered_requests(), bound - 2);
  ASSERT_TRUE(channel->Send(std::move(later)));
  EXPECT_EQ(channel->unanswered_requests(), bound - 3);
  // A reply made by hand, with the request's id alone, frees that request's place.
  std::unique_ptr<HostMessage> by_hand = std::make_unique<HostMessage>(1, MakeMessageType(0x3c, 2));
  by_hand->set_flags(by_hand->flags() | kReplyFlag);
  by_hand->set_request_id(collector.messages[3]->request_id());
  ASSERT_TRUE(channel->Send(std::move(by_hand)));
  EXPECT_EQ(channel->unanswered_requests(), bound - 4);
  collector.messages[3].reset();
  EXPECT_EQ(channel->unanswered_requests(), bound - 4);

  // Four more requests are delivered: none is refused.
  ask(bound + 1, bound + 4);
  base::LoopRun again;
  collector.set_run(&again);
  collector.expected = bound + 4;
  again.Run();
  EXPECT_EQ(channel->unanswered_requests(), bound);
  EXPECT_TRUE(Errors().empty());

  // The close frees every place; the requests still held give nothing back twice.
  close(peer);
  base::LoopRun closed;
  collector.set_run(&closed);
  closed.Run();
  EXPECT_EQ(collector.closed, 1);
  EXPECT_EQ(channel->unanswered_requests(), 0u);
  collector.messages.clear();
  EXPECT_EQ(channel->unanswered_requests(), 0u);
}

TEST_F(ChannelTest, TheListenersThreadReadsItselfWhenItsPumpCanWatch) {
  std::mutex held;
  std::condition_variable release;
  bool released = false;
  bool holding = false;
  PostTaskToThread(kHostThreadIo, KILN_FROM_HERE, base::BindOnce([&] {
                     std::unique_lock<std::mutex> hold(held);
                     holding = true;
                     release.notify_all();
                     release.wait(hold, [&] { return released; });
                   }));
  {
    std::unique_lock<std::mutex> hold(held);
    release.wait(hold, [&] { return holding; });
  }
  base::LoopRun run;
  Collector collector(&run);
  base::RefPtr<Channel> channel =
      Open(pair_[0], &collector, "raw peer", Channel::ReadingThread::kListener);
  HostMessage hello(4, MakeMessageType(0x3a, 1));
  hello.WriteInt32(9);
  ASSERT_EQ(write(pair_[1], hello.header(), hello.total_size()),
            static_cast<ssize_t>(hello.total_size()));
  collector.expected = 1;
  run.Run();
  {
    std::lock_guard<std::mutex> hold(held);
    released = true;
  }
  release.notify_all();
  ASSERT_EQ(collector.messages.size(), 1u);
  EXPECT_EQ(collector.messages[0]->routing_id(), 4);
  channel->Close();

  // On the service thread, whose pump waits for tasks alone.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  base::LoopRun service_run;
  std::atomic<bool> on_service{false};
  struct OnService final : Channel::Listener {
    OnService(base::LoopRun* run, std::atomic<bool>* on) : run(run), on(on) {}
    void OnChannelMessage(std::unique_ptr<HostMessage>) override {
      on->store(IsOnHostThread(kHostThreadService));
      PostTaskToThread(kHostThreadMain, KILN_FROM_HERE, run->QuitCallback());
    }
    void OnChannelClosed() override {}
    base::LoopRun* run;
    std::atomic<bool>* on;
  } listener(&service_run, &on_service);
  base::RefPtr<Channel> elsewhere =
      Channel::Create(pair[0], &listener, GetHostThreadRunner(kHostThreadService), "raw peer",
                      nullptr, Channel::ReadingThread::kListener);
  ASSERT_TRUE(elsewhere->Start());
  ASSERT_EQ(write(pair[1], hello.header(), hello.total_size()),
            static_cast<ssize_t>(hello.total_size()));
  service_run.Run();
  EXPECT_TRUE(on_service.load());
  // Closed on its listener's thread, which is waited for before the listener goes.
  base::LoopRun closed;
  PostTaskToThread(kHostThreadService, KILN_FROM_HERE, base::BindOnce([&] {
                     elsewhere->Close();
                     PostTaskToThread(kHostThreadMain, KILN_FROM_HERE, closed.QuitCallback());
                   }));
  closed.Run();
  close(pair[1]);
  close(pair_[1]);
  EXPECT_TRUE(Errors().empty());
}

// A wait on the listener's thread that does not run its loop takes what comes on the socket
// itself and hands it to the listener there, in order; once the channel closed it refuses.
TEST_F(ChannelTest, DeliverHereHandsWhatComesToTheListenerWithoutItsLoop) {
  base::LoopRun run;
  Collector collector(&run);
  base::RefPtr<Channel> channel =
      Open(pair_[0], &collector, "raw peer", Channel::ReadingThread::kListener);
  // The start task sets the listener's watch up.
  base::LoopRun started;
  base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE, started.QuitCallback());
  started.Run();
  for (int32_t routing : {4, 5}) {
    HostMessage message(routing, MakeMessageType(0x3a, 1));
    message.WriteInt32(routing);
    ASSERT_EQ(write(pair_[1], message.header(), message.total_size()),
              static_cast<ssize_t>(message.total_size()));
  }
  for (int round = 0; round < 50 && collector.messages.size() < 2; ++round) {
    ASSERT_TRUE(channel->DeliverHere(100));
  }
  ASSERT_EQ(collector.messages.size(), 2u);
  EXPECT_EQ(collector.messages[0]->routing_id(), 4);
  EXPECT_EQ(collector.messages[1]->routing_id(), 5);
  EXPECT_EQ(channel->waiting_messages(), 0u);
  // Nothing more comes: the wait ends at its bound, still open.
  EXPECT_TRUE(channel->DeliverHere(10));
  channel->Close();
  EXPECT_FALSE(channel->DeliverHere(0));
  close(pair_[1]);
  EXPECT_TRUE(Errors().empty());
}

// A sender on the thread that reads the socket gets its reply, whether it waits on the socket or
// runs its loop meanwhile (the loop's pump then reads the reply for it).
TEST_F(ChannelTest, ASenderOnTheReadingThreadGetsItsReply) {
  for (const bool pump : {false, true}) {
    SCOPED_TRACE(pump ? "running the loop" : "only waiting");
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    base::LoopRun run;
    Collector collector(&run);
    base::RefPtr<Channel> channel =
        Open(pair[0], &collector, "raw peer", Channel::ReadingThread::kListener);
    const int peer = pair[1];
    std::thread answerer([peer] {
      MessageFramer framer;
      std::string error;
      std::unique_ptr<HostMessage> request =
          ReadOneMessage(peer, &framer, base::Duration::FromSeconds(30), &error);
      ASSERT_NE(request, nullptr) << error;
      const std::string reply = BytesOf(*MakeInt32Reply(*request, 42));
      ASSERT_EQ(write(peer, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    });
    int32_t value = 7;
    auto request = std::make_unique<SyncHostMessage>(kControlRoutingId, MakeMessageType(0x51, 1),
                                                     std::make_unique<Int32ReplyReader>(&value));
    if (pump) request->set_flags(request->flags() | kPumpWhileWaitingFlag);
    EXPECT_TRUE(channel->Send(std::move(request)));
    answerer.join();
    EXPECT_EQ(value, 42);
    channel->Close();
    close(pair[1]);
  }
}

// The listener's thread reads, but it is busy elsewhere (here: waiting for the sender itself),
// while a sender on another thread waits for its reply running its loop: the I/O thread reads the
// reply for it, so neither waits for the other.
TEST_F(ChannelTest, ASenderRunningItsLoopElsewhereIsNotHeldByTheReadingThread) {
  base::LoopRun run;
  Collector collector(&run);
  base::RefPtr<Channel> channel =
      Open(pair_[0], &collector, "raw peer", Channel::ReadingThread::kListener);
  const int peer = pair_[1];
  std::thread answerer([peer] {
    MessageFramer framer;
    std::string error;
    std::unique_ptr<HostMessage> request =
        ReadOneMessage(peer, &framer, base::Duration::FromSeconds(30), &error);
    ASSERT_NE(request, nullptr) << error;
    const std::string reply = BytesOf(*MakeInt32Reply(*request, 42));
    ASSERT_EQ(write(peer, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
  });
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  bool sent = false;
  int32_t value = 7;
  Channel* shared = channel.get();
  PostTaskToThread(kHostThreadService, KILN_FROM_HERE, base::BindOnce([&, shared] {
                     auto request = std::make_unique<SyncHostMessage>(
                         kControlRoutingId, MakeMessageType(0x51, 1),
                         std::make_unique<Int32ReplyReader>(&value));
                     request->set_flags(request->flags() | kPumpWhileWaitingFlag);
                     const bool result = shared->Send(std::move(request));
                     std::lock_guard<std::mutex> hold(lock);
                     sent = result;
                     done = true;
                     finished.notify_all();
                   }));
  {
    // The main thread runs no loop until the send is over.
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(finished.wait_for(hold, std::chrono::seconds(60), [&] { return done; }));
  }
  answerer.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(value, 42);
  channel->Close();
  close(pair_[1]);
}

TEST_F(ChannelTest, ReadOneMessageWaitsWithATimeBound) {
  MessageFramer framer;
  std::string error;
  EXPECT_EQ(ReadOneMessage(pair_[0], &framer, base::Duration::FromMilliseconds(20), &error),
            nullptr);
  EXPECT_EQ(error, "no message came in time");
  HostMessage hello(kControlRoutingId, MakeMessageType(0x7ff0, 1));
  hello.WriteInt32(77);
  HostMessage next(kControlRoutingId, MakeMessageType(0x7ff0, 2));
  std::string both = std::string(hello.header(), hello.total_size()) +
                     std::string(next.header(), next.total_size());
  ASSERT_EQ(write(pair_[1], both.data(), both.size()), static_cast<ssize_t>(both.size()));
  std::unique_ptr<HostMessage> got =
      ReadOneMessage(pair_[0], &framer, base::Duration::FromSeconds(5), &error);
  ASSERT_NE(got, nullptr) << error;
  EXPECT_EQ(got->number(), 1);
  // The second message stays in the framer for whoever reads on.
  got = ReadOneMessage(pair_[0], &framer, base::Duration::FromSeconds(5), &error);
  ASSERT_NE(got, nullptr) << error;
  EXPECT_EQ(got->number(), 2);
  close(pair_[1]);
  EXPECT_EQ(ReadOneMessage(pair_[0], &framer, base::Duration::FromSeconds(5), &error), nullptr);
  EXPECT_EQ(error, "the peer ended the stream");
  close(pair_[0]);
}

}  // namespace
}  // namespace runtime_base
