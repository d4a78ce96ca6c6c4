/*
 * Routes the node tree's connect, disconnect, attribute and clone notifications into the
 * custom-element code, mostly by the element's current state. One stateless object answers them
 * all, and the node tree reaches it through the DomServices pointer set at installation.
 */
#include "engine/dom/custom/custom_element_dom_hooks.h"

#include "engine/dom/custom/custom_element.h"
#include "engine/dom/custom/legacy_custom_element_registration.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/element.h"

namespace engine {
namespace {

class CustomElementDomHooks final : public DomCustomElementHooks {
 public:
  void ElementConnected(Element* element) override {
    switch (GetCustomElementState(element)) {
      case CustomElementState::kCustom:
        if (element->custom_element_definition()->HasConnectedCallback()) {
          EnqueueConnectedReaction(element->custom_element_definition(), element);
        }
        break;
      // The definition may have been registered while the element was out of the tree, so
      // insertion tries the upgrade; this branch queues no connected reaction itself.
      case CustomElementState::kUndefined:
        TryToUpgradeElement(element);
        break;
      default:
        break;
    }
    // Reached for every state, since each case only breaks out of the switch.
    EnqueueLegacyAttachedCallback(element);
  }

  void ElementDisconnected(Element* element) override {
    // The legacy callback goes first here, but last on connection and attribute change.
    EnqueueLegacyDetachedCallback(element);
    // The state test must stay first: it short-circuits the definition dereference for elements
    // that are not kCustom.
    if (GetCustomElementState(element) == CustomElementState::kCustom &&
        element->custom_element_definition()->HasDisconnectedCallback()) {
      EnqueueDisconnectedReaction(element->custom_element_definition(), element);
    }
  }

  void AttributeWillChange(Element* element, QualifiedName* name, const RefString& old_value,
                           const RefString& new_value) override {
    if (GetCustomElementState(element) == CustomElementState::kCustom) {
      EnqueueAttributeChangedReactionIfObserved(element, name, old_value, new_value);
    }
    EnqueueLegacyAttributeChangedCallback(element, name, old_value, new_value);
  }

  Element* CreateCloneForCustomName(Document* document, QualifiedName* tag,
                                    const InternedString& is_value) override {
    if (!IsCustomElementCreation(tag->local_name(), is_value)) return nullptr;
    return CreateElementForCustomNameAsync(document, tag, is_value);
  }
};

}  // namespace

DomCustomElementHooks* GetCustomElementDomHooks() {
  // Built on the first call and never moved, so the stored raw pointer stays valid; callers must
  // not delete it.
  static CustomElementDomHooks hooks;
  return &hooks;
}

void InstallCustomElementDomHooks() {
  DomServices::Current().custom_elements = GetCustomElementDomHooks();
}

}  // namespace engine
