// The round trip of a request that waits for its reply between two channel ends (the main side's
// and the page side's transport: framing, reading, delivery on the answering thread, the
// hand-over of the reply to the waiting sender), against a plain Unix-socket ping-pong of the
// same payload between two threads. Small payloads and 64 KiB. The answering side runs on a
// thread with a window-message loop, as a page process's main thread does, and its end is read
// either by the I/O thread (second argument 0) or by that thread itself (1, as a page process
// reads its channel). Each run also counts the process's context switches per round trip, the
// thread hand-offs that a loaded machine makes expensive.
//
// Then the same between two processes, as between the main process and a page process, with
// 16 bytes, 64 KiB and 1 MiB each way: the answering end runs in a child (this program again,
// with --channel-echo-child), on a window-message loop thread that reads its own end; the plain
// peer is a ping-pong over a socket pair with a child that echoes (--plain-echo-child).
//
// And against the same waits made with plain calls over a socket pair to a child ("same waits",
// --same-waits-child): the asking thread takes its socket out of an I/O thread's epoll set
// before it writes and puts it back after the answer, and waits for the answer in poll beside
// two eventfds (a close signal and its own wake-up); the child waits in ppoll for its socket
// beside an eventfd (as a page's thread waits for window messages and its channel together) and
// reads and writes without waiting. These are the waits a channel's round trip makes, so the
// ratio to it is what the channel's own work costs. (Sleeping in a blocking read instead of
// poll is no cheaper: the socket's waiters are also woken when the peer takes the request and
// the socket's room grows, a second wake-up per round trip that poll's wait for input filters out.)
//
// And the small round trip against the common way for two programs to talk: JSON over a pair of
// pipes, each request and answer one line of text written with RapidJSON's writer and parsed
// with its reader on the other side, between two threads and between two processes (the child
// runs with --json-echo-child).
//
//   build-rel/bench/host_message_benchmark
//       --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "base/callback/bind.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_loop.h"
#include "base/threads/signal_event.h"
#include "base/values/message_reader.h"
#include "bench/child_process.h"
#include "runtime_base/ipc/channel.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/threads/host_threads.h"

namespace {

constexpr uint32_t kEchoType = runtime_base::MakeMessageType(0x53, 1);

class BytesReader final : public runtime_base::ReplyReader {
 public:
  explicit BytesReader(std::string* out) : out_(out) {}
  bool ReadReply(const runtime_base::HostMessage& reply) override {
    base::MessageReader reader(reply);
    return reader.NextString8(out_);
  }

 private:
  std::string* out_;
};

extern "C" char** environ;

// Answers every request with its own payload (read into a string kept for the next request).
class Echo final : public runtime_base::Channel::Listener {
 public:
  explicit Echo(base::SignalEvent* closed = nullptr) : closed_(closed) {}
  void set_channel(runtime_base::Channel* channel) { channel_ = channel; }
  void OnChannelMessage(std::unique_ptr<runtime_base::HostMessage> message) override {
    base::MessageReader reader(*message);
    reader.NextString8(&bytes_);
    channel_->Send(runtime_base::MakeBytesReply(*message, bytes_));
  }
  void OnChannelClosed() override {
    if (closed_ != nullptr) closed_->Raise();
  }

