/*
 * Moves each asynchronous or in-order script from a waiting container to a ready ring, then runs
 * the ready ones, one per posted task. MarkReady feeds the rings and posts the tasks;
 * RunNextScript takes one script and hands it to ScriptElement. held_ roots the records, since
 * pending_async_ stores bare pointers. DropIfIdle can destroy the queue itself, so its callers
 * touch no member after it and keep the document in a local root if they still need it.
 */
#include "engine/html/elements/script_execution_queue.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/elements/html_script_element.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The queues of this thread's documents that have scripts queued.
std::unordered_map<const Document*, std::unique_ptr<ScriptExecutionQueue>>& Queues() {
  static thread_local auto* queues =
      new std::unordered_map<const Document*, std::unique_ptr<ScriptExecutionQueue>>();
  return *queues;
}

}  // namespace

// The queue. --------------------------------------------------------------------------------------

ScriptExecutionQueue& ScriptExecutionQueue::ForDocument(Document& document) {
  std::unique_ptr<ScriptExecutionQueue>& slot = Queues()[&document];
  if (!slot) slot = std::make_unique<ScriptExecutionQueue>(&document);
  return *slot;
}

ScriptExecutionQueue* ScriptExecutionQueue::ExistingForDocument(const Document& document) {
  // find, unlike operator[], leaves no empty slot behind, so asking creates nothing.
  auto found = Queues().find(&document);
  return found == Queues().end() ? nullptr : found->second.get();
}

// alive_ points at this object and is owned here; posted tasks get only weak pointers to it, which
// is how they notice that the queue is gone.
ScriptExecutionQueue::ScriptExecutionQueue(Document* document)
    : document_(document), alive_(std::make_shared<ScriptExecutionQueue*>(this)) {}

void ScriptExecutionQueue::Hold(PendingClassicScript* script) {
  held_.emplace(script, GcRootHandle<PendingClassicScript>(script));
}

void ScriptExecutionQueue::Release(PendingClassicScript* script) { held_.erase(script); }

void ScriptExecutionQueue::AddPendingScript(PendingClassicScript* script, int32_t kind) {
  // This raise is paid back by one ReleaseLoadEventHold, in RunFrontScript, MarkFailed or
  // TransferWaitingScript; an unpaired one would hold the load event back for good.
  document_.Get()->IncrementLoadEventDelayCount();
  Hold(script);
  if (kind == kAsyncScriptKind) {
    pending_async_.insert(script);
  } else if (kind == kInOrderScriptKind) {
    pending_in_order_.PushBack(script);
    ++waiting_in_order_count_;
  }
}

void ScriptExecutionQueue::MarkReady(PendingClassicScript* script, int32_t kind) {
  KILN_CHECK(script != nullptr, "a null script was reported ready");
  if (kind == kAsyncScriptKind) {
    KILN_CHECK(pending_async_.erase(script) == 1, "an asynchronous script not queued got ready");
    ready_async_.PushBack(script);
    PostRunTask();
  } else if (kind == kInOrderScriptKind) {
    KILN_CHECK(waiting_in_order_count_ > 0, "an in-order script got ready with none waiting");
    // The count covers scripts not yet reported ready, so it can be smaller than
    // pending_in_order_. With A, B and C queued, B getting ready makes the count 2 while all three
    // stay in the ring; A getting ready makes it 1 and promotes A and B, leaving C.
    --waiting_in_order_count_;
    PromoteReadyOrderedScripts();
  }
}

void ScriptExecutionQueue::MarkFailed(PendingClassicScript* script, int32_t kind) {
  if (kind == kAsyncScriptKind) {
    KILN_CHECK(pending_async_.erase(script) == 1, "an asynchronous script not queued failed");
  } else if (kind == kInOrderScriptKind) {
    KILN_CHECK(EraseWaitingOrderedScript(script), "an in-order script not queued failed");
    // The failed script may have been the front one that blocked ready scripts behind it, so they
    // get their chance now.
    PromoteReadyOrderedScripts();
  }
  Release(script);
  // DropIfIdle may destroy this queue together with document_, so a local root keeps the document
  // for the static call that follows.
  GcRootHandle<Document> document(document_.Get());
  DropIfIdle();
  ReleaseLoadEventHold(document.Get());
}

