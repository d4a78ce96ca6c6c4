/*
 * Runs whole conversions in one process: a converter is started over a connection whose far end is
 * the real conversion handler, and the tests compare the completions it runs with the requests
 * made. Requests reach the handler at once, while its replies are posted to the task loop, so
 * nothing is answered until a test runs the loop. The fixture's helpers turn the completions into
 * plain vectors of counts and strings. The cases cover answer order, destruction with answers in
 * flight, conversions that cannot start and forged peer messages.
 */
#include "app/api/printing/page_converter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/process/utility_message_handlers.h"
#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/ui/recorded_document.h"

namespace app {
namespace {

// Builds a PDF with the given number of pages, one word on each. The bytes are taken only after
// Finish(), when the document is complete.
std::string RecordedPdf(int pages) {
  runtime_base::RecordedDocument document;
  EXPECT_TRUE(document.Initialize());
  for (int i = 0; i < pages; ++i) {
    document.StartPage(612, 792)->DrawText(72, 72, "page");
    document.FinishPage();
  }
  document.Finish();
  return document.data();
}

// The converter process's side in this process: the utility process's conversion handler, whose
// replies come back later, in order, as a child's would. Records what it was sent.
struct PeerLog {
  // Types of the start, page and stop requests, in the order they were sent; replies are not
  // recorded.
  std::vector<uint32_t> received;
  bool gone = false;
};

// Stands at both ends of the channel: the converter sends its requests through it, and the
// handler, given this object as its sender, sends its replies through the same Send(). The message
// type tells the two directions apart.
class InProcessConverter final : public ConverterConnection,
                                 public runtime_base::HostMessageSender {
 public:
  explicit InProcessConverter(PeerLog* log) : log_(log), handler_(this) {}
  // Replies still on their way find no client once the connection is gone.
  ~InProcessConverter() override { *client_ = nullptr; }
  // The client pointer sits in a shared cell that posted replies hold too, so replacing or
  // clearing it also affects replies already queued.
  void SetClient(Client* client) override { *client_ = client; }
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    if (message->is_reply()) return true;
    if (message->type() == StartConversionMessage::kType ||
        message->type() == ConvertPageMessage::kType ||
        message->type() == StopConversionMessage::kType) {
      log_->received.push_back(message->type());
      // The handler runs inside this call, and its replies come back into Send() before it
      // returns. Posting them below keeps the client from being called in the middle of its own
      // send.
      handler_.OnMessageReceived(*message);
      return true;
    }
    // A reply of the handler: delivered to the client later.
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(
            [](std::shared_ptr<Client*> client, std::unique_ptr<runtime_base::HostMessage> m) {
              if (*client != nullptr) (*client)->OnConverterMessage(*m);
            },
            client_, std::move(message)));
    return true;
  }
  // A message from the peer, as the test forges it.
  void Deliver(const runtime_base::HostMessage& message) {
    if (*client_ != nullptr) (*client_)->OnConverterMessage(message);
  }

 private:
  // First, so that it outlives the handler.
  std::shared_ptr<Client*> client_ = std::make_shared<Client*>(nullptr);
  PeerLog* log_;
  DocumentConversionHandler handler_;
};

