/*
 * Drives a router from both ends without a page: messages go in as text, a delegate records the
 * commands that arrive, and the scripts the router would run are collected in a list. The cases
 * cover what the parser accepts, how answers are written, what happens to a callback after its
 * router, and how large agent messages are cut. The size cases build real strings around 32 MiB,
 * because the limit is a constant of the router.
 */
#include "app/services/inspection/front_end_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/values/json_reader.h"
#include "base/values/value_dictionary.h"

namespace app {
namespace {

class Delegate : public FrontEndMessageDelegate {
 public:
  int zooms = 0;
  std::vector<std::string> protocol;
  void ZoomIn() override { ++zooms; }
  void GetPreferences(const FrontEndResponseCallback& respond) override {
    // A local is enough: the response callback writes the value as JSON before it returns.
    base::ValueDictionary settings;
    settings.StoreStringForKey("theme", "dark");
    respond(&settings);
  }
  void SendProtocolMessage(const std::string& message) override { protocol.push_back(message); }
};

class FrontEndMessageRouterTest : public ::testing::Test {
 protected:
  // The order of these members matters. The router takes the table's pointer and the table is
  // created with the delegate's, so each must be built before its user, and destruction runs the
  // other way round.
  Delegate delegate_;
  std::unique_ptr<FrontEndCommandTable> table_ = FrontEndCommandTable::Create(&delegate_);
  std::vector<std::string> scripts_;
  FrontEndMessageRouter router_{table_.get(),
                                [this](const std::string& s) { scripts_.push_back(s); }};
};

TEST_F(FrontEndMessageRouterTest, ReadsMessagesStrictly) {
  struct Case {
    std::string text;
    bool accepted;
  } cases[] = {
      {R"({"method":"zoomIn","params":[],"id":3})", true},
      {R"({"method":"zoomIn"})", true},                      // no params: an empty list
      {R"({"method":"zoomIn","params":5})", false},          // params must be a list
      {std::string(R"({"method":"zoomIn"})") + '\0', true},  // one stray character
      {std::string(R"({"method":"zoomIn"})") + std::string("\0\0", 2), false},
      {R"({"method":"zoomIn"}xy)", false},
      {R"({"method":"zoomIn"} x)", true},
      {"{\"method\":\"zoomIn\"}\xC3\xA9", true},  // one character of two bytes
      {"\xEF\xBB\xBF{\"method\":\"zoomIn\"}", true},
      {R"({"method":7})", false},
      {R"({"params":[]})", false},
      {R"({"method":"zoomIn","id":"1"})", false},
      {R"(["zoomIn"])", false},
      {"", false},
  };
  // Each text goes through the parser alone and then through the router, which must agree. An
  // accepted case therefore also has to name a known command with fitting arguments.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FrontEndMessage message;
    EXPECT_EQ(ParseFrontEndMessage(c.text, &message, nullptr), c.accepted);
    // All cases share one router and delegate, so the traces of the previous case are cleared
    // first.
    delegate_.zooms = 0;
    scripts_.clear();
    EXPECT_EQ(router_.HandleFrontEndMessage(c.text), c.accepted);
    EXPECT_EQ(delegate_.zooms, c.accepted ? 1 : 0);
    // A dropped message gets no acknowledgement.
    if (!c.accepted) {
      EXPECT_TRUE(scripts_.empty());
    }
  }
}

TEST_F(FrontEndMessageRouterTest, AnswersWithTheRequestIdAndJsonArguments) {
  router_.HandleFrontEndMessage(R"({"method":"getAllSettings","id":12})");
  // Without an id the answer still goes out, with the default id 0.
  router_.HandleFrontEndMessage(R"({"method":"getAllSettings"})");
  ASSERT_EQ(scripts_.size(), 2u);
  EXPECT_EQ(scripts_[0], "kilnFrontEnd.answerRequestById(12, {\"theme\":\"dark\"});");
  EXPECT_EQ(scripts_[1], "kilnFrontEnd.answerRequestById(0, {\"theme\":\"dark\"});");
}

TEST_F(FrontEndMessageRouterTest, DockStateArrivesAsText) {
  // The quotes in the value must come out escaped, so that the whole text stays one string
  // argument and none of it runs as script.
  router_.SendDockState("right\");alert(1);(\"");
  ASSERT_EQ(scripts_.size(), 1u);
  EXPECT_EQ(scripts_[0], R"(kilnFrontEnd.setDockSide("right\");alert(1);(\"");)");
}

TEST_F(FrontEndMessageRouterTest, ResponsesAfterTheRouterAreDropped) {
  FrontEndResponseCallback respond;
  {
    FrontEndMessageRouter router(table_.get(),
                                 [this](const std::string& s) { scripts_.push_back(s); });
    // The callback leaves the block and the router does not. Running it afterwards must neither
    // reach the dead router nor add a script.
    respond = router.MakeResponse(4);
  }
  respond(nullptr);
  EXPECT_TRUE(scripts_.empty());
}

