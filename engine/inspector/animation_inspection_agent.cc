/*
 * Reports the animations of the inspected frames to a client and carries out the client's commands
 * on them. Play-state changes come in through the router at the end, which passes them to the
 * agents of the animation's document; an agent answers a first run with a full record and a stop
 * with a bare id. Building a record also enters the animation in the id map, and commands find
 * animations only through that map, so an id works once its record is built and until it is
 * released or forgotten. Commands that control an animation go through a second map from the same
 * id to its clone. The timeline rate is kept apart from this, in the agent state, so that it can
 * be applied again on restore.
 */
#include "engine/inspector/animation_inspection_agent.h"

#include <stdint.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <v8.h>

#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/keyframe.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/effects/transition_keyframe_model.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/window_proxy.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/script_debugger.h"

namespace engine {
namespace {

// The three keys below name entries of the agent state. The same key has to serve the write and
// the later read: Restore depends on finding what Enable and SetTimelineRate stored.
constexpr char kAgentStateKey[] = "animationInspection";
constexpr char kEnabledKey[] = "enabled";
constexpr char kPlaybackRateKey[] = "playbackRate";
// The object group of the script objects handed out; the same text as the started event's member.
constexpr char kObjectGroup[] = "animation";

constexpr char kNoAnimationMessage[] = "no animation has that id";
constexpr char kNoCloneToPauseMessage[] = "the animation cannot be paused from here";
constexpr char kNoCloneToSeekMessage[] = "the animation cannot be seeked from here";
constexpr char kNoScriptObjectMessage[] = "the animation has no script object";
constexpr char kBadTimelineRateMessage[] = "the playback rate is not a finite number";
constexpr char kBadTimingMessage[] =
    "the duration and delay must be finite and add up to more than zero";
constexpr char kTimingRefusedMessage[] = "the animation refused that timing";

// The switch has no default label, so a compiler can point out an enumerator added later without a
// text. The return after it is reached only by a value outside the enumerators. DirectionText
// works the same way.
const char* FillText(FillMode fill) {
  switch (fill) {
    case FillMode::kNone:
      return "none";
    case FillMode::kForwards:
      return "forwards";
    case FillMode::kBackwards:
      return "backwards";
    case FillMode::kBoth:
      return "both";
    case FillMode::kAuto:
      return "auto";
  }
  return "auto";
}

const char* DirectionText(PlaybackDirection direction) {
  switch (direction) {
    case PlaybackDirection::kNormal:
      return "normal";
    case PlaybackDirection::kReverse:
      return "reverse";
    case PlaybackDirection::kAlternate:
      return "alternate";
    case PlaybackDirection::kAlternateReverse:
      return "alternate-reverse";
  }
  return "normal";
}

// A null timing function stands for linear easing, so the client gets a text in either case.
RefString EasingText(const TimingFunction* easing) {
  return MakeProtocolTextFromUtf8(easing != nullptr ? easing->ToText() : std::string("linear"));
}

RefString TextOf(const std::string& text) { return MakeProtocolTextFromUtf8(text); }

// A pause set for testing does not count as paused here. Records and commands use this check
// instead of paused(), so such an animation is treated as running.
bool EffectivelyPaused(const Animation* animation) {
  return animation->paused() && !animation->paused_for_testing();
}

// Gives null for a null frame as well as for a frame without a document, so callers can pass
// frames_->root() or a listed frame unchecked and test only the result.
DocumentTimeline* TimelineOfFrame(InProcessFrame* frame) {
  Document* document = frame != nullptr ? frame->document() : nullptr;
  return document != nullptr ? DocumentTimeline::Of(*document) : nullptr;
}

// Standard Base64 (padded) of `bytes`.
std::string Base64(const uint8_t* bytes, size_t size) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each round turns up to three bytes into four characters. Missing bytes count as zero bits and
  // their characters become '='. For the single byte 0x4D the group is 0x4D0000, whose top two
  // six-bit parts are 19 and 16, giving "TQ==".
  for (size_t i = 0; i < size; i += 3) {
    uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < size) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < size) group |= bytes[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < size ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < size ? kAlphabet[group & 63] : '=';
  }
  return out;
}

