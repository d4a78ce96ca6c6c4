/*
 * Exercises the traffic agent from both of its sides: protocol commands sent through a router, and
 * the notices the engine gives it as a request runs. A test usually enables the domain, starts a
 * request under a numeric identifier, feeds it a response, data and an end, and then reads the
 * recorded notifications or asks for the body. The identifier ties these calls together, and the
 * protocol's text id is derived from it. Some tests look past the protocol into the agent's store,
 * and the object builders and the pattern matcher are tested as free functions without an agent.
 */
#include "engine/inspector/resource_traffic_agent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_readers.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

// A resource of the engine's memory cache, as the agent follows it.
class FakeResource final : public ResourceTrafficCachedResource {
 public:
  bool IsReachable() const override { return true; }
  int LoadStatus() const override { return status; }
  // No raw bytes are offered, so a test that wants a body from this resource has to set its text.
  const std::vector<uint8_t>* Bytes() const override { return nullptr; }
  int32_t ResponseHttpStatus() const override { return 200; }
  bool Content(RefString* out, bool* base64) const override {
    // An empty text counts as having no content, and the output arguments then stay as the caller
    // left them.
    if (text.empty()) return false;
    *out = MakeProtocolTextFromUtf8(text);
    *base64 = false;
    return true;
  }
  int32_t ResourceKind() const override { return kind; }
  int64_t Size() const override { return size; }

  int status = 2;
  std::string text;
  int32_t kind = 12;
  int64_t size = 0;
};

// Holds one agent attached to a recording channel and a recording link, plus the load and
// initiator facts that Start passes along. The agent is declared after the router, the agents list
// and the state it is attached to, so it is destroyed before them.
class ResourceTrafficAgentTest : public ::testing::Test {
 protected:
  ResourceTrafficAgentTest() : router_(&channel_, false), agent_(nullptr, &link_) {
    agent_.Attach(&agents_, &router_, &state_);
  }

  std::string Send(const std::string& method, const std::string& params = "{}") {
    // Comparing the reply count before and after keeps an earlier reply from being returned when
    // the command has not answered yet.
    size_t before = channel_.replies.size();
    router_.Dispatch(ParseJsonValueFromText(R"({"id":1,"method":"ResourceTraffic.)" + method +
                                            R"(","params":)" + params + "}"));
    return channel_.replies.size() == before ? "" : channel_.replies.back();
  }
  static std::string Error(const char* message) {
    return std::string(R"({"error":{"code":-32000,"message":")") + message + R"("},"id":1})";
  }
  // The method names of the notifications sent since `from`.
  std::vector<std::string> Methods(size_t from = 0) const {
    std::vector<std::string> names;
    for (size_t i = from; i < channel_.notifications.size(); ++i) {
      const std::string& text = channel_.notifications[i];
      // 16 is the length of "ResourceTraffic.", so the name starts right after the dot and runs to
      // the next quote. In {"method":"ResourceTraffic.loadFailed" the domain is found at 11, the
      // name starts at 27 and the quote at 37 ends its 10 characters.
      size_t start = text.find("ResourceTraffic.") + 16;
      names.push_back(text.substr(start, text.find('"', start) - start));
    }
    return names;
  }
  std::unique_ptr<ProtocolValue> Params(size_t index) const {
    // An index past the end throws from at() instead of reading outside the list.
    std::unique_ptr<ProtocolValue> message =
        ParseJsonValueFromText(channel_.notifications.at(index));
    // The parameters belong to the parsed message, which is destroyed on return, so the caller
    // gets a copy.
    return message->AsObject()->Get("params")->Clone();
  }
  // Gives the member's JSON text, so a string comes back with its quotes and a number without. The
  // marker for a missing member is not valid JSON and cannot be mistaken for a value.
  static std::string Member(const ProtocolValue* value, const char* key) {
    ProtocolValue* member = value->AsObject()->Get(key);
    return member == nullptr ? "<absent>" : RefStringToUtf8(member->ToJsonText());
  }
  void Start(uint32_t identifier, const std::string& url, FetchRequestInfo* request = nullptr,
             const FetchResponseInfo* redirect = nullptr) {
    FetchRequestInfo own;
    // A caller passes its own request when it wants to see what the agent changed in it; otherwise
    // a local one is used and dropped.
    if (request == nullptr) request = &own;
    request->url = url;
    // The initiator is the fixture's shared one, so a test changes initiator_ before Start to
    // alter the kind of request.
    agent_.OnWillSendRequest(nullptr, identifier, &load_, request, redirect, initiator_);
  }
  static FetchResponseInfo Response(const std::string& url, int32_t status,
                                    const char* mime_type = "text/plain") {
    FetchResponseInfo response;
    response.url = url;
    response.status = status;
    response.status_text = "OK";
    response.mime_type = mime_type;
    // rfind with position 0 tests for a prefix: "text/plain" gets an encoding, "image/gif" and the
    // empty type get none.
    if (std::string(mime_type).rfind("text/", 0) == 0) response.text_encoding = "utf-8";
    return response;
  }

  static constexpr char kOk[] = R"({"id":1,"result":{}})";
  RecordingChannel channel_;
  ProtocolRouter router_;
  RecordingResourceTrafficEngineLink link_;
  InstrumentingAgents agents_;
  ProtocolObject state_;
  ResourceTrafficAgent agent_;
  DocumentLoadState load_;
  RequestInitiatorInfo initiator_;
};

