/*
 * Lets a style rule's declarations be read and edited in place, keeping the owning sheet informed.
 * Reads go straight to set_, and most turn a null text into an empty one. Each edit runs in a
 * fixed order: WillMutate, the change to set_, then DidMutate with the sheet that WillMutate
 * returned. That order matters because WillMutate can lead to set_ being replaced, so a pointer to
 * the set taken earlier could edit the wrong one.
 */
#include "engine/css/cssom/rule_property_set_declaration.h"

#include "engine/css/cssom/declaration_operations.h"
#include "engine/css/cssom/keyframes_rule_wrapper.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

namespace {

RefString EmptyText() {
  RefString text;
  MakeRefString(&text, "");
  return text;
}

// Null when there is no sheet or it has no contents; the edits then pass a null context on to the
// parser.
const StyleParserContext* ContextOf(StyleSheet* sheet) {
  ParsedStyleSheet* contents = sheet != nullptr ? sheet->contents() : nullptr;
  return contents != nullptr ? contents->context() : nullptr;
}

}  // namespace

RulePropertySetDeclaration* RulePropertySetDeclaration::Create(MutablePropertySet* set,
                                                               RuleWrapper* parent_rule) {
  return MakeGarbageCollected<RulePropertySetDeclaration>(set, parent_rule);
}

void RulePropertySetDeclaration::Trace(GcTracer* tracer) const {
  tracer->TraceMember(static_cast<const PropertySet*>(set_));
  tracer->TraceMember(parent_rule_);
}

// The barrier tells the collector about the new reference. Without it, a marking pass that has
// already visited this object could miss the set and free it.
void RulePropertySetDeclaration::SetPropertySet(MutablePropertySet* set) {
  set_ = set;
  HeapWriteBarrier(this, set_);
}

RefString RulePropertySetDeclaration::GetPropertyValue(const RefString& name) const {
  RefString text = DeclarationPropertyValue(set_, name);
  return text.IsNull() ? EmptyText() : text;
}

RefString RulePropertySetDeclaration::GetPropertyPriority(const RefString& name) const {
  RefString text = DeclarationPropertyPriority(set_, name);
  return text.IsNull() ? EmptyText() : text;
}

// Passes on what DeclarationItem returns, with no change of null to empty text.
RefString RulePropertySetDeclaration::Item(uint32_t index) const {
  return DeclarationItem(set_, index);
}

// A null result means there is no parent rule or no sheet to notify; the edit itself still goes
// ahead.
StyleSheet* RulePropertySetDeclaration::WillMutate() {
  StyleSheet* sheet = parent_rule_ != nullptr ? parent_rule_->ParentStyleSheet() : nullptr;
  if (sheet != nullptr) sheet->WillMutateRules();
  return sheet;
}

void RulePropertySetDeclaration::DidMutate(StyleSheet* sheet) {
  if (sheet != nullptr) sheet->DidMutateRules();
  // A keyframe's edit is a new version of the keyframes that hold it: their animations look
  // again.
  if (parent_rule_ == nullptr || parent_rule_->type() != kRuleTypeKeyframe) return;
  // Runs even when there is no sheet. The type test is what makes the cast below valid.
  RuleWrapper* keyframes = parent_rule_->ParentRule();
  if (keyframes != nullptr && keyframes->type() == kRuleTypeKeyframes) {
    static_cast<KeyframesRuleWrapper*>(keyframes)->keyframes()->IncrementVersion();
  }
}

void RulePropertySetDeclaration::SetProperty(const RefString& name, const RefString& value,
                                             const RefString& priority) {
  bool important = false;
  // Refused before WillMutate, so an unknown name or a malformed priority neither copies the rules
  // nor marks the sheet as changed. The value is parsed only later, so a bad one still passes
  // through both notices.
  if (DeclarationPropertyId(name) == 0 || !ParseDeclarationPriority(priority, &important)) return;
  StyleSheet* sheet = WillMutate();
  // Copy-on-write may have handed this object the copy's set: set_ is read after it.
  (void)DeclarationSetProperty(
      set_, name, value, important, ContextOf(sheet),
      PropertyRegistry::OfDocument(sheet != nullptr ? sheet->OwnerDocument() : nullptr));
  DidMutate(sheet);
}

RefString RulePropertySetDeclaration::RemoveProperty(const RefString& name) {
  if (DeclarationPropertyId(name) == 0) return EmptyText();
  StyleSheet* sheet = WillMutate();
  // Filled during the removal, since the text can no longer be looked up afterwards.
  RefString old_text;
  (void)DeclarationRemoveProperty(set_, name, &old_text);
  DidMutate(sheet);
  return old_text;
}

RefString RulePropertySetDeclaration::GetPropertyTextById(int32_t property) const {
  // Clearing the alias bit makes an alias id read the entry of the property it stands for. Id 0
  // gives empty text.
  RefString text =
      property != 0 ? set_->GetPropertyText(property & ~kPropertyIdAliasBit) : RefString();
  return text.IsNull() ? EmptyText() : text;
}

// An empty value removes the property. Any other is set as not important, as this path takes no
// priority.
void RulePropertySetDeclaration::SetPropertyById(int32_t property, const RefString& value) {
  if (property == 0) return;
  StyleSheet* sheet = WillMutate();
  // Copy-on-write may have handed this object the copy's set: set_ is read after it.
  if (value.IsEmpty()) {
    (void)set_->RemoveProperty(property & ~kPropertyIdAliasBit, nullptr);
  } else {
    (void)set_->ParseAndSetProperty(property, value, false, ContextOf(sheet));
  }
  DidMutate(sheet);
}

RefString RulePropertySetDeclaration::CssText() const {
  RefString text = set_->AsText();
  return text.IsNull() ? EmptyText() : text;
}

void RulePropertySetDeclaration::SetCssText(const RefString& text) {
  // Nothing is checked first, so each call notifies the sheet, even for empty text.
  StyleSheet* sheet = WillMutate();
  (void)set_->ParseDeclarationList(text, ContextOf(sheet));
  DidMutate(sheet);
}

uint32_t RulePropertySetDeclaration::Length() const { return set_->size(); }

}  // namespace engine
