// DomainDispatcher: the common part of every domain's command dispatcher, which maps full method
// names ("NodeTree.getRootNode") to handlers that read the parameters, call the domain's backend
// and answer; and the weak cells and pending callbacks through which a reply that comes after
// the dispatcher went is dropped instead of touching freed memory.
//
//   class NodeTreeDispatcher : public DomainDispatcher { ... registers its handlers ... };
//   router.InstallDispatcher("NodeTree", std::make_unique<NodeTreeDispatcher>(channel, backend));
//
// A dispatcher is owned by its connection's ProtocolRouter. A DispatcherWeakCell names a
// dispatcher until the dispatcher is destroyed, which writes null into every live cell. Main
// thread only.

#ifndef ENGINE_INSPECTOR_DOMAIN_DISPATCHER_H_
#define ENGINE_INSPECTOR_DOMAIN_DISPATCHER_H_

#include <stdint.h>

#include <memory>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_value.h"

namespace engine {

class DomainDispatcher;

// Runs one command: takes the dispatcher, the call id, the whole command message (released on
// every path) and the command's error collector.
using CommandHandler = DispatchOutcome (*)(DomainDispatcher* dispatcher, int32_t call_id,
                                           std::unique_ptr<ProtocolObject> message,
                                           ProtocolErrorCollector* errors);

// One word naming a dispatcher while it lives. Destroying the cell releases it from its
// dispatcher's set.
class DispatcherWeakCell {
 public:
  static std::unique_ptr<DispatcherWeakCell> Create(DomainDispatcher* dispatcher);
  DispatcherWeakCell(const DispatcherWeakCell&) = delete;
  DispatcherWeakCell& operator=(const DispatcherWeakCell&) = delete;
  ~DispatcherWeakCell() { Release(); }

  // The dispatcher, or null once it was destroyed.
  DomainDispatcher* get() const { return dispatcher_; }
  // Leaves the dispatcher's set (when it still lives); the cell then names nothing.
  void Release();

 private:
  friend class DomainDispatcher;
  explicit DispatcherWeakCell(DomainDispatcher* dispatcher) : dispatcher_(dispatcher) {}
  DomainDispatcher* dispatcher_;
};

class DomainDispatcher {
 public:
  DomainDispatcher(ProtocolMessageChannel* channel, void* backend, bool fall_through_unknown);
  DomainDispatcher(const DomainDispatcher&) = delete;
  DomainDispatcher& operator=(const DomainDispatcher&) = delete;
  // Nulls every live weak cell: replies still owed are then dropped.
  virtual ~DomainDispatcher();

  // Runs the handler of `method`; an unknown method is answered -32601 (or falls through,
  // unanswered, when the dispatcher lets unknown methods through).
  virtual DispatchOutcome Dispatch(int32_t call_id, const RefString& method,
                                   std::unique_ptr<ProtocolObject> message);

  ProtocolMessageChannel* channel() const { return channel_; }
  void* backend() const { return backend_; }
  const StringPairTable& redirects() const { return redirects_; }
  int32_t pending_callback_count() const { return pending_callback_count_; }
  bool callback_fell_through() const { return callback_fell_through_; }

  // Raises the pending count and clears the fall-through flag; returns the callback's number.
  int32_t BeginPendingCallback();
  void set_callback_fell_through() { callback_fell_through_ = true; }

 protected:
  // Registration, in the domain's command order; a later entry for a name replaces the earlier.
  void RegisterHandler(const char* method, CommandHandler handler);
  void RegisterRedirect(const char* from, const char* to);

 private:
  friend class DispatcherWeakCell;

  ProtocolMessageChannel* channel_;
  PointerHashSet live_cells_;
  int32_t pending_callback_count_ = 0;
  bool callback_fell_through_ = false;
  OpenHashTable<RefStringKeyTraits, CommandHandler> handlers_;
  StringPairTable redirects_;
  void* backend_;
  bool fall_through_unknown_;
};

// The shared part of every asynchronous command's reply callback: answers at most once, and not
// at all once the dispatcher is gone.
class PendingCommandCallback {
 public:
  PendingCommandCallback(DomainDispatcher* dispatcher, int32_t call_id, int32_t sequence)
      : cell_(DispatcherWeakCell::Create(dispatcher)), call_id_(call_id), sequence_(sequence) {}
  virtual ~PendingCommandCallback() = default;

  int32_t call_id() const { return call_id_; }
  int32_t sequence() const { return sequence_; }
  // True until the callback replied, fell through, or its dispatcher went.
  bool IsActive() const { return cell_ != nullptr && cell_->get() != nullptr; }

  void SendResult(const ResponseStatus& status, std::unique_ptr<ProtocolObject> result);
  void SendFailure(const ResponseStatus& status) { SendResult(status, nullptr); }
  void FallThrough();

 private:
  std::unique_ptr<DispatcherWeakCell> cell_;
  int32_t call_id_;
  int32_t sequence_;
};

// The parameters member of a command: null when it is missing or not an object (every required
// parameter then reads as missing).
const ProtocolObject* CommandParameters(const ProtocolObject& message);

// Answers -32602 with the collected errors when there are any; true when it did.
bool AnswerParameterErrors(DomainDispatcher* dispatcher, int32_t call_id,
                           const ProtocolErrorCollector& errors);

// The end of a synchronous handler: given the backend's status and the result members it built,
// answers through the dispatcher when `guard` still names it. Returns the status as an outcome.
DispatchOutcome FinishSynchronousCommand(const DispatcherWeakCell& guard, int32_t call_id,
                                         const ResponseStatus& status,
                                         std::unique_ptr<ProtocolObject> result);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_DOMAIN_DISPATCHER_H_
