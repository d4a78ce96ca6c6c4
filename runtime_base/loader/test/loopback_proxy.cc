#include "runtime_base/loader/test/loopback_proxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "base/metrics/md5.h"
#include "base/text/base64.h"

namespace runtime_base {
namespace {

bool ReadExact(int socket, void* buffer, size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t got = recv(socket, bytes, size, 0);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int socket, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t wrote = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) return false;
    sent += static_cast<size_t>(wrote);
  }
  return true;
}

// A zero-ended text (the SOCKS4 user and host fields), at most 255 bytes.
bool ReadZeroEnded(int socket, std::string* text) {
  char c = 0;
  while (ReadExact(socket, &c, 1)) {
    if (c == '\0') return true;
    if (text->size() == 255) return false;
    text->push_back(c);
  }
  return false;
}

std::string Ipv4Text(const unsigned char* address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, address, text, sizeof(text));
  return text;
}

// "host:port" (or "[v6]:port") into its parts; false when unreadable.
bool SplitHostPort(const std::string& authority, int default_port, std::string* host, int* port) {
  size_t colon = authority.rfind(':');
  size_t bracket = authority.rfind(']');
  if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket)) {
    *host = authority;
    *port = default_port;
  } else {
    *host = authority.substr(0, colon);
    *port = std::atoi(authority.substr(colon + 1).c_str());
  }
  if (host->size() > 2 && host->front() == '[') *host = host->substr(1, host->size() - 2);
  return !host->empty() && *port > 0 && *port < 65536;
}

}  // namespace

LoopbackProxy::~LoopbackProxy() { listener_.reset(); }

void LoopbackProxy::RequireBasicAuth(const std::string& realm, const std::string& user,
                                     const std::string& password) {
  realm_ = realm;
  const std::string pair = user + ":" + password;
  authorization_ = "Basic " + base::EncodeBase64(pair.data(), pair.size());
}

void LoopbackProxy::RequireDigestAuth(const std::string& realm, const std::string& user,
                                      const std::string& password) {
  realm_ = realm;
  digest_user_ = user;
  digest_password_ = password;
  nonce_ = "kiln-proxy-nonce-5e1f";
  authorization_ = "Digest";
}

bool LoopbackProxy::DigestAnswers(const std::string& method, const std::string& given) const {
  if (given.size() < 7 || strncasecmp(given.c_str(), "digest ", 7) != 0) return false;
  // name=value or name="value" pairs, comma separated.
  std::map<std::string, std::string> fields;
  size_t at = 7;
  while (at < given.size()) {
    while (at < given.size() && (given[at] == ' ' || given[at] == ',')) ++at;
    size_t equals = given.find('=', at);
    if (equals == std::string::npos) break;
    std::string name = given.substr(at, equals - at);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    at = equals + 1;
    std::string value;
    if (at < given.size() && given[at] == '"') {
      size_t close = given.find('"', at + 1);
      if (close == std::string::npos) return false;
      value = given.substr(at + 1, close - at - 1);
      at = close + 1;
    } else {
      size_t comma = given.find(',', at);
      value = given.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      at = comma == std::string::npos ? given.size() : comma;
    }
    fields[name] = value;
  }
  if (fields["username"] != digest_user_ || fields["realm"] != realm_ ||
      fields["nonce"] != nonce_ || fields["qop"] != "auth" || fields["nc"].empty() ||
      fields["cnonce"].empty() || fields["uri"].empty()) {
    return false;
  }
  auto md5 = [](const std::string& text) { return base::Md5HexOfText(text.data(), text.size()); };
  const std::string ha1 = md5(digest_user_ + ":" + realm_ + ":" + digest_password_);
  const std::string ha2 = md5(method + ":" + fields["uri"]);
  return fields["response"] ==
         md5(ha1 + ":" + nonce_ + ":" + fields["nc"] + ":" + fields["cnonce"] + ":auth:" + ha2);
}

