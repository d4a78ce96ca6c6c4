/*
 * Drives a running inspection server over loopback connections and checks its answers down to
 * single bytes. The fixture launches a main thread, whose runner the server is given, and makes
 * and destroys the server on a network thread. SetUp copies the port, token and base address out,
 * and the tests build their requests from those copies. A client's text frames reach the echo
 * delegate as session messages, and its answers come back as frames on the same socket. The
 * delegate's event list is guarded by a lock, and tests wait for a number of events before they
 * compare it.
 */
#include "runtime_base/page/inspection_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/tasks/loop_thread.h"
#include "base/values/json_reader.h"
#include "base/values/value_list.h"
#include "runtime_base/loader/test/inspection_test_client.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/page/debug_agents.h"

namespace runtime_base {
namespace {

// Answers every message with "echo " and its text, and records what the sessions did.
class EchoDelegate : public InspectionSessionDelegate {
 public:
  // The event holds the agent host's id, which the tests compare with the entry's serial.
  void OpenSession(uint64_t session, base::RefPtr<InspectionAgentHost> host,
                   InspectionSessionSender send) override {
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back("open " + host->id());
    senders_[session] = std::move(send);
  }
  void HandleSessionMessage(uint64_t session, std::string text) override {
    // The sender is copied under the lock and called after it is released, so a send that leads
    // back into this delegate cannot deadlock on the non-recursive mutex.
    InspectionSessionSender send;
    {
      std::lock_guard<std::mutex> hold(lock_);
      send = senders_[session];
    }
    send("echo " + text);
  }
  void CloseSession(uint64_t session) override {
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back("close");
    senders_.erase(session);
  }
  // Waits some seconds for `count` events.
  std::vector<std::string> Events(size_t count) {
    // At most 500 rounds of 10 ms, about 5 seconds. On a timeout the events so far are returned,
    // so the caller's comparison fails and shows them instead of hanging.
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (events_.size() >= count) return events_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> events_;
  std::map<uint64_t, InspectionSessionSender> senders_;
};

class InspectionServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main_.Launch());
    entry_->SetDescription("A page", "https://a.test/");
    // The fields written in here are read right after RunOn returns, so the work must be finished
    // by then.
    io_.RunOn([this] {
      std::string error;
      // Port 0 lets the system pick a free port, so parallel runs do not collide.
      auto socket = InspectionListenSocket::Listen("127.0.0.1", 0, 10, &error);
      ASSERT_NE(socket, nullptr) << error;
      server_ = std::make_unique<InspectionServer>(&delegate_, main_.Runner(),
                                                   InspectionServerOptions{"Kiln/1.0", "UA/1"});
      ASSERT_TRUE(server_->Start(std::move(socket)));
      port_ = server_->port();
      token_ = server_->token();
      base_address_ = server_->base_address();
    });
    // A failed ASSERT inside the lambda leaves only the lambda. The port then stays 0, and this
    // check is what stops the test.
    ASSERT_NE(port_, 0);
  }
  void TearDown() override {
    // The server goes first, on the thread that made it, while the main thread whose runner it was
    // given still runs.
    io_.RunOn([this] { server_.reset(); });
    main_.Shutdown();
  }

  // For a serial of 7 this gives "/", the token, then "/page/7".
  std::string TargetPath() const {
    return "/" + token_ + "/page/" + std::to_string(entry_->serial());
  }

  // Declared before the server, so it is destroyed after it: the server holds a pointer to it.
  EchoDelegate delegate_;
  base::LoopThread main_{"KilnTestMain"};
  NetworkTestThread io_;
  std::unique_ptr<InspectionServer> server_;
  int32_t port_ = 0;
  std::string token_;
  std::string base_address_;
  base::RefPtr<InspectableAgentEntry> entry_ =
      base::MakeRefCounted<InspectableAgentEntry>(kPageAgentKind);
  // Must stay below its entry, since members are initialized in order of declaration.
  InspectableAgentRegistration registration_{entry_};
  base::RefPtr<InspectableAgentEntry> service_ =
      base::MakeRefCounted<InspectableAgentEntry>(kServiceAgentKind);
  // A second registered agent of another kind, there to prove that the server neither lists it nor
  // opens it.
  InspectableAgentRegistration service_registration_{service_};
};

