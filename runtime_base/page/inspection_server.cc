/*
 * Accepts loopback TCP connections on a descriptor-watching loop and takes each one through a
 * small state machine: an HTTP head is read and answered once, or turned into a WebSocket whose
 * texts are relayed to a session delegate. Bytes come in through ReadFrom, which hands them to
 * ServeHttp or ServeFrames, and go out through Send and Flush, which keep what the socket does not
 * take yet. The delegate is reached by tasks posted to its own runner, and its replies are posted
 * back and matched to a connection by serial. The serving methods report a connection that must
 * end by returning false, and leave its removal to their caller, because Drop destroys the object
 * they work on.
 */
#include "runtime_base/page/inspection_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/process/random_bytes.h"
#include "base/tasks/task_runner_handle.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/page/debug_agents.h"
#include "runtime_base/page/inspection_frame_channel.h"

namespace runtime_base {

namespace {

// The two kinds of path under the token.
constexpr std::string_view kTargetsPath = "targets";
constexpr std::string_view kVersionPath = "version";
// A prefix, unlike the two names above, which must match the rest of the path in full: "page/7"
// asks for target "7".
constexpr std::string_view kPagePathPrefix = "page/";
// A peer that does not read its replies is dropped once this much waits for it.
constexpr size_t kMaxPendingOutput = 32 * 1024 * 1024;
// Connections beyond this many are closed as soon as they are taken.
constexpr size_t kMaxConnections = 64;

// Writes each random byte as two digits, high half first, so 0xAF becomes "af" and 16 bytes give
// 32 characters. None of them needs escaping in a URL.
std::string MakeToken() {
  uint8_t bytes[16];
  base::FillRandomBytes(bytes, sizeof(bytes));
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (uint8_t byte : bytes) {
    token.push_back(kDigits[byte >> 4]);
    token.push_back(kDigits[byte & 0xF]);
  }
  return token;
}

// Equal texts, in a time that depends on their lengths only.
bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // Differences are gathered with OR and looked at after the loop. Returning at the first mismatch
  // would let the time taken tell how many leading characters were right.
  for (size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for a negative char, and these bytes come from the
    // peer.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Looks for `token` in a comma-separated header value, ignoring case and the spaces around each
// item. "keep-alive, Upgrade" has the token "upgrade", while "upgrades" does not, since whole
// items are compared.
bool HasToken(std::string_view list, std::string_view token) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view item = list.substr(start, end - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (EqualIgnoringCase(item, token)) return true;
    // For the last item `end` is list.size(), so this steps past the size and ends the loop.
    start = end + 1;
  }
  return false;
}

const char* ReasonOf(int code) {
  switch (code) {
    case 101:
      return "Switching Protocols";
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 431:
      return "Request Header Fields Too Large";
  }
  return "Error";
}

std::string JsonText(const base::Value& value) {
  std::string text;
  (void)base::JsonWriter::WriteDefault(value, &text);
  return text;
}

}  // namespace

// Checks the address and port before making a socket, so a refused argument costs no descriptor.
// Failures set `*error` and return null.
std::unique_ptr<InspectionListenSocket> InspectionListenSocket::Listen(const std::string& address,
                                                                       int32_t port,
                                                                       int32_t backlog,
                                                                       std::string* error) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1 ||
      (ntohl(where.sin_addr.s_addr) >> 24) != 127) {
    *error = "the inspection server listens on a loopback address only, not \"" + address + "\"";
    return nullptr;
  }
  if (port < 0 || port > 65535) {
    *error = "no such port: " + std::to_string(port);
    return nullptr;
  }
  where.sin_port = htons(static_cast<uint16_t>(port));
  std::unique_ptr<InspectionListenSocket> socket(new InspectionListenSocket());
  const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (descriptor < 0) {
    *error = std::string("socket: ") + strerror(errno);
    return nullptr;
  }
  // The handle owns the descriptor from here on, so the error returns below close it.
  socket->handle_.Set(descriptor);
  // Lets a restarted server bind a fixed port while connections of the previous run are still in
  // TIME_WAIT.
  const int yes = 1;
  (void)setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  if (bind(descriptor, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0 ||
      listen(descriptor, backlog) != 0) {
    *error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + strerror(errno);
    return nullptr;
  }
  // With port 0 the system picked the port at bind, so the real number has to be read back. The
  // server's addresses and its Host check are built from it.
  socklen_t length = sizeof(where);
  if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
    *error = std::string("getsockname: ") + strerror(errno);
    return nullptr;
  }
  socket->port_ = ntohs(where.sin_port);
  return socket;
}

