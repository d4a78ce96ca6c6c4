#include "runtime_base/page/inspection_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/tasks/loop_thread.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_list.h"
#include "runtime_base/loader/test/inspection_test_client.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/page/debug_agents.h"

namespace runtime_base {
namespace {

// Answers "Test.echo" itself with its parameters; leaves every other command.
class EchoDelegate : public InspectionCommandDelegate {
 public:
  std::unique_ptr<base::Value> HandleCommand(InspectionAgentHost* host,
                                             const base::ValueDictionary& command) override {
    std::string method;
    int32_t id = 0;
    if (!command.LookupStringForKey("method", &method) || method != "Test.echo") return nullptr;
    (void)command.LookupIntegerForKey("id", &id);
    auto reply = std::make_unique<base::ValueDictionary>();
    reply->StoreIntegerForKey("id", id);
    reply->StoreStringForKey("target", host->id());
    return reply;
  }
};

class InspectionServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main_.Launch());
    io_.RunOn([this] {
      std::string error;
      auto socket = InspectionListenSocket::Listen("127.0.0.1", 0, 10, &error);
      ASSERT_NE(socket, nullptr) << error;
      server_ = std::make_unique<InspectionServer>(&delegate_, main_.Runner(),
                                                   InspectionServerOptions{"Kiln/1.0", "UA/1"});
      ASSERT_TRUE(server_->Start(std::move(socket)));
      port_ = server_->port();
    });
    ASSERT_NE(port_, 0);
  }
  void TearDown() override {
    io_.RunOn([this] { server_.reset(); });
    main_.Shutdown();
  }

  std::string TargetPath() const { return "/inspect/" + std::to_string(entry_->serial()); }

  // The reply to one command sent over a fresh socket.
  std::string Exchange(const std::string& command) {
    InspectionTestClient client;
    EXPECT_TRUE(client.Connect(port_));
    EXPECT_TRUE(client.Upgrade(TargetPath()));
    EXPECT_TRUE(client.SendText(command));
    WebSocketFrame frame;
    EXPECT_TRUE(client.ReadFrame(&frame));
    EXPECT_EQ(frame.opcode, kWebSocketText);
    return frame.payload;
  }

  EchoDelegate delegate_;
  base::LoopThread main_{"KilnTestMain"};
  NetworkTestThread io_;
  std::unique_ptr<InspectionServer> server_;
  int32_t port_ = 0;
  base::RefPtr<InspectableAgentEntry> entry_ =
      base::MakeRefCounted<InspectableAgentEntry>(kServiceAgentKind);
  InspectableAgentRegistration registration_{entry_};
};

TEST_F(InspectionServerTest, ListsTheTargetsWithTheirSocketAddresses) {
  InspectionTestClient client;
  ASSERT_TRUE(client.Connect(port_));
  const std::string answer = client.Get("/json/list");
  ASSERT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  std::unique_ptr<base::Value> list = base::ReadJson(answer.substr(answer.find("\r\n\r\n") + 4));
  ASSERT_NE(list, nullptr);
  const base::ValueList* targets = nullptr;
  ASSERT_TRUE(list->AsList(&targets));
  bool found = false;
  for (const base::Value& target : *targets) {
    const base::ValueDictionary* dictionary = nullptr;
    ASSERT_TRUE(target.AsDictionary(&dictionary));
    std::string id, url, type;
    ASSERT_TRUE(dictionary->LookupStringForKey("id", &id));
    ASSERT_TRUE(dictionary->LookupStringForKey("webSocketDebuggerUrl", &url));
    ASSERT_TRUE(dictionary->LookupStringForKey("type", &type));
    if (id != std::to_string(entry_->serial())) continue;
    found = true;
    EXPECT_EQ(type, kServiceAgentKind);
    EXPECT_EQ(url, "ws://127.0.0.1:" + std::to_string(port_) + TargetPath());
  }
  EXPECT_TRUE(found);

  InspectionTestClient version;
  ASSERT_TRUE(version.Connect(port_));
  const std::string record = version.Get("/json/version");
  EXPECT_NE(record.find("\"User-Agent\":\"UA/1\""), std::string::npos) << record;
}