TEST(ResourceTrafficAgentAloneTest, EnableWithoutNotifierDoesNothing) {
  InstrumentingAgents agents;
  ResourceTrafficAgent agent(nullptr, nullptr);
  // Without a notifier enable still reports success but takes no effect: the limits 5 and 6 are
  // not applied and the agent is not registered.
  EXPECT_TRUE(agent.Enable(5, 6).IsSuccess());
  EXPECT_FALSE(agents.HasAgents(AgentKind::kTraffic));
  EXPECT_EQ(agent.store()->maximum_total(), uint64_t{kDefaultTrafficTotalLimit});
  EXPECT_FALSE(agent.enabled());
}

TEST_F(ResourceTrafficAgentTest, EnableDisableAndRestoreUseTheLastEnablesLimits) {
  EXPECT_EQ(Send("enable", R"({"maxResourceBufferSize":500})"), kOk);
  EXPECT_TRUE(agents_.HasAgents(AgentKind::kTraffic));
  EXPECT_EQ(agent_.store()->maximum_total(), uint64_t{kDefaultTrafficTotalLimit});
  EXPECT_EQ(agent_.store()->maximum_per_resource(), 500u);
  // These limits reach the store at once but are not what a restore brings back, as the second
  // agent below shows.
  EXPECT_EQ(Send("setBufferLimits", R"({"totalBufferLimit":70,"resourceBufferLimit":60})"), kOk);
  EXPECT_EQ(agent_.store()->maximum_total(), 70u);

  // A new agent over the same state comes back with the enable's limits, not the later ones.
  RecordingChannel other_channel;
  // The second agent has its own channel, router and agents list, so the state object is the one
  // thing it shares with the first, and what it restores must come from there.
  ProtocolRouter other_router(&other_channel, false);
  InstrumentingAgents other_agents;
  ResourceTrafficAgent restored(nullptr, nullptr);
  restored.Attach(&other_agents, &other_router, &state_);
  restored.Restore();
  EXPECT_TRUE(other_agents.HasAgents(AgentKind::kTraffic));
  EXPECT_EQ(restored.store()->maximum_per_resource(), 500u);
  EXPECT_EQ(restored.store()->maximum_total(), uint64_t{kDefaultTrafficTotalLimit});
  // The list was given a plain pointer to the restored agent, so the agent is taken out before
  // these locals are destroyed.
  other_agents.RemoveAgent(AgentKind::kTraffic, &restored);

  // Disable keeps the other settings and empties the user agent; restore then stays disabled.
  EXPECT_EQ(Send("setIdentityOverride", R"({"identity":"tool/2"})"), kOk);
  EXPECT_EQ(Send("setExtraHeaders", R"({"headers":{"X-A":"1"}})"), kOk);
  EXPECT_EQ(Send("setBlockedPatterns", R"({"patterns":["ads"]})"), kOk);
  EXPECT_EQ(Send("setLoadModeOverride", R"({"bypassCache":true})"), kOk);
  EXPECT_EQ(Send("disable"), kOk);
  EXPECT_FALSE(agents_.HasAgents(AgentKind::kTraffic));
  EXPECT_EQ(RefStringToUtf8(agent_.identity_override()), "");
  EXPECT_NE(agent_.extra_headers(), nullptr);
  EXPECT_NE(agent_.blocked_patterns(), nullptr);
  EXPECT_TRUE(agent_.load_mode_override());
  // The stored override survives the disable but has no effect until the domain is enabled again,
  // which is why the setting and the effective answer differ.
  EXPECT_FALSE(agent_.IsCacheBypassed());
  // The disable is recorded in the state too, so restoring from it must not register the agent
  // again.
  agent_.Restore();
  EXPECT_FALSE(agents_.HasAgents(AgentKind::kTraffic));
}

TEST_F(ResourceTrafficAgentTest, UserAgentOverrideAppliesOnlyWhenSet) {
  RefString user_agent = MakeProtocolText("engine/1");
  // With no override set, the engine's own text has to come through unchanged.
  agent_.ApplyUserAgentOverride(&user_agent);
  EXPECT_EQ(RefStringToUtf8(user_agent), "engine/1");
  // The JSON quotes are part of these literals, because the values are spliced into the parameters
  // without further quoting.
  for (const char* bad : {R"("a\rb")", R"("a\nb")", R"("a\u0000b")"}) {
    EXPECT_EQ(Send("setIdentityOverride", std::string(R"({"identity":)") + bad + "}"),
              Error(kForbiddenIdentityMessage))
        << bad;
  }
  // The refused texts above leave the command usable: a good value is accepted afterwards and then
  // replaces the engine's text.
  EXPECT_EQ(Send("setIdentityOverride", R"({"identity":"tool/3"})"), kOk);
  agent_.ApplyUserAgentOverride(&user_agent);
  EXPECT_EQ(RefStringToUtf8(user_agent), "tool/3");
}

TEST(ResourceTrafficPatternTest, WildcardsAreUnanchoredPieces) {
  struct Case {
    const char* url;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"https://a.test/x.png", "", true},
      {"https://a.test/x.png", "**", true},
      {"https://a.test/x.png", "a.test", true},
      {"https://a.test/x.png", "*.png", true},
      {"https://a.test/x.png?y", "a.*png", true},
      {"https://a.test/png/x.css", "a.*png", true},
      {"https://a.test/x.css", "png*a.test", false},
      {"https://a.test/x.css", "A.TEST", false},
      {"https://a.test/x.css", "x.css*x.css", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWildcardPattern(MakeProtocolText(c.url), MakeProtocolText(c.pattern)),
              c.matches)
        << c.url << " " << c.pattern;
  }
  // A null URL has no place for the piece "a" and so does not match.
  EXPECT_FALSE(MatchesWildcardPattern(RefString(), MakeProtocolText("a")));
}

