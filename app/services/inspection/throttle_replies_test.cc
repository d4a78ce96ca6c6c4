/*
 * Tests the port switch, the parsing of commands, their replies and the way conditions reach the
 * network thread. Replies are compared as written JSON, so a changed key, message or key order
 * fails a test. The reply tests use an agent without a partition, where commands are answered but
 * apply nowhere. The last test adds a loopback server and a network thread, and checks the effect
 * both in the stored record and in real fetches.
 */
#include "app/services/inspection/throttle_replies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/services/base_layer_delegates.h"
#include "app/services/inspection/remote_debugging_port.h"
#include "app/services/partitions/emulated_transaction_factory.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace app {
namespace {

// The caller owns the dictionary and must keep it alive while using pointers into it, such as the
// parameters that ParseInspectionCommand hands out.
std::unique_ptr<base::ValueDictionary> Json(const std::string& text) {
  std::unique_ptr<base::Value> value = base::ReadJson(text);
  EXPECT_NE(value, nullptr) << text;
  return base::ValueDictionary::TakeFromOwned(std::move(value));
}

std::string Text(const base::Value* value) {
  // A missing reply becomes a text of its own, so it shows up as a readable mismatch and is not
  // dereferenced.
  if (value == nullptr) return "null";
  std::string text;
  EXPECT_TRUE(base::JsonWriter::WriteDefault(*value, &text));
  return text;
}

// The table holds both sides of each limit: 0 and 1, 65534 and 65535. 4294967297 is 2^32 + 1,
// which would pass as port 1 if it were cut to 32 bits. The last two values contain characters
// above 0x7F, which ParsePort refuses before it parses any number.
TEST(InspectionSocketFactoryTest, KeepsPortsFromOneTo65534) {
  struct Case {
    std::u16string value;
    int32_t port;
  } cases[] = {
      {u"0", 0},          {u"65535", 0},        {u"-1", 0},       {u"65534", 65534},
      {u"1", 1},          {u"9222", 9222},      {u"", 0},         {u"12a", 0},
      {u"4294967297", 0}, {u"\u0663\u0663", 0}, {u"80\u00e9", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.value));
    // A new command line for each case, so no switch is left over from the case before.
    base::CommandLine line;
    line.LoadFromArgumentList({u"kiln", u"--inspection-port=" + c.value});
    std::unique_ptr<InspectionSocketFactory> factory = CreateInspectionSocketFactory(line);
    EXPECT_EQ(factory->port(), c.port);
    EXPECT_EQ(factory->address(), "127.0.0.1");
  }
  // Without the switch ParsePort is not called, and the port keeps its starting value of 0.
  base::CommandLine none;
  none.LoadFromArgumentList({u"kiln"});
  EXPECT_EQ(CreateInspectionSocketFactory(none)->port(), 0);
}

TEST(InspectionCommandTest, ParsesIdMethodAndParameters) {
  int32_t id = 0;
  std::string method;
  const base::ValueDictionary* params = nullptr;
  // Each text breaks one rule: a negative id, no id, a fractional id, a method that is no string,
  // no method. The 1.5 shows that a fraction is refused and not cut down to 1.
  for (const char* bad :
       {R"({"id":-1,"method":"A.b"})", R"({"method":"A.b"})", R"({"id":1.5,"method":"A.b"})",
        R"({"id":1,"method":2})", R"({"id":1})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseInspectionCommand(*Json(bad), &id, &method, &params));
  }
  // Kept in a variable because params points into it in the checks that follow.
  auto command = Json(R"({"id":3,"method":"A.b","params":{"x":1}})");
  ASSERT_TRUE(ParseInspectionCommand(*command, &id, &method, &params));
  EXPECT_EQ(id, 3);
  EXPECT_EQ(method, "A.b");
  ASSERT_NE(params, nullptr);
  EXPECT_TRUE(params->ContainsKey("x"));
  // An id of 0 is the lowest that is accepted. The temporary dictionary ends with this statement,
  // which does not matter here because params is expected to be null and is only compared.
  ASSERT_TRUE(ParseInspectionCommand(*Json(R"({"id":0,"method":"A.b","params":[1]})"), &id, &method,
                                     &params));
  EXPECT_EQ(params, nullptr) << "parameters that are no dictionary are none";
}

// The errors name the first bad parameter in the order offline, latency, download, upload, and
// carry the command's id; a command that passes answers an empty result.
TEST(InspectionCommandTest, EmulationRepliesNameTheFirstBadParameter) {
  // The reply field is the name of the parameter the error should give, or empty when the command
  // should pass. An offline of 1 fails because a number is not taken as a boolean. A download of
  // -3 passes the check, so the case without upload is reported for upload.
  struct Case {
    const char* params;
    std::string reply;
  } cases[] = {
      {nullptr, "offline"},
      {R"({})", "offline"},
      {R"({"offline":1,"latency":0,"downloadThroughput":0,"uploadThroughput":0})", "offline"},
      {R"({"offline":true,"downloadThroughput":0,"uploadThroughput":0})", "latency"},
      {R"({"offline":true,"latency":0,"downloadThroughput":"9","uploadThroughput":0})",
       "downloadThroughput"},
      {R"({"offline":false,"latency":5,"downloadThroughput":-3})", "uploadThroughput"},
      {R"({"offline":false,"latency":5,"downloadThroughput":-3,"uploadThroughput":2.5})", ""},
  };
  InspectionCommandHandler handler;
  // The entry is made without a request context getter, so the command that passes is answered
  // although its conditions go nowhere.
  auto host = base::MakeRefCounted<runtime_base::InspectionAgentHost>(
      base::MakeRefCounted<runtime_base::InspectableAgentEntry>(runtime_base::kPageAgentKind));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params == nullptr ? "no parameters" : c.params);
    // Left without its closing brace so that parameters can be added. A null case leaves the key
    // out altogether, while {} sends an empty dictionary; both must name offline.
    std::string command = R"({"id":12,"method":"Network.emulateNetworkConditions")";
    if (c.params != nullptr) command += std::string(R"(,"params":)") + c.params;
    command += "}";
    std::unique_ptr<base::Value> reply = handler.HandleCommand(host.get(), *Json(command));
    // The error text has "error" before "id", although MakeInvalidParamsError stores the id first.
    // The comparison thus relies on the writer putting keys in sorted order, not in the order they
    // were stored.
    const std::string expected =
        c.reply.empty() ? R"({"id":12,"result":{}})"
                        : R"({"error":{"code":-32602,"message":"Invalid parameters: ')" + c.reply +
                              R"(' is missing or of the wrong type"},"id":12})";
    EXPECT_EQ(Text(reply.get()), expected);
  }
}

