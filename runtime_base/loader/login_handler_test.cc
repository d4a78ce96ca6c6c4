// The authentication path: 401 challenges go to the installed login-handler factory, and the
// answer restarts the transfer with credentials or fails the request.

#include "runtime_base/loader/login_handler.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/base64.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_thread_services.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/loopback_proxy.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/url_request.h"

namespace runtime_base {
namespace {

// The same name twice: narrow for the expected header and the proxies, wide for AuthCredentials.
// The blank in it checks that the name is encoded unchanged.
constexpr char kUser[] = "kiln user";
constexpr char16_t kUserWide[] = u"kiln user";
// One character outside ASCII and a colon. The first shows that the text is sent as UTF-8; the
// second is allowed in a Basic password because only the first colon of the pair separates the
// name from it.
constexpr char16_t kPasswordWide[] = u"p\u00e4ss:word";

std::string ExpectedAuthorization() {
  // U+00E4 is the two bytes C3 A4 in UTF-8. The hex escape ends at the 's', which is no hex digit.
  std::string pair = std::string(kUser) + ":p\xc3\xa4ss:word";
  return "Basic " + base::EncodeBase64(pair.data(), pair.size());
}

TEST(BasicChallengeTest, FindsTheBasicChallengeAndItsRealm) {
  // The rows cover a quoted and a bare realm, escaped quotes, a realm that is not the first
  // parameter, and a Basic challenge behind another scheme whose title holds a comma and quotes. A
  // lone "Basic" is found with an empty realm.
  struct Case {
    const char* header;
    bool found;
    const char* realm;
  } cases[] = {
      {"Basic realm=\"kiln\"", true, "kiln"},
      {"basic realm=plain", true, "plain"},
      {"Basic charset=\"UTF-8\", realm=\"with \\\"quotes\\\"\"", true, "with \"quotes\""},
      {"Newauth realm=\"apps\", type=1, title=\"Login, \\\"apps\\\"\", Basic realm=\"simple\"",
       true, "simple"},
      {"Digest realm=\"d\", nonce=\"n\"", false, ""},
      {"Bearer", false, ""},
      {"Basic", true, ""},
  };
  for (const Case& test : cases) {
    ResponseHeaders headers;
    ASSERT_TRUE(headers.Parse(std::string("HTTP/1.1 401 X\r\nWWW-Authenticate: ") + test.header +
                              "\r\n\r\n"));
    // Fresh for each row: the finder leaves them alone when it answers false, so the rows without
    // a Basic challenge can expect an empty realm.
    std::string scheme, realm;
    EXPECT_EQ(FindBasicChallenge(headers, &scheme, &realm), test.found) << test.header;
    EXPECT_EQ(realm, test.realm) << test.header;
  }
}

TEST(DigestChallengeTest, FindsAnMd5ChallengeWithANonce) {
  // The second row has two realms and must give d, not b, because parameters are read from behind
  // the Digest token only; its nonce and algorithm are unquoted. The last two rows are refused,
  // one for its algorithm and one for its missing nonce.
  struct Case {
    const char* header;
    bool found;
    const char* realm;
    bool qop_auth;
  } cases[] = {
      {"Digest realm=\"d\", nonce=\"n\", qop=\"auth-int, auth\"", true, "d", true},
      {"Basic realm=\"b\", Digest realm=\"d\", nonce=n, algorithm=MD5", true, "d", false},
      {"Digest realm=\"d\", nonce=\"n\", qop=\"auth-int\"", true, "d", false},
      {"Digest realm=\"d\", nonce=\"n\", algorithm=SHA-256", false, "", false},
      {"Digest realm=\"d\"", false, "", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.header);
    ResponseHeaders headers;
    ASSERT_TRUE(headers.Parse(std::string("HTTP/1.1 401 X\r\nWWW-Authenticate: ") + test.header +
                              "\r\n\r\n"));
    // Stays at its defaults when no challenge is accepted, which is what the refused rows compare
    // with.
    DigestChallenge digest;
    EXPECT_EQ(FindDigestChallenge(headers, &digest), test.found);
    EXPECT_EQ(digest.realm, test.realm);
    EXPECT_EQ(digest.qop_auth, test.qop_auth);
  }
}

TEST(ConnectionChallengeTest, NamesSchemesTokensAndAllowedHosts) {
  // "Negotiate, NTLM" offers both schemes. In the Basic row NTLM is only a quoted value, and
  // NTLMv2 is a different token, so neither row counts as an offer.
  struct Case {
    const char* challenge;
    bool ntlm;
    bool negotiate;
    bool ntlm_token;
  } cases[] = {
      {"NTLM", true, false, false},
      {"ntlm TlRMTVNTUAACAAAA==", true, false, true},
      {"Negotiate, NTLM", true, true, false},
      {"Basic realm=\"NTLM\"", false, false, false},
      {"NTLMv2", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.challenge);
    ResponseHeaders headers;
    ASSERT_TRUE(headers.Parse(std::string("HTTP/1.1 401 No\r\nWWW-Authenticate: ") +
                              c.challenge + "\r\n\r\n"));
    EXPECT_EQ(OffersConnectionScheme(headers, ConnectionAuthScheme::kNtlm), c.ntlm);
    EXPECT_EQ(OffersConnectionScheme(headers, ConnectionAuthScheme::kNegotiate), c.negotiate);
    // True for the second row alone: there the value starts with the scheme, in lower case, and
    // has text behind the blank.
    EXPECT_EQ(HasConnectionSchemeToken(headers, ConnectionAuthScheme::kNtlm), c.ntlm_token);
  }
  // Covers both ends of the matching: an empty list and one of commas only allow nobody, "*"
  // allows every host. Blanks around ".a.test" are dropped before it is compared, and "b.test"
  // without a star or dot does not match notb.test.
  struct Host {
    const char* list;
    const char* host;
    bool allowed;
  } hosts[] = {
      {"", "a.test", false},           {"*", "a.test", true},
      {"a.test", "A.TEST", true},      {"a.test", "www.a.test", false},
      {"*.a.test", "www.a.test", true}, {"*.a.test", "a.test", false},
      {"*a.test", "evila.test", true}, {" .a.test , b.test", "x.a.test", true},
      {"b.test", "notb.test", false},  {",,", "a.test", false},
  };
  for (const Host& h : hosts) {
    SCOPED_TRACE(std::string(h.list) + " / " + h.host);
    EXPECT_EQ(HostMatchesAllowList(h.list, h.host), h.allowed);
  }
}

TEST(AuthCredentialsTest, WipeZerosTheTextsInPlace) {
  AuthCredentials credentials(u"someone", u"secret-password");
  // Taken before the wipe, because afterwards the string is empty and only this pointer still
  // leads to the old characters; "secret-password" has 15 of them.
  const char16_t* password = credentials.password().data();
  credentials.Wipe();
  EXPECT_TRUE(credentials.password().empty());
  // The buffer is still the credentials' own (cleared strings keep their storage).
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(password[i], 0) << i;
}

// Answers every challenge on the network thread after the factory call returns.
class TestLogin : public LoginHandler {
 public:
  // Set on the network thread, where the request ends, and read by the test's own thread, hence
  // the atomic.
  void OnRequestGone() override { gone = true; }
  std::atomic<bool> gone{false};
};

// Plays the application: it records each challenge and, depending on `answer`, posts the user's
// reply to the network thread. The tests change its plain fields only between fetches, when no
// request is asking it.
class TestFactory : public LoginHandlerFactory {
 public:
  // kNone hands out a handler that never answers, which leaves the request waiting; kNoHandler
  // returns null, so that the refusal itself is delivered.
  enum class Answer { kCredentials, kCancel, kNone, kNoHandler };

