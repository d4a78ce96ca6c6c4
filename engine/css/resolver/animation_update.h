// AnimationUpdate: the style-driven animation changes computed while one style is built.
//
// Stand-in until the animation engine lands (the style-driven animation and transition update):
// the record is always empty, and code that would compute or apply animation changes must never
// be reached while no style has animation or transition lists. EnterAnimationCode traps to prove
// it: the resolver calls it only where such lists or an element's animation data would lead.

#ifndef ENGINE_CSS_RESOLVER_ANIMATION_UPDATE_H_
#define ENGINE_CSS_RESOLVER_ANIMATION_UPDATE_H_

#include "base/check/check.h"

namespace engine {

class AnimationUpdate {
 public:
  bool IsEmpty() const { return true; }
  void Clear() {}
};

// The entry into animation code; traps while animations are not built.
inline void EnterAnimationCode(const char* where) { KILN_NOTREACHED(where); }

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_ANIMATION_UPDATE_H_
