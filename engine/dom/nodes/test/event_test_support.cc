/*
 * Turns each event a listener hears into a log line, and ties the out-of-tree target to its
 * document for context and tracing.
 */
#include "engine/dom/nodes/test/event_test_support.h"

#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {

std::string TargetLabel(const EventTarget* target) {
  if (target == nullptr) return "null";
  if (const Node* node = target->ToNode()) return NodeLabel(node);
  return target->IsWindow() ? "window" : "target";
}

void LoggingListener::HandleEvent(ExecutionContext*, Event* event) {
  log_->push_back(name_ + " phase " + std::to_string(event->event_phase()) + " at " +
                  TargetLabel(event->CurrentTarget()));
  // The entry is already logged, so whatever the callback logs follows it.
  if (on_event) on_event(event);
}

ExecutionContext* TestEventTarget::GetExecutionContext() const { return document_; }

void TestEventTarget::Trace(GcTracer* tracer) const {
  // The field is a raw pointer, so this call is what reports it to the collector.
  tracer->TraceMember(document_);
  EventTargetWithStore::Trace(tracer);
}

}  // namespace engine
