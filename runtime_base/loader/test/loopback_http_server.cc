/*
 * Serves the tests' routes over plain TCP or TLS and makes the certificates for the latter. Serve
 * runs once per connection: it does the handshake if there is a TLS context, then reads, records
 * and routes one request after the other until reading fails or a route asks to close.
 * TestHttpConnection hides from routes which transport carries the bytes. mutex_ guards the
 * recorded requests and the count of ended connections; routes_ and the TLS context are read
 * without it, so they must be complete before Start.
 */
#include "runtime_base/loader/test/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace runtime_base {
namespace {

std::string Lower(std::string text) {
  // Only ASCII letters change, whatever the locale: 'A' is 65, and 65 + 32 is 'a'.
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return text;
}

// Reads one request from `socket` into `request`, keeping bytes past it in `pending`; false at
// the end of the connection or on a malformed request.
bool ReadRequest(TestHttpConnection& connection, std::string* pending, TestHttpRequest* request) {
  size_t end;
  // `pending` may already hold a whole head, read together with the previous request, and then
  // nothing is received.
  while ((end = pending->find("\r\n\r\n")) == std::string::npos) {
    char buffer[4096];
    long got = connection.Receive(buffer, sizeof(buffer));
    if (got <= 0) return false;
    pending->append(buffer, static_cast<size_t>(got));
  }
  std::string head = pending->substr(0, end);
  pending->erase(0, end + 4);
  size_t line_end = head.find("\r\n");
  std::string line = head.substr(0, line_end);
  size_t space1 = line.find(' ');
  size_t space2 = line.rfind(' ');
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4. A
  // line with a single space has both positions equal and is refused.
  if (space1 == std::string::npos || space2 == space1) return false;
  request->method = line.substr(0, space1);
  request->target = line.substr(space1 + 1, space2 - space1 - 1);
  // A head without header lines has no line break, and starting at its end skips the loop.
  size_t at = line_end == std::string::npos ? head.size() : line_end + 2;
  while (at < head.size()) {
    size_t next = head.find("\r\n", at);
    if (next == std::string::npos) next = head.size();
    std::string header = head.substr(at, next - at);
    size_t colon = header.find(':');
    if (colon != std::string::npos) {
      std::string value = header.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      // Names are stored in lower case, which is what Header compares with; values keep their
      // case, and repeated headers stay in order.
      request->headers.emplace_back(Lower(header.substr(0, colon)), value);
    }
    at = next + 2;
  }
  std::string length_text = request->Header("content-length");
  // The body is framed by Content-Length alone; without that header it is empty.
  size_t length = length_text.empty() ? 0 : std::stoul(length_text);
  while (pending->size() < length) {
    char buffer[65536];
    long got = connection.Receive(buffer, sizeof(buffer));
    if (got <= 0) return false;
    pending->append(buffer, static_cast<size_t>(got));
  }
  request->body = pending->substr(0, length);
  // Whatever follows the body is the start of the next request on this connection.
  pending->erase(0, length);
  return true;
}

}  // namespace

void WriteTestAnswer(TestHttpConnection& c, int code, const std::string& body,
                     const std::string& extra) {
  // The reason phrase is a fixed X. With code 200 and body "hello" the answer starts "HTTP/1.1 200
  // X" and announces a length of 5.
  c.Write("HTTP/1.1 " + std::to_string(code) +
          " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body);
}

std::string TestBodyPattern(size_t size) {
  std::string text(size, '\0');
  // Steps of 7 visit all 26 letters before repeating, and i / 251 shifts the sequence by one more
  // letter every 251 bytes. The text starts a, h, o, v, c; position 251 is 'q' where the plain
  // steps would give 'p'.
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

std::string TestHttpRequest::Header(const std::string& lower_name) const {
  for (const auto& [name, value] : headers) {
    if (name == lower_name) return value;
  }
  return {};
}

long TestHttpConnection::Receive(char* buffer, size_t size) {
  // Both calls return 0 or less at the end or on an error, and the callers here test for just
  // that.
  if (tls_ != nullptr) return SSL_read(static_cast<SSL*>(tls_), buffer, static_cast<int>(size));
  return recv(socket_, buffer, size, 0);
}

bool TestHttpConnection::Write(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // SSL_write has no counterpart to MSG_NOSIGNAL, so the TLS path relies on Serve having blocked
    // SIGPIPE on its thread.
    long wrote = tls_ != nullptr
                     ? SSL_write(static_cast<SSL*>(tls_), bytes.data() + sent,
                                 static_cast<int>(bytes.size() - sent))
                     : send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) return false;
    sent += static_cast<size_t>(wrote);
  }
  return true;
}

