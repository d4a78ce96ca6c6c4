#include "engine/html/console/violation_monitor.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/startup/instrumentation_sink.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/open_hash_table.h"

namespace engine {

// The clients of one kind and their thresholds. The table holds its clients weakly: weak
// processing turns the entry of a collected client into a deleted bucket.
class ClientThresholds final {
 public:
  using Table = GcOpenHashTable<PointerKeyTraits<ViolationClient>, double>;

  Table& clients() { return clients_; }
  const Table& clients() const { return clients_; }

  void Trace(GcTracer* tracer) const { TraceWeakTable(clients_, tracer); }

 private:
  Table clients_;
};

namespace {

ViolationMonitorLookup g_monitor_lookup = nullptr;

using ClientList = std::vector<std::pair<ViolationClient*, double>>;

// The clients of a table whose threshold is below `duration`, taken out before any of them is
// told (a client may subscribe or unsubscribe while it is told, which moves the buckets).
ClientList ClientsBelow(const ClientThresholds* thresholds, double duration) {
  ClientList clients;
  if (thresholds == nullptr) return clients;
  thresholds->clients().ForEach([&](const ClientThresholds::Table::Bucket& bucket) {
    if (bucket.value < duration) clients.emplace_back(bucket.key, bucket.value);
  });
  return clients;
}

// Whether `client` is still subscribed in `thresholds` below `duration` (it may have left, or been
// collected, while an earlier client was told).
bool StillBelow(const ClientThresholds* thresholds, ViolationClient* client, double duration) {
  const ClientThresholds::Table::Bucket* bucket = thresholds->clients().Find(client);
  return bucket != nullptr && bucket->value < duration;
}

}  // namespace

ViolationMonitor::ViolationMonitor(InProcessFrame* local_root) : local_root_(local_root) {
  base::AddTaskTimeObserver(this);
  if (InstrumentationSink* sink = MainThreadInstrumentationSink()) sink->AddMonitor(this);
}

ViolationMonitor::~ViolationMonitor() {
  // Only the lists outside the collected heap are touched: the rest may be gone already.
  if (!shut_down_) LeaveObservers();
}

void ViolationMonitor::Trace(GcTracer* tracer) const {
  // Of the contexts only documents are collected objects.
  if (task_context_ != nullptr && task_context_->IsDocument()) {
    tracer->TraceMember(static_cast<const Document*>(task_context_));
  }
  for (const ClientThresholds* thresholds : subscriptions_) tracer->TraceMember(thresholds);
}

void ViolationMonitor::Subscribe(int32_t kind, double threshold, ViolationClient* client) {
  if (shut_down_ || kind < 0 || kind >= kViolationKindCount || client == nullptr) return;
  ClientThresholds*& thresholds = subscriptions_[kind];
  if (thresholds == nullptr) {
    thresholds = MakeGarbageCollected<ClientThresholds>();
    HeapWriteBarrier(this, thresholds);
  }
  auto [bucket, is_new] = thresholds->clients().Add(client, threshold);
  if (!is_new) bucket->value = threshold;
  UpdateInstrumentation();
}

void ViolationMonitor::UnsubscribeAll(ViolationClient* client) {
  // Kinds left without clients keep their (empty) tables.
  for (ClientThresholds* thresholds : subscriptions_) {
    if (thresholds != nullptr) (void)thresholds->clients().RemoveKey(client);
  }
  UpdateInstrumentation();
}

void ViolationMonitor::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  subscriptions_.fill(nullptr);
  UpdateInstrumentation();
  LeaveObservers();
  local_root_ = nullptr;
  task_context_ = nullptr;
}

void ViolationMonitor::LeaveObservers() {
  base::RemoveTaskTimeObserver(this);
  if (InstrumentationSink* sink = MainThreadInstrumentationSink()) sink->RemoveMonitor(this);
}

void ViolationMonitor::UpdateInstrumentation() {
  thresholds_.fill(0);
  for (int32_t kind = 0; kind < kViolationKindCount; ++kind) {
    if (subscriptions_[kind] == nullptr) continue;
    double& lowest = thresholds_[kind];
    subscriptions_[kind]->clients().ForEach([&](const ClientThresholds::Table::Bucket& bucket) {
      // A threshold of 0 never lowers a value and never enables a kind. Note: a negative one
      // does, and is below every duration: reports of no duration (discouraged interfaces) reach
      // only such subscribers.
      if (bucket.value == 0) return;
      if (lowest == 0 || lowest > bucket.value) lowest = bucket.value;
    });
  }
  enabled_ = false;
  for (double threshold : thresholds_) enabled_ = enabled_ || threshold != 0;
}