TEST_F(FrontEndMessageRouterTest, ProtocolMessagesWaitForTheLoadAndAreCutAtTheLimit) {
  // This first message is lost for good: after the load the list holds one script, that of the
  // second message.
  router_.DispatchProtocolMessage(R"({"id":1})");
  EXPECT_TRUE(scripts_.empty());
  router_.set_loaded(true);
  router_.DispatchProtocolMessage(R"({"id":1})");
  ASSERT_EQ(scripts_.size(), 1u);
  EXPECT_EQ(scripts_[0], R"(kilnFrontEnd.receiveProtocol({"id":1});)");

  const size_t limit = FrontEndMessageRouter::kProtocolChunkSize;
  scripts_.clear();
  // One byte below the limit is the longest text still passed as a plain argument. The router does
  // not check that it is JSON, so a run of letters will do.
  router_.DispatchProtocolMessage(std::string(limit - 1, 'a'));
  ASSERT_EQ(scripts_.size(), 1u);
  EXPECT_EQ(scripts_[0].rfind("kilnFrontEnd.receiveProtocol(", 0), 0u);

  scripts_.clear();
  // Exactly the limit already takes the chunk route, although a single chunk holds it all; the
  // script then carries the total as a second argument.
  router_.DispatchProtocolMessage(std::string(limit, 'a'));
  ASSERT_EQ(scripts_.size(), 1u);
  const std::string prefix = "kilnFrontEnd.receiveProtocolChunk(\"";
  EXPECT_EQ(scripts_[0].rfind(prefix, 0), 0u);
  EXPECT_EQ(scripts_[0].size(), prefix.size() + limit + std::string("\", 33554432);").size());
  // The last 13 characters are the closing quote, comma and space (3), the eight digits of the
  // total, and the closing bracket with its semicolon (2).
  EXPECT_EQ(scripts_[0].substr(scripts_[0].size() - 13), "\", 33554432);");
}

TEST(FrontEndChunkEndTest, CutsOnlyBetweenCharacters) {
  // "é" is C3 A9, "€" E2 82 AC.
  struct Case {
    std::string text;
    size_t limit;
    size_t end;
  } cases[] = {
      {"abcdef", 4, 4},
      {"abc\xC3\xA9", 4, 3},  // the cut would fall inside é
      {"ab\xE2\x82\xAC"
       "d",
       4, 2},  // inside €
      {"ab\xE2\x82\xAC"
       "d",
       5, 5},  // right after €
      {"abc", 8, 3},
      {"\x80\x80\x80\x80\x80\x80", 2, 2},  // no boundary at all: cut at the limit
  };
  // For the second case the cut at 4 lands on A9, steps back to C3 at 3 and ends there. In the
  // last case stepping back reaches the start without finding a lead byte, so the limit of 2
  // stands.
  for (const Case& c : cases) EXPECT_EQ(FrontEndChunkEnd(c.text, 0, c.limit), c.end) << c.text;
}

TEST_F(FrontEndMessageRouterTest, LargeMessageChunksKeepCharactersWhole) {
  router_.set_loaded(true);
  const size_t limit = FrontEndMessageRouter::kProtocolChunkSize;
  // The euro sign begins at byte limit - 1, so a cut at the limit would split it. The first chunk
  // ends one byte early and the second begins with the whole sign. The total is limit - 1 + 3 + 4
  // = 33554438.
  std::string text(limit - 1, 'a');
  text += "\xE2\x82\xAC";  // € across the 32 MiB mark
  text += "tail";
  router_.DispatchProtocolMessage(text);
  ASSERT_EQ(scripts_.size(), 2u);
  // A later chunk has no total, so a single argument is expected here.
  EXPECT_EQ(scripts_[1],
            "kilnFrontEnd.receiveProtocolChunk(\"\xE2\x82\xAC"
            "tail\");");
  EXPECT_EQ(scripts_[0].size(), std::string("kilnFrontEnd.receiveProtocolChunk(\"").size() + limit -
                                    1 + std::string("\", 33554438);").size());
}

TEST_F(FrontEndMessageRouterTest, ProtocolMessagesFromTheFrontEndReachTheDelegate) {
  // The agent's message is a JSON string inside the JSON message, so reading it removes one level
  // of escaping. The router is not marked as loaded here: that flag holds back only messages going
  // down to the page.
  EXPECT_TRUE(router_.HandleFrontEndMessage(
      R"({"method":"sendProtocolToInspected","params":["{\"id\":1}"]})"));
  EXPECT_EQ(delegate_.protocol, std::vector<std::string>{R"({"id":1})"});
}

}  // namespace
}  // namespace app
