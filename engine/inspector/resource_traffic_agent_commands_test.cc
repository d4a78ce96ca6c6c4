/*
 * Drives the traffic domain through its protocol surface and compares the exact JSON that comes
 * back. The command tests send a JSON message through a real router to an agent attached to it,
 * then read the reply from a recording channel and the engine calls from a recording link. Agent,
 * router and state live for one test, so the commands within a test build on each other and their
 * order matters. The event tests skip the agent and call the notifier directly. The last test
 * writes an initiator record and parses it back.
 */
#include "engine/inspector/resource_traffic_agent_commands.h"
#include "engine/inspector/resource_traffic_agent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_readers.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

// The members are declared in dependency order: the router takes the channel's address and the
// agent is attached to the router, the agents list and the state. Destruction runs in reverse, so
// the agent goes before everything it points to.
class ResourceTrafficCommandsTest : public ::testing::Test {
 protected:
  ResourceTrafficCommandsTest()
      : router_(std::make_unique<ProtocolRouter>(&channel_, false)), agent_(nullptr, &link_) {
    agent_.Attach(&agents_, router_.get(), &state_);
  }
  // The reply to one command.
  std::string Send(const std::string& method, const std::string& params = "{}") {
    // The count taken before the dispatch tells a new reply from an old one; a command that has
    // not answered by the time Dispatch returns gives an empty string.
    size_t before = channel_.replies.size();
    // The parameters are spliced in as raw JSON text, so a caller must pass a complete object. The
    // id is fixed at 1, which is why the expected replies here carry "id":1.
    router_->Dispatch(ParseJsonValueFromText(
        (R"({"id":1,"method":"ResourceTraffic.)" + method + R"(","params":)" + params + "}")
));
    return channel_.replies.size() == before ? "" : channel_.replies.back();
  }
  // Returns a plain pointer that outlives the local handle because the store keeps the entry. It
  // lets a test fill in further fields after the entry was added.
  ResourceTrafficStoreEntry* AddEntry(const char* id, const char* url) {
    auto entry = ResourceTrafficStoreEntry::Allocate();
    entry->request_id = MakeProtocolText(id);
    entry->url = url;
    agent_.store()->AddEntry(entry);
    return entry.get();
  }

  static constexpr char kOk[] = R"({"id":1,"result":{}})";
  RecordingChannel channel_;
  std::unique_ptr<ProtocolRouter> router_;
  RecordingResourceTrafficEngineLink link_;
  InstrumentingAgents agents_;
  ProtocolObject state_;
  ResourceTrafficAgent agent_;
};

TEST_F(ResourceTrafficCommandsTest, EnableTakesDefaultLimitsAndLimitsMustBeIntegers) {
  EXPECT_EQ(Send("enable"), kOk);
  EXPECT_TRUE(agent_.enabled());
  // The braces compile without a narrowing error because the limit is a non-negative constant that
  // fits the wider type.
  EXPECT_EQ(agent_.store()->maximum_total(), uint64_t{kDefaultTrafficTotalLimit});
  EXPECT_EQ(agent_.store()->maximum_per_resource(), uint64_t{kDefaultTrafficResourceLimit});
  // A second enable replaces the limits as a whole: the member that is given becomes 500, and the
  // total, which is left out, goes back to its default.
  EXPECT_EQ(Send("enable", R"({"maxResourceBufferSize":500})"), kOk);
  EXPECT_EQ(agent_.store()->maximum_total(), uint64_t{kDefaultTrafficTotalLimit});
  EXPECT_EQ(agent_.store()->maximum_per_resource(), 500u);
  // Two enables, one "join": enabling again while enabled does not join the engine a second time.
  EXPECT_EQ(link_.calls, std::vector<std::string>{"join"});

  // A text where an integer is wanted fails while the parameters are read, with -32602 and the
  // member's name. The valid limit of 5 beside it must not be applied either, so the store still
  // holds 500 afterwards.
  std::string reply = Send("setBufferLimits", R"({"totalBufferLimit":"9","resourceBufferLimit":5})");
  EXPECT_NE(reply.find("-32602"), std::string::npos) << reply;
  EXPECT_NE(reply.find("totalBufferLimit"), std::string::npos) << reply;
  EXPECT_EQ(agent_.store()->maximum_per_resource(), 500u);
  // -1 is a proper integer and passes the reader, so this refusal comes from the command itself
  // and carries -32000 instead of -32602.
  EXPECT_EQ(Send("setBufferLimits", R"({"totalBufferLimit":9,"resourceBufferLimit":-1})"),
            std::string(R"({"error":{"code":-32000,"message":")") + kNegativeBufferLimitMessage +
                R"("},"id":1})");
  EXPECT_EQ(Send("setBufferLimits", R"({"totalBufferLimit":9,"resourceBufferLimit":5})"), kOk);
  EXPECT_EQ(agent_.store()->maximum_total(), 9u);

  EXPECT_EQ(Send("disable"), kOk);
  EXPECT_EQ(link_.calls.back(), "leave");
}

