// Host messages between a main process and a real page process (this test program started again
// as the page): routed and control messages, requests that wait with and without running the
// loop, a shared-memory region, a flood of messages for a frame the page does not own (logged
// once, with a count), a request whose peer dies while it waits, and a page that floods its
// channel from a worker thread while its main thread waits for a reply.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/check/test/child_process_tests.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/tasks/task_loop.h"
#include "base/values/message_reader.h"
#include "runtime_base/ipc/channel.h"
#include "runtime_base/ipc/frame_message_observer.h"
#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/process/child_process_host.h"
#include "runtime_base/process/process_types.h"
#include "runtime_base/process/test/page_child.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {
namespace {

constexpr char kMessagesChildVariable[] = "KILN_HOST_MESSAGES_PAGE";
constexpr char kFloodChildVariable[] = "KILN_HOST_MESSAGES_FLOOD_PAGE";
constexpr int32_t kOwnFrame = 5;
constexpr int32_t kForeignFrame = 9;
constexpr uint32_t kBegin = MakeMessageType(0x52, 1);
constexpr uint32_t kFrameNote = MakeMessageType(0x52, 2);
constexpr uint32_t kAskNumber = MakeMessageType(0x52, 3);
constexpr uint32_t kAskWithPing = MakeMessageType(0x52, 4);
constexpr uint32_t kPing = MakeMessageType(0x52, 5);
constexpr uint32_t kRegion = MakeMessageType(0x52, 6);
constexpr uint32_t kReport = MakeMessageType(0x52, 7);
constexpr uint32_t kDie = MakeMessageType(0x52, 8);
constexpr uint32_t kBeginFlood = MakeMessageType(0x52, 9);
constexpr uint32_t kFloodNote = MakeMessageType(0x52, 10);
constexpr uint32_t kHeld = MakeMessageType(0x52, 11);
// The flooding page's exit status once its wait ended without an answer and its worker's sends
// were refused: it saw its channel close.
constexpr int kSawTheChannelClose = 42;
constexpr char kSharedText[] = "bytes in a shared region";
constexpr int kForeignNotes = 20000;

class Int32Reader final : public ReplyReader {
 public:
  explicit Int32Reader(int32_t* out) : out_(out) {}
  bool ReadReply(const HostMessage& reply) override {
    base::MessageReader reader(reply);
    return reader.NextInt32(out_);
  }

 private:
  int32_t* out_;
};

std::unique_ptr<SyncHostMessage> Ask(int32_t routing_id, uint32_t type, int32_t* out) {
  return std::make_unique<SyncHostMessage>(routing_id, type, std::make_unique<Int32Reader>(out));
}

// --- The page side. ---

class PageFrame final : public FrameMessageObserver {
 public:
  PageFrame() : FrameMessageObserver(kOwnFrame) {}
  bool OnMessageReceived(const HostMessage&) override { return false; }
};

class PageScript final : public HostMessageObserver {
 public:
  bool OnControlMessageReceived(const HostMessage& message) override {
    if (message.type() == kPing) {
      pings_ += 1;
      return true;
    }
    if (message.type() == kDie) _exit(0);
    if (message.type() != kBegin) return false;
    PageProcessThread* thread = PageProcessThread::Get();
    auto note = std::make_unique<HostMessage>(kOwnFrame, kFrameNote);
    note->WriteInt32(1);
    frame_->Send(std::move(note));
    // A flood for a frame the page does not own: each refused, the whole logged in two lines.
    for (int i = 0; i < kForeignNotes; ++i) {
      auto foreign = std::make_unique<HostMessage>(kForeignFrame, kFrameNote);
      foreign->WriteInt32(2);
      thread->Send(std::move(foreign));
    }

    std::vector<int32_t> report;
    int32_t control = 7, routed = 7, refused = 7;
    report.push_back(thread->Send(Ask(kControlRoutingId, kAskNumber, &control)));
    report.push_back(control);
    report.push_back(frame_->Send(Ask(kOwnFrame, kAskNumber, &routed)));
    report.push_back(routed);
    report.push_back(thread->Send(Ask(kForeignFrame, kAskNumber, &refused)));
    report.push_back(refused);

    int32_t ignored = 0;
    std::unique_ptr<SyncHostMessage> pumped = Ask(kControlRoutingId, kAskWithPing, &ignored);
    pumped->set_flags(pumped->flags() | kPumpWhileWaitingFlag);
    const int before_pumped = pings_;
    report.push_back(thread->Send(std::move(pumped)));
    report.push_back(pings_ - before_pumped);
    const int before_plain = pings_;
    report.push_back(thread->Send(Ask(kControlRoutingId, kAskWithPing, &ignored)));
    report.push_back(pings_ - before_plain);

    SharedMemoryRegion region = thread->AllocateSharedMemory(4096);
    void* bytes = region.Map(/*writable=*/true);
    if (bytes != nullptr) memcpy(bytes, kSharedText, sizeof(kSharedText));
    SharedMemoryRegion::Unmap(bytes, region.size());
    auto shared = std::make_unique<HostMessage>(kControlRoutingId, kRegion);
    FieldCodec<SharedMemoryRegion>::Write(shared.get(), region);
    thread->Send(std::move(shared));

    auto summary = std::make_unique<HostMessage>(kControlRoutingId, kReport);
    FieldCodec<std::vector<int32_t>>::Write(summary.get(), report);
    thread->Send(std::move(summary));
    return true;
  }