  base::RefPtr<LoginHandler> CreateLoginHandler(base::RefPtr<AuthChallengeRecord> challenge,
                                                UrlRequest* request) override {
    // Counted before the kNoHandler exit, so a declined challenge shows up in the count as well.
    ++challenges;
    last_challenge = challenge;
    if (answer == Answer::kNoHandler) return nullptr;
    handler = base::MakeRefCounted<TestLogin>();
    if (answer != Answer::kNone) {
      // Posted because a handler must not answer from inside the factory call. The task holds the
      // bare request pointer, so the request has to live until it has run; the test that destroys
      // a waiting request uses kNone, which posts nothing.
      base::GetCurrentTaskRunner()->PostTask(
          KILN_FROM_HERE, base::BindOnce(
                              [](UrlRequest* request, Answer answer) {
                                if (answer == Answer::kCredentials) {
                                  AuthCredentials credentials(kUserWide, kPasswordWide);
                                  request->SetAuth(credentials);
                                } else {
                                  request->CancelAuth();
                                }
                                // Needed after either answer. Without it the pairing would stay in
                                // the registry and the waiting_count checks at the end of each
                                // case would fail.
                                LoginHandlerRegistry::Get()->RequestDone(request);
                              },
                              request, answer));
    }
    // Runs on the network thread while the request is still inside the factory call, before it has
    // received its handler.
    if (on_created) on_created();
    return handler;
  }