// A stable digest of a text: two 64-bit FNV-1a sums with different seeds, back to back.
void Digest(const std::string& text, uint8_t out[16]) {
  uint64_t sums[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
  for (uint64_t& sum : sums) {
    for (unsigned char c : text) {
      sum ^= c;
      sum *= 0x100000001b3ull;
    }
  }
  // Writes each sum with its lowest byte first: out[0] to out[7] come from the first sum, out[8]
  // to out[15] from the second. Shifting instead of copying memory keeps the result the same on
  // machines of either byte order.
  for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(sums[i / 8] >> (8 * (i % 8)));
}

// The copy of a clone's keyframe model: the same kind with the same keyframes.
KeyframeModel* CopyModel(KeyframeModel* model) {
  if (model == nullptr) return nullptr;
  // The kind must survive the copy, because SetAnimationTiming and BuildEffectRecord read a
  // transition's delay from its keyframes. The model gets an empty timing function; the keyframes
  // carry their own easings.
  if (dynamic_cast<TransitionKeyframeModel*>(model) != nullptr) {
    return CreateTransitionKeyframeModel(model->keyframes(), TimingFunctionRef());
  }
  return KeyframeModel::Create(model->keyframes(), TimingFunctionRef());
}

}  // namespace

AnimationInspectionAgent::AnimationInspectionAgent(InspectedFrames* frames,
                                                   ScriptDebugger* script_debugger)
    : ProtocolAgent(AgentKind::kAnimation, kAgentStateKey),
      frames_(frames),
      script_debugger_(script_debugger) {}

AnimationInspectionAgent::~AnimationInspectionAgent() = default;

// The notifier is made here and not in the constructor, since it needs the channel. Until then
// notifier_ is null, which is why OnPlayStateChanged tests it before each event.
void AnimationInspectionAgent::WireDomain(ProtocolRouter* router) {
  AnimationInspectionDispatcher::Wire(router, this);
  notifier_ = std::make_unique<AnimationInspectionNotifier>(channel());
}

// Enabled takes both the stored flag and a place in the list of instrumenting agents. The flag
// alone can be left from an earlier session that Restore has yet to bring back. The cast to
// ProtocolAgent matters because this class has two bases and the list is searched by the address
// of that one.
bool AnimationInspectionAgent::IsEnabled() const {
  return state() != nullptr && GetAgentStateBoolean(kEnabledKey) &&
         instrumenting_agents() != nullptr &&
         instrumenting_agents()
             ->AgentsOf(AgentKind::kAnimation)
             .Contains(static_cast<ProtocolAgent*>(const_cast<AnimationInspectionAgent*>(this)));
}

std::string AnimationInspectionAgent::IdOf(const Animation* animation) {
  return std::to_string(animation->sequence_number());
}

// Falls back to 1, normal speed, when there is no state, no stored entry, an entry that is not a
// number or one that is not finite. Callers can therefore pass the result straight to
// SetTimelineRate, which refuses rates that are not finite.
double AnimationInspectionAgent::PersistedRate() const {
  double rate = 1;
  const ProtocolValue* value = state() != nullptr ? state()->Get(kPlaybackRateKey) : nullptr;
  if (value == nullptr || !value->AsDouble(&rate) || !std::isfinite(rate)) return 1;
  return rate;
}

// Emptying released_ together with the maps means that an animation released earlier can be
// announced again when it next runs.
void AnimationInspectionAgent::ForgetAll() {
  animations_.clear();
  types_.clear();
  clones_.clear();
  released_.clear();
}

void AnimationInspectionAgent::ApplyRate(double rate) {
  if (frames_ == nullptr) return;
  for (InProcessFrame* frame : frames_->Frames()) {
    if (DocumentTimeline* timeline = TimelineOfFrame(frame)) timeline->SetPlaybackRate(rate);
  }
}

// Only marks the agent as enabled; animations already running are not collected here. An animation
// becomes known when its next change to running or finished arrives.
ResponseStatus AnimationInspectionAgent::Enable() {
  if (state() == nullptr) return ResponseStatus::ServerError(kNotAvailableMessage);
  MarkEnabled(kEnabledKey);
  return ResponseStatus::Success();
}

