// IdleSpellCheckScheduler: decides when a frame's text goes to the spell-check queue while
// idle-time checking is on. Hot mode follows the user: after an edit or a selection change an
// idle callback (200 ms time-out) checks the editing root at the selection and the roots of the
// undoable edits made since the last hot pass. Cold mode follows quiet: after 1000 ms (200 ms
// while a document scan is under way) an idle callback without time-out lets the document scan
// (IdleDocumentSpellScan) walk the document's editable roots until the idle deadline runs out.
//
//   IdleSpellCheckScheduler* scheduler = IdleSpellCheckScheduler::Create(frame, queue);
//   scheduler->SetNeedsInvocation();           // after an edit: hot mode
//   scheduler->SetNeedsColdModeInvocation();   // a new document: cold mode
//
// States: 0 inactive, 1 hot mode requested (idle callback registered), 2 hot pass running,
// 3 cold-mode timer running, 4 cold mode requested (idle callback registered), 5 cold pass
// running. Whenever an operation finds spell checking disabled for the frame it deactivates
// instead (state 0, timer stopped, idle callback cancelled); so does the destruction of the
// observed document. Registrations go to the idle-callback controller of the frame's window.
// Collected, one per frame (the frame's spell checker holds it). Main thread only.

#ifndef ENGINE_EDITING_SPELLCHECK_IDLE_SPELL_CHECK_SCHEDULER_H_
#define ENGINE_EDITING_SPELLCHECK_IDLE_SPELL_CHECK_SCHEDULER_H_

#include <stdint.h>

#include "base/trials/feature_switchboard.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/dom/scheduling/idle_callback_controller.h"
#include "engine/editing/spellcheck/spell_check_timer.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class IdleDocumentSpellScan;
class InProcessFrame;
class SpellCheckRequestQueue;
class SpellChecker;

// The process feature that hands spell checking to idle time (off unless the process runs with
// --enable-features=IdleTimeSpellChecking; page processes take their parent's features).
inline constexpr base::FeatureDefinition kIdleTimeSpellCheckingFeature = {
    "IdleTimeSpellChecking", base::kFeatureDisabledByDefault};
// Sets the process-wide idle-time checking switch from that feature (the page process, at start).
void ApplyIdleTimeSpellCheckingFeature();

// The idle time-out of a hot-mode request, and the cold-mode timer's two delays.
inline constexpr uint32_t kHotModeIdleTimeoutMs = 200;
inline constexpr int64_t kColdModeDelayMs = 1000;
inline constexpr int64_t kColdModeResumeDelayMs = 200;

class IdleSpellCheckScheduler final : public IdleRequestCallback, public LifecycleObserver {
 public:
  enum State : int32_t {
    kInactive = 0,
    kHotModeRequested = 1,
    kInHotModeInvocation = 2,
    kColdModeTimerStarted = 3,
    kColdModeRequested = 4,
    kInColdModeInvocation = 5,
  };
  // No idle callback registered.
  static constexpr int32_t kNoIdleCallback = -1;

  // The frame's scheduler, feeding `queue` (the frame spell checker's).
  static IdleSpellCheckScheduler* Create(InProcessFrame* frame, SpellCheckRequestQueue* queue);
  IdleSpellCheckScheduler(InProcessFrame* frame, SpellCheckRequestQueue* queue);
  ~IdleSpellCheckScheduler() override;

  // Hot mode: after each applied edit and each selection change.
  void SetNeedsInvocation();
  // Cold mode: after a hot pass, while a scan goes on, and when the frame shows a new document
  // (the scheduler then observes that document's lifecycle).
  void SetNeedsColdModeInvocation();
  void ColdModeTimerFired();
  // IdleRequestCallback: the registered idle callback runs.
  void Invoke(IdleDeadline* deadline) override;
  void Deactivate();
  // LifecycleObserver: the observed document went away.
  void OnContextDestroyed() override;

  State state() const { return state_; }
  int32_t idle_callback_id() const { return idle_callback_id_; }
  uint64_t last_hot_mode_undo_sequence() const { return last_hot_mode_undo_sequence_; }
  IdleDocumentSpellScan* cold_mode_checker() const { return cold_mode_checker_; }
  bool cold_mode_timer_active() const { return cold_mode_timer_.IsActive(); }
  InProcessFrame* frame() const { return frame_; }

  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  bool IsSpellCheckingEnabled() const;
  // The idle-callback controller of the frame's window; null without one.
  IdleCallbackController* Controller() const;
  void RegisterIdleCallback(uint32_t timeout_ms);
  void CancelIdleCallback();
  void HotModeInvocation(IdleDeadline* deadline);
  // Observes the frame's current document (when not yet).
  void ObserveCurrentDocument();

  State state_ = kInactive;
  int32_t idle_callback_id_ = kNoIdleCallback;
  // The document whose window's controller holds the registration: an id is only cancelled there,
  // never in the controller of a document the frame shows later.
  Document* idle_callback_document_ = nullptr;
  InProcessFrame* frame_;
  SpellCheckRequestQueue* queue_;
  uint64_t last_hot_mode_undo_sequence_ = 0;
  IdleDocumentSpellScan* cold_mode_checker_;
  SpellCheckTimer<IdleSpellCheckScheduler> cold_mode_timer_;
};

// Makes `frame`'s request queue and idle scheduler and plugs both into `checker` (the frame's spell
// checker, made with its editor); a queue or scheduler the checker already holds is kept. Answers
// the scheduler, which holds the queue: the caller (the frame's editor) keeps it alive by tracing
// it. Null for a null checker. Also installs the checker's way of asking a scheduler for hot mode.
IdleSpellCheckScheduler* AttachIdleSpellCheckScheduler(InProcessFrame* frame,
                                                       SpellChecker* checker);

}  // namespace engine

#endif  // ENGINE_EDITING_SPELLCHECK_IDLE_SPELL_CHECK_SCHEDULER_H_
