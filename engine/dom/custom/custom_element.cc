/*
 * Creates elements for custom names, upgrades them and queues the reactions that later run a
 * definition's callbacks. The state is packed into the element's node flags and decides what may
 * still happen: a queued upgrade acts only on an undefined element. Creation puts an element in
 * the undefined state, and an upgrade or a synchronous constructor then takes it to custom or
 * failed. Constructors run directly inside UpgradeElement, while attribute, connected,
 * disconnected and adopted callbacks wait as reaction objects in a queue.
 */
#include "engine/dom/custom/custom_element.h"

#include <memory>
#include <utility>

#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/custom/legacy_custom_element_registration.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"

namespace engine {

namespace {

// Lowest bit of the two-bit state field; it has to agree with kNodeCustomElementStateMask. For
// example, kUndefined (2) is stored as 0x200000.
constexpr uint32_t kStateShift = 20;

// An ordinary element counts as defined just as an upgraded one does; only undefined and failed
// elements do not.
bool IsDefined(CustomElementState state) {
  return state == CustomElementState::kUncustomized || state == CustomElementState::kCustom;
}

// Every enqueueing function here ends in this one, so the choice of queue is made in one place.
// The reaction's ownership passes to the queue.
void Enqueue(Element* element, std::unique_ptr<CustomElementReaction> reaction) {
  if (ReactionsStackScope* scope = ReactionsStackScope::Current()) {
    scope->Enqueue(element, std::move(reaction));
  } else {
    CustomElementReactionsStack::Instance().EnqueueOnBackupElementQueue(element,
                                                                        std::move(reaction));
  }
}

// Runs the upgrade later, when the queue is processed. The state is checked at that moment and not
// when the reaction is queued, so of two upgrades queued for one element the second finds it
// custom or failed and does nothing.
class UpgradeReaction final : public CustomElementReaction {
 public:
  explicit UpgradeReaction(CustomElementDefinition* definition) : definition_(definition) {}
  void Invoke(Element* element) override {
    // An element already upgraded or failed meanwhile is left alone.
    if (GetCustomElementState(element) == CustomElementState::kUndefined) {
      UpgradeElement(definition_, element);
    }
  }
  bool IsUpgrade() const override { return true; }

 private:
  CustomElementDefinition* definition_;
};

// The connected (kind 2) or disconnected (kind 4) callback.
class CallbackReaction final : public CustomElementReaction {
 public:
  CallbackReaction(CustomElementDefinition* definition, int32_t kind)
      : definition_(definition), kind_(kind) {}
  void Invoke(Element* element) override {
    // Any kind other than connected runs the disconnected callback, so only those two kinds may be
    // passed to the constructor.
    if (kind_ == kConnectedKind) {
      definition_->RunConnectedCallback(element);
    } else {
      definition_->RunDisconnectedCallback(element);
    }
  }

 private:
  CustomElementDefinition* definition_;
  int32_t kind_;
};

// Carries both documents because the callback runs after the move, when the element itself can no
// longer tell where it came from.
class AdoptedReaction final : public CustomElementReaction {
 public:
  AdoptedReaction(CustomElementDefinition* definition, Document* old_document,
                  Document* new_document)
      : definition_(definition), old_document_(old_document), new_document_(new_document) {}
  void Invoke(Element* element) override {
    definition_->RunAdoptedCallback(element, old_document_, new_document_);
  }

 private:
  CustomElementDefinition* definition_;
  Document* old_document_;
  Document* new_document_;
};

// Holds its own reference to the name and its own strings, so the values reported are those of the
// moment of the change, even if the attribute has changed again before the callback runs.
class AttributeChangedReaction final : public CustomElementReaction {
 public:
  AttributeChangedReaction(CustomElementDefinition* definition, QualifiedName* name,
                           const RefString& old_value, const RefString& new_value)
      : definition_(definition), name_(name), old_value_(old_value), new_value_(new_value) {}
  void Invoke(Element* element) override {
    definition_->RunAttributeChangedCallback(element, name_.get(), old_value_, new_value_);
  }