TEST_F(ResourceTrafficAgentTest, EmulationClearsOnlyForOnlineWithThreeExactZeros) {
  // The first case clears the override although a connection type is given; each of the others has
  // one value that keeps the override in force. The bandwidth follows the download figure: an
  // upload of 0.5 would show as 0.000004 if it counted. Kind 9 appears where no type was sent.
  struct Case {
    const char* params;
    const char* call;
  } cases[] = {
      {R"({"offline":false,"latency":0,"downloadThroughput":0,"uploadThroughput":0,)"
       R"("connectionType":"wifi"})",
       "clear override"},
      {R"({"offline":false,"latency":1,"downloadThroughput":0,"uploadThroughput":0})",
       "override online=1 kind=9 bandwidth=0.000000"},
      {R"({"offline":true,"latency":0,"downloadThroughput":0,"uploadThroughput":0})",
       "override online=0 kind=9 bandwidth=0.000000"},
      {R"({"offline":false,"latency":0,"downloadThroughput":0,"uploadThroughput":0.5,)"
       R"("connectionType":"cellular3g"})",
       "override online=1 kind=2 bandwidth=0.000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Send("emulateConditions", c.params), kOk) << c.params;
    EXPECT_EQ(link_.calls.back(), c.call) << c.params;
  }
  // The count is taken first to show that the refused command below does not reach the engine.
  size_t calls = link_.calls.size();
  EXPECT_EQ(Send("emulateConditions", R"({"offline":true,"latency":0,"downloadThroughput":0,)"
                                      R"("uploadThroughput":0,"connectionType":"pigeon"})"),
            Error(kUnknownConnectionKindMessage));
  EXPECT_EQ(link_.calls.size(), calls);
  // The parser itself does not fail on an unlisted text but gives 9, the same value as for a
  // missing type. The command therefore has to tell the two apart before it accepts the call.
  EXPECT_EQ(ParseConnectionType(MakeProtocolText("pigeon")), 9);
  EXPECT_EQ(ParseConnectionType(MakeProtocolText("other")), 7);
}

TEST_F(ResourceTrafficAgentTest, OutgoingRequestsGetExtraHeadersAndTagsAfterTheReport) {
  ASSERT_EQ(Send("enable"), kOk);
  // A number member (a restored state may hold one) is skipped.
  auto headers = std::make_unique<ProtocolObject>();
  headers->SetString("X-Extra", MakeProtocolText("yes"));
  headers->SetInteger("X-Number", 7);
  // The headers are written straight into the state because setExtraHeaders refuses a member that
  // is not a text, so the number could not get there through the command.
  state_.GetObject("resourceTraffic")->SetObject("extraHeaders", std::move(headers));
  EXPECT_EQ(Send("setDispatchModeOverride", R"({"bypassWorkers":true})"), kOk);
  EXPECT_EQ(Send("setLoadModeOverride", R"({"bypassCache":true})"), kOk);
  agent_.SetTaggingHeaderValue(MakeProtocolText("tag-1"));

  // With the cache bypass on, destination class 5 gets the media variant of the mode, unless the
  // request kind is kRequestKindKeepsMediaCacheMode, which brings back the plain bypass.
  struct Case {
    int32_t destination;
    int32_t kind;
    int32_t cache_mode;
  } cases[] = {{0, 0, kCacheModeBypass},
               {5, 0, kCacheModeBypassForMedia},
               {5, kRequestKindKeepsMediaCacheMode, kCacheModeBypass}};
  uint32_t identifier = 1;
  for (const Case& c : cases) {
    FetchRequestInfo request;
    request.destination_class = c.destination;
    request.request_kind = c.kind;
    size_t before = channel_.notifications.size();
    // The agent changes the request in place, so the checks that follow read the same object that
    // was passed in.
    Start(identifier, "https://a.test/" + std::to_string(identifier), &request);
    EXPECT_EQ(request.cache_mode, c.cache_mode);
    // Compared as a whole, so a further flag beside these two would fail as well.
    EXPECT_EQ(request.option_flags, kRequestReportedToolFlag | kRequestSkipsCachesFlag);
    EXPECT_EQ(request.service_mode, kServiceModeNone);
    EXPECT_EQ(request.tagging_header, "tag-1");
    // Must stop the test when the header is missing, since the next check dereferences the result.
    ASSERT_NE(FindTrafficHeader(request.headers, kRequestIdHeaderName), nullptr);
    EXPECT_EQ(*FindTrafficHeader(request.headers, kRequestIdHeaderName),
              RefStringToUtf8(ResourceTrafficAgent::RequestIdFor(identifier)));
    EXPECT_EQ(FindTrafficHeader(request.headers, "X-Number"), nullptr);
    ASSERT_EQ(Methods(before), std::vector<std::string>{"requestStarting"});
    std::unique_ptr<ProtocolValue> params = Params(before);
    // The report lists X-Extra alone although the request now carries the request id header too:
    // the extra headers go in before the report is built, the id and the tag after it.
    EXPECT_EQ(Member(params->AsObject()->Get("request"), "headers"), R"({"X-Extra":"yes"})");
    ++identifier;
  }

  // Ignored initiators are not touched at all.
  FetchRequestInfo ignored;
  // The shared initiator is changed here, so a later Start in this test would be ignored too.
  initiator_.kind_name = MakeProtocolText(kIgnoredInitiatorKind);
  size_t before = channel_.notifications.size();
  Start(9, "https://a.test/ignored", &ignored);
  EXPECT_TRUE(ignored.headers.empty());
  EXPECT_EQ(channel_.notifications.size(), before);
}

TEST_F(ResourceTrafficAgentTest, BlockedPatternsAndBlockedRequests) {
  ASSERT_EQ(Send("enable"), kOk);
  FetchRequestInfo request;
  request.url = "https://a.test/ads/banner.png";
  bool blocked = false;
  // Without stored patterns the output stays false. The same request is asked about again once
  // patterns are set.
  agent_.ShouldBlockRequest(request, &blocked);
  EXPECT_FALSE(blocked);
  // The repeated "tracker" collapses, as patterns are the keys of an object. "ads*.png" is the one
  // that matches the URL: "ads" is found first and ".png" after "/banner".
  EXPECT_EQ(Send("setBlockedPatterns", R"({"patterns":["tracker","ads*.png","tracker"]})"), kOk);
  EXPECT_EQ(RefStringToUtf8(agent_.blocked_patterns()->ToJsonText()),
            R"({"tracker":true,"ads*.png":true})");
  agent_.ShouldBlockRequest(request, &blocked);
  EXPECT_TRUE(blocked);

  // Identifier 4 was never announced through Start, so the agent reports the start itself and then
  // the failure, giving the client a complete pair.
  agent_.OnRequestBlocked(nullptr, 4, &request, &load_, initiator_, 3);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"requestStarting", "loadFailed"}));
  std::unique_ptr<ProtocolValue> failed = Params(1);
  // The empty error text and the false canceled flag are both written out; they are not dropped
  // the way unset optional members are.
  EXPECT_EQ(Member(failed.get(), "errorText"), R"("")");
  EXPECT_EQ(Member(failed.get(), "canceled"), "false");
  EXPECT_EQ(Member(failed.get(), "blockedReason"), R"("inspector")");
  EXPECT_EQ(Member(failed.get(), "type"), R"("Other")");
}