bool LoopbackProxy::Start() {
  listener_ = std::make_unique<base::test::LoopbackTestServer>(
      base::test::LoopbackTestServer::kThreadPerConnection, [this](int client) { Serve(client); });
  return listener_->Start();
}

std::vector<std::string> LoopbackProxy::forwarded() {
  std::lock_guard<std::mutex> lock(mutex_);
  return forwarded_;
}

void LoopbackProxy::Record(std::string line) {
  std::lock_guard<std::mutex> lock(mutex_);
  forwarded_.push_back(std::move(line));
}

void LoopbackProxy::Serve(int client) {
  unsigned char first = 0;
  if (ReadExact(client, &first, 1)) {
    if (first == 4) {
      ServeSocks4(client);
    } else if (first == 5) {
      ServeSocks5(client);
    } else {
      ServeHttp(client, std::string(1, static_cast<char>(first)));
    }
  }
}

int LoopbackProxy::ConnectTo(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int target = -1;
  for (addrinfo* at = found; at != nullptr && target < 0; at = at->ai_next) {
    target = socket(at->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (target >= 0 && connect(target, at->ai_addr, at->ai_addrlen) != 0) {
      close(target);
      target = -1;
    }
  }
  freeaddrinfo(found);
  return target;
}

void LoopbackProxy::Relay(int client, int target) {
  pollfd ends[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
  char buffer[64 * 1024];
  while (poll(ends, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (ends[i].revents == 0) continue;
      ssize_t got = recv(ends[i].fd, buffer, sizeof(buffer), 0);
      if (got <= 0 || !WriteAll(ends[1 - i].fd, std::string(buffer, static_cast<size_t>(got)))) {
        shutdown(target, SHUT_RDWR);
        close(target);
        return;
      }
    }
  }
  close(target);
}

bool LoopbackProxy::ServeHttp(int client, std::string block) {
  // The request head, then what followed it.
  size_t end;
  char c = 0;
  while ((end = block.find("\r\n\r\n")) == std::string::npos) {
    if (block.size() > 64 * 1024 || !ReadExact(client, &c, 1)) return false;
    block.push_back(c);
  }
  size_t line_end = block.find("\r\n");
  std::string line = block.substr(0, line_end);
  size_t space = line.find(' ');
  size_t second = line.find(' ', space + 1);
  if (space == std::string::npos || second == std::string::npos) return false;
  std::string method = line.substr(0, space);
  std::string target = line.substr(space + 1, second - space - 1);
  std::string version = line.substr(second + 1);
  // The header lines after the request line (each with its "\r\n"), without the proxy's own
  // Proxy-Authorization, which is checked here and never forwarded.
  std::string head_rest;
  std::string given;
  for (size_t at = line_end + 2; at < end + 2;) {
    size_t next = block.find("\r\n", at);
    std::string header = block.substr(at, next - at);
    at = next + 2;
    size_t colon = header.find(':');
    std::string name = header.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    if (colon != std::string::npos && name == "proxy-authorization") {
      given = header.substr(header.find_first_not_of(" ", colon + 1));
      continue;
    }
    head_rest += "\r\n" + header;
  }
  const bool digest = !digest_user_.empty();
  if (!authorization_.empty() &&
      (digest ? !DigestAnswers(method, given) : given != authorization_)) {
    Record(method + " " + target + " refused");
    const std::string body = "proxy login needed";
    const std::string challenge = digest ? "Digest realm=\"" + realm_ + "\", nonce=\"" + nonce_ +
                                               "\", qop=\"auth\", algorithm=MD5"
                                         : "Basic realm=\"" + realm_ + "\"";
    WriteAll(client, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: " +
                         challenge + "\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body);
    return false;
  }
  std::string host;
  int port = 0;
  if (method == "CONNECT") {
    Record("CONNECT " + target);
    if (!SplitHostPort(target, 443, &host, &port)) return false;
    int upstream = ConnectTo(host, port);
    if (upstream < 0) return WriteAll(client, "HTTP/1.1 502 Bad Gateway\r\n\r\n");
    if (!WriteAll(client, "HTTP/1.1 200 Connection established\r\n\r\n")) {
      close(upstream);
      return false;
    }
    Relay(client, upstream);
    return true;
  }
  // Note: an HTTP connection is relayed to its first request's server; only that request is
  // recorded.
  Record(method + " " + target);
  if (target.rfind("http://", 0) != 0) return false;
  size_t path_start = target.find('/', 7);
  std::string authority = target.substr(7, path_start - 7);
  std::string path = path_start == std::string::npos ? "/" : target.substr(path_start);
  if (!SplitHostPort(authority, 80, &host, &port)) return false;
  int upstream = ConnectTo(host, port);
  if (upstream < 0)
    return WriteAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
  std::string forwarded = method + " " + path + " " + version + head_rest + block.substr(end);
  if (!WriteAll(upstream, forwarded)) {
    close(upstream);
    return false;
  }
  Relay(client, upstream);
  return true;
}

bool LoopbackProxy::ServeSocks4(int client) {
  unsigned char head[7];  // command, port, address
  std::string user;
  if (!ReadExact(client, head, sizeof(head)) || !ReadZeroEnded(client, &user)) return false;
  int port = head[1] << 8 | head[2];
  std::string host = Ipv4Text(head + 3);
  // 0.0.0.x (x not 0) asks the proxy to resolve the name that follows.
  if (head[3] == 0 && head[4] == 0 && head[5] == 0 && head[6] != 0) {
    host.clear();
    if (!ReadZeroEnded(client, &host)) return false;
  }
  Record("SOCKS4 " + host + ":" + std::to_string(port));
  int upstream = head[0] == 1 ? ConnectTo(host, port) : -1;
  std::string answer = {0, static_cast<char>(upstream >= 0 ? 0x5a : 0x5b), 0, 0, 0, 0, 0, 0};
  if (!WriteAll(client, answer) || upstream < 0) {
    if (upstream >= 0) close(upstream);
    return false;
  }
  Relay(client, upstream);
  return true;
}

bool LoopbackProxy::ServeSocks5(int client) {
  unsigned char count = 0;
  unsigned char methods[255];
  if (!ReadExact(client, &count, 1) || !ReadExact(client, methods, count)) return false;
  if (std::find(methods, methods + count, 0) == methods + count) {
    WriteAll(client, std::string("\x05\xff", 2));
    return false;
  }
  if (!WriteAll(client, std::string("\x05\x00", 2))) return false;
  unsigned char head[4];  // version, command, reserved, address type
  if (!ReadExact(client, head, sizeof(head))) return false;
  std::string host;
  if (head[3] == 1) {
    unsigned char address[4];
    if (!ReadExact(client, address, 4)) return false;
    host = Ipv4Text(address);
  } else if (head[3] == 3) {
    unsigned char length = 0;
    if (!ReadExact(client, &length, 1)) return false;
    host.resize(length);
    if (!ReadExact(client, host.data(), length)) return false;
  } else if (head[3] == 4) {
    unsigned char address[16];
    char text[INET6_ADDRSTRLEN] = {};
    if (!ReadExact(client, address, 16)) return false;
    inet_ntop(AF_INET6, address, text, sizeof(text));
    host = text;
  } else {
    return false;
  }
  unsigned char port_bytes[2];
  if (!ReadExact(client, port_bytes, 2)) return false;
  int port = port_bytes[0] << 8 | port_bytes[1];
  Record("SOCKS5 " + host + ":" + std::to_string(port));
  int upstream = head[1] == 1 ? ConnectTo(host, port) : -1;
  std::string answer = {5, static_cast<char>(upstream >= 0 ? 0 : 5), 0, 1, 0, 0, 0, 0, 0, 0};
  if (!WriteAll(client, answer) || upstream < 0) {
    if (upstream >= 0) close(upstream);
    return false;
  }
  Relay(client, upstream);
  return true;
}

}  // namespace runtime_base
