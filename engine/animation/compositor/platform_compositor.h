// The compositor as the animation engine sees it: compositor animations that carry keyframe
// models (curves of numbers, filter lists or transform lists with their timing), compositor
// timelines that hold the animations of one document timeline, the element ids animations attach
// to, and the process-wide answers about what the compositor can run.
//
//   PlatformCompositor& compositor = PlatformCompositor::Get();
//   if (compositor.RunsOnCompositorThread()) {
//     std::unique_ptr<PlatformCompositorAnimation> animation = compositor.CreateAnimation();
//     animation->AttachElement(CompositorElementId{node_id, 0});
//     animation->AddKeyframeModel(std::move(model));
//   }
//
// No compositor thread runs animations in this engine yet: these objects record what is handed
// to them (tests read the records and play the compositor's part by reporting start times), and
// "runs on a compositor thread" answers false unless a test switches it on, so animations run on
// the main thread. The threaded compositor of the graphics layer replaces the recording bodies;
// the calls stay. Main thread only.

#ifndef ENGINE_ANIMATION_COMPOSITOR_PLATFORM_COMPOSITOR_H_
#define ENGINE_ANIMATION_COMPOSITOR_PLATFORM_COMPOSITOR_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/animation/timing/animation_timing.h"
#include "engine/animation/timing/timing_function.h"
#include "engine/heap/open_hash_table.h"
#include "runtime_base/style/style_filter_data.h"
#include "runtime_base/style/style_transform_data.h"

namespace engine {

// An element as the compositor names it: the node's id and a namespace (0 for the element's own
// layer).
struct CompositorElementId {
  uint32_t node_id = 0;
  uint32_t name_space = 0;

  // The pair as one key (node ids start at 1, so a real pair is never 0).
  uint64_t Packed() const { return (static_cast<uint64_t>(node_id) << 32) | name_space; }
  bool operator==(const CompositorElementId& other) const = default;
};

// The ids of the elements composited in one frame, as packed pairs.
class CompositedElementIdSet {
 public:
  void Add(const CompositorElementId& id) { ids_.Add(id.Packed()); }
  bool Contains(const CompositorElementId& id) const { return ids_.Find(id.Packed()) != nullptr; }
  uint32_t size() const { return ids_.size(); }

 private:
  OpenHashTable<IntegerKeyTraits<uint64_t>> ids_;
};

// What a keyframe model animates on the compositor.
enum CompositorTargetKind : int32_t {
  kCompositorTargetTransform = 0,
  kCompositorTargetOpacity = 1,
  kCompositorTargetFilter = 2,
};

// One keyframe of a curve: the time (the keyframe's offset), the value and the easing towards the
// next keyframe.
template <typename Value>
struct CompositorCurveKeyframe {
  double time = 0;
  Value value{};
  TimingFunctionRef easing;
};

// The keyframes of one property over one iteration, with the easing of the whole iteration and
// the duration the keyframe times are scaled by.
class CompositorCurve {
 public:
  enum Kind : int32_t { kFloat = 0, kFilter = 1, kTransform = 2 };
  virtual ~CompositorCurve() = default;
  virtual Kind kind() const = 0;
  virtual std::unique_ptr<CompositorCurve> Clone() const = 0;

  const TimingFunctionRef& timing_function() const { return timing_function_; }
  void SetTimingFunction(TimingFunctionRef function) { timing_function_ = std::move(function); }
  double scaled_duration() const { return scaled_duration_; }
  void SetScaledDuration(double duration) { scaled_duration_ = duration; }

 private:
  TimingFunctionRef timing_function_;
  double scaled_duration_ = 1;
};

template <typename Value, CompositorCurve::Kind kKind>
class CompositorKeyframeCurve final : public CompositorCurve {
 public:
  using KeyframeType = CompositorCurveKeyframe<Value>;
  Kind kind() const override { return kKind; }
  std::unique_ptr<CompositorCurve> Clone() const override {
    return std::make_unique<CompositorKeyframeCurve>(*this);
  }
  void AddKeyframe(KeyframeType keyframe) { keyframes_.push_back(std::move(keyframe)); }
  const std::vector<KeyframeType>& keyframes() const { return keyframes_; }

 private:
  std::vector<KeyframeType> keyframes_;
};

using CompositorFloatCurve = CompositorKeyframeCurve<float, CompositorCurve::kFloat>;
using CompositorFilterCurve =
    CompositorKeyframeCurve<std::vector<runtime_base::FilterOperation>, CompositorCurve::kFilter>;
using CompositorTransformCurve =
    CompositorKeyframeCurve<runtime_base::TransformOperationList, CompositorCurve::kTransform>;

// One property's animation as the compositor runs it: its own copy of the curve, what it
// animates, its id and group, and the timing.
class CompositorKeyframeModel {
 public:
  // Copies `curve`. A model id of 0 lets the compositor assign the next free id.
  CompositorKeyframeModel(const CompositorCurve& curve, CompositorTargetKind target, int32_t id,
                          uint32_t group);

