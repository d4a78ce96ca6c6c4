#include "app/services/partitions/emulated_network_transaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/partitions/emulated_transaction_factory.h"
#include "base/callback/bind.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/upload_data.h"

namespace app {
namespace {

using runtime_base::FetchOptions;
using runtime_base::FetchResult;
using runtime_base::kNetInternetDisconnected;
using runtime_base::kNetIoPending;
using runtime_base::kNetOk;
using runtime_base::TestHttpConnection;
using runtime_base::TestHttpRequest;

std::unique_ptr<NetworkConditions> Conditions(bool offline, double latency, double download,
                                              double upload) {
  auto conditions = std::make_unique<NetworkConditions>();
  conditions->offline = offline ? 1 : 0;
  conditions->latency = latency;
  conditions->download_throughput = download;
  conditions->upload_throughput = upload;
  return conditions;
}

FetchOptions WithClient(const std::string& client) {
  FetchOptions options;
  options.setup = [client](runtime_base::UrlRequest* request) {
    request->SetExtraHeader(kClientIdHeaderName, client);
  };
  return options;
}

// A network thread whose context runs every transaction through the emulating factory, and a
// loopback server that echoes what it was sent.
class EmulatedTransactionTest : public testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/echo", [](const TestHttpRequest& request, TestHttpConnection& c) {
      runtime_base::WriteTestAnswer(c, 200, request.body.empty() ? "body" : request.body);
    });
    ASSERT_TRUE(server_.Start());
    net_.RunOn([this] {
      net_.context()->set_http_exchange_factory(
          std::make_unique<EmulatedTransactionFactory>(holder_, net_.context()));
    });
  }
  void TearDown() override {
    net_.RunOn([this] { net_.context()->set_http_exchange_factory(nullptr); });
    net_.RunOn([this] { holder_ = nullptr; });  // the controller goes on the network thread
  }
  // Sets a client's conditions without stamping the client on the context's requests.
  void SetClient(const std::string& client, std::unique_ptr<NetworkConditions> conditions) {
    net_.RunOn([&] {
      EnsureNetworkConditionsController(holder_.get())
          ->SetConditions(client, std::move(conditions));
    });
  }
  // The client-id headers the server saw, one entry per request.
  std::vector<std::string> SeenClientHeaders() {
    std::vector<std::string> seen;
    for (const TestHttpRequest& request : server_.requests()) {
      std::string lower = "x-kiln-emulate-network-conditions-for-client-id";
      seen.push_back(request.Header(lower));
    }
    return seen;
  }

  base::RefPtr<NetworkConditionsHolder> holder_ = base::MakeRefCounted<NetworkConditionsHolder>();
  runtime_base::LoopbackHttpServer server_;
  runtime_base::NetworkTestThread net_;
};

// Only a request that names an offline client fails; one without the header, or naming a client
// without conditions, goes through, and no request shows the header to the server.
TEST_F(EmulatedTransactionTest, OnlyRequestsOfAClientRunUnderItsConditions) {
  SetClient("c", Conditions(true, 0, 0, 0));
  struct Case {
    const char* client;  // null: no header
    int error;
  } cases[] = {{nullptr, kNetOk}, {"c", kNetInternetDisconnected}, {"other", kNetOk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client == nullptr ? "(none)" : c.client);
    FetchResult result = c.client == nullptr
                             ? net_.Fetch(server_.Url("/echo"))
                             : net_.Fetch(server_.Url("/echo"), WithClient(c.client));
    EXPECT_EQ(result.error, c.error);
    if (c.error == kNetOk) {
      EXPECT_EQ(result.body, "body");
    }
  }
  EXPECT_EQ(SeenClientHeaders(), (std::vector<std::string>{"", ""}))
      << "the offline request never reached the server, the others came without the header";
}

// A throttled client's download and upload arrive whole; the body is sent through the emulated
// upload stream, whose reads wait in the interceptor (the transfer's sending pauses meanwhile).
TEST_F(EmulatedTransactionTest, ThrottledBytesArriveWholeWithoutTheHeader) {
  SetClient("c", Conditions(false, 0, 3e6, 3e6));
  const std::string sent = runtime_base::TestBodyPattern(200000);
  FetchOptions options = WithClient("c");
  options.setup = [&sent](runtime_base::UrlRequest* request) {
    request->SetExtraHeader(kClientIdHeaderName, "c");
    EXPECT_TRUE(request->set_method("POST"));
    auto upload = std::make_shared<runtime_base::UploadData>();
    upload->AppendBytes(sent);
    request->set_upload(upload);
  };
  FetchResult result = net_.Fetch(server_.Url("/echo"), options);
  ASSERT_EQ(result.error, kNetOk);
  EXPECT_EQ(result.body, sent);
  EXPECT_GT(result.pending_reads, 0);
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].body, sent);
  EXPECT_EQ(SeenClientHeaders(), std::vector<std::string>{""});
}

