// MediaElementTimer: a timer a media element runs for itself: one-shot or repeating, it posts its
// task on the runner of the element's document (its window's runner, else the thread's default
// runner) and calls one member operation of the element when the task runs, unless the timer was
// stopped or started again meanwhile. The runner is asked of the element at every post, so a timer
// follows its element into another document.
//
//   MediaElementTimer load_timer(element, &MediaElement::OnLoadTimer);
//   load_timer.StartOneShot(base::Duration(), KILN_FROM_HERE);
//   progress_timer.StartRepeating(base::Duration::FromMilliseconds(350), KILN_FROM_HERE);
//
// Owned by its element (a member), which outlives it; a timer going away stops, so a task it
// posted finds nothing to run. Without a runner a started timer stays active but never fires.
// Main thread only.

#ifndef ENGINE_HTML_MEDIA_MEDIA_ELEMENT_TIMER_H_
#define ENGINE_HTML_MEDIA_MEDIA_ELEMENT_TIMER_H_

#include <stdint.h>

#include <memory>

#include "base/callback/code_location.h"
#include "base/time/time_values.h"

namespace engine {

class MediaElement;

class MediaElementTimer {
 public:
  using Fired = void (MediaElement::*)();

  MediaElementTimer(MediaElement* owner, Fired fired);
  ~MediaElementTimer() { Stop(); }
  MediaElementTimer(const MediaElementTimer&) = delete;
  MediaElementTimer& operator=(const MediaElementTimer&) = delete;

  void StartOneShot(base::Duration delay, const base::CodeLocation& location);
  // Fires every `interval`, the first time one interval from now.
  void StartRepeating(base::Duration interval, const base::CodeLocation& location);
  void Stop();
  bool IsActive() const { return state_->active; }

 private:
  struct State {
    MediaElement* owner = nullptr;
    Fired fired = nullptr;
    uint64_t generation = 0;
    bool active = false;
    bool repeating = false;
    base::Duration interval;
    base::CodeLocation location;
  };
  static void Post(const std::shared_ptr<State>& state, base::Duration delay);
  void Start(base::Duration delay, bool repeating, const base::CodeLocation& location);
  static void Run(const std::weak_ptr<State>& weak, uint64_t generation);

  std::shared_ptr<State> state_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_MEDIA_ELEMENT_TIMER_H_