  const CompositorCurve& curve() const { return *curve_; }
  CompositorTargetKind target() const { return target_; }
  int32_t id() const { return id_; }
  uint32_t group() const { return group_; }

  // NaN until set: the compositor starts the model when it first runs it.
  double start_time = std::numeric_limits<double>::quiet_NaN();
  double iterations = 1;
  double iteration_start = 0;
  double time_offset = 0;
  PlaybackDirection direction = PlaybackDirection::kNormal;
  double playback_rate = 1;
  FillMode fill_mode = FillMode::kNone;

 private:
  std::unique_ptr<CompositorCurve> curve_;
  CompositorTargetKind target_;
  int32_t id_;
  uint32_t group_;
};

// Told when the compositor started a group of keyframe models (monotonic seconds).
class CompositorAnimationDelegate {
 public:
  virtual ~CompositorAnimationDelegate() = default;
  virtual void OnCompositorAnimationStarted(double monotonic_time, uint32_t group) = 0;
};

// The compositor animation of one animation: the keyframe models handed over, the element they
// animate and the delegate told of their start.
class PlatformCompositorAnimation {
 public:
  virtual ~PlatformCompositorAnimation();

  void SetDelegate(CompositorAnimationDelegate* delegate) { delegate_ = delegate; }
  CompositorAnimationDelegate* delegate() const { return delegate_; }

  void AttachElement(const CompositorElementId& id);
  void DetachElement();
  bool IsElementAttached() const { return attached_; }
  const CompositorElementId& element_id() const { return element_id_; }

  void AddKeyframeModel(std::unique_ptr<CompositorKeyframeModel> model);
  // Removes the model of `id`; false when there is none.
  bool RemoveKeyframeModel(int32_t id);
  const std::vector<std::unique_ptr<CompositorKeyframeModel>>& keyframe_models() const {
    return models_;
  }

  // The compositor's start report for `group`: tells the delegate, if any.
  void ReportStarted(double monotonic_time, uint32_t group);

 private:
  CompositorAnimationDelegate* delegate_ = nullptr;
  CompositorElementId element_id_;
  bool attached_ = false;
  std::vector<std::unique_ptr<CompositorKeyframeModel>> models_;
};

// What a compositor timeline asks of an animation it holds.
class CompositorAnimationClient {
 public:
  virtual ~CompositorAnimationClient() = default;
  // The client's compositor animation, or null.
  virtual PlatformCompositorAnimation* CompositorAnimationOf() = 0;
};

// The animations the compositor runs for one document timeline.
class PlatformCompositorTimeline {
 public:
  void AddAnimation(CompositorAnimationClient* client);
  void RemoveAnimation(CompositorAnimationClient* client);
  const std::vector<CompositorAnimationClient*>& clients() const { return clients_; }

 private:
  std::vector<CompositorAnimationClient*> clients_;
};

// The process-wide compositor answers and factory.
class PlatformCompositor {
 public:
  static PlatformCompositor& Get();

  // Whether animations can run on a compositor thread (false until the threaded compositor
  // exists, or a test switches it on).
  bool RunsOnCompositorThread() const { return runs_on_compositor_thread_; }
  void set_runs_on_compositor_thread_for_testing(bool value) { runs_on_compositor_thread_ = value; }

  // Elements may be attached without a composited layer of their own when either switch is on:
  // the whole page composited at paint time, or animations that own no layer.
  bool paint_time_compositing() const { return paint_time_compositing_; }
  bool layerless_animations() const { return layerless_animations_; }
  bool LayerlessAttachAllowed() const { return paint_time_compositing_ || layerless_animations_; }
  void set_paint_time_compositing_for_testing(bool value) { paint_time_compositing_ = value; }
  void set_layerless_animations_for_testing(bool value) { layerless_animations_ = value; }

  // Whether the compositor can run a filter list: reference filters name an element of a
  // document, which only the main thread paints.
  bool CanCompositeFilters(const std::vector<runtime_base::FilterOperation>& operations) const;
  // Whether a transform operation keeps its animation on the main thread: translations by
  // percentages or calculated lengths resolve against the box that layout sizes.
  static bool TransformOperationBlocksCompositing(
      const runtime_base::TransformOperation& operation);

  std::unique_ptr<PlatformCompositorAnimation> CreateAnimation() const;
  // The next id for a keyframe model made with id 0 (never 0).
  int32_t NextKeyframeModelId();

 private:
  bool runs_on_compositor_thread_ = false;
  bool paint_time_compositing_ = false;
  bool layerless_animations_ = false;
  int32_t last_model_id_ = 0;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_COMPOSITOR_PLATFORM_COMPOSITOR_H_