// What the server keeps for one accepted socket. The state only moves forward: from kHttp to
// kClosing after an answer, or from kHttp to kWebSocket and then to kClosing once the channel
// closes. `host` is set while the delegate has a session for this connection, and a non-null
// `host` is what tells the teardown paths to post CloseSession.
struct InspectionServer::Connection {
  enum class State { kHttp, kWebSocket, kClosing };

  base::OwnedOsHandle handle;
  // Names the connection in tasks that cross threads. The descriptor would not do, because the
  // system reuses its number once the socket is closed.
  uint64_t serial = 0;
  State state = State::kHttp;
  // Bytes of a request head that is not complete yet. WebSocket bytes go straight to the channel
  // instead, apart from those that arrived behind the head.
  std::string input;
  std::string output;
  // Mirrors what the pump was last asked for, so that Flush changes the watch only when the need
  // for it changes.
  bool watching_writable = false;
  // The target of an upgraded connection, and its framing.
  base::RefPtr<InspectionAgentHost> host;
  // Its callback holds a plain pointer to this Connection. That works because the connection owns
  // the channel and stays at one heap address while the map changes.
  std::unique_ptr<InspectionFrameChannel> channel;
  // Messages the channel read in the current call, handed on once it returned.
  std::vector<std::string> messages;

  int descriptor() const { return static_cast<int>(handle.Get()); }
};

InspectionServer::InspectionServer(InspectionSessionDelegate* delegate,
                                   base::RefPtr<base::TaskRunner> delegate_runner,
                                   InspectionServerOptions options)
    : delegate_(delegate),
      delegate_runner_(std::move(delegate_runner)),
      options_(std::move(options)),
      token_(MakeToken()) {
  KILN_CHECK(delegate_ != nullptr, "the inspection server needs a session delegate");
}

InspectionServer::~InspectionServer() {
  // Replies still queued on the I/O runner hold weak links to this server; once these are invalid,
  // such tasks are dropped.
  weak_links_.Invalidate();
  // Null when Start never ran, or when the pump went first and OnWatchPumpGone has already emptied
  // everything.
  if (pump_ == nullptr) return;
  while (!connections_.empty()) Drop(connections_.begin()->first);
  if (socket_ != nullptr) pump_->Unwatch(socket_->descriptor());
}

std::string InspectionServer::base_address() const {
  return "http://127.0.0.1:" + std::to_string(port()) + "/" + token_ + "/";
}

// Must run on the thread whose loop will serve: both the pump and the runner that replies return
// to are taken from the current thread.
bool InspectionServer::Start(std::unique_ptr<InspectionListenSocket> socket) {
  KILN_CHECK(socket != nullptr, "the inspection server needs a socket");
  pump_ = DescriptorWatchPump::Current();
  KILN_CHECK(pump_ != nullptr, "the inspection server runs on a descriptor-watching loop");
  io_runner_ = base::GetCurrentTaskRunner();
  socket_ = std::move(socket);
  return pump_->Watch(socket_->descriptor(), kWatchReadable, this);
}

// Handles one descriptor per call, either the listening socket or a connection. It repeats the
// session part of Drop but does not call Unwatch, as the pump itself is ending.
void InspectionServer::OnWatchPumpGone(int descriptor) {
  // The loop is going away: nothing more will be read or written.
  if (socket_ != nullptr && descriptor == socket_->descriptor()) {
    socket_.reset();
    return;
  }
  auto found = connections_.find(descriptor);
  if (found != connections_.end()) {
    if (found->second->host != nullptr) {
      delegate_runner_->PostTask(KILN_FROM_HERE,
                                 base::BindOnce(&InspectionSessionDelegate::CloseSession, delegate_,
                                                found->second->serial));
    }
    connections_.erase(found);
  }
  // Forgotten only after the last descriptor has gone; the destructor reads the null as nothing
  // left to unwatch.
  if (connections_.empty() && socket_ == nullptr) pump_ = nullptr;
}

