/*
 * Turns console messages and violation reports into protocol entries and sends them over the
 * agent's channel. Messages kept by the page's ring are replayed by Enable, while violations
 * arrive from the monitor through MonitorClient, are worded here and get a wall-clock time. Both
 * paths meet in RelayMessage, which builds the entry and flushes. The enabled switch and the
 * threshold list are mirrored in the agent's state, and Restore replays them through the same
 * Enable and BeginViolationWatch that the commands use, in that order, because a watch is refused
 * while the agent is disabled.
 */
#include "engine/inspector/console_feed_agent.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "base/time/time_values.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/console/console_message_backlog.h"
#include "engine/html/console/violation_monitor.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/protocol_readers.h"
#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

constexpr char kStateKey[] = "messageLog";
constexpr char kEnabledKey[] = "enabled";
constexpr char kThresholdsKey[] = "violationThresholds";
constexpr char kNotEnabledMessage[] = "the message log is not enabled";
constexpr char kNoMonitorMessage[] = "the page has no violation monitor";
constexpr char kBadThresholdMessage[] =
    "a violation threshold must be a finite number of milliseconds, at least 0";
constexpr char kDroppedMessagesText[] = " older messages were not kept";

// The threshold names, in the order that gives the monitor's kinds below.
constexpr const char* kKindNames[] = {"discouragedInterface", "longTask", "longLayout",
                                      "delayedInput",         "reserved", "slowCallback",
                                      "slowRecurringCallback"};
// Paired with kKindNames by index, so a name and its kind must be added or moved together:
// "longTask" at index 1 gives kViolationLongTask. The order is that of the names, not of the
// kinds' numeric values.
constexpr int32_t kKindsByName[] = {kViolationDiscouragedApi,  kViolationLongTask,
                                    kViolationLongLayout,      kViolationBlockedEventKind,
                                    kViolationUnnamed,         kViolationHandler,
                                    kViolationRecurringHandler};

constexpr const char* kLevelNames[] = {"verbose", "info", "warning", "error"};

// A level outside 0 to 3 falls back to "info", so a message with level 9 is still sent rather than
// indexing past the table.
const char* LevelName(int32_t level) {
  return level >= 0 && level <= 3 ? kLevelNames[level] : kLevelNames[kConsoleLevelInfo];
}

// Dividing the microsecond count by 1000.0 keeps the fraction: 1500 microseconds give 1.5 ms.
double WallMilliseconds() {
  return static_cast<double>(
             (base::WallTime::Now() - base::WallTime::UnixEpoch()).ToMicroseconds()) /
         1000.0;
}

// A violation message of the violation source, at the verbose level, from `location`.
ConsoleMessage ViolationMessage(std::string text, const ScriptSourceLocation* location) {
  ConsoleMessage message{kConsoleSourceViolation, kConsoleLevelVerbose, std::move(text)};
  // Without a location the message keeps its default url and line, and RelayMessage then leaves
  // both fields out of the entry.
  if (location != nullptr) {
    message.url = RefStringToUtf8(location->url());
    // Locations count from 1 (0 unknown); messages from 0 (-1 unknown).
    message.line = location->line_number() - 1;
    message.column = location->column_number() - 1;
  }
  message.timestamp = WallMilliseconds();
  return message;
}

// Takes seconds and rounds to the nearest whole millisecond, halves away from zero: 0.0625 s is
// 62.5 ms and gives "63", 0.0123 s gives "12".
std::string Milliseconds(double seconds) { return std::to_string(std::llround(seconds * 1000)); }

}  // namespace

// The match is exact and case-sensitive, so "longtask" is unknown. Callers must test for
// kViolationKindCount before using the result as a kind.
int32_t ViolationKindFromName(const RefString& name) {
  std::string text = RefStringToUtf8(name);
  for (size_t i = 0; i < std::size(kKindNames); ++i) {
    if (text == kKindNames[i]) return kKindsByName[i];
  }
  return kViolationKindCount;
}

// Sources 3 and 8 have no case of their own and end up as "other", together with any number
// outside the list.
const char* MessageSourceName(int32_t source) {
  switch (source) {
    case 0:
      return "markup";
    case 1:
      return "script";
    case 2:
      return "network";
    case 4:
      return "storage";
    case 5:
      return "offline-cache";
    case 6:
      return "rendering";
    case 7:
      return "security";
    case 9:
      return "deprecation";
    case 10:
      return "worker";
    case 11:
      return "violation";
    case 12:
      return "intervention";
    default:
      return "other";
  }
}

// The agent's subscriber: the monitor holds its clients weakly and as collected objects, which
// the agent is not.
class ConsoleRelayAgent::MonitorClient final : public ViolationClient {
  KILN_GC_MIXIN(MonitorClient)

 public:
  explicit MonitorClient(ConsoleRelayAgent* agent) : agent_(agent) {}
  // Nothing to trace: the only field points at the agent, which is not a collected object.
  void Trace(GcTracer*) const {}
  // Cuts the link back to the agent. The collector decides when the client goes, so it can outlive
  // the agent, and the report methods check for null for that reason.
  void Forget() { agent_ = nullptr; }

