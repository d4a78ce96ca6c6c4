/*
 * Schedules spell checking for idle time in two modes. A request runs a hot pass around the
 * selection and recent edits, which is followed by a delayed cold pass that advances the document
 * scan and re-arms itself until the scan is complete. state_ records which step is pending or
 * running, and it must agree with the timer and the registered idle callback: SetNeedsInvocation
 * drops whichever cold step is waiting, and Deactivate clears all three. The spell-checking
 * setting is tested again at each stage, since it can change while a callback or timer waits.
 */
#include "engine/editing/spellcheck/idle_spell_check_scheduler.h"

#include <algorithm>

#include "base/trace/trace_scope.h"
#include "engine/dom/nodes/document.h"
#include "engine/editing/edits/applied_edit_editor.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/spellcheck/idle_document_spell_scan.h"
#include "engine/editing/spellcheck/spell_check_request_queue.h"
#include "engine/editing/spellcheck/spell_checker.h"
#include "engine/editing/undo/undo_history.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"

namespace engine {

IdleSpellCheckScheduler* IdleSpellCheckScheduler::Create(InProcessFrame* frame,
                                                         SpellCheckRequestQueue* queue) {
  return MakeGarbageCollected<IdleSpellCheckScheduler>(frame, queue);
}

IdleSpellCheckScheduler::IdleSpellCheckScheduler(InProcessFrame* frame,
                                                 SpellCheckRequestQueue* queue)
    : frame_(frame),
      queue_(queue),
      cold_mode_checker_(IdleDocumentSpellScan::Allocate(frame)),
      cold_mode_timer_(this, &IdleSpellCheckScheduler::ColdModeTimerFired) {
  ObserveCurrentDocument();
}

IdleSpellCheckScheduler::~IdleSpellCheckScheduler() = default;

bool IdleSpellCheckScheduler::IsSpellCheckingEnabled() const {
  if (frame_ == nullptr || frame_->document() == nullptr) return false;
  SpellChecker* checker = SpellChecker::Of(*frame_);
  return checker != nullptr && checker->IsSpellCheckingEnabled();
}

IdleCallbackController* IdleSpellCheckScheduler::Controller() const {
  Document* document = frame_ != nullptr ? frame_->document() : nullptr;
  WindowObject* window = document != nullptr ? WindowOfDocument(*document) : nullptr;
  return window != nullptr ? &window->idle_callbacks() : nullptr;
}

void IdleSpellCheckScheduler::ObserveCurrentDocument() {
  Document* document = frame_ != nullptr ? frame_->document() : nullptr;
  if (static_cast<ExecutionContext*>(document) != context()) SetContext(document);
}

void IdleSpellCheckScheduler::RegisterIdleCallback(uint32_t timeout_ms) {
  IdleCallbackController* controller = Controller();
  // Note: the controller's ids never take 0xFFFFFFFF, so stored as signed they never read -1.
  idle_callback_id_ = controller != nullptr
                          ? static_cast<int32_t>(controller->RegisterCallback(this, timeout_ms))
                          : kNoIdleCallback;
  // A controller is reached through the frame's document, so frame_ is not null when there is one.
  // The document is remembered so that CancelIdleCallback can tell whether the id still belongs to
  // the current window.
  idle_callback_document_ = controller != nullptr ? frame_->document() : nullptr;
}

void IdleSpellCheckScheduler::CancelIdleCallback() {
  if (idle_callback_id_ == kNoIdleCallback) return;
  // A registration with the window of a document the frame no longer shows goes with that window.
  if (idle_callback_document_ != nullptr && idle_callback_document_ == frame_->document()) {
    if (IdleCallbackController* controller = Controller()) {
      controller->CancelCallback(static_cast<uint32_t>(idle_callback_id_));
    }
  }
  idle_callback_id_ = kNoIdleCallback;
  idle_callback_document_ = nullptr;
}

// The cold scan's place is kept, so a later cold pass can go on from there if the tree is
// unchanged.
void IdleSpellCheckScheduler::Deactivate() {
  state_ = kInactive;
  if (cold_mode_timer_.IsActive()) cold_mode_timer_.Stop();
  CancelIdleCallback();
}

void IdleSpellCheckScheduler::OnContextDestroyed() { Deactivate(); }

void IdleSpellCheckScheduler::SetNeedsInvocation() {
  if (!IsSpellCheckingEnabled()) {
    Deactivate();
    return;
  }
  // Requests made while one is pending are merged into it, and its timeout is not restarted.
  if (state_ == kHotModeRequested) return;
  if (state_ == kColdModeTimerStarted) {
    cold_mode_timer_.Stop();
  } else if (state_ == kColdModeRequested) {
    CancelIdleCallback();
  }
  RegisterIdleCallback(kHotModeIdleTimeoutMs);
  state_ = kHotModeRequested;
}

void IdleSpellCheckScheduler::SetNeedsColdModeInvocation() {
  // A new document of the frame: its destruction stops the scheduler.
  ObserveCurrentDocument();
  if (!IsSpellCheckingEnabled()) {
    Deactivate();
    return;
  }
  // A pending hot request leads to a cold pass anyway, and a waiting timer or cold callback
  // already is one, so these states are left alone.
  if (state_ != kInactive && state_ != kInHotModeInvocation && state_ != kInColdModeInvocation) {
    return;
  }
  // A walk that is under way waits the resume delay; a fresh start or the end of a hot pass waits
  // the ordinary one.
  int64_t delay_ms = state_ == kInColdModeInvocation ? kColdModeResumeDelayMs : kColdModeDelayMs;
  cold_mode_timer_.StartOneShot(frame_, base::Duration::FromMilliseconds(delay_ms), KILN_FROM_HERE);
  state_ = kColdModeTimerStarted;
}

void IdleSpellCheckScheduler::ColdModeTimerFired() {
  if (!IsSpellCheckingEnabled()) {
    Deactivate();
    return;
  }
  RegisterIdleCallback(0);
  state_ = kColdModeRequested;
}

void IdleSpellCheckScheduler::Invoke(IdleDeadline* deadline) {
  // The callback has fired and its id is spent; clearing it first keeps Deactivate from cancelling
  // it.
  idle_callback_id_ = kNoIdleCallback;
  idle_callback_document_ = nullptr;
  if (!IsSpellCheckingEnabled()) {
    Deactivate();
    return;
  }
  // The pass may hand text to the embedder's checker, which may run script: keep this alive.
  GcRootHandle<IdleSpellCheckScheduler> keep(this);
  if (state_ == kHotModeRequested) {
    // Set before the pass so that a request made during it registers a new callback.
    // SetNeedsColdModeInvocation then finds kHotModeRequested and leaves that request in place.
    state_ = kInHotModeInvocation;
    HotModeInvocation(deadline);
    SetNeedsColdModeInvocation();
    return;
  }
  if (state_ == kColdModeRequested) {
    state_ = kInColdModeInvocation;
    cold_mode_checker_->Invoke(queue_, deadline);
    if (state_ != kInColdModeInvocation) return;  // deactivated or re-requested meanwhile
    if (cold_mode_checker_->run_again()) {
      cold_mode_checker_->clear_run_again();
      // state_ is still kInColdModeInvocation here, which selects the resume delay.
      SetNeedsColdModeInvocation();
    } else if (cold_mode_checker_->IsComplete()) {
      state_ = kInactive;
    } else {
      // The scan returned early because the frame had no document or switched to another during a
      // step.
      SetNeedsColdModeInvocation();
    }
  }
}

void IdleSpellCheckScheduler::HotModeInvocation(IdleDeadline* deadline) {
  KILN_TRACE_SCOPE("kiln.editing", "IdleSpellCheckScheduler::HotModeInvocation");
  Document* document = frame_->document();
  document->RunStyleAndLayoutUpdate();
  // One list serves the whole pass, so an edit in the root already handled for the selection is
  // not requested again.
  GcRootHandle<CheckedRootList> roots(CheckedRootList::Create(queue_));

  // Around the selection first.
  if (SelectionOwner* owner = SelectionOwner::Of(*frame_)) {
    CheckRootAroundPosition(*roots.Get(), owner->endpoints().extent);
  }
  if (frame_->document() != document) return;

  // Then the edits made since the last pass, newest first. Entries are compared with the mark
  // the pass started from, so every new entry is looked at once, not only the newest.
  AppliedEditEditor* editor = AppliedEditEditorOf(*frame_);
  UndoHistory* history = editor != nullptr ? editor->EditUndoHistory() : nullptr;
  if (history == nullptr) return;
  uint64_t seen = last_hot_mode_undo_sequence_;
  // Counting from the size down to 1 and reading at i - 1 keeps the unsigned counter from wrapping
  // below 0.
  for (uint32_t i = history->undo_size(); i > 0; --i) {
    EditHistoryEntry* entry = history->undo_entries().at(i - 1);
    // Sequence numbers fall towards older entries, so the first one already seen ends the walk.
    if (entry->sequence_number() <= seen) break;
    last_hot_mode_undo_sequence_ = std::max(last_hot_mode_undo_sequence_, entry->sequence_number());
    if (deadline->TimeRemaining() == 0) break;
    CheckRootAroundPosition(*roots.Get(), entry->ending_selection().extent());
    // Checking may have run script that changed the history or the document.
    if (frame_->document() != document || i > history->undo_size()) break;
  }
}

namespace {

void RequestHotMode(IdleSpellCheckScheduler* scheduler) { scheduler->SetNeedsInvocation(); }

}  // namespace

void ApplyIdleTimeSpellCheckingFeature() {
  // Copies the switch's state at this moment; a later change needs another call.
  IdleTimeSpellCheckingFlag::SetEnabled(
      base::FeatureSwitchboard::IsEnabled(kIdleTimeSpellCheckingFeature));
}

IdleSpellCheckScheduler* AttachIdleSpellCheckScheduler(InProcessFrame* frame,
                                                       SpellChecker* checker) {
  if (checker == nullptr) return nullptr;
  // Set before the early return, so each call with a checker installs the hook, even when the
  // scheduler already exists.
  SetIdleInvocationHook(&RequestHotMode);
  if (IdleSpellCheckScheduler* scheduler = checker->idle_scheduler()) return scheduler;
  // The queue is the only kind of request target there is.
  auto* queue = static_cast<SpellCheckRequestQueue*>(checker->request_target());
  // An existing queue is reused so that the checker and the scheduler feed the same one.
  if (queue == nullptr) {
    queue = SpellCheckRequestQueue::Create(frame);
    checker->set_request_target(queue);
  }
  IdleSpellCheckScheduler* scheduler = IdleSpellCheckScheduler::Create(frame, queue);
  checker->set_idle_scheduler(scheduler);
  return scheduler;
}

// These members are plain pointers to collected objects, so the collector learns of them only
// here; a new member of that kind must be added too.
void IdleSpellCheckScheduler::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(frame_);
  tracer->TraceMember(queue_);
  tracer->TraceMember(cold_mode_checker_);
  tracer->TraceMember(idle_callback_document_);
}

}  // namespace engine
