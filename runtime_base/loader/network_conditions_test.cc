/*
 * Checks the offline switch at two levels: directly on a registry, then through real requests to a
 * loopback server. The fixture gives one registry to both the test body and the request context,
 * so a change made by the test governs the next fetch. The request test also follows the user
 * agent from the context to the server, which echoes back what it received.
 */
#include "runtime_base/loader/network_conditions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/url_request.h"

namespace runtime_base {
namespace {

// Only the active client's record counts, and only while it is stored.
TEST(NetworkConditionRegistryTest, TheActiveClientsRecordIsInForce) {
  auto registry = base::MakeRefCounted<NetworkConditionRegistry>();
  // Makes a fresh record on each call, since Update takes ownership of the one it is given.
  auto offline = [] {
    auto record = std::make_unique<ConditionsRecord>();
    record->offline = 1;
    return record;
  };
  EXPECT_FALSE(registry->IsOffline());
  registry->Update("a", offline());
  EXPECT_FALSE(registry->IsOffline()) << "no client is active";
  registry->SetActiveClient("b");
  EXPECT_FALSE(registry->IsOffline()) << "b has no record";
  registry->SetActiveClient("a");
  EXPECT_TRUE(registry->IsOffline());
  // The offline flag keeps its default of 0, so replacing the whole record also ends the offline
  // state; fields are not merged with the earlier record.
  auto throttled = std::make_unique<ConditionsRecord>();
  throttled->latency = 150;
  registry->Update("a", std::move(throttled));
  EXPECT_FALSE(registry->IsOffline()) << "a later record replaces the first";
  ConditionsRecord read;
  ASSERT_TRUE(registry->GetRecord("a", &read));
  EXPECT_EQ(read.latency, 150);
  registry->Update("a", offline());
  registry->Update("a", nullptr);
  EXPECT_FALSE(registry->IsOffline());
  EXPECT_FALSE(registry->GetRecord("a", &read));
  // Removing a record leaves the active identifier in place, so a later record for "a" would take
  // effect at once.
  EXPECT_EQ(registry->active_client(), "a");
}

// Members are destroyed in reverse order, so net_ goes before the server and the registry that its
// context was given.
class ConditionsRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Echoes the received header as the body, which lets a test read what was sent from the fetch
    // result.
    server_.Route("/agent", [](const TestHttpRequest& request, TestHttpConnection& c) {
      WriteTestAnswer(c, 200, request.Header("user-agent"));
    });
    ASSERT_TRUE(server_.Start());
    net_.RunOn([this] {
      net_.context()->set_condition_registry(registry_);
      net_.context()->set_user_agent("Tester/1.0");
    });
  }
  // The record is stored before the client becomes active; on later calls the identifier is
  // already active and the new record alone flips the state.
  void SetOffline(bool offline) {
    auto record = std::make_unique<ConditionsRecord>();
    record->offline = offline ? 1 : 0;
    registry_->Update("client", std::move(record));
    registry_->SetActiveClient("client");
  }

  base::RefPtr<NetworkConditionRegistry> registry_ =
      base::MakeRefCounted<NetworkConditionRegistry>();
  LoopbackHttpServer server_;
  NetworkTestThread net_;
};

// Offline, an http request fails before any connection; back online it reaches the server, which
// receives the context's user agent unless the request names its own.
TEST_F(ConditionsRequestTest, OfflineRequestsFailAndTheUserAgentIsSent) {
  SetOffline(true);
  FetchResult failed = net_.Fetch(server_.Url("/agent"));
  EXPECT_EQ(failed.error, kNetInternetDisconnected);
  // The error code alone would not show where the request stopped; the empty request list shows
  // that it never reached the server.
  EXPECT_TRUE(server_.requests().empty());
  FetchResult data = net_.Fetch("data:text/plain,local");
  EXPECT_EQ(data.error, kNetOk) << "only the network is off";
  EXPECT_EQ(data.body, "local");

  SetOffline(false);
  FetchResult sent = net_.Fetch(server_.Url("/agent"));
  EXPECT_EQ(sent.error, kNetOk);
  EXPECT_EQ(sent.body, "Tester/1.0");
  FetchOptions own;
  // The name is spelled differently from the handler's lookup, and the body is exactly "Own/2", so
  // the request's value replaces the context's instead of joining it.
  own.setup = [](UrlRequest* request) { request->SetExtraHeader("User-Agent", "Own/2"); };
  EXPECT_EQ(net_.Fetch(server_.Url("/agent"), own).body, "Own/2");
  net_.RunOn([this] { net_.context()->set_user_agent(""); });
  EXPECT_EQ(net_.Fetch(server_.Url("/agent")).body, "");
  // A text that would add header lines of its own is not sent at all.
  server_.Route("/injected", [](const TestHttpRequest& request, TestHttpConnection& c) {
    // The separator keeps the two values apart: an accepted first line alone would give
    // "Tester/1.0|", and a header that got through would put "yes" after the bar.
    WriteTestAnswer(c, 200, request.Header("user-agent") + "|" + request.Header("x-injected"));
  });
  net_.RunOn([this] { net_.context()->set_user_agent("Tester/1.0\r\nX-Injected: yes"); });
  // Both sides are empty, so the whole value was dropped, not cut at the line break, and the fetch
  // still got its answer.
  EXPECT_EQ(net_.Fetch(server_.Url("/injected")).body, "|");
}

}  // namespace
}  // namespace runtime_base
