// What keyframe effects ask of the accelerated compositor, answered for a process where nothing
// runs on a compositor: no model is eligible, no target can take a compositor animation and no
// player exists, so effects always run on the main thread. The compositor synchronisation and
// eligibility code replaces these answers with the real tests and starts.

#ifndef ENGINE_ANIMATION_COMPOSITOR_ANIMATION_STAND_IN_H_
#define ENGINE_ANIMATION_COMPOSITOR_ANIMATION_STAND_IN_H_

#include <stdint.h>

#include <vector>

namespace engine {

class Animation;
class Element;
class KeyframeModel;
struct AnimationTiming;

namespace compositor_stand_in {

// Whether `model` with `timing` may run on the compositor for `target` at `rate`.
inline bool ModelEligible(const AnimationTiming&, const Element&, const Animation*,
                          const KeyframeModel&, double) {
  return false;
}
// Whether `target` can carry compositor animations.
inline bool TargetEligible(const Element&) { return false; }
// Starts `model` on the compositor, filling `ids`; never reached while nothing is eligible.
inline void Start(const KeyframeModel&, const AnimationTiming&, uint32_t, double, double,
                  Animation*, std::vector<uint32_t>*, double) {}
// Whether `animation` has a compositor player, and removes `id` from it.
inline bool HasPlayer(const Animation*) { return false; }
inline void RemoveFromPlayer(Animation*, uint32_t) {}
// Cancels the compositor copies of `animation`.
inline void CancelCopies(Animation*) {}

}  // namespace compositor_stand_in
}  // namespace engine

#endif  // ENGINE_ANIMATION_COMPOSITOR_ANIMATION_STAND_IN_H_
