// LoopbackProxy: a forwarding proxy on 127.0.0.1 for the network stack's tests. It speaks the
// HTTP proxy forms (absolute-form requests and CONNECT tunnels), SOCKS4 (and 4a) and SOCKS5
// without authentication, forwards to the named target and records what it forwarded.
//
//   LoopbackProxy proxy;
//   ASSERT_TRUE(proxy.Start());
//   // ... a request through "127.0.0.1:<proxy.port()>" ...
//   proxy.forwarded();   // {"GET http://127.0.0.1:8080/a"} or {"CONNECT 127.0.0.1:8443"}, ...
//
// One thread accepts; each connection is relayed on a thread of its own until either side ends.
// A target it cannot reach gets the protocol's failure answer and is recorded all the same.

#ifndef RUNTIME_BASE_LOADER_TEST_LOOPBACK_PROXY_H_
#define RUNTIME_BASE_LOADER_TEST_LOOPBACK_PROXY_H_

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace runtime_base {

class LoopbackProxy {
 public:
  LoopbackProxy() = default;
  LoopbackProxy(const LoopbackProxy&) = delete;
  LoopbackProxy& operator=(const LoopbackProxy&) = delete;
  ~LoopbackProxy();

  bool Start();
  int port() const { return port_; }

  // One line per forwarded request or tunnel, in order: "GET <absolute URL>" (the HTTP method
  // and target), "CONNECT host:port", "SOCKS4 host:port", "SOCKS5 host:port".
  std::vector<std::string> forwarded();

 private:
  void AcceptLoop();
  void Serve(int client);
  void Record(std::string line);
  // Connects to host:port (names resolved here); -1 when it cannot.
  int ConnectTo(const std::string& host, int port);
  void Relay(int client, int target);
  bool ServeHttp(int client, std::string first_bytes);
  bool ServeSocks4(int client);
  bool ServeSocks5(int client);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
  std::vector<int> open_sockets_;
  std::vector<std::string> forwarded_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_TEST_LOOPBACK_PROXY_H_
