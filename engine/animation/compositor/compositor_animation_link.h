// CompositorAnimationLink: owns the compositor animation of one animation while the animation has
// handed (or is about to hand) its effect to the compositor. The animation is the compositor
// animation's delegate; the link forgets the animation when the animation drops it.
//
//   auto* link = MakeGarbageCollected<CompositorAnimationLink>(animation);
//   link->compositor_animation()->AttachElement(id);
//
// Should the animation be collected with its link still in place, the link's pre-finalizer
// detaches and destroys the compositor animation first, so the compositor never calls a dead
// delegate. Collected object of the main thread.

#ifndef ENGINE_ANIMATION_COMPOSITOR_COMPOSITOR_ANIMATION_LINK_H_
#define ENGINE_ANIMATION_COMPOSITOR_COMPOSITOR_ANIMATION_LINK_H_

#include <memory>

#include "engine/animation/compositor/platform_compositor.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Animation;

class CompositorAnimationLink final {
 public:
  explicit CompositorAnimationLink(Animation* animation);
  ~CompositorAnimationLink();
  CompositorAnimationLink(const CompositorAnimationLink&) = delete;
  CompositorAnimationLink& operator=(const CompositorAnimationLink&) = delete;

  PlatformCompositorAnimation* compositor_animation() const { return compositor_animation_.get(); }
  Animation* animation() const { return animation_; }
  // Destroys the compositor animation (its delegate cleared first).
  void DestroyCompositorAnimation();
  void ForgetAnimation() { animation_ = nullptr; }

  // Runs in the collection that finds the link dead: false while the link is alive or no heap is
  // active; otherwise drops the link from an animation that still holds it. True when it ran.
  bool PreFinalize();

  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  std::unique_ptr<PlatformCompositorAnimation> compositor_animation_;
  Animation* animation_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_COMPOSITOR_COMPOSITOR_ANIMATION_LINK_H_
