/*
 * Stores compositor animations, their keyframe models and the clients of timelines in plain lists,
 * without running anything. The engine gets an animation from the process-wide compositor,
 * attaches an element and adds models, each owning a clone of its curve. Models are removed by id,
 * so callers must remember the ids they were given. Start reports travel the other way, from
 * ReportStarted to the delegate.
 */
#include "engine/animation/compositor/platform_compositor.h"

#include <algorithm>

namespace engine {

CompositorKeyframeModel::CompositorKeyframeModel(const CompositorCurve& curve,
                                                 CompositorTargetKind target, int32_t id,
                                                 uint32_t group)
    : curve_(curve.Clone()),
      target_(target),
      id_(id != 0 ? id : PlatformCompositor::Get().NextKeyframeModelId()),
      group_(group) {}

PlatformCompositorAnimation::~PlatformCompositorAnimation() = default;

void PlatformCompositorAnimation::AttachElement(const CompositorElementId& id) {
  element_id_ = id;
  attached_ = true;
}

void PlatformCompositorAnimation::DetachElement() {
  element_id_ = CompositorElementId();
  attached_ = false;
}

void PlatformCompositorAnimation::AddKeyframeModel(std::unique_ptr<CompositorKeyframeModel> model) {
  // Takes ownership; a null model is dropped, so the list never holds null.
  if (model != nullptr) models_.push_back(std::move(model));
}

bool PlatformCompositorAnimation::RemoveKeyframeModel(int32_t id) {
  auto found = std::find_if(models_.begin(), models_.end(),
                            [id](const auto& model) { return model->id() == id; });
  if (found == models_.end()) return false;
  models_.erase(found);
  return true;
}

void PlatformCompositorAnimation::ReportStarted(double monotonic_time, uint32_t group) {
  if (delegate_ != nullptr) delegate_->OnCompositorAnimationStarted(monotonic_time, group);
}

void PlatformCompositorTimeline::AddAnimation(CompositorAnimationClient* client) {
  // Adding a client twice keeps one entry. The list does not own its clients, so each must be
  // removed before it is destroyed.
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) {
    clients_.push_back(client);
  }
}

void PlatformCompositorTimeline::RemoveAnimation(CompositorAnimationClient* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

PlatformCompositor& PlatformCompositor::Get() {
  // Never deleted, so it stays usable while other static objects are destroyed at exit.
  static PlatformCompositor* const compositor = new PlatformCompositor();
  return *compositor;
}

bool PlatformCompositor::CanCompositeFilters(
    const std::vector<runtime_base::FilterOperation>& operations) const {
  return std::none_of(operations.begin(), operations.end(), [](const auto& operation) {
    return operation.kind == runtime_base::FilterOperation::kReference;
  });
}

bool PlatformCompositor::TransformOperationBlocksCompositing(
    const runtime_base::TransformOperation& operation) {
  using Kind = runtime_base::TransformOperationKind;
  switch (operation.kind) {
    case Kind::kTranslateX:
    case Kind::kTranslateY:
    case Kind::kTranslate:
    case Kind::kTranslateZ:
    case Kind::kTranslate3D:
      // Translating by 10px and 50% blocks because y is not fixed; z is not looked at.
      return !operation.x.IsFixed() || !operation.y.IsFixed();
    default:
      return false;
  }
}

std::unique_ptr<PlatformCompositorAnimation> PlatformCompositor::CreateAnimation() const {
  return std::make_unique<PlatformCompositorAnimation>();
}

int32_t PlatformCompositor::NextKeyframeModelId() {
  // Restarts before the signed counter could overflow: after 2147483647 the next id is 1, never 0.
  if (last_model_id_ == std::numeric_limits<int32_t>::max()) last_model_id_ = 0;
  return ++last_model_id_;
}

}  // namespace engine