TEST_F(ResourceTrafficCommandsTest, RefusesLineBreaksInIdentityAndHeaders) {
  // A good value is set first, so that the checks after the loop can show that the refused ones
  // did not replace or empty it.
  EXPECT_EQ(Send("setIdentityOverride", R"({"identity":"tool/1"})"), kOk);
  // The parameters are raw string literals, so the backslash escapes reach the JSON reader as
  // written and become real CR, LF and NUL characters there. The header cases cover both halves of
  // the check: bad values, a number as a value, then names with a line break, a space or no
  // characters.
  struct Case {
    const char* method;
    const char* params;
    const char* message;
  } cases[] = {
      {"setIdentityOverride", R"({"identity":"a\rb"})", kForbiddenIdentityMessage},
      {"setIdentityOverride", R"({"identity":"a\nb"})", kForbiddenIdentityMessage},
      {"setIdentityOverride", R"({"identity":"a\u0000"})", kForbiddenIdentityMessage},
      {"setExtraHeaders", R"({"headers":{"X-A":"1\r\nHost: evil"}})", kBadHeaderValueMessage},
      {"setExtraHeaders", R"({"headers":{"X-A":"1\u0000"}})", kBadHeaderValueMessage},
      {"setExtraHeaders", R"({"headers":{"X-A":7}})", kBadHeaderValueMessage},
      {"setExtraHeaders", R"({"headers":{"X-A\r\nB":"1"}})", kBadHeaderNameMessage},
      {"setExtraHeaders", R"({"headers":{"X A":"1"}})", kBadHeaderNameMessage},
      {"setExtraHeaders", R"({"headers":{"":"1"}})", kBadHeaderNameMessage},
  };
  EXPECT_EQ(Send("setExtraHeaders", R"({"headers":{"X-Kept":"yes"}})"), kOk);
  for (const Case& c : cases) {
    EXPECT_EQ(Send(c.method, c.params),
              std::string(R"({"error":{"code":-32000,"message":")") + c.message + R"("},"id":1})")
        << c.params;
  }
  // What was set before stays.
  EXPECT_EQ(RefStringToUtf8(agent_.identity_override()), "tool/1");
  EXPECT_EQ(RefStringToUtf8(agent_.extra_headers()->ToJsonText()), R"({"X-Kept":"yes"})");
  // An empty object is a valid setting and replaces the earlier headers instead of merging with
  // them, so X-Kept is gone.
  EXPECT_EQ(Send("setExtraHeaders", R"({"headers":{}})"), kOk);
  EXPECT_EQ(agent_.extra_headers()->size(), 0u);
}

TEST_F(ResourceTrafficCommandsTest, EmulateConditionsSetsOrClearsTheOverride) {
  // Online with latency and both throughputs at zero means no emulation, so the engine is told to
  // clear its override.
  EXPECT_EQ(Send("emulateConditions",
                 R"({"offline":false,"latency":0,"downloadThroughput":0,"uploadThroughput":0})"),
            kOk);
  // 125000 bytes per second times 8 / 1000000 gives the 1.000000 megabits expected below, and
  // "wifi" has index 6 in the kind list.
  EXPECT_EQ(Send("emulateConditions", R"({"offline":false,"latency":0,"downloadThroughput":125000,)"
                                      R"("uploadThroughput":0,"connectionType":"wifi"})"),
            kOk);
  // An unlisted kind is refused before the engine is called, which is why the call list below ends
  // with the wifi override.
  EXPECT_EQ(Send("emulateConditions", R"({"offline":true,"latency":0,"downloadThroughput":0,)"
                                      R"("uploadThroughput":0,"connectionType":"pigeon"})"),
            std::string(R"({"error":{"code":-32000,"message":")") +
                kUnknownConnectionKindMessage + R"("},"id":1})");
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"clear override",
                                                   "override online=1 kind=6 bandwidth=1.000000"}));
}

