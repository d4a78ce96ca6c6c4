/*
 * Passes each note on to the matching function pointer in one record, which
 * SetShadowDistributionHooks overwrites as a whole. The note functions test their pointer on every
 * call, so a partly filled record works too. CreateSlotElement checks instead of skipping, because
 * it has to return an element.
 */
#include "engine/dom/nodes/shadow_distribution_notes.h"

#include "base/check/check.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"

namespace engine {
namespace {

// Initialised at compile time, so a static initialiser in another file can fill it in without
// being overwritten by a later construction here.
constinit ShadowDistributionHooks g_hooks;

}  // namespace

void SetShadowDistributionHooks(const ShadowDistributionHooks& hooks) { g_hooks = hooks; }

bool IsSlotElement(const Node* node) {
  // The kind test comes first because it makes the cast to Element valid; `node` must not be null.
  return node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(GetDomNames().slot_tag);
}

Element* CreateSlotElement(Document& document) {
  KILN_CHECK(g_hooks.create_slot_element != nullptr,
             "a slot element was made in a program without shadow trees");
  return g_hooks.create_slot_element(document);
}

void NoteSlotInsertedInto(Element* slot, ParentNode* insertion_point) {
  if (g_hooks.slot_inserted_into != nullptr) g_hooks.slot_inserted_into(slot, insertion_point);
}

void NoteSlotRemovedFrom(Element* slot, ParentNode* insertion_point) {
  if (g_hooks.slot_removed_from != nullptr) g_hooks.slot_removed_from(slot, insertion_point);
}

void NoteSlotAttributeChanged(Element* element, const RefString& old_value,
                              const RefString& new_value) {
  if (g_hooks.slot_attribute_changed != nullptr) {
    g_hooks.slot_attribute_changed(element, old_value, new_value);
  }
}

void NoteSlotNameChanged(Element* slot, const RefString& old_value) {
  if (g_hooks.slot_name_changed != nullptr) g_hooks.slot_name_changed(slot, old_value);
}

void NoteLegacyDistributionAttributeChange(Element* element, const QualifiedName* name,
                                           const RefString& old_value, const RefString& new_value) {
  if (g_hooks.legacy_distribution_attribute_changed != nullptr) {
    g_hooks.legacy_distribution_attribute_changed(element, name, old_value, new_value);
  }
}

}  // namespace engine