// The rate is reset through SetTimelineRate, so the stored rate becomes 1 as well and a later
// Restore does not bring back the old one. The clones are cancelled before ForgetAll, because
// clones_ is the agent's only way to reach them by their page animation.
ResponseStatus AnimationInspectionAgent::Disable() {
  (void)SetTimelineRate(1);
  for (auto& [id, clone] : clones_) {
    if (clone.Get() != nullptr) clone->Cancel();
  }
  if (state() != nullptr) MarkDisabled(kEnabledKey);
  ForgetAll();
  return ResponseStatus::Success();
}

// The root frame's timeline speaks for the whole page, and ApplyRateToFrame copies the same value
// to later frames. Without a root document the answer is 1 and not an error.
ResponseStatus AnimationInspectionAgent::GetTimelineRate(double* out_playback_rate) {
  DocumentTimeline* root = TimelineOfFrame(frames_ != nullptr ? frames_->root() : nullptr);
  *out_playback_rate = root != nullptr ? root->playback_rate() : 1;
  return ResponseStatus::Success();
}

ResponseStatus AnimationInspectionAgent::SetTimelineRate(double playback_rate) {
  // A rate that is not finite would make every animation time of the page unresolvable.
  if (!std::isfinite(playback_rate)) return ResponseStatus::ServerError(kBadTimelineRateMessage);
  // The rate is applied even when there is no state to store it in; it then holds for the current
  // timelines only.
  ApplyRate(playback_rate);
  if (state() != nullptr) {
    SetAgentStateValue(kPlaybackRateKey, std::make_unique<ProtocolScalar>(playback_rate));
  }
  return ResponseStatus::Success();
}

// Enable comes first to enter the agent again, then the stored rate goes to the timelines.
// PersistedRate is read before SetTimelineRate writes, so the stored value is written back
// unchanged or, if it was unusable, replaced by 1.
void AnimationInspectionAgent::Restore() {
  if (!GetAgentStateBoolean(kEnabledKey)) return;
  (void)Enable();
  (void)SetTimelineRate(PersistedRate());
}

// For a frame other than the root the maps stay as they are, so ids from the other frames remain
// valid. The stored rate is then set on every inspected frame, not just on the one passed in.
void AnimationInspectionAgent::ForgetAnimationsForFrame(InProcessFrame* frame) {
  if (frames_ != nullptr && frame == frames_->root()) ForgetAll();
  (void)SetTimelineRate(PersistedRate());
}

void AnimationInspectionAgent::ApplyRateToFrame(InProcessFrame* frame) {
  if (state() == nullptr || !GetAgentStateBoolean(kEnabledKey)) return;
  DocumentTimeline* root = TimelineOfFrame(frames_ != nullptr ? frames_->root() : nullptr);
  DocumentTimeline* timeline = TimelineOfFrame(frame);
  if (root != nullptr && timeline != nullptr) timeline->SetPlaybackRate(root->playback_rate());
}

// Sends one started event per animation: building the record enters the id in animations_, so a
// later return to running finds it there and stays silent. Changes to idle or paused are reported
// by id even if no start was. Other states send nothing, and a released id is ignored until
// ForgetAll.
void AnimationInspectionAgent::OnPlayStateChanged(Animation* animation, AnimationPlayState,
                                                  AnimationPlayState new_state) {
  const std::string id = IdOf(animation);
  if (released_.count(id) != 0) return;
  if ((new_state == AnimationPlayState::kRunning || new_state == AnimationPlayState::kFinished) &&
      animations_.count(id) == 0) {
    // Built even without a notifier, since this step is what makes the id known to commands.
    std::unique_ptr<AnimationInspectionRecord> record = BuildAnimationRecord(animation);
    if (notifier_ != nullptr) notifier_->AnimationStarted(std::move(record));
  } else if (new_state == AnimationPlayState::kIdle || new_state == AnimationPlayState::kPaused) {
    if (notifier_ != nullptr) notifier_->AnimationStopped(TextOf(id));
  }
}