// Compares the listed record with the fixture's entry field by field, and the base address with
// the port and token it is built from.
TEST_F(InspectionServerTest, ListsThePageViewsUnderTheToken) {
  EXPECT_EQ(token_.size(), 32u);
  EXPECT_EQ(token_.find_first_not_of("0123456789abcdef"), std::string::npos) << token_;
  EXPECT_EQ(base_address_, "http://127.0.0.1:" + std::to_string(port_) + "/" + token_ + "/");

  InspectionTestClient client;
  ASSERT_TRUE(client.Connect(port_));
  const std::string answer = client.Get("/" + token_ + "/targets");
  // Searching backwards from position 0 can match only at the start, so a result of 0 means
  // "begins with".
  ASSERT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  // The body starts 4 characters after the start of the blank line's "\r\n\r\n".
  std::unique_ptr<base::Value> list = base::ReadJson(answer.substr(answer.find("\r\n\r\n") + 4));
  ASSERT_NE(list, nullptr);
  const base::ValueList* targets = nullptr;
  ASSERT_TRUE(list->AsList(&targets));
  int found = 0;
  for (const base::Value& target : *targets) {
    const base::ValueDictionary* dictionary = nullptr;
    ASSERT_TRUE(target.AsDictionary(&dictionary));
    std::string id, kind, title, url, socket;
    ASSERT_TRUE(dictionary->LookupStringForKey("id", &id));
    ASSERT_TRUE(dictionary->LookupStringForKey("kind", &kind));
    EXPECT_EQ(kind, kPageAgentKind) << "only page views are listed";
    EXPECT_NE(id, std::to_string(service_->serial()));
    // Page entries other than the fixture's are passed over, so the test does not depend on being
    // alone in the process.
    if (id != std::to_string(entry_->serial())) continue;
    ++found;
    ASSERT_TRUE(dictionary->LookupStringForKey("title", &title));
    ASSERT_TRUE(dictionary->LookupStringForKey("url", &url));
    ASSERT_TRUE(dictionary->LookupStringForKey("socket", &socket));
    EXPECT_EQ(title, "A page");
    EXPECT_EQ(url, "https://a.test/");
    EXPECT_EQ(socket, "ws://127.0.0.1:" + std::to_string(port_) + TargetPath());
  }
  // Exactly one: a missing entry gives 0 and an entry listed twice gives 2.
  EXPECT_EQ(found, 1);

  InspectionTestClient version;
  ASSERT_TRUE(version.Connect(port_));
  const std::string record = version.Get("/" + token_ + "/version");
  EXPECT_NE(record.find("\"userAgent\":\"UA/1\""), std::string::npos) << record;
}

