// ConsoleRelayAgent: serves the message-log domain of the inspection protocol. While enabled it
// sends the tool every console message of the inspected page, first those its ConsoleMessageBacklog
// kept, then each new one as the ring keeps it (the inspection probes call RelayMessage); and it
// subscribes to the page's ViolationMonitor with the thresholds the tool gives per kind, so that
// each slow task, layout, callback, delayed input event or discouraged interface use reaches the
// tool as a message of the violation source. The enabled switch and the thresholds are kept in
// the agent's state, so a restored connection resumes both.
//
//   engine::ConsoleRelayAgent agent(window->console_ring(), frame->violation_monitor());
//   connection.AddAgent(&agent);
//   // MessageLog.enable; MessageLog.startViolationReports {"config": [{"name": "longTask",
//   //                                                               "threshold": 50}]}
//
// Thresholds travel in milliseconds and go to the monitor in seconds; a report reaches the tool
// only when it took strictly longer. A threshold must be a finite number of at least 0, except
// for discouraged interfaces, whose reports take no time and reach only a negative threshold.
// The monitor (may be null) must outlive the agent; the agent subscribes
// through a small collected client of its own, which it lets go when it is destroyed. Main
// thread only.

#ifndef ENGINE_INSPECTOR_CONSOLE_FEED_AGENT_H_
#define ENGINE_INSPECTOR_CONSOLE_FEED_AGENT_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dom/names/console_message.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/inspector/message_log_bindings.h"
#include "engine/inspector/protocol_agent.h"

namespace engine {

class ConsoleMessageBacklog;
class ScriptSourceLocation;
class ViolationMonitor;

// The protocol form of one message, and of one kind's threshold.
using ConsoleEntryRecord = MessageLogEntry;
using ViolationThreshold = MessageLogViolationThreshold;

// The monitor's kind for a threshold's name; kViolationKindCount (7) for an unknown name.
int32_t ViolationKindFromName(const RefString& name);
// The protocol name of a console source; sources without a name of their own share "other".
const char* MessageSourceName(int32_t source);

class ConsoleRelayAgent final : public ProtocolAgent, public MessageLogBackend {
 public:
  // The page's ring as it is now (null without one): a frame's window, and the ring it reaches,
  // may change while the agent lives.
  using StoreLookup = std::function<ConsoleMessageBacklog*()>;
  ConsoleRelayAgent(StoreLookup store, ViolationMonitor* monitor);
  // A ring that outlives the agent.
  ConsoleRelayAgent(ConsoleMessageBacklog* store, ViolationMonitor* monitor);
  ~ConsoleRelayAgent() override;

  // ProtocolAgent: re-enables and re-subscribes from the state.
  void Restore() override;

  // The domain's commands.
  ResponseStatus Enable() override;
  ResponseStatus Disable() override;
  // Empties the page's ring and forgets how many it pushed out, enabled or not.
  ResponseStatus ClearMessages();
  // Keeps `thresholds` (milliseconds, by kind name) in the state and subscribes to the monitor
  // with each known kind's threshold in seconds. Refused while disabled, and, before anything
  // changes, for a threshold that is not finite or is negative for a timed kind. Without a
  // monitor the thresholds are kept and the answer is an error.
  ResponseStatus BeginViolationWatch(
      std::unique_ptr<std::vector<std::unique_ptr<ViolationThreshold>>> thresholds);
  // Forgets the kept thresholds and leaves the monitor, enabled or not; an error without one.
  ResponseStatus EndViolationWatch();

  // MessageLogBackend's slots of the three above.
  ResponseStatus Clear() override;
  ResponseStatus StartViolationReports(
      std::unique_ptr<std::vector<std::unique_ptr<ViolationThreshold>>> config) override;
  ResponseStatus StopViolationReports() override;

  // Sends `message` to the tool (when attached) and flushes the connection.
  void RelayMessage(const ConsoleMessage& message);
  // The monitor's reports: a long layout of `duration` seconds; a long task; a violation with
  // its text and where it happened (borrowed).
  void ReportDurationViolation(double duration);
  void ReportLongTask(double duration);
  void ReportViolation(int32_t kind, const std::string& text, double duration,
                       const ScriptSourceLocation* location);

  bool enabled() const { return enabled_; }

 protected:
  void WireDomain(ProtocolRouter* router) override;
  ResponseStatus DisableDomain() override { return Disable(); }

 private:
  class MonitorClient;

  std::unique_ptr<MessageLogNotifier> notifier_;
  bool enabled_ = false;
  StoreLookup store_;
  ViolationMonitor* monitor_;
  GcRootHandle<MonitorClient> client_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_CONSOLE_FEED_AGENT_H_