std::unique_ptr<AnimationInspectionRecord> AnimationInspectionAgent::BuildAnimationRecord(
    Animation* animation) {
  auto* effect = dynamic_cast<KeyframeEffect*>(animation->effect());
  Element* target = effect != nullptr ? effect->EffectTarget() : nullptr;
  ElementAnimationData* data = target != nullptr ? ElementAnimationData::From(*target) : nullptr;
  const char* type = kScriptAnimationType;
  RefString name = animation->id();
  // Transitions are tested first, then the element's running style animations. Whatever matches
  // neither, including an animation without a keyframe effect or target element, keeps the script
  // type.
  if (data != nullptr && data->IsRunningTransition(animation)) {
    type = kStyleTransitionType;
  } else if (data != nullptr) {
    for (const StyleAnimationRecord& running : data->running_style_animations()) {
      // The match is by sequence number, the same number the client's id is made from. The name
      // from the style record is used only where the animation has no id of its own.
      if (running.animation != nullptr &&
          running.animation->sequence_number() == animation->sequence_number()) {
        type = kStyleAnimationType;
        if (name.IsNull() || name.IsEmpty()) name = running.name.string();
      }
    }
  }
  const std::string id = IdOf(animation);
  animations_[id] = animation;
  // Must come before the StyleIdentity call below, which reads the type back from this map.
  types_[id] = type;

  auto record = std::make_unique<AnimationInspectionRecord>();
  record->id = TextOf(id);
  record->name = name.IsNull() ? MakeProtocolText("") : name;
  record->paused_state = EffectivelyPaused(animation);
  record->play_state = MakeProtocolText(PlayStateKeyword(animation->play_state()));
  record->playback_rate = animation->playback_rate();
  record->start_time = StartTimeOnRootTimeline(animation);
  record->current_time = animation->CurrentTime();
  // Comparing pointers is enough here, because type only ever points at one of the three shared
  // text arrays. Where the type comes from types_ it is a std::string, and the comparison is by
  // text.
  record->source = BuildEffectRecord(effect, type == kStyleTransitionType);
  record->type = MakeProtocolText(type);
  if (type != kScriptAnimationType) record->style_identity = StyleIdentity(animation);
  return record;
}

std::unique_ptr<AnimationInspectionEffect> AnimationInspectionAgent::BuildEffectRecord(
    KeyframeEffect* effect, bool is_transition) {
  auto record = std::make_unique<AnimationInspectionEffect>();
  if (effect == nullptr) {
    // An animation without a keyframe effect has no timing of its own to show.
    record->direction = MakeProtocolText("normal");
    record->fill = MakeProtocolText("none");
    record->easing = MakeProtocolText("linear");
    return record;
  }
  const AnimationTiming& timing = effect->timing();
  // The engine's timing is in seconds and the client's in milliseconds, hence the factor 1000. The
  // iteration start and count are plain numbers and pass unscaled.
  record->delay = timing.start_delay * 1000;
  record->end_delay = timing.end_delay * 1000;
  record->iteration_start = timing.iteration_start;
  record->iterations = timing.iteration_count;
  record->duration = effect->ResolvedIterationDuration() * 1000;
  record->direction = MakeProtocolText(DirectionText(timing.direction));
  record->fill = MakeProtocolText(FillText(effect->ResolvedFillMode()));
  record->easing = EasingText(timing.timing_function.get());
  KeyframeModel* model = effect->EffectKeyframeModel();
  if (is_transition && model != nullptr && !model->keyframes().empty()) {
    const KeyframeVector& keyframes = model->keyframes();
    if (keyframes.size() == 3) {
      // A transition keeps its delay as a keyframe: the second keyframe's offset is the part of
      // the duration spent waiting.
      record->delay = record->duration * keyframes[1]->offset();
      // Relies on the delay set just above. With a total of 400 ms and a second keyframe at offset
      // 0.25, the delay is 400 * 0.25 = 100 and the duration left is 300. SetAnimationTiming does
      // the reverse.
      record->duration -= record->delay;
      record->easing = EasingText(keyframes[1]->easing());
    } else {
      record->easing = EasingText(keyframes[0]->easing());
    }
  }
  Element* target = effect->EffectTarget();
  record->target_node_id =
      target != nullptr ? static_cast<int32_t>(NodeIdRegistry::Get().IdForNode(target)) : 0;
  record->keyframes_rule = BuildKeyframesRecord(effect);
  return record;
}

