// A small HTTP server on the loopback interface for tests that send crash reports: it answers
// every request with the next canned answer (status and body) and keeps what it received.
//
//   crashlib::test::LoopbackHttpServer collector;
//   ASSERT_TRUE(collector.Start());
//   collector.AddAnswer(200, "report-1");
//   ...send to collector.Url("/upload")...
//   ASSERT_TRUE(collector.AwaitRequests(1));
//   EXPECT_NE(collector.requests()[0].body.find("name=\"tag\""), std::string::npos);
//
// One connection at a time, one request per connection (the answer closes it). A request that
// finds no canned answer left gets 500. Bodies are read by their Content-Length. Its own thread
// serves; the other members may be called from any thread.

#ifndef CRASHLIB_TEST_LOOPBACK_HTTP_SERVER_H_
#define CRASHLIB_TEST_LOOPBACK_HTTP_SERVER_H_

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/test/loopback_test_server.h"

namespace crashlib::test {

class LoopbackHttpServer {
 public:
  struct Request {
    std::string head;  // request line and headers
    std::string body;
  };

  LoopbackHttpServer() = default;
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  ~LoopbackHttpServer();

  // Listens on 127.0.0.1 at a free port.
  bool Start();
  std::string Url(const std::string& path) const;
  int port() const { return listener_ != nullptr ? listener_->port() : 0; }

  void AddAnswer(int status, const std::string& body);
  // The next request is read and kept but never answered: the connection is held until the
  // client closes it (or the server stops), and later requests wait behind it. A collector that
  // hangs.
  void AddSilence();
  // Waits (at most 60 s) until `count` requests have been answered.
  bool AwaitRequests(size_t count);
  std::vector<Request> requests();

 private:
  void Answer(int fd);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<int, std::string>> answers_;
  std::vector<Request> requests_;
  // Made by Start; gone first when the server goes.
  std::unique_ptr<base::test::LoopbackTestServer> listener_;
};

}  // namespace crashlib::test

#endif  // CRASHLIB_TEST_LOOPBACK_HTTP_SERVER_H_
