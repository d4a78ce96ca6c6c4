// The style hooks' invalidation members: the node tree's changes go to the document's style
// state, which schedules from its rule features, and the pending invalidations are applied at
// the start of each style update.

#include "engine/css/rules/invalidation_features.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"

namespace engine {

namespace {

StyleEngineState* StateOf(const Node& node) {
  Document* document = node.document();
  return document != nullptr ? document->style_engine() : nullptr;
}

bool IsLanguageAttribute(const QualifiedName& name) {
  // lang, and xml:lang whatever its prefix: both give the element's language.
  return name.local_name().string().EqualsCString("lang");
}

// The pseudo-classes whose state an element takes from its own attributes (links, form
// controls): a change of such an attribute looks them up as well as the attribute.
constexpr uint32_t kAttributeStatePseudoClasses[] = {
    kPseudoLink,       kPseudoVisited,         kPseudoAnyLink,       kPseudoAutofill,
    kPseudoChecked,    kPseudoEnabled,         kPseudoDefault,       kPseudoDisabled,
    kPseudoOptional,   kPseudoRequired,        kPseudoReadOnly,      kPseudoReadWrite,
    kPseudoValid,      kPseudoInvalid,         kPseudoIndeterminate, kPseudoInRange,
    kPseudoOutOfRange, kPseudoPlaceholderShown};

constexpr const char* kStateAttributes[] = {
    "href",     "checked", "selected", "disabled",  "required",  "readonly",
    "multiple", "type",    "value",    "min",       "max",       "step",
    "pattern",  "open",    "form",     "maxlength", "minlength", "placeholder"};

// Attributes whose state descendants inherit (a disabled fieldset, an editable region).
constexpr const char* kInheritedStateAttributes[] = {"disabled", "contenteditable"};

template <size_t kCount>
bool NameIsOneOf(const QualifiedName& name, const char* const (&list)[kCount]) {
  const RefString& local = name.local_name().string();
  for (const char* text : list) {
    if (local.EqualsCString(text)) return true;
  }
  return false;
}

// Whether any rule tests one of the attribute-given states.
bool RulesUseAttributeStates(const InvalidationFeatureSet& features) {
  for (uint32_t key : kAttributeStatePseudoClasses) {
    if (features.PseudoSet(key) != nullptr) return true;
  }
  return false;
}

}  // namespace

void StyleDomHooks::InvalidateStyle(StyleEngineState* state, Document& document) {
  if (state == nullptr) {
    document.ClearFlag(kNodeNeedsStyleInvalidation | kNodeChildNeedsStyleInvalidation);
    return;
  }
  state->pending_invalidations().Invalidate(document);
}

void StyleDomHooks::ScheduleInvalidationForPseudoState(Document& document, int32_t pseudo_id,
                                                       Element& element) {
  StyleEngineState* state = document.style_engine();
  if (state == nullptr || pseudo_id <= 0) return;
  state->ScheduleInvalidationForPseudoState(static_cast<uint32_t>(pseudo_id), element);
}

void StyleDomHooks::ScheduleNthPositionInvalidation(Document& document, Node& parent) {
  if (StyleEngineState* state = document.style_engine()) state->ScheduleNthInvalidations(parent);
}

void StyleDomHooks::ScheduleSiblingInsertedInvalidation(Document& document, Element* before,
                                                        Element* changed) {
  StyleEngineState* state = document.style_engine();
  if (state == nullptr || changed == nullptr) return;
  state->ScheduleInvalidationsForInsertion(before, *changed);
}

void StyleDomHooks::ScheduleSiblingRemovedInvalidation(Document& document, Element* before,
                                                       Element* changed, Element* after) {
  StyleEngineState* state = document.style_engine();
  if (state == nullptr || changed == nullptr || after == nullptr) return;
  state->ScheduleInvalidationsForRemoval(before, *changed, *after);
}

bool StyleDomHooks::ScheduleInvalidationsForAttributeChange(Element& element,
                                                            const QualifiedName& name,
                                                            const SharedTokenSet* old_classes,
                                                            const RefString& old_style_id) {
  StyleEngineState* state = StateOf(element);
  if (state == nullptr) return false;
  const DomNames& names = GetDomNames();
  ElementAttributeStore* store = element.attribute_store();
  if (&name == names.class_attr) {
    state->ScheduleInvalidationsForClassChange(
        old_classes, store != nullptr ? store->class_tokens() : nullptr, element);
  } else if (&name == names.id_attr) {
    InternedString old_id = old_style_id.IsNull() ? InternedString() : InternedString(old_style_id);
    InternedString new_id = store == nullptr || store->style_id().IsNull()
                                ? InternedString()
                                : InternedString(store->style_id());
    state->ScheduleInvalidationsForIdChange(old_id, new_id, element);
  }
  // Attribute selectors test class and id too.
  state->ScheduleInvalidationsForAttribute(name, element);
  const bool inherited_state = NameIsOneOf(name, kInheritedStateAttributes);
  if (inherited_state || NameIsOneOf(name, kStateAttributes)) {
    // The element's own states, and what rules reach from them (its later siblings among them).
    for (uint32_t key : kAttributeStatePseudoClasses) {
      state->ScheduleInvalidationForPseudoState(key, element);
    }
  }
  if (inherited_state && !state->ShouldSkipInvalidation(element) &&
      RulesUseAttributeStates(state->RuleFeatures())) {
    // Descendants take the state as well: the whole subtree is restyled.
    element.MarkForStyleRecalc(kNodeSubtreeStyleChange, "state attribute changed");
  }
  if (IsLanguageAttribute(name))
    (void)ScheduleTargetedPseudoStateInvalidation(element, kPseudoLang);
  return true;
}

bool StyleDomHooks::ScheduleTargetedPseudoStateInvalidation(Element& element, int32_t pseudo_id) {
  StyleEngineState* state = StateOf(element);
  if (state == nullptr || pseudo_id <= 0) return false;
  if (state->ShouldSkipInvalidation(element)) return true;
  // Descendants take their language from the nearest ancestor that gives one: a language change
  // reaches every :lang() match below the element.
  if (pseudo_id == kPseudoLang) {
    if (state->RuleFeatures().PseudoSet(kPseudoLang) != nullptr) {
      element.MarkForStyleRecalc(kNodeSubtreeStyleChange, "language changed");
    }
    return true;
  }
  state->ScheduleInvalidationForPseudoState(static_cast<uint32_t>(pseudo_id), element);
  return true;
}

}  // namespace engine