void InspectionServer::OnDescriptorReady(int descriptor, uint32_t events) {
  if (socket_ != nullptr && descriptor == socket_->descriptor()) {
    AcceptAll();
    return;
  }
  auto found = connections_.find(descriptor);
  if (found == connections_.end()) return;
  Connection* connection = found->second.get();
  if ((events & kWatchWritable) != 0 && !Flush(connection)) return;
  if ((events & kWatchReadable) != 0) ReadFrom(connection);
}

// Takes connections until accept4 fails, so one readiness event can serve several waiting clients.
void InspectionServer::AcceptAll() {
  for (;;) {
    const int descriptor =
        accept4(socket_->descriptor(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descriptor < 0) return;  // EAGAIN, or a peer that went before it was taken
    auto connection = std::make_unique<Connection>();
    connection->handle.Set(descriptor);
    // The descriptor is already in its handle, so `continue` closes it. With 64 connections open
    // the next one is still accepted and then closed, rather than left waiting in the backlog.
    if (connections_.size() >= kMaxConnections) continue;  // closed by the handle
    connection->serial = NewInspectionSessionId();
    if (!pump_->Watch(descriptor, kWatchReadable, this)) continue;  // closed by the handle
    connections_[descriptor] = std::move(connection);
  }
}

// Does one recv of at most 64 KiB and passes the bytes on by state. A count of 0 means that the
// peer closed its side, and it drops the connection just as a real error does.
void InspectionServer::ReadFrom(Connection* connection) {
  const int descriptor = connection->descriptor();
  char buffer[64 * 1024];
  const ssize_t count = recv(descriptor, buffer, sizeof(buffer), 0);
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (count <= 0) {
    Drop(descriptor);
    return;
  }
  // After the answer (or the close frame) the peer's bytes are read and dropped until it closes:
  // closing with unread bytes would reset the connection and could lose the answer.
  if (connection->state == Connection::State::kClosing) return;
  bool keep = true;
  if (connection->state == Connection::State::kHttp) {
    connection->input.append(buffer, static_cast<size_t>(count));
    keep = ServeHttp(connection);
  } else {
    keep = ServeFrames(connection, std::string_view(buffer, static_cast<size_t>(count)));
  }
  // The serving call has returned by now, so the connection can be destroyed. It must not be used
  // after this.
  if (!keep) Drop(descriptor);
}

bool InspectionServer::TakeToken(std::string_view path, std::string_view* rest) const {
  // With a token of 32 characters the path needs at least 34, with slashes at 0 and 33.
  // "/<token>/targets" leaves "targets", and "/<token>/" leaves an empty rest, which ServeHttp
  // answers with 404.
  if (path.size() < token_.size() + 2 || path[0] != '/' || path[token_.size() + 1] != '/') {
    return false;
  }
  if (!SameSecret(path.substr(1, token_.size()), token_)) return false;
  *rest = path.substr(token_.size() + 2);
  return true;
}

// Splits the port off the end and compares the name before it. On port 9000, "localhost:9000"
// passes, while "localhost" without a port, ":9000" without a name and "example.test:9000" are
// refused.
bool InspectionServer::IsOwnHost(std::string_view host) const {
  const std::string port_suffix = ":" + std::to_string(port());
  if (host.size() <= port_suffix.size() ||
      host.substr(host.size() - port_suffix.size()) != port_suffix) {
    return false;
  }
  const std::string_view name = host.substr(0, host.size() - port_suffix.size());
  return name == "127.0.0.1" || EqualIgnoringCase(name, "localhost");
}

bool InspectionServer::IsOwnOrigin(std::string_view origin) const {
  constexpr std::string_view kScheme = "http://";
  if (origin.size() <= kScheme.size() ||
      !EqualIgnoringCase(origin.substr(0, kScheme.size()), kScheme)) {
    return false;
  }
  return IsOwnHost(origin.substr(kScheme.size()));
}

// Runs again from the start of `input` each time bytes arrive, until the head is complete.
// Refusals return true as well: the connection has to live on until its answer is out.
bool InspectionServer::ServeHttp(Connection* connection) {
  InspectionHttpRequest request;
  size_t used = 0;
  switch (ReadInspectionHttpRequest(connection->input, &request, &used)) {
    case WireReadResult::kNeedMore:
      return true;
    case WireReadResult::kTooLarge:
      AnswerHttp(connection, 431, "text/plain", "the request head is too large\n");
      return true;
    case WireReadResult::kBad:
      AnswerHttp(connection, 400, "text/plain", "bad request\n");
      return true;
    case WireReadResult::kDone:
      break;
  }
  // Leaves just what followed the head, which Upgrade treats as early frames.
  connection->input.erase(0, used);
  // A page elsewhere may make the browser send requests here under a name it controls (DNS
  // rebinding) or from its own origin: only the server's own names are served.
  if (!IsOwnHost(request.Header("host"))) {
    AnswerHttp(connection, 403, "text/plain", "the host must be this server's address\n");
    return true;
  }
  const std::string origin = request.Header("origin");
  // An absent Origin is let through, as clients other than browsers usually send none; the token
  // is still required below.
  if (!origin.empty() && !IsOwnOrigin(origin)) {
    AnswerHttp(connection, 403, "text/plain", "the origin must be this server's address\n");
    return true;
  }
  if (request.method != "GET") {
    AnswerHttp(connection, 405, "text/plain", "only GET is served\n");
    return true;
  }
  std::string_view path(request.target);
  // Cuts the query off. Without a '?' find gives npos, and substr keeps the whole target.
  path = path.substr(0, path.find('?'));
  std::string_view rest;
  if (!TakeToken(path, &rest)) {
    AnswerHttp(connection, 404, "text/plain", "no such page\n");
    return true;
  }
  if (rest == kTargetsPath) {
    AnswerHttp(connection, 200, "application/json; charset=UTF-8", TargetList());
  } else if (rest == kVersionPath) {
    base::ValueDictionary version;
    version.StoreStringForKey("product", options_.product);
    version.StoreStringForKey("userAgent", options_.user_agent);
    AnswerHttp(connection, 200, "application/json; charset=UTF-8", JsonText(version));
  } else if (rest.substr(0, kPagePathPrefix.size()) == kPagePathPrefix) {
    return Upgrade(connection, request, std::string(rest.substr(kPagePathPrefix.size())));
  } else {
    AnswerHttp(connection, 404, "text/plain", "no such page\n");
  }
  return true;
}

// Sends a complete response and ends the HTTP exchange. The state becomes kClosing before Send
// because Flush looks at it once the output is empty, and half-closes the socket only in that
// state.
void InspectionServer::AnswerHttp(Connection* connection, int code, const std::string& type,
                                  const std::string& body) {
  std::string answer = "HTTP/1.1 " + std::to_string(code) + " " + ReasonOf(code) + "\r\n";
  answer += "Content-Type: " + type + "\r\n";
  answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  answer += "Cache-Control: no-store\r\n";
  answer += "Connection: close\r\n\r\n";
  answer += body;
  // One answer per connection: what the peer sends after it is not read.
  connection->state = Connection::State::kClosing;
  connection->input.clear();
  (void)Send(connection, answer);
}

// Turns the connection into a WebSocket session, or answers with an HTTP error. The checks come
// first, so a refused request leaves no session or channel behind.
bool InspectionServer::Upgrade(Connection* connection, const InspectionHttpRequest& request,
                               const std::string& id) {
  const std::string key = request.Header("sec-websocket-key");
  if (!HasToken(request.Header("upgrade"), "websocket") ||
      !HasToken(request.Header("connection"), "upgrade") ||
      request.Header("sec-websocket-version") != "13" || key.empty()) {
    AnswerHttp(connection, 400, "text/plain", "a WebSocket upgrade is expected here\n");
    return true;
  }
  base::RefPtr<InspectionAgentHost> host = FindHost(id);
  if (host == nullptr || !host->entry()->IsOfKind(kPageAgentKind)) {
    AnswerHttp(connection, 404, "text/plain", "no such target\n");
    return true;
  }
  // Comparing pointers works because FindHost returns the same host for as long as the agent stays
  // listed. A connection in its close handshake has given its host up and does not block a new
  // client.
  for (const auto& [descriptor, other] : connections_) {
    if (other->host == host && other->state == Connection::State::kWebSocket) {
      AnswerHttp(connection, 409, "text/plain", "the target has a client already\n");
      return true;
    }
  }
  connection->host = host;
  connection->state = Connection::State::kWebSocket;
  connection->channel = std::make_unique<InspectionFrameChannel>(
      kMaxInspectionMessage,
      [connection](std::string text) { connection->messages.push_back(std::move(text)); });
  std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n";
  answer += "Connection: Upgrade\r\n";
  answer += "Sec-WebSocket-Accept: " + WebSocketAcceptKey(key) + "\r\n\r\n";
  const uint64_t serial = connection->serial;
  // The delegate may call this on its own thread, so it does not touch the connection. It carries
  // the serial and posts to the I/O runner, where SendText looks the connection up again.
  InspectionSessionSender send = [runner = io_runner_, server = weak_links_.GetWeakLink(),
                                  serial](std::string text) {
    runner->PostTask(KILN_FROM_HERE,
                     base::BindOnce(&InspectionServer::SendText, server, serial, std::move(text)));
  };
  // Posted before any early frame is read, so that OpenSession is queued ahead of the session's
  // first message.
  delegate_runner_->PostTask(
      KILN_FROM_HERE, base::BindOnce(&InspectionSessionDelegate::OpenSession, delegate_, serial,
                                     host, std::move(send)));
  // On false the caller drops the connection, and since `host` is set by now, Drop posts the
  // CloseSession that matches the OpenSession above.
  if (!Send(connection, answer)) return false;
  // Frames may have come with the head.
  std::string early = std::move(connection->input);
  // A moved-from string has no promised content, so it is emptied explicitly.
  connection->input.clear();
  return early.empty() || ServeFrames(connection, early);
}

// Feeds the channel, posts the texts it completed in the order they were read, and then sends what
// the channel wrote in return. Messages are posted before SendFrames may post CloseSession, so
// texts that came ahead of a close frame still precede the end of the session.
bool InspectionServer::ServeFrames(Connection* connection, std::string_view bytes) {
  connection->channel->Receive(bytes);
  std::vector<std::string> messages = std::move(connection->messages);
  connection->messages.clear();
  for (std::string& text : messages) {
    delegate_runner_->PostTask(
        KILN_FROM_HERE, base::BindOnce(&InspectionSessionDelegate::HandleSessionMessage, delegate_,
                                       connection->serial, std::move(text)));
  }
  return SendFrames(connection);
}

bool InspectionServer::SendFrames(Connection* connection) {
  if (connection->channel->closed() && connection->state == Connection::State::kWebSocket) {
    // The close handshake ends the session at once; the target takes a new client while the
    // socket drains.
    connection->state = Connection::State::kClosing;
    delegate_runner_->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(&InspectionSessionDelegate::CloseSession, delegate_, connection->serial));
    // Cleared so that Drop does not post a second CloseSession when the socket finally goes.
    connection->host = nullptr;
  }
  const std::string bytes = connection->channel->TakeOutput();
  // With nothing new to send, a closing connection still goes through Flush, since that is where
  // the half-close happens once the output is empty.
  if (bytes.empty()) return connection->state != Connection::State::kClosing || Flush(connection);
  return Send(connection, bytes);
}