  void ReportLongTask(double start, double end, ExecutionContext*, bool) override {
    // The monitor gives start and end in seconds; only the difference is passed on.
    if (agent_ != nullptr) agent_->ReportLongTask(end - start);
  }
  void ReportLongLayout(double duration) override {
    if (agent_ != nullptr) agent_->ReportDurationViolation(duration);
  }
  void ReportGenericViolation(int32_t kind, const std::string& text, double duration,
                              const ScriptSourceLocation* location) override {
    if (agent_ != nullptr) agent_->ReportViolation(kind, text, duration, location);
  }

 private:
  ConsoleRelayAgent* agent_;
};

ConsoleRelayAgent::ConsoleRelayAgent(ConsoleMessageBacklog* store, ViolationMonitor* monitor)
    : ConsoleRelayAgent(StoreLookup([store] { return store; }), monitor) {}

ConsoleRelayAgent::ConsoleRelayAgent(StoreLookup store, ViolationMonitor* monitor)
    : ProtocolAgent(AgentKind::kConsoleRelay, kStateKey),
      store_(std::move(store)),
      monitor_(monitor),
      client_(MakeGarbageCollected<MonitorClient>(this)) {}

ConsoleRelayAgent::~ConsoleRelayAgent() {
  // The link is cut first, so a report that still reaches the client finds no agent instead of one
  // being destroyed.
  client_->Forget();
  if (monitor_ != nullptr) monitor_->UnsubscribeAll(client_.Get());
  if (instrumenting_agents() != nullptr) {
    instrumenting_agents()->RemoveAgent(kind(), static_cast<ProtocolAgent*>(this));
  }
}

void ConsoleRelayAgent::WireDomain(ProtocolRouter* router) {
  WireMessageLogDispatcher(router, this);
  // Until this has run there is no notifier, and RelayMessage drops what it is given.
  notifier_ = std::make_unique<MessageLogNotifier>(channel());
}

ResponseStatus ConsoleRelayAgent::Enable() {
  // A repeated enable stops here, so the kept messages are not sent twice.
  if (enabled_) return ResponseStatus::Success();
  MarkEnabled(kEnabledKey);
  enabled_ = true;
  // The ring is looked up on each call, not stored, because the page's ring may change. Without
  // one the agent is still enabled and simply has nothing to replay.
  ConsoleMessageBacklog* store = store_ ? store_() : nullptr;
  if (store == nullptr) return ResponseStatus::Success();
  // What the ring pushed out is told first, as one warning of its own.
  if (store->dropped_count() != 0 && notifier_ != nullptr && channel() != nullptr) {
    // Built by hand because the count is not a message of the ring. With 3 messages pushed out the
    // text reads "3 older messages were not kept"; a count of 0 sends no such entry.
    auto entry = std::make_unique<ConsoleEntryRecord>();
    entry->source = MakeProtocolText(MessageSourceName(kConsoleSourceOther));
    entry->level = MakeProtocolText(LevelName(kConsoleLevelWarning));
    entry->text =
        MakeProtocolTextFromUtf8(std::to_string(store->dropped_count()) + kDroppedMessagesText);
    entry->timestamp = 0;
    notifier_->EntryAdded(std::move(entry));
    channel()->FlushNotifications();
  }
  // Copied: relaying sends, and a message kept meanwhile reaches the tool through the probe.
  std::vector<ConsoleMessage> kept(store->messages().begin(), store->messages().end());
  for (const ConsoleMessage& message : kept) RelayMessage(message);
  return ResponseStatus::Success();
}

ResponseStatus ConsoleRelayAgent::Disable() {
  if (!enabled_) return ResponseStatus::Success();
  // The watch ends along with the switch, so enabling again later starts without thresholds. The
  // result of ending it is ignored: a missing monitor must not make disabling fail.
  MarkDisabled(kEnabledKey);
  (void)EndViolationWatch();
  enabled_ = false;
  return ResponseStatus::Success();
}

ResponseStatus ConsoleRelayAgent::ClearMessages() {
  ConsoleMessageBacklog* store = store_ ? store_() : nullptr;
  if (store != nullptr) store->Clear();
  return ResponseStatus::Success();
}

