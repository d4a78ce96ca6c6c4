/*
 * Moves messages between two linked ports and dispatches them as events from tasks on the current
 * loop. PostMessage fills the partner's queue, and both it and Start go through ScheduleDelivery,
 * which keeps at most one delivery task pending per port. That task empties the queue as one
 * batch. Closing is final: posting, starting and delivery all check closed_, which is never reset.
 */
#include "engine/dom/message_port.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "engine/dom/events/message_event.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

const RefString& MessagePortEventType() {
  static const RefString* type = [] {
    auto* text = new RefString();
    MakeRefString(text, "message");
    return text;
  }();
  return *type;
}

MessagePort* MessagePort::Create(ExecutionContext* context) {
  return MakeGarbageCollected<MessagePort>(context);
}

void MessagePort::Trace(GcTracer* tracer) const {
  tracer->TraceMember(entangled_);
  EventTargetWithStore::Trace(tracer);
}

void MessagePort::Entangle(MessagePort* a, MessagePort* b) {
  // Old links are cut before new ones are set, so no former partner still points at a or b. If a
  // was linked to c, later posts on c are dropped.
  for (MessagePort* port : {a, b}) {
    if (port->entangled_ != nullptr) port->entangled_->entangled_ = nullptr;
  }
  a->entangled_ = b;
  b->entangled_ = a;
}

void MessagePort::PostMessage(PlainCountedPtr<ClonedValueData> data) {
  MessagePort* target = entangled_;
  if (closed_ || target == nullptr || !data) return;
  target->queue_.push_back(std::move(data));
  target->ScheduleDelivery();
}

void MessagePort::Start() {
  if (closed_ || started_) return;
  started_ = true;
  ScheduleDelivery();
}

void MessagePort::Close() {
  closed_ = true;
  // Messages already handed to the partner stay in its queue and can still be delivered.
  queue_.clear();
  if (entangled_ != nullptr) entangled_->entangled_ = nullptr;
  entangled_ = nullptr;
}

void MessagePort::ScheduleDelivery() {
  if (!started_ || closed_ || delivery_scheduled_ || queue_.empty()) return;
  base::TaskLoop* loop = base::GetCurrentTaskLoop();
  if (loop == nullptr) return;
  delivery_scheduled_ = true;
  // The task keeps the port alive until it has run.
  auto root = std::make_shared<GcRootHandle<MessagePort>>(this);
  (void)loop->task_runner()->PostTask(KILN_FROM_HERE,
                                      base::BindOnce(
                                          [](std::shared_ptr<GcRootHandle<MessagePort>> port) {
                                            MessagePort* self = port->Get();
                                            // Cleared before dispatch, so a message queued by a
                                            // listener can schedule the next task.
                                            self->delivery_scheduled_ = false;
                                            self->DeliverQueuedMessages();
                                          },
                                          std::move(root)));
}

void MessagePort::DeliverQueuedMessages() {
  if (!started_ || closed_) return;
  // Messages posted by the listeners wait for the next delivery task.
  std::deque<PlainCountedPtr<ClonedValueData>> batch;
  batch.swap(queue_);
  for (PlainCountedPtr<ClonedValueData>& data : batch) {
    // A listener may close the port mid-batch; the remaining messages are then dropped.
    if (closed_) return;
    (void)DispatchTrustedEvent(MessageEvent::Create(std::move(data), std::string()));
  }
}

}  // namespace engine