class PageConverterTest : public ::testing::Test {
 protected:
  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  std::unique_ptr<PageConverter> Start(std::string document, PeerLog* log,
                                       std::vector<int32_t>* counts) {
    PageRenderSettings settings;
    // 612 points * 18 / 72 = 153 and 792 * 18 / 72 = 198, so the area matches the recorded pages
    // exactly.
    settings.area = {0, 0, 153, 198};  // letter at 18 dpi
    settings.resolution = 18;
    auto connection = std::make_unique<InProcessConverter>(log);
    // Taken before the connection is moved away; the pointer is not owned and is good only while
    // the conversion keeps its connection.
    connection_ = connection.get();
    return StartPageConverter(
        std::move(document), settings, std::move(connection),
        base::BindOnce(
            [](std::vector<int32_t>* counts, int32_t count) { counts->push_back(count); }, counts));
  }
  PageConverter::PageCallback Recorder(std::vector<std::string>* pages) {
    return base::BindOnce(
        [](std::vector<std::string>* pages, int32_t number, float scale,
           std::unique_ptr<ConvertedPage> page) {
          std::string text = std::to_string(number) + "@" + std::to_string(scale).substr(0, 4);
          win::EnhancedMetafile metafile;
          std::string error;
          if (page != nullptr) text += page->Load(&metafile, &error) ? " page" : " bad: " + error;
          pages->push_back(text);
        },
        pages);
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  InProcessConverter* connection_ = nullptr;
};

TEST_F(PageConverterTest, TwoRequestsInFlightAreAnsweredInOrder) {
  PeerLog log;
  std::vector<int32_t> counts;
  std::vector<std::string> pages;
  std::unique_ptr<PageConverter> converter = Start(RecordedPdf(2), &log, &counts);
  // Page 1 is asked before page 0, so the expected strings show answers in request order, not page
  // order.
  converter->GetPage(1, Recorder(&pages));
  converter->GetPage(0, Recorder(&pages));
  converter->GetPage(7, Recorder(&pages));  // beyond the last page: done with false
  RunUntilIdle();
  EXPECT_EQ(counts, std::vector<int32_t>{2});
  EXPECT_EQ(pages, (std::vector<std::string>{"1@1.00 page", "0@1.00 page", "7@1.00"}));
  converter.reset();
  // No loop run comes between the reset and this check: the stop message is sent during
  // destruction.
  EXPECT_EQ(log.received.back(), StopConversionMessage::kType);
}

TEST_F(PageConverterTest, ADestroyedConverterNeverCallsBackAndStopsTheProcess) {
  PeerLog log;
  std::vector<int32_t> counts;
  std::vector<std::string> pages;
  std::unique_ptr<PageConverter> converter = Start(RecordedPdf(1), &log, &counts);
  converter->GetPage(0, Recorder(&pages));
  converter.reset();  // the count and the page are on their way
  RunUntilIdle();
  EXPECT_TRUE(counts.empty());
  EXPECT_TRUE(pages.empty());
  // The peer did receive the page request, so the empty vectors above mean that answers were
  // dropped, not that nothing was asked.
  EXPECT_EQ(log.received,
            (std::vector<uint32_t>{StartConversionMessage::kType, ConvertPageMessage::kType,
                                   StopConversionMessage::kType}));
}

TEST_F(PageConverterTest, BrokenDocumentsAndMissingProcessesGiveZeroPages) {
  PeerLog log;
  std::vector<int32_t> counts;
  std::vector<std::string> pages;
  std::unique_ptr<PageConverter> broken = Start("%PDF-1.4 not really", &log, &counts);
  RunUntilIdle();
  // A null connection still yields a converter; its zero count joins the broken document's in the
  // same vector, hence two zeros.
  std::unique_ptr<PageConverter> none = StartPageConverter(
      RecordedPdf(1), PageRenderSettings(), nullptr,
      base::BindOnce([](std::vector<int32_t>* counts, int32_t count) { counts->push_back(count); },
                     &counts));
  none->GetPage(0, Recorder(&pages));
  RunUntilIdle();
  EXPECT_EQ(counts, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(pages, std::vector<std::string>{"0@0.00"});
}

TEST_F(PageConverterTest, BadPeerMessagesAreDroppedOrFailTheConversion) {
  PeerLog log;
  std::vector<int32_t> counts;
  std::vector<std::string> pages;
  std::unique_ptr<PageConverter> converter = Start(RecordedPdf(1), &log, &counts);
  RunUntilIdle();
  ASSERT_EQ(counts, std::vector<int32_t>{1});
  // A page count too short to read: dropped.
  connection_->Deliver(runtime_base::HostMessage(runtime_base::kControlRoutingId,
                                                 ConversionPageCountMessage::kType));
  // A page answer with no request waiting fails the conversion: later requests get no page.
  connection_->Deliver(PageConvertedMessage(runtime_base::kControlRoutingId, true, 1.0f));
  converter->GetPage(0, Recorder(&pages));
  RunUntilIdle();
  EXPECT_EQ(pages, std::vector<std::string>{"0@0.00"});
  // Failing after the count was given does not run the count completion again.
  EXPECT_EQ(counts, std::vector<int32_t>{1});
}

}  // namespace
}  // namespace app