std::unique_ptr<AnimationInspectionKeyframes> AnimationInspectionAgent::BuildKeyframesRecord(
    KeyframeEffect* effect) {
  KeyframeModel* model = effect != nullptr ? effect->EffectKeyframeModel() : nullptr;
  // Null here means the effect has no list of style keyframes to show, which differs from a record
  // with an empty list.
  if (model == nullptr || !model->IsStyleKeyframeModel()) return nullptr;
  auto record = std::make_unique<AnimationInspectionKeyframes>();
  record->keyframes = std::make_unique<std::vector<std::unique_ptr<AnimationInspectionKeyframe>>>();
  for (const auto& keyframe : model->keyframes()) {
    if (dynamic_cast<const StyleKeyframe*>(keyframe.get()) == nullptr) continue;
    record->keyframes->push_back(BuildKeyframeRecord(*keyframe));
  }
  return record;
}

std::unique_ptr<AnimationInspectionKeyframe> AnimationInspectionAgent::BuildKeyframeRecord(
    const Keyframe& keyframe) {
  auto record = std::make_unique<AnimationInspectionKeyframe>();
  char number[64];
  // Fifteen significant digits drop the rounding noise of the multiplication: 0.07 * 100 is
  // 7.000000000000001 as a double, but prints as "7%". Offset 0.125 gives "12.5%".
  std::snprintf(number, sizeof(number), "%.15g%%", keyframe.offset() * 100);
  record->offset = MakeProtocolText(number);
  record->easing = EasingText(keyframe.easing());
  return record;
}

// Digests the type text followed by the name, for example "CSSAnimationfade". Neither the element
// nor the sequence number goes in, so the same named animation on two elements, or run twice, has
// the same identity. The types_ entry must already exist for the type to count.
RefString AnimationInspectionAgent::StyleIdentity(Animation* animation) {
  std::string input;
  auto type = types_.find(IdOf(animation));
  if (type != types_.end()) input += type->second;
  std::string name = RefStringToUtf8(animation->id());
  if (name.empty()) {
    auto* effect = dynamic_cast<KeyframeEffect*>(animation->effect());
    Element* target = effect != nullptr ? effect->EffectTarget() : nullptr;
    ElementAnimationData* data = target != nullptr ? ElementAnimationData::From(*target) : nullptr;
    if (data != nullptr) {
      for (const StyleAnimationRecord& running : data->running_style_animations()) {
        if (running.animation == animation) name = RefStringToUtf8(running.name.string());
      }
    }
  }
  input += name;
  uint8_t digest[16];
  Digest(input, digest);
  // Ten bytes are the whole first sum and the two lowest bytes of the second. In Base64 they make
  // 16 characters, the last two being padding.
  return TextOf(Base64(digest, 10));
}

// Moves a start time from the animation's own timeline to the root's, so the client can lay out
// all frames on one axis. With no root timeline or no timeline of its own, the start time is
// returned as it is.
double AnimationInspectionAgent::StartTimeOnRootTimeline(Animation* animation) {
  DocumentTimeline* root = TimelineOfFrame(frames_ != nullptr ? frames_->root() : nullptr);
  AnimationTimeline* own = animation->timeline();
  if (root == nullptr || own == nullptr) return animation->StartTime();
  const double rate = root->playback_rate();
  if (rate != 0) {
    // The timelines' origins are in seconds and the start time in milliseconds. If the frame's
    // origin is 2 s after the root's and the rate is 0.5, a start time of 500 becomes 500 + 2 *
    // 1000 * 0.5 = 1500.
    return animation->StartTime() + (own->OriginTime() - root->OriginTime()) * 1000 * rate;
  }
  // At rate 0 the origin term would vanish, so the timelines are lined up by their current times
  // instead. With the root at 8 s, the frame at 5 s and a start time of 4500, the result is 8000 +
  // 4500 - 5000 = 7500: still 500 ms before now.
  return root->CurrentTime() * 1000 + animation->StartTime() - own->CurrentTime() * 1000;
}

Animation* AnimationInspectionAgent::Find(const RefString& id) const {
  auto it = animations_.find(RefStringToUtf8(id));
  return it != animations_.end() ? it->second.Get() : nullptr;
}

Animation* AnimationInspectionAgent::CloneOf(const RefString& id) const {
  auto it = clones_.find(RefStringToUtf8(id));
  return it != clones_.end() ? it->second.Get() : nullptr;
}

// Prefers the clone, because once one exists it is what plays and what commands change. A caller
// that has checked Find first gets a result that is not null.
Animation* AnimationInspectionAgent::ControlledAnimation(const RefString& id) const {
  Animation* clone = CloneOf(id);
  return clone != nullptr ? clone : Find(id);
}

