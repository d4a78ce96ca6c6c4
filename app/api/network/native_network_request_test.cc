// The native half of script requests on the real threads: the request runs on thread 6 against a
// loopback server, the reports arrive on thread 0 in order, and the ends that must report (a
// partition shutting down, a body cut short) report exactly one error.

#include "app/api/network/native_network_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/metrics/md5.h"
#include "base/tasks/task_loop.h"
#include "base/text/base64.h"
#include "base/threads/signal_event.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/http_wire_exchange.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using runtime_base::kHostThreadIo;

// Records every report; quits the run at a final one (completion or error), or at the event
// named in `quit_at`.
class RecordingClient final : public NativeNetworkRequest::Client {
 public:
  void OnRedirectReceived(int32_t status_code, const std::string& method, const std::string& url,
                          const base::RefPtr<NetworkResponseHead>&) override {
    Note("redirect:" + std::to_string(status_code));
  }
  void OnAuthenticationRequired(
      const base::RefPtr<runtime_base::AuthChallengeRecord>& challenge) override {
    Note("auth:" + challenge->scheme);
    if (on_auth) on_auth();
  }
  void OnResponseStarted(const base::RefPtr<NetworkResponseHead>& head) override {
    status = head->headers().status_code();
    Note("started");
  }
  void OnResponseData(const base::RefPtr<runtime_base::ByteBlock>& data) override {
    body.append(data->data(), data->size());
    if (events.empty() || events.back() != "data") Note("data");
  }
  void OnResponseCompleted() override {
    Note("completed");
    Quit();
  }
  void OnRequestError(const std::string& text, bool is_request_error) override {
    error = text;
    Note(is_request_error ? "request-error" : "response-error");
    Quit();
  }

  std::vector<std::string> events;
  std::string body;
  std::string error;
  int status = 0;
  std::string quit_at;
  std::function<void()> on_auth;
  base::LoopRun* run = nullptr;

 private:
  void Note(const std::string& event) {
    events.push_back(event);
    if (event == quit_at) Quit();
  }
  void Quit() {
    if (run != nullptr) run->Quit();
  }
};