  void set_frame(PageFrame* frame) { frame_ = frame; }

 private:
  PageFrame* frame_ = nullptr;
  int pings_ = 0;
};

class PageClient final : public PageProcessClientInterface {
 public:
  void OnProcessStarted(PageProcessThread* thread) override {
    frame_ = std::make_unique<PageFrame>();
    script_.set_frame(frame_.get());
    thread->AddObserver(&script_);
  }

 private:
  std::unique_ptr<PageFrame> frame_;
  PageScript script_;
};

// A page whose worker thread sends 256 KiB messages as fast as it can while its main thread
// waits for the answer to a request the main process holds.
class FloodingPageScript final : public HostMessageObserver {
 public:
  bool OnControlMessageReceived(const HostMessage& message) override {
    if (message.type() != kBeginFlood) return false;
    PageProcessThread* thread = PageProcessThread::Get();
    std::atomic<bool> refused{false};
    std::thread worker([thread, &refused] {
      const std::string chunk(256 * 1024, 'w');
      for (;;) {
        auto note = std::make_unique<HostMessage>(kOwnFrame, kFloodNote);
        note->WriteString8(chunk);
        if (!thread->Send(std::move(note))) break;
      }
      refused = true;
    });
    int32_t value = 7;
    const bool answered = thread->Send(Ask(kControlRoutingId, kHeld, &value));
    worker.join();
    _exit(!answered && value == 7 && refused ? kSawTheChannelClose : 1);
  }
};

class FloodingPageClient final : public PageProcessClientInterface {
 public:
  void OnProcessStarted(PageProcessThread* thread) override { thread->AddObserver(&script_); }

 private:
  FloodingPageScript script_;
};

KILN_CHILD_PROCESS_TEST(HostMessagesFloodPage, RunsAsThePage) {
  if (getenv(kFloodChildVariable) == nullptr) GTEST_SKIP() << "runs as a child of HostMessagesTest";
  RunAsPageChild<FloodingPageClient>();
}

KILN_CHILD_PROCESS_TEST(HostMessagesPage, RunsAsThePage) {
  if (getenv(kMessagesChildVariable) == nullptr)
    GTEST_SKIP() << "runs as a child of HostMessagesTest";
  RunAsPageChild<PageClient>();
}

// --- The main side. ---

class MessagesMainClient final : public ChildTestMainClient {
 public:
  MessagesMainClient() : ChildTestMainClient("HostMessagesPage.RunsAsThePage") {}
};

std::vector<std::string>* g_errors = nullptr;

bool CaptureErrors(int32_t severity, const char*, int32_t, size_t start, const std::string& text) {
  if (severity == base::kLogError && g_errors != nullptr) g_errors->push_back(text.substr(start));
  return true;
}

class MainSide final : public ChildProcessHost::Observer {
 public:
  explicit MainSide(base::LoopRun* run) : run_(run) {}

  void OnChildJoined(ChildProcessHost* host) override {
    host->Send(std::make_unique<HostMessage>(kControlRoutingId, kBegin));
  }
  void OnChildMessage(ChildProcessHost* host, const HostMessage& message) override {
    base::MessageReader reader(message);
    switch (message.type()) {
      case kFrameNote:
        note_routes.push_back(message.routing_id());
        break;
      case kAskNumber:
        host->Send(MakeInt32Reply(message, message.routing_id() == kOwnFrame ? 43 : 42));
        break;
      case kAskWithPing:
        host->Send(std::make_unique<HostMessage>(kControlRoutingId, kPing));
        host->Send(MakeInt32Reply(message, 0));
        break;
      case kRegion: {
        SharedMemoryRegion region;
        if (FieldCodec<SharedMemoryRegion>::Read(&reader, message, &region)) {
          void* bytes = region.Map(/*writable=*/false);
          region_text = bytes == nullptr ? "" : static_cast<const char*>(bytes);
          SharedMemoryRegion::Unmap(bytes, region.size());
        }
        break;
      }
      case kReport: {
        FieldCodec<std::vector<int32_t>>::Read(&reader, message, &report);
        // The page ends while this request waits: it returns with the value as prepared.
        dying_value = 7;
        dying_sent = host->Send(Ask(kControlRoutingId, kDie, &dying_value));
        break;
      }
    }
  }
  void OnChildExited(ChildProcessHost*, int code) override {
    exit_code = code;
    run_->Quit();
  }

  std::vector<int32_t> note_routes;
  std::vector<int32_t> report;
  std::string region_text;
  bool dying_sent = true;
  int32_t dying_value = 0;
  int exit_code = -1;