 private:
  base::SignalEvent* closed_;
  runtime_base::Channel* channel_ = nullptr;
  std::string bytes_;
};

int64_t ContextSwitches() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

void CountSwitches(benchmark::State& state, int64_t before) {
  state.counters["switches"] = benchmark::Counter(static_cast<double>(ContextSwitches() - before),
                                                  benchmark::Counter::kAvgIterations);
}

// Sends requests of state.range(0) bytes on `main_end` and waits for their echoes.
void RoundTrips(benchmark::State& state, runtime_base::Channel* main_end) {
  const std::string payload(static_cast<size_t>(state.range(0)), 'p');
  std::string answer;
  const int64_t switches = ContextSwitches();
  for (auto _ : state) {
    auto request = std::make_unique<runtime_base::SyncHostMessage>(
        runtime_base::kControlRoutingId, kEchoType, std::make_unique<BytesReader>(&answer));
    request->WriteString8(payload);
    if (!main_end->Send(std::move(request)) || answer.size() != payload.size()) {
      state.SkipWithError("no answer");
      break;
    }
  }
  CountSwitches(state, switches);
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

class Quiet final : public runtime_base::Channel::Listener {
  void OnChannelMessage(std::unique_ptr<runtime_base::HostMessage>) override {}
  void OnChannelClosed() override {}
};

void BM_ChannelRoundTrip(benchmark::State& state) {
  runtime_base::HostThreads threads;
  if (!threads.Start()) {
    state.SkipWithError("host threads");
    return;
  }
  int ends[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
  base::LoopThread page_thread("PageMain");
  if (!page_thread.LaunchWith(base::LoopThreadOptions(base::TaskLoop::kTypeUi, 0))) {
    state.SkipWithError("page thread");
    return;
  }
  Quiet quiet;
  Echo echo;
  auto service = runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService);
  auto main_end = runtime_base::Channel::Create(ends[0], &quiet, service, "page");
  const auto reading = state.range(1) == 0 ? runtime_base::Channel::ReadingThread::kIo
                                           : runtime_base::Channel::ReadingThread::kListener;
  auto page_end =
      runtime_base::Channel::Create(ends[1], &echo, page_thread.Runner(), "main", nullptr, reading);
  echo.set_channel(page_end.get());
  main_end->Start();
  page_end->Start();
  RoundTrips(state, main_end.get());
  main_end->Close();
  // Closed on its listener's thread; the thread stops after that task.
  page_thread.Runner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](runtime_base::Channel* end) { end->Close(); }, page_end.get()));
  page_thread.Shutdown();
}