// The partition's own conditions (ApplyNetworkConditions) are stamped on every request of the
// context, and clearing them lets requests through again.
TEST_F(EmulatedTransactionTest, APartitionsConditionsReachRequestsThatNameNoClient) {
  // Conditions set before the context is made apply to its first request.
  auto early = base::MakeRefCounted<NetworkConditionsHolder>();
  runtime_base::NetworkTestThread other;
  other.RunOn([&] {
    ApplyNetworkConditions(early.get(), "partition", Conditions(true, 0, 0, 0));
    other.context()->set_http_exchange_factory(
        std::make_unique<EmulatedTransactionFactory>(early, other.context()));
  });
  EXPECT_EQ(other.Fetch(server_.Url("/echo")).error, kNetInternetDisconnected);
  other.RunOn([&] {
    other.context()->set_http_exchange_factory(nullptr);
    early = nullptr;
  });

  net_.RunOn(
      [this] { ApplyNetworkConditions(holder_.get(), "partition", Conditions(true, 0, 0, 0)); });
  EXPECT_EQ(net_.Fetch(server_.Url("/echo")).error, kNetInternetDisconnected);
  EXPECT_EQ(net_.Fetch("data:text/plain,local").body, "local") << "only the network is off";
  net_.RunOn([this] { ApplyNetworkConditions(holder_.get(), "partition", nullptr); });
  FetchResult result = net_.Fetch(server_.Url("/echo"));
  EXPECT_EQ(result.error, kNetOk);
  EXPECT_EQ(SeenClientHeaders(), std::vector<std::string>{""});
}

// A client going offline while its transaction waits for body bytes fails that transaction at
// its next guarded step with kNetInternetDisconnected.
TEST_F(EmulatedTransactionTest, GoingOfflineFailsARunningTransaction) {
  runtime_base::TestGate rest;
  server_.Route("/slow", [&rest](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n" + std::string(1000, 'a'));
    rest.Wait();
    c.Write(std::string(1000, 'b'));
  });
  SetClient("c", Conditions(false, 0, 0, 0));
  FetchOptions options = WithClient("c");
  bool switched = false;
  options.on_pending_read = [&] {
    if (switched) return;
    switched = true;
    EnsureNetworkConditionsController(holder_.get())->SetConditions("c", Conditions(true, 0, 0, 0));
    rest.Open();
  };
  FetchResult result = net_.Fetch(server_.Url("/slow"), options);
  if (!switched) rest.Open();
  EXPECT_EQ(result.error, kNetInternetDisconnected);
  EXPECT_LT(result.body.size(), 2000u);
}

// Drives one transaction of the context's factory by hand on the network thread, keeping the
// immediate answer of every read.
struct TransactionDrive {
  runtime_base::HttpRequestRecord info;
  std::unique_ptr<runtime_base::HttpExchange> transaction;
  std::vector<int> immediate_reads;
  std::string body;
  int error = 0;
  char buffer[4096];
  runtime_base::TestGate done;

  void Start(runtime_base::RequestContext* context) {
    ASSERT_EQ(context->http_exchange_factory()->CreateTransaction(0, &transaction), kNetOk);
    int result = transaction->Start(
        &info, base::BindOnce([](TransactionDrive* d, int r) { d->OnStarted(r); }, this), {});
    if (result != kNetIoPending) OnStarted(result);
  }
  void OnStarted(int result) {
    if (result < 0) return Finish(result);
    ReadNext();
  }
  void ReadNext() {
    int result =
        transaction->Read(buffer, sizeof(buffer),
                          base::BindOnce([](TransactionDrive* d, int r) { d->OnRead(r); }, this));
    immediate_reads.push_back(result);
    if (result != kNetIoPending) OnRead(result);
  }
  void OnRead(int result) {
    if (result <= 0) return Finish(result);
    body.append(buffer, static_cast<size_t>(result));
    ReadNext();
  }
  void Finish(int result) {
    error = result;
    done.Open();
  }
};

// Once the body has ended, a read answers 0 at once, never asking the interceptor (which would
// hold even an empty read for a tick of a throttled direction).
TEST_F(EmulatedTransactionTest, AReadOfNothingSkipsTheInterceptor) {
  SetClient("c", Conditions(false, 0, 150000, 0));
  TransactionDrive drive;
  drive.info.url = runtime_base::ParsedUrl(server_.Url("/echo"));
  drive.info.extra_headers.emplace_back(kClientIdHeaderName, "c");
  net_.RunOn([&] { drive.Start(net_.context()); });
  drive.done.Wait();
  ASSERT_EQ(drive.error, kNetOk);
  EXPECT_EQ(drive.body, "body");
  EXPECT_EQ(drive.immediate_reads.front(), kNetIoPending) << "a throttled read waits";
  net_.RunOn([&] {
    char byte;
    EXPECT_EQ(drive.transaction->Read(&byte, 1, base::BindOnce([](int) { FAIL(); })), 0);
    NetworkInterceptor* interceptor = holder_->controller()->FindInterceptor("c");
    EXPECT_TRUE(interceptor->download_records().empty());
    drive.transaction.reset();
  });
}

}  // namespace
}  // namespace app
