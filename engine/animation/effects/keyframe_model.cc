/*
 * Turns a list of keyframes into one group of property keyframes per animated property, then into
 * a schedule of neighbouring pairs, and samples that schedule at a fraction. Both steps happen on
 * first need: the sampling, snapshot and lookup methods call BuildGroups, and Sample fills the
 * schedule from the finished groups. The keyframes in the groups also carry the compositor
 * snapshots, which are retaken when styles change. The model remembers its last sampling inputs to
 * tell callers whether anything moved.
 */
#include "engine/animation/effects/keyframe_model.h"

#include <cmath>
#include <limits>

#include "engine/css/computed/computed_style_difference.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The transform properties (transform, rotate, scale, translate), asked in this order.
constexpr int32_t kTransformPropertyIds[] = {kPropertyTransform, kPropertyRotate, kPropertyScale,
                                             kPropertyTranslate};

// An unresolved fraction therefore counts as a change on every sample, and so does the first
// sample, since the last fraction starts as NaN.
bool SameNumber(double a, double b) { return a == b; }  // NaN never equals

// The properties the compositor can animate, whose keyframes keep compositor snapshots (the same
// list the compositor eligibility code accepts).
constexpr int32_t kCompositorPropertyIds[] = {
    kPropertyOpacity, kPropertyFilter, kPropertyBackdropFilter, kPropertyTransform,
    kPropertyRotate,  kPropertyScale,  kPropertyTranslate,
};
// Counted when snapshots were taken for a model with neutral keyframes.
constexpr uint16_t kNeutralKeyframeSnapshotFeature = 664;

}  // namespace

KeyframeModel* KeyframeModel::Create(KeyframeVector keyframes, TimingFunctionRef default_easing) {
  return MakeGarbageCollected<KeyframeModel>(std::move(keyframes), std::move(default_easing));
}

KeyframeModel::KeyframeModel(KeyframeVector keyframes, TimingFunctionRef default_easing)
    : keyframes_(std::move(keyframes)),
      last_fraction_(std::numeric_limits<double>::quiet_NaN()),
      default_easing_(std::move(default_easing)) {}

KeyframeModel::~KeyframeModel() = default;

// Works on clones, so the caller's keyframes keep their NaN offsets. Missing offsets are spread
// evenly between known neighbours: NaN, NaN, 0.5, NaN becomes 0, 0.25, 0.5, 1.
KeyframeVector KeyframeModel::NormalizedKeyframes(const KeyframeVector& keyframes) {
  KeyframeVector result;
  result.reserve(keyframes.size());
  for (const base::RefPtr<Keyframe>& keyframe : keyframes) result.push_back(keyframe->Clone());
  if (result.empty()) return result;
  // The end is settled before the start, so a lone keyframe without an offset lands at 1, not 0.
  if (std::isnan(result.back()->offset())) result.back()->set_offset(1);
  if (result.size() >= 2 && std::isnan(result.front()->offset())) result.front()->set_offset(0);
  size_t last_known = 0;
  double last_offset = result[0]->offset();
  for (size_t i = 1; i < result.size(); ++i) {
    double offset = result[i]->offset();
    if (std::isnan(offset)) continue;
    // The number of gaps since the last known offset; when it is 1 there is nothing in between to
    // fill.
    size_t count = i - last_known;
    for (size_t k = 1; k < count; ++k) {
      result[last_known + k]->set_offset(last_offset + static_cast<double>(k) *
                                                           (offset - last_offset) /
                                                           static_cast<double>(count));
    }
    last_known = i;
    last_offset = offset;
  }
  return result;
}