TEST(ResourceTrafficObjectsTest, ResponseStatusHeadersAndBlankFlag) {
  // Status and headers are chosen independently between the response and its load information.
  // "load status 0" keeps the response's 201 but takes the load's header B, while "load status"
  // takes 203 from the load and falls back to the response's header A. A response is blank when it
  // has neither status, headers nor MIME type.
  struct Case {
    const char* name;
    bool load_information;
    int32_t load_status;
    bool load_headers;
    bool response_header;
    const char* mime_type;
    double status;
    const char* headers;
    bool blank;
  } cases[] = {
      {"bare", false, 0, false, false, "", 0, "{}", true},
      {"one header", false, 0, false, true, "", 0, R"({"A":"r"})", false},
      {"mime type", false, 0, false, false, "text/css", 0, "{}", false},
      {"load status 0", true, 0, true, true, "", 201, R"({"B":"l"})", false},
      {"load status", true, 203, false, true, "", 203, R"({"A":"r"})", false},
  };
  for (const Case& c : cases) {
    FetchResponseInfo response;
    response.url = "https://a.test/";
    // Keyed on the first letter of the case name: the two "load" cases get 201, the others 0.
    // Renaming a case can therefore change what it tests.
    response.status = c.name[0] == 'l' ? 201 : 0;
    response.status_text = "from response";
    response.mime_type = c.mime_type;
    if (c.response_header) response.headers = {{"A", "r"}};
    if (c.load_information) {
      response.load_information = std::make_unique<LoadInformation>();
      response.load_information->status_code = c.load_status;
      response.load_information->status_text = "from load";
      if (c.load_headers) response.load_information->response_headers = {{"B", "l"}};
    }
    // Starts as the opposite of the expected value, so the check passes only if the builder really
    // writes the flag.
    bool blank = !c.blank;
    std::unique_ptr<ResourceTrafficResponse> object =
        BuildReceivedResponseObject(&response, nullptr, &blank);
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_EQ(object->status, c.status) << c.name;
    EXPECT_EQ(RefStringToUtf8(object->headers->ToJsonText()), c.headers) << c.name;
    EXPECT_EQ(blank, c.blank) << c.name;
    if (c.load_information) {
      // The status text follows the status code: the load's text is used when its code is not 0,
      // otherwise the response's own.
      EXPECT_EQ(RefStringToUtf8(object->status_text),
                c.load_status != 0 ? "from load" : "from response")
          << c.name;
    }
  }
  FetchResponseInfo null_response;
  // A null response gives no object and leaves the caller's flag alone, so the flag keeps its
  // initial value.
  null_response.is_null = true;
  bool untouched = true;
  EXPECT_EQ(BuildReceivedResponseObject(&null_response, nullptr, &untouched), nullptr);
  EXPECT_TRUE(untouched);
}

TEST(ResourceTrafficObjectsTest, SecurityFromStateTwoAndProtocolChoice) {
  // The security texts are filled in every round, so the state alone decides whether the details
  // appear: 0 and 1 leave them out, 2 and 3 include them.
  for (int32_t state : {0, 1, 2, 3}) {
    FetchResponseInfo response;
    response.url = "https://a.test/";
    response.security_state = state;
    response.security.texts[0] = "TLS 1.3";
    response.security.entries.resize(1);
    std::unique_ptr<ResourceTrafficResponse> object =
        BuildReceivedResponseObject(&response, nullptr, nullptr);
    EXPECT_EQ(object->security_details != nullptr, state >= 2) << state;
    if (state >= 2) {
      EXPECT_EQ(object->security_details->stamp_list->size(), 1u);
    }
    // With neither load information nor a protocol version, the URL's scheme is used as the
    // protocol.
    EXPECT_EQ(RefStringToUtf8(*object->protocol), "https");
  }
  FetchResponseInfo response;
  response.url = "https://a.test/";
  response.load_information = std::make_unique<LoadInformation>();
  // The text for security state 0 in the protocol field does not count as a protocol name, so the
  // choice moves on to the version number, and 3 gives "http/1.1".
  response.load_information->protocol = SecurityStateText(0);
  response.has_protocol_version = true;
  response.protocol_version = 3;
  EXPECT_EQ(RefStringToUtf8(*BuildReceivedResponseObject(&response, nullptr, nullptr)->protocol),
            "http/1.1");
  // A real name in the load information wins over the version number, which is still set to 3.
  response.load_information->protocol = "h2";
  EXPECT_EQ(RefStringToUtf8(*BuildReceivedResponseObject(&response, nullptr, nullptr)->protocol),
            "h2");
}

