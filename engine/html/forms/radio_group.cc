#include "engine/html/forms/radio_group.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_observer_cache.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/html/forms/form_names.h"
#include "engine/html/forms/input_element.h"

namespace engine {
namespace {

bool HasRequired(InputElement* button) {
  return button->HasAttribute(GetFormNames().required_attr);
}

}  // namespace

void RadioGroup::Trace(runtime_base::GcTracer* tracer) const {
  const_cast<RadioGroup*>(this)->members_.ForEach(
      [tracer](auto& bucket) { tracer->TraceMember(bucket.key); });
  tracer->TraceMember(checked_button_);
}

void RadioGroup::SetRequired(InputElement* button, bool required) {
  auto* bucket = members_.Find(button);
  if (bucket == nullptr || (bucket->value != 0) == required) return;
  bucket->value = required ? 1 : 0;
  required_count_ += required ? 1 : -1;
}

void RadioGroup::SetCheckedButton(InputElement* button) {
  InputElement* previous = checked_button_;
  if (previous == button) return;
  checked_button_ = button;
  if (previous != nullptr) previous->SetChecked(false);
}

void RadioGroup::Add(InputElement* button) {
  // Step 1.
  if (!members_.Add(button, uint8_t{0}).second) return;
  // Steps 2-3.
  bool was_valid = IsValid();
  SetRequired(button, HasRequired(button));
  // Step 4: a checked newcomer takes over.
  const bool had_checked = checked_button_ != nullptr;
  if (button->checked() && checked_button_ != button) SetCheckedButton(button);
  // The newcomer now takes the group's state rather than its own; when it brings the group its
  // first checked button, every member's state changes.
  if (had_checked != (checked_button_ != nullptr)) {
    InvalidateMembersGroupState();
  } else {
    SchedulePseudoStateInvalidation(*button, kGroupCheckedPseudoState);
  }
  // Step 5.
  if (was_valid != IsValid()) {
    RecheckAllButtons();
  } else if (!IsValid()) {
    button->MarkValidityDirty();
  }
}

void RadioGroup::UpdateCheckedState(InputElement* button) {
  bool was_valid = IsValid();
  const bool had_checked = checked_button_ != nullptr;
  if (button->checked()) {
    SetCheckedButton(button);
  } else if (checked_button_ == button) {
    checked_button_ = nullptr;
  }
  if (was_valid != IsValid()) RecheckAllButtons();
  // Optimization: the members' pseudo-state follows only whether the group has a checked button;
  // a check that moves from one button to another leaves it as it was, so only a change of that
  // reaches every member, and a check costs the same however large the group.
  if (had_checked == (checked_button_ != nullptr)) return;
  InvalidateMembersGroupState();
}

void RadioGroup::InvalidateMembersGroupState() {
  members_.ForEach(
      [](auto& bucket) { SchedulePseudoStateInvalidation(*bucket.key, kGroupCheckedPseudoState); });
}

void RadioGroup::Remove(InputElement* button) {
  // Step 1.
  auto* bucket = members_.Find(button);
  if (bucket == nullptr) return;
  // Step 2.
  bool was_valid = IsValid();
  SetRequired(button, false);
  members_.Remove(members_.Find(button));
  // Step 3.
  const bool removed_checked = checked_button_ == button;
  if (removed_checked) checked_button_ = nullptr;
  // Alone, the button's state is its own again; the members left without a checked button
  // change too.
  SchedulePseudoStateInvalidation(*button, kGroupCheckedPseudoState);
  if (removed_checked) InvalidateMembersGroupState();
  // Steps 4-5: alone, the removed button is valid again.
  if (members_.size() > 0 && was_valid != IsValid()) RecheckAllButtons();
  if (!was_valid) button->MarkValidityDirty();
  // Step 6.
  if (members_.size() == 0) return;
  Document* document = button->document();
  NodeObserverCache* cache = document != nullptr ? document->ExistingNodeObserverCache() : nullptr;
  if (cache == nullptr) return;
  // The first live bucket's member; the scan stops there.
  InputElement* first = nullptr;
  for (uint32_t i = 0; i < members_.table_size() && first == nullptr; ++i) {
    const auto& bucket = members_.buckets()[i];
    if (decltype(members_)::IsLive(bucket)) first = bucket.key;
  }
  cache->RadioButtonLeftGroup(first);
}

void RadioGroup::RecheckAllButtons() {
  members_.ForEach([](auto& bucket) { bucket.key->MarkValidityDirty(); });
}

void RadioGroup::RequiredAttributeChanged(InputElement* button) {
  if (!members_.Contains(button)) return;
  bool was_valid = IsValid();
  SetRequired(button, HasRequired(button));
  if (was_valid != IsValid()) RecheckAllButtons();
}

void RadioGroupRegistry::Trace(runtime_base::GcTracer* tracer) const {
  const_cast<RadioGroupRegistry*>(this)->groups_.ForEach(
      [tracer](auto& bucket) { tracer->TraceMember(bucket.value); });
}

RadioGroup* RadioGroupRegistry::EnsureGroup(const RefString& name) {
  if (name.IsEmpty()) return nullptr;
  auto [bucket, is_new] = groups_.Add(name.record(), nullptr);
  if (is_new) bucket->value = MakeGarbageCollected<RadioGroup>();
  return bucket->value;
}

RadioGroup* RadioGroupRegistry::GroupFor(InputElement* button) const {
  RefString name = button->name();
  if (name.IsEmpty()) return nullptr;
  auto* bucket = groups_.Find(name.record());
  return bucket != nullptr ? bucket->value : nullptr;
}

void RadioGroupRegistry::RequiredAttributeChanged(InputElement* button) {
  if (RadioGroup* group = GroupFor(button)) group->RequiredAttributeChanged(button);
}

bool RadioGroupRegistry::GroupIsRequired(InputElement* button) const {
  RadioGroup* group = GroupFor(button);
  return group != nullptr && group->required_count() != 0 && group->Contains(button);
}

void RadioGroupRegistry::RemoveButton(InputElement* button) {
  if (RadioGroup* group = GroupFor(button)) group->Remove(button);
}

}  // namespace engine