void KeyframeModel::BuildGroups() {
  if (groups_ != nullptr) return;
  groups_ = std::make_unique<AnimatedPropertyKeyMap<std::unique_ptr<PropertyKeyframeVector>>>();
  // Easing for a synthetic first keyframe: the default, unless some keyframe sits at offset 0. If
  // several do, the last one wins.
  TimingFunctionRef first_easing = default_easing_;
  for (const base::RefPtr<Keyframe>& keyframe : NormalizedKeyframes(keyframes_)) {
    if (keyframe->offset() == 0) first_easing = keyframe->easing_ref();
    AnimatedPropertyKeySet keys;
    keyframe->Properties(&keys);
    keys.ForEach([&](const auto& bucket) {
      // Keyframes are walked in list order, so each group keeps that order, which the pairing of
      // neighbours relies on.
      auto [group, added] = groups_->Add(bucket.key);
      if (added) group->value = std::make_unique<PropertyKeyframeVector>();
      group->value->push_back(keyframe->CreatePropertyKeyframe(bucket.key));
    });
  }
  has_synthetic_keyframes_ = false;
  groups_->ForEach([&](auto& bucket) {
    PropertyKeyframeVector& group = *bucket.value;
    // A property stated only at 0.5 ends up with neutral keyframes at 0 and 1 around it. After
    // these two steps a group starts at 0 and ends at 1, so it has at least two members, as
    // PopulateSchedule needs.
    if (group.front()->offset() != 0) {
      group.insert(group.begin(), group.front()->MakeNeutral(0, first_easing));
      has_synthetic_keyframes_ = true;
    }
    if (group.back()->offset() != 1) {
      // No easing is needed here: a pair is eased by its from keyframe, and this one closes the
      // group.
      group.push_back(group.back()->MakeNeutral(1, TimingFunctionRef()));
      has_synthetic_keyframes_ = true;
    }
    // A keyframe between two of its own offset changes nothing.
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(group.size()) - 2; i >= 1; --i) {
      if (group[i - 1]->offset() == group[i]->offset() &&
          group[i]->offset() == group[i + 1]->offset()) {
        group.erase(group.begin() + i);
      }
    }
  });
}

// Needs the groups built, and runs once per model because Sample tests the populated flag.
void KeyframeModel::PopulateSchedule() {
  groups_->ForEach([this](const auto& bucket) {
    const PropertyKeyframeVector& group = *bucket.value;
    for (size_t i = 0; i + 1 < group.size(); ++i) {
      size_t from = i;
      size_t to = i + 1;
      double apply_from = group[i]->offset();
      double apply_to = group[i + 1]->offset();
      // The first entry also serves fractions below 0. If the second keyframe is at 0 too, the
      // first is paired with itself and held: offsets 0, 0, 1 give [-infinity, 0) on the first
      // keyframe, then [0, infinity) from the second to the third.
      if (i == 0) {
        apply_from = -kInfinity;
        if (group[1]->offset() == 0) to = 0;
      }
      // The mirror case at the end: offsets 0, 1, 1 give [-infinity, 1) between the first two,
      // then the last keyframe held from 1 on.
      if (i + 2 == group.size()) {
        apply_to = kInfinity;
        if (group[i]->offset() == 1) from = to;
      }
      // Two inner keyframes at one offset would apply over an empty interval. Leaving the pair out
      // makes the value jump there, as the entries on either side meet at that offset.
      if (apply_from == apply_to) continue;
      schedule_.Add({bucket.key, group[from], group[to],
                     TimingFunctionRef::Share(group[from]->easing()), group[from]->offset(),
                     group[to]->offset(), apply_from, apply_to,
                     CreatePairInterpolation(bucket.key, *group[from], *group[to])});
    }
  });
  schedule_.set_populated();
}

// Appends pointers to the schedule's own entries without moving their interpolations, so they
// depend on the schedule staying as it is. The return value speaks of the inputs only; the list is
// filled whether or not they changed.
bool KeyframeModel::Sample(int32_t iteration, double fraction, double duration,
                           std::vector<const ScheduledInterpolation*>* out) {
  BuildGroups();
  if (!schedule_.populated()) PopulateSchedule();
  // Compared before the last inputs are overwritten below; the other way round, only NaN would
  // ever count as a change.
  const bool changed = !(iteration == last_iteration_ && SameNumber(fraction, last_fraction_) &&
                         SameNumber(duration, last_duration_));
  last_iteration_ = iteration;
  last_fraction_ = fraction;
  last_duration_ = duration;
  schedule_.CollectActive(fraction, duration, out);
  return changed;
}

