// Login requests end to end: a loopback server answers 401 with a Basic challenge, the request
// runs on thread 6, the application object's observers hear of it on thread 0, and the answer
// goes back.

#include "app/api/network/login_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/api/network/request_records.h"
#include "app/host/application_object.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_loop.h"
#include "base/text/base64.h"
#include "base/threads/signal_event.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_thread_services.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/loopback_proxy.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using runtime_base::FetchResult;
using runtime_base::kHostThreadIo;
using runtime_base::kHostThreadMain;

// U+00E4 is not ASCII: the server expects it as the UTF-8 bytes C3 A4, so a wrong conversion of
// this UTF-16 text fails the login.
constexpr char16_t kPassword[] = u"p\u00e4ssword-123";

std::string NoText() { return ""; }

// Forwards to the real thread-6 runner and counts what is posted through it.
class CountingRunner final : public base::TaskRunner {
 public:
  explicit CountingRunner(base::RefPtr<base::TaskRunner> target) : target_(std::move(target)) {}
  bool PostTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                     base::Duration delay) override {
    // Counted when posted, whether or not the task ever runs; this is how a test sees that a late
    // answer posts nothing.
    ++posts;
    return target_->PostTaskAfter(location, std::move(task), delay);
  }
  bool IsCurrentSequence() const override { return target_->IsCurrentSequence(); }
  bool PostOuterRunTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                             base::Duration delay) override {
    ++posts;
    return target_->PostOuterRunTaskAfter(location, std::move(task), delay);
  }
  // Atomic because any thread may post through the runner while the test reads the count.
  std::atomic<int> posts{0};

 private:
  base::RefPtr<base::TaskRunner> target_;
};

// Stores what it hears and leaves the question open; the test gives the answer later, after its
// loop has returned.
class LoginObserver : public ApplicationObserver {
 public:
  void OnLogin(LoginRequest* request, const base::ValueDictionary* details) override {
    on_main_thread = runtime_base::IsOnHostThread(kHostThreadMain);
    // The reference keeps the object alive after the delivering task has dropped its own.
    login = request;
    details->LookupStringForKey(kRequestUrlKey, &url);
    details->LookupStringForKey(kRequestMethodKey, &method);
    if (run != nullptr) run->Quit();
  }
  // Null when nobody waits; otherwise it points at a loop on the waiting method's stack.
  base::LoopRun* run = nullptr;
  base::RefPtr<LoginRequest> login;
  bool on_main_thread = false;
  std::string url;
  std::string method;
};

