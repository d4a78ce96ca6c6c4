// CustomElementRegistry's define and its upgrade candidates.

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/support/html_tag_kinds.h"
#include "engine/dom/custom/custom_element.h"
#include "engine/dom/custom/legacy_custom_element_registration.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/custom/upgrade_order_sorter.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/custom_element_name.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"

namespace engine {

namespace {

// Off until set. While off, is values and extends names are ignored rather than rejected: Define
// with extends "button" then registers a plain element under its own name.
bool g_customized_built_ins = false;

}  // namespace

bool CustomizedBuiltInElementsEnabled() { return g_customized_built_ins; }

// Hands back the previous setting so that a caller can put it back afterwards. A flip affects
// later lookups, creations and defines; definitions already in a registry stay there.
bool SetCustomizedBuiltInElementsEnabled(bool enabled) {
  bool previous = g_customized_built_ins;
  g_customized_built_ins = enabled;
  return previous;
}

// Returns null for a null document and also while no HTML hooks are installed, so callers have to
// handle a missing registry.
CustomElementRegistry* CustomElementRegistry::OfDocument(Document* document) {
  if (document == nullptr || DomServices::Current().html == nullptr) return nullptr;
  return document->WindowRegistryForImports();
}

// Find goes by the definition's name, so the local name is compared as well. A definition named
// "x-b" for the tag "button" is found under "x-b" but refused here, because an <x-b> element is
// not what it defines.
ScriptCustomElementDefinition* CustomElementRegistry::DefinitionForLocalName(
    const InternedString& local_name) const {
  ScriptCustomElementDefinition* definition = Find(local_name);
  if (definition == nullptr || !(definition->descriptor().local_name == local_name)) {
    return nullptr;
  }
  return definition;
}

// The tag's own definition wins over the one called name. For local name "button" and name "x-b",
// the first lookup finds nothing under "button", then "x-b" is accepted if its local name is
// "button". With the tag "div" the same definition is refused and the result is null.
ScriptCustomElementDefinition* CustomElementRegistry::DefinitionFor(
    const InternedString& name, const InternedString& local_name) const {
  if (ScriptCustomElementDefinition* definition = DefinitionForLocalName(local_name)) {
    return definition;
  }
  ScriptCustomElementDefinition* definition = Find(name);
  if (definition == nullptr || !(definition->descriptor().local_name == local_name)) {
    return nullptr;
  }
  return definition;
}

// An is value counts by being non-null; its spelling is not checked here. A plain tag such as
// "div" without one is no custom creation, whatever the switch says.
bool IsCustomElementCreation(const InternedString& local_name, const InternedString& is_value) {
  return IsValidCustomElementName(local_name.string()) ||
         (!is_value.string().IsNull() && CustomizedBuiltInElementsEnabled());
}

// Null covers several cases alike: a tag outside the HTML namespace, a document without a
// registry, and a name that has no matching definition. Callers treat them all as undefined for
// now.
CustomElementDefinition* LookUpCustomElementDefinition(Document* document, QualifiedName* tag,
                                                       const InternedString& is_value) {
  if (!(tag->namespace_uri() == GetDomNames().html_namespace)) return nullptr;
  CustomElementRegistry* registry = CustomElementRegistry::OfDocument(document);
  if (registry == nullptr) return nullptr;
  // Without the switch an is value names nothing.
  const InternedString& name = !is_value.string().IsNull() && CustomizedBuiltInElementsEnabled()
                                   ? is_value
                                   : tag->local_name();
  return registry->DefinitionFor(name, tag->local_name());
}

namespace {

// An element that waits for a definition of its is value: the tag's own class, undefined.
Element* CreateUndefinedWithIsValue(Document* document, QualifiedName* tag,
                                    const InternedString& is_value) {
  Element* element = CreateElementInUndefinedState(document, tag);
  // The is value is stored on the element because TryToUpgradeElement later reads it back from
  // there to repeat the lookup. With the switch off nothing is stored, in line with the lookup
  // ignoring it.
  if (!is_value.string().IsNull() && CustomizedBuiltInElementsEnabled()) {
    element->set_is_value(is_value);
  }
  return element;
}

}  // namespace

Element* CreateElementForCustomName(Document* document, QualifiedName* tag,
                                    const InternedString& is_value) {
  if (CustomElementDefinition* definition =
          LookUpCustomElementDefinition(document, tag, is_value)) {
    return CreateElementWithDefinition(document, tag, definition);
  }
  return CreateUndefinedWithIsValue(document, tag, is_value);
}

// Does the same lookup and has the same undefined fallback as CreateElementForCustomName; they
// differ in which creation function receives a definition that was found.
Element* CreateElementForCustomNameAsync(Document* document, QualifiedName* tag,
                                         const InternedString& is_value) {
  if (CustomElementDefinition* definition =
          LookUpCustomElementDefinition(document, tag, is_value)) {
    return CreateElementAsync(definition, document, tag);
  }
  return CreateUndefinedWithIsValue(document, tag, is_value);
}

// An element either gets an upgrade reaction now or is kept as a candidate until Define supplies
// its definition. Without a registry there is nowhere to keep it, so nothing happens.
void TryToUpgradeElement(Element* element) {
  Document* document = element->document();
  CustomElementRegistry* registry = CustomElementRegistry::OfDocument(document);
  if (registry == nullptr) return;
  if (CustomElementDefinition* definition =
          LookUpCustomElementDefinition(document, element->TagQName(), element->is_value())) {
    EnqueueUpgradeReaction(definition, element);
    return;
  }
  // The lookup also fails for elements outside the HTML namespace, so these can become candidates
  // too; Define filters them out when it takes the set.
  registry->AddCandidate(element);
}

// Candidates are filed under their local name, not their is value. The search before the push
// keeps an element from being listed twice when it is tried repeatedly.
void CustomElementRegistry::AddCandidate(Element* element) {
  const InternedString& local_name = element->localName();
  // Define refuses a name that is taken in either place, so no later call would ever collect a
  // candidate filed under it.
  if (Find(local_name) != nullptr || DefinedByLegacyContext(local_name)) return;
  std::vector<Element*>& set = candidates_[local_name.string().record()];
  if (std::find(set.begin(), set.end(), element) == set.end()) set.push_back(element);
}

// Uses find instead of operator[], so asking about an unknown name gives 0 without leaving an
// empty set behind.
size_t CustomElementRegistry::candidate_count(const InternedString& name) const {
  auto found = candidates_.find(name.string().record());
  return found == candidates_.end() ? 0 : found->second.size();
}

// Links both sides: the context is told of this registry, and the registry keeps a non-owning
// handle to the context for DefinedByLegacyContext. Null is ignored, and entangling the same
// context again adds no second slot.
void CustomElementRegistry::Entangle(
    const std::shared_ptr<LegacyCustomElementRegistrationContext>& context) {
  if (context == nullptr) return;
  context->set_entangled_registry(this);
  // Contexts already collected leave their slots here.
  std::erase_if(legacy_contexts_, [](const auto& held) { return held.expired(); });
  for (const auto& held : legacy_contexts_) {
    if (held.lock() == context) return;
  }
  legacy_contexts_.push_back(context);
}

bool CustomElementRegistry::DefinedByLegacyContext(const InternedString& name) const {
  for (const auto& held : legacy_contexts_) {
    // The lock keeps the context alive during the query and yields null for one that is already
    // gone, which then counts as defining nothing.
    std::shared_ptr<LegacyCustomElementRegistrationContext> context = held.lock();
    if (context != nullptr && context->IsRegisteredType(name)) return true;
  }
  return false;
}

// Validates, builds, registers, then queues the upgrades. Each refused check throws through errors
// and returns null before build runs, leaving the registry and its candidates as they were.
ScriptCustomElementDefinition* CustomElementRegistry::Define(const InternedString& name,
                                                             const DefinitionBuilder& build,
                                                             BindingErrorState* errors,
                                                             const InternedString& extends) {
  if (!IsValidCustomElementName(name.string())) {
    errors->ThrowDomException(kSyntaxErrorCode, "The name is not a valid custom element name.");
    return nullptr;
  }
  // Names are shared with the entangled legacy contexts, so a name registered there is as taken as
  // one defined here.
  if (Find(name) != nullptr || DefinedByLegacyContext(name)) {
    errors->ThrowDomException(kNotSupportedErrorCode,
                              "A custom element of this name is defined already.");
    return nullptr;
  }
  // The local name: the name itself, or the customized tag.
  InternedString local_name = name;
  // With the switch off, extends is not even validated and the local name stays equal to the name.
  if (CustomizedBuiltInElementsEnabled() && !extends.string().IsNull()) {
    if (IsValidCustomElementName(extends.string())) {
      errors->ThrowDomException(kNotSupportedErrorCode, "A custom element name cannot be extended");
      return nullptr;
    }
    if (LookupHtmlTagKind(extends) == kUnknownHtmlTagKind) {
      errors->ThrowDomException(kNotSupportedErrorCode,
                                "The extended name is not an HTML element's tag name");
      return nullptr;
    }
    local_name = extends;
  }
  // Refuses a Define reached from inside build. The name checks come first, so a nested call with
  // an invalid name gets the syntax error instead.
  if (definition_running_) {
    errors->ThrowDomException(kNotSupportedErrorCode, "A custom element is being defined already");
    return nullptr;
  }
  CustomElementDescriptor descriptor{name, local_name};
  definition_running_ = true;
  ScriptCustomElementDefinition* definition = build(descriptor);
  // Cleared before the result is looked at, so that a build returning null does not block later
  // definitions.
  definition_running_ = false;
  if (definition == nullptr) return nullptr;
  // The lookups and the candidate filter below rely on these two names, so a definition carrying
  // others must not get past this point.
  KILN_CHECK(definition->descriptor().name == name &&
                 definition->descriptor().local_name == descriptor.local_name,
             "custom element definition does not match its name");
  // The script side's Create enters the definition itself.
  if (Find(name) != definition) {
    KILN_CHECK(Find(name) == nullptr, "custom element name defined twice");
    Add(definition);
  }

  // Candidates are filed by local name but fetched by the new name; for an autonomous element the
  // two are equal.
  auto found = candidates_.find(name.string().record());
  if (found == candidates_.end()) {
    definition->ResolveWhenDefined();
    return definition;
  }
  // The set is moved out before its entry is erased, since erasing invalidates found. From here
  // the registry no longer lists these elements.
  std::vector<Element*> set = std::move(found->second);
  candidates_.erase(found);
  const DomNames& names = GetDomNames();
  UpgradeOrderSorter sorter;
  // The documents the candidates belong to (the window's document and its imported documents),
  // in the order they were first met.
  std::vector<Document*> documents;
  for (Element* element : set) {
    // Only autonomous candidates of the HTML namespace wait for this definition.
    if (!(element->localName() == descriptor.local_name) ||
        !(element->namespaceURI() == names.html_namespace)) {
      continue;
    }
    sorter.Add(element);
    Document* document = element->document();
    if (std::find(documents.begin(), documents.end(), document) == documents.end()) {
      documents.push_back(document);
    }
  }
  // Candidates are upgraded in shadow-including tree order of their document; one that has left
  // its document meanwhile is not upgraded now (it waits for its next insertion). An imported
  // document reached through its link from an earlier one has been visited already and adds
  // nothing.
  std::vector<Element*> ordered;
  for (Document* document : documents) sorter.Sorted(&ordered, document);
  // The upgrade reactions are queued before the definition is resolved as defined, so the order of
  // these two steps matters to whoever waits for the name.
  for (Element* element : ordered) EnqueueUpgradeReaction(definition, element);
  definition->ResolveWhenDefined();
  return definition;
}

}  // namespace engine
