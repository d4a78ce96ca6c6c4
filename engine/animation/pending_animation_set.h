// PendingAnimationSet: the animations of one document whose start, pause or other state change
// waits to be committed at the next frame. Once per frame the page's update takes them all out
// and, in the order they were added, prepares each for the commit, gives the ones still waiting
// for a start time either the frame's timeline time or, when this commit started compositor
// copies, the start time the compositor reports for their group, and completes each. A document
// that cannot produce frames runs the same update from a zero-delay timer.
//
//   set->Add(animation);           // Animation::RequestCompositorSync does this
//   set->Update(&ids, true);       // the frame's commit: true when another frame is needed
//
// Kept by the document's timeline; main thread only.

#ifndef ENGINE_ANIMATION_PENDING_ANIMATION_SET_H_
#define ENGINE_ANIMATION_PENDING_ANIMATION_SET_H_

#include <stdint.h>

#include <vector>

#include "base/trace/recorded_event_handle.h"
#include "engine/animation/compositor/platform_compositor.h"
#include "engine/dom/nodes/document_timer.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Animation;
class Document;

// Opens a complete trace event in the animation category (null handle while it is off); the
// caller closes it with the same name.
base::RecordedEventHandle BeginCompleteTraceEvent(const char* name);
void EndCompleteTraceEvent(const char* name, base::RecordedEventHandle handle);

class PendingAnimationSet {
 public:
  explicit PendingAnimationSet(Document* document);

  void Add(Animation* animation);
  // Commits every pending animation; `ids` are the elements composited in this frame (null: not
  // known). True when another animation frame is needed to finish what was started.
  bool Update(const CompositedElementIdSet* ids, bool start_on_compositor);
  // The compositor started the animations of `group` (0: every group) at monotonic time `time`.
  void NotifyCompositorStarted(double time, uint32_t group);
  void OnTimer();

  size_t pending_count() const { return pending_.size(); }
  size_t waiting_count() const { return waiting_.size(); }
  uint32_t group_counter() const { return group_counter_; }
  void set_group_counter_for_testing(uint32_t value) { group_counter_ = value; }
  bool timer_active() const { return timer_.IsActive(); }

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  // Whether the animation's timeline document has a frame that is shown in a page.
  static bool HasFrameWithView(const Animation& animation);
  // The timeline's current time, NaN without a frame.
  static double TimelineTimeOf(const Animation& animation);

  Document* document_;
  std::vector<Animation*> pending_;
  std::vector<Animation*> waiting_;
  DocumentTimer timer_;
  uint32_t group_counter_ = 1;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_PENDING_ANIMATION_SET_H_
