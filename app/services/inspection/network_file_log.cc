/*
 * Opens the log file named on the command line, at most once, and attaches request contexts to its
 * observer. The constructor takes the path and the command line's text; the first StartLogging
 * opens the file through OpenOnce, and later calls reuse that outcome. The lock covers the
 * attempt, as contexts may start logging from different threads.
 */
#include "app/services/inspection/network_file_log.h"

#include <stdio.h>

#include <utility>

#include "app/host/executable_texts.h"
#include "base/process/logging.h"
#include "base/sync/held_lock.h"
#include "base/text/utf_conversion.h"

namespace app {

std::unique_ptr<base::ValueDictionary> MakeNetworkLogConstants(const std::string& command_line) {
  std::unique_ptr<base::ValueDictionary> constants = runtime_base::NetworkLogConstants();
  auto client = std::make_unique<base::ValueDictionary>();
  client->StoreStringForKey("command_line", command_line);
  constants->StoreForKey("clientInfo", std::move(client));
  return constants;
}

std::u16string NetworkLogPath(const base::CommandLine& line) {
  if (!line.HasNamedSwitch(kNetworkLogSwitch)) return std::u16string();
  std::u16string path = line.SwitchValue(kNetworkLogSwitch);
  // fopen would stop at a NUL anyway; cutting here keeps the path in the error message equal to
  // the one tried.
  const size_t nul = path.find(u'\0');
  if (nul != std::u16string::npos) path.resize(nul);
  return path;
}

NetworkFileLog* NetworkFileLog::Get() {
  // A function-local static is initialised once even when several threads make the first call
  // together.
  static NetworkFileLog* log = [] {
    base::CommandLine line;
    line.LoadFromArgumentList(base::ReadProcessArguments());
    return new NetworkFileLog(line);
  }();
  return log;
}

NetworkFileLog::NetworkFileLog(const base::CommandLine& line)
    : path_(NetworkLogPath(line)),
      command_line_(line.HasNamedSwitch(kNetworkLogSwitch)
                        ? base::ConvertWideToUtf8(line.CommandLineText())
                        : std::string()) {}

NetworkFileLog::~NetworkFileLog() = default;

// True when the observer exists. `tried_` is set before the attempt, so a missing path or a failed
// open is not tried again.
bool NetworkFileLog::OpenOnce() {
  base::HeldLock held(&lock_);
  if (tried_) return observer_ != nullptr;
  tried_ = true;
  if (path_.empty()) return false;
  const std::string path = base::ConvertWideToUtf8(path_);
  // "w" empties an existing file; "e" closes the descriptor on exec, so programs started later do
  // not inherit it.
  FILE* stream = fopen(path.c_str(), "we");
  if (stream == nullptr) {
    KILN_PLOG(base::kLogError) << "The network log \"" << path
                               << "\" cannot be opened for writing; network logging is off";
    return false;
  }
  observer_ = std::make_unique<runtime_base::FileNetworkLogObserver>(
      stream, MakeNetworkLogConstants(command_line_));
  return true;
}

void NetworkFileLog::StartLogging(runtime_base::RequestContext* context) {
  if (!OpenOnce()) return;
  // Read without the lock: OpenOnce has returned true under it, and `observer_` is not replaced
  // once set.
  observer_->StartObserving(context);
}

bool NetworkFileLog::is_logging() {
  base::HeldLock held(&lock_);
  return observer_ != nullptr;
}

}  // namespace app