// Follows one socket from handshake to close, then shows that the target is free again.
TEST_F(InspectionServerTest, ASocketIsOneSessionOfTheDelegate) {
  {
    InspectionTestClient client;
    ASSERT_TRUE(client.Connect(port_));
    ASSERT_TRUE(client.Upgrade(
        TargetPath(), "Origin: " + base_address_.substr(0, base_address_.find('/', 7)) + "\r\n"));
    ASSERT_TRUE(client.SendText(R"({"id":1,"method":"A.b"})"));
    WebSocketFrame frame;
    ASSERT_TRUE(client.ReadFrame(&frame));
    EXPECT_EQ(frame.opcode, kWebSocketText);
    EXPECT_EQ(frame.payload, R"(echo {"id":1,"method":"A.b"})");
    // Fragments with a ping between them: the pong first, then the whole message.
    const uint8_t mask[4] = {1, 2, 3, 4};
    // The message "parts" travels as "par" in a text frame and "ts" in a continuation frame.
    std::string first = EncodeMaskedWebSocketFrame(kWebSocketText, "par", mask);
    // The top bit of the first byte marks a final frame: 0x81 becomes 0x01, a text frame with more
    // to come.
    first[0] = static_cast<char>(first[0] & 0x7F);  // not final
    const std::string ping = EncodeMaskedWebSocketFrame(kWebSocketPing, "hi", mask);
    const std::string last = EncodeMaskedWebSocketFrame(kWebSocketContinuation, "ts", mask);
    // Split inside a frame head as well, as a socket may.
    const std::string all = first + ping + last;
    // One byte holds the opcode but not yet the length, so the server has to keep it until the
    // rest arrives.
    ASSERT_TRUE(client.SendRaw(all.substr(0, 1)));
    ASSERT_TRUE(client.SendRaw(all.substr(1)));
    ASSERT_TRUE(client.ReadFrame(&frame));
    EXPECT_EQ(frame.opcode, kWebSocketPong);
    EXPECT_EQ(frame.payload, "hi");
    ASSERT_TRUE(client.ReadFrame(&frame));
    EXPECT_EQ(frame.payload, "echo parts");
    // While this client holds the target, a second one is refused.
    InspectionTestClient second;
    ASSERT_TRUE(second.Connect(port_));
    // The handshake is written out by hand so that the refusal's status line can be read as raw
    // text.
    ASSERT_TRUE(second.SendRaw("GET " + TargetPath() +
                               " HTTP/1.1\r\nHost: localhost:" + std::to_string(port_) +
                               "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                               "Sec-WebSocket-Version: 13\r\n\r\n"));
    const std::string refused = second.ReadToEnd();
    EXPECT_EQ(refused.rfind("HTTP/1.1 409 ", 0), 0u) << refused;
  }
  // The socket went: the session closes, and the target takes a new client.
  EXPECT_EQ(delegate_.Events(2),
            (std::vector<std::string>{"open " + std::to_string(entry_->serial()), "close"}));
  // The wait for "close" above has to come first: until the session has ended, a new handshake
  // could still be refused with 409.
  InspectionTestClient again;
  ASSERT_TRUE(again.Connect(port_));
  EXPECT_TRUE(again.Upgrade(TargetPath()));
}

// Sends one offending or closing frame per connection and expects a close frame with the matching
// status, then the end of the stream.
TEST_F(InspectionServerTest, RefusedFramesCloseTheSocketWithTheirStatus) {
  const uint8_t mask[4] = {9, 8, 7, 6};
  std::string unmasked = EncodeMaskedWebSocketFrame(kWebSocketText, "{}", mask);
  // Clearing the top bit of the second byte says "no mask", and erasing bytes 2 to 5 takes out the
  // 4-byte key, which leaves a well-formed but unmasked frame.
  unmasked[1] = static_cast<char>(unmasked[1] & 0x7F);
  unmasked.erase(2, 4);
  // The statuses are two bytes, high byte first: 03 ea is 1002 (protocol error), 03 f1 is 1009
  // (too big), 03 eb is 1003 (unsupported data) and 03 e8 is 1000 (normal). The oversized head has
  // 0xff as its second byte, a mask bit plus 127, so an 8-byte length follows: 0x01000001, or 16
  // MiB and one byte. Strings with zero bytes need their explicit lengths, or they would end at
  // the first zero.
  struct Case {
    const char* what;
    std::string bytes;
    std::string status;
  } cases[] = {
      {"unmasked", unmasked, std::string("\x03\xea", 2)},
      // A length over the cap is refused at its first bytes: the rest is not awaited.
      {"oversized", std::string("\x81\xff\0\0\0\0\x01\0\0\x01", 10) + std::string(4, '\0') + "{",
       std::string("\x03\xf1", 2)},
      {"binary", EncodeMaskedWebSocketFrame(kWebSocketBinary, "{}", mask),
       std::string("\x03\xeb", 2)},
      {"continuation first", EncodeMaskedWebSocketFrame(kWebSocketContinuation, "{}", mask),
       std::string("\x03\xea", 2)},
      {"close", EncodeMaskedWebSocketFrame(kWebSocketClose, std::string("\x03\xe8", 2), mask),
       std::string("\x03\xe8", 2)},
  };
  size_t closed = 0;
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
    // The session ended with the close frame, before the client let its socket go.
    ++closed;
    // Each case adds one "open" and one "close", so the third case waits for 6 events, 3 of them
    // "close". Waiting also frees the target for the next case's handshake.
    const std::vector<std::string> events = delegate_.Events(2 * closed);
    EXPECT_EQ(std::count(events.begin(), events.end(), "close"), static_cast<long>(closed));
  }
}

// Each request breaks one rule, and the status shows which check refused it.
TEST_F(InspectionServerTest, RefusesEveryRequestOutsideTheServersOwnAddresses) {
  const std::string port = std::to_string(port_);
  const std::string host = "Host: 127.0.0.1:" + port + "\r\n";
  const std::string upgrade =
      "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  // Changing only the first digit keeps the length and the hexadecimal form, so the token can fail
  // only by its value.
  std::string wrong_token = token_;
  wrong_token[0] = wrong_token[0] == '0' ? '1' : '0';
  // The 403 cases for host and origin carry the right token, so knowing the token is not enough.
  // An unknown target and a service agent both get 404, which does not reveal that the second
  // exists. The last request never ends its head: 8192 filler bytes plus the lines before them
  // pass the limit, and the answer must come without waiting for the blank line.
  struct Case {
    const char* what;
    std::string request;
    const char* status;
  } cases[] = {
      {"garbage", "\x01\x02\r\n\r\n", "HTTP/1.1 400 "},
      {"a foreign host",
       "GET /" + token_ + "/targets HTTP/1.1\r\nHost: example.test:" + port + "\r\n\r\n",
       "HTTP/1.1 403 "},
      {"a rebinding host",
       "GET /" + token_ + "/targets HTTP/1.1\r\nHost: 127.0.0.1.example.test:" + port + "\r\n\r\n",
       "HTTP/1.1 403 "},
      {"another port", "GET /" + token_ + "/targets HTTP/1.1\r\nHost: localhost:1\r\n\r\n",
       "HTTP/1.1 403 "},
      {"no port", "GET /" + token_ + "/targets HTTP/1.1\r\nHost: localhost\r\n\r\n",
       "HTTP/1.1 403 "},
      {"no host", "GET /" + token_ + "/targets HTTP/1.1\r\n\r\n", "HTTP/1.1 403 "},
      {"a foreign origin",
       "GET " + TargetPath() + " HTTP/1.1\r\n" + host + "Origin: https://evil.test\r\n" + upgrade +
           "\r\n",
       "HTTP/1.1 403 "},
      {"a loopback origin of another port",
       "GET /" + token_ + "/targets HTTP/1.1\r\n" + host + "Origin: http://127.0.0.1:1\r\n\r\n",
       "HTTP/1.1 403 "},
      {"another method", "DELETE /" + token_ + "/targets HTTP/1.1\r\n" + host + "\r\n",
       "HTTP/1.1 405 "},
      {"no token", "GET /targets HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404 "},
      {"a wrong token", "GET /" + wrong_token + "/targets HTTP/1.1\r\n" + host + "\r\n",
       "HTTP/1.1 404 "},
      {"the token alone", "GET /" + token_ + " HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404 "},
      {"an unknown target", "GET /" + token_ + "/page/0 HTTP/1.1\r\n" + host + upgrade + "\r\n",
       "HTTP/1.1 404 "},
      {"a target that is no page",
       "GET /" + token_ + "/page/" + std::to_string(service_->serial()) + " HTTP/1.1\r\n" + host +
           upgrade + "\r\n",
       "HTTP/1.1 404 "},
      {"no upgrade", "GET " + TargetPath() + " HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 400 "},
      {"a head over 8 KiB",
       "GET /" + token_ + "/targets HTTP/1.1\r\n" + host + "X: " + std::string(8 * 1024, 'a'),
       "HTTP/1.1 431 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InspectionTestClient client;
    ASSERT_TRUE(client.Connect(port_));
    ASSERT_TRUE(client.SendRaw(c.request));
    // Reading to the end returns only once the server closes, so a refusal must also end the
    // connection.
    const std::string answer = client.ReadToEnd();
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << answer;
    EXPECT_EQ(answer.find(token_), std::string::npos) << "a refusal tells nothing of the token";
  }
}

// Checks that the address is judged before anything is opened, and that the error text names the
// reason.
TEST(InspectionListenSocketTest, ListensOnLoopbackAddressesOnly) {
  // "localhost" is refused because it is a name and not a literal address, and the trailing blank
  // in the last one shows that nothing is trimmed.
  for (const char* address : {"0.0.0.0", "192.168.1.1", "localhost", "", "127.0.0.1 "}) {
    SCOPED_TRACE(address);
    std::string error;
    EXPECT_EQ(InspectionListenSocket::Listen(address, 0, 10, &error), nullptr);
    EXPECT_NE(error.find("loopback"), std::string::npos) << error;
  }
  std::string error;
  auto socket = InspectionListenSocket::Listen("127.0.0.1", 0, 10, &error);
  ASSERT_NE(socket, nullptr) << error;
  // The port reported is the one the system chose, not the 0 asked for.
  EXPECT_GT(socket->port(), 0);
  // The port is taken now: a second listener on it is refused.
  EXPECT_EQ(InspectionListenSocket::Listen("127.0.0.1", socket->port(), 10, &error), nullptr);
}

}  // namespace
}  // namespace runtime_base