Animation* AnimationInspectionAgent::CloneFor(Animation* animation) {
  const std::string id = IdOf(animation);
  // One clone per animation: later commands get the same one, so a pause followed by a seek or a
  // new timing builds on the earlier change.
  if (auto it = clones_.find(id); it != clones_.end()) return it->second.Get();
  auto* effect = dynamic_cast<KeyframeEffect*>(animation->effect());
  if (effect == nullptr) return nullptr;
  KeyframeModel* model = CopyModel(effect->EffectKeyframeModel());
  KeyframeEffect* copy = KeyframeEffect::Create(effect->EffectTarget(), model, effect->timing(),
                                                /*priority=*/0, /*delegate=*/nullptr);
  // Play-state changes raised while the clone is being made are dropped by the router. The clone
  // is in no map yet, so it would otherwise be announced to the client as a new animation.
  cloning_ = true;
  Animation* clone = Animation::CreateOnTimeline(copy, animation->timeline());
  cloning_ = false;
  if (clone == nullptr) return nullptr;
  clones_[id] = clone;
  // Entered under its own id before Play, which runs with cloning_ already false.
  // OnPlayStateChanged then finds the id known and sends no started event.
  animations_[IdOf(clone)] = clone;
  BindingErrorState errors;
  clone->Play(&errors);
  // Set after Play, so that the page animation's start time is the one that stays and the clone
  // continues at the same position. Only then is the page's animation suppressed, so every early
  // return above leaves it untouched.
  clone->SetStartTime(animation->StartTime());
  animation->SetEffectSuppressed(true);
  animation->DetachFromCompositor();
  return clones_[id].Get();
}

// A paused animation holds its time itself. Otherwise the time is worked out from the timeline:
// with the timeline at 5 s and a start time of 3200, the answer is 5000 - 3200 = 1800. Without a
// timeline, now counts as 0.
ResponseStatus AnimationInspectionAgent::GetAnimationCurrentTime(const RefString& id,
                                                                 double* out_current_time) {
  if (Find(id) == nullptr) return ResponseStatus::ServerError(kNoAnimationMessage);
  Animation* animation = ControlledAnimation(id);
  if (EffectivelyPaused(animation)) {
    *out_current_time = animation->CurrentTime();
  } else {
    AnimationTimeline* timeline = animation->timeline();
    double now = timeline != nullptr ? timeline->CurrentTime() * 1000 : 0;
    *out_current_time = now - animation->StartTime();
  }
  return ResponseStatus::Success();
}

// Ids are handled in order and the first failure ends the command, so the animations before it
// keep their new state. An animation already in the wanted state is left alone, though it gets its
// clone even then.
ResponseStatus AnimationInspectionAgent::SetAnimationsPaused(
    std::unique_ptr<std::vector<RefString>> animations, bool paused) {
  for (const RefString& id : *animations) {
    Animation* animation = Find(id);
    if (animation == nullptr) return ResponseStatus::ServerError(kNoAnimationMessage);
    Animation* clone = CloneFor(animation);
    if (clone == nullptr) return ResponseStatus::ServerError(kNoCloneToPauseMessage);
    if (paused && !EffectivelyPaused(clone)) {
      AnimationTimeline* timeline = clone->timeline();
      // The position is taken while the clone still runs and written back after Pause, which holds
      // it at the moment the command was handled. Timeline at 5 s and start time 4200 give a hold
      // at 800.
      double time = (timeline != nullptr ? timeline->CurrentTime() * 1000 : 0) - clone->StartTime();
      BindingErrorState errors;
      clone->Pause(&errors);
      clone->SetCurrentTime(time);
    } else if (!paused && EffectivelyPaused(clone)) {
      clone->Resume();
    }
  }
  return ResponseStatus::Success();
}

ResponseStatus AnimationInspectionAgent::SeekAnimations(
    std::unique_ptr<std::vector<RefString>> animations, double current_time) {
  for (const RefString& id : *animations) {
    Animation* animation = Find(id);
    if (animation == nullptr) return ResponseStatus::ServerError(kNoAnimationMessage);
    Animation* clone = CloneFor(animation);
    if (clone == nullptr) return ResponseStatus::ServerError(kNoCloneToSeekMessage);
    // A paused clone only moves to the new time and stays paused. Any other is played first, so
    // the sought time is the last position written and Play cannot replace it.
    if (!EffectivelyPaused(clone)) {
      BindingErrorState errors;
      clone->Play(&errors);
    }
    clone->SetCurrentTime(current_time);
  }
  return ResponseStatus::Success();
}

