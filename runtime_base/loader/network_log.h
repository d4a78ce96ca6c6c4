// The network log: events the network stack reports for every request of a context, and the
// observer that writes them to a file as JSON lines.
//
//   context->AddNetworkLogObserver(&observer);          // network thread
//   ...requests report: request start/end, redirect, transaction start/end, read, error...
//   context->RemoveNetworkLogObserver(&observer);
//
//   FileNetworkLogObserver writer(stream, std::move(constants));   // takes the stream
//   writer.StartObserving(context);    // writes {"constants":...} first, then one event a line
//
// An event line: {"phase":"start"|"end"|"none","source":N,"time":ms,"type":T,"params":{...}}
// with T one of the kNetworkLog*Event texts; source is the request's serial number in the
// process; time is milliseconds of the monotonic clock. Observers are told on the network thread
// and are not owned by the context; one observer may watch several contexts.

#ifndef RUNTIME_BASE_LOADER_NETWORK_LOG_H_
#define RUNTIME_BASE_LOADER_NETWORK_LOG_H_

#include <stdint.h>
#include <stdio.h>

#include <memory>
#include <string>

#include "base/values/value.h"
#include "base/values/value_dictionary.h"

namespace runtime_base {

class RequestContext;

inline constexpr char kNetworkLogRequestEvent[] = "request";
inline constexpr char kNetworkLogRedirectEvent[] = "redirect";
inline constexpr char kNetworkLogTransactionEvent[] = "transaction";
inline constexpr char kNetworkLogReadEvent[] = "read";
inline constexpr char kNetworkLogErrorEvent[] = "error";

enum class NetworkLogPhase { kNone, kStart, kEnd };

struct NetworkLogEvent {
  const char* type = kNetworkLogRequestEvent;
  NetworkLogPhase phase = NetworkLogPhase::kNone;
  uint64_t source = 0;
  base::ValueDictionary params;
};

class NetworkLogObserver {
 public:
  virtual ~NetworkLogObserver() = default;
  virtual void OnNetworkEvent(const NetworkLogEvent& event) = 0;
};

// The dictionary the log's first line holds: the event types and phases the log uses.
std::unique_ptr<base::ValueDictionary> NetworkLogConstants();
// The JSON text of one event line (without the line break).
std::string NetworkLogEventText(const NetworkLogEvent& event);

class FileNetworkLogObserver final : public NetworkLogObserver {
 public:
  // Takes `stream` (open for writing; closed with the observer) and the constants it writes first.
  FileNetworkLogObserver(FILE* stream, std::unique_ptr<base::ValueDictionary> constants);
  FileNetworkLogObserver(const FileNetworkLogObserver&) = delete;
  FileNetworkLogObserver& operator=(const FileNetworkLogObserver&) = delete;
  ~FileNetworkLogObserver() override;

  // Network thread of `context`: writes the constants line (once) and watches the context.
  void StartObserving(RequestContext* context);

  void OnNetworkEvent(const NetworkLogEvent& event) override;

 private:
  void WriteLine(const std::string& text);

  FILE* stream_;
  std::unique_ptr<base::ValueDictionary> constants_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_NETWORK_LOG_H_
