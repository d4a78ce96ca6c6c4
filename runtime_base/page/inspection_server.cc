#include "runtime_base/page/inspection_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/tasks/task_runner_handle.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"
#include "base/values/value_list.h"
#include "runtime_base/loader/response_headers.h"

namespace runtime_base {

namespace {

// The path a target's WebSocket is reached under; the target id follows it.
constexpr char kInspectPathPrefix[] = "/inspect/";
// A peer that does not read its replies is dropped once this much waits for it.
constexpr size_t kMaxPendingOutput = 16 * 1024 * 1024;
// Connections beyond this many are closed as soon as they are taken.
constexpr size_t kMaxConnections = 64;

// WebSocket close statuses.
constexpr uint16_t kCloseNormal = 1000;
constexpr uint16_t kCloseProtocolError = 1002;
constexpr uint16_t kCloseUnsupportedData = 1003;
constexpr uint16_t kCloseTooLarge = 1009;

bool IsLoopbackHost(std::string_view host) {
  // Host headers carry a port; an IPv6 literal is bracketed.
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    return close != std::string_view::npos && host.substr(1, close - 1) == "::1";
  }
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  in_addr address{};
  return inet_pton(AF_INET, std::string(host).c_str(), &address) == 1 &&
         (ntohl(address.s_addr) >> 24) == 127;
}

bool IsLoopbackOrigin(std::string_view origin) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (origin.substr(0, scheme.size()) == scheme) {
      std::string_view rest = origin.substr(scheme.size());
      return !rest.empty() && rest.find('/') == std::string_view::npos && IsLoopbackHost(rest);
    }
  }
  return false;
}

bool HasToken(std::string_view list, std::string_view token) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view item = list.substr(start, end - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (item.size() == token.size()) {
      bool same = true;
      for (size_t i = 0; i < item.size() && same; ++i) {
        same = (item[i] | 0x20) == (token[i] | 0x20);
      }
      if (same) return true;
    }
    start = end + 1;
  }
  return false;
}

std::string JsonText(const base::Value& value) {
  std::string text;
  (void)base::JsonWriter::WriteDefault(value, &text);
  return text;
}

// Runs on the delegate's runner: the delegate first, then the agent host; the reply goes back to
// the server's thread.
void HandleOnDelegateRunner(InspectionCommandDelegate* delegate,
                            base::RefPtr<InspectionAgentHost> host,
                            std::unique_ptr<base::ValueDictionary> command,
                            base::RefPtr<base::TaskRunner> reply_runner,
                            base::Callback<void(std::string)> reply) {
  std::unique_ptr<base::Value> answer;
  if (delegate != nullptr) answer = delegate->HandleCommand(host.get(), *command);
  if (answer == nullptr) answer = host->HandleCommand(*command);
  reply_runner->PostTask(KILN_FROM_HERE,
                         base::BindOnce([](base::Callback<void(std::string)> reply,
                                           std::string text) { reply.RunOnce(std::move(text)); },
                                        std::move(reply), JsonText(*answer)));
}

}  // namespace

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
  socket->handle_.Set(descriptor);
  const int yes = 1;
  (void)setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  if (bind(descriptor, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0 ||
      listen(descriptor, backlog) != 0) {
    *error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + strerror(errno);
    return nullptr;
  }
  socklen_t length = sizeof(where);
  if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
    *error = std::string("getsockname: ") + strerror(errno);
    return nullptr;
  }
  socket->port_ = ntohs(where.sin_port);
  return socket;
}

struct InspectionServer::Connection {
  enum class State { kHttp, kWebSocket, kClosing };

  base::OwnedOsHandle handle;
  uint64_t serial = 0;
  State state = State::kHttp;
  std::string input;
  std::string output;
  bool watching_writable = false;
  base::RefPtr<InspectionAgentHost> host;
  // The fragments of a text message still being sent.
  bool in_message = false;
  std::string message;

  int descriptor() const { return static_cast<int>(handle.Get()); }
};

InspectionServer::InspectionServer(InspectionCommandDelegate* delegate,
                                   base::RefPtr<base::TaskRunner> delegate_runner,
                                   InspectionServerOptions options)
    : delegate_(delegate),
      delegate_runner_(std::move(delegate_runner)),
      options_(std::move(options)) {}

InspectionServer::~InspectionServer() {
  weak_links_.Invalidate();
  if (pump_ == nullptr) return;
  for (auto& [descriptor, connection] : connections_) pump_->Unwatch(descriptor);
  connections_.clear();
  if (socket_ != nullptr) pump_->Unwatch(socket_->descriptor());
}