// The value of `name` in a Digest Authorization header (quoted or not), or empty.
std::string DigestField(const std::string& header, const std::string& name) {
  size_t at = header.find(" " + name + "=");
  if (at == std::string::npos) at = header.find("," + name + "=");
  if (at == std::string::npos) return "";
  at += name.size() + 2;
  if (at < header.size() && header[at] == '"') {
    size_t end = header.find('"', at + 1);
    return end == std::string::npos ? "" : header.substr(at + 1, end - at - 1);
  }
  size_t end = header.find(',', at);
  return header.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string Md5Hex(const std::string& text) { return base::Md5HexOfText(text.data(), text.size()); }

// The server's side of RFC 7616 with MD5 and qop=auth.
bool DigestAnswerIsRight(const std::string& header, const std::string& method,
                         const std::string& user, const std::string& realm,
                         const std::string& password) {
  if (header.rfind("Digest ", 0) != 0 || DigestField(header, "username") != user ||
      DigestField(header, "nonce") != "n0nce" || DigestField(header, "opaque") != "op" ||
      DigestField(header, "qop") != "auth") {
    return false;
  }
  std::string ha1 = Md5Hex(user + ":" + realm + ":" + password);
  std::string ha2 = Md5Hex(method + ":" + DigestField(header, "uri"));
  std::string expected = Md5Hex(ha1 + ":n0nce:" + DigestField(header, "nc") + ":" +
                                DigestField(header, "cnonce") + ":auth:" + ha2);
  return DigestField(header, "response") == expected;
}

// The server's side of an NTLM handshake, as far as a test can check it without the hashes: a
// negotiate message, then our challenge, then an authenticate message naming the expected
// domain and user (UTF-16) with a response to the challenge. "" when the header is none of them.
uint32_t Little32(const std::vector<uint8_t>& m, size_t at) {
  if (at + 4 > m.size()) return 0;
  return m[at] | m[at + 1] << 8 | m[at + 2] << 16 | uint32_t{m[at + 3]} << 24;
}
std::string NtlmField(const std::vector<uint8_t>& m, size_t at) {
  if (at + 8 > m.size()) return {};
  size_t length = m[at] | m[at + 1] << 8;
  size_t offset = Little32(m, at + 4);
  if (offset + length > m.size()) return {};
  std::string text;
  for (size_t i = offset; i + 1 < offset + length; i += 2) text += static_cast<char>(m[i]);
  return text;
}
const char kNtlmChallenge[] =
    "TlRMTVNTUAACAAAAAAAAADAAAAABAgAAASNFZ4mrze8AAAAAAAAAAAAAAAAwAAAA";  // unicode, ntlm flags
std::string NtlmStep(const std::string& header) {
  std::vector<uint8_t> m;
  if (header.rfind("NTLM ", 0) != 0 || !base::DecodeBase64(header.substr(5), &m) || m.size() < 12 ||
      std::string(m.begin(), m.begin() + 8) != std::string("NTLMSSP\0", 8)) {
    return {};
  }
  if (Little32(m, 8) == 1) return "challenge";
  if (Little32(m, 8) != 3 || m.size() < 52) return {};
  const bool answered = (m[20] | m[21] << 8) >= 24;  // the NT response
  return answered ? NtlmField(m, 28) + "\\" + NtlmField(m, 36) : std::string();
}

class NativeNetworkRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/hello",
                  [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                    runtime_base::WriteTestAnswer(c, 200, "hello");
                  });
    server_.Route("/stall",
                  [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nfirst");
                    c.WaitForPeerClose();
                  });
    server_.Route("/silent", [](const runtime_base::TestHttpRequest&,
                                runtime_base::TestHttpConnection& c) { c.WaitForPeerClose(); });
    server_.Route("/short",
                  [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this");
                    c.Close();
                  });
    server_.Route("/cookie",
                  [](const runtime_base::TestHttpRequest& r, runtime_base::TestHttpConnection& c) {
                    runtime_base::WriteTestAnswer(c, 200, "cookie:" + r.Header("cookie"));
                  });
    server_.Route(
        "/digest", [](const runtime_base::TestHttpRequest& r, runtime_base::TestHttpConnection& c) {
          if (DigestAnswerIsRight(r.Header("authorization"), r.method, "user", "kiln", "secret")) {
            return runtime_base::WriteTestAnswer(c, 200, "welcome");
          }
          runtime_base::WriteTestAnswer(
              c, 401, "no",
              "WWW-Authenticate: Digest realm=\"kiln\", nonce=\"n0nce\", qop=\"auth,auth-int\", "
              "opaque=\"op\"\r\n");
        });
    server_.Route(
        "/ntlm", [](const runtime_base::TestHttpRequest& r, runtime_base::TestHttpConnection& c) {
          std::string step = NtlmStep(r.Header("authorization"));
          if (step == "KILN\\user") return runtime_base::WriteTestAnswer(c, 200, "welcome");
          const std::string token = step == "challenge" ? " " + std::string(kNtlmChallenge) : "";
          runtime_base::WriteTestAnswer(c, 401, "no", "WWW-Authenticate: NTLM" + token + "\r\n");
        });
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(threads_.Start());
    getter_ = base::MakeRefCounted<runtime_base::LazyRequestContextGetter>(
        runtime_base::GetHostThreadRunner(kHostThreadIo),
        runtime_base::LazyRequestContextGetter::Builder());
  }

  void TearDown() override {
    // The getter's context goes on thread 6.
    OnNetwork([this] { getter_ = nullptr; });
  }

  void OnNetwork(std::function<void()> task) {
    base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
    runtime_base::PostTaskToThread(kHostThreadIo, KILN_FROM_HERE, base::BindOnce([&] {
                                     task();
                                     done.Raise();
                                   }));
    done.WaitForever();
  }

  // Runs thread 0 until the client quits it.
  void RunUntilQuit() {
    base::LoopRun run;
    client_.run = &run;
    run.Run();
    client_.run = nullptr;
  }

  base::RefPtr<NativeNetworkRequest> Start(const std::string& path) {
    base::RefPtr<NativeNetworkRequest> request =
        NativeNetworkRequest::Create(getter_, "GET", server_.Url(path), "", &client_);
    EXPECT_TRUE(request);
    if (request) {
      EXPECT_TRUE(request->Write(nullptr, true));
    }
    return request;
  }

  runtime_base::LoopbackHttpServer server_;
  runtime_base::HostThreads threads_;
  base::RefPtr<runtime_base::LazyRequestContextGetter> getter_;
  RecordingClient client_;
};

