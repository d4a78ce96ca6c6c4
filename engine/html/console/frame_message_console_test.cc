/*
 * Checks which messages a frame console keeps, which it tells the client, and in what form. One
 * fixture plays both the links and the page client, so flipping `has_page` or `has_document`
 * changes what the console finds on its next call. Kept messages are read from `ring`, told ones
 * from `told`, and each test compares the two. The last test drives the ring directly to check
 * eviction.
 */
#include "engine/html/console/frame_message_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

// A page client that records what it is told, one line a message, and wants details when asked
// to; links whose page and document a test takes away.
class ConsoleTest : public DomTest, public FrameConsoleLinks, public ConsolePageClient {
 protected:
  // The ring itself outlives a cleared `has_page`, so a test can still inspect it after the
  // console has lost sight of it.
  ConsoleMessageBacklog* PageConsoleStorage() override { return has_page ? &ring : nullptr; }
  ConsolePageClient* PageClient() override { return has_page ? this : nullptr; }
  ExecutionContext* ConsoleDocumentContext() override {
    return has_document ? document() : nullptr;
  }
  // Counting the questions lets a test tell "not asked" from "asked and refused".
  bool ShouldReportDetailedMessage(const std::string& url) override {
    ++detail_questions;
    return wants_details;
  }
  void AddMessageToConsole(int32_t source, int32_t level, const std::string& text, int32_t line,
                           const std::string& url, const std::string* stack) override {
    // A line reads "source/level text @url:line", with " | " and the stack appended only when the
    // stack pointer is not null.
    told.push_back(std::to_string(source) + "/" + std::to_string(level) + " " + text + " @" + url +
                   ":" + std::to_string(line) + (stack != nullptr ? " | " + *stack : ""));
  }

  // The defaults describe a message without a location: empty URL, line -1 and no stack.
  static ConsoleMessage Message(int32_t source, std::string text, std::string url = {},
                                int32_t line = -1, std::string stack = {}) {
    ConsoleMessage message{source, kConsoleLevelError, std::move(text), std::move(url), line};
    message.stack = std::move(stack);
    return message;
  }

  bool has_page = true;
  bool has_document = true;
  bool wants_details = true;
  int32_t detail_questions = 0;
  ConsoleMessageBacklog ring;
  std::vector<std::string> told;
  // The console only stores the pointer when built, so handing it the fixture during construction
  // is fine.
  FrameMessageConsole console{this};
};

TEST_F(ConsoleTest, MessagesAreKeptAndToldExceptTheNetworks) {
  console.AddMessage(Message(kConsoleSourceSecurity, "refused", "https://a.example/", 6,
                             "    at f (https://a.example/:7:3)"));
  console.AddMessage(Message(kConsoleSourceNetwork, "load failed", "https://a.example/x.js", 0));
  // Without a location the stack stays null, however much the client wants details.
  console.AddMessage(Message(kConsoleSourceScript, "nowhere", {}, -1, "    at g (x:1:1)"));
  ASSERT_EQ(ring.messages().size(), 3u);
  EXPECT_EQ(ring.messages()[1].text, "load failed");
  EXPECT_EQ(told, (std::vector<std::string>{
                      "7/3 refused @https://a.example/:6 |     at f (https://a.example/:7:3)",
                      "1/3 nowhere @:-1"}));
  // Only the security message gets as far as the question: the network one returns after storage,
  // and the script one has no location.
  EXPECT_EQ(detail_questions, 1);
}

// Takes away the document first, then the page. In the first half the client is still reachable,
// so an empty `told` shows that failed storage also stops the report.
TEST_F(ConsoleTest, NothingIsKeptOrToldWithoutAPageOrADocument) {
  has_document = false;
  console.AddMessage(Message(kConsoleSourceScript, "lost"));
  has_document = true;
  has_page = false;
  console.AddMessage(Message(kConsoleSourceScript, "lost too"));
  // A console call is not told without a page even when told directly.
  console.ReportMessageToClient(kConsoleSourceConsoleApi, kConsoleLevelInfo, "call", {});
  EXPECT_TRUE(ring.messages().empty());
  EXPECT_TRUE(told.empty());
}