TEST(ResourceTrafficObjectsTest, TimingOrderAndRequestBody) {
  LoadTimingRecord timing;
  timing.base_time = 10;
  // Each mark lies its own number of milliseconds after the base time, so a result shows which
  // mark it was taken from: mark 12 is 10.012 s and comes out as 12.
  for (int mark = 1; mark <= 15; ++mark) timing.marks[mark] = 10 + mark / 1000.0;
  std::unique_ptr<ResourceTrafficTiming> object = BuildLoadTimingObject(timing);
  // The request time stays in seconds at 10, while the others are milliseconds since then. The
  // values do not simply count up: the ssl pair comes from marks 12 and 13, the worker pair from 7
  // and 8.
  const double expected[] = {10, 1, 2, 3, 4, 5, 6, 12, 13, 7, 8, 9, 10};
  const double got[] = {object->request_time, object->proxy_start,  object->proxy_end,
                        object->dns_start,    object->dns_end,      object->connect_start,
                        object->connect_end,  object->ssl_start,    object->ssl_end,
                        object->worker_start, object->worker_ready, object->send_start,
                        object->send_end};
  // Compared with a tolerance because sums such as 10 + 0.001 are not exact in binary floating
  // point.
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(got[i], expected[i], 1e-6) << i;
  // Marks 14 and 15 go as they are; 11 is the headers' end.
  EXPECT_NEAR(object->push_start, 10.014, 1e-9);
  EXPECT_NEAR(object->receive_headers_end, 11, 1e-6);

  FetchRequestInfo request;
  request.has_body = true;
  // A request that claims a body but has no parts yields no post data at all, not an empty text.
  // With parts, they are joined in order without a separator.
  EXPECT_FALSE(BuildOutgoingRequestObject(request)->post_data.has_value());
  request.body_parts = {"a=1", "&b=2"};
  EXPECT_EQ(RefStringToUtf8(*BuildOutgoingRequestObject(request)->post_data), "a=1&b=2");
}

TEST_F(ResourceTrafficAgentTest, ARedirectPurgesTheFirstLegAndCarriesTheResponse) {
  ASSERT_EQ(Send("enable"), kOk);
  Start(3, "https://a.test/old");
  agent_.OnResponse(nullptr, 3, &load_, Response("https://a.test/old", 200), nullptr);
  agent_.OnDataReceived(3, reinterpret_cast<const uint8_t*>("first"), 5);
  // The five bytes of "first" are what the redirect below has to free again.
  EXPECT_EQ(agent_.store()->current_total(), 5u);
  FetchResponseInfo redirect = Response("https://a.test/old", 301);
  // A redirect arrives as a new start under the same identifier, with the response that caused it.
  // The record is reused: its URL becomes the new one and the body of the first leg is dropped, so
  // the two bodies cannot mix.
  Start(3, "https://a.test/new", nullptr, &redirect);
  EXPECT_EQ(agent_.store()->current_total(), 0u);
  ResourceTrafficStoreEntry* record = agent_.store()->Find(ResourceTrafficAgent::RequestIdFor(3));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->url, "https://a.test/new");
  EXPECT_EQ(record->data, nullptr);
  // The last notification is the second requestStarting, which carries the redirect's response; no
  // separate response message is looked for.
  std::unique_ptr<ProtocolValue> second = Params(channel_.notifications.size() - 1);
  EXPECT_EQ(Member(Member(second.get(), "redirectResponse") == "<absent>"
                       ? nullptr
                       : second->AsObject()->Get("redirectResponse"),
                   "status"),
            "301");
}