TEST_F(NativeNetworkRequestTest, CreationNeedsAGetterAUrlAndAClient) {
  struct Case {
    const char* name;
    bool getter;
    const char* url;
    bool client;
  } cases[] = {{"no getter", false, "http://127.0.0.1/", true},
               {"empty url", true, "", true},
               {"no client", true, "http://127.0.0.1/", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(NativeNetworkRequest::Create(c.getter ? getter_ : nullptr, "GET", c.url, "",
                                              c.client ? &client_ : nullptr));
  }
}

TEST_F(NativeNetworkRequestTest, ReportsStartDataAndCompletionInOrder) {
  base::RefPtr<NativeNetworkRequest> request = Start("/hello");
  RunUntilQuit();
  EXPECT_EQ(client_.events, (std::vector<std::string>{"started", "data", "completed"}));
  EXPECT_EQ(client_.body, "hello");
  EXPECT_EQ(client_.status, 200);
  request->Terminate();
}

// A partition that shuts down while its request waits for data used to leave the script side
// waiting for ever; the request now ends with one request error.
TEST_F(NativeNetworkRequestTest, APartitionShuttingDownMidTransferReportsARequestError) {
  client_.quit_at = "data";
  base::RefPtr<NativeNetworkRequest> request = Start("/stall");
  RunUntilQuit();
  OnNetwork([this] { getter_->NotifyContextShuttingDown(); });
  RunUntilQuit();
  EXPECT_EQ(client_.events, (std::vector<std::string>{"started", "data", "request-error"}));
  EXPECT_EQ(client_.error, NativeNetworkRequest::kShutDownMessage);
  request->Terminate();
}

TEST_F(NativeNetworkRequestTest, ARequestMadeAfterTheShutdownReportsARequestError) {
  OnNetwork([this] { getter_->NotifyContextShuttingDown(); });
  base::RefPtr<NativeNetworkRequest> request = Start("/hello");
  RunUntilQuit();
  EXPECT_EQ(client_.events, (std::vector<std::string>{"request-error"}));
  EXPECT_EQ(server_.requests().size(), 0u);
  request->Terminate();
}

// A body cut short fails the read that finds the connection gone: one response error, after the
// bytes that did arrive, and no completion.
TEST_F(NativeNetworkRequestTest, AShortBodyEndsInOneResponseError) {
  base::RefPtr<NativeNetworkRequest> request = Start("/short");
  RunUntilQuit();
  EXPECT_EQ(client_.events.back(), "response-error");
  EXPECT_EQ(std::count(client_.events.begin(), client_.events.end(), "completed"), 0);
  EXPECT_EQ(client_.body, "only this");
  request->Terminate();
}

// A server that stops sending, before its answer or in the middle of a body, ends the request
// with one error once the stall limit passes (shortened here to one second), never a completion.
TEST_F(NativeNetworkRequestTest, AStalledTransferEndsInOneError) {
  const long saved = runtime_base::HttpWireExchange::StallSeconds();
  runtime_base::HttpWireExchange::SetStallSeconds(1);
  const struct {
    const char* path;
    std::vector<std::string> events;
    const char* body;
  } cases[] = {
      {"/silent", {"request-error"}, ""},
      {"/stall", {"started", "data", "response-error"}, "first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    client_ = RecordingClient();
    base::RefPtr<NativeNetworkRequest> request = Start(c.path);
    RunUntilQuit();
    EXPECT_EQ(client_.events, c.events);
    EXPECT_EQ(client_.body, c.body);
    request->Terminate();
  }
  runtime_base::HttpWireExchange::SetStallSeconds(saved);
}

TEST_F(NativeNetworkRequestTest, ADigestChallengeIsAnsweredWithTheScriptsCredentials) {
  base::RefPtr<NativeNetworkRequest> request;
  client_.on_auth = [&request] { request->AnswerAuthentication(u"user", u"secret"); };
  request = Start("/digest");
  RunUntilQuit();
  EXPECT_EQ(client_.events,
            (std::vector<std::string>{"auth:Digest", "started", "data", "completed"}));
  EXPECT_EQ(client_.body, "welcome");
  EXPECT_EQ(client_.status, 200);
  request->Terminate();
}

// NTLM takes three exchanges on one connection; the transfer runs them with the credentials the
// script gave, the user's domain split off as the protocol wants.
TEST_F(NativeNetworkRequestTest, AnNtlmChallengeIsAnsweredWithTheScriptsCredentials) {
  base::RefPtr<NativeNetworkRequest> request;
  client_.on_auth = [&request] { request->AnswerAuthentication(u"KILN\\user", u"secret"); };
  request = Start("/ntlm");
  RunUntilQuit();
  EXPECT_EQ(client_.events,
            (std::vector<std::string>{"auth:NTLM", "started", "data", "completed"}));
  EXPECT_EQ(client_.body, "welcome");
  EXPECT_EQ(client_.status, 200);
  request->Terminate();
}

// Script requests carry none of the partition's cookies, even where a page's request would.
TEST_F(NativeNetworkRequestTest, NoCookieGoesOutWithAScriptRequest) {
  std::string url = server_.Url("/cookie");
  OnNetwork([this, url] {
    getter_ = base::MakeRefCounted<runtime_base::LazyRequestContextGetter>(
        runtime_base::GetHostThreadRunner(kHostThreadIo), base::BindOnce([url] {
          auto context = std::make_unique<runtime_base::RequestContext>();
          context->set_cookie_store(std::make_unique<runtime_base::CookieStore>());
          EXPECT_TRUE(context->cookie_store()->SetCookieFromLine(runtime_base::ParsedUrl(url),
                                                                 "kept=1; Max-Age=3600"));
          return context;
        }));
  });
  base::RefPtr<NativeNetworkRequest> request = Start("/cookie");
  RunUntilQuit();
  EXPECT_EQ(client_.body, "cookie:");
  request->Terminate();
}

// Reports that are queued when the script side lets go reach nobody.
TEST_F(NativeNetworkRequestTest, TerminateDropsQueuedReports) {
  base::RefPtr<NativeNetworkRequest> request = Start("/hello");
  request->Terminate();
  // A round trip through both threads: whatever the request posted is queued before the quit.
  OnNetwork([] {});
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
  EXPECT_TRUE(client_.events.empty());
}

}  // namespace
}  // namespace app