bool ReadFully(int socket, char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t got = read(socket, bytes, size);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteFully(int socket, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t put = write(socket, bytes, size);
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

// After the round trips on `socket`: the counters, and the end of the stream.
void EndRoundTrips(benchmark::State& state, int64_t switches_before, int socket) {
  CountSwitches(state, switches_before);
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
  shutdown(socket, SHUT_RDWR);
  close(socket);
}

// Writes `size` bytes on `socket` and reads as many back, per iteration; then ends the stream.
void PingPongs(benchmark::State& state, int socket, size_t size) {
  std::string payload(size, 'p');
  std::string answer(size, '\0');
  const int64_t switches = ContextSwitches();
  for (auto _ : state) {
    if (!WriteFully(socket, payload.data(), size) || !ReadFully(socket, answer.data(), size)) {
      state.SkipWithError("no answer");
      break;
    }
  }
  EndRoundTrips(state, switches, socket);
}

void BM_PlainSocketPingPong(benchmark::State& state) {
  int ends[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
  const size_t size = static_cast<size_t>(state.range(0)) + 4;  // with a length word
  std::thread echo([&] {
    std::string buffer(size, '\0');
    while (ReadFully(ends[1], buffer.data(), size) && WriteFully(ends[1], buffer.data(), size)) {
    }
  });
  PingPongs(state, ends[0], size);
  echo.join();
  close(ends[1]);
}

BENCHMARK(BM_ChannelRoundTrip)->ArgsProduct({{16, 64 * 1024}, {0, 1}})->UseRealTime();
BENCHMARK(BM_PlainSocketPingPong)->Arg(16)->Arg(64 * 1024)->UseRealTime();

constexpr char kChannelEchoSwitch[] = "--channel-echo-child=";
constexpr char kPlainEchoSwitch[] = "--plain-echo-child=";

// The child's end of a channel: a page-like thread reads it and echoes until the parent closes.
int RunChannelEchoChild(int socket) {
  runtime_base::HostThreads threads;
  if (!threads.Start()) return 1;
  base::LoopThread page_thread("PageMain");
  if (!page_thread.LaunchWith(base::LoopThreadOptions(base::TaskLoop::kTypeUi, 0))) return 1;
  base::SignalEvent closed(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
  Echo echo(&closed);
  auto end = runtime_base::Channel::Create(socket, &echo, page_thread.Runner(), "main", nullptr,
                                           runtime_base::Channel::ReadingThread::kListener);
  echo.set_channel(end.get());
  end->Start();
  closed.WaitForever();
  page_thread.Runner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](runtime_base::Channel* channel) { channel->Close(); }, end.get()));
  page_thread.Shutdown();
  return 0;
}

// The plain peer's child: echoes messages of `size` bytes until the stream ends.
int RunPlainEchoChild(int socket, size_t size) {
  std::string buffer(size, '\0');
  while (ReadFully(socket, buffer.data(), size) && WriteFully(socket, buffer.data(), size)) {
  }
  return 0;
}

// Starts this program again with `switch_text`, handing it `socket` (left open across the
// start); the child's process id, or 0.
pid_t StartChild(const std::string& switch_text) {
  const std::string self = SelfExecutablePath();
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(switch_text.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0) return 0;
  return child;
}

// A socket pair whose second end the child inherits.
bool MakePair(int ends[2]) {
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return false;
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  return true;
}

// Starts a child with `switch_text` followed by its end of a new socket pair and `size`, the
// length of the messages it answers; our end, or -1 (the state then says why).
int StartSizedEchoChild(benchmark::State& state, const char* switch_text, size_t size,
                        pid_t* child) {
  int ends[2];
  if (!MakePair(ends)) {
    state.SkipWithError("socketpair");
    return -1;
  }
  *child = StartChild(switch_text + std::to_string(ends[1]) + "," + std::to_string(size));
  close(ends[1]);
  if (*child == 0) {
    close(ends[0]);
    state.SkipWithError("the child did not start");
    return -1;
  }
  return ends[0];
}

void BM_ChannelProcessRoundTrip(benchmark::State& state) {
  runtime_base::HostThreads threads;
  if (!threads.Start()) {
    state.SkipWithError("host threads");
    return;
  }
  int ends[2];
  if (!MakePair(ends)) {
    state.SkipWithError("socketpair");
    return;
  }
  const pid_t child = StartChild(kChannelEchoSwitch + std::to_string(ends[1]));
  close(ends[1]);
  if (child == 0) {
    close(ends[0]);
    state.SkipWithError("the child did not start");
    return;
  }
  Quiet quiet;
  auto service = runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService);
  auto main_end = runtime_base::Channel::Create(ends[0], &quiet, service, "page");
  main_end->Start();
  RoundTrips(state, main_end.get());
  main_end->Close();
  int status = 0;
  waitpid(child, &status, 0);
}

void BM_PlainSocketProcessPingPong(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0)) + 4;  // with a length word
  pid_t child = 0;
  const int socket = StartSizedEchoChild(state, kPlainEchoSwitch, size, &child);
  if (socket < 0) return;
  PingPongs(state, socket, size);
  int status = 0;
  waitpid(child, &status, 0);
}

BENCHMARK(BM_ChannelProcessRoundTrip)->Arg(16)->Arg(64 * 1024)->Arg(1024 * 1024)->UseRealTime();
BENCHMARK(BM_PlainSocketProcessPingPong)->Arg(16)->Arg(64 * 1024)->Arg(1024 * 1024)->UseRealTime();

constexpr char kSameWaitsSwitch[] = "--same-waits-child=";

