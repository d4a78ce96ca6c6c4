// What the element code tells the shadow trees when a change can alter what a host shows: a slot
// entering or leaving a shadow tree, a slot's name and a slottable's slot attribute (slot
// assignment), and any attribute that the select lists of legacy insertion points may test
// (legacy distribution); and the slot test it asks first.
//
//   if (engine::IsSlotElement(element)) engine::NoteSlotInsertedInto(element, insertion_point);
//   engine::NoteLegacyDistributionAttributeChange(element, name, old_value, new_value);
//
// Declared here for the node core, which calls them from its insertion, removal and attribute
// steps, and defined here too (shadow_distribution_notes.cc): they pass the note to the shadow
// folder, which fills ShadowDistributionHooks in as the program starts (shadow_slot_table.cc)
// with its work over its slot tables and distribution records. Before that (or in a program
// without shadow trees) a note is dropped, as no shadow tree can hear it. Main thread only (the
// thread of the tree).

#ifndef ENGINE_DOM_NODES_SHADOW_DISTRIBUTION_NOTES_H_
#define ENGINE_DOM_NODES_SHADOW_DISTRIBUTION_NOTES_H_

#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class Element;
class Node;
class ParentNode;
class QualifiedName;

// Whether `element` is a slot (an HTML element named "slot").
bool IsSlotElement(const Node* node);
// The node tree's own class of the slot tag, made when the HTML layer makes none.
Element* CreateSlotElement(Document& document);
// A slot's insertion and removal hooks: a slot entering or leaving an open or closed shadow tree
// at `insertion_point` (the root of that tree's scope) tells its table.
void NoteSlotInsertedInto(Element* slot, ParentNode* insertion_point);
void NoteSlotRemovedFrom(Element* slot, ParentNode* insertion_point);
// The attribute hooks: a host child's slot attribute, a slot's name attribute.
void NoteSlotAttributeChanged(Element* element, const RefString& old_value,
                              const RefString& new_value);
void NoteSlotNameChanged(Element* slot, const RefString& old_value);

// An attribute of `element` changed: when its parent is a host with a built-in or legacy
// youngest root and the select lists test the attribute (for a class change: one of the classes
// added or removed), the host's distribution is marked dirty.
void NoteLegacyDistributionAttributeChange(Element* element, const QualifiedName* name,
                                           const RefString& old_value, const RefString& new_value);

// The shadow folder's side of the functions above, filled in once while the program starts.
struct ShadowDistributionHooks {
  Element* (*create_slot_element)(Document& document) = nullptr;
  void (*slot_inserted_into)(Element* slot, ParentNode* insertion_point) = nullptr;
  void (*slot_removed_from)(Element* slot, ParentNode* insertion_point) = nullptr;
  void (*slot_attribute_changed)(Element* element, const RefString& old_value,
                                 const RefString& new_value) = nullptr;
  void (*slot_name_changed)(Element* slot, const RefString& old_value) = nullptr;
  void (*legacy_distribution_attribute_changed)(Element* element, const QualifiedName* name,
                                                const RefString& old_value,
                                                const RefString& new_value) = nullptr;
};
void SetShadowDistributionHooks(const ShadowDistributionHooks& hooks);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_SHADOW_DISTRIBUTION_NOTES_H_