// Here the interpolations themselves are moved and the caller's list is rewritten in place. They
// belong to the schedule, so a later call moves the very objects handed out earlier.
bool KeyframeModel::Sample(int32_t iteration, double fraction, double duration,
                           InterpolationVector* out) {
  BuildGroups();
  if (!schedule_.populated()) PopulateSchedule();
  const bool changed = !(iteration == last_iteration_ && SameNumber(fraction, last_fraction_) &&
                         SameNumber(duration, last_duration_));
  last_iteration_ = iteration;
  last_fraction_ = fraction;
  last_duration_ = duration;
  schedule_.CollectActive(fraction, duration, out);
  return changed;
}

// Retakes only neutral keyframes, as they stand for the underlying value, and only for properties
// that differ between the two styles.
bool KeyframeModel::ResnapshotUnderlyingAccelerated(Element& element,
                                                    const ComputedStyle& old_style,
                                                    const ComputedStyle& new_style,
                                                    const ComputedStyle* parent_style) {
  BuildGroups();
  bool changed = false;
  for (int32_t id : kCompositorPropertyIds) {
    if (StylePropertiesEqual(id, old_style, new_style)) continue;
    const auto* bucket = groups_->Find(AnimatedPropertyKey::ForProperty(id));
    if (bucket == nullptr) continue;
    for (const base::RefPtr<PropertyKeyframe>& keyframe : *bucket->value) {
      if (keyframe->IsNeutral())
        changed |= keyframe->TakeSnapshot(id, element, new_style, parent_style);
    }
  }
  return changed;
}

bool KeyframeModel::ResnapshotAllAccelerated(Element& element, const ComputedStyle& style,
                                             const ComputedStyle* parent_style) {
  needs_compositor_snapshot_ = false;
  BuildGroups();
  bool changed = false;
  bool neutral = false;
  for (int32_t id : kCompositorPropertyIds) {
    const auto* bucket = groups_->Find(AnimatedPropertyKey::ForProperty(id));
    if (bucket == nullptr) continue;
    for (const base::RefPtr<PropertyKeyframe>& keyframe : *bucket->value) {
      // The `|=` runs TakeSnapshot for every keyframe; a short-circuiting `||` would stop at the
      // first change and leave later snapshots old.
      changed |= keyframe->TakeSnapshot(id, element, style, parent_style);
      neutral |= keyframe->IsNeutral();
    }
  }
  // Counted only when some snapshot changed and some keyframe was neutral, not necessarily the
  // same one.
  if (changed && neutral) {
    if (Document* document = element.document()) {
      document->CountFeatureUse(kNeutralKeyframeSnapshotFeature);
    }
  }
  return changed;
}

bool KeyframeModel::Animates(const AnimatedPropertyKey& key) { return GroupFor(key) != nullptr; }

// May build the groups on the way. Returns null for a property the model does not animate;
// otherwise the group stays owned by the model.
const PropertyKeyframeVector* KeyframeModel::GroupFor(const AnimatedPropertyKey& key) {
  BuildGroups();
  const auto* bucket = groups_->Find(key);
  return bucket != nullptr ? bucket->value.get() : nullptr;
}

bool KeyframeModel::AffectsTransformValues() {
  for (int32_t id : kTransformPropertyIds) {
    if (Animates(AnimatedPropertyKey::ForProperty(id))) return true;
  }
  return false;
}

// Reads the source keyframes and not the groups, so it can be const and triggers no building.
void KeyframeModel::Properties(AnimatedPropertyKeySet* out) const {
  for (const base::RefPtr<Keyframe>& keyframe : keyframes_) keyframe->Properties(out);
}

}  // namespace engine