// Over the non-blocking `socket`, writes the `size` bytes of `out` (when given; at once, as a
// channel's sender does) and reads `size` bytes into `in`, waiting for what the socket allows in
// poll (ppoll for the `child`) beside the `others` eventfds; false when the peer went or an
// eventfd was raised.
bool ExchangeWaiting(int socket, const char* out, char* in, size_t size, const int* others,
                     int other_count, bool child) {
  size_t written = out != nullptr ? 0 : size;
  size_t read_so_far = 0;
  while (written < size) {
    const ssize_t put = send(socket, out + written, size - written, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (put < 0 && errno != EAGAIN) return false;
    if (put <= 0) break;
    written += static_cast<size_t>(put);
  }
  while (read_so_far < size || written < size) {
    pollfd ready[3] = {{socket, static_cast<short>(POLLIN | (written < size ? POLLOUT : 0)), 0},
                       {other_count > 0 ? others[0] : -1, POLLIN, 0},
                       {other_count > 1 ? others[1] : -1, POLLIN, 0}};
    const int polled = child ? ppoll(ready, 3, nullptr, nullptr) : poll(ready, 3, -1);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0 || ready[1].revents != 0 || ready[2].revents != 0) return false;
    if ((ready[0].revents & POLLOUT) != 0) {
      const ssize_t put =
          send(socket, out + written, size - written, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (put < 0 && errno != EAGAIN) return false;
      if (put > 0) written += static_cast<size_t>(put);
    }
    if ((ready[0].revents & ~POLLOUT) != 0) {
      const ssize_t got = recv(socket, in + read_so_far, size - read_so_far, MSG_DONTWAIT);
      if (got == 0 || (got < 0 && errno != EAGAIN)) return false;
      if (got > 0) read_so_far += static_cast<size_t>(got);
    }
  }
  return true;
}

// The same-waits peer's child: answers messages of `size` bytes until the stream ends.
int RunSameWaitsChild(int socket, size_t size) {
  fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
  const int window_messages = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  std::string buffer(size, '\0');
  while (ExchangeWaiting(socket, nullptr, buffer.data(), size, &window_messages, 1, true)) {
    // The answer: written at once, waiting only when the socket is full.
    size_t written = 0;
    while (written < size) {
      const ssize_t put =
          send(socket, buffer.data() + written, size - written, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (put < 0 && errno != EAGAIN) return 0;
      if (put > 0) {
        written += static_cast<size_t>(put);
        continue;
      }
      pollfd room = {socket, POLLOUT, 0};
      ppoll(&room, 1, nullptr, nullptr);
    }
  }
  return 0;
}

void BM_SameWaitsProcessRoundTrip(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0)) + 4;  // with a length word
  pid_t child = 0;
  const int socket = StartSizedEchoChild(state, kSameWaitsSwitch, size, &child);
  if (socket < 0) return;
  fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
  // The I/O thread: its epoll set holds the socket (never ready while it is watched here: the
  // asker takes it out before each request and puts it back once the answer is read) and a stop
  // signal.
  const int epoll = epoll_create1(EPOLL_CLOEXEC);
  const int stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event watch{};
  watch.events = EPOLLIN;
  watch.data.fd = socket;
  epoll_ctl(epoll, EPOLL_CTL_ADD, socket, &watch);
  epoll_event stop_watch{};
  stop_watch.events = EPOLLIN;
  stop_watch.data.fd = stop;
  epoll_ctl(epoll, EPOLL_CTL_ADD, stop, &stop_watch);
  std::thread io([&] {
    for (;;) {
      epoll_event ready[4];
      const int count = epoll_wait(epoll, ready, 4, -1);
      for (int i = 0; i < count; ++i) {
        if (ready[i].data.fd == stop) return;
      }
    }
  });
  const int waits[2] = {eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK),   // the close signal
                        eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};  // the asker's own wake-up
  std::string payload(size, 'p');
  std::string answer(size, '\0');
  const int64_t switches = ContextSwitches();
  for (auto _ : state) {
    epoll_event aside{};
    aside.data.fd = socket;
    epoll_ctl(epoll, EPOLL_CTL_MOD, socket, &aside);
    const bool answered =
        ExchangeWaiting(socket, payload.data(), answer.data(), size, waits, 2, false);
    epoll_ctl(epoll, EPOLL_CTL_MOD, socket, &watch);
    if (!answered) {
      state.SkipWithError("no answer");
      break;
    }
  }
  EndRoundTrips(state, switches, socket);
  int status = 0;
  waitpid(child, &status, 0);
  const uint64_t one = 1;
  ssize_t ignored = write(stop, &one, sizeof(one));
  (void)ignored;
  io.join();
  close(epoll);
  close(stop);
  close(waits[0]);
  close(waits[1]);
}

