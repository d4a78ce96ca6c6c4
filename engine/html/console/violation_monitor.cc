#include "engine/html/console/violation_monitor.h"

#include <cmath>

namespace engine {

void ViolationMonitor::Subscribe(int32_t kind, double threshold, ViolationClient* client) {
  if (shut_down_ || kind < 0 || kind >= kViolationKindCount || client == nullptr) return;
  subscriptions_[kind][client] = threshold;
  UpdateInstrumentation();
}

void ViolationMonitor::UnsubscribeAll(ViolationClient* client) {
  // Kinds left without clients keep their (empty) tables.
  for (auto& [kind, clients] : subscriptions_) clients.erase(client);
  UpdateInstrumentation();
}

void ViolationMonitor::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  subscriptions_.clear();
  UpdateInstrumentation();
  task_context_ = nullptr;
}

void ViolationMonitor::UpdateInstrumentation() {
  thresholds_.fill(0);
  for (const auto& [kind, clients] : subscriptions_) {
    for (const auto& [client, threshold] : clients) {
      // A threshold of 0 never lowers a value and never enables a kind.
      if (threshold <= 0) continue;
      if (thresholds_[kind] == 0 || thresholds_[kind] > threshold) thresholds_[kind] = threshold;
    }
  }
  enabled_ = false;
  for (double threshold : thresholds_) enabled_ = enabled_ || threshold != 0;
}

void ViolationMonitor::InnerReportViolation(ExecutionContext* context, int32_t kind,
                                       const std::string& text, double duration,
                                       const ScriptSourceLocation* location) {
  auto found = subscriptions_.find(kind);
  if (found == subscriptions_.end()) return;
  // A copy: a client may unsubscribe while it is told.
  std::map<ViolationClient*, double> clients = found->second;
  for (const auto& [client, threshold] : clients) {
    if (threshold < duration) client->ReportGenericViolation(kind, text, duration, location);
  }
}

void ViolationMonitor::WillProcessTask(double start) {
  task_context_ = nullptr;
  multiple_contexts_ = false;
  if (!enabled_) return;
  script_depth_ = 0;
  layout_time_ = 0;
  in_user_callback_ = false;
}

void ViolationMonitor::DidProcessTask(double start, double end) {
  if (!enabled_) return;
  auto clients_of = [this](int32_t kind) {
    auto found = subscriptions_.find(kind);
    return found != subscriptions_.end() ? found->second : std::map<ViolationClient*, double>();
  };
  double long_layout = thresholds_[kViolationLongLayout];
  if (long_layout != 0 && layout_time_ > long_layout) {
    for (const auto& [client, threshold] : clients_of(kViolationLongLayout)) {
      if (threshold < layout_time_) client->ReportLongLayout(layout_time_);
    }
  }
  double long_task = thresholds_[kViolationLongTask];
  double duration = end - start;
  if (long_task != 0 && duration > long_task) {
    for (const auto& [client, threshold] : clients_of(kViolationLongTask)) {
      if (threshold < duration) {
        client->ReportLongTask(start, end, multiple_contexts_ ? nullptr : task_context_,
                               multiple_contexts_);
      }
    }
  }
}

void ViolationMonitor::SetTaskContext(ExecutionContext* context) {
  if (task_context_ != nullptr && task_context_ != context) multiple_contexts_ = true;
  task_context_ = context;
}

void ViolationMonitor::EnterUserCallback(const char* name, bool recurring) {
  // Only the outermost callback counts.
  if (in_user_callback_) return;
  in_user_callback_ = true;
  user_callback_name_ = name != nullptr ? name : "";
  user_callback_recurring_ = recurring;
}

void ViolationMonitor::DidCallFunction(ExecutionContext* context, double duration,
                                       const ScriptSourceLocation* location) {
  --script_depth_;
  if (!enabled_ || !in_user_callback_) return;
  int32_t kind = user_callback_recurring_ ? kViolationRecurringHandler : kViolationHandler;
  double threshold = thresholds_[kind];
  // A call lasting exactly the threshold goes on (and reaches only clients below it).
  if (threshold == 0 || threshold > duration) return;
  std::string text = "'" + user_callback_name_ + "' handler took " +
                     std::to_string(std::llround(duration * 1000)) + "ms";
  InnerReportViolation(context, kind, text, duration, location);
}

void ReportPerformanceViolation(ViolationMonitor* monitor, ExecutionContext* context,
                                int32_t kind, const std::string& text, double duration,
                                const ScriptSourceLocation* location) {
  if (monitor == nullptr || !monitor->enabled()) return;
  monitor->InnerReportViolation(context, kind, text, duration, location);
}

}  // namespace engine
