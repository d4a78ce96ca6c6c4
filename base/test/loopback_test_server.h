// LoopbackTestServer: the listening part of the tests' servers on 127.0.0.1 (the network stack's
// HTTP server and proxy, the crash reports' collector): a socket at a free port, a thread that
// accepts, and the connections served by a handler of the server built on it.
//
//   base::test::LoopbackTestServer listener(
//       base::test::LoopbackTestServer::kThreadPerConnection,
//       [this](int socket) { Serve(socket); });      // reads and writes `socket`, then returns
//   ASSERT_TRUE(listener.Start());
//   std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/";
//
// With kThreadPerConnection every connection is served on a thread of its own; with kOneAtATime
// the accepting thread serves each connection before it accepts the next. When the handler
// returns, the server closes the socket, then calls the closed callback (if any). The destructor
// stops accepting, shuts the open connections down (so handlers blocked on them return), joins
// every thread and closes the listener: destroy the server before what its handler uses. The
// handler runs on the server's threads; the other members belong to the test's thread.

#ifndef BASE_TEST_LOOPBACK_TEST_SERVER_H_
#define BASE_TEST_LOOPBACK_TEST_SERVER_H_

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace base::test {

class LoopbackTestServer {
 public:
  enum Serving { kThreadPerConnection, kOneAtATime };
  using ConnectionHandler = std::function<void(int socket)>;
  using ClosedCallback = std::function<void()>;

  LoopbackTestServer(Serving serving, ConnectionHandler handler, ClosedCallback closed = nullptr);
  LoopbackTestServer(const LoopbackTestServer&) = delete;
  LoopbackTestServer& operator=(const LoopbackTestServer&) = delete;
  ~LoopbackTestServer();

  // Listens on 127.0.0.1 at a port the system picks and starts accepting; false when the socket
  // cannot be made, bound or listened on.
  [[nodiscard]] bool Start();
  // 0 before Start.
  int port() const { return port_; }

 private:
  void AcceptLoop();
  void Serve(int socket);

  const Serving serving_;
  const ConnectionHandler handler_;
  const ClosedCallback closed_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::vector<int> open_sockets_;
};

}  // namespace base::test

#endif  // BASE_TEST_LOOPBACK_TEST_SERVER_H_
