/*
 * Ties a rule's declaration block to its parent rule and, through that rule, to the sheet.
 * WillMutate and DidMutate pass an edit's start and end on to the sheet; the first may lead to
 * SetPropertySet swapping in the copy's set, so the set to edit has to be read after it. Without a
 * parent rule or a sheet the sheet steps are skipped. The keyframe variant adds a version count
 * after the sheet's step.
 */
#include "engine/css/cssom/rule_style_declaration.h"

#include "engine/css/cssom/keyframes_rule_wrapper.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

RuleStyleDeclaration* RuleStyleDeclaration::Create(MutablePropertySet* set,
                                                   RuleWrapper* parent_rule) {
  return MakeGarbageCollected<RuleStyleDeclaration>(set, parent_rule);
}

void RuleStyleDeclaration::Trace(GcTracer* tracer) const {
  tracer->TraceMember(parent_rule_);
  tracer->TraceMember(static_cast<const PropertySet*>(set_));
}

void RuleStyleDeclaration::SetPropertySet(MutablePropertySet* set) {
  set_ = set;
  // The barrier follows the store because it has to see the new set.
  HeapWriteBarrier(this, set_);
}

StyleSheet* RuleStyleDeclaration::ContextStyleSheet() const {
  return parent_rule_ != nullptr ? parent_rule_->ParentStyleSheet() : nullptr;
}

WrappableObject* RuleStyleDeclaration::ParentRuleObject() const { return parent_rule_; }

const PropertySet* RuleStyleDeclaration::PropertySetForReading() const { return set_; }

void RuleStyleDeclaration::WillMutate() {
  if (StyleSheet* sheet = ContextStyleSheet()) sheet->WillMutateRules();
}

// The flag is not read: a mutation opened on the sheet is closed even when the edit changed
// nothing.
void RuleStyleDeclaration::DidMutate(bool /*changed*/) {
  if (StyleSheet* sheet = ContextStyleSheet()) sheet->DidMutateRules();
}

KeyframeStyleDeclaration* KeyframeStyleDeclaration::Create(MutablePropertySet* set,
                                                           RuleWrapper* keyframe_rule) {
  return MakeGarbageCollected<KeyframeStyleDeclaration>(set, keyframe_rule);
}

void KeyframeStyleDeclaration::DidMutate(bool changed) {
  RuleStyleDeclaration::DidMutate(changed);
  // A keyframe's edit is a new version of the keyframes that hold it.
  RuleWrapper* keyframe = parent_rule();
  // A detached keyframe has no parent rule, so its edits count no version.
  RuleWrapper* keyframes = keyframe != nullptr ? keyframe->ParentRule() : nullptr;
  if (keyframes != nullptr && keyframes->type() == kRuleTypeKeyframes) {
    static_cast<KeyframesRuleWrapper*>(keyframes)->keyframes()->IncrementVersion();
  }
}

}  // namespace engine
