/*
 * Drives http and https requests end to end against loopback servers and a loopback proxy, and
 * compares what the caller gets with what the server, the proxy or the verify hook saw. Assertions
 * run mostly on the test thread, while work on a context, its services or an open request is
 * handed to the network thread with RunOn. Settings such as roots, hook, proxy rules and
 * identities go in before the fetch, because a transfer reads them when it starts or during its
 * handshake. The table tests give each case a new NetworkTestThread but share the servers and the
 * proxy, so they compare request counts and proxy records with those from before the case.
 */
#include "runtime_base/loader/http_request_job.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/files/system_library.h"
#include "runtime_base/loader/client_identity.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_thread_services.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/loopback_proxy.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/x509_certificate.h"

namespace runtime_base {
namespace {

// One call of the verify hook, kept for later. The answer is a repeating callback bound to a weak
// link, so a test may run it twice, or after its request is gone.
struct Question {
  VerifyRequest request;
  VerifyResultCallback answer;
};

// An HTTPS server with a self-signed certificate for 127.0.0.1, and a verify hook that hands each
// question to the test thread, which answers it later on the network thread (as a script's
// answer arrives from another thread).
class VerifyHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's in folder_, so root_ can be built only
    // after it.
    ASSERT_NE(mkdtemp(folder_), nullptr);
    root_ = std::string(folder_) + "/root.pem";
    server_.Route("/secret", [](const TestHttpRequest&, TestHttpConnection& c) {
      WriteTestAnswer(c, 200, "secret");
    });
    ASSERT_TRUE(server_.EnableTls(root_));
    ASSERT_TRUE(server_.Start());
  }

  // rmdir removes only an empty folder, so the root file has to go first.
  void TearDown() override {
    unlink(root_.c_str());
    rmdir(folder_);
  }

  // The hook only stores the question and returns, which leaves the request waiting until a test
  // runs the answer. It keeps a bare pointer to the fixture; the tests declare their
  // NetworkTestThread as a local, so it is gone before the fixture is.
  void InstallHook(NetworkTestThread& net) {
    net.RunOn([&] {
      net.context()->services()->set_verify_hook(base::BindRepeating(
          [](VerifyHookTest* test, VerifyRequest request, VerifyResultCallback answer) {
            std::lock_guard<std::mutex> lock(test->mutex_);
            test->questions_.push_back({std::move(request), std::move(answer)});
            test->asked_.notify_all();
          },
          this));
    });
  }

  // Blocks until question number index (from 0, counted over the whole test and not per context)
  // has arrived. It returns a copy, because a later push_back may move the vector's elements.
  Question WaitForQuestion(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    asked_.wait(lock, [&] { return questions_.size() > index; });
    return questions_[index];
  }

  // Takes the lock because the hook appends on the network thread.
  size_t QuestionCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return questions_.size();
  }

  // A fetch that runs on while the test thread waits for questions.
  struct RunningFetch {
    // Filled in on the network thread; the tests read it after done has opened.
    FetchResult result;
    TestGate done;
    // Keeps the fetch going. Destroying it while the fetch is open cancels the request.
    std::unique_ptr<UrlRequest::Delegate> collector;
  };
  // The fetch object must outlive the request, which writes into it after this method has
  // returned.
  void StartFetch(NetworkTestThread& net, const std::string& url, RunningFetch* fetch) {
    net.RunOn([&] {
      // The namespace is spelled out because this method's own name hides the free function. The
      // completion callback copies the pointer, since it runs when this frame is gone.
      fetch->collector = runtime_base::StartFetch(net.context(), url, {}, &fetch->result,
                                                  [fetch] { fetch->done.Open(); });
    });
  }
  // Drops the collector on the network thread, where its request runs. The tests use it both to
  // tidy up after a finished fetch and to cancel an open one.
  void EndFetch(NetworkTestThread& net, RunningFetch* fetch) {
    net.RunOn([&] { fetch->collector.reset(); });
  }

  // A writable array and not a pointer to a literal, because mkdtemp changes it in place.
  char folder_[32] = "/tmp/kiln-verify-XXXXXX";
  std::string root_;
  LoopbackHttpServer server_;
  // Guards questions_, which the network thread appends to and the test thread reads.
  std::mutex mutex_;
  std::condition_variable asked_;
  std::vector<Question> questions_;
};