void TestHttpConnection::Reset() {
  linger option = {1, 0};
  setsockopt(socket_, SOL_SOCKET, SO_LINGER, &option, sizeof(option));
  // The server closes the socket next; with a zero linger that sends a reset, not a FIN.
  close_ = true;
}

void TestHttpConnection::WaitForPeerClose() {
  char buffer[4096];
  while (Receive(buffer, sizeof(buffer)) > 0) {
  }
}

LoopbackHttpServer::LoopbackHttpServer() = default;

LoopbackHttpServer::~LoopbackHttpServer() {
  // Connection threads create their sessions from the TLS context, so the listener goes before it.
  // X509_free and EVP_PKEY_free accept null, as on a server without TLS.
  listener_.reset();
  if (tls_context_ != nullptr) SSL_CTX_free(static_cast<SSL_CTX*>(tls_context_));
  X509_free(static_cast<X509*>(root_certificate_));
  EVP_PKEY_free(static_cast<EVP_PKEY*>(root_key_));
}

bool LoopbackHttpServer::EnableTls(const std::string& root_pem_path) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* certificate = X509_new();
  if (key == nullptr || certificate == nullptr) return false;
  // The field counts from zero, so 2 means version 3, the one that allows the extensions added
  // below.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  // Valid from a minute ago, which tolerates small clock differences, until an hour from now.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Kiln test root"), -1, -1, 0);
  // Issuer and subject are the same name: the certificate signs itself, and it is both the
  // server's own and the root for client identities.
  X509_set_issuer_name(certificate, name);
  X509V3_CTX v3;
  X509V3_set_ctx(&v3, certificate, certificate, nullptr, nullptr, 0);
  // Clients connect to the bare address that Url gives, so the certificate must name it as an IP.
  // CA:TRUE lets it issue the client certificates.
  for (const char* extension :
       {"subjectAltName=IP:127.0.0.1", "basicConstraints=critical,CA:TRUE"}) {
    std::string text(extension);
    size_t equals = text.find('=');
    X509_EXTENSION* made = X509V3_EXT_conf(nullptr, &v3, text.substr(0, equals).c_str(),
                                           text.substr(equals + 1).c_str());
    if (made == nullptr) return false;
    X509_add_ext(certificate, made, -1);
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_EXTENSION_free(made);
  }
  // Signing comes after every field and extension is set, because the signature covers them all.
  if (X509_sign(certificate, key, EVP_sha256()) == 0) return false;
  FILE* file = std::fopen(root_pem_path.c_str(), "w");
  if (file == nullptr) return false;
  PEM_write_X509(file, certificate);
  std::fclose(file);
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(context, certificate);
  SSL_CTX_use_PrivateKey(context, key);
  root_certificate_ = certificate;
  root_key_ = key;
  // The context holds its own references to the certificate and key, so the destructor releases
  // each separately. A context that is set also switches Url to https and Serve to a handshake.
  tls_context_ = context;
  return true;
}

void LoopbackHttpServer::RequireClientCertificates() {
  auto* context = static_cast<SSL_CTX*>(tls_context_);
  X509_STORE_add_cert(SSL_CTX_get_cert_store(context), static_cast<X509*>(root_certificate_));
  // SSL_VERIFY_PEER alone would let a client without a certificate through; the second flag makes
  // that handshake fail.
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
}

