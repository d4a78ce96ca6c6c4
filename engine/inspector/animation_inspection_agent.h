// AnimationInspectionAgent: lets an inspection client watch the animations of the inspected frames
// and slow down, pause, seek and retime them. The agent never changes a page's animation itself:
// the first command that controls one makes a clone (a new animation with a copy of its keyframe
// effect on the same timeline, started at the same time), marks the page's animation as replaced
// so the engine stops applying it, and applies every later change to the clone. Releasing the
// animation cancels the clone and gives the page's animation back.
//
//   AnimationInspectionAgent agent(&frames, &node_ids, debugger);
//   connection.AddAgent(&agent);   // wires the domain
//   ...                            // the client enables it; play-state changes reach the agent
//
// Times to and from the client are milliseconds; rates are plain factors. Main thread only.

#ifndef ENGINE_INSPECTOR_ANIMATION_INSPECTION_AGENT_H_
#define ENGINE_INSPECTOR_ANIMATION_INSPECTION_AGENT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/inspector/animation_inspection_bindings.h"
#include "engine/inspector/protocol_agent.h"

namespace engine {

class InProcessFrame;
class InspectedFrames;
class Keyframe;
class KeyframeEffect;
class ScriptDebugger;

// The three type texts of the records.
inline constexpr char kStyleTransitionType[] = "CSSTransition";
inline constexpr char kStyleAnimationType[] = "CSSAnimation";
inline constexpr char kScriptAnimationType[] = "WebAnimation";

class AnimationInspectionAgent final : public ProtocolAgent, public AnimationInspectionBackend {
 public:
  AnimationInspectionAgent(InspectedFrames* frames, ScriptDebugger* script_debugger);
  ~AnimationInspectionAgent() override;

  // AnimationInspectionBackend.
  ResponseStatus Enable() override;
  ResponseStatus Disable() override;
  ResponseStatus GetTimelineRate(double* out_playback_rate) override;
  ResponseStatus SetTimelineRate(double playback_rate) override;
  ResponseStatus GetAnimationCurrentTime(const RefString& id, double* out_current_time) override;
  ResponseStatus SetAnimationsPaused(std::unique_ptr<std::vector<RefString>> animations,
                                     bool paused) override;
  ResponseStatus SetAnimationTiming(const RefString& animation_id, double duration,
                                    double delay) override;
  ResponseStatus SeekAnimations(std::unique_ptr<std::vector<RefString>> animations,
                                double current_time) override;
  ResponseStatus ReleaseAnimations(std::unique_ptr<std::vector<RefString>> animations) override;
  ResponseStatus ResolveAnimationObject(const RefString& animation_id,
                                        RefString* out_remote_object) override;

  // ProtocolAgent.
  void Restore() override;

  bool IsEnabled() const;

  // Hooks. The first frame's animations are forgotten (only the root frame empties the maps) and
  // the frame follows the persisted rate; a frame made later follows the root frame's rate.
  void ForgetAnimationsForFrame(InProcessFrame* frame);
  void ApplyRateToFrame(InProcessFrame* frame);
  void OnPlayStateChanged(Animation* animation, AnimationPlayState old_state,
                          AnimationPlayState new_state);

  // Record builders (BuildAnimationRecord also enters the animation into the maps).
  std::unique_ptr<AnimationInspectionRecord> BuildAnimationRecord(Animation* animation);
  std::unique_ptr<AnimationInspectionEffect> BuildEffectRecord(KeyframeEffect* effect,
                                                               bool is_transition);
  std::unique_ptr<AnimationInspectionKeyframes> BuildKeyframesRecord(KeyframeEffect* effect);
  std::unique_ptr<AnimationInspectionKeyframe> BuildKeyframeRecord(const Keyframe& keyframe);
  RefString StyleIdentity(Animation* animation);
  double StartTimeOnRootTimeline(Animation* animation);

  // The clone standing in for `animation` (made on first need); null when none can be made.
  Animation* CloneFor(Animation* animation);

  // Tests.
  bool cloning() const { return cloning_; }
  size_t clone_count() const { return clones_.size(); }
  Animation* CloneOf(const RefString& id) const;
  AnimationInspectionNotifier* notifier() const { return notifier_.get(); }

 protected:
  void WireDomain(ProtocolRouter* router) override;
  ResponseStatus DisableDomain() override { return Disable(); }

 private:
  static std::string IdOf(const Animation* animation);
  // The animation the id names, or null.
  Animation* Find(const RefString& id) const;
  Animation* ControlledAnimation(const RefString& id) const;
  double PersistedRate() const;
  void ForgetAll();
  // Every inspected frame's document timeline at `rate`.
  void ApplyRate(double rate);

  InspectedFrames* frames_;
  ScriptDebugger* script_debugger_;
  std::unique_ptr<AnimationInspectionNotifier> notifier_;
  std::unordered_map<std::string, GcRootHandle<Animation>> animations_;
  std::unordered_map<std::string, GcRootHandle<Animation>> clones_;
  std::unordered_map<std::string, std::string> types_;
  std::unordered_set<std::string> released_;
  bool cloning_ = false;
};

// Routes the engine's play-state changes of inspected pages to their enabled animation agents for
// the scope (installed by the page's inspection session).
class ScopedAnimationPlayStateRouting {
 public:
  ScopedAnimationPlayStateRouting();
  ~ScopedAnimationPlayStateRouting();
  ScopedAnimationPlayStateRouting(const ScopedAnimationPlayStateRouting&) = delete;
  ScopedAnimationPlayStateRouting& operator=(const ScopedAnimationPlayStateRouting&) = delete;

 private:
  AnimationPlayStateWatcher* previous_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_ANIMATION_INSPECTION_AGENT_H_