// The test body runs on thread 0, so nothing posted there is delivered until the test runs a loop;
// thread 6 works in parallel.
class LoginRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/secret", [](const runtime_base::TestHttpRequest& r,
                                runtime_base::TestHttpConnection& c) {
      // Basic credentials are the base64 of "user:password", here with the password in UTF-8.
      std::string pair = "user:p\xc3\xa4ssword-123";
      if (r.Header("authorization") == "Basic " + base::EncodeBase64(pair.data(), pair.size())) {
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nwelcome");
      } else {
        c.Write(
            "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"kiln\"\r\n"
            "Content-Length: 0\r\n\r\n");
      }
    });
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(threads_.Start());
    counting_ =
        base::MakeRefCounted<CountingRunner>(runtime_base::GetHostThreadRunner(kHostThreadIo));
    // Replaces the runner registered for thread 6, so posts made through PostTaskToThread pass the
    // counter. It wraps the real runner, so threads_ has to be started first.
    runtime_base::RegisterHostThread(kHostThreadIo, counting_);
    application_ = std::make_unique<ApplicationObject>(
        ApplicationObject::ExecutableTextSources{&NoText, &NoText});
    application_->observers().Add(&observer_);
    runtime_base::SetLoginHandlerFactory(&LoginRequestFactory::Get());
    OnNetwork([this] { context_ = std::make_unique<runtime_base::RequestContext>(); });
  }

  void TearDown() override {
    // The fetch uses the context, so it goes first, and both go on thread 6, where they were made.
    OnNetwork([this] {
      fetch_.reset();
      context_.reset();
    });
    runtime_base::SetLoginHandlerFactory(nullptr);
    application_->observers().Remove(&observer_);
    application_.reset();
  }

  // Runs `task` on thread 6 and waits for it.
  void OnNetwork(std::function<void()> task) {
    base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
    // The lambda captures by reference, which holds because this method waits until the task has
    // run. Called on thread 6 it would wait forever.
    runtime_base::PostTaskToThread(kHostThreadIo, KILN_FROM_HERE, base::BindOnce([&] {
                                     task();
                                     done.Raise();
                                   }));
    done.WaitForever();
  }

  // Starts the request (for `url`; empty: the server's secret) on thread 6 and runs thread 0
  // until the login notification.
  void StartAndWaitForLogin(std::string url = {}) {
    if (url.empty()) url = server_.Url("/secret");
    base::LoopRun run;
    // Set before the request starts, so the notification finds a loop to quit.
    observer_.run = &run;
    finished_ = false;
    OnNetwork([this, url] {
      runtime_base::FetchOptions options;
      options.setup = [](runtime_base::UrlRequest* request) {
        // The resource record makes this a page's request, without which the factory gives no
        // login handler. The ids come back in process_id() and frame_id().
        request->set_resource_record({.child_process_id = 41, .frame_id = 7});
      };
      fetch_ =
          runtime_base::StartFetch(context_.get(), url, options, &result_, [this] {
            // Completion is reported on thread 6; the hop keeps finished_ and finish_run_ on
            // thread 0, so they need no lock.
            runtime_base::PostTaskToThread(kHostThreadMain, KILN_FROM_HERE, base::BindOnce([this] {
                                             finished_ = true;
                                             if (finish_run_) finish_run_->Quit();
                                           }));
          });
    });
    run.Run();
    // The loop is about to leave scope, so the observer must not keep its address.
    observer_.run = nullptr;
  }

  // Starts the request on thread 6 without waiting for a login (with a page's resource record
  // when `from_page`).
  void StartPageless(bool from_page) {
    // finished_ is not reset here, so this has to be the first request of its test.
    OnNetwork([this, from_page] {
      runtime_base::FetchOptions options;
      if (from_page) {
        options.setup = [](runtime_base::UrlRequest* request) {
          request->set_resource_record({.child_process_id = 41, .frame_id = 7});
        };
      }
      fetch_ = runtime_base::StartFetch(
          context_.get(), server_.Url("/secret"), options, &result_, [this] {
            runtime_base::PostTaskToThread(kHostThreadMain, KILN_FROM_HERE, base::BindOnce([this] {
                                             finished_ = true;
                                             if (finish_run_) finish_run_->Quit();
                                           }));
          });
    });
  }

  // Runs thread 0 until the request has finished.
  void WaitForEnd() {
    base::LoopRun run;
    finish_run_ = &run;
    // The end may already have been noted while an earlier loop ran; then nothing would be left to
    // quit this one.
    if (!finished_) run.Run();
    finish_run_ = nullptr;
  }

  runtime_base::LoopbackHttpServer server_;
  runtime_base::HostThreads threads_;
  base::RefPtr<CountingRunner> counting_;
  std::unique_ptr<ApplicationObject> application_;
  LoginObserver observer_;
  std::unique_ptr<runtime_base::RequestContext> context_;
  // Owns the running request: resetting it destroys the request, even one that waits for a login.
  std::unique_ptr<runtime_base::UrlRequest::Delegate> fetch_;
  FetchResult result_;
  bool finished_ = false;
  base::LoopRun* finish_run_ = nullptr;
};

TEST_F(LoginRequestTest, ObserversHearOfTheChallengeOnTheMainThread) {
  StartAndWaitForLogin();
  ASSERT_TRUE(observer_.login);
  EXPECT_TRUE(observer_.on_main_thread);
  EXPECT_EQ(observer_.url, server_.Url("/secret"));
  EXPECT_EQ(observer_.method, "GET");
  EXPECT_EQ(observer_.login->process_id(), 41);
  EXPECT_EQ(observer_.login->frame_id(), 7);
  EXPECT_EQ(observer_.login->challenge().realm, "kiln");
  EXPECT_EQ(observer_.login->challenge().challenger_port, server_.port());
  // Answered so that the request ends before TearDown.
  observer_.login->Cancel();
  WaitForEnd();
}

TEST_F(LoginRequestTest, CredentialsRetryAndTheSecondAnswerDoesNothing) {
  StartAndWaitForLogin();
  ASSERT_TRUE(observer_.login);
  int posts_before = counting_->posts;
  observer_.login->Login(u"user", kPassword);
  WaitForEnd();
  EXPECT_EQ(result_.error, runtime_base::kNetOk);
  EXPECT_EQ(result_.body, "welcome");
  // The first got the 401, the second carried the credentials.
  EXPECT_EQ(server_.requests().size(), 2u);
  // The password was overwritten once the request had it.
  const char16_t* stored = observer_.login->password_for_testing().data();
  EXPECT_TRUE(observer_.login->password_for_testing().empty());
  for (size_t i = 0; i < std::char_traits<char16_t>::length(kPassword); ++i) {
    EXPECT_EQ(stored[i], 0) << i;
  }
  int posts_after_login = counting_->posts;
  // A lower bound, since other work may post through the same runner.
  EXPECT_GE(posts_after_login, posts_before + 1);
  // The first Login set the handled flag, so both calls return before they store or post anything.
  observer_.login->Cancel();
  observer_.login->Login(u"user", u"other");
  EXPECT_EQ(counting_->posts, posts_after_login);
  EXPECT_TRUE(observer_.login->password_for_testing().empty());
}

