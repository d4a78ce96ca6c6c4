// InspectionServer: the remote inspection server. It listens on a loopback address only and
// serves local inspection clients: over HTTP the list of inspectable targets (every agent of
// runtime_base/page/debug_agents.h) and a version record, and one WebSocket per target that
// carries the protocol's JSON commands and their replies.
//
//   auto socket = InspectionListenSocket::Listen("127.0.0.1", 0, 10, &error);
//   InspectionServer server(&delegate, main_runner, options);   // on the I/O thread
//   if (!server.Start(std::move(socket))) ...;
//   // GET http://127.0.0.1:<port>/json/list          the targets, as a JSON array
//   // GET http://127.0.0.1:<port>/json/version       the product and the user agent
//   // ws://127.0.0.1:<port>/inspect/<target id>      the target's command socket
//
// Every command (a JSON object in one text message) goes to the delegate on the delegate's runner
// first; what it leaves (a null reply) goes to the target's InspectionAgentHost. The reply is
// written back as one text message. Everything a peer sends is untrusted: request heads, frames
// and messages are bounded (inspection_wire.h); a bad request head is answered 400 and closed, a
// bad or oversized frame closes the socket with the WebSocket status that says why, and a message
// that is not a JSON object is answered with the protocol's parse error. A Host header that names
// anything but the loopback, and an upgrade whose Origin is not a loopback origin, are refused
// (403): a web page the user opens elsewhere must not reach the server.
//
// The server, its sockets and its connections belong to the thread it was made on, whose loop
// must run a DescriptorWatchPump (the host's I/O thread). The delegate must outlive the server;
// replies that come back after the server went are dropped.

#ifndef RUNTIME_BASE_PAGE_INSPECTION_SERVER_H_
#define RUNTIME_BASE_PAGE_INSPECTION_SERVER_H_

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <memory>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "base/os/owned_os_handle.h"
#include "base/tasks/task_runner.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"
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

class InspectionCommandDelegate {
 public:
  virtual ~InspectionCommandDelegate() = default;
  // On the delegate's runner: the reply to `command` from a client of `host`, or null to leave it
  // to the agent host.
  virtual std::unique_ptr<base::Value> HandleCommand(InspectionAgentHost* host,
                                                     const base::ValueDictionary& command) = 0;
};

struct InspectionServerOptions {
  // What the version record reports.
  std::string product;
  std::string user_agent;
};

class InspectionServer final : public DescriptorWatcher {
 public:
  // `delegate` may be null (every command goes to the agent hosts); `delegate_runner` is where
  // commands are handled.
  InspectionServer(InspectionCommandDelegate* delegate,
                   base::RefPtr<base::TaskRunner> delegate_runner, InspectionServerOptions options);
  InspectionServer(const InspectionServer&) = delete;
  InspectionServer& operator=(const InspectionServer&) = delete;
  ~InspectionServer() override;

  // Serves on `socket` (not null); false when the pump refuses to watch it.
  [[nodiscard]] bool Start(std::unique_ptr<InspectionListenSocket> socket);
  int32_t port() const { return socket_ ? socket_->port() : 0; }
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
  bool ServeFrames(Connection* connection);
  bool OnMessage(Connection* connection, std::string text);
  void AnswerHttp(Connection* connection, int code, const std::string& type,
                  const std::string& body);
  bool Upgrade(Connection* connection, const InspectionHttpRequest& request);
  void CloseSocket(Connection* connection, uint16_t status);
  // Queues bytes and writes what the socket takes; false when the peer is gone.
  bool Send(Connection* connection, const std::string& bytes);
  bool Flush(Connection* connection);
  void Drop(int descriptor);
  // The reply to a command of connection `serial`, back from the delegate's runner.
  void SendText(uint64_t serial, std::string text);

  std::string TargetList() const;
  base::RefPtr<InspectionAgentHost> FindHost(const std::string& id);

  InspectionCommandDelegate* const delegate_;
  const base::RefPtr<base::TaskRunner> delegate_runner_;
  const InspectionServerOptions options_;
  std::unique_ptr<InspectionListenSocket> socket_;
  DescriptorWatchPump* pump_ = nullptr;
  base::RefPtr<base::TaskRunner> io_runner_;
  std::map<int, std::unique_ptr<Connection>> connections_;
  // Agent hosts made so far, by target id; dropped when their agent is no longer listed.
  std::map<std::string, base::RefPtr<InspectionAgentHost>> hosts_;
  uint64_t next_serial_ = 1;
  base::WeakLinkIssuerFor<InspectionServer> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_INSPECTION_SERVER_H_