// The same missing document that silences AddMessage does not silence a worker's message, because
// the report comes before storage.
TEST_F(ConsoleTest, AWorkersMessageIsToldEvenWhenItCannotBeKept) {
  has_document = false;
  console.AddMessageFromWorker(kConsoleLevelWarning, "from a worker",
                               Message(kConsoleSourceOther, {}, "https://a.example/w.js", 2),
                               "worker-1");
  // The 10 is the worker source, which replaced the kConsoleSourceOther given in the location. No
  // stack follows, although details are wanted, because the location's stack is empty.
  EXPECT_EQ(told, (std::vector<std::string>{"10/2 from a worker @https://a.example/w.js:2"}));
  EXPECT_TRUE(ring.messages().empty());
  has_document = true;
  console.AddMessageFromWorker(kConsoleLevelInfo, "kept", {}, "worker-1");
  ASSERT_EQ(ring.messages().size(), 1u);
  EXPECT_EQ(ring.messages()[0].source, kConsoleSourceWorker);
  EXPECT_EQ(ring.messages()[0].worker_id, "worker-1");
}

// Each of the first four calls fails exactly one condition: status 399 is below 400, the second is
// suppressed, the third has no loader and the fourth was cancelled. Status 400 is then the lowest
// that is kept.
TEST_F(ConsoleTest, LoadReportsAreKeptWithTheirRequestAndNeverTold) {
  console.ReportResponseError(true, 7, 399, "Fine", "https://a.example/a", false);
  console.ReportResponseError(true, 8, 404, "Not Found", "https://a.example/b", true);
  console.ReportResponseError(false, 9, 500, "Oops", "https://a.example/c", false);
  console.ReportLoadFailure(10, /*cancelled=*/true, "aborted", "https://a.example/d");
  EXPECT_TRUE(ring.messages().empty());
  console.ReportResponseError(true, 11, 400, "Bad Request", "https://a.example/e", false);
  console.ReportLoadFailure(12, false, {}, "https://a.example/f");
  console.ReportLoadFailure(13, false, "refused", "https://a.example/g");
  ASSERT_EQ(ring.messages().size(), 3u);
  const ConsoleMessage& response = ring.messages()[0];
  EXPECT_EQ(response.source, kConsoleSourceNetwork);
  EXPECT_EQ(response.level, kConsoleLevelError);
  EXPECT_EQ(response.request_identifier, 11u);
  EXPECT_EQ(response.text,
            "The resource was not loaded: the server answered with status 400 (Bad Request)");
  EXPECT_EQ(ring.messages()[1].text, "The resource was not loaded");
  EXPECT_EQ(ring.messages()[1].url, "https://a.example/f");
  // The empty description left message 1 as the bare prefix, so message 2 must be that same text
  // plus its own description.
  EXPECT_EQ(ring.messages()[2].text, ring.messages()[1].text + ": refused");
  EXPECT_TRUE(told.empty());
}

TEST_F(ConsoleTest, AFullRingDropsItsOldestMessage) {
  // The bound is inclusive, so one message more than the ring holds is added: the last insertion
  // pushes out "0" and leaves "1" in front.
  for (size_t i = 0; i <= kConsoleRingSize; ++i) {
    ring.AddConsoleMessage(document(), Message(kConsoleSourceOther, std::to_string(i)));
  }
  EXPECT_EQ(ring.messages().size(), kConsoleRingSize);
  EXPECT_EQ(ring.messages().front().text, "1");
  EXPECT_EQ(ring.dropped_count(), 1u);
  // The rest keep the order they came in, across the ring's growth and the drop.
  for (size_t i = 0; i < kConsoleRingSize; ++i) {
    // With "0" gone, index i holds the text i + 1. The assertion ends the test at the first
    // mismatch instead of reporting every later one.
    ASSERT_EQ(ring.messages()[i].text, std::to_string(i + 1)) << i;
  }
}

}  // namespace
}  // namespace engine
