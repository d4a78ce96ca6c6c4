// The application's side of the remote inspection server: the socket factory that reads the
// port from the command line, the handler that answers the network-emulation commands before the
// inspected page sees them, and the routine that starts the server.
//
//   if (line.HasNamedSwitch(kInspectionPortSwitch)) StartRemoteInspectionServer(line, agent);
//   // standard error: kiln: inspection server at http://127.0.0.1:<port>/<token>/
//   // clients: GET <that address>targets, then the listed WebSocket addresses
//
// The server listens on the loopback address only. StartRemoteInspectionServer runs on the main
// thread and hands the server to the I/O thread (6), where it lives until
// StopRemoteInspectionServer; its sessions are relayed on the main thread
// (page_inspection_relay.h).

#ifndef APP_SERVICES_INSPECTION_REMOTE_DEBUGGING_PORT_H_
#define APP_SERVICES_INSPECTION_REMOTE_DEBUGGING_PORT_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/process/command_line.h"
#include "runtime_base/page/inspection_server.h"

namespace app {

// The address the server listens on.
inline constexpr char kInspectionAddress[] = "127.0.0.1";
inline constexpr int32_t kInspectionBacklog = 10;

class InspectionSocketFactory {
 public:
  InspectionSocketFactory(std::string address, int32_t port)
      : address_(std::move(address)), port_(port) {}

  const std::string& address() const { return address_; }
  // 1 to 65534 as asked, or 0 (the system picks) when no valid port was asked for.
  int32_t port() const { return port_; }

  // Null (with the reason logged) when the socket cannot listen.
  std::unique_ptr<runtime_base::InspectionListenSocket> CreateListeningSocket() const;

 private:
  std::string address_;
  int32_t port_;
};

// The port of the inspection-port switch of `line`: decimal ASCII digits (with an optional sign)
// naming 1 to 65534; anything else is 0.
std::unique_ptr<InspectionSocketFactory> CreateInspectionSocketFactory(
    const base::CommandLine& line);

class InspectionCommandHandler final {
 public:
  // The two emulation commands are answered; every other command, and a malformed one, is left
  // (null).
  std::unique_ptr<base::Value> HandleCommand(runtime_base::InspectionAgentHost* host,
                                             const base::ValueDictionary& command);
};

// Starts the server on the I/O thread with the port `line` asks for and the application's user
// agent; false (logged) when the I/O thread is not running. A socket that cannot listen is logged
// there and no server runs.
bool StartRemoteInspectionServer(const base::CommandLine& line, const std::string& product,
                                 const std::string& user_agent);
// Ends the server on the I/O thread, if one runs; main thread, before the I/O thread stops.
void StopRemoteInspectionServer();

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_REMOTE_DEBUGGING_PORT_H_