bool InspectionServer::Start(std::unique_ptr<InspectionListenSocket> socket) {
  KILN_CHECK(socket != nullptr, "the inspection server needs a socket");
  pump_ = DescriptorWatchPump::Current();
  KILN_CHECK(pump_ != nullptr, "the inspection server runs on a descriptor-watching loop");
  io_runner_ = base::GetCurrentTaskRunner();
  socket_ = std::move(socket);
  return pump_->Watch(socket_->descriptor(), kWatchReadable, this);
}

void InspectionServer::OnWatchPumpGone(int descriptor) {
  // The loop is going away: nothing more will be read or written.
  if (socket_ != nullptr && descriptor == socket_->descriptor()) {
    socket_.reset();
    return;
  }
  connections_.erase(descriptor);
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

void InspectionServer::AcceptAll() {
  for (;;) {
    const int descriptor =
        accept4(socket_->descriptor(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descriptor < 0) return;  // EAGAIN, or a peer that went before it was taken
    auto connection = std::make_unique<Connection>();
    connection->handle.Set(descriptor);
    if (connections_.size() >= kMaxConnections) continue;  // closed by the handle
    connection->serial = next_serial_++;
    if (!pump_->Watch(descriptor, kWatchReadable, this)) continue;  // closed by the handle
    connections_[descriptor] = std::move(connection);
  }
}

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
  connection->input.append(buffer, static_cast<size_t>(count));
  const bool keep = connection->state == Connection::State::kHttp ? ServeHttp(connection)
                                                                  : ServeFrames(connection);
  if (!keep) Drop(descriptor);
}

bool InspectionServer::ServeHttp(Connection* connection) {
  InspectionHttpRequest request;
  size_t used = 0;
  switch (ReadInspectionHttpRequest(connection->input, &request, &used)) {
    case WireReadResult::kNeedMore:
      return true;
    case WireReadResult::kBad:
    case WireReadResult::kTooLarge:
      AnswerHttp(connection, 400, "text/plain", "bad request\n");
      return true;
    case WireReadResult::kDone:
      break;
  }
  connection->input.erase(0, used);
  if (!IsLoopbackHost(request.Header("host"))) {
    AnswerHttp(connection, 403, "text/plain", "the host must be the loopback\n");
    return true;
  }
  if (request.method != "GET") {
    AnswerHttp(connection, 405, "text/plain", "only GET is served\n");
    return true;
  }
  const std::string path = request.target.substr(0, request.target.find('?'));
  if (path.rfind(kInspectPathPrefix, 0) == 0) return Upgrade(connection, request);
  if (path == "/json" || path == "/json/list") {
    AnswerHttp(connection, 200, "application/json; charset=UTF-8", TargetList());
  } else if (path == "/json/version") {
    base::ValueDictionary version;
    version.StoreStringForKey("Browser", options_.product);
    version.StoreStringForKey("User-Agent", options_.user_agent);
    version.StoreStringForKey("Protocol-Version", "1.3");
    AnswerHttp(connection, 200, "application/json; charset=UTF-8", JsonText(version));
  } else {
    AnswerHttp(connection, 404, "text/plain", "no such page\n");
  }
  return true;
}

void InspectionServer::AnswerHttp(Connection* connection, int code, const std::string& type,
                                  const std::string& body) {
  std::string answer = "HTTP/1.1 " + std::to_string(code) + " ";
  answer += ResponseHeaders::ReasonPhrase(code);
  answer += "\r\n";
  answer += "Content-Type: " + type + "\r\n";
  answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  answer += "Connection: close\r\n\r\n";
  answer += body;
  // One answer per connection: what the peer sends after it is not read.
  connection->state = Connection::State::kClosing;
  connection->input.clear();
  (void)Send(connection, answer);
}

bool InspectionServer::Upgrade(Connection* connection, const InspectionHttpRequest& request) {
  const std::string origin = request.Header("origin");
  if (!origin.empty() && !IsLoopbackOrigin(origin)) {
    AnswerHttp(connection, 403, "text/plain", "the origin must be the loopback\n");
    return true;
  }
  const std::string key = request.Header("sec-websocket-key");
  if (!HasToken(request.Header("upgrade"), "websocket") ||
      !HasToken(request.Header("connection"), "upgrade") ||
      request.Header("sec-websocket-version") != "13" || key.empty()) {
    AnswerHttp(connection, 400, "text/plain", "a WebSocket upgrade is expected here\n");
    return true;
  }
  const std::string id = request.target.substr(sizeof(kInspectPathPrefix) - 1);
  base::RefPtr<InspectionAgentHost> host = FindHost(id);
  if (host == nullptr) {
    AnswerHttp(connection, 404, "text/plain", "no such target\n");
    return true;
  }
  connection->host = std::move(host);
  connection->state = Connection::State::kWebSocket;
  std::string answer =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";
  answer += "Sec-WebSocket-Accept: " + WebSocketAcceptKey(key) + "\r\n\r\n";
  if (!Send(connection, answer)) return false;
  // Frames may have come with the head.
  return connection->input.empty() || ServeFrames(connection);
}

bool InspectionServer::ServeFrames(Connection* connection) {
  while (connection->state == Connection::State::kWebSocket && !connection->input.empty()) {
    WebSocketFrame frame;
    size_t used = 0;
    switch (ReadWebSocketFrame(connection->input, kMaxInspectionMessage, &frame, &used)) {
      case WireReadResult::kNeedMore:
        return true;
      case WireReadResult::kBad:
        CloseSocket(connection, kCloseProtocolError);
        return true;
      case WireReadResult::kTooLarge:
        CloseSocket(connection, kCloseTooLarge);
        return true;
      case WireReadResult::kDone:
        break;
    }
    connection->input.erase(0, used);
    switch (frame.opcode) {
      case kWebSocketPing:
        if (!Send(connection, EncodeWebSocketFrame(kWebSocketPong, frame.payload))) return false;
        continue;
      case kWebSocketPong:
        continue;
      case kWebSocketClose:
        CloseSocket(connection, kCloseNormal);
        return true;
      case kWebSocketBinary:
        CloseSocket(connection, kCloseUnsupportedData);
        return true;
      case kWebSocketText:
        if (connection->in_message) {
          CloseSocket(connection, kCloseProtocolError);
          return true;
        }
        connection->in_message = true;
        connection->message = std::move(frame.payload);
        break;
      case kWebSocketContinuation:
        if (!connection->in_message) {
          CloseSocket(connection, kCloseProtocolError);
          return true;
        }
        if (connection->message.size() + frame.payload.size() > kMaxInspectionMessage) {
          CloseSocket(connection, kCloseTooLarge);
          return true;
        }
        connection->message += frame.payload;
        break;
    }
    if (!frame.final) continue;
    connection->in_message = false;
    if (!OnMessage(connection, std::move(connection->message))) return false;
    connection->message.clear();
  }
  return true;
}

bool InspectionServer::OnMessage(Connection* connection, std::string text) {
  std::unique_ptr<base::Value> value = base::ReadJson(text);
  if (value == nullptr || !value->is_dictionary()) {
    return Send(connection, EncodeWebSocketFrame(
                                kWebSocketText,
                                JsonText(*MakeInspectionError(-1, kInspectionParseError,
                                                              "Message must be a JSON object"))));
  }
  delegate_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&HandleOnDelegateRunner, delegate_, connection->host,
                     base::ValueDictionary::TakeFromOwned(std::move(value)), io_runner_,
                     base::BindOnce(&InspectionServer::SendText, weak_links_.GetWeakLink(),
                                    connection->serial)));
  return true;
}

