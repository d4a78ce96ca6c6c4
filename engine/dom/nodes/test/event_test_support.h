// Test support of event registration and dispatch: a native listener that logs what it hears and
// may act, and a target outside the node tree that belongs to a document.
//
//   auto* a = MakeGarbageCollected<LoggingListener>("a", &log);
//   a->on_event = [&](Event* event) { event->StopPropagation(); };
//   target->AddListenerWithOptions(Type("x"), a, /*capture=*/false);
//
// Main thread only.

#ifndef ENGINE_DOM_NODES_TEST_EVENT_TEST_SUPPORT_H_
#define ENGINE_DOM_NODES_TEST_EVENT_TEST_SUPPORT_H_

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"

namespace engine {

class Document;

// Logs "NAME" with the phase and current target: "NAME phase P at LABEL", LABEL being the current
// target's node label (or "window"/"target" for the targets below), then runs `on_event`.
class LoggingListener final : public EventListener {
 public:
  LoggingListener(std::string name, std::vector<std::string>* log)
      : EventListener(kNativeListener), name_(std::move(name)), log_(log) {}
  void HandleEvent(ExecutionContext* context, Event* event) override;
  std::function<void(Event*)> on_event;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// A target outside the tree whose execution context is a document; with `is_window` it stands in
// for a document's window. The document is only declared here: what needs its class (the context
// it is, its trace) is defined with the dom test support the .cc file uses.
class TestEventTarget final : public EventTargetWithStore {
 public:
  TestEventTarget(Document* document, bool is_window) : document_(document), window_(is_window) {}
  ExecutionContext* GetExecutionContext() const override;
  bool IsWindow() const override { return window_; }
  void Trace(GcTracer* tracer) const override;

 private:
  Document* document_;
  bool window_;
};

// The label LoggingListener gives a target.
std::string TargetLabel(const EventTarget* target);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_TEST_EVENT_TEST_SUPPORT_H_
