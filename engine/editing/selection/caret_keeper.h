// CaretKeeper: decides whether a frame's text caret is drawn, makes it blink, hands its place to
// the caret painter and reports its rectangle. It reads the selection only through the frame's
// SelectionCache: there is a caret when the shown selection is a caret.
//
//   CaretKeeper* keeper = MakeGarbageCollected<CaretKeeper>(frame, cache);
//   keeper->UpdateDisplay();                 // from the frame view's lifecycle update
//   gfx2d::IntRect bounds = keeper->AbsoluteCaretBounds();
//
// The selection owner makes one with the frame and writes `hidden` (the frame not focused and
// active) and the keep-shown bit (while a mouse button is down); every selection change stops
// blinking, so a moved caret starts in its shown phase. The blink timer runs on the frame's task
// runner; everything is main thread only. The keeper owns its painter and timer.

#ifndef ENGINE_EDITING_SELECTION_CARET_KEEPER_H_
#define ENGINE_EDITING_SELECTION_CARET_KEEPER_H_

#include <stdint.h>

#include <memory>

#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"
#include "base/time/time_values.h"
#include "engine/dom/nodes/document_timer.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/selection/caret_paint_client.h"
#include "gfx2d/geometry.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class CaretKeeper;
class InProcessFrame;
class Node;
class SelectionCache;

// A repeating timer on a task runner: after the first delay, then every period, Fired runs, until
// it stops. Active while a task of it is pending.
class CaretBlinkTimerBase {
 public:
  explicit CaretBlinkTimerBase(base::RefPtr<base::TaskRunner> runner);
  virtual ~CaretBlinkTimerBase() = default;
  CaretBlinkTimerBase(const CaretBlinkTimerBase&) = delete;
  CaretBlinkTimerBase& operator=(const CaretBlinkTimerBase&) = delete;

  void StartRepeating(base::Duration first_delay, base::Duration period,
                      const base::CodeLocation& location);
  void Stop() { timer_.Stop(); }
  bool IsActive() const { return timer_.IsActive(); }
  // The period the timer repeats with (zero before the first start).
  base::Duration period() const { return period_; }

 protected:
  virtual void Fired() = 0;

 private:
  void OnTask();

  DocumentTimer timer_;
  base::Duration period_;
  base::CodeLocation location_;
};

// The caret keeper's timer: every tick is CaretKeeper::OnBlinkTimer.
class CaretBlinkTimer final : public CaretBlinkTimerBase {
 public:
  CaretBlinkTimer(base::RefPtr<base::TaskRunner> runner, CaretKeeper* owner)
      : CaretBlinkTimerBase(std::move(runner)), owner_(owner) {}

 private:
  void Fired() override;
  CaretKeeper* owner_;
};

// The painting record of the caret: its kind and the client that paints it.
struct CaretPainter {
  explicit CaretPainter(int32_t kind) : kind(kind) {}
  void Update(const DisplayPosition& position) { client.Update(position); }

  int32_t kind;
  CaretPaintClient client;
};

// The platform's caret blink interval in seconds; 0 for a steady caret. The answer can be
// replaced (tests; a negative value restores the platform's).
double CaretBlinkIntervalSeconds();
void SetCaretBlinkIntervalForTesting(double seconds);

// The visual end of the caret's line, inside its editable region.
DisplayPosition EndOfLineInEditingRoot(const DisplayPosition& caret);

class CaretKeeper {
 public:
  static constexpr int32_t kCaretPainterKind = 28;
  static constexpr uint8_t kShown = 0x01;
  static constexpr uint8_t kKeepShown = 0x02;
  static constexpr uint8_t kBlockCaret = 0x04;

  CaretKeeper(InProcessFrame* frame, SelectionCache* selection_cache);
  ~CaretKeeper();
  CaretKeeper(const CaretKeeper&) = delete;
  CaretKeeper& operator=(const CaretKeeper&) = delete;

  void Trace(runtime_base::GcTracer* tracer) const;

  // The caret as a display position: the shown selection's start when it is a caret, else the
  // empty position (the cache is refreshed first).
  DisplayPosition CaretPosition();
  // Whether the caret blinks: shown by the owner, a caret in an editing root that lies in (or is)
  // the focused element.
  bool ShouldBlink();
  // Starts blinking when it should (a running timer is kept, so the rhythm holds), else stops.
  void UpdateBlink();
  // Stops the timer and takes the caret off (a visual update when it showed or blinked).
  void StopBlink();
  // A tick: toggles the shown phase, unless keep-shown holds a shown caret.
  void OnBlinkTimer();
  // From the frame view's lifecycle update: UpdateBlink, then the painter follows the caret (or
  // is given the empty position when no caret shows).
  void UpdateDisplay();
  // The caret's rectangle in the document, whole pixels; empty unless the selection is a caret.
  gfx2d::IntRect AbsoluteCaretBounds();
  // `rect`, in the coordinates of `node`'s caret painter, in document coordinates (enclosing
  // whole pixels); empty without a painter.
  gfx2d::IntRect LocalRectToAbsolute(const Node* node, const runtime_base::SubpixelRect& rect);

  int32_t hidden() const { return hidden_; }
  void set_hidden(int32_t hidden) { hidden_ = hidden; }
  uint8_t phase_flags() const { return phase_flags_; }
  bool shown() const { return (phase_flags_ & kShown) != 0; }
  void SetKeepShown(bool on) { SetPhaseFlag(kKeepShown, on); }
  void SetBlockCaret(bool on) { SetPhaseFlag(kBlockCaret, on); }
  bool blink_timer_active() const { return blink_timer_->IsActive(); }
  CaretPainter& caret_painter() { return *caret_painter_; }
  const CaretPaintClient& paint_client() const { return caret_painter_->client; }

 private:
  void SetPhaseFlag(uint8_t bit, bool on) {
    phase_flags_ = on ? (phase_flags_ | bit) : (phase_flags_ & ~bit);
  }
  void ScheduleVisualUpdate();

  SelectionCache* selection_cache_;
  InProcessFrame* frame_;
  std::unique_ptr<CaretPainter> caret_painter_;
  int32_t hidden_ = 1;
  std::unique_ptr<CaretBlinkTimer> blink_timer_;
  uint8_t phase_flags_ = kShown;
};

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_CARET_KEEPER_H_
