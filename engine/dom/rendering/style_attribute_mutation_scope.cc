#include "engine/dom/rendering/style_attribute_mutation_scope.h"

#include "engine/dom/custom/custom_element.h"
#include "engine/dom/hooks/attribute_record_sink.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

struct ScopeState {
  uint32_t nesting = 0;
  // The element of the outermost scope, rooted while the edit runs script.
  GcRootHandle<Element> element;
  bool changed = false;
  AttributeRecordSink* sink = nullptr;
  bool custom = false;  // a custom element, whose definition may observe the style attribute
  RefString old_value;
};

ScopeState& State() {
  static thread_local ScopeState* state = new ScopeState();
  return *state;
}

}  // namespace

StyleAttributeMutationScope::StyleAttributeMutationScope(Element* element) {
  ScopeState& state = State();
  if (state.nesting++ != 0 || element == nullptr) return;
  state.element = element;
  QualifiedName* name = GetDomNames().style_attr;
  Document* document = element->document();
  if (document != nullptr && (document->mutation_observer_types() & kAttributeObservers) != 0) {
    AttributeObserverFinder finder = GetAttributeObserverFinder();
    state.sink = finder != nullptr ? finder(element, name) : nullptr;
  }
  // A custom element may observe the attribute: its reaction needs the old text too.
  state.custom = element->custom_element_definition() != nullptr;
  if (state.sink == nullptr && !state.custom) return;
  // The text from before the edit: a stale text is brought up to date first.
  element->SynchronizeAttributeStore();
  state.old_value = element->GetStoredAttribute(name);
}

StyleAttributeMutationScope::~StyleAttributeMutationScope() {
  ScopeState& state = State();
  if (--state.nesting != 0) return;
  Element* element = state.element.Get();
  if (state.changed && element != nullptr) {
    QualifiedName* name = GetDomNames().style_attr;
    if (state.sink != nullptr) state.sink->EnqueueAttributeRecord(element, name, state.old_value);
    if (state.sink != nullptr || state.custom) {
      // Serialised now: the next edit's record and the reaction need this edit's text.
      element->SynchronizeStyleAttribute();
    }
    if (state.custom) {
      EnqueueAttributeChangedReactionIfObserved(element, name, state.old_value,
                                                element->GetStoredAttribute(name));
    }
  }
  state.changed = false;
  state.sink = nullptr;
  state.custom = false;
  state.element = nullptr;
  state.old_value = RefString();
}

bool StyleAttributeMutationScope::IsOpenFor(const Element* element) {
  const ScopeState& state = State();
  return state.nesting != 0 && element != nullptr && state.element.Get() == element;
}

void StyleAttributeMutationScope::MarkChanged() { State().changed = true; }

uint32_t StyleAttributeMutationScope::depth() { return State().nesting; }

}  // namespace engine