// Finds the connection by serial. A reply that arrives after its connection went, or after the
// close began, matches nothing usable and is dropped.
void InspectionServer::SendText(uint64_t serial, std::string text) {
  for (auto& [descriptor, connection] : connections_) {
    if (connection->serial != serial) continue;
    if (connection->state != Connection::State::kWebSocket) return;
    connection->channel->SendText(text);
    // Drop erases the map entry this loop stands on, so the return right after it is required.
    if (!SendFrames(connection.get())) Drop(descriptor);
    return;
  }
}

bool InspectionServer::Send(Connection* connection, const std::string& bytes) {
  // Refuses before queuing anything. With 20 MiB waiting, a 16 MiB message would make 36 MiB, over
  // the 32 MiB limit.
  if (connection->output.size() + bytes.size() > kMaxPendingOutput) return false;
  connection->output += bytes;
  return Flush(connection);
}

// Writes until the output is empty or the socket is full. In the second case it returns true and
// keeps the rest, and OnDescriptorReady calls it again when the socket turns writable.
bool InspectionServer::Flush(Connection* connection) {
  const int descriptor = connection->descriptor();
  while (!connection->output.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE could
    // end the process.
    const ssize_t sent =
        send(descriptor, connection->output.data(), connection->output.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!connection->watching_writable) {
        connection->watching_writable = true;
        (void)pump_->Watch(descriptor, kWatchReadable | kWatchWritable, this);
      }
      return true;
    }
    if (sent <= 0) return false;
    // send may take only part of the buffer; the remainder stays at the front for the next round.
    connection->output.erase(0, static_cast<size_t>(sent));
  }
  if (connection->watching_writable) {
    connection->watching_writable = false;
    (void)pump_->Watch(descriptor, kWatchReadable, this);
  }
  if (connection->state == Connection::State::kClosing) {
    // Everything is out: the half-close lets the peer read it before the socket goes.
    shutdown(descriptor, SHUT_WR);
  }
  return true;
}

