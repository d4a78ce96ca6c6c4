// Custom elements on the element side: the custom element state (bits 20-21 of the node flags:
// 0 uncustomized, 1 custom, 2 undefined, 3 failed), creation of elements for custom names, the
// upgrade of an element by its definition, and the enqueueing of the five reaction kinds.
//
//   engine::Element* element = engine::CreateElementInUndefinedState(document, tag);
//   engine::EnqueueUpgradeReaction(definition, element);   // runs when the open scope closes
//
// Reactions go to the innermost open ReactionsStackScope, or to the backup element queue
// when none is open. Main thread only.

#ifndef ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_H_
#define ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class CustomElementDefinition;
class Document;
class Element;
class QualifiedName;

enum class CustomElementState : uint32_t {
  kUncustomized = 0,
  kCustom = 1,
  kUndefined = 2,
  kFailed = 3,
};

CustomElementState GetCustomElementState(const Element* element);
// Writes the state; when definedness (uncustomized or custom) changes and the document is not in
// style recalculation, the element is marked for style recalculation (its :defined match changed).
void SetCustomElementState(Element* element, CustomElementState state);
// The custom state with its definition.
void SetCustomElementDefinition(Element* element, CustomElementDefinition* definition);

// Known HTML tags keep their own class; any other name gets the namespace's generic element.
Element* CreateElementInUndefinedState(Document* document, QualifiedName* tag);
Element* CreateElementInFailedState(Document* document, QualifiedName* tag);
// A generic element of the definition's local name in the custom state (a constructor called
// directly by script).
Element* CreateElementForConstructor(CustomElementDefinition* definition, Document* document);
// An undefined element with an upgrade reaction queued; runs no script.
Element* CreateElementAsync(CustomElementDefinition* definition, Document* document,
                            QualifiedName* tag);
// With a definition: its constructor (autonomous) or an upgraded built-in element; without, an
// undefined element. May run script.
Element* CreateElementWithDefinition(Document* document, QualifiedName* tag,
                                     CustomElementDefinition* definition);

// Queues attribute reactions for the observed attributes (null old values, attribute order) and
// a connected reaction, then runs the constructor; a failing one leaves the element failed with
// no pending reactions.
void UpgradeElement(CustomElementDefinition* definition, Element* element);
void EnqueueAttributeReactionsOnUpgrade(CustomElementDefinition* definition, Element* element);

void EnqueueUpgradeReaction(CustomElementDefinition* definition, Element* element);
// The callbacks a reaction can run without arguments of its own.
enum class CustomElementCallbackKind { kConnected, kDisconnected };
// Enqueues a reaction of `kind` only when the definition has that callback.
void EnqueueCallbackReaction(CustomElementDefinition* definition, Element* element,
                             CustomElementCallbackKind kind);
void EnqueueConnectedReaction(CustomElementDefinition* definition, Element* element);
void EnqueueDisconnectedReaction(CustomElementDefinition* definition, Element* element);
void EnqueueAdoptedReaction(CustomElementDefinition* definition, Element* element,
                            Document* old_document, Document* new_document);
// A null value stands for an absent attribute. Nothing is enqueued when the definition has no
// attribute-changed callback.
void EnqueueAttributeChangedReaction(CustomElementDefinition* definition, Element* element,
                                     QualifiedName* name, const RefString& old_value,
                                     const RefString& new_value);
// For a custom element: only when its definition observes the attribute.
void EnqueueAttributeChangedReactionIfObserved(Element* element, QualifiedName* name,
                                               const RefString& old_value,
                                               const RefString& new_value);

}  // namespace engine

#endif  // ENGINE_DOM_CUSTOM_CUSTOM_ELEMENT_H_