  Answer answer = Answer::kCredentials;
  int challenges = 0;
  base::RefPtr<AuthChallengeRecord> last_challenge;
  base::RefPtr<TestLogin> handler;
  std::function<void()> on_created;
};

// Two servers stand for two origins: server_ asks for the login, other_ is where a redirect can
// lead away to. Both echo the Authorization header on /landing, so a body shows whether the
// credentials came along.
class LoginPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    other_.Route("/landing", [](const TestHttpRequest& r, TestHttpConnection& c) {
      std::string body = "landing:" + r.Header("authorization");
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
              body);
    });
    ASSERT_TRUE(other_.Start());
    server_.Route("/secret", [this](const TestHttpRequest& r, TestHttpConnection& c) {
      // Compared with the complete header value, so a wrong password or encoding gets another 401
      // instead of the page.
      if (r.Header("authorization") != ExpectedAuthorization()) {
        c.Write(
            "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"kiln test\"\r\n"
            "Content-Length: 6\r\n\r\ndenied");
        return;
      }
      // The query steers the route: "/secret" answers the page, "/secret?go" redirects to this
      // server, and "/secret?go-away" contains both words and redirects to other_.
      std::string target = r.target.find("away") != std::string::npos ? other_.Url("/landing")
                                                                      : server_.Url("/landing");
      if (r.target.find("go") != std::string::npos) {
        c.Write("HTTP/1.1 302 Found\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n");
        return;
      }
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nwelcome");
    });
    server_.Route("/landing", [](const TestHttpRequest& r, TestHttpConnection& c) {
      std::string body = "landing:" + r.Header("authorization");
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
              body);
    });
    server_.Route("/negotiate", [this](const TestHttpRequest&, TestHttpConnection& c) {
      ++negotiate_hits_;
      c.Write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Negotiate\r\n"
              "Content-Length: 6\r\n\r\ndenied");
    });
    ASSERT_TRUE(server_.Start());
    // Installed once the servers run and before any fetch. TearDown empties the slot again, since
    // it keeps only a pointer to this fixture's member.
    SetLoginHandlerFactory(&factory_);
  }
  void TearDown() override { SetLoginHandlerFactory(nullptr); }

  LoopbackHttpServer server_;
  LoopbackHttpServer other_;
  TestFactory factory_;
  // Declared after the factory and the servers it talks to, so it is destroyed before them.
  NetworkTestThread net_;
  std::atomic<int> negotiate_hits_{0};
};

// Integrated login goes only to the servers of the allow-list, once, and asks nobody; a server
// off the list gets its 401 delivered as it is.
TEST_F(LoginPathTest, NegotiateIsTriedOnlyWithAllowedServers) {
  // No list at all, a list with some other host, and the address the test server is reached at;
  // only the last one permits an attempt.
  for (const char* list : {"", "other.test", "127.0.0.1"}) {
    SCOPED_TRACE(list);
    negotiate_hits_ = 0;
    factory_.challenges = 0;
    net_.RunOn([&] { net_.context()->services()->auth_settings()->SetText(list); });
    FetchResult result = net_.Fetch(server_.Url("/negotiate"));
    const bool allowed = std::string(list) == "127.0.0.1";
    if (allowed) {
      // One request without a token, then at least one more for the attempt. A lower bound is
      // enough, as the exact number of rounds is not the point here.
      EXPECT_GE(negotiate_hits_, 2);
    } else {
      EXPECT_EQ(negotiate_hits_, 1);
    }
    // Negotiate is not put to the handler even when the attempt fails. The fetch then succeeds as
    // a transfer and carries the server's 401 and its body.
    EXPECT_EQ(factory_.challenges, 0);
    EXPECT_EQ(result.error, kNetOk);
    EXPECT_EQ(result.headers.status_code(), 401);
    EXPECT_EQ(result.body, "denied");
  }
}