// Covers how the hook's code and the verifier's code combine: 0 accepts, kVerifyUseVerifierVerdict
// accepts only if the verifier found no error, and other codes refuse. A refusal reports the
// verifier's error, or kNetCertInvalid when it had none: answer 7 on a trusted chain (verifier
// code kNetOk) ends in kNetCertInvalid.
TEST_F(VerifyHookTest, TheHooksAnswerDecidesBeforeAnyRequestGoesOut) {
  struct Case {
    const char* name;
    // Whether the context gets the server's own root file; without it the verifier reports
    // kNetCertAuthorityInvalid.
    bool trust_root;
    const char* host;
    int32_t answer;
    int32_t verifier_code;  // what the hook is told
    int expected_error;
  };
  const Case cases[] = {
      {"untrusted, accepted", false, "127.0.0.1", 0, kNetCertAuthorityInvalid, kNetOk},
      {"untrusted, verifier's verdict", false, "127.0.0.1", kVerifyUseVerifierVerdict,
       kNetCertAuthorityInvalid, kNetCertAuthorityInvalid},
      {"untrusted, refused", false, "127.0.0.1", -2, kNetCertAuthorityInvalid,
       kNetCertAuthorityInvalid},
      {"trusted, verifier's verdict", true, "127.0.0.1", kVerifyUseVerifierVerdict, kNetOk, kNetOk},
      {"trusted, refused", true, "127.0.0.1", -2, kNetOk, kNetCertInvalid},
      {"trusted, positive code refuses", true, "127.0.0.1", 7, kNetOk, kNetCertInvalid},
      {"wrong name, accepted", true, "localhost", 0, kNetCertCommonNameInvalid, kNetOk},
      {"wrong name, verifier's verdict", true, "localhost", kVerifyUseVerifierVerdict,
       kNetCertCommonNameInvalid, kNetCertCommonNameInvalid},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    NetworkTestThread net;  // a fresh context: no connection kept from the case before
    if (c.trust_root) net.RunOn([&] { net.context()->set_trusted_roots_file(root_); });
    InstallHook(net);
    // The server lives through all cases, so its count is compared with the one from before this
    // case.
    size_t requests_before = server_.requests().size();
    std::string url =
        "https://" + std::string(c.host) + ":" + std::to_string(server_.port()) + "/secret";
    RunningFetch fetch;
    StartFetch(net, url, &fetch);

    // Questions pile up over the cases and each case asks once, so case i waits for question i.
    Question question = WaitForQuestion(i);
    EXPECT_EQ(question.request.host, c.host);
    EXPECT_EQ(question.request.code, c.verifier_code);
    EXPECT_EQ(question.request.verdict, NetErrorText(c.verifier_code));
    ASSERT_TRUE(question.request.certificate);
    // The self-signed certificate is the whole chain: the leaf carries the root's name and there
    // are no intermediates.
    EXPECT_EQ(question.request.certificate->subject().common_name, "Kiln test root");
    EXPECT_TRUE(question.request.certificate->intermediates().empty());
    // The network thread is free while the question is open, and nothing went to the server.
    net.RunOn([] {});
    EXPECT_EQ(server_.requests().size(), requests_before);

    // An accepting answer starts the transfer again with a new handshake, so it has to run on the
    // network thread.
    net.RunOn([&] { question.answer.Run(c.answer); });
    fetch.done.Wait();
    EndFetch(net, &fetch);
    EXPECT_EQ(fetch.result.error, c.expected_error);
    bool loads = c.expected_error == kNetOk;
    EXPECT_EQ(fetch.result.body, loads ? "secret" : "");
    // An accepted case makes two handshakes but sends one request, because the first handshake
    // ended before the request went out.
    EXPECT_EQ(server_.requests().size(), requests_before + (loads ? 1 : 0));
    // The second handshake shows the chain that was just accepted, byte for byte, so the hook is
    // not asked again.
    EXPECT_EQ(QuestionCount(), i + 1);
  }
}