 private:
  base::LoopRun* run_;
};

TEST(HostMessagesTest, TravelBetweenTheMainProcessAndARealPageProcess) {
  setenv(kMessagesChildVariable, "1", 1);
  MessagesMainClient client;
  SetMainProcessClient(&client);
  std::vector<std::string> errors;
  g_errors = &errors;
  base::InstallLogHandler(&CaptureErrors);
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    base::LoopRun run;
    MainSide main_side(&run);
    ChildProcessHost page(kPageProcessType, &main_side);
    page.GrantFrame(kOwnFrame);
    ASSERT_TRUE(page.Launch());
    run.Run();

    EXPECT_EQ(main_side.note_routes, std::vector<int32_t>{kOwnFrame});
    const std::vector<int32_t> expected = {
        1, 42,  // a control request that waits
        1, 43,  // a routed one
        0, 7,   // one for a frame the page does not own: refused, the value as prepared
        1, 1,   // waiting with the loop: the ping sent before the reply was handled
        1, 0,   // waiting without it: not yet
    };
    EXPECT_EQ(main_side.report, expected);
    EXPECT_EQ(main_side.region_text, kSharedText);
    EXPECT_FALSE(main_side.dying_sent);
    EXPECT_EQ(main_side.dying_value, 7);
    EXPECT_EQ(main_side.exit_code, 0);
  }
  base::InstallLogHandler(nullptr);
  g_errors = nullptr;
  SetMainProcessClient(nullptr);
  unsetenv(kMessagesChildVariable);
  // The first refusal in full, then one line with the count of the rest: the notes and the
  // request for the foreign frame.
  int refusals = 0;
  int counts = 0;
  for (const std::string& line : errors) {
    if (line.find("for frame 9, which it does not own; refused") != std::string::npos) ++refusals;
    if (line.find(": " + std::to_string(kForeignNotes) +
                  " more messages were refused after the first") != std::string::npos) {
      ++counts;
    }
  }
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(counts, 1);
}

// The resident memory of this process, in bytes (0 when it cannot be read).
int64_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

// The main side of the flooding page: it holds the page's request unanswered and, once it has
// it, keeps its thread (the listener's) from delivering anything until the page has ended, so
// that everything the page sends meanwhile has to wait.
class FloodMainSide final : public ChildProcessHost::Observer {
 public:
  explicit FloodMainSide(base::LoopRun* run) : run_(run) {}

  void OnChildJoined(ChildProcessHost* host) override {
    host->Send(std::make_unique<HostMessage>(kControlRoutingId, kBeginFlood));
  }
  void OnChildMessage(ChildProcessHost* host, const HostMessage& message) override {
    if (message.type() == kFloodNote) ++notes;
    if (message.type() != kHeld) return;
    // Not answered. The page's end is waited for without reaping it: its host still sees it end.
    siginfo_t ended = {};
    waitid(P_PID, static_cast<id_t>(host->process_id()), &ended, WEXITED | WNOWAIT);
    resident_when_the_page_ended = ResidentBytes();
  }
  void OnChildExited(ChildProcessHost*, int code) override {
    exit_code = code;
    run_->Quit();
  }

  int64_t notes = 0;
  int64_t resident_when_the_page_ended = 0;
  int exit_code = -1;

 private:
  base::LoopRun* run_;
};

class FloodMainClient final : public ChildTestMainClient {
 public:
  FloodMainClient() : ChildTestMainClient("HostMessagesFloodPage.RunsAsThePage") {}
};

// A page floods its channel from a worker thread while its main thread waits for a reply the
// main process holds, and the main process delivers nothing meanwhile: the main process reads
// no more than the bound lets wait (its resident memory grows by about the bound, not by what
// the page sends), and the page, whose sends pile up past the bound, sees its channel close:
// its wait ends without an answer and its worker's sends are refused.
TEST(HostMessagesTest, APageFloodingFromAWorkerWhileItWaitsIsHeldAndSeesItsChannelClose) {
  setenv(kFloodChildVariable, "1", 1);
  FloodMainClient client;
  SetMainProcessClient(&client);
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    base::LoopRun run;
    FloodMainSide main_side(&run);
    ChildProcessHost page(kPageProcessType, &main_side);
    page.GrantFrame(kOwnFrame);
    const int64_t resident_before = ResidentBytes();
    ASSERT_GT(resident_before, 0);
    ASSERT_TRUE(page.Launch());
    run.Run();
    EXPECT_EQ(main_side.exit_code, kSawTheChannelClose);
    ASSERT_GT(main_side.resident_when_the_page_ended, 0);
    // Under the address checker freed memory stays resident in its quarantine, so there the
    // resident set tells nothing about what the channel held.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(main_side.resident_when_the_page_ended - resident_before,
              static_cast<int64_t>(Channel::kMaxWaitingBytes) + (32 << 20));
#endif
    // What waited was delivered once the thread ran again, none of it past the bound. How much
    // that is depends on how fast the main side read before the page's own queue overflowed.
    EXPECT_GT(main_side.notes, 0);
    EXPECT_LE(main_side.notes * (256 << 10),
              static_cast<int64_t>(Channel::kMaxWaitingBytes) + (256 << 10));
  }
  SetMainProcessClient(nullptr);
  unsetenv(kFloodChildVariable);
}

}  // namespace
}  // namespace runtime_base