TEST_F(ResourceTrafficCommandsTest, SettingsAndCapabilities) {
  EXPECT_EQ(Send("queryFirstCapability"), R"({"id":1,"result":{"result":true}})");
  EXPECT_EQ(Send("querySecondCapability"), R"({"id":1,"result":{"result":true}})");
  // The list of patterns is kept as an object with each pattern as a key, so the stored form
  // differs from the form that was sent.
  EXPECT_EQ(Send("setBlockedPatterns", R"({"patterns":["*.png","ads"]})"), kOk);
  EXPECT_EQ(RefStringToUtf8(agent_.blocked_patterns()->ToJsonText()),
            R"({"*.png":true,"ads":true})");
  EXPECT_EQ(Send("setLoadModeOverride", R"({"bypassCache":true})"), kOk);
  EXPECT_EQ(Send("setDispatchModeOverride", R"({"bypassWorkers":true})"), kOk);
  EXPECT_EQ(Send("setRequestLogging", R"({"enabled":true})"), kOk);
  EXPECT_TRUE(agent_.load_mode_override() && agent_.dispatch_mode_override() &&
              agent_.request_logging());
  // Bypassing the cache is the setting here that reaches the engine, with a mode change followed
  // by an eviction; the blocked patterns, the worker bypass and the request logging leave no call.
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"load mode on", "evict 0"}));
}