TEST_F(VerifyHookTest, OnlyTheFirstAnswerCountsAndAKeptConnectionIsNotAskedAgain) {
  NetworkTestThread net;
  InstallHook(net);
  RunningFetch first;
  StartFetch(net, server_.Url("/secret"), &first);
  Question question = WaitForQuestion(0);
  // Both answers run in one task, so the refusal arrives while the restarted transfer is still
  // under way. The first answer has already closed the question, and the -2 is dropped.
  net.RunOn([&] {
    question.answer.Run(0);
    question.answer.Run(-2);
  });
  first.done.Wait();
  EndFetch(net, &first);
  EXPECT_EQ(first.result.error, kNetOk);
  EXPECT_EQ(server_.requests().size(), 1u);

  // The same context still holds the first connection. A new one would need a handshake and so
  // raise a second question.
  FetchResult second = net.Fetch(server_.Url("/secret"));
  EXPECT_EQ(second.error, kNetOk);
  EXPECT_EQ(second.body, "secret");
  EXPECT_EQ(QuestionCount(), 1u);
  // An answer for a job that is gone does nothing.
  net.RunOn([&] { question.answer.Run(0); });
  EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(VerifyHookTest, AnAnswerAfterTheRequestWasCancelledDoesNothing) {
  NetworkTestThread net;
  InstallHook(net);
  RunningFetch fetch;
  StartFetch(net, server_.Url("/secret"), &fetch);
  Question question = WaitForQuestion(0);
  // Cancels the request while its question is open; the answer's weak link then leads nowhere.
  EndFetch(net, &fetch);
  net.RunOn([&] { question.answer.Run(0); });
  // One more turn of the network thread, so that work posted by the answer would run before the
  // server is checked.
  net.RunOn([] {});
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(VerifyHookTest, WithoutAHookTheVerifierAloneDecides) {
  NetworkTestThread net;
  InstallHook(net);
  // An empty hook counts as none: the job then leaves the check to libcurl instead of stopping the
  // handshake to ask.
  net.RunOn([&] { net.context()->services()->set_verify_hook({}); });
  EXPECT_EQ(net.Fetch(server_.Url("/secret")).error, kNetCertAuthorityInvalid);
  // The roots file is read anew for each transfer, so the same context loads the page once the
  // root is trusted.
  net.RunOn([&] { net.context()->set_trusted_roots_file(root_); });
  EXPECT_EQ(net.Fetch(server_.Url("/secret")).body, "secret");
  EXPECT_EQ(QuestionCount(), 0u);
}

// Requests go the way the context's proxy rules say, through a forwarding proxy the test runs.
class ProxyRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mkdtemp(folder_), nullptr);
    root_ = std::string(folder_) + "/root.pem";
    // Both servers give the same answer, so the cases differ only in scheme and route.
    for (LoopbackHttpServer* server : {&plain_, &secure_}) {
      server->Route("/hello", [](const TestHttpRequest&, TestHttpConnection& c) {
        WriteTestAnswer(c, 200, "hello");
      });
    }
    ASSERT_TRUE(secure_.EnableTls(root_));
    ASSERT_TRUE(plain_.Start());
    ASSERT_TRUE(secure_.Start());
    ASSERT_TRUE(proxy_.Start());
    // A port nothing listens on: a socket bound and closed again.
    LoopbackProxy gone;
    // The proxy is a local, so its port is closed again when SetUp returns; only the number is
    // kept.
    ASSERT_TRUE(gone.Start());
    dead_port_ = gone.port();
  }
  void TearDown() override {
    unlink(root_.c_str());
    rmdir(folder_);
  }
  // Replaces the context's whole proxy configuration. Call it before the fetch it is meant for,
  // because a transaction looks up its route when it starts.
  static void ApplyRules(NetworkTestThread& net, const std::string& rules,
                         const std::string& exceptions) {
    net.RunOn([&] {
      LookupConfig config = LookupConfig::Create();
      config.SetRules(rules);
      config.SetExceptions(exceptions);
      LookupService* lookup = net.context()->services()->lookup();
      lookup->SetConfigSource(NewConfigSource(config));
      lookup->ReapplyConfig();
    });
  }
  // Replaces $P (the proxy), $D (the dead port), $S and $T (the plain and secure servers).
  std::string Fill(std::string text) const {
    for (auto [mark, port] : {std::pair{"$P", proxy_.port()}, std::pair{"$D", dead_port_},
                              std::pair{"$S", plain_.port()}, std::pair{"$T", secure_.port()}}) {
      for (size_t at; (at = text.find(mark)) != std::string::npos;) {
        text.replace(at, 2, std::to_string(port));
      }
    }
    return text;
  }

  char folder_[32] = "/tmp/kiln-proxy-XXXXXX";
  std::string root_;
  LoopbackHttpServer plain_;
  LoopbackHttpServer secure_;
  LoopbackProxy proxy_;
  int dead_port_ = 0;
};