TEST_F(ResourceTrafficAgentTest, ResponsesDataAndCompletion) {
  ASSERT_EQ(Send("enable", R"({"maxResourceBufferSize":16})"), kOk);
  Start(1, "https://a.test/a.txt");
  agent_.OnResponse(nullptr, 1, &load_, Response("https://a.test/a.txt", 200), nullptr);
  // Encoded bytes send no message by themselves. They are held until the next data notice, which
  // then reports 40 together with its own 5 bytes.
  agent_.OnEncodedDataLength(1, 40);
  agent_.OnDataReceived(1, reinterpret_cast<const uint8_t*>("hello"), 5);
  // These 3 bytes come after the last data, so the end of the load has to send them in an extra
  // dataArrived with a data length of 0. 40 and 3 add up to the 43 passed as the finished total.
  agent_.OnEncodedDataLength(1, 3);
  agent_.OnLoadFinished(1, 0, 43);
  EXPECT_EQ(Methods(), (std::vector<std::string>{"requestStarting", "responseArrived",
                                                 "dataArrived", "dataArrived", "loadFinished"}));
  EXPECT_EQ(Member(Params(2).get(), "encodedDataLength"), "40");
  EXPECT_EQ(Member(Params(3).get(), "dataLength"), "0");
  EXPECT_EQ(Member(Params(3).get(), "encodedDataLength"), "3");
  // A finish time of 0 becomes now.
  EXPECT_NE(Member(Params(4).get(), "timestamp"), "0");
  EXPECT_EQ(
      Send("getStoredBody",
           R"({"requestId":")" + RefStringToUtf8(ResourceTrafficAgent::RequestIdFor(1)) + R"("})"),
      R"({"id":1,"result":{"body":"hello","base64Encoded":false}})");

  // A body whose text is over the per-record limit (16-bit text counts twice) is purged when it
  // ends, and says so.
  Start(2, "https://a.test/big.txt");
  agent_.OnResponse(nullptr, 2, &load_, Response("https://a.test/big.txt", 200), nullptr);
  // Ten raw bytes are still under the limit of 16; it is the decoded 16-bit text of 20 that goes
  // over it. "hello" needed 10 and stayed.
  agent_.OnDataReceived(2, reinterpret_cast<const uint8_t*>("0123456789"), 10);
  agent_.OnLoadFinished(2, 5, 10);
  EXPECT_EQ(
      Send("getStoredBody",
           R"({"requestId":")" + RefStringToUtf8(ResourceTrafficAgent::RequestIdFor(2)) + R"("})"),
      Error(kBodyEvictedMessage));

  // Not modified: the resource's size is reported as data.
  FakeResource cached;
  // The size is the one value the fake has to supply here: no data is received for this request,
  // so the 1000 in the last message must come from the resource.
  cached.size = 1000;
  size_t before = channel_.notifications.size();
  Start(5, "https://a.test/c.css");
  FetchResponseInfo not_modified = Response("https://a.test/c.css", 200);
  // The flag and not the status marks the response, which still says 200.
  not_modified.not_modified = true;
  agent_.OnResponse(nullptr, 5, &load_, not_modified, &cached);
  EXPECT_EQ(Methods(before),
            (std::vector<std::string>{"requestStarting", "responseArrived", "dataArrived"}));
  EXPECT_EQ(Member(Params(before + 1).get(), "response") != "<absent>", true);
  EXPECT_EQ(Member(Params(before + 2).get(), "dataLength"), "1000");

  // A blank response is recorded but not reported.
  before = channel_.notifications.size();
  Start(6, "https://a.test/blank");
  // Status 0, no headers and an empty MIME type are what makes a response blank.
  agent_.OnResponse(nullptr, 6, &load_, Response("https://a.test/blank", 0, ""), nullptr);
  EXPECT_EQ(Methods(before), std::vector<std::string>{"requestStarting"});
}

TEST_F(ResourceTrafficAgentTest, ResponseBodiesAnswerInOrder) {
  ASSERT_EQ(Send("enable"), kOk);
  // Asks for a body by the engine's numeric identifier, turning it into the protocol's id on the
  // way.
  auto body = [&](uint32_t identifier) {
    return Send("getStoredBody",
                R"({"requestId":")" +
                    RefStringToUtf8(ResourceTrafficAgent::RequestIdFor(identifier)) + R"("})");
  };
  // An identifier that was never started gives a different refusal from identifier 2 below, which
  // is known but has no body.
  EXPECT_EQ(body(99), Error(kNoResourceWithIdMessage));
  FakeResource cached;
  cached.text = "from the cache";
  Start(1, "https://a.test/r");
  // No data is received for this request, so the body has to come from the cached resource passed
  // with the response.
  agent_.OnResponse(nullptr, 1, &load_, Response("https://a.test/r", 200), &cached);
  EXPECT_EQ(body(1), R"({"id":1,"result":{"body":"from the cache","base64Encoded":false}})");
  // Content the engine hands over wins over the cached resource.
  agent_.OnContentAvailable(1, MakeProtocolText("decoded"));
  EXPECT_EQ(body(1), R"({"id":1,"result":{"body":"decoded","base64Encoded":false}})");
  Start(2, "https://a.test/none");
  EXPECT_EQ(body(2), Error(kNoBodyDataMessage));
  // Non-text bodies come in Base64.
  Start(3, "https://a.test/p.gif");
  agent_.OnResponse(nullptr, 3, &load_, Response("https://a.test/p.gif", 200, "image/gif"),
                    nullptr);
  // The response's type image/gif makes these bytes go out in Base64 once the load has ended.
  agent_.OnDataReceived(3, reinterpret_cast<const uint8_t*>("GIF"), 3);
  agent_.OnLoadFinished(3, 1, 3);
  EXPECT_EQ(body(3), R"({"id":1,"result":{"body":"R0lG","base64Encoded":true}})");
}

TEST_F(ResourceTrafficAgentTest, BlobReaderAnswersOnce) {
  ASSERT_EQ(Send("enable"), kOk);
  DispatchOutcome outcome = router_.Dispatch(
      ParseJsonValueFromText(R"({"id":1,"method":"ResourceTraffic.enable","params":{}})"));
  (void)outcome;
  size_t before = channel_.replies.size();
  // The callback carries call id 7 instead of the 1 that Send uses, so the reply checked below can
  // only belong to the reader.
  auto callback = std::make_unique<ResourceTrafficBackend::GetStoredBodyCallback>(
      router_.DispatcherFor("ResourceTraffic"), 7, 0);
  BodyBlobReader reader(nullptr, MakeProtocolText("text/plain"), RefString(), std::move(callback),
                        100);
  reader.DataReceived(reinterpret_cast<const uint8_t*>("ab"), 2);
  // An empty chunk with a null pointer is accepted and adds nothing to the two bytes already
  // collected.
  reader.DataReceived(nullptr, 0);
  reader.Finished();
  // The first Finished has used up the answer, so neither this failure nor the second Finished may
  // reply again; the count below must rise by exactly one.
  reader.Failed();
  reader.Finished();
  ASSERT_EQ(channel_.replies.size(), before + 1);
  EXPECT_EQ(channel_.replies.back(), R"({"id":7,"result":{"body":"ab","base64Encoded":false}})");
}