void InspectionServer::SendText(uint64_t serial, std::string text) {
  for (auto& [descriptor, connection] : connections_) {
    if (connection->serial != serial) continue;
    if (connection->state != Connection::State::kWebSocket) return;
    if (!Send(connection.get(), EncodeWebSocketFrame(kWebSocketText, text))) Drop(descriptor);
    return;
  }
}

void InspectionServer::CloseSocket(Connection* connection, uint16_t status) {
  std::string payload;
  payload.push_back(static_cast<char>(status >> 8));
  payload.push_back(static_cast<char>(status & 0xFF));
  connection->state = Connection::State::kClosing;
  connection->input.clear();
  (void)Send(connection, EncodeWebSocketFrame(kWebSocketClose, payload));
}

bool InspectionServer::Send(Connection* connection, const std::string& bytes) {
  if (connection->output.size() + bytes.size() > kMaxPendingOutput) return false;
  connection->output += bytes;
  return Flush(connection);
}

bool InspectionServer::Flush(Connection* connection) {
  const int descriptor = connection->descriptor();
  while (!connection->output.empty()) {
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
    if (sent <= 0) {
      Drop(descriptor);
      return false;
    }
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

void InspectionServer::Drop(int descriptor) {
  auto found = connections_.find(descriptor);
  if (found == connections_.end()) return;
  pump_->Unwatch(descriptor);
  connections_.erase(found);
}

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
  const std::string base = "127.0.0.1:" + std::to_string(port());
  std::vector<base::Value> targets;
  for (const auto& entry : ListInspectableAgents()) {
    const std::string id = std::to_string(entry->serial());
    base::ValueDictionary target;
    target.StoreStringForKey("id", id);
    target.StoreStringForKey("type", entry->kind());
    target.StoreStringForKey("webSocketDebuggerUrl", "ws://" + base + kInspectPathPrefix + id);
    targets.push_back(std::move(target));
  }
  return JsonText(base::Value(std::move(targets)));
}

}  // namespace runtime_base