TEST_F(ResourceTrafficCommandsTest, StoredBodiesAnswerOnceThroughTheCallback) {
  // The command reports a pending reply even though the refusal is already in the channel when
  // Dispatch returns: the answer goes through the callback, not through the dispatch result.
  EXPECT_EQ(router_->Dispatch(ParseJsonValueFromText(
                R"({"id":1,"method":"ResourceTraffic.getStoredBody","params":{"requestId":"9.9"}})")),
            DispatchOutcome::kReplyPending);
  ASSERT_EQ(channel_.replies.size(), 1u);
  std::string unknown = channel_.replies[0];
  EXPECT_EQ(unknown, std::string(R"({"error":{"code":-32000,"message":")") +
                         kNoResourceWithIdMessage + R"("},"id":1})");
  EXPECT_EQ(channel_.replies.size(), 1u);

  // The limits are set on the store itself because this test sends no enable. 1000 leaves room for
  // the few short bodies below.
  agent_.store()->SetLimits(1000, 1000);
  ResourceTrafficStoreEntry* text = AddEntry("1.1", "https://a.example/x");
  agent_.store()->SetContent(text->request_id, MakeProtocolText("hello"), false);
  EXPECT_EQ(Send("getStoredBody", R"({"requestId":"1.1"})"),
            R"({"id":1,"result":{"body":"hello","base64Encoded":false}})");

  ResourceTrafficStoreEntry* bytes = AddEntry("1.2", "https://a.example/y");
  // The MIME type decides the form of the answer: bytes that are not text go out in Base64. The
  // three bytes of "GIF" make exactly four characters, "R0lG", with no padding.
  bytes->mime_type = MakeProtocolText("image/gif");
  agent_.store()->AddData(bytes->request_id, reinterpret_cast<const uint8_t*>("GIF"), 3);
  EXPECT_EQ(Send("getStoredBody", R"({"requestId":"1.2"})"),
            R"({"id":1,"result":{"body":"R0lG","base64Encoded":true}})");
  // 5 characters of "hello" plus 4 of "R0lG" make 9, so the store counts the encoded text it now
  // holds and not the 3 raw bytes.
  EXPECT_EQ(agent_.store()->current_total(), 9u);  // "hello" and the Base64 text

  // A real file is needed here because the blob read further down goes to disk for its content.
  std::string path = ::testing::TempDir() + "traffic_download.txt";
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fputs("saved", file);
  fclose(file);
  ResourceTrafficStoreEntry* saved = AddEntry("1.3", "https://a.example/z");
  ResourceTrafficResponseFacts facts;
  facts.mime_type = MakeProtocolText("text/plain");
  facts.downloaded_file_path = path;
  // Applying a response that names a downloaded file is what gives the entry its download_handle,
  // checked before the blob is read.
  agent_.store()->ApplyResponse(saved->request_id, MakeProtocolText("4.1"), facts);
  // No inspected frame shows frame 4.1, so the saved file is not read for the command...
  EXPECT_EQ(
      Send("getStoredBody", R"({"requestId":"1.3"})"),
      std::string(R"({"error":{"code":-32000,"message":")") + kNoBodyDataMessage + R"("},"id":1})");
  // ...but its blob reads back whole.
  ASSERT_NE(saved->download_handle, nullptr);
  // Calls the agent directly, past the command and its frame check. The callback is built by hand
  // with call id 1, so the reply has the same shape as one from Send.
  agent_.ReadBodyBlob(saved->request_id,
                      std::make_unique<ResourceTrafficBackend::GetStoredBodyCallback>(
                          router_->DispatcherFor("ResourceTraffic"), 1, 0));
  EXPECT_EQ(channel_.replies.back(), R"({"id":1,"result":{"body":"saved","base64Encoded":false}})");
  remove(path.c_str());

  // An entry without content, data or file is known but has no body, so the message differs from
  // the one for an unknown id.
  AddEntry("1.4", "https://a.example/w");
  EXPECT_EQ(Send("getStoredBody", R"({"requestId":"1.4"})"),
            std::string(R"({"error":{"code":-32000,"message":")") + kNoBodyDataMessage +
                R"("},"id":1})");
}