BENCHMARK(BM_SameWaitsProcessRoundTrip)->Arg(16)->Arg(64 * 1024)->Arg(1024 * 1024)->UseRealTime();

// JSON over pipes: each request is one line of JSON text ({"id":…,"method":"echo","payload":…})
// written on one pipe, parsed by the answering side, which writes its answer ({"id":…,
// "result":…}) as one line on the other pipe, parsed by the asking side. Lines are read with as
// few reads as the pipe allows (a buffer that keeps what came after a line).
class LineReader {
 public:
  explicit LineReader(int pipe) : pipe_(pipe), buffer_(new char[kCapacity]) {}
  // The next line without its end, valid until the next call; false when the pipe ended or a
  // line is longer than the buffer.
  bool Next(std::string_view* line) {
    for (;;) {
      const char* begin = buffer_.get() + start_;
      const char* end =
          static_cast<const char*>(memchr(begin + (scanned_ - start_), '\n', size_ - scanned_));
      if (end != nullptr) {
        *line = std::string_view(begin, static_cast<size_t>(end - begin));
        start_ = scanned_ = static_cast<size_t>(end - buffer_.get()) + 1;
        return true;
      }
      // What is left of the last read moves to the front.
      memmove(buffer_.get(), begin, size_ - start_);
      size_ -= start_;
      scanned_ = size_;
      start_ = 0;
      if (size_ == kCapacity) return false;
      const ssize_t got = read(pipe_, buffer_.get() + size_, kCapacity - size_);
      if (got <= 0) return false;
      size_ += static_cast<size_t>(got);
    }
  }

 private:
  static constexpr size_t kCapacity = 256 * 1024;
  const int pipe_;
  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
  size_t start_ = 0;
  size_t scanned_ = 0;
};

// Writes one JSON object with "id" and `key` (a string) as a line.
bool WriteJsonLine(int pipe, rapidjson::StringBuffer* text, int64_t id, const char* key,
                   const char* method, std::string_view value) {
  text->Clear();
  rapidjson::Writer<rapidjson::StringBuffer> writer(*text);
  writer.StartObject();
  writer.Key("id");
  writer.Int64(id);
  if (method != nullptr) {
    writer.Key("method");
    writer.String(method);
  }
  writer.Key(key);
  writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  writer.EndObject();
  text->Put('\n');
  return WriteFully(pipe, text->GetString(), text->GetSize());
}

// Answers every request line on `in` with its payload on `out` until `in` ends.
void JsonEcho(int in, int out) {
  LineReader lines(in);
  rapidjson::StringBuffer text;
  std::string_view line;
  while (lines.Next(&line)) {
    rapidjson::Document request;
    request.Parse(line.data(), line.size());
    if (request.HasParseError() || !request.IsObject() || !request.HasMember("payload") ||
        !request["payload"].IsString() || !request.HasMember("id")) {
      return;
    }
    const rapidjson::Value& payload = request["payload"];
    if (!WriteJsonLine(out, &text, request["id"].GetInt64(), "result", nullptr,
                       std::string_view(payload.GetString(), payload.GetStringLength()))) {
      return;
    }
  }
}