ResponseStatus ConsoleRelayAgent::BeginViolationWatch(
    std::unique_ptr<std::vector<std::unique_ptr<ViolationThreshold>>> thresholds) {
  if (!enabled_) return ResponseStatus::ServerError(kNotEnabledMessage);
  // A missing list is treated as an empty one, which replaces the earlier watch with no
  // subscriptions.
  if (thresholds == nullptr) {
    thresholds = std::make_unique<std::vector<std::unique_ptr<ViolationThreshold>>>();
  }
  // Note: a negative or NaN threshold is below every duration, so a timed kind would report
  // every task; only discouraged interfaces, whose reports take no time, may ask for one.
  for (const auto& entry : *thresholds) {
    // An unknown name is not the untimed kind, so a negative threshold under it is refused too,
    // although the name would subscribe nothing. For -1, "longTask" is refused and
    // "discouragedInterface" accepted.
    bool untimed = ViolationKindFromName(entry->name) == kViolationDiscouragedApi;
    if (!std::isfinite(entry->threshold) || (entry->threshold < 0 && !untimed)) {
      // The whole list is checked before the state or the monitor is touched, so one bad entry
      // rejects all of it and leaves the earlier watch running.
      return ResponseStatus::ServerError(kBadThresholdMessage);
    }
  }
  // Stored as given, in milliseconds and with unknown names included, and before the monitor
  // check, so the list is kept even when the answer is the missing-monitor error.
  SetAgentStateValue(kThresholdsKey, ViolationThreshold::ToArray(*thresholds));
  if (monitor_ == nullptr) return ResponseStatus::ServerError(kNoMonitorMessage);
  // A new list replaces the old one: without this, kinds absent from the new list would stay
  // subscribed.
  monitor_->UnsubscribeAll(client_.Get());
  for (const auto& entry : *thresholds) {
    int32_t kind = ViolationKindFromName(entry->name);
    if (kind == kViolationKindCount) continue;
    // Milliseconds become seconds here: 50 subscribes at 0.05.
    monitor_->Subscribe(kind, entry->threshold / 1000, client_.Get());
  }
  return ResponseStatus::Success();
}

ResponseStatus ConsoleRelayAgent::EndViolationWatch() {
  // The kept list goes before the monitor check, so it is forgotten even when the answer is an
  // error, and a later Restore finds nothing to resume.
  if (state() != nullptr) (void)state()->Remove(kThresholdsKey);
  if (monitor_ == nullptr) return ResponseStatus::ServerError(kNoMonitorMessage);
  monitor_->UnsubscribeAll(client_.Get());
  return ResponseStatus::Success();
}

ResponseStatus ConsoleRelayAgent::Clear() { return ClearMessages(); }

ResponseStatus ConsoleRelayAgent::StartViolationReports(
    std::unique_ptr<std::vector<std::unique_ptr<ViolationThreshold>>> config) {
  return BeginViolationWatch(std::move(config));
}

ResponseStatus ConsoleRelayAgent::StopViolationReports() { return EndViolationWatch(); }

void ConsoleRelayAgent::Restore() {
  if (state() == nullptr || !GetAgentStateBoolean(kEnabledKey)) return;
  (void)Enable();
  // Read after Enable and parsed into a list of its own. BeginViolationWatch writes this key
  // again, so the pointer must not be used after that call.
  const ProtocolValue* stored = state()->Get(kThresholdsKey);
  if (stored == nullptr) return;
  // A stored list that does not read back cleanly starts nothing.
  ProtocolErrorCollector errors;
  auto config = ViolationThreshold::ParseArray(stored, &errors);
  if (config == nullptr) return;
  (void)BeginViolationWatch(std::move(config));
}

void ConsoleRelayAgent::RelayMessage(const ConsoleMessage& message) {
  // Does nothing before the domain is wired or without a channel; the message is not queued for
  // later.
  if (notifier_ == nullptr || channel() == nullptr) return;
  auto entry = std::make_unique<ConsoleEntryRecord>();
  entry->source = MakeProtocolText(MessageSourceName(message.source));
  entry->level = MakeProtocolText(LevelName(message.level));
  entry->text = MakeProtocolTextFromUtf8(message.text);
  entry->timestamp = message.timestamp;
  if (!message.url.empty()) entry->url = MakeProtocolTextFromUtf8(message.url);
  if (message.line >= 0) entry->line = message.line;
  // The entry embeds its stack as JSON: the console keeps the stack as one text, sent as a
  // JSON string.
  if (!message.stack.empty()) {
    entry->stack = MakeProtocolString(MakeProtocolTextFromUtf8(message.stack))->ToJsonText();
  }
  // The request identifier goes out only for network messages, and 0 stands for none. The worker
  // id below is tied to its source in the same way.
  if (message.source == kConsoleSourceNetwork && message.request_identifier != 0) {
    entry->network_request_id = MakeProtocolIdentifier(message.request_identifier);
  }
  if (message.source == kConsoleSourceWorker && !message.worker_id.empty()) {
    entry->worker_id = MakeProtocolTextFromUtf8(message.worker_id);
  }
  notifier_->EntryAdded(std::move(entry));
  channel()->FlushNotifications();
}

void ConsoleRelayAgent::ReportDurationViolation(double duration) {
  // The monitor passes only a duration, so the position is captured at the moment of the report.
  std::unique_ptr<ScriptSourceLocation> location = CaptureSourceLocation(nullptr);
  RelayMessage(ViolationMessage("Layout during a task took " + Milliseconds(duration) + "ms",
                                location.get()));
}

void ConsoleRelayAgent::ReportLongTask(double duration) {
  // Sent without a location, so the entry has neither url nor line.
  RelayMessage(ViolationMessage("A task took " + Milliseconds(duration) + "ms", nullptr));
}

void ConsoleRelayAgent::ReportViolation(int32_t kind, const std::string& text, double duration,
                                        const ScriptSourceLocation* location) {
  // The stack stays behind: the message says where, not how it got there.
  RelayMessage(ViolationMessage(text, location));
}

}  // namespace engine
