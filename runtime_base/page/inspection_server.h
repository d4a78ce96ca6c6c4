// InspectionServer: the remote inspection server. It listens on a loopback address only and
// serves local inspection clients under a path that holds a secret token, new each run: over HTTP
// the list of the page views one may inspect and a version record, and one WebSocket per page view
// that carries the protocol's JSON messages both ways.
//
//   auto socket = InspectionListenSocket::Listen("127.0.0.1", 0, 10, &error);
//   InspectionServer server(&delegate, main_runner, options);   // on the I/O thread
//   if (!server.Start(std::move(socket))) ...;
//   server.base_address();   // "http://127.0.0.1:<port>/<token>/"
//   // GET <base>targets          the page views, as a JSON array
//   // GET <base>version          the product and the user agent
//   // ws://127.0.0.1:<port>/<token>/page/<id>    a page view's message socket
//
// A client's socket is a session of the delegate: opened on the delegate's runner when the upgrade
// is accepted, handed every text message the client sends, and closed when the socket goes. What
// the delegate sends for the session is written to the socket as a text message. A target has one
// client at a time.
//
// Everything a peer sends is untrusted, and each refusal answers nothing else: a Host other than
// 127.0.0.1:<port> or localhost:<port> (403), an Origin other than the server's own address (403),
// a method other than GET (405), a path outside the token (404), a head over 8 KiB (431), a second
// client of a target (409); on a socket, a message over 16 MiB closes with 1009 and a binary one
// with 1003. The token is compared in constant time and never logged by the server.
//
// The server, its sockets and its connections belong to the thread it was made on, whose loop
// must run a DescriptorWatchPump (the host's I/O thread). The delegate must outlive the server;
// texts sent after the server or the socket went are dropped.

#ifndef RUNTIME_BASE_PAGE_INSPECTION_SERVER_H_
#define RUNTIME_BASE_PAGE_INSPECTION_SERVER_H_

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/os/owned_os_handle.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/loader/inspection_wire.h"
#include "runtime_base/page/inspection_agent_host.h"
#include "runtime_base/threads/descriptor_watch_pump.h"

namespace runtime_base {

// A listening TCP socket on an IPv4 loopback address.
class InspectionListenSocket {
 public:
  // Listens on (`address`, `port`) with `backlog`; port 0 lets the system choose. Null, with
  // `*error` set, when the address is not a 127.x.y.z text or the system refuses.
  static std::unique_ptr<InspectionListenSocket> Listen(const std::string& address, int32_t port,
                                                        int32_t backlog, std::string* error);

  int descriptor() const { return static_cast<int>(handle_.Get()); }
  // The port the socket listens on.
  int32_t port() const { return port_; }

 private:
  InspectionListenSocket() = default;

  base::OwnedOsHandle handle_;
  int32_t port_ = 0;
};

struct InspectionServerOptions {
  // What the version record reports.
  std::string product;
  std::string user_agent;
};

class InspectionServer final : public DescriptorWatcher {
 public:
  // `delegate` (not null) hears the sessions on `delegate_runner`.
  InspectionServer(InspectionSessionDelegate* delegate,
                   base::RefPtr<base::TaskRunner> delegate_runner, InspectionServerOptions options);
  InspectionServer(const InspectionServer&) = delete;
  InspectionServer& operator=(const InspectionServer&) = delete;
  ~InspectionServer() override;

  // Serves on `socket` (not null); false when the pump refuses to watch it.
  [[nodiscard]] bool Start(std::unique_ptr<InspectionListenSocket> socket);
  int32_t port() const { return socket_ ? socket_->port() : 0; }
  // The token of this run: 32 hexadecimal digits from the system's random source.
  const std::string& token() const { return token_; }
  // "http://127.0.0.1:<port>/<token>/", what a client starts from.
  std::string base_address() const;
  // Open connections (HTTP and WebSocket).
  size_t connection_count() const { return connections_.size(); }

  void OnDescriptorReady(int descriptor, uint32_t events) override;
  void OnWatchPumpGone(int descriptor) override;

 private:
  struct Connection;

  void AcceptAll();
  void ReadFrom(Connection* connection);
  // Each returns false when the connection is to close now.
  bool ServeHttp(Connection* connection);
  bool ServeFrames(Connection* connection, std::string_view bytes);
  void AnswerHttp(Connection* connection, int code, const std::string& type,
                  const std::string& body);
  bool Upgrade(Connection* connection, const InspectionHttpRequest& request, const std::string& id);
  // True when `path` starts with "/<token>/"; `*rest` is what follows.
  bool TakeToken(std::string_view path, std::string_view* rest) const;
  bool IsOwnHost(std::string_view host) const;
  bool IsOwnOrigin(std::string_view origin) const;
  // Moves the frame channel's output to the socket; false when the peer is gone.
  bool SendFrames(Connection* connection);
  // Queues bytes and writes what the socket takes; false when the peer is gone.
  bool Send(Connection* connection, const std::string& bytes);
  bool Flush(Connection* connection);
  void Drop(int descriptor);
  // A text of the delegate for session `serial`, back from the delegate's runner.
  void SendText(uint64_t serial, std::string text);

  std::string TargetList() const;
  base::RefPtr<InspectionAgentHost> FindHost(const std::string& id);

  InspectionSessionDelegate* const delegate_;
  const base::RefPtr<base::TaskRunner> delegate_runner_;
  const InspectionServerOptions options_;
  std::unique_ptr<InspectionListenSocket> socket_;
  DescriptorWatchPump* pump_ = nullptr;
  base::RefPtr<base::TaskRunner> io_runner_;
  std::map<int, std::unique_ptr<Connection>> connections_;
  const std::string token_;
  // Agent hosts made so far, by target id; dropped when their agent is no longer listed.
  std::map<std::string, base::RefPtr<InspectionAgentHost>> hosts_;
  base::WeakLinkIssuerFor<InspectionServer> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_INSPECTION_SERVER_H_
