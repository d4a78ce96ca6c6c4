#include "runtime_base/loader/http_exchange.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"

namespace runtime_base {
namespace {

// A factory installed from above: it counts what it makes and hands out the context's own
// transactions.
class CountingFactory final : public HttpExchangeFactory {
 public:
  CountingFactory(RequestContext* context, int* made)
      : layer_(context->NewNetworkLayer()), made_(made) {}
  int CreateTransaction(int32_t priority, std::unique_ptr<HttpExchange>* transaction) override {
    ++*made_;
    return layer_->CreateTransaction(priority, transaction);
  }
  void* GetCache() override { return nullptr; }
  RequestContext* GetSession() override { return layer_->GetSession(); }

 private:
  std::unique_ptr<HttpExchangeFactory> layer_;
  int* made_;
};

class HttpExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/headers", [](const TestHttpRequest& request, TestHttpConnection& c) {
      WriteTestAnswer(c, 200, request.Header("user-agent") + "|" + request.Header("x-client"));
    });
    ASSERT_TRUE(server_.Start());
    net_.RunOn([this] { net_.context()->set_user_agent("Tester/1.0"); });
  }

  LoopbackHttpServer server_;
  NetworkTestThread net_;
};

// The context's user agent goes with requests that name none; a text that would add header
// lines of its own is not sent at all.
TEST_F(HttpExchangeTest, TheContextsUserAgentIsSentUnlessTheRequestNamesOne) {
  EXPECT_EQ(net_.Fetch(server_.Url("/headers")).body, "Tester/1.0|");
  FetchOptions own;
  own.setup = [](UrlRequest* request) { request->SetExtraHeader("User-Agent", "Own/2"); };
  EXPECT_EQ(net_.Fetch(server_.Url("/headers"), own).body, "Own/2|");
  net_.RunOn([this] { net_.context()->set_user_agent(""); });
  EXPECT_EQ(net_.Fetch(server_.Url("/headers")).body, "|");
  net_.RunOn([this] { net_.context()->set_user_agent("Tester/1.0\r\nX-Client: yes"); });
  EXPECT_EQ(net_.Fetch(server_.Url("/headers")).body, "|");
}

// Registered client-id headers (in any case) never go out, whether the request named one or the
// context stamped its emulation client; other headers do.
TEST_F(HttpExchangeTest, RegisteredClientIdHeadersAreNeverSent) {
  FetchOptions named;
  named.setup = [](UrlRequest* request) { request->SetExtraHeader("x-CLIENT", "a"); };
  EXPECT_EQ(net_.Fetch(server_.Url("/headers"), named).body, "Tester/1.0|a") << "not registered";
  net_.RunOn([this] {
    net_.context()->RegisterClientIdHeaders({"X-Client"});
    net_.context()->set_emulation_client("stamped");
  });
  EXPECT_EQ(net_.Fetch(server_.Url("/headers"), named).body, "Tester/1.0|");
  EXPECT_EQ(net_.Fetch(server_.Url("/headers")).body, "Tester/1.0|");
}

// A factory set on the context makes every http exchange; other schemes never ask it.
TEST_F(HttpExchangeTest, TheContextsFactoryMakesEveryHttpExchange) {
  int made = 0;
  net_.RunOn([&] {
    net_.context()->set_http_exchange_factory(
        std::make_unique<CountingFactory>(net_.context(), &made));
  });
  EXPECT_EQ(net_.Fetch(server_.Url("/headers")).error, kNetOk);
  EXPECT_EQ(net_.Fetch("data:text/plain,x").body, "x");
  EXPECT_EQ(made, 1);
  net_.RunOn([&] { net_.context()->set_http_exchange_factory(nullptr); });
}

}  // namespace
}  // namespace runtime_base