bool ScriptExecutionQueue::EraseWaitingOrderedScript(PendingClassicScript* script) {
  uint32_t index = 0;
  if (!pending_in_order_.Find(script, &index)) return false;
  pending_in_order_.EraseAt(index);
  KILN_CHECK(waiting_in_order_count_ >= 1, "the in-order waiting count fell below 0");
  --waiting_in_order_count_;
  return true;
}

bool ScriptExecutionQueue::IsWaiting(PendingClassicScript* script) const {
  uint32_t index = 0;
  return pending_async_.count(script) != 0 || pending_in_order_.Find(script, &index);
}

void ScriptExecutionQueue::TransferWaitingScript(ScriptExecutionQueue& to,
                                                 PendingClassicScript* script) {
  GcRootHandle<Document> from_document(document_.Get());
  if (pending_async_.erase(script) == 1) {
    to.document()->IncrementLoadEventDelayCount();
    to.pending_async_.insert(script);
  } else if (EraseWaitingOrderedScript(script)) {
    to.document()->IncrementLoadEventDelayCount();
    to.pending_in_order_.PushBack(script);
    ++to.waiting_in_order_count_;
  } else {
    return;
  }
  // The target takes its root before this queue gives up its own, so the record is not left
  // unrooted between the two.
  to.Hold(script);
  Release(script);
  DropIfIdle();
  ReleaseLoadEventHold(from_document.Get());
}

void ScriptExecutionQueue::Resume() {
  suspended_ = false;
  // Tasks that fired during the suspension returned without running anything, so the ready scripts
  // need new ones. A surplus task finds both rings empty, or the queue dropped, and runs nothing.
  for (uint32_t i = 0; i < ready_async_.size(); ++i) PostRunTask();
  for (uint32_t i = 0; i < ready_in_order_.size(); ++i) PostRunTask();
}

void ScriptExecutionQueue::PromoteReadyOrderedScripts() {
  // Strictly from the front: a later ready script waits behind an earlier one that is not.
  while (!pending_in_order_.empty()) {
    auto* script = static_cast<PendingClassicScript*>(pending_in_order_.front());
    if (!script->is_ready()) return;
    // A failed script stays at the front until its failure is reported.
    if (script->ErrorOccurred()) return;
    ready_in_order_.PushBack(pending_in_order_.PopFront());
    PostRunTask();
  }
}

void ScriptExecutionQueue::PostRunTask() {
  std::weak_ptr<ScriptExecutionQueue*> weak = alive_;
  PostTaskForDocument(*document_.Get(), kDomManipulationTaskType,
                      base::BindOnce(
                          [](std::weak_ptr<ScriptExecutionQueue*> weak) {
                            std::shared_ptr<ScriptExecutionQueue*> alive = weak.lock();
                            if (alive) (*alive)->RunNextScript();
                          },
                          std::move(weak)));
}

void ScriptExecutionQueue::RunNextScript() {
  if (suspended_) return;
  // Whichever script the task was posted for, a ready asynchronous one goes first.
  if (!RunFrontScript(ready_async_)) (void)RunFrontScript(ready_in_order_);
  DropIfIdle();
}

bool ScriptExecutionQueue::RunFrontScript(PointerRing& ring) {
  if (ring.empty()) return false;
  auto* script = static_cast<PendingClassicScript*>(ring.PopFront());
  // The script has left the ring and Release drops the queue's root, so this local one keeps the
  // record alive while it executes.
  GcRootHandle<PendingClassicScript> keep(script);
  Release(script);
  GcRootHandle<Document> document(document_.Get());
  // The script may queue, fail or move scripts of this queue: it is not dropped meanwhile.
  ++running_;
  ScriptElement::ExecutePendingScript(script);
  --running_;
  ReleaseLoadEventHold(document.Get());
  return true;
}

void ScriptExecutionQueue::ReleaseLoadEventHold(Document* document) {
  document->DecrementLoadEventDelayCount();
}

void ScriptExecutionQueue::DropIfIdle() {
  // If the running script causes a MarkFailed or TransferWaitingScript, this returns because
  // running_ is above 0; the call at the end of RunNextScript then drops the queue if it is idle.
  if (running_ != 0 || !pending_in_order_.empty() || !pending_async_.empty() ||
      !ready_async_.empty() || !ready_in_order_.empty()) {
    return;
  }
  // Note: this destroys the queue; nothing touches it afterwards.
  Queues().erase(document_.Get());
}

}  // namespace engine
