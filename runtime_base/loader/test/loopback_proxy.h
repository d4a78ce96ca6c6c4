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

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/test/loopback_test_server.h"

namespace runtime_base {

class LoopbackProxy {
 public:
  LoopbackProxy() = default;
  LoopbackProxy(const LoopbackProxy&) = delete;
  LoopbackProxy& operator=(const LoopbackProxy&) = delete;
  ~LoopbackProxy();

  // Before Start: every request and tunnel must carry "Proxy-Authorization: Basic ..." of this
  // user and password; one without it (or with others) is answered 407 with a Basic challenge of
  // `realm`, recorded with " refused" after its line, and its connection closed. The header is
  // not forwarded.
  void RequireBasicAuth(const std::string& realm, const std::string& user,
                        const std::string& password);
  // Before Start: the same with "Proxy-Authorization: Digest ..." (MD5, "auth" quality of
  // protection) answering the proxy's Digest challenge of `realm`, the only one it offers.
  void RequireDigestAuth(const std::string& realm, const std::string& user,
                         const std::string& password);
  bool Start();
  int port() const { return listener_ != nullptr ? listener_->port() : 0; }

  // One line per forwarded request or tunnel, in order: "GET <absolute URL>" (the HTTP method
  // and target), "CONNECT host:port", "SOCKS4 host:port", "SOCKS5 host:port".
  std::vector<std::string> forwarded();

 private:
  void Serve(int client);
  void Record(std::string line);
  // Connects to host:port (names resolved here); -1 when it cannot.
  int ConnectTo(const std::string& host, int port);
  void Relay(int client, int target);
  bool ServeHttp(int client, std::string first_bytes);
  bool ServeSocks4(int client);
  bool ServeSocks5(int client);

  std::mutex mutex_;
  std::vector<std::string> forwarded_;
  std::string realm_;
  // The Proxy-Authorization value asked for (empty: none is).
  std::string authorization_;
  // For Digest: the user, password and the nonce of the challenge (empty: Basic or none).
  std::string digest_user_;
  std::string digest_password_;
  std::string nonce_;
  // Whether `given`, a Proxy-Authorization value, answers the Digest challenge for the request.
  bool DigestAnswers(const std::string& method, const std::string& given) const;
  // Made by Start; gone first when the proxy goes (its destructor joins the relays).
  std::unique_ptr<base::test::LoopbackTestServer> listener_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_TEST_LOOPBACK_PROXY_H_
