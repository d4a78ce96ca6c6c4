#include "engine/dom/nodes/node_inertness.h"

#include <vector>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"

namespace engine {
namespace {

ModalElementTest g_modal_element_test = nullptr;

// The topmost modal element of `document`'s top layer, or null.
const Element* TopmostModalElement(const Document& document) {
  if (g_modal_element_test == nullptr) return nullptr;
  const std::vector<Element*>& layer = document.top_layer();
  for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
    if (g_modal_element_test(**it)) return *it;
  }
  return nullptr;
}

}  // namespace

bool IsInertForInteraction(const Node& node) {
  const Document* document =
      node.IsDocumentNode() ? static_cast<const Document*>(&node) : node.document();
  if (document == nullptr) return false;
  // A modal element makes everything outside it inert.
  if (const Element* modal = TopmostModalElement(*document)) {
    if (!modal->IsShadowIncludingInclusiveAncestorOf(&node)) return true;
  }
  // A document shown by an inert frame owner is inert as a whole.
  if (document->frame() == nullptr) return false;
  Element* owner = DomServices::Current().frame->OwnerElementOf(document->frame());
  return owner != nullptr && IsInertForInteraction(*owner);
}

bool IsModalInTopLayer(const Element& element) {
  const NodeExtraData* extra = element.ExtraData();
  return g_modal_element_test != nullptr && extra != nullptr && extra->HasFlag(kExtraInTopLayer) &&
         g_modal_element_test(element);
}

ModalElementTest SetModalElementTest(ModalElementTest test) {
  ModalElementTest previous = g_modal_element_test;
  g_modal_element_test = test;
  return previous;
}

}  // namespace engine