void ViolationMonitor::InnerReportViolation(ExecutionContext* context, int32_t kind,
                                            const std::string& text, double duration,
                                            std::unique_ptr<ScriptSourceLocation> location) {
  if (kind < 0 || kind >= kViolationKindCount) return;
  ClientThresholds* thresholds = subscriptions_[kind];
  for (const auto& [client, threshold] : ClientsBelow(thresholds, duration)) {
    // An earlier client may have shut the monitor down, or let this one go.
    if (subscriptions_[kind] != thresholds || !StillBelow(thresholds, client, duration)) continue;
    // Optimization: the location (a stack capture) is taken only for a report that goes out.
    if (location == nullptr) location = CaptureSourceLocation(context);
    client->ReportGenericViolation(kind, text, duration, location.get());
  }
}

void ViolationMonitor::WillProcessTask(double start) {
  task_context_ = nullptr;
  multiple_contexts_ = false;
  if (!enabled_) return;
  script_depth_ = 0;
  layout_time_ = 0;
  user_callback_name_ = nullptr;
}

void ViolationMonitor::DidProcessTask(double start, double end) {
  if (!enabled_) return;
  double long_layout = thresholds_[kViolationLongLayout];
  if (long_layout != 0 && layout_time_ > long_layout) {
    ClientThresholds* thresholds = subscriptions_[kViolationLongLayout];
    for (const auto& [client, threshold] : ClientsBelow(thresholds, layout_time_)) {
      if (subscriptions_[kViolationLongLayout] != thresholds ||
          !StillBelow(thresholds, client, layout_time_)) {
        continue;
      }
      client->ReportLongLayout(layout_time_);
    }
  }
  double long_task = thresholds_[kViolationLongTask];
  double duration = end - start;
  if (long_task != 0 && duration > long_task) {
    ClientThresholds* thresholds = subscriptions_[kViolationLongTask];
    for (const auto& [client, threshold] : ClientsBelow(thresholds, duration)) {
      if (subscriptions_[kViolationLongTask] != thresholds ||
          !StillBelow(thresholds, client, duration)) {
        continue;
      }
      client->ReportLongTask(start, end, multiple_contexts_ ? nullptr : task_context_,
                             multiple_contexts_);
    }
  }
}

void ViolationMonitor::SetTaskContext(ExecutionContext* context) {
  if (task_context_ != nullptr && task_context_ != context) multiple_contexts_ = true;
  task_context_ = context;
  if (context != nullptr && context->IsDocument()) {
    HeapWriteBarrier(this, static_cast<Document*>(context));
  }
}

void ViolationMonitor::EnterUserCallback(const char* name, bool recurring) {
  // Only the outermost callback counts.
  if (user_callback_name_ != nullptr) return;
  user_callback_name_ = name != nullptr ? name : "";
  user_callback_recurring_ = recurring;
}

void ViolationMonitor::DidCallFunction(ExecutionContext* context, double duration,
                                       std::unique_ptr<ScriptSourceLocation> location) {
  --script_depth_;
  if (!enabled_ || user_callback_name_ == nullptr) return;
  int32_t kind = user_callback_recurring_ ? kViolationRecurringHandler : kViolationHandler;
  double threshold = thresholds_[kind];
  // A call lasting exactly the threshold goes on (and reaches only clients below it).
  if (threshold == 0 || threshold > duration) return;
  std::string text = "'" + std::string(user_callback_name_) + "' handler took " +
                     std::to_string(std::llround(duration * 1000)) + "ms";
  InnerReportViolation(context, kind, text, duration, std::move(location));
}

void SetViolationMonitorLookup(ViolationMonitorLookup lookup) { g_monitor_lookup = lookup; }

ViolationMonitor* ViolationMonitorOf(const ExecutionContext* context) {
  if (context == nullptr || !context->IsDocument() || g_monitor_lookup == nullptr) return nullptr;
  InProcessFrame* frame = static_cast<const Document*>(context)->frame();
  return frame != nullptr ? g_monitor_lookup(frame) : nullptr;
}

void ReportPerformanceViolation(ExecutionContext* context, int32_t kind, const std::string& text,
                                double duration, std::unique_ptr<ScriptSourceLocation> location) {
  ViolationMonitor* monitor = ViolationMonitorOf(context);
  if (monitor == nullptr || !monitor->enabled()) return;
  monitor->InnerReportViolation(context, kind, text, duration, std::move(location));
}

}  // namespace engine