TEST_F(ProxyRulesTest, RequestsGoWhereTheRulesSay) {
  struct Case {
    const char* rules;
    const char* exceptions;
    bool secure;
    const char* forwarded;  // what the proxy recorded, lines joined by '|'
    int expected_error;
  };
  // An http request through an http proxy is recorded as a GET with the full URL, an https one as
  // a CONNECT to the host and port, and an empty record means the proxy was passed by. In the row
  // with $D before $P, the dead port refuses the connection, the transaction moves on to the
  // second server and the proxy records one GET. With $D alone no server is left, hence
  // kNetProxyConnectionFailed.
  const Case cases[] = {
      {"", "", false, "", kNetOk},
      {"direct://", "", false, "", kNetOk},
      {"127.0.0.1:$P", "", false, "GET http://127.0.0.1:$S/hello", kNetOk},
      {"http=127.0.0.1:$P", "", false, "GET http://127.0.0.1:$S/hello", kNetOk},
      {"https=127.0.0.1:$P", "", false, "", kNetOk},
      {"127.0.0.1:$P", "", true, "CONNECT 127.0.0.1:$T", kNetOk},
      {"socks4://127.0.0.1:$P", "", false, "SOCKS4 127.0.0.1:$S", kNetOk},
      {"socks5://127.0.0.1:$P", "", false, "SOCKS5 127.0.0.1:$S", kNetOk},
      {"socks5://127.0.0.1:$P", "", true, "SOCKS5 127.0.0.1:$T", kNetOk},
      {"127.0.0.1:$P", "127.0.0.1", false, "", kNetOk},
      {"127.0.0.1:$D,127.0.0.1:$P", "", false, "GET http://127.0.0.1:$S/hello", kNetOk},
      {"127.0.0.1:$D,direct://", "", false, "", kNetOk},
      {"127.0.0.1:$D", "", false, "", kNetProxyConnectionFailed},
  };
  // How many of the proxy's records earlier cases account for; its list grows over the whole test.
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rules) + (c.secure ? " (https)" : ""));
    NetworkTestThread net;
    // TLS runs through the tunnel to the server itself, so the https cases need its root even
    // behind a proxy.
    net.RunOn([&] { net.context()->set_trusted_roots_file(root_); });
    ApplyRules(net, Fill(c.rules), c.exceptions);
    LoopbackHttpServer& server = c.secure ? secure_ : plain_;
    size_t served_before = server.requests().size();
    FetchResult result = net.Fetch(server.Url("/hello"));
    EXPECT_EQ(result.error, c.expected_error);
    bool loads = c.expected_error == kNetOk;
    EXPECT_EQ(result.body, loads ? "hello" : "");
    // Proxied requests still end at the server, so a load counts as one request there whichever
    // way it went.
    EXPECT_EQ(server.requests().size(), served_before + (loads ? 1 : 0));
    std::vector<std::string> forwarded = proxy_.forwarded();
    std::string lines;
    for (size_t i = seen; i < forwarded.size(); ++i)
      lines += (lines.empty() ? "" : "|") + forwarded[i];
    seen = forwarded.size();
    EXPECT_EQ(lines, Fill(c.forwarded));
  }
}

TEST_F(ProxyRulesTest, ProxiesOfTheEnvironmentAreNotUsed) {
  // Points at the dead port, so a transfer that followed the variable would fail.
  setenv("http_proxy", Fill("http://127.0.0.1:$D").c_str(), 1);
  NetworkTestThread net;
  FetchResult result = net.Fetch(plain_.Url("/hello"));
  // Cleared before the checks, since the variable belongs to the process and would reach later
  // tests.
  unsetenv("http_proxy");
  EXPECT_EQ(result.error, kNetOk);
  EXPECT_EQ(result.body, "hello");
}

