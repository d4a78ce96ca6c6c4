/*
 * Joins a page process's thread object and a main side within one test process by a socket pair.
 * What the page side sends arrives on the service thread, where OnChannelMessage consumes the
 * test's own plumbing, answers requests, and then records the message, answered or not, in a list
 * under a lock. The test's thread reads that list after a blocking flush, which follows the
 * earlier messages through the same channel. SetUp and TearDown keep the order in which the
 * threads, the two ends and the listener depend on each other.
 */
#include "app/host/test/page_side_fixture.h"

#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/ipc/control_messages.h"
#include "runtime_base/ipc/message_framer.h"
#include "runtime_base/loader/cross_origin_fetch.h"
#include "runtime_base/page/page_messages.h"

namespace app {

namespace {

// The test's own request that waits: answered once everything before it was recorded.
constexpr uint32_t kFlushType = runtime_base::MakeMessageType(0x7e, 1);

// The flush reply carries nothing to read; that it arrived is the whole answer, so any reply
// counts as success.
class IgnoreReply final : public runtime_base::ReplyReader {
 public:
  bool ReadReply(const runtime_base::HostMessage&) override { return true; }
};

using runtime_base::WriteField;

}  // namespace

void TestMainSide::OnChannelMessage(std::unique_ptr<runtime_base::HostMessage> message) {
  if (message->type() == runtime_base::kHelloMessageType) return;
  if (message->type() == kFlushType) {
    channel_->Send(runtime_base::MakeReply(*message));
    return;
  }
  // Acknowledgements of body pieces only drive the sender, so they stay out of the recorded list
  // and tests that compare types do not see them.
  if (message->type() == runtime_base::BodyChunkTakenMessage::kType) {
    runtime_base::BodyChunkTakenMessage::Params fields;
    if (runtime_base::BodyChunkTakenMessage::Read(*message, &fields)) {
      (void)bodies_.OnTaken(message->routing_id(), std::get<0>(fields));
    }
    return;
  }
  if (message->type() == runtime_base::FetchResourceMessage::kType ||
      message->type() == runtime_base::FetchFrameDocumentMessage::kType) {
    AnswerFetch(*message);
  }
  // The reply leaves before the message is recorded, so a request whose sender has already resumed
  // may not be in the list yet. Reading through SentTypes or TakeSent closes that gap, because
  // their flush is handled after this call has ended.
  if (message->is_sync()) Answer(*message);
  std::lock_guard<std::mutex> hold(lock_);
  messages_.push_back(std::move(message));
}

void TestMainSide::Answer(const runtime_base::HostMessage& request) {
  std::unique_ptr<runtime_base::HostMessage> reply = runtime_base::MakeReply(request);
  switch (request.type()) {
    case DefaultPrintSettingsMessage::kType:
      WriteField(reply.get(), default_settings);
      break;
    case DevicePrintSettingsMessage::kType:
      WriteField(reply.get(), device_settings);
      break;
    case UserPrintSettingsMessage::kType:
      WriteField(reply.get(), user_settings);
      break;
    case DocumentPrintSettingsMessage::kType:
      WriteField(reply.get(), document_settings);
      WriteField(reply.get(), document_cancelled);
      break;
    case runtime_base::CreateChildFrameMessage::kType:
      runtime_base::CreateChildFrameMessage::WriteReply(reply.get(), next_child_frame++);
      break;
    default:
      // The sender of a waiting request is blocked until a reply comes, so a type without a case
      // gets an error reply rather than silence.
      reply = runtime_base::MakeErrorReply(request);
      break;
  }
  channel_->Send(std::move(reply));
}

void TestMainSide::AnswerFetch(const runtime_base::HostMessage& request) {
  // A frame's document and a resource are both answered from the table (as the page's own).
  uint32_t id = 0;
  std::string url;
  if (runtime_base::FetchResourceMessage::Params fields;
      request.type() == runtime_base::FetchResourceMessage::kType &&
      runtime_base::FetchResourceMessage::Read(request, &fields)) {
    id = std::get<0>(fields);
    url = std::get<1>(fields);
  } else if (runtime_base::FetchFrameDocumentMessage::Params fields;
             runtime_base::FetchFrameDocumentMessage::Read(request, &fields)) {
    id = std::get<0>(fields);
    url = std::get<1>(fields);
  } else {
    // An unreadable request gets no answer and does not raise the count, but OnChannelMessage
    // still records it.
    return;
  }
  auto found = resources.find(url);
  const bool loaded = found != resources.end();
  // An unknown URL is answered as well, with `loaded` false, no bytes and size 0.
  std::string bytes = loaded ? found->second : std::string();
  const uint64_t body = ++last_body_id_;
  ++answers_;
  // The answer goes out before Start, as it announces the body id that Start sends under. It also
  // takes the size while `bytes` is still whole, since Start receives the string by move.
  channel_->Send(std::make_unique<runtime_base::ResourceFetchedMessage>(
      request.routing_id(), id, loaded,
      static_cast<int32_t>(runtime_base::FetchResponseType::kBasic), body, uint64_t{bytes.size()},
      0, std::string(), std::string(), std::string(), std::vector<std::string>()));
  (void)bodies_.Start(request.routing_id(), body, std::move(bytes));
}

std::vector<std::unique_ptr<runtime_base::HostMessage>> TestMainSide::TakeMessages() {
  std::lock_guard<std::mutex> hold(lock_);
  // Moving into the returned vector leaves the member empty, so the next call gives only messages
  // recorded after this one.
  return std::move(messages_);
}

std::vector<uint32_t> TestMainSide::Types() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<uint32_t> types;
  for (const auto& message : messages_) types.push_back(message->type());
  return types;
}