 private:
  CustomElementDefinition* definition_;
  QualifiedNameRef name_;
  RefString old_value_;
  RefString new_value_;
};

}  // namespace

// Builds a reaction from a kind number without queueing it or asking whether the definition has
// the callback. Kinds that need more arguments, and unknown numbers, give null, so the caller must
// check the result.
std::unique_ptr<CustomElementReaction> CustomElementReaction::CreateForKind(
    CustomElementDefinition* definition, int32_t kind) {
  switch (kind) {
    case kUpgradeKind:
      return std::make_unique<UpgradeReaction>(definition);
    case kConnectedKind:
    case kDisconnectedKind:
      return std::make_unique<CallbackReaction>(definition, kind);
    default:
      return nullptr;
  }
}

CustomElementState GetCustomElementState(const Element* element) {
  return static_cast<CustomElementState>((element->node_flags() & kNodeCustomElementStateMask) >>
                                         kStateShift);
}

void SetCustomElementState(Element* element, CustomElementState state) {
  CustomElementState old_state = GetCustomElementState(element);
  // The old bits must go before the new ones are set. In an upgrade from undefined (2) to custom
  // (1), leaving them in would combine to 3, which reads as failed.
  element->ClearFlag(kNodeCustomElementStateMask);
  element->SetFlag(static_cast<uint32_t>(state) << kStateShift);
  // Undefined to failed, or uncustomized to custom, leaves definedness as it was and needs no
  // restyle. Undefined to custom changes it and goes on to the marking below.
  if (IsDefined(old_state) == IsDefined(state)) return;
  Document* document = element->document();
  if (document != nullptr && document->lifecycle_state() == kLifecycleStyleRecalcRunning) return;
  // The :defined match changed; style invalidation is per element for now.
  element->MarkForStyleRecalc(kNodeLocalStyleChange, "custom element state");
}

void SetCustomElementDefinition(Element* element, CustomElementDefinition* definition) {
  // The definition is stored before the state, so the element does not read as custom while it
  // still has no definition.
  element->set_custom_element_definition(definition);
  SetCustomElementState(element, CustomElementState::kCustom);
}

Element* CreateElementInUndefinedState(Document* document, QualifiedName* tag) {
  Element* element = nullptr;
  const std::shared_ptr<LegacyCustomElementRegistrationContext>& legacy =
      document->legacy_registration_context();
  // Both conditions are needed: the document must have a legacy registration context, and the
  // local name must be valid under the legacy rules. Otherwise the normal factory is used.
  if (legacy && IsValidLegacyCustomElementName(tag->local_name().string(),
                                               kLegacyEmbedderNames | kLegacyHyphenatedNames)) {
    // A document that uses legacy custom elements makes the element wait for a legacy upgrade.
    element = legacy->CreateElementForLegacyName(document, tag);
  } else {
    // The document's factory gives a known HTML tag its own class and any other name the generic
    // element of its namespace.
    element = document->CreateElement(tag, 0);
  }
  // Written after either branch, so callers can count on the undefined state whichever way the
  // element was made.
  SetCustomElementState(element, CustomElementState::kUndefined);
  return element;
}

Element* CreateElementInFailedState(Document* document, QualifiedName* tag) {
  // The legacy context is not consulted here: a failed element does not wait for any upgrade.
  Element* element = document->CreateElement(tag, 0);
  SetCustomElementState(element, CustomElementState::kFailed);
  return element;
}

Element* CreateElementForConstructor(CustomElementDefinition* definition, Document* document) {
  // Adopt takes over the reference that Create returns, so the temporary name is released when
  // this function ends.
  QualifiedNameRef tag = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString(), definition->descriptor().local_name, GetDomNames().html_namespace));
  Element* element = document->CreateElement(tag.get(), 0);
  SetCustomElementState(element, CustomElementState::kUndefined);
  SetCustomElementDefinition(element, definition);
  return element;
}

// The upgrade is only queued, so the element is returned still undefined and the constructor runs
// when the queue is processed.
Element* CreateElementAsync(CustomElementDefinition* definition, Document* document,
                            QualifiedName* tag) {
  Element* element = CreateElementInUndefinedState(document, tag);
  const CustomElementDescriptor& descriptor = definition->descriptor();
  // The names differ only for a customized built-in, for instance name "fancy-button" with local
  // name "button". The is value records which definition such an element wants, since its tag does
  // not show it.
  if (!(descriptor.name == descriptor.local_name)) element->set_is_value(descriptor.name);
  EnqueueUpgradeReaction(definition, element);
  return element;
}

Element* CreateElementWithDefinition(Document* document, QualifiedName* tag,
                                     CustomElementDefinition* definition) {
  if (definition == nullptr) return CreateElementInUndefinedState(document, tag);
  const CustomElementDescriptor& descriptor = definition->descriptor();
  if (descriptor.name == descriptor.local_name) {
    Element* element = definition->CreateAutonomousSync(document, tag);
    // The synchronous path may already have settled the element. A failed one must stay failed,
    // and one that is custom already has its state, so the definition is filled in only for the
    // rest.
    if (GetCustomElementState(element) != CustomElementState::kFailed &&
        GetCustomElementState(element) != CustomElementState::kCustom) {
      SetCustomElementDefinition(element, definition);
    }
    return element;
  }
  // A customized built-in: the tag's own element, upgraded at once.
  Element* element = CreateElementInUndefinedState(document, tag);
  element->set_is_value(descriptor.name);
  // Called directly and not queued, so the constructor has run by the time the element is
  // returned. If it fails, the caller still gets the element, in the failed state.
  UpgradeElement(definition, element);
  return element;
}

