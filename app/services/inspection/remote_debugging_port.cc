/*
 * Starts and stops the inspection server and answers the network-emulation commands ahead of the
 * page. Starting reads the port on the calling thread, then posts a task that opens the socket,
 * starts the server and keeps it in g_server. Stopping posts a task too, so the pointer is touched
 * on the I/O thread alone and needs no lock. A true result from the start means only that the task
 * was posted: a socket that cannot listen is reported later, in the log.
 */
#include "app/services/inspection/remote_debugging_port.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "app/services/base_layer_delegates.h"
#include "app/services/inspection/page_inspection_relay.h"
#include "app/services/inspection/throttle_replies.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/process/logging.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

namespace {

// The running server; it belongs to the I/O thread.
runtime_base::InspectionServer* g_server = nullptr;

// Gives 0 for whatever is not a port in range, so a mistyped port is treated like an absent one.
int32_t ParsePort(const std::u16string& text) {
  std::string ascii;
  for (char16_t c : text) {
    if (c > 0x7F) return 0;
    ascii.push_back(static_cast<char>(c));
  }
  const char* begin = ascii.data();
  const char* end = begin + ascii.size();
  // from_chars accepts a leading minus but no plus, so the plus is stepped over here: "+80" gives
  // 80.
  if (begin != end && *begin == '+') ++begin;
  // Wide enough to hold 4294967297 whole, which then fails the range test. In that test 0 minus 1
  // becomes the largest unsigned value, so one comparison turns away both 0 and 65535.
  int64_t number = 0;
  auto [stop, error] = std::from_chars(begin, end, number);
  // Comparing stop with end rejects trailing characters: "12a" parses as 12 but stops at the "a".
  if (begin == end || error != std::errc() || stop != end) return 0;
  // 1 to 65534: 0 lets the system choose, and 65535 is kept back.
  return static_cast<uint64_t>(number - 1) < 65534 ? static_cast<int32_t>(number) : 0;
}

void StartOnIoThread(std::unique_ptr<InspectionSocketFactory> factory,
                     runtime_base::InspectionServerOptions options,
                     base::RefPtr<base::TaskRunner> main) {
  std::unique_ptr<runtime_base::InspectionListenSocket> socket = factory->CreateListeningSocket();
  if (socket == nullptr) return;
  auto server = std::make_unique<runtime_base::InspectionServer>(
      PageInspectionRelay::Get(), std::move(main), std::move(options));
  if (!server->Start(std::move(socket))) {
    KILN_LOG(base::kLogError) << "the inspection server cannot watch its socket";
    return;
  }
  // The one place the address with its token is shown: it is the key to the server, so it goes
  // to the person who started the process and to no log.
  std::fprintf(stderr, "kiln: inspection server at %s\n", server->base_address().c_str());
  std::fflush(stderr);
  // The earlier server is deleted only once the new one has started, so the failure returns above
  // leave g_server as it was.
  delete g_server;
  g_server = server.release();
}

}  // namespace

std::unique_ptr<runtime_base::InspectionListenSocket>
InspectionSocketFactory::CreateListeningSocket() const {
  std::string error;
  auto socket =
      runtime_base::InspectionListenSocket::Listen(address_, port_, kInspectionBacklog, &error);
  if (socket == nullptr) KILN_LOG(base::kLogError) << "inspection server: " << error;
  return socket;
}

std::unique_ptr<InspectionSocketFactory> CreateInspectionSocketFactory(
    const base::CommandLine& line) {
  int32_t port = 0;
  if (line.HasNamedSwitch(kInspectionPortSwitch)) {
    port = ParsePort(line.SwitchValue(kInspectionPortSwitch));
  }
  return std::make_unique<InspectionSocketFactory>(kInspectionAddress, port);
}

std::unique_ptr<base::Value> InspectionCommandHandler::HandleCommand(
    runtime_base::InspectionAgentHost* host, const base::ValueDictionary& command) {
  int32_t id = 0;
  std::string method;
  const base::ValueDictionary* params = nullptr;
  // Null tells the caller to pass the command on; the relay then sends the original text to the
  // page.
  if (!ParseInspectionCommand(command, &id, &method, &params)) return nullptr;
  if (method == kEmulateNetworkConditionsMethod) {
    return HandleEmulateNetworkConditions(host, id, params);
  }
  if (method == kCanEmulateNetworkConditionsMethod) return HandleCanEmulateNetworkConditions(id);
  return nullptr;
}

bool StartRemoteInspectionServer(const base::CommandLine& line, const std::string& product,
                                 const std::string& user_agent) {
  base::RefPtr<base::TaskRunner> main =
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadMain);
  // The fallback has to be taken here, on the calling thread. Inside the posted task the current
  // runner would be the I/O thread's.
  if (main == nullptr) main = base::GetCurrentTaskRunner();
  runtime_base::InspectionServerOptions options{product, user_agent};
  const bool posted = runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(&StartOnIoThread, CreateInspectionSocketFactory(line), std::move(options),
                     std::move(main)));
  if (!posted) KILN_LOG(base::kLogError) << "the inspection server needs the I/O thread";
  return posted;
}

void StopRemoteInspectionServer() {
  (void)runtime_base::PostTaskToThread(runtime_base::kHostThreadIo, KILN_FROM_HERE,
                                       base::BindOnce([] {
                                         // Deleted and cleared in the same task, so a second stop
                                         // or a later start does not delete the same server again.
                                         delete g_server;
                                         g_server = nullptr;
                                       }));
}

}  // namespace app