// Without the transfer library the context still runs: each http request fails at its start
// with the generic failure, and nothing reaches the server. (In a child of its own: the library
// is loaded once per process.)
TEST(TransferLibraryTest, AMissingLibraryFailsEachRequestAtItsStart) {
  LoopbackHttpServer server;
  server.Route("/hello", [](const TestHttpRequest&, TestHttpConnection& c) {
    WriteTestAnswer(c, 200, "hello");
  });
  ASSERT_TRUE(server.Start());
  // The child leaves through _exit, which skips destructors and exit handlers. The parent checks
  // both the exit code and the text on stderr, where -2 is the value of kNetFailed.
  EXPECT_EXIT(
      {
        base::RefuseSystemLibraryForTesting("libcurl.so.4");
        NetworkTestThread net;
        const FetchResult first = net.Fetch(server.Url("/hello"));
        const FetchResult second = net.Fetch(server.Url("/hello"));
        const bool failed = first.error == kNetFailed && second.error == kNetFailed &&
                            first.body.empty() && server.requests().empty();
        fprintf(stderr, "errors %d %d, served %zu\n", first.error, second.error,
                server.requests().size());
        _exit(failed ? 0 : 1);
      },
      testing::ExitedWithCode(0), "errors -2 -2, served 0");
}

TEST(ClientSettingsTest, TheContextsLanguagesReachRequestsThatNameNone) {
  LoopbackHttpServer server;
  // Sends the received header back as the body, so comparing the body compares what went over the
  // wire.
  server.Route("/languages", [](const TestHttpRequest& r, TestHttpConnection& c) {
    WriteTestAnswer(c, 200, r.Header("accept-language"));
  });
  ASSERT_TRUE(server.Start());
  struct Case {
    const char* languages;  // null: no client settings
    const char* own;        // the request's own header, or null
    const char* expected;
  };
  // No settings and an empty language list both send no header. For "en-US,fr" the plain "en" is
  // added after "en-US", and the weights fall by 0.1 per entry: 1 (left unwritten), 0.9, 0.8. The
  // last row shows that the request's own "de" replaces the list and is not merged with it.
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {"", nullptr, ""},
      {"en-US,fr", nullptr, "en-US,en;q=0.9,fr;q=0.8"},
      {"en-US,fr", "de", "de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.languages ? c.languages : "(none)") + " / " +
                 (c.own ? c.own : "(none)"));
    NetworkTestThread net;
    if (c.languages != nullptr) {
      net.RunOn([&] {
        net.context()->services()->set_client_settings(
            NewClientSettings(TransformLanguageText(c.languages), ""));
      });
    }
    FetchOptions options;
    if (c.own != nullptr) {
      options.setup = [&](UrlRequest* request) {
        request->SetExtraHeader("Accept-Language", c.own);
      };
    }
    FetchResult result = net.Fetch(server.Url("/languages"), std::move(options));
    EXPECT_EQ(result.error, kNetOk);
    EXPECT_EQ(result.body, c.expected);
  }
}

TEST_F(ProxyRulesTest, TransfersReadAndFeedTheHostCache) {
  NetworkTestThread net;
  // Call this only inside RunOn: it fetches the cache from the context's services on each use.
  auto cache = [&net] { return net.context()->services()->cache_owner()->GetCache(); };
  // A name no resolver knows loads through its cache entry.
  const std::string cached = "cached.kiln.test:" + std::to_string(plain_.port());
  // Stored in mixed case and requested in lower case, so the load also shows that the cache
  // ignores the case of names.
  net.RunOn([&] { cache()->Put("Cached.Kiln.Test", {"127.0.0.1"}); });
  FetchResult through_cache = net.Fetch("http://" + cached + "/hello");
  EXPECT_EQ(through_cache.error, kNetOk);
  EXPECT_EQ(through_cache.body, "hello");
  // The cache entry changes only the address connected to; the Host header keeps the name and port
  // of the URL.
  EXPECT_EQ(plain_.requests().back().Header("host"), cached);

  // A resolved name is put there with the address connected to.
  const std::string by_name = Fill("http://localhost:$S/hello");
  EXPECT_EQ(net.Fetch(by_name).body, "hello");
  net.RunOn([&] {
    const std::vector<std::string>* addresses = cache()->Find("localhost");
    // Guards the dereference below. A failed ASSERT leaves just this lambda, not the whole test.
    ASSERT_NE(addresses, nullptr);
    EXPECT_EQ(*addresses, std::vector<std::string>{"127.0.0.1"});
    // Without this the entry for localhost would remain, and the count of 0 after the proxied
    // fetch would not hold.
    cache()->Clear();
  });

  // Through a proxy nothing is put (the address connected to is the proxy's).
  ApplyRules(net, Fill("127.0.0.1:$P"), "");
  EXPECT_EQ(net.Fetch(by_name).body, "hello");
  net.RunOn([&] { EXPECT_EQ(cache()->size(), 0u); });
}

