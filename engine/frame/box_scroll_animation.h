// BoxScrollAnimations: a script's scroll of an element's own scrolling box that moves over the
// next animation frames rather than at once. A smooth scroll (asked for, or automatic while the
// box's scroll-behavior style is smooth) starts where the box stands and eases to its target,
// one step per animation frame of the element's document; any other scroll of the box lands at
// once and ends the one under way.
//
//   engine::BoxScrollAnimations::ScrollBox(element, target, engine::ScrollBehavior::kSmooth);
//   // ... frames go by ...
//   bool moving = engine::BoxScrollAnimations::InProgress(element);
//
// Targets are layout units from the box's scroll origin (what the layout hook's ScrollBoxTo
// takes). The element stays alive while its scroll is under way; a box that loses its scrolling
// area or its layout ends the scroll where it stands. Main thread only.

#ifndef ENGINE_FRAME_BOX_SCROLL_ANIMATION_H_
#define ENGINE_FRAME_BOX_SCROLL_ANIMATION_H_

#include <stdint.h>

#include "engine/dom/names/scroll_to_options.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

class Element;

class BoxScrollAnimations {
 public:
  // Scrolls the element's box to `target` as `behavior` says (auto reads the box's style).
  static void ScrollBox(Element* element, runtime_base::SubpixelPoint target,
                        ScrollBehavior behavior);
  // Whether a smooth scroll of the element's box is under way.
  static bool InProgress(const Element* element);
  // Ends the element's smooth scroll where it stands (nothing when none is under way).
  static void Cancel(const Element* element);
  // How long a smooth scroll over `distance` pixels takes, in seconds.
  static double DurationSeconds(double distance);
  // The share of the way covered at `progress` (0 to 1) of the time: slow at both ends.
  static double Eased(double progress);

 private:
  static void Step(Element* element, uint64_t generation);
};

}  // namespace engine

#endif  // ENGINE_FRAME_BOX_SCROLL_ANIMATION_H_