TEST_F(ResourceTrafficAgentTest, ConnectionChainOfTheFirstSameOriginRecordWithOne) {
  // No enable is sent, yet the records exist: the lookups below dereference them. Starting a
  // request records it whether or not the domain is enabled.
  for (uint32_t identifier : {1u, 2u, 3u})
    Start(identifier, "https://a.test/" + std::to_string(identifier));
  agent_.store()->Find(ResourceTrafficAgent::RequestIdFor(2))->string_list = {
      MakeProtocolText("ab")};
  // Record 1 has no list and is passed over, record 2 answers with "ab", and the "zz" of this
  // third record is not added although its origin is the same.
  agent_.store()->Find(ResourceTrafficAgent::RequestIdFor(3))->string_list = {
      MakeProtocolText("zz")};
  EXPECT_EQ(Send("getOriginStringList", R"({"origin":"https://a.test"})"),
            R"({"id":1,"result":{"names":["YWI="]}})");
}

TEST_F(ResourceTrafficAgentTest, ContentLookupTriesFetcherThenSharedCacheThenStore) {
  ASSERT_EQ(Send("enable"), kOk);
  FakeResource fetched, shared, empty;
  fetched.text = "fetched";
  shared.text = "shared";
  // f.css is in both maps with different texts, so the answer "fetched" proves that the fetcher is
  // asked first. s.css is in the shared cache alone.
  link_.fetcher["https://a.test/f.css"] = &fetched;
  link_.shared_cache["https://a.test/f.css"] = &shared;
  link_.shared_cache["https://a.test/s.css"] = &shared;
  // A resource that hands out nothing leaves the answer to the store.
  link_.fetcher["https://a.test/t.css"] = &empty;
  Start(1, "https://a.test/t.css");
  agent_.OnContentAvailable(1, MakeProtocolText("stored"));
  Start(2, "https://a.test/purged.css");
  // Set by hand to get a record whose content is gone without having to fill the store past its
  // limits.
  agent_.store()->Find(ResourceTrafficAgent::RequestIdFor(2))->purged = true;

  // The result tells whether the URL is known, not whether there is a text: the purged record
  // gives true with a null text, the unknown URL gives false.
  struct Case {
    const char* url;
    bool found;
    const char* text;
  } cases[] = {
      {"https://a.test/f.css", true, "fetched"},      {"https://a.test/s.css", true, "shared"},
      {"https://a.test/t.css", true, "stored"},       {"https://a.test/purged.css", true, nullptr},
      {"https://a.test/unknown.css", false, nullptr},
  };
  for (const Case& c : cases) {
    RefString text;
    // Starts as true, so the later check shows that the lookup has written the flag.
    bool base64 = true;
    EXPECT_EQ(agent_.FetchResourceContent(nullptr, c.url, &text, &base64), c.found) << c.url;
    if (c.text != nullptr) {
      EXPECT_EQ(RefStringToUtf8(text), c.text) << c.url;
      EXPECT_FALSE(base64) << c.url;
    } else if (c.found) {
      EXPECT_TRUE(text.IsNull()) << c.url;
    }
  }
}

TEST_F(ResourceTrafficAgentTest, ReplayReportsErrorsAndKeepsReplaysUntilReleased) {
  ASSERT_EQ(Send("enable"), kOk);
  int context_marker = 0;
  // The address of a local int stands for the script context. It serves as an identity to compare,
  // and nothing may dereference it as a real context.
  auto* context = reinterpret_cast<ExecutionContext*>(&context_marker);
  int client = 0;
  int script_request = 0;
  // The same name appears twice, and the record checked below keeps the later value "2".
  TrafficHeaderMap headers = {{"X-A", "1"}, {"X-A", "2"}};
  // The order matters: opening notes the request's facts under its client, Start then announces
  // the load, and linking ties identifier 8 to the client. The recorded request can be read from
  // the store after that.
  agent_.OnScriptRequestOpening(&script_request, context, &client, MakeProtocolText("POST"),
                                "https://a.test/api", true, nullptr, headers, false);
  initiator_.kind_name = MakeProtocolText(kScriptRequestInitiatorKind);
  Start(8, "https://a.test/api");
  agent_.OnScriptRequestLinked(8, &client);
  EXPECT_TRUE(agent_.HasClientEntry(&client));
  RefString first = ResourceTrafficAgent::RequestIdFor(8);
  std::shared_ptr<RecordedRequest> recorded = agent_.store()->RecordedRequestFor(first);
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(recorded->headers.at("X-A"), "2");

  // A redirected id finds the record too; each replay is kept.
  auto alias = ResourceTrafficStoreEntry::Allocate();
  alias->request_id = MakeProtocolText("9.9");
  agent_.store()->AddEntry(alias);
  // Points 9.9 at the first id. The entry under 9.9 has no recorded request of its own, so the
  // replay can succeed only by following the alias.
  agent_.store()->AddAlias(MakeProtocolText("9.9"), first);
  EXPECT_EQ(Send("replayRecordedRequest", R"({"requestId":"9.9"})"), kOk);
  EXPECT_EQ(Send("replayRecordedRequest", R"({"requestId":")" + RefStringToUtf8(first) + "\"}"),
            kOk);
  // Both commands replay the same recorded request, once through the alias, and each replay is
  // held separately.
  EXPECT_EQ(agent_.replay_count(), 2u);

  // Errors opening or sending are reported, and nothing is sent.
  struct Case {
    const char* method;
    const char* url;
    const char* header;
    const char* message;
  } cases[] = {
      {"GE T", "https://a.test/api", "X-A", kBadReplayMethodMessage},
      {"GET", "not a url", "X-A", kBadReplayUrlMessage},
      {"GET", "https://a.test/api", "X A", kBadReplayHeaderMessage},
  };
  size_t calls = link_.calls.size();
  for (const Case& c : cases) {
    // Edits the record through the shared pointer, so the store sees the change without being
    // given the request again.
    recorded->method = MakeProtocolText(c.method);
    recorded->url = c.url;
    recorded->headers = {{c.header, "1"}};
    EXPECT_EQ(Send("replayRecordedRequest", R"({"requestId":")" + RefStringToUtf8(first) + "\"}"),
              Error(c.message))
        << c.message;
  }
  EXPECT_EQ(link_.calls.size(), calls);

  // A destroyed context drops the record.
  agent_.OnContextDestroyed(context);
  // The first attempt after the context goes still reports the context as gone, not a missing
  // record; the lookup below then finds the record removed.
  EXPECT_EQ(Send("replayRecordedRequest", R"({"requestId":")" + RefStringToUtf8(first) + "\"}"),
            Error(kRequestContextGoneMessage));
  EXPECT_EQ(agent_.store()->RecordedRequestFor(first), nullptr);

  // Finishing releases through the timer's work, not at once.
  agent_.ReleaseReplayedRequest(&script_request);  // never replayed: nothing
  EXPECT_EQ(agent_.replay_count(), 2u);
  // The end of the script request drops the client's entry, which is what lets the same address be
  // used for a later request.
  agent_.OnScriptRequestFinished(nullptr, &client, &client, MakeProtocolText("POST"),
                                 "https://a.test/api", true);
  EXPECT_FALSE(agent_.HasClientEntry(&client));
}

