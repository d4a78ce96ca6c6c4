/*
 * Turns the refreshed selection, the owner's hidden value and the phase flags into a caret that is
 * drawn, blinking or absent. UpdateDisplay runs UpdateBlink, which starts or stops the repeating
 * timer, and then gives the painter either the caret's position or an empty one. Between updates
 * the timer's ticks flip kShown and ask for a visual update, so the new phase reaches the painter
 * through the next UpdateDisplay. AbsoluteCaretBounds does not look at the blink phase: it works
 * from the selection, even while the caret is in its off phase.
 */
#include "engine/editing/selection/caret_keeper.h"

#include <cmath>

#include "base/tasks/task_runner_handle.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_box.h"
#include "engine/editing/iterators/line_boundaries.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/selection_cache.h"
#include "engine/frame/frame_scheduler.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "win/desktop/system_metrics.h"

namespace engine {

using runtime_base::SubpixelRect;

namespace {

// Negative means no override; 0 is a real override that asks for a steady caret.
double g_blink_interval_for_testing = -1;

// A document's lifecycle-transition lock held for a scope.
class TransitionLockScope {
 public:
  explicit TransitionLockScope(Document* document) : document_(document) {
    if (document_ != nullptr) document_->RaiseLifecycleTransitionLock();
  }
  ~TransitionLockScope() {
    if (document_ != nullptr) document_->LowerLifecycleTransitionLock();
  }
  // A copy would lower the lock a second time for a single raise.
  TransitionLockScope(const TransitionLockScope&) = delete;
  TransitionLockScope& operator=(const TransitionLockScope&) = delete;

 private:
  Document* document_;
};

// Rounds the edges, not the size, so the result covers the whole input: x 1.5 with width 2 spans
// 1.5 to 3.5, giving left 1, right 4 and width 3. Rounding the width alone would give 2 and lose
// the last half pixel.
gfx2d::IntRect EnclosingIntRect(const gfx2d::FloatRect& bounds) {
  const int32_t left = static_cast<int32_t>(std::floor(bounds.x));
  const int32_t top = static_cast<int32_t>(std::floor(bounds.y));
  const int32_t right = static_cast<int32_t>(std::ceil(bounds.x + bounds.width));
  const int32_t bottom = static_cast<int32_t>(std::ceil(bounds.y + bounds.height));
  return {left, top, right - left, bottom - top};
}

}  // namespace

double CaretBlinkIntervalSeconds() {
  if (g_blink_interval_for_testing >= 0) return g_blink_interval_for_testing;
  const uint32_t milliseconds = win::GetCaretBlinkTime();
  // The "no blinking" answer is a marker, not a duration, so it must be caught before the
  // division. An ordinary 500 becomes 0.5.
  if (milliseconds == win::kCaretBlinkOff) return 0;
  return milliseconds / 1000.0;
}

void SetCaretBlinkIntervalForTesting(double seconds) { g_blink_interval_for_testing = seconds; }

DisplayPosition EndOfLineInEditingRoot(const DisplayPosition& caret) {
  return LineEndPosition(caret);
}

CaretBlinkTimerBase::CaretBlinkTimerBase(base::RefPtr<base::TaskRunner> runner) {
  base::RefPtr<base::TaskRunner> kept = std::move(runner);
  timer_.Bind([this] { OnTask(); }, [kept] { return kept; });
}

void CaretBlinkTimerBase::StartRepeating(base::Duration first_delay, base::Duration period,
                                         const base::CodeLocation& location) {
  // Kept for OnTask, which starts the timer again with them; the first delay is used once.
  period_ = period;
  location_ = location;
  timer_.Start(first_delay, location);
}

void CaretBlinkTimerBase::OnTask() {
  // The next tick is posted before this one runs, so a Stop from Fired ends the repetition.
  timer_.Start(period_, location_);
  Fired();
}

// The raw owner pointer holds because the keeper owns this timer.
void CaretBlinkTimer::Fired() { owner_->OnBlinkTimer(); }

CaretKeeper::CaretKeeper(InProcessFrame* frame, SelectionCache* selection_cache)
    : selection_cache_(selection_cache),
      frame_(frame),
      caret_painter_(std::make_unique<CaretPainter>(kCaretPainterKind)) {
  // The frame's default queue (the one of every task type but 2, 8, 14 and 21), or the thread's
  // default runner without a frame.
  base::RefPtr<base::TaskRunner> runner;
  if (frame != nullptr) {
    runner = frame->scheduler().FourthQueue();
  } else if (base::HasCurrentTaskRunner()) {
    runner = base::GetCurrentTaskRunner();
  }
  blink_timer_ = std::make_unique<CaretBlinkTimer>(std::move(runner), this);
}

CaretKeeper::~CaretKeeper() = default;

void CaretKeeper::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(selection_cache_);
  tracer->TraceMember(frame_);
  // The painter is held by a plain unique_ptr, so the nodes its client refers to are reported to
  // the collector from here.
  caret_painter_->client.Trace(tracer);
}