TEST(InspectionCommandTest, CapabilityReplyNestsTheResultAndOtherMethodsPassOn) {
  InspectionCommandHandler handler;
  auto host = base::MakeRefCounted<runtime_base::InspectionAgentHost>(
      base::MakeRefCounted<runtime_base::InspectableAgentEntry>(runtime_base::kPageAgentKind));
  std::unique_ptr<base::Value> reply = handler.HandleCommand(
      host.get(), *Json(R"({"id":2,"method":"Network.canEmulateNetworkConditions"})"));
  EXPECT_EQ(Text(reply.get()), R"({"id":2,"result":{"result":true}})");
  // Each is left for a different reason: a method the handler does not know, a negative id and a
  // missing id. The last two name methods it does answer, but they fail in parsing before the
  // method is compared.
  for (const char* other : {R"({"id":2,"method":"Network.enable"})",
                            R"({"id":-2,"method":"Network.canEmulateNetworkConditions"})",
                            R"({"method":"Network.emulateNetworkConditions"})"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(handler.HandleCommand(host.get(), *Json(other)), nullptr);
  }
}

// The conditions reach the agent's partition on its network thread: offline there fails its
// requests as disconnected, and numbers below 0 are kept as 0.
TEST(InspectionCommandTest, EmulationAppliesToTheAgentsPartition) {
  runtime_base::LoopbackHttpServer server;
  server.Route("/a", [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
    runtime_base::WriteTestAnswer(c, 200, "body");
  });
  ASSERT_TRUE(server.Start());
  runtime_base::NetworkTestThread net;
  // The getter only borrows the context that net owns. As net is declared first, it is destroyed
  // after the getter and the host.
  auto getter =
      runtime_base::MakeBorrowingRequestContextGetter(net.thread().Runner(), net.context());
  auto host = base::MakeRefCounted<runtime_base::InspectionAgentHost>(
      base::MakeRefCounted<runtime_base::InspectableAgentEntry>(runtime_base::kPageAgentKind,
                                                                getter));
  InspectionCommandHandler handler;
  // Two negative numbers and one positive: the 7 must come through unchanged while the others
  // become 0, which also shows that upload is not mixed up with its neighbours.
  std::unique_ptr<base::Value> reply = handler.HandleCommand(
      host.get(), *Json(R"({"id":1,"method":"Network.emulateNetworkConditions","params":)"
                        R"({"offline":true,"latency":-1,"downloadThroughput":-5,)"
                        R"("uploadThroughput":7}})"));
  EXPECT_EQ(Text(reply.get()), R"({"id":1,"result":{}})");
  NetworkConditions record;
  // The interceptor is read on the network thread and its conditions are copied out for the checks
  // below. This needs the command's own task to have run already; it was posted before this call.
  net.RunOn([&] {
    // Installing again on the same context has to lead to the holder the command used, or no
    // interceptor would be found under the host's id.
    NetworkInterceptor* interceptor =
        InstallNetworkEmulation(net.context())->holder()->controller()->FindInterceptor(host->id());
    // A failed assertion leaves only the lambda, not the test: the checks below would still run,
    // on a record nobody filled.
    ASSERT_NE(interceptor, nullptr);
    record = interceptor->conditions();
  });
  EXPECT_EQ(record.offline, 1);
  EXPECT_EQ(record.latency, 0.0);
  EXPECT_EQ(record.download_throughput, 0.0);
  EXPECT_EQ(record.upload_throughput, 7.0);
  // The route itself works, as the last fetch shows, so this error comes from the emulation and
  // not from the server.
  EXPECT_EQ(net.Fetch(server.Url("/a")).error, runtime_base::kNetInternetDisconnected);

  // A second command from the same host replaces the first under the same client id. With offline
  // false and the numbers at 0, the same address must give its body again.
  reply = handler.HandleCommand(
      host.get(), *Json(R"({"id":2,"method":"Network.emulateNetworkConditions","params":)"
                        R"({"offline":false,"latency":0,"downloadThroughput":0,)"
                        R"("uploadThroughput":0}})"));
  EXPECT_EQ(Text(reply.get()), R"({"id":2,"result":{}})");
  EXPECT_EQ(net.Fetch(server.Url("/a")).body, "body");
}

}  // namespace
}  // namespace app
