// LoopbackHttpServer: an HTTP/1.1 server on 127.0.0.1 for the network stack's tests. Each route
// is a function that writes the raw answer itself, so a test can send chunked bodies, redirects,
// slow bodies, resets and malformed headers.
//
//   LoopbackHttpServer server;
//   server.Route("/hello", [](const TestHttpRequest& request, TestHttpConnection& c) {
//     c.Write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
//   });
//   ASSERT_TRUE(server.Start());
//   std::string url = server.Url("/hello");
//
// One thread accepts; every connection is served on a thread of its own, one request after the
// other (keep-alive) until the peer closes or a route closes it. Routes run on those threads.
// An unknown path answers 404. Requests are recorded for the test to inspect.

#ifndef RUNTIME_BASE_LOADER_TEST_LOOPBACK_HTTP_SERVER_H_
#define RUNTIME_BASE_LOADER_TEST_LOOPBACK_HTTP_SERVER_H_

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/test/loopback_test_server.h"

namespace runtime_base {

struct TestHttpRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The common name of the client certificate the connection showed, or empty.
  std::string client_name;
  // The first value of a header (lower-case name), or empty.
  std::string Header(const std::string& lower_name) const;
};

class TestHttpConnection {
 public:
  // `tls` is the connection's TLS session (an SSL*), or null for plain HTTP.
  TestHttpConnection(int socket, void* tls) : socket_(socket), tls_(tls) {}
  // Reads like recv: a count, 0 at the end, negative on an error.
  long Receive(char* buffer, size_t size);
  // Writes all of `bytes`; false once the peer is gone.
  bool Write(const std::string& bytes);
  // Closes with a reset (no orderly shutdown).
  void Reset();
  // Closes after this answer.
  void Close() { close_ = true; }
  // Blocks until the peer closes the connection (or resets it).
  void WaitForPeerClose();
  bool close_requested() const { return close_; }
  int socket() const { return socket_; }

 private:
  int socket_;
  void* tls_;
  bool close_ = false;
};

// Writes a whole answer: a status line with `code`, a Content-Length for `body`, the header lines
// of `extra` (each ended by "\r\n"), an empty line, then `body`.
void WriteTestAnswer(TestHttpConnection& c, int code, const std::string& body,
                     const std::string& extra = "");

// `size` letters in a pattern with no short period, so a lost or moved byte shows.
std::string TestBodyPattern(size_t size);

class LoopbackHttpServer {
 public:
  using Handler = std::function<void(const TestHttpRequest&, TestHttpConnection&)>;

  LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  ~LoopbackHttpServer();

  // Before Start: serve HTTPS with a certificate for 127.0.0.1 made now; its PEM file (the root
  // a client must trust) is written to `root_pem_path`. False when the certificate cannot be made.
  bool EnableTls(const std::string& root_pem_path);
  // After EnableTls, before Start: every client must show a certificate issued by the server's
  // root; a handshake without one (or with another) fails, so no request is read.
  void RequireClientCertificates();
  // After EnableTls: a new certificate for `name` issued by the server's root, with its key, as
  // PEM text (certificate first); empty when it cannot be made.
  std::string IssueClientIdentity(const std::string& name);

  // Before Start. `path` is matched without the query.
  void Route(const std::string& path, Handler handler);
  bool Start();
  int port() const { return listener_ != nullptr ? listener_->port() : 0; }
  std::string Url(const std::string& path_and_query) const;

  // Every request received so far, in order.
  std::vector<TestHttpRequest> requests();
  // Blocks until `count` connections have ended on the server side.
  void WaitForClosedConnections(int count);

 private:
  void Serve(int socket);

  std::map<std::string, Handler> routes_;
  void* tls_context_ = nullptr;
  // The root certificate (X509*) and its key (EVP_PKEY*), kept to issue client identities.
  void* root_certificate_ = nullptr;
  void* root_key_ = nullptr;
  // Made by Start; gone first when the server goes, so no connection outlives what it uses.
  std::unique_ptr<base::test::LoopbackTestServer> listener_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TestHttpRequest> requests_;
  int closed_connections_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_TEST_LOOPBACK_HTTP_SERVER_H_