ResponseStatus AnimationInspectionAgent::SetAnimationTiming(const RefString& animation_id,
                                                            double duration, double delay) {
  Animation* animation = Find(animation_id);
  if (animation == nullptr) return ResponseStatus::ServerError(kNoAnimationMessage);
  // Both are times the clone's timing must hold: finite, with a positive total (a transition
  // divides its delay by the total).
  if (!std::isfinite(duration) || !std::isfinite(delay) || !(duration + delay > 0)) {
    return ResponseStatus::ServerError(kBadTimingMessage);
  }
  // All checks up to the SetDuration call look at the page's own effect, and the duration is tried
  // on a local copy of its timing. A transition also needs three keyframes, since its delay is
  // stored as the offset of the second.
  auto* page_effect = dynamic_cast<KeyframeEffect*>(animation->effect());
  if (page_effect == nullptr) return ResponseStatus::ServerError(kTimingRefusedMessage);
  auto type = types_.find(RefStringToUtf8(animation_id));
  const bool transition = type != types_.end() && type->second == kStyleTransitionType;
  KeyframeModel* page_model = page_effect->EffectKeyframeModel();
  if (transition && (page_model == nullptr || page_model->keyframes().size() < 3)) {
    return ResponseStatus::ServerError(kTimingRefusedMessage);
  }
  // The new timing is checked before anything is cloned: a refused one changes nothing.
  AnimationTiming timing = page_effect->timing();
  BindingErrorState errors;
  // A transition's iteration covers the wait as well as the movement, so its duration is the sum:
  // 300 ms with a delay of 100 is set as 400. For other animations the delay stays in start_delay.
  if (!AnimationTiming::SetDuration(timing, transition ? duration + delay : duration, &errors)) {
    return ResponseStatus::ServerError(kTimingRefusedMessage);
  }
  Animation* clone = CloneFor(animation);
  auto* effect = clone != nullptr ? dynamic_cast<KeyframeEffect*>(clone->effect()) : nullptr;
  if (effect == nullptr) return ResponseStatus::ServerError(kTimingRefusedMessage);
  // The clone's own timing, with the new times.
  const double new_duration = timing.iteration_duration;
  // Read from the clone because CloneFor may return one that an earlier command has already
  // changed. Only the duration and, outside transitions, the start delay are replaced.
  timing = effect->timing();
  timing.iteration_duration = new_duration;
  if (transition) {
    // A transition keeps its delay as a hold keyframe: the hold ends at delay / total.
    KeyframeModel* model = effect->EffectKeyframeModel();
    if (model == nullptr || model->keyframes().size() < 3) {
      return ResponseStatus::ServerError(kTimingRefusedMessage);
    }
    KeyframeVector copies;
    // The new offset is written to cloned keyframes in a new model, not to those the current model
    // holds.
    for (size_t i = 0; i < 3; ++i) copies.push_back(model->keyframes()[i]->Clone());
    // The division is sound because the total was checked to be above zero. A delay of 100 and a
    // duration of 300 put the end of the hold at 100 / 400 = 0.25.
    copies[1]->set_offset(delay / (duration + delay));
    effect->SetKeyframeModel(CreateTransitionKeyframeModel(copies, TimingFunctionRef()));
  } else {
    timing.start_delay = delay / 1000;
  }
  effect->UpdateTiming(timing);
  return ResponseStatus::Success();
}

ResponseStatus AnimationInspectionAgent::ReleaseAnimations(
    std::unique_ptr<std::vector<RefString>> animations) {
  // Both lookups must come before the erases, which remove the only path from the id to the
  // animation and its clone. An id that is not known is no error; it is still added to released_,
  // so an animation with that id is not reported later.
  for (const RefString& ref : *animations) {
    const std::string id = RefStringToUtf8(ref);
    if (Animation* animation = Find(ref)) animation->SetEffectSuppressed(false);
    if (Animation* clone = CloneOf(ref)) clone->Cancel();
    clones_.erase(id);
    animations_.erase(id);
    types_.erase(id);
    released_.insert(id);
  }
  return ResponseStatus::Success();
}