void CaretKeeper::ScheduleVisualUpdate() {
  if (frame_ != nullptr && frame_->view() != nullptr) frame_->view()->ScheduleVisualUpdate();
}

DisplayPosition CaretKeeper::CaretPosition() {
  if (selection_cache_->document() == nullptr) return DisplayPosition();
  const DisplaySelection& shown = selection_cache_->Refresh();
  if (!shown.IsCaret()) return DisplayPosition();
  // The affinity goes along because at a soft line wrap one position can show at the end of a line
  // or at the start of the next.
  return DisplayPosition::FromPosition(shown.start(), static_cast<Affinity>(shown.affinity()));
}

bool CaretKeeper::ShouldBlink() {
  // The hidden value starts at 1, so nothing blinks until the owner clears it.
  if (hidden_ != 0 || selection_cache_->document() == nullptr) return false;
  const DisplaySelection& shown = selection_cache_->Refresh();
  if (!shown.IsCaret() || shown.start().AnchorNode() == nullptr) return false;
  const DisplayPosition caret = CaretPosition();
  Element* root = EditingRootOfPosition(caret.position());
  if (root == nullptr || root->document() == nullptr) return false;
  Element* focused = root->document()->focused_element();
  // Being editable is not enough: with the focus in some other field, a caret left in this root
  // does not blink. The test crosses shadow boundaries, so a focused host counts for a caret
  // inside its shadow tree.
  return focused != nullptr && focused->IsShadowIncludingInclusiveAncestorOf(caret.position().AnchorNode());
}

void CaretKeeper::UpdateBlink() {
  // 1. A block caret before a character is painted as a one-character selection instead.
  if ((phase_flags_ & kBlockCaret) != 0 && selection_cache_->document() != nullptr) {
    const DisplaySelection& shown = selection_cache_->Refresh();
    if (shown.IsCaret() && shown.start().AnchorNode() != nullptr) {
      // A caret that differs from its line's end has something after it to cover. In a line "abc",
      // a caret after "a" differs from the end and stops the blinking, while one after "c" equals
      // it and goes on as an ordinary caret.
      const DisplayPosition canonical = MakeDisplayPosition(
          {shown.start(), static_cast<Affinity>(shown.affinity())});
      if (canonical.IsNull()) {
        StopBlink();
        return;
      }
      const DisplayPosition line_end = EndOfLineInEditingRoot(canonical);
      if (!Position::Equals(line_end.position(), canonical.position())) {
        StopBlink();
        return;
      }
    }
  }
  // 2.
  if (!ShouldBlink()) {
    StopBlink();
    return;
  }
  // 3. A running timer keeps its rhythm.
  if (blink_timer_->IsActive()) return;
  const double interval = CaretBlinkIntervalSeconds();
  if (interval != 0) {
    const base::Duration period = base::Duration::FromSecondsDouble(interval);
    // The first delay equals the period, so the caret stays visible for a full interval before the
    // first tick takes it off.
    blink_timer_->StartRepeating(period, period,
                                 base::CodeLocation("UpdateBlink", "caret_keeper.cc", 111, nullptr));
  }
  // Note: a steady caret (interval 0) that already shows asks for no frame, or every lifecycle
  // update would ask for the next one.
  const bool was_shown = shown();
  SetPhaseFlag(kShown, true);
  if (interval != 0 || !was_shown) ScheduleVisualUpdate();
}

