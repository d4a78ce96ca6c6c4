#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "app/api/partition/partition_context.h"
#include "app/api/session/session_context.h"
#include "app/test/host_threads_fixture.h"
#include "app/test/script_engine_fixture.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace app {
namespace {

// A partition's certificate check, from the script function to the HTTPS transfer: a load of the
// session waits on the network thread while the question goes to the main thread, and the
// script's answer, given later, decides it.
class PartitionVerifyTest : public ScriptEngineTest, public HostThreadHops {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(threads_.Start());
    ASSERT_NE(mkdtemp(folder_), nullptr);
    root_ = std::string(folder_) + "/root.pem";
    server_.Route("/secret",
                  [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                    // Each load makes a connection of its own, so each is asked about.
                    runtime_base::WriteTestAnswer(c, 200, "secret", "Connection: close\r\n");
                    c.Close();
                  });
    ASSERT_TRUE(server_.EnableTls(root_));
    ASSERT_TRUE(server_.Start());
    session_ = GetOrCreateSessionContext("verify-test", true, base::Value());
    auto [wrapper, object] = PartitionContext::WrapPartitionBackend(isolate(), session_.get());
    ASSERT_NE(object, nullptr);
    object_ = object;
    SetGlobal("partition", wrapper);
  }
  void TearDown() override {
    delete object_;
    Settle();
    session_.reset();
    unlink(root_.c_str());
    rmdir(folder_);
    ScriptEngineTest::TearDown();
  }
  std::string Text(const char* script) {
    v8::String::Utf8Value text(isolate(), Run(script));
    return *text;
  }

  // Starts a load of the session on the network thread; `done_` turns true when it ended.
  void StartLoad() {
    OnNetwork([&] {
      runtime_base::RequestContext* context = session_->request_context_getter()->GetContext();
      collector_ = runtime_base::StartFetch(context, server_.Url("/secret"), {}, &result_, [&] {
        done_ = true;
        WakeMain();
      });
    });
  }
  // Runs both threads until the script has seen `count` questions.
  void SettleUntilAsked(const std::string& count) {
    while (Text("String(asked.length)") != count) Settle();
  }
  void FinishLoad() {
    RunMainUntil([&] { return done_.load(); });
    OnNetwork([&] { collector_.reset(); });
  }

  char folder_[32] = "/tmp/kiln-pverify-XXXXXX";
  std::string root_;
  runtime_base::HostThreads threads_;
  runtime_base::LoopbackHttpServer server_;
  BrowsingContextUse<SessionContext> session_;
  PartitionContext* object_ = nullptr;
  runtime_base::FetchResult result_;
  std::unique_ptr<runtime_base::UrlRequest::Delegate> collector_;
  std::atomic<bool> done_{false};
};

TEST_F(PartitionVerifyTest, TheScriptSeesTheCertificateAndItsLaterAnswerDecides) {
  struct Case {
    int answer;
    int expected_error;
  };
  for (Case c : {Case{0, runtime_base::kNetOk}, Case{-2, runtime_base::kNetCertAuthorityInvalid},
                 Case{-3, runtime_base::kNetCertAuthorityInvalid}}) {
    SCOPED_TRACE(c.answer);
    Run("var asked = []; var answer = null;"
        "partition.setCertificateVerifyCheck((request, done) => {"
        "  asked.push([request.hostname, request.errorCode, request.verificationResult,"
        "              typeof request.certificate].join());"
        "  answer = done;"
        "});");
    Settle();
    size_t requests_before = server_.requests().size();
    done_ = false;
    result_ = runtime_base::FetchResult();
    StartLoad();
    SettleUntilAsked("1");
    EXPECT_EQ(Text("asked[0]"),
              "127.0.0.1,-202," +
                  runtime_base::NetErrorText(runtime_base::kNetCertAuthorityInvalid) + ",object");
    EXPECT_EQ(server_.requests().size(), requests_before);
    Run(("answer(" + std::to_string(c.answer) + ")").c_str());
    FinishLoad();
    EXPECT_EQ(result_.error, c.expected_error);
    EXPECT_EQ(result_.body, c.expected_error == 0 ? "secret" : "");
    EXPECT_EQ(Text("String(asked.length)"), "1");
  }
}

TEST_F(PartitionVerifyTest, AQuestionWhoseHandlerWentIsAnsweredByTheVerifier) {
  Run("var asked = [];"
      "partition.setCertificateVerifyCheck((request, done) => asked.push(request.hostname));");
  Settle();
  StartLoad();
  // The handshake ended (the server saw its connection end), and the network thread's step that
  // ended it, which posts the question to this thread, is over. The handler goes before this
  // thread takes the question.
  server_.WaitForClosedConnections(1);
  OnNetwork([] {});
  Run("partition.setCertificateVerifyCheck(null);");
  // The load ends with what the verifier found instead of waiting for ever.
  FinishLoad();
  EXPECT_EQ(result_.error, runtime_base::kNetCertAuthorityInvalid);
  EXPECT_EQ(Text("String(asked.length)"), "0");
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace app
