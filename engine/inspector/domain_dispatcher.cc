/*
 * Maps protocol method names to handlers and turns each handler's outcome into at most one reply
 * on the channel. Dispatch looks the method up and hands the handler the message with a fresh
 * error collector; the handler then answers through FinishSynchronousCommand, or later through a
 * PendingCommandCallback. Both reach the dispatcher through a DispatcherWeakCell, which the
 * dispatcher clears when it is destroyed, so a command may outlive it.
 */
#include "engine/inspector/domain_dispatcher.h"

#include "base/check/check.h"

namespace engine {

std::unique_ptr<DispatcherWeakCell> DispatcherWeakCell::Create(DomainDispatcher* dispatcher) {
  std::unique_ptr<DispatcherWeakCell> cell(new DispatcherWeakCell(dispatcher));
  if (dispatcher != nullptr) dispatcher->live_cells_.Add(cell.get());
  return cell;
}

// A second call, or one after the dispatcher has died, finds a null pointer and leaves the table
// alone.
void DispatcherWeakCell::Release() {
  if (dispatcher_ == nullptr) return;
  dispatcher_->live_cells_.RemoveKey(this);
  dispatcher_ = nullptr;
}

DomainDispatcher::DomainDispatcher(ProtocolMessageChannel* channel, void* backend,
                                   bool fall_through_unknown)
    : channel_(channel), backend_(backend), fall_through_unknown_(fall_through_unknown) {}

DomainDispatcher::~DomainDispatcher() {
  // Cells can outlive the dispatcher; without this, their Release would reach into a destroyed
  // table.
  live_cells_.ForEach(
      [](auto& bucket) { static_cast<DispatcherWeakCell*>(bucket.key)->dispatcher_ = nullptr; });
  live_cells_.Clear();
}

void DomainDispatcher::RegisterHandler(const char* method, CommandHandler handler) {
  RefString name = MakeProtocolText(method);
  auto [bucket, added] = handlers_.Add(name.record(), handler);
  // Add keeps an entry that is already there, so the overwrite lets the last registration win.
  if (!added) bucket->value = handler;
}

void DomainDispatcher::RegisterRedirect(const char* from, const char* to) {
  RefString name = MakeProtocolText(from);
  RefString target = MakeProtocolText(to);
  auto [bucket, added] = redirects_.Add(name.record(), target);
  if (!added) bucket->value = target;
}

int32_t DomainDispatcher::BeginPendingCallback() {
  // Cleared for each new callback, so a fall-through left by an earlier command isn't taken for
  // this one's.
  callback_fell_through_ = false;
  return ++pending_callback_count_;
}

DispatchOutcome DomainDispatcher::Dispatch(int32_t call_id, const RefString& method,
                                           std::unique_ptr<ProtocolObject> message) {
  auto* bucket = method.IsNull() ? nullptr : handlers_.Find(method.record());
  if (bucket == nullptr) {
    // No reply is sent here, which leaves the call id unanswered for whoever handles the
    // fall-through.
    if (fall_through_unknown_) return DispatchOutcome::kFallThrough;
    SendProtocolError(channel_, call_id, kMethodNotFoundCode, MethodNotFoundMessage(method),
                      nullptr);
    return DispatchOutcome::kError;
  }
  ProtocolErrorCollector errors;
  return bucket->value(this, call_id, std::move(message), &errors);
}

void PendingCommandCallback::SendResult(const ResponseStatus& status,
                                        std::unique_ptr<ProtocolObject> result) {
  if (!IsActive()) return;
  DomainDispatcher* dispatcher = cell_->get();
  // The cell goes first: a reply that destroys the dispatcher leaves nothing to release.
  cell_.reset();
  SendProtocolResponse(dispatcher->channel(), call_id_, status, std::move(result));
}

void PendingCommandCallback::FallThrough() {
  if (!IsActive()) return;
  // The flag must be set before the reset, which gives up the only path to the dispatcher.
  cell_->get()->set_callback_fell_through();
  cell_.reset();
}

const ProtocolObject* CommandParameters(const ProtocolObject& message) {
  // Null stands both for absent params and for params that are not an object.
  ProtocolValue* params = message.Get("params");
  return params == nullptr ? nullptr : params->AsObject();
}

bool AnswerParameterErrors(DomainDispatcher* dispatcher, int32_t call_id,
                           const ProtocolErrorCollector& errors) {
  if (!errors.HasErrors()) return false;
  SendProtocolError(dispatcher->channel(), call_id, kInvalidParamsCode,
                    MakeProtocolText(kInvalidParamsMessage), &errors);
  return true;
}

DispatchOutcome FinishSynchronousCommand(const DispatcherWeakCell& guard, int32_t call_id,
                                         const ResponseStatus& status,
                                         std::unique_ptr<ProtocolObject> result) {
  if (status.status == ResponseStatus::kFallThrough) return DispatchOutcome::kFallThrough;
  // The command may have destroyed the dispatcher; then no reply goes out, but the outcome still
  // follows the status.
  if (guard.get() != nullptr) {
    SendProtocolResponse(guard.get()->channel(), call_id, status, std::move(result));
  }
  return status.status == ResponseStatus::kSuccess ? DispatchOutcome::kSuccess
                                                   : DispatchOutcome::kError;
}

}  // namespace engine