// Ends the connection whatever its state, and output still waiting is lost. Pointers to the
// connection are invalid afterwards.
void InspectionServer::Drop(int descriptor) {
  auto found = connections_.find(descriptor);
  if (found == connections_.end()) return;
  if (found->second->host != nullptr) {
    // The session ends with its socket.
    delegate_runner_->PostTask(
        KILN_FROM_HERE,
        base::BindOnce(&InspectionSessionDelegate::CloseSession, delegate_, found->second->serial));
  }
  // Unwatched before the erase closes the descriptor, as a new socket could be given the same
  // number at once.
  pump_->Unwatch(descriptor);
  connections_.erase(found);
}

// Rebuilds the table from the current agent list, carrying existing hosts over. Ids are compared
// as text, so "07" does not find agent 7. A connection holds its own reference, which keeps its
// host alive after the table lets go of it.
base::RefPtr<InspectionAgentHost> InspectionServer::FindHost(const std::string& id) {
  // The hosts follow the agent list: a host whose agent went is dropped, a new agent gets one.
  std::map<std::string, base::RefPtr<InspectionAgentHost>> hosts;
  for (const auto& entry : ListInspectableAgents()) {
    const std::string entry_id = std::to_string(entry->serial());
    auto found = hosts_.find(entry_id);
    hosts[entry_id] =
        found != hosts_.end() ? found->second : base::MakeRefCounted<InspectionAgentHost>(entry);
  }
  hosts_ = std::move(hosts);
  auto found = hosts_.find(id);
  return found == hosts_.end() ? nullptr : found->second;
}

std::string InspectionServer::TargetList() const {
  const std::string base = "ws://127.0.0.1:" + std::to_string(port()) + "/" + token_ + "/";
  std::vector<base::Value> targets;
  for (const auto& entry : ListInspectableAgents()) {
    if (!entry->IsOfKind(kPageAgentKind)) continue;
    const std::string id = std::to_string(entry->serial());
    base::ValueDictionary target;
    target.StoreStringForKey("id", id);
    target.StoreStringForKey("kind", entry->kind());
    target.StoreStringForKey("title", entry->title());
    target.StoreStringForKey("url", entry->url());
    target.StoreStringForKey("socket", base + std::string(kPagePathPrefix) + id);
    targets.push_back(std::move(target));
  }
  return JsonText(base::Value(std::move(targets)));
}

}  // namespace runtime_base