std::string LoopbackHttpServer::IssueClientIdentity(const std::string& name) {
  auto* root = static_cast<X509*>(root_certificate_);
  auto* root_key = static_cast<EVP_PKEY*>(root_key_);
  if (root == nullptr || root_key == nullptr) return std::string();
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* certificate = X509_new();
  std::string pem;
  if (key != nullptr && certificate != nullptr) {
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 2);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    X509_set_issuer_name(certificate, X509_get_subject_name(root));
    BIO* out = BIO_new(BIO_s_mem());
    // The root's key signs, not the new one, so the certificate chains to the root that the server
    // checks against. `pem` is filled only if signing and both writes succeed.
    if (X509_sign(certificate, root_key, EVP_sha256()) != 0 && out != nullptr &&
        PEM_write_bio_X509(out, certificate) == 1 &&
        PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
      char* data = nullptr;
      long length = BIO_get_mem_data(out, &data);
      // The memory belongs to the BIO, so the text is copied out before BIO_free.
      pem.assign(data, static_cast<size_t>(length));
    }
    BIO_free(out);
  }
  X509_free(certificate);
  EVP_PKEY_free(key);
  return pem;
}

void LoopbackHttpServer::Route(const std::string& path, Handler handler) {
  routes_[path] = std::move(handler);
}

bool LoopbackHttpServer::Start() {
  listener_ = std::make_unique<base::test::LoopbackTestServer>(
      base::test::LoopbackTestServer::kThreadPerConnection, [this](int socket) { Serve(socket); },
      [this] {
        {
          // Counting under the lock keeps a waiter from missing the change between its test and
          // its sleep.
          std::lock_guard<std::mutex> lock(mutex_);
          ++closed_connections_;
        }
        changed_.notify_all();
      });
  return listener_->Start();
}

// The port is 0 until Start has made the listener, so URLs are useful only after it.
std::string LoopbackHttpServer::Url(const std::string& path_and_query) const {
  return std::string(tls_context_ != nullptr ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(port()) + path_and_query;
}

std::vector<TestHttpRequest> LoopbackHttpServer::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LoopbackHttpServer::WaitForClosedConnections(int count) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The count runs from the start of the server, not from this call: to wait for the end of a
  // second connection, pass 2.
  changed_.wait(lock, [&] { return closed_connections_ >= count; });
}

void LoopbackHttpServer::Serve(int socket) {
  // A client may close a TLS connection right after the handshake (to read the certificate
  // only); the session tickets the server then writes must fail with EPIPE, not end the process.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // The mask applies to the calling thread, so the rest of the test process keeps its own SIGPIPE
  // handling.
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  std::string pending;
  SSL* tls = nullptr;
  if (tls_context_ != nullptr) {
    tls = SSL_new(static_cast<SSL_CTX*>(tls_context_));
    SSL_set_fd(tls, socket);
    if (SSL_accept(tls) != 1) {
      SSL_free(tls);
      tls = nullptr;
      pending.clear();
    }
  }
  std::string client_name;
  if (tls != nullptr) {
    // This call returns a reference of its own, which must be freed. It gives null when the client
    // showed no certificate, and the name then stays empty.
    if (X509* shown = SSL_get1_peer_certificate(tls)) {
      char text[256] = {};
      X509_NAME_get_text_by_NID(X509_get_subject_name(shown), NID_commonName, text, sizeof(text));
      client_name = text;
      X509_free(shown);
    }
  }
  TestHttpConnection connection(socket, tls);
  // After a failed handshake `tls` is null although a context exists. Reading on would then take
  // raw TLS bytes for HTTP, so the request loop is skipped.
  bool usable = tls_context_ == nullptr || tls != nullptr;
  while (usable && !connection.close_requested()) {
    TestHttpRequest request;
    if (!ReadRequest(connection, &pending, &request)) break;
    request.client_name = client_name;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before routing, so a test can see a request whose route is still blocking, and
      // also one for an unknown path.
      requests_.push_back(request);
    }
    // Without a '?' find returns npos, and substr then keeps the whole target; "/a?x=1" is routed
    // as "/a".
    std::string path = request.target.substr(0, request.target.find('?'));
    auto route = routes_.find(path);
    if (route == routes_.end()) {
      connection.Write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      // The connection stays open after a 404, and the zero Content-Length tells the client where
      // that answer ends.
      continue;
    }
    route->second(request, connection);
  }
  // This frees the session but leaves the socket open; SSL_set_fd does not hand over the
  // descriptor.
  if (tls != nullptr) SSL_free(tls);
}

}  // namespace runtime_base
