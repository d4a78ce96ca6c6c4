#include "runtime_base/loader/request_handler.h"

#include <gtest/gtest.h>

#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/url_request.h"

namespace runtime_base {
namespace {

class TextJob : public RequestJob {
 public:
  TextJob(UrlRequest* request, std::string text) : RequestJob(request), text_(std::move(text)) {}
  void Start() override { NotifyHeadersComplete(ResponseHeaders::FromStatus(200)); }
  int ReadRawData(char* buffer, int size) override {
    int count = std::min<int>(size, static_cast<int>(text_.size() - at_));
    std::copy_n(text_.data() + at_, count, buffer);
    at_ += static_cast<size_t>(count);
    return count;
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

class HostHandler : public RequestHandler {
 public:
  HostHandler(std::string host, bool makes_jobs) : host_(std::move(host)), makes_(makes_jobs) {}
  const void* HandlerFor(const void* value, const ParsedUrl& url) const override {
    return url.host() == host_ ? value : kNotHandled;
  }
  std::unique_ptr<RequestJob> CreateJob(UrlRequest* request, const ParsedUrl& url) override {
    if (!makes_) return nullptr;
    return std::make_unique<TextJob>(request, host_ + url.path());
  }

 private:
  std::string host_;
  bool makes_;
};

TEST(RequestHandlerTest, RegisteredHandlersAnswerBeforeTheNetwork) {
  HostHandler first("first.internal", true);
  HostHandler second("first.internal", true);  // registered later: never asked for that host
  HostHandler refusing("127.0.0.1", false);
  RegisterRequestHandler(&first);
  RegisterRequestHandler(&second);
  RegisterRequestHandler(&refusing);
  EXPECT_TRUE(first.Handles(ParsedUrl("http://first.internal/")));
  EXPECT_FALSE(first.Handles(ParsedUrl("http://first.internal.x/")));
  NetworkTestThread net;
  FetchResult served = net.Fetch("http://first.internal/a/b");
  EXPECT_EQ(served.error, kNetOk);
  EXPECT_EQ(served.body, "first.internal/a/b");
  EXPECT_EQ(net.Fetch("http://127.0.0.1:1/").error, kNetFileNotFound);
  UnregisterRequestHandler(&first);
  UnregisterRequestHandler(&second);
  UnregisterRequestHandler(&refusing);
  // Unregistered, the address goes to the network again (a closed loopback port).
  EXPECT_EQ(net.Fetch("http://127.0.0.1:1/").error, kNetConnectionRefused);
}

}  // namespace
}  // namespace runtime_base