TEST_F(InspectionServerTest, CommandsGoToTheDelegateThenToTheAgentHost) {
  EXPECT_EQ(Exchange(R"({"id":4,"method":"Test.echo"})"),
            R"({"id":4,"target":")" + std::to_string(entry_->serial()) + R"("})");
  EXPECT_EQ(Exchange(R"({"id":5,"method":"Page.enable"})"),
            R"({"error":{"code":-32601,"message":"'Page.enable' wasn't found"},"id":5})");
  EXPECT_EQ(Exchange(R"({"id":-1,"method":"Page.enable"})"),
            R"({"error":{"code":-32600,"message":"Invalid request"}})");
  EXPECT_EQ(Exchange("{\"id\":1,"),
            R"({"error":{"code":-32700,"message":"Message must be a JSON object"}})");
  EXPECT_EQ(Exchange("[1]"),
            R"({"error":{"code":-32700,"message":"Message must be a JSON object"}})");
}

TEST_F(InspectionServerTest, FragmentsAndPingsOnOneSocket) {
  InspectionTestClient client;
  ASSERT_TRUE(client.Connect(port_));
  ASSERT_TRUE(client.Upgrade(TargetPath()));
  const uint8_t mask[4] = {1, 2, 3, 4};
  std::string first = EncodeMaskedWebSocketFrame(kWebSocketText, R"({"id":7,)", mask);
  first[0] = static_cast<char>(first[0] & 0x7F);  // not final
  const std::string ping = EncodeMaskedWebSocketFrame(kWebSocketPing, "hi", mask);
  const std::string last =
      EncodeMaskedWebSocketFrame(kWebSocketContinuation, R"("method":"Test.echo"})", mask);
  ASSERT_TRUE(client.SendRaw(first + ping + last));
  WebSocketFrame frame;
  ASSERT_TRUE(client.ReadFrame(&frame));
  EXPECT_EQ(frame.opcode, kWebSocketPong);
  EXPECT_EQ(frame.payload, "hi");
  ASSERT_TRUE(client.ReadFrame(&frame));
  EXPECT_EQ(frame.opcode, kWebSocketText);
  EXPECT_NE(frame.payload.find("\"id\":7"), std::string::npos) << frame.payload;
}

TEST_F(InspectionServerTest, BadFramesCloseTheSocketWithTheirStatus) {
  const uint8_t mask[4] = {9, 8, 7, 6};
  struct Case {
    const char* what;
    std::string bytes;
    std::string status;
  } cases[] = {
      {"unmasked", EncodeWebSocketFrame(kWebSocketText, "{}"), std::string("\x03\xea", 2)},
      {"oversized", std::string("\x81\xff\0\0\0\0\0\x20\0\0", 10), std::string("\x03\xf1", 2)},
      {"binary", EncodeMaskedWebSocketFrame(kWebSocketBinary, "{}", mask),
       std::string("\x03\xeb", 2)},
      {"continuation first", EncodeMaskedWebSocketFrame(kWebSocketContinuation, "{}", mask),
       std::string("\x03\xea", 2)},
      {"close", EncodeMaskedWebSocketFrame(kWebSocketClose, "", mask), std::string("\x03\xe8", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InspectionTestClient client;
    ASSERT_TRUE(client.Connect(port_));
    ASSERT_TRUE(client.Upgrade(TargetPath()));
    ASSERT_TRUE(client.SendRaw(c.bytes));
    WebSocketFrame frame;
    ASSERT_TRUE(client.ReadFrame(&frame));
    EXPECT_EQ(frame.opcode, kWebSocketClose);
    EXPECT_EQ(frame.payload, c.status);
    EXPECT_FALSE(client.ReadFrame(&frame)) << "the server closes after its close frame";
  }
}

TEST_F(InspectionServerTest, RefusesRequestsFromOutsideTheLoopbackAndBadHeads) {
  const std::string port = std::to_string(port_);
  const std::string upgrade =
      "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  } cases[] = {
      {"garbage", "\x01\x02\r\n\r\n", "HTTP/1.1 400 "},
      {"a body", "POST /json HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}",
       "HTTP/1.1 400 "},
      {"a foreign host", "GET /json HTTP/1.1\r\nHost: example.test:" + port + "\r\n\r\n",
       "HTTP/1.1 403 "},
      {"a rebinding host", "GET /json HTTP/1.1\r\nHost: 127.0.0.1.example.test\r\n\r\n",
       "HTTP/1.1 403 "},
      {"no host", "GET /json HTTP/1.1\r\n\r\n", "HTTP/1.1 403 "},
      {"a foreign origin",
       "GET " + TargetPath() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: https://evil.test\r\n" +
           upgrade + "\r\n",
       "HTTP/1.1 403 "},
      {"an unknown target", "GET /inspect/0 HTTP/1.1\r\nHost: localhost\r\n" + upgrade + "\r\n",
       "HTTP/1.1 404 "},
      {"no upgrade", "GET " + TargetPath() + " HTTP/1.1\r\nHost: localhost\r\n\r\n",
       "HTTP/1.1 400 "},
      {"an unknown page", "GET /secret HTTP/1.1\r\nHost: localhost\r\n\r\n", "HTTP/1.1 404 "},
      {"oversized head", "GET /" + std::string(kMaxInspectionRequestHead, 'a'), "HTTP/1.1 400 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InspectionTestClient client;
    ASSERT_TRUE(client.Connect(port_));
    ASSERT_TRUE(client.SendRaw(c.request));
    const std::string answer = client.ReadToEnd();
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << answer;
  }
  // A loopback origin is welcome.
  InspectionTestClient client;
  ASSERT_TRUE(client.Connect(port_));
  EXPECT_TRUE(client.Upgrade(TargetPath(), "Origin: http://127.0.0.1:" + port + "\r\n"));
}

TEST(InspectionListenSocketTest, ListensOnLoopbackAddressesOnly) {
  for (const char* address : {"0.0.0.0", "192.168.1.1", "localhost", "", "127.0.0.1 "}) {
    SCOPED_TRACE(address);
    std::string error;
    EXPECT_EQ(InspectionListenSocket::Listen(address, 0, 10, &error), nullptr);
    EXPECT_NE(error.find("loopback"), std::string::npos) << error;
  }
  std::string error;
  auto socket = InspectionListenSocket::Listen("127.0.0.1", 0, 10, &error);
  ASSERT_NE(socket, nullptr) << error;
  EXPECT_GT(socket->port(), 0);
  // The port is taken now: a second listener on it is refused.
  EXPECT_EQ(InspectionListenSocket::Listen("127.0.0.1", socket->port(), 10, &error), nullptr);
}

}  // namespace
}  // namespace runtime_base