TEST_F(LoginPathTest, AnswersDecideTheRequest) {
  struct Case {
    const char* name;
    TestFactory::Answer answer;
    const char* path;
    int error;
    // Null means that the echo of the Authorization header is expected, which is computed and so
    // cannot stand in the table.
    const char* body;
  } cases[] = {
      {"credentials retry", TestFactory::Answer::kCredentials, "/secret", kNetOk, "welcome"},
      {"cancel fails", TestFactory::Answer::kCancel, "/secret", kNetAborted, ""},
      {"no handler delivers the 401", TestFactory::Answer::kNoHandler, "/secret", kNetOk, "denied"},
      // Credentials follow a redirect within their origin and stay behind at another one.
      {"same origin", TestFactory::Answer::kCredentials, "/secret?go", kNetOk, nullptr},
      {"other origin", TestFactory::Answer::kCredentials, "/secret?go-away", kNetOk, "landing:"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    factory_.answer = test.answer;
    factory_.challenges = 0;
    FetchResult result = net_.Fetch(server_.Url(test.path));
    EXPECT_EQ(result.error, test.error);
    // In the same-origin row the header arrives at /landing behind the redirect; in the
    // other-origin row the body ends after "landing:", so the header was left out.
    EXPECT_EQ(result.body, test.body ? test.body : "landing:" + ExpectedAuthorization());
    // One question in every row: a followed redirect does not ask again, and neither does a
    // cancelled request.
    EXPECT_EQ(factory_.challenges, 1);
    ASSERT_TRUE(factory_.last_challenge);
    EXPECT_EQ(factory_.last_challenge->scheme, "Basic");
    EXPECT_EQ(factory_.last_challenge->realm, "kiln test");
    EXPECT_EQ(factory_.last_challenge->challenger_host, "127.0.0.1");
    EXPECT_EQ(factory_.last_challenge->challenger_port, server_.port());
    EXPECT_FALSE(factory_.last_challenge->is_proxy);
    // Checked on the network thread, to which the registry's users belong. It must be empty even
    // after a cancel or when no handler was made.
    net_.RunOn([] { EXPECT_EQ(LoginHandlerRegistry::Get()->waiting_count(), 0u); });
  }
}

TEST_F(LoginPathTest, StoredCredentialsAnswerBeforeTheHandlerIsAsked) {
  // The counts add up from one request without credentials, one for a stored answer that fits
  // origin and realm, and one for the user's answer. A wrong stored password takes all three; a
  // realm or origin that does not fit leaves out the stored attempt and makes two.
  struct Case {
    const char* name;
    bool other_origin;
    const char* realm;
    const char16_t* secret;
    bool with_factory;
    int challenges;   // how often the handler was asked
    size_t requests;  // how many the server saw
  } cases[] = {
      {"stored answer", false, "kiln test", kPasswordWide, true, 0, 2},
      {"stored answer, no handler at all", false, "kiln test", kPasswordWide, false, 0, 2},
      {"stored answer refused, then asked", false, "kiln test", u"wrong", true, 1, 3},
      {"another realm", false, "other realm", kPasswordWide, true, 1, 2},
      {"another origin", true, "kiln test", kPasswordWide, true, 1, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A network thread and context for each row, so credentials stored or learned in one row
    // cannot answer the next.
    NetworkTestThread net;
    net.RunOn([&] {
      ParsedUrl origin(test.other_origin ? other_.Url("/") : server_.Url("/"));
      net.context()->services()->credential_cache()->Add(origin, test.realm, kAuthSchemeBasic,
                                                         NewCredential(kUserWide, test.secret), 1);
    });
    factory_.answer = TestFactory::Answer::kCredentials;
    factory_.challenges = 0;
    // With an empty slot the stored credentials have to be enough by themselves, which shows that
    // they are not looked up through the handler.
    SetLoginHandlerFactory(test.with_factory ? &factory_ : nullptr);
    // The server lives through all rows and its request list keeps growing, so only the difference
    // belongs to this one.
    size_t before = server_.requests().size();
    FetchResult result = net.Fetch(server_.Url("/secret"));
    EXPECT_EQ(result.error, kNetOk);
    EXPECT_EQ(result.body, "welcome");
    EXPECT_EQ(factory_.challenges, test.challenges);
    EXPECT_EQ(server_.requests().size() - before, test.requests);
  }
}

TEST_F(LoginPathTest, ARequestThatEndsWhileWaitingTellsItsHandler) {
  // The handler stays silent, so the request is still waiting when the test ends it.
  factory_.answer = TestFactory::Answer::kNone;
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
    TestGate asked;
    // Refers to this round's gate, which is why the callback is removed at the end of the loop
    // body, before the gate goes out of scope.
    factory_.on_created = [&asked] { asked.Open(); };
    std::unique_ptr<UrlRequest> request;
    // Any response would mean that the request went on without an answer, so a start is reported
    // as a failure.
    struct Silent : UrlRequest::Delegate {
      void OnResponseStarted(UrlRequest*, int) override { ADD_FAILURE() << "no answer expected"; }
      void OnReadCompleted(UrlRequest*, int) override {}
    } delegate;
    // The request is made, started, ended and destroyed on the network thread; the test's thread
    // only holds the pointer to it.
    net_.RunOn([&] {
      request = std::make_unique<UrlRequest>(net_.context(), ParsedUrl(server_.Url("/secret")),
                                             &delegate);
      request->Start();
    });
    // The gate opens inside the factory call. The next task cannot run on the network thread until
    // that call has returned, so by then the request has its handler and is registered as waiting.
    asked.Wait();
    net_.RunOn([&] {
      EXPECT_TRUE(request->auth_pending());
      EXPECT_EQ(LoginHandlerRegistry::Get()->HandlerFor(request.get()), factory_.handler.get());
      if (destroy) {
        request.reset();
      } else {
        request->Cancel();
        // An answer after the end does nothing.
        AuthCredentials late(kUserWide, kPasswordWide);
        request->SetAuth(late);
        EXPECT_EQ(request->status(), UrlRequest::Status::kCanceled);
        request.reset();
      }
      // Still in the same task: ending the request drops the pairing at once and not through a
      // posted task.
      EXPECT_EQ(LoginHandlerRegistry::Get()->waiting_count(), 0u);
    });
    // The factory's own reference keeps the handler alive here, after the registry has let go of
    // it.
    EXPECT_TRUE(factory_.handler->gone);
    factory_.on_created = nullptr;
  }
}

// A proxy's 407 takes the path of a server's 401, for a request through the proxy and for the
// CONNECT of an https tunnel: the handler is asked about a proxy challenge (the proxy's host,
// port and realm) unless the stored credentials of the proxy's realm answer first, and the
// request goes through with the credentials, which reach the proxy and never the server. A 407
// from a server that is no proxy is an answer like any other.
TEST(ProxyLoginTest, AProxysChallengeTakesTheLoginPath) {
  // An array and not a pointer to a literal, because mkdtemp writes the name it picks over the six
  // X's.
  char folder[32] = "/tmp/kiln-login-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string root = std::string(folder) + "/root.pem";
  LoopbackHttpServer plain;
  LoopbackHttpServer secure;
  for (LoopbackHttpServer* server : {&plain, &secure}) {
    // Echoes both headers, so a body of exactly "landing:" proves that neither kind of credentials
    // reached the server.
    server->Route("/landing", [](const TestHttpRequest& r, TestHttpConnection& c) {
      WriteTestAnswer(c, 200,
                      "landing:" + r.Header("authorization") + r.Header("proxy-authorization"));
    });
    server->Route("/own-407", [](const TestHttpRequest&, TestHttpConnection& c) {
      WriteTestAnswer(c, 407, "not a proxy", "Proxy-Authenticate: Basic realm=\"kiln proxy\"\r\n");
    });
  }
  ASSERT_TRUE(secure.EnableTls(root));
  ASSERT_TRUE(plain.Start());
  ASSERT_TRUE(secure.Start());
  LoopbackProxy proxy;
  proxy.RequireBasicAuth("kiln proxy", kUser, "p\xc3\xa4ss:word");
  ASSERT_TRUE(proxy.Start());
  TestFactory factory;
  SetLoginHandlerFactory(&factory);

  struct Case {
    const char* name;
    bool secure;
    bool proxied;
    const char* path;
    // The rows with a fitting stored password say kCancel on purpose: were the handler asked after
    // all, the request would fail, so success can only come from the stored credentials.
    TestFactory::Answer answer;
    const char16_t* stored;  // the stored password for the proxy's realm (null: none)
    int error;
    int status;
    const char* body;
    int challenges;
    // A request without credentials is refused once. With a wrong stored password there are two
    // refusals, the bare request and the stored attempt, before the user's answer passes.
    int refused;  // how many of the proxy's lines were refusals
  } cases[] = {
      {"through the proxy", false, true, "/landing", TestFactory::Answer::kCredentials, nullptr,
       kNetOk, 200, "landing:", 1, 1},
      {"through a tunnel", true, true, "/landing", TestFactory::Answer::kCredentials, nullptr,
       kNetOk, 200, "landing:", 1, 1},
      {"stored", false, true, "/landing", TestFactory::Answer::kCancel, kPasswordWide, kNetOk, 200,
       "landing:", 0, 1},
      {"stored in a tunnel", true, true, "/landing", TestFactory::Answer::kCancel, kPasswordWide,
       kNetOk, 200, "landing:", 0, 1},
      {"stored refused, then asked", false, true, "/landing", TestFactory::Answer::kCredentials,
       u"wrong", kNetOk, 200, "landing:", 1, 2},
      {"cancelled", true, true, "/landing", TestFactory::Answer::kCancel, nullptr, kNetAborted, 0,
       "", 1, 1},
      {"no handler", false, true, "/landing", TestFactory::Answer::kNoHandler, nullptr, kNetOk, 407,
       "proxy login needed", 1, 1},
      {"a server's own 407", false, false, "/own-407", TestFactory::Answer::kCredentials, nullptr,
       kNetOk, 407, "not a proxy", 0, 0},
  };
  // The proxy and its list of lines are shared by all rows; this marks how far earlier rows have
  // been counted.
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkTestThread net;
    net.RunOn([&] {
      net.context()->set_trusted_roots_file(root);
      if (c.proxied) {
        LookupConfig config = LookupConfig::Create();
        config.SetRules("127.0.0.1:" + std::to_string(proxy.port()));
        net.context()->services()->lookup()->SetConfigSource(NewConfigSource(config));
        net.context()->services()->lookup()->ReapplyConfig();
      }
      if (c.stored != nullptr) {
        // Filed under the proxy's own address and realm. The target server's origin would not
        // match a challenge that comes from the proxy.
        net.context()->services()->credential_cache()->Add(
            ParsedUrl("http://127.0.0.1:" + std::to_string(proxy.port()) + "/"), "kiln proxy",
            kAuthSchemeBasic, NewCredential(kUserWide, c.stored), 1);
      }
    });
    factory.answer = c.answer;
    factory.challenges = 0;
    factory.last_challenge = nullptr;
    FetchResult result = net.Fetch((c.secure ? secure : plain).Url(c.path));
    EXPECT_EQ(result.error, c.error);
    // A cancelled request has no response whose status or length could be compared.
    if (c.error == kNetOk) {
      EXPECT_EQ(result.headers.status_code(), c.status);
      // The server's own answer, not the proxy's answer to the tunnel's CONNECT.
      EXPECT_EQ(result.headers.ContentLength(), static_cast<int64_t>(strlen(c.body)));
    }
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(factory.challenges, c.challenges);
    // The row with the server's own 407 skips this: nobody was asked, and last_challenge is still
    // null from the reset above.
    if (c.challenges > 0) {
      ASSERT_TRUE(factory.last_challenge);
      EXPECT_TRUE(factory.last_challenge->is_proxy);
      EXPECT_EQ(factory.last_challenge->scheme, "Basic");
      EXPECT_EQ(factory.last_challenge->realm, "kiln proxy");
      EXPECT_EQ(factory.last_challenge->challenger_host, "127.0.0.1");
      EXPECT_EQ(factory.last_challenge->challenger_port, proxy.port());
    }
    std::vector<std::string> forwarded = proxy.forwarded();
    int refused = 0;
    for (size_t i = seen; i < forwarded.size(); ++i) {
      if (forwarded[i].ends_with(" refused")) ++refused;
    }
    seen = forwarded.size();
    EXPECT_EQ(refused, c.refused);
    net.RunOn([] { EXPECT_EQ(LoginHandlerRegistry::Get()->waiting_count(), 0u); });
  }
  // The slot must be emptied before the local factory goes out of scope.
  SetLoginHandlerFactory(nullptr);
  // The file goes first, since rmdir removes only an empty folder.
  unlink(root.c_str());
  rmdir(folder);
}