void EnqueueAttributeReactionsOnUpgrade(CustomElementDefinition* definition, Element* element) {
  // AttributeEntries brings lazily kept values (the style attribute) up to date first.
  AttributeSpan attributes = element->AttributeEntries();
  // Copy the names and values: a reaction enqueued here runs later, but the span may move when
  // the store changes meanwhile.
  for (uint32_t i = 0; i < attributes.count; ++i) {
    const AttributeEntry& entry = attributes.At(i);
    if (!definition->ObservesAttribute(entry.name->local_name())) continue;
    // The old value is null because, to the definition, each attribute present at upgrade time is
    // newly added.
    EnqueueAttributeChangedReaction(definition, element, entry.name.get(), RefString(),
                                    entry.value);
  }
}

// Order matters here. The attribute reactions and then the connected one are queued first, but
// they wait in the queue while the constructor runs directly, so the callbacks see a constructed
// element and hear of attributes before connection.
void UpgradeElement(CustomElementDefinition* definition, Element* element) {
  if (definition->HasObservedAttributes()) EnqueueAttributeReactionsOnUpgrade(definition, element);
  if (element->IsConnected() && definition->HasConnectedCallback()) {
    EnqueueConnectedReaction(definition, element);
  }
  // The script side keeps the construction stack while its constructor runs.
  if (definition->RunConstructorForUpgrade(element)) {
    SetCustomElementDefinition(element, definition);
    return;
  }
  // The failed state also keeps an upgrade reaction queued later from trying this element again.
  // Clearing the queue drops the attribute and connected reactions added above, whose callbacks
  // must not run on an element that was never constructed.
  SetCustomElementState(element, CustomElementState::kFailed);
  CustomElementReactionsStack::Instance().ClearReactionQueue(element);
}

void EnqueueUpgradeReaction(CustomElementDefinition* definition, Element* element) {
  Enqueue(element, std::make_unique<UpgradeReaction>(definition));
}

void EnqueueCallbackReaction(CustomElementDefinition* definition, Element* element,
                             CustomElementCallbackKind kind) {
  // The check for the callback comes before the allocation, so a definition without it costs
  // nothing in the queue.
  switch (kind) {
    case CustomElementCallbackKind::kConnected:
      if (definition->HasConnectedCallback()) {
        Enqueue(element, std::make_unique<CallbackReaction>(definition,
                                                            CustomElementReaction::kConnectedKind));
      }
      return;
    case CustomElementCallbackKind::kDisconnected:
      if (definition->HasDisconnectedCallback()) {
        Enqueue(element, std::make_unique<CallbackReaction>(definition,
                                                            CustomElementReaction::kDisconnectedKind));
      }
      return;
  }
}

void EnqueueConnectedReaction(CustomElementDefinition* definition, Element* element) {
  EnqueueCallbackReaction(definition, element, CustomElementCallbackKind::kConnected);
}

void EnqueueDisconnectedReaction(CustomElementDefinition* definition, Element* element) {
  EnqueueCallbackReaction(definition, element, CustomElementCallbackKind::kDisconnected);
}

void EnqueueAdoptedReaction(CustomElementDefinition* definition, Element* element,
                            Document* old_document, Document* new_document) {
  // Queued without asking the definition about an adopted callback, unlike the connected and
  // disconnected reactions.
  Enqueue(element, std::make_unique<AdoptedReaction>(definition, old_document, new_document));
}

void EnqueueAttributeChangedReaction(CustomElementDefinition* definition, Element* element,
                                     QualifiedName* name, const RefString& old_value,
                                     const RefString& new_value) {
  // Checks only that the callback exists. Whether the attribute is observed is for the caller to
  // decide, as the upgrade loop and EnqueueAttributeChangedReactionIfObserved do.
  if (!definition->HasAttributeChangedCallback()) return;
  Enqueue(element,
          std::make_unique<AttributeChangedReaction>(definition, name, old_value, new_value));
}

void EnqueueAttributeChangedReactionIfObserved(Element* element, QualifiedName* name,
                                               const RefString& old_value,
                                               const RefString& new_value) {
  // An element that has no definition yet queues nothing. If it is upgraded later,
  // EnqueueAttributeReactionsOnUpgrade reports the values its observed attributes have by then.
  CustomElementDefinition* definition = element->custom_element_definition();
  if (definition == nullptr || !definition->ObservesAttribute(name->local_name())) return;
  EnqueueAttributeChangedReaction(definition, element, name, old_value, new_value);
}

}  // namespace engine