// Sends requests of state.range(0) payload bytes on `out` and reads their answers from `in`.
void JsonRoundTrips(benchmark::State& state, int out, int in) {
  const std::string payload(static_cast<size_t>(state.range(0)), 'p');
  LineReader lines(in);
  rapidjson::StringBuffer text;
  std::string answer;
  int64_t id = 0;
  const int64_t switches = ContextSwitches();
  for (auto _ : state) {
    std::string_view line;
    if (!WriteJsonLine(out, &text, ++id, "payload", "echo", payload) || !lines.Next(&line)) {
      state.SkipWithError("no answer");
      break;
    }
    rapidjson::Document reply;
    reply.Parse(line.data(), line.size());
    if (reply.HasParseError() || !reply.IsObject() || !reply.HasMember("result") ||
        !reply["result"].IsString() || reply["id"].GetInt64() != id) {
      state.SkipWithError("a bad answer");
      break;
    }
    answer.assign(reply["result"].GetString(), reply["result"].GetStringLength());
    if (answer.size() != payload.size()) {
      state.SkipWithError("a short answer");
      break;
    }
  }
  CountSwitches(state, switches);
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

// Two pipes: requests[1] -> requests[0], answers[1] -> answers[0].
bool MakePipes(int requests[2], int answers[2], int flags) {
  if (pipe2(requests, flags) != 0) return false;
  if (pipe2(answers, flags) == 0) return true;
  close(requests[0]);
  close(requests[1]);
  return false;
}

void BM_JsonPipeRoundTrip(benchmark::State& state) {
  int requests[2];
  int answers[2];
  if (!MakePipes(requests, answers, O_CLOEXEC)) {
    state.SkipWithError("pipes");
    return;
  }
  std::thread echo([&] { JsonEcho(requests[0], answers[1]); });
  JsonRoundTrips(state, requests[1], answers[0]);
  close(requests[1]);
  echo.join();
  close(requests[0]);
  close(answers[0]);
  close(answers[1]);
}

constexpr char kJsonEchoSwitch[] = "--json-echo-child=";

void BM_JsonPipeProcessRoundTrip(benchmark::State& state) {
  int requests[2];
  int answers[2];
  // The child inherits the pipes' ends that it reads and writes.
  if (!MakePipes(requests, answers, 0)) {
    state.SkipWithError("pipes");
    return;
  }
  fcntl(requests[1], F_SETFD, FD_CLOEXEC);
  fcntl(answers[0], F_SETFD, FD_CLOEXEC);
  const pid_t child =
      StartChild(kJsonEchoSwitch + std::to_string(requests[0]) + "," + std::to_string(answers[1]));
  close(requests[0]);
  close(answers[1]);
  if (child == 0) {
    close(requests[1]);
    close(answers[0]);
    state.SkipWithError("the child did not start");
    return;
  }
  JsonRoundTrips(state, requests[1], answers[0]);
  close(requests[1]);
  int status = 0;
  waitpid(child, &status, 0);
  close(answers[0]);
}

BENCHMARK(BM_JsonPipeRoundTrip)->Arg(16)->Arg(64 * 1024)->UseRealTime();
BENCHMARK(BM_JsonPipeProcessRoundTrip)->Arg(16)->Arg(64 * 1024)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strncmp(argv[1], kChannelEchoSwitch, strlen(kChannelEchoSwitch)) == 0) {
    return RunChannelEchoChild(atoi(argv[1] + strlen(kChannelEchoSwitch)));
  }
  if (argc == 2 && strncmp(argv[1], kPlainEchoSwitch, strlen(kPlainEchoSwitch)) == 0) {
    int socket = -1;
    size_t size = 0;
    if (sscanf(argv[1] + strlen(kPlainEchoSwitch), "%d,%zu", &socket, &size) != 2) return 2;
    return RunPlainEchoChild(socket, size);
  }
  if (argc == 2 && strncmp(argv[1], kSameWaitsSwitch, strlen(kSameWaitsSwitch)) == 0) {
    int socket = -1;
    size_t size = 0;
    if (sscanf(argv[1] + strlen(kSameWaitsSwitch), "%d,%zu", &socket, &size) != 2) return 2;
    return RunSameWaitsChild(socket, size);
  }
  if (argc == 2 && strncmp(argv[1], kJsonEchoSwitch, strlen(kJsonEchoSwitch)) == 0) {
    int in = -1;
    int out = -1;
    if (sscanf(argv[1] + strlen(kJsonEchoSwitch), "%d,%d", &in, &out) != 2) return 2;
    JsonEcho(in, out);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
