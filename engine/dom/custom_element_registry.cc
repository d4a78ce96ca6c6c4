// CustomElementRegistry's define and its upgrade candidates.

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "base/check/check.h"
#include "engine/bindings/binding_error_state.h"
#include "engine/dom/custom_element.h"
#include "engine/dom/custom_element_name.h"
#include "engine/dom/dom_names.h"
#include "engine/dom/element.h"
#include "engine/dom/node.h"
#include "engine/dom/qualified_name.h"
#include "engine/dom/script_custom_element_definition.h"

namespace engine {

namespace {

// The node's position in shadow-including tree order, from the root down: each level is the
// child index, and a shadow root sorts before its host's children.
std::vector<int64_t> TreeOrderKey(const Node* node) {
  // Keys compare level by level from the root. An ancestor's key is a prefix of its descendants'
  // keys and so sorts before them.
  std::vector<int64_t> key;
  for (const Node* at = node; at != nullptr;) {
    if (at->IsShadowRoot()) {
      // -1 is below any child index. Under a host at index 1, a shadow tree's first child ends in
      // 1, -1, 0 and the first light child in 1, 0, so the shadow one sorts first.
      key.push_back(-1);
      at = at->OwnerShadowHost();
    } else {
      key.push_back(at->NodeIndex());
      at = at->parentNode();
    }
  }
  std::reverse(key.begin(), key.end());
  return key;
}

}  // namespace

// Files the element under its local name until that name is defined. Adding it again changes
// nothing, and a name that is already defined takes no candidates.
void CustomElementRegistry::AddCandidate(Element* element) {
  const InternedString& local_name = element->localName();
  if (Find(local_name) != nullptr) return;
  std::vector<Element*>& set = candidates_[local_name.string().record()];
  if (std::find(set.begin(), set.end(), element) == set.end()) set.push_back(element);
}

size_t CustomElementRegistry::candidate_count(const InternedString& name) const {
  auto found = candidates_.find(name.string().record());
  return found == candidates_.end() ? 0 : found->second.size();
}

// Checks the name, has `build` make the definition, then queues an upgrade for each waiting
// element. A refusal sets `errors` and returns null before `build` is called.
ScriptCustomElementDefinition* CustomElementRegistry::Define(const InternedString& name,
                                                             const DefinitionBuilder& build,
                                                             BindingErrorState* errors) {
  if (!IsValidCustomElementName(name.string())) {
    errors->ThrowDomException(kSyntaxErrorCode, "The name is not a valid custom element name");
    return nullptr;
  }
  if (Find(name) != nullptr) {
    errors->ThrowDomException(kNotSupportedErrorCode, "The name has already been defined");
    return nullptr;
  }
  // Comes after the name checks, so a nested call with an invalid name reports the syntax error
  // instead of this one.
  if (definition_running_) {
    errors->ThrowDomException(kNotSupportedErrorCode, "A custom element is being defined already");
    return nullptr;
  }
  // Customized built-in elements are off: the local name is the name.
  CustomElementDescriptor descriptor{name, name};
  // The builder may run code that calls Define again; the flag makes that inner call fail. It is
  // cleared even when the builder returns null, in which case the candidates keep waiting.
  definition_running_ = true;
  ScriptCustomElementDefinition* definition = build(descriptor);
  definition_running_ = false;
  if (definition == nullptr) return nullptr;
  KILN_CHECK(definition->descriptor().name == name &&
                 definition->descriptor().local_name == descriptor.local_name,
             "custom element definition does not match its name");
  // The script side's Create enters the definition itself.
  if (Find(name) != definition) {
    KILN_CHECK(Find(name) == nullptr, "custom element name defined twice");
    Add(definition);
  }

  auto found = candidates_.find(name.string().record());
  if (found == candidates_.end()) return definition;
  // The whole set leaves the map before anything is queued, so the name's count drops to 0, and
  // elements skipped by the filter below stop waiting too.
  std::vector<Element*> set = std::move(found->second);
  candidates_.erase(found);
  const DomNames& names = GetDomNames();
  std::vector<std::pair<std::vector<int64_t>, Element*>> ordered;
  for (Element* element : set) {
    // Only autonomous candidates of the HTML namespace wait for this definition.
    if (!(element->localName() == descriptor.local_name) ||
        !(element->namespaceURI() == names.html_namespace)) {
      continue;
    }
    ordered.emplace_back(TreeOrderKey(element), element);
  }
  // Only the keys are compared, so elements from separate trees whose keys are equal stay in the
  // order they were added.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, element] : ordered) EnqueueUpgradeReaction(definition, element);
  return definition;
}

}  // namespace engine