TEST_F(ResourceTrafficAgentTest, SynchronousScriptRequestsFlushTheirReport) {
  ASSERT_EQ(Send("enable"), kOk);
  int client = 0;
  agent_.OnScriptRequestOpening(&client, nullptr, &client, MakeProtocolText("GET"),
                                "https://a.test/sync", false, nullptr, {}, false);
  // Read after the opening, so the one additional flush can come only from Start. The opening
  // passes false where the other script requests here pass true, and that makes the report go out
  // at once.
  int flushes = channel_.flushes;
  Start(2, "https://a.test/sync");
  EXPECT_EQ(channel_.flushes, flushes + 1);
}

TEST_F(ResourceTrafficAgentTest, SocketsAndStreamMessages) {
  ASSERT_EQ(Send("enable"), kOk);
  agent_.OnSocketCreated(nullptr, 4, "wss://a.test/s");
  // With no initiator known the member is left out, not written as null.
  EXPECT_EQ(Member(Params(0).get(), "initiator"), "<absent>");
  ResourceTrafficAgent::SocketHandshake request;
  // A handshake without headers is still reported with an empty headers object.
  agent_.OnSocketHandshakeRequest(nullptr, 4, request);
  EXPECT_EQ(Member(Params(1)->AsObject()->Get("request"), "headers"), "{}");
  ResourceTrafficAgent::SocketHandshake response;
  response.status = 101;
  // No handshake request is passed, so the response omits requestHeaders. The second call passes
  // an empty one, and the member appears as {}.
  agent_.OnSocketHandshakeResponse(nullptr, 4, nullptr, response);
  EXPECT_EQ(Member(Params(2)->AsObject()->Get("response"), "requestHeaders"), "<absent>");
  agent_.OnSocketHandshakeResponse(nullptr, 4, &request, response);
  EXPECT_EQ(Member(Params(3)->AsObject()->Get("response"), "requestHeaders"), "{}");
  agent_.OnSocketMessageReceived(4, 1, true, reinterpret_cast<const uint8_t*>("hi"), 2);
  // A null pointer with length 0 is a valid empty message and gives an empty payload text.
  // Received messages go out as socketFrameA, sent ones as socketFrameB.
  agent_.OnSocketMessageSent(4, 2, false, nullptr, 0);
  EXPECT_EQ(Member(Params(4).get(), "response"), R"({"opcode":1,"mask":true,"payloadData":"hi"})");
  EXPECT_EQ(Member(Params(5).get(), "response"), R"({"opcode":2,"mask":false,"payloadData":""})");
  agent_.OnSocketError(4, MakeProtocolText("gone"));
  agent_.OnSocketClosed(nullptr, 4);
  EXPECT_EQ(Methods(), (std::vector<std::string>{
                           "socketAnnounced", "socketHandshakeStarting", "socketHandshakeFinished",
                           "socketHandshakeFinished", "socketFrameA", "socketFrameB",
                           "socketFrameError", "socketNotice"}));

  // Stream messages need a linked client.
  size_t before = channel_.notifications.size();
  int client = 0;
  // The client has no entry yet, so the message is dropped without a notification.
  agent_.OnStreamMessage(&client, MakeProtocolText("a"), MakeProtocolText("b"),
                         MakeProtocolText("c"));
  EXPECT_EQ(channel_.notifications.size(), before);
  agent_.OnScriptRequestOpening(nullptr, nullptr, &client, MakeProtocolText("GET"),
                                "https://a.test/events", true, nullptr, {}, false);
  // Linking gives the client its request identifier, under which its stream messages can be
  // reported.
  agent_.OnScriptRequestLinked(6, &client);
  agent_.OnStreamMessage(&client, MakeProtocolText("a"), MakeProtocolText("b"),
                         MakeProtocolText("c"));
  ASSERT_EQ(Methods(before), std::vector<std::string>{"streamMessage"});
  EXPECT_EQ(Member(Params(before).get(), "data"), R"("c")");
  // Once forgotten, the client is unknown again; the count below stays at the single message sent
  // while it was linked.
  agent_.ForgetScriptClient(&client);
  agent_.OnStreamMessage(&client, MakeProtocolText("a"), MakeProtocolText("b"),
                         MakeProtocolText("c"));
  EXPECT_EQ(channel_.notifications.size(), before + 1);
}

}  // namespace
}  // namespace engine