// Hands out the clone's object once there is one, so script sees the animation that commands act
// on. The frame is reached through the target element; an animation without a target in a live
// frame has no script object here. The output is written only on success.
ResponseStatus AnimationInspectionAgent::ResolveAnimationObject(const RefString& animation_id,
                                                                RefString* out_remote_object) {
  if (Find(animation_id) == nullptr) return ResponseStatus::ServerError(kNoAnimationMessage);
  Animation* animation = ControlledAnimation(animation_id);
  AnimationEffect* effect = animation->effect();
  Element* target = effect != nullptr ? effect->EffectTarget() : nullptr;
  Document* document = target != nullptr ? target->document() : nullptr;
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  if (script_debugger_ == nullptr || frame == nullptr) {
    return ResponseStatus::ServerError(kNoScriptObjectMessage);
  }
  v8::Isolate* isolate = frame->isolate();
  // Has to be in place before the first local handle below is made, as V8 needs an open scope for
  // them on this thread.
  v8::HandleScope handles(isolate);
  WindowProxy* proxy = frame->script().window_proxies().ForWorld(MainScriptWorld());
  if (proxy == nullptr || !proxy->InitializeIfNeeded()) {
    return ResponseStatus::ServerError(kNoScriptObjectMessage);
  }
  ScriptContextState* state = proxy->script_context();
  // The proxy may exist with a context that can no longer be used, so this is checked even after
  // InitializeIfNeeded has succeeded.
  if (state == nullptr || !state->IsUsable()) {
    return ResponseStatus::ServerError(kNoScriptObjectMessage);
  }
  v8::Local<v8::Context> context = state->GetContext();
  v8::Context::Scope in_context(context);
  v8::Local<v8::Value> value = WrapNative(animation, context->Global(), isolate);
  RefString wrapped = script_debugger_->WrapObject(context, value, MakeProtocolText(kObjectGroup));
  if (wrapped.IsNull()) return ResponseStatus::ServerError(kNoScriptObjectMessage);
  *out_remote_object = wrapped;
  return ResponseStatus::Success();
}

namespace {

// Hands each play-state change to the enabled animation agents of the animation's page.
class PlayStateRouter final : public AnimationPlayStateWatcher {
 public:
  void OnPlayStateChanged(Animation& animation, AnimationPlayState old_state,
                          AnimationPlayState new_state) override {
    // The page is found through the timeline's document. An animation without a timeline, or a
    // timeline without a document, therefore reaches no agent.
    AnimationTimeline* timeline = animation.timeline();
    Document* document = timeline != nullptr ? timeline->GetDocument() : nullptr;
    InstrumentingAgents* agents =
        document != nullptr ? InstrumentingAgentsForNode(document) : nullptr;
    if (agents == nullptr || !agents->HasAgents(AgentKind::kAnimation)) return;
    for (void* agent : agents->AgentList(AgentKind::kAnimation)) {
      // The list holds untyped pointers, and IsEnabled looks itself up there as a ProtocolAgent.
      // The way back must go through that same type: the agent has two bases, and a direct cast
      // from void would assume the wrong kind of pointer.
      auto* inspector = static_cast<AnimationInspectionAgent*>(static_cast<ProtocolAgent*>(agent));
      // A clone being made reports nothing of its own.
      if (inspector->cloning()) continue;
      inspector->OnPlayStateChanged(&animation, old_state, new_state);
    }
  }
};

}  // namespace

// The former watcher is saved by the initializer before the body replaces it. Nested scopes must
// end in the reverse order of their start, or a destructor would put back the wrong watcher.
ScopedAnimationPlayStateRouting::ScopedAnimationPlayStateRouting()
    : previous_(CurrentAnimationPlayStateWatcher()) {
  // One router serves every scope on the thread. It has no data of its own and outlives the
  // scopes, so the installed pointer stays valid until the destructor replaces it.
  static thread_local PlayStateRouter router;
  SetAnimationPlayStateWatcher(&router);
}

ScopedAnimationPlayStateRouting::~ScopedAnimationPlayStateRouting() {
  SetAnimationPlayStateWatcher(previous_);
}

}  // namespace engine