TEST_F(ResourceTrafficCommandsTest, ReplayAndOriginLists) {
  ResourceTrafficStoreEntry* entry = AddEntry("1.1", "https://a.example/x");
  // The entry exists but holds no recorded request yet. That is a refusal of its own, distinct
  // from the one for a request whose context is gone.
  EXPECT_NE(Send("replayRecordedRequest", R"({"requestId":"1.1"})").find(kNoRecordedRequestMessage),
            std::string::npos);
  auto request = RecordedRequest::Allocate();
  request->url = "https://a.example/x";
  // This request has no owner set, and a missing owner is reported as a script context that is
  // gone.
  agent_.store()->SetRecordedRequest(entry->request_id, request);
  EXPECT_NE(Send("replayRecordedRequest", R"({"requestId":"1.1"})").find(kRequestContextGoneMessage),
            std::string::npos);
  // The fixture's own address serves as a non-null owner. The replay ends in the recording link,
  // which notes the URL.
  request->owner = this;
  request->method = MakeProtocolText("GET");
  agent_.store()->SetRecordedRequest(entry->request_id, request);
  EXPECT_EQ(Send("replayRecordedRequest", R"({"requestId":"1.1"})"), kOk);
  EXPECT_EQ(link_.calls.back(), "replay https://a.example/x");

  // The names go out in Base64: the two bytes of "ab" give "YWI=" with one padding sign, the
  // single byte of "c" gives "Yw==" with two.
  entry->string_list = {MakeProtocolText("ab"), MakeProtocolText("c")};
  // This entry has another origin, so its "zz" must not show up in the answer for a.example.
  AddEntry("1.2", "https://b.example/")->string_list = {MakeProtocolText("zz")};
  EXPECT_EQ(Send("getOriginStringList", R"({"origin":"https://a.example"})"),
            R"({"id":1,"result":{"names":["YWI=","Yw=="]}})");
  // An origin without entries gives a success with an empty list, not an error.
  EXPECT_EQ(Send("getOriginStringList", R"({"origin":"https://c.example"})"),
            R"({"id":1,"result":{"names":[]}})");
}

// The events' members, as the tool reads them.
class ResourceTrafficEventsTest : public ::testing::Test {
 protected:
  RefString Id() { return MakeProtocolText("1.7"); }
  RecordingChannel channel_;
  ResourceTrafficNotifier notifier_{&channel_};
};

TEST_F(ResourceTrafficEventsTest, OptionalMembersAndNumberKinds) {
  // Optional members passed as nullopt are left out of the message altogether instead of being
  // written as null; the second call sets both and they appear.
  notifier_.LoadFailed(Id(), 2.5, MakeProtocolText("Fetch"), MakeProtocolText("refused"),
                       std::nullopt, std::nullopt);
  notifier_.LoadFailed(Id(), 2.5, MakeProtocolText("Fetch"), MakeProtocolText("refused"), true,
                       MakeProtocolText("inspector"));
  notifier_.DataArrived(Id(), 3, 10, 4);
  notifier_.LoadFinished(Id(), 3, 4);
  // The finished length may have a fraction. The call before shows that a whole value still prints
  // as 4, without a decimal point.
  notifier_.LoadFinished(Id(), 3, 4.5);
  // The messages are compared as whole texts, so the order of the members is part of what is
  // checked.
  const char* expected[] = {
      R"({"method":"ResourceTraffic.loadFailed","params":{"requestId":"1.7","timestamp":2.5,)"
      R"("type":"Fetch","errorText":"refused"}})",
      R"({"method":"ResourceTraffic.loadFailed","params":{"requestId":"1.7","timestamp":2.5,)"
      R"("type":"Fetch","errorText":"refused","canceled":true,"blockedReason":"inspector"}})",
      R"({"method":"ResourceTraffic.dataArrived","params":{"requestId":"1.7","timestamp":3,)"
      R"("dataLength":10,"encodedDataLength":4}})",
      R"({"method":"ResourceTraffic.loadFinished","params":{"requestId":"1.7","timestamp":3,)"
      R"("encodedDataLength":4}})",
      R"({"method":"ResourceTraffic.loadFinished","params":{"requestId":"1.7","timestamp":3,)"
      R"("encodedDataLength":4.5}})",
  };
  // The count must stop the test on a mismatch, because the loop below indexes the notifications
  // by the length of the expected list.
  ASSERT_EQ(channel_.notifications.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(channel_.notifications[i], expected[i]);

  // The values behind the text: integers for data lengths, a number for the finished length.
  ResourceTrafficDataParams data;
  data.data_length = 10;
  data.encoded_data_length = 4;
  // Both lengths print as 4, so the text cannot tell the two number kinds apart; the value's kind
  // has to be asked for.
  EXPECT_EQ(data.ToObject()->Get("encodedDataLength")->kind(), ProtocolValueKind::kInteger);
  ResourceTrafficFinishedParams finished;
  finished.encoded_data_length = 4;
  EXPECT_EQ(finished.ToObject()->Get("encodedDataLength")->kind(), ProtocolValueKind::kDouble);
}

TEST_F(ResourceTrafficEventsTest, RecordsAndSocketFrames) {
  auto request = std::make_unique<ResourceTrafficRequest>();
  request->url = MakeProtocolText("https://a.example/");
  request->method = MakeProtocolText("GET");
  request->headers = std::make_unique<ProtocolObject>();
  request->initial_priority = MakeProtocolText("High");
  request->referrer_policy = MakeProtocolText("origin");
  auto initiator = std::make_unique<ResourceTrafficInitiator>();
  initiator->type = MakeProtocolText("other");
  // The empty frame id is still written as "", while the null and nullopt arguments at the end
  // leave no member in the message.
  notifier_.RequestStarting(Id(), MakeProtocolText(""), MakeProtocolText("4.1"),
                            MakeProtocolText("https://a.example/"), std::move(request), 1, 2,
                            std::move(initiator), nullptr, std::nullopt);
  ASSERT_EQ(channel_.notifications.size(), 1u);
  EXPECT_EQ(channel_.notifications[0],
            R"({"method":"ResourceTraffic.requestStarting","params":{"requestId":"1.7",)"
            R"("frameId":"","loaderId":"4.1","documentURL":"https://a.example/",)"
            R"("request":{"url":"https://a.example/","method":"GET","headers":{},)"
            R"("initialPriority":"High","referrerPolicy":"origin"},"timestamp":1,"wallTime":2,)"
            R"("initiator":{"type":"other"}}})");

  // Each round builds its own frame because the notifier takes ownership of the one it is given.
  for (int i = 0; i < 2; ++i) {
    auto frame = std::make_unique<ResourceTrafficSocketFrame>();
    frame->opcode = 1;
    frame->payload_data = MakeProtocolText("hi");
    if (i == 0) notifier_.SocketFrameA(Id(), 5, std::move(frame));
    else notifier_.SocketFrameB(Id(), 5, std::move(frame));
  }
  const char* params = R"("params":{"requestId":"1.7","timestamp":5,)"
                       R"("response":{"opcode":1,"mask":false,"payloadData":"hi"}}})";
  // The socket messages start at index 1, as index 0 is the requestStarting message from above.
  // The two differ in the method name alone.
  EXPECT_EQ(channel_.notifications[1], std::string(R"({"method":"ResourceTraffic.socketFrameA",)") + params);
  EXPECT_EQ(channel_.notifications[2], std::string(R"({"method":"ResourceTraffic.socketFrameB",)") + params);
  ResourceTrafficSocketFrame frame;
  frame.opcode = 1;
  // The opcode is assigned as an integer yet goes out as a number of the double kind, though it
  // prints as 1.
  EXPECT_EQ(frame.ToObject()->Get("opcode")->kind(), ProtocolValueKind::kDouble);

  // Without a channel nothing goes and the records passed in are released.
  ResourceTrafficNotifier silent(nullptr);
  silent.SocketHandshakeStarting(Id(), 1, 2, std::make_unique<ResourceTrafficSocketRequest>());
  // The count is still 3, one request and two socket frames, so the silent notifier has added
  // nothing.
  EXPECT_EQ(channel_.notifications.size(), 3u);
}

TEST(ResourceTrafficInitiatorTest, ReadsBackWhatItWrites) {
  ResourceTrafficInitiator written;
  written.type = MakeProtocolText("script");
  written.url = MakeProtocolText("https://a.example/app.js");
  written.line_number = 12;
  ProtocolErrorCollector errors;
  std::unique_ptr<ProtocolObject> object = written.ToObject();
  // Parse works on a plain pointer and returns a new record, so the test keeps ownership of the
  // object it reads from.
  std::unique_ptr<ResourceTrafficInitiator> read = ResourceTrafficInitiator::Parse(object.get(), &errors);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(RefStringToUtf8(read->ToJsonText()), RefStringToUtf8(written.ToJsonText()));

  // Covers a missing required member, an optional member of the wrong kind and a value that is not
  // an object. The error text must contain the given word, which for the first two is the name of
  // the member at fault.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"url":"u"})", "type"},
      {R"({"type":"script","lineNumber":"12"})", "lineNumber"},
      {"[]", "object"},
  };
  for (const Case& c : cases) {
    // A fresh collector per case keeps an error from an earlier round from satisfying the search
    // below.
    ProtocolErrorCollector e;
    std::unique_ptr<ProtocolValue> value = ParseJsonValueFromText(c.json);
    EXPECT_EQ(ResourceTrafficInitiator::Parse(value.get(), &e), nullptr) << c.json;
    EXPECT_NE(RefStringToUtf8(e.JoinedErrors()).find(c.error), std::string::npos) << c.json;
  }
}

}  // namespace
}  // namespace engine
