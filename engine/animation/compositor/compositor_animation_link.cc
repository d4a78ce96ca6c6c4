/*
 * Ties a compositor animation to the engine animation that serves as its delegate, and takes it
 * down when asked or when the collector finds the link dead.
 */
#include "engine/animation/compositor/compositor_animation_link.h"

#include "engine/animation/animation.h"
#include "engine/heap/gc_collection.h"

namespace engine {

CompositorAnimationLink::CompositorAnimationLink(Animation* animation)
    : compositor_animation_(PlatformCompositor::Get().CreateAnimation()), animation_(animation) {
  RegisterPreFinalizer(this);
  compositor_animation_->SetDelegate(animation);
}

CompositorAnimationLink::~CompositorAnimationLink() = default;

void CompositorAnimationLink::DestroyCompositorAnimation() {
  // A repeated call does nothing, so explicit destruction and PreFinalize can both come here.
  if (compositor_animation_ == nullptr) return;
  compositor_animation_->SetDelegate(nullptr);
  compositor_animation_.reset();
}

bool CompositorAnimationLink::PreFinalize() {
  // A link still alive is left untouched, and false reports that nothing was torn down.
  if (CurrentGcThreadData() == nullptr || IsGcObjectAlive(this)) return false;
  if (animation_ != nullptr) animation_->DropCompositorLink();
  // The compositor must never call back into a collected delegate.
  DestroyCompositorAnimation();
  return true;
}

void CompositorAnimationLink::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(animation_);
}

}  // namespace engine
