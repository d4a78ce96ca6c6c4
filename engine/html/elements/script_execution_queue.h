// ScriptExecutionQueue: a document's scripts that run as soon as possible (asynchronous ones, in
// whatever order they load) and in order as soon as possible (scripts that script inserted with
// `async` turned off), each run in a task of its own, asynchronous ones first, kept in
// PointerRings.
//
//   engine::ScriptExecutionQueue& queue = engine::ScriptExecutionQueue::ForDocument(document);
//   queue.AddPendingScript(pending, engine::kAsyncScriptKind);   // holds back the load event
//   ...  // the fetch ended
//   queue.MarkReady(pending, engine::kAsyncScriptKind);          // runs in a posted task
//
// Every queued script holds back the document's load event until it ran, failed or moved to
// another document's queue, and the queue keeps its record (on the collected heap) as long. A
// document has its queue while scripts are in it; an idle queue is dropped, and a task posted for a
// dropped queue does nothing. A notification about a script the queue does not hold where it should
// is a broken invariant (a trap). Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_SCRIPT_EXECUTION_QUEUE_H_
#define ENGINE_HTML_ELEMENTS_SCRIPT_EXECUTION_QUEUE_H_

#include <stdint.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/heap/gc_root_handle.h"
#include "engine/heap/pointer_ring.h"

namespace engine {

class Document;
class PendingClassicScript;

// The script kinds the loading code passes: 1 runs as soon as possible, 2 in order; other
// kinds only hold back the load event.
inline constexpr int32_t kAsyncScriptKind = 1;
inline constexpr int32_t kInOrderScriptKind = 2;

class ScriptExecutionQueue {
 public:
  // The queue of `document`, made when it has none.
  static ScriptExecutionQueue& ForDocument(Document& document);
  // The queue of `document` if it has one.
  static ScriptExecutionQueue* ExistingForDocument(const Document& document);

  explicit ScriptExecutionQueue(Document* document);
  ScriptExecutionQueue(const ScriptExecutionQueue&) = delete;
  ScriptExecutionQueue& operator=(const ScriptExecutionQueue&) = delete;

  Document* document() const { return document_.Get(); }
  bool suspended() const { return suspended_; }
  int32_t waiting_in_order_count() const { return waiting_in_order_count_; }

  // Queues `script` of `kind` and raises the load-event delay count.
  void AddPendingScript(PendingClassicScript* script, int32_t kind);
  // `script` loaded: an asynchronous one runs in the next task; in-order ones move to the ready
  // ring from the front of the waiting ones while the front one is ready.
  void MarkReady(PendingClassicScript* script, int32_t kind);
  // `script` failed to load: it leaves the queue (the loading code reported the failure) and
  // releases its hold on the load event.
  void MarkFailed(PendingClassicScript* script, int32_t kind);
  // Whether `script` is queued and not ready yet.
  bool IsWaiting(PendingClassicScript* script) const;
  // Moves a script that is not ready yet to `to`'s queue; nothing when this queue lacks it.
  void TransferWaitingScript(ScriptExecutionQueue& to, PendingClassicScript* script);
  // While suspended, tasks run nothing; Resume posts one task per ready script.
  void Suspend() { suspended_ = true; }
  void Resume();

 private:
  bool EraseWaitingOrderedScript(PendingClassicScript* script);
  void PromoteReadyOrderedScripts();
  void PostRunTask();
  void RunNextScript();
  bool RunFrontScript(PointerRing& ring);
  static void ReleaseLoadEventHold(Document* document);
  // Drops the document's queue once nothing is in it.
  void DropIfIdle();
  // Keeps `script` alive while it is queued here; Release lets it go.
  void Hold(PendingClassicScript* script);
  void Release(PendingClassicScript* script);

  GcRootHandle<Document> document_;
  PointerRing pending_in_order_;
  std::unordered_set<PendingClassicScript*> pending_async_;
  // Every queued script's record, waiting or ready.
  std::unordered_map<PendingClassicScript*, GcRootHandle<PendingClassicScript>> held_;
  PointerRing ready_async_;
  PointerRing ready_in_order_;
  int32_t waiting_in_order_count_ = 0;
  bool suspended_ = false;
  // Scripts of this queue running now (the queue is not dropped under them).
  int32_t running_ = 0;
  // What posted tasks hold: expired once the queue is dropped.
  std::shared_ptr<ScriptExecutionQueue*> alive_;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_SCRIPT_EXECUTION_QUEUE_H_
