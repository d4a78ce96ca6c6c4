// NetworkFileLog: the application's network log. When the command line names a file with the
// network-log switch, every network event of the application's request contexts is written there
// as one JSON object per line (runtime_base/loader/network_log.h), after a first line holding the
// log's constants and the process's command line.
//
//   kiln --network-log=/tmp/net.jsonl app/
//   // {"constants":{...,"clientInfo":{"command_line":"kiln --network-log=..."}}}
//   //
//   {"params":{"method":"GET","url":"http://..."},"phase":"start","source":3,...,"type":"request"}
//
// NetworkFileLog::Get is the process's log (made on first use, never destroyed, since request
// contexts may log until the process ends). StartLogging runs on a context's network thread; the
// file is opened by the first call, and a path that cannot be opened is logged once and leaves
// logging off.

#ifndef APP_SERVICES_INSPECTION_NETWORK_FILE_LOG_H_
#define APP_SERVICES_INSPECTION_NETWORK_FILE_LOG_H_

#include <memory>
#include <string>

#include "base/process/command_line.h"
#include "base/sync/lock_word.h"
#include "runtime_base/loader/network_log.h"
#include "runtime_base/loader/request_context.h"

namespace app {

// The switch whose value is the log file's path.
inline constexpr char kNetworkLogSwitch[] = "network-log";

// The log's constants: the network stack's, with the command line under "clientInfo".
std::unique_ptr<base::ValueDictionary> MakeNetworkLogConstants(const std::string& command_line);

// The path of the network-log switch cut at its first NUL character; empty without the switch.
std::u16string NetworkLogPath(const base::CommandLine& line);

class NetworkFileLog {
 public:
  // The log of `line` (the process's command line when it is first asked for).
  static NetworkFileLog* Get();

  explicit NetworkFileLog(const base::CommandLine& line);
  NetworkFileLog(const NetworkFileLog&) = delete;
  NetworkFileLog& operator=(const NetworkFileLog&) = delete;
  ~NetworkFileLog();

  // Writes `context`'s events from now on, when the switch named a file that opened.
  void StartLogging(runtime_base::RequestContext* context);
  // Whether the file is open (after the first StartLogging).
  bool is_logging();

 private:
  bool OpenOnce();

  const std::u16string path_;
  const std::string command_line_;
  base::LockWord lock_;
  bool tried_ = false;
  std::unique_ptr<runtime_base::FileNetworkLogObserver> observer_;
};

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_NETWORK_FILE_LOG_H_