void CaretKeeper::StopBlink() {
  // Tested before the flag and the timer are cleared, since both are the evidence that something
  // was on show. An active timer counts even in the off phase.
  if (blink_timer_->IsActive() || shown()) ScheduleVisualUpdate();
  SetPhaseFlag(kShown, false);
  blink_timer_->Stop();
}

void CaretKeeper::OnBlinkTimer() {
  // Both bits are needed to hold the caret. With only kKeepShown set (0x02) the tick still turns
  // the caret on (0x03), and later ticks then leave it there.
  if ((phase_flags_ & (kShown | kKeepShown)) == (kShown | kKeepShown)) return;
  SetPhaseFlag(kShown, !shown());
  ScheduleVisualUpdate();
}

void CaretKeeper::UpdateDisplay() {
  // Must come first, as it may change kShown, which the test below reads. When a timer is already
  // running it leaves the phase alone, so an off phase gives the painter an empty position.
  UpdateBlink();
  DisplayPosition caret;
  if (shown() && hidden_ == 0 && selection_cache_->document() != nullptr) {
    const DisplaySelection& shown_selection = selection_cache_->Refresh();
    if (shown_selection.IsCaret() && shown_selection.start().AnchorNode() != nullptr &&
        shown_selection.IsContentEditable()) {
      caret = CaretPosition();
    }
  }
  // Called without a caret too, so that the painter can let go of the block it drew in last.
  caret_painter_->Update(caret);
  // The client keeps the painter's node (traced through this keeper).
  if (const LayoutNode* painter = caret_painter_->client.painter()) {
    HeapWriteBarrier(this, painter->GetNode());
  }
}

gfx2d::IntRect CaretKeeper::AbsoluteCaretBounds() {
  Document* document = selection_cache_->document();
  // Taken before the selection is refreshed and held through every return, so the geometry below
  // is read under the lock. A null document is accepted, which lets this precede the null test.
  TransitionLockScope lock(document);
  if (document == nullptr) return gfx2d::IntRect();
  const DisplaySelection& shown = selection_cache_->Refresh();
  // 1. No caret: the empty rectangle at the start node.
  if (!shown.IsCaret() || shown.start().AnchorNode() == nullptr) {
    return LocalRectToAbsolute(shown.start().AnchorNode(), SubpixelRect());
  }
  // 2. The caret's rectangle in the layout node that shows it.
  const DisplayPosition canonical =
      MakeDisplayPosition({shown.start(), static_cast<Affinity>(shown.affinity())});
  // Without a canonical position the start's anchor still serves to find a painting block; the
  // rectangle then stays empty.
  Node* node = canonical.IsNull() ? shown.start().AnchorNode() : canonical.position().AnchorNode();
  const LayoutNode* layout_node = nullptr;
  SubpixelRect rect;
  if (!canonical.IsNull() && node->GetLayoutNode() != nullptr) {
    rect = CaretRectInLayoutNode(canonical.ToPositionWithAffinity(), &layout_node);
    if (layout_node != nullptr) {
      // Takes a scrolled block's offset out: a caret at 120 in content scrolled by 100 lies at 20.
      rect.location = rect.location - layout_node->ContentsScrollOffset();
    }
  }
  // 3-4. Into the painting block's coordinates.
  const LayoutNode* painter = CaretPainterBlock(node);
  if (painter != nullptr && layout_node != nullptr) {
    rect = FlipRectForWritingMode(*painter, rect);
    rect = CaretRectToPainterSpace(layout_node, painter, rect);
  } else {
    // Mapped below, an empty rectangle stands for the block's origin.
    rect = SubpixelRect();
  }
  // 5.
  return LocalRectToAbsolute(node, rect);
}

gfx2d::IntRect CaretKeeper::LocalRectToAbsolute(const Node* node, const SubpixelRect& rect) {
  const LayoutNode* painter = CaretPainterBlock(node);
  if (painter == nullptr) return gfx2d::IntRect();
  const runtime_base::GeometryMappingState mapping =
      runtime_base::GeometryMappingState::ToDocument(*painter);
  // The mapped shape may be rotated or skewed by a transform, so its bounding box is taken before
  // rounding outwards.
  return EnclosingIntRect(mapping.MapQuad(rect).BoundingBox());
}

}  // namespace engine