// A proxy's 407 raises the login event a server's 401 does, with the proxy's challenge; the
// credentials given go to the proxy, and the request goes through it.
TEST_F(LoginRequestTest, AProxysChallengeRaisesTheLoginEvent) {
  // This server asks for no login, so the event can come from nowhere but the proxy.
  runtime_base::LoopbackHttpServer open;
  open.Route("/open",
             [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
               runtime_base::WriteTestAnswer(c, 200, "opened");
             });
  ASSERT_TRUE(open.Start());
  runtime_base::LoopbackProxy proxy;
  proxy.RequireBasicAuth("kiln proxy", "user", "p\xc3\xa4ssword-123");
  ASSERT_TRUE(proxy.Start());
  // The proxy rules have to be in place before the request starts; OnNetwork waits, so they are.
  OnNetwork([&] {
    runtime_base::LookupConfig config = runtime_base::LookupConfig::Create();
    config.SetRules("127.0.0.1:" + std::to_string(proxy.port()));
    context_->services()->lookup()->SetConfigSource(runtime_base::NewConfigSource(config));
    context_->services()->lookup()->ReapplyConfig();
  });
  const std::string url = open.Url("/open");
  StartAndWaitForLogin(url);
  ASSERT_TRUE(observer_.login);
  // The details name the address the page asked for, while the challenge names the proxy.
  EXPECT_EQ(observer_.url, url);
  EXPECT_TRUE(observer_.login->challenge().is_proxy);
  EXPECT_EQ(observer_.login->challenge().realm, "kiln proxy");
  EXPECT_EQ(observer_.login->challenge().challenger_host, "127.0.0.1");
  EXPECT_EQ(observer_.login->challenge().challenger_port, proxy.port());
  observer_.login->Login(u"user", kPassword);
  WaitForEnd();
  EXPECT_EQ(result_.error, runtime_base::kNetOk);
  EXPECT_EQ(result_.body, "opened");
  // The first pass was refused with the 407; the retry with credentials was let through.
  EXPECT_EQ(proxy.forwarded(), (std::vector<std::string>{"GET " + url + " refused", "GET " + url}));
}

TEST_F(LoginRequestTest, CancelFailsTheRequest) {
  StartAndWaitForLogin();
  ASSERT_TRUE(observer_.login);
  observer_.login->Cancel();
  WaitForEnd();
  EXPECT_EQ(result_.error, runtime_base::kNetAborted);
  int posts = counting_->posts;
  observer_.login->Login(u"user", kPassword);
  EXPECT_EQ(counting_->posts, posts);
  // No retry followed the cancel.
  EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(LoginRequestTest, AnAnswerAfterTheRequestHasGoneDoesNothing) {
  StartAndWaitForLogin();
  ASSERT_TRUE(observer_.login);
  // The page goes away: its request is destroyed while it waits.
  OnNetwork([this] { fetch_.reset(); });
  int posts = counting_->posts;
  // Already true: destroying the request led to OnRequestGone, which set the flag.
  EXPECT_TRUE(observer_.login->TestAndSetHandled());
  observer_.login->Login(u"user", kPassword);
  observer_.login->Cancel();
  EXPECT_EQ(counting_->posts, posts);
  EXPECT_TRUE(observer_.login->password_for_testing().empty());
  OnNetwork([] { EXPECT_EQ(runtime_base::LoginHandlerRegistry::Get()->waiting_count(), 0u); });
}

TEST_F(LoginRequestTest, WithoutAnApplicationObjectTheRequestIsCancelled) {
  application_->observers().Remove(&observer_);
  // DeliverLogin then finds no current application object and cancels the request itself.
  application_.reset();
  StartPageless(/*from_page=*/true);
  // This loop also runs DeliverLogin on thread 0; without it the request would go on waiting for
  // an answer.
  WaitForEnd();
  EXPECT_EQ(result_.error, runtime_base::kNetAborted);
  // TearDown expects an application object with the observer on it.
  application_ = std::make_unique<ApplicationObject>(
      ApplicationObject::ExecutableTextSources{&NoText, &NoText});
  application_->observers().Add(&observer_);
}

// Only a page's requests are asked about: the main process's own fetches get the server's 401.
TEST_F(LoginRequestTest, ARequestOfNoPageGetsTheChallengeAsItIs) {
  StartPageless(/*from_page=*/false);
  WaitForEnd();
  // A 401 is a complete response, not a network error; the status code alone tells of the refusal.
  EXPECT_EQ(result_.error, runtime_base::kNetOk);
  EXPECT_EQ(result_.headers.status_code(), 401);
  EXPECT_EQ(observer_.login, nullptr);
  OnNetwork([] { EXPECT_EQ(runtime_base::LoginHandlerRegistry::Get()->waiting_count(), 0u); });
}

}  // namespace
}  // namespace app