// A proxy that offers only Digest: the handler is asked about a Digest challenge, and the
// transfer answers the proxy's challenge itself with the credentials (after one more refusal that
// learns the proxy's nonce), through the proxy and through a tunnel; Basic never goes out, and
// neither header reaches the server. Without a handler the 407 is the answer.
TEST(ProxyLoginTest, AProxyOfferingOnlyDigestIsAnswered) {
  char folder[32] = "/tmp/kiln-login-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string root = std::string(folder) + "/root.pem";
  LoopbackHttpServer plain;
  LoopbackHttpServer secure;
  for (LoopbackHttpServer* server : {&plain, &secure}) {
    // With Digest as with Basic, "landing:" and nothing more shows that the proxy's credentials
    // stopped at the proxy.
    server->Route("/landing", [](const TestHttpRequest& r, TestHttpConnection& c) {
      WriteTestAnswer(c, 200,
                      "landing:" + r.Header("authorization") + r.Header("proxy-authorization"));
    });
  }
  ASSERT_TRUE(secure.EnableTls(root));
  ASSERT_TRUE(plain.Start());
  ASSERT_TRUE(secure.Start());
  LoopbackProxy proxy;
  proxy.RequireDigestAuth("kiln digest proxy", kUser, "p\xc3\xa4ss:word");
  ASSERT_TRUE(proxy.Start());
  TestFactory factory;
  SetLoginHandlerFactory(&factory);

  // Nothing is stored in any row, so the handler is asked each time and the row's answer alone
  // decides the outcome.
  struct Case {
    const char* name;
    bool secure;
    TestFactory::Answer answer;
    int error;
    int status;
    const char* body;
    int refused;  // how many of the proxy's lines were refusals
  } cases[] = {
      // The request without credentials, then the one that learns the nonce.
      {"through the proxy", false, TestFactory::Answer::kCredentials, kNetOk, 200, "landing:", 2},
      {"through a tunnel", true, TestFactory::Answer::kCredentials, kNetOk, 200, "landing:", 2},
      {"cancelled", false, TestFactory::Answer::kCancel, kNetAborted, 0, "", 1},
      {"no handler", false, TestFactory::Answer::kNoHandler, kNetOk, 407, "proxy login needed", 1},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new context has no nonce from an earlier row; otherwise the number of refusals would
    // depend on the order of the rows.
    NetworkTestThread net;
    net.RunOn([&] {
      net.context()->set_trusted_roots_file(root);
      LookupConfig config = LookupConfig::Create();
      config.SetRules("127.0.0.1:" + std::to_string(proxy.port()));
      net.context()->services()->lookup()->SetConfigSource(NewConfigSource(config));
      net.context()->services()->lookup()->ReapplyConfig();
    });
    factory.answer = c.answer;
    factory.challenges = 0;
    factory.last_challenge = nullptr;
    FetchResult result = net.Fetch((c.secure ? secure : plain).Url("/landing"));
    EXPECT_EQ(result.error, c.error);
    if (c.error == kNetOk) {
      EXPECT_EQ(result.headers.status_code(), c.status);
    }
    EXPECT_EQ(result.body, c.body);
    // Also one in the rows with two refusals: the one that brings the nonce is handled without
    // asking the user a second time.
    EXPECT_EQ(factory.challenges, 1);
    ASSERT_TRUE(factory.last_challenge);
    EXPECT_TRUE(factory.last_challenge->is_proxy);
    // The scheme as the proxy wrote it; a handler can tell from this field which kind of login it
    // is asked about.
    EXPECT_EQ(factory.last_challenge->scheme, "Digest");
    EXPECT_EQ(factory.last_challenge->realm, "kiln digest proxy");
    EXPECT_EQ(factory.last_challenge->challenger_port, proxy.port());
    std::vector<std::string> forwarded = proxy.forwarded();
    int refused = 0;
    for (size_t i = seen; i < forwarded.size(); ++i) {
      if (forwarded[i].ends_with(" refused")) ++refused;
    }
    seen = forwarded.size();
    // Checks the steps from the proxy's side: two refusals when credentials are given, a single
    // one when the login is cancelled or there is no handler, because nothing is sent again.
    EXPECT_EQ(refused, c.refused);
    net.RunOn([] { EXPECT_EQ(LoginHandlerRegistry::Get()->waiting_count(), 0u); });
  }
  SetLoginHandlerFactory(nullptr);
  unlink(root.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace runtime_base