// An HTTPS server that asks for a client certificate and refuses a handshake without one of its
// root's: the context's choice for the host decides what the transfer presents, and with no
// choice the handshake ends before the request goes out.
TEST(ClientCertificateTest, TheContextsChoiceIsPresentedAndWithoutOneNothingIsSent) {
  char folder[] = "/tmp/kiln-client-certificate-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string root = std::string(folder) + "/root.pem";
  const std::string other_root = std::string(folder) + "/other.pem";
  LoopbackHttpServer server;
  server.Route("/hello", [](const TestHttpRequest&, TestHttpConnection& c) {
    WriteTestAnswer(c, 200, "hello");
  });
  ASSERT_TRUE(server.EnableTls(root));
  server.RequireClientCertificates();
  ASSERT_TRUE(server.Start());
  // Never started: it serves only to issue an identity under a root that the first server does not
  // know.
  LoopbackHttpServer stranger;
  ASSERT_TRUE(stranger.EnableTls(other_root));
  base::RefPtr<ClientIdentity> mine =
      ClientIdentity::FromPemText(server.IssueClientIdentity("kiln client"));
  base::RefPtr<ClientIdentity> foreign =
      ClientIdentity::FromPemText(stranger.IssueClientIdentity("kiln stranger"));
  ASSERT_TRUE(mine);
  ASSERT_TRUE(foreign);

  struct Case {
    const char* name;
    // Tells "nobody has decided" from "go on without a certificate": both have a null identity,
    // but only the second is stored as a choice.
    bool chosen;
    base::RefPtr<ClientIdentity> identity;
    int expected_error;
  };
  // With no choice the client ends the handshake itself, giving kNetClientCertificateNeeded. In
  // the last two rows a choice exists and the server ends the connection before answering, which
  // is reported as kNetClientCertificateRefused.
  const Case cases[] = {
      {"no choice", false, nullptr, kNetClientCertificateNeeded},
      {"the server's own", true, mine, kNetOk},
      {"none", true, nullptr, kNetClientCertificateRefused},
      {"another root's", true, foreign, kNetClientCertificateRefused},
  };
  const std::string url = server.Url("/hello");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Choices and open connections belong to the context, so a shared one would carry a case's
    // identity into the next.
    NetworkTestThread net;
    net.RunOn([&] {
      // Trusting the server's root leaves the client certificate as the one thing that can fail.
      net.context()->set_trusted_roots_file(root);
      if (c.chosen) {
        // The key comes from the request's URL in the same way the transfer builds it during the
        // handshake; another key would not find the choice.
        net.context()->ChooseClientIdentity(CertificateExceptionKey(ParsedUrl(url)), c.identity);
      }
    });
    const size_t served_before = server.requests().size();
    FetchResult result = net.Fetch(url);
    EXPECT_EQ(result.error, c.expected_error);
    const bool loads = c.expected_error == kNetOk;
    EXPECT_EQ(result.body, loads ? "hello" : "");
    std::vector<TestHttpRequest> requests = server.requests();
    // An ASSERT, because the last request is read below and must be the one this case made.
    ASSERT_EQ(requests.size(), served_before + (loads ? 1 : 0));
    if (loads) {
      // The server reports the name in the certificate it received, which shows that the chosen
      // identity was really presented.
      EXPECT_EQ(requests.back().client_name, "kiln client");
    }
  }
  unlink(root.c_str());
  unlink(other_root.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace runtime_base