void PageSideTest::SetUp() {
  ASSERT_TRUE(threads_.Start());
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  thread_ = std::make_unique<runtime_base::PageProcessThread>(
      sockets[0], std::make_unique<runtime_base::MessageFramer>(), 1, base::BindOnce([](int) {}));
  main_channel_ = runtime_base::Channel::Create(
      sockets[1], &main_side_, runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService),
      "test main side");
  // Must come before Start: from then on a message can reach the listener on the service thread,
  // and answering it uses this pointer.
  main_side_.set_channel(main_channel_.get());
  ASSERT_TRUE(main_channel_->Start());
  ASSERT_TRUE(thread_->Start());
}

void PageSideTest::TearDown() {
  RunUntilIdle();
  thread_.reset();
  // The main side's channel is closed on its listener's thread, the service thread, as the
  // channel asks: a message still on its way there is then dropped instead of reaching a main
  // side that may be gone.
  std::promise<void> closed;
  // The task holds its own reference to the channel, while `closed` is captured by address; the
  // wait below keeps that promise alive until the task has used it.
  base::RefPtr<runtime_base::Channel> channel = std::move(main_channel_);
  ASSERT_TRUE(runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService)
                  ->PostTask(KILN_FROM_HERE, base::BindOnce([channel, &closed] {
                               channel->Close();
                               closed.set_value();
                             })));
  closed.get_future().wait();
}

void PageSideTest::Flush() {
  ASSERT_TRUE(thread_->Send(std::make_unique<runtime_base::SyncHostMessage>(
      runtime_base::kControlRoutingId, kFlushType, std::make_unique<IgnoreReply>())));
}

std::vector<uint32_t> PageSideTest::SentTypes() {
  Flush();
  return main_side_.Types();
}

std::vector<std::unique_ptr<runtime_base::HostMessage>> PageSideTest::TakeSent() {
  Flush();
  return main_side_.TakeMessages();
}

void PageSideTest::RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

// Each round compares the answer count from before the flush with the one after it. If it went
// from 0 to 2, say for an answer and one body piece, another round runs, because handling them may
// make the page side send more. A round that leaves the count unchanged ends the loop.
void PageSideTest::RunUntilAnswered() {
  for (;;) {
    RunUntilIdle();
    const size_t before = main_side_.answers();
    // The main side handled everything sent so far; what it answered comes before the flush's
    // reply and is delivered by the next run.
    Flush();
    RunUntilIdle();
    if (main_side_.answers() == before) return;
  }
}

PrintSettings ValidTestSettings() {
  PrintSettings settings;
  // At 72 units per inch, 612 by 792 is 8.5 by 11 inches. The content size is the page less a 36
  // unit margin on both sides: 612 - 72 = 540 and 792 - 72 = 720. Change these together.
  settings.page_size = {612, 792};
  settings.content_size = {540, 720};
  settings.printable_area = {0, 0, 612, 792};
  settings.top_margin = 36;
  settings.left_margin = 36;
  settings.resolution = 72;
  settings.cookie = 7;
  return settings;
}

int CountPdfPages(std::string_view pdf) {
  int pages = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string_view::npos;
       at = pdf.find("/Type /Page", at + 1)) {
    // The searched text is 11 characters long, so at + 11 is the character after it. An 's' there
    // means a "/Type /Pages" tree node, which is not a page; a match at the very end of the text
    // counts. The search sees only uncompressed text with exactly one space between the names.
    if (at + 11 >= pdf.size() || pdf[at + 11] != 's') ++pages;
  }
  return pages;
}

}  // namespace app
