// The full-screen marks of elements: which element is shown full-screen, and which elements
// (across frames) contain it, for the full-screen and full-screen-ancestor pseudo-classes; and
// the notice the document's full-screen record gets of an element that leaves its tree.

#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"

namespace engine {

namespace {

// The style-side numbers of the full-screen pseudo-classes, as the selector code names them.
inline constexpr int32_t kFullScreenPseudoState = 70;
inline constexpr int32_t kFullScreenAncestorPseudoState = 71;

void SetContainsFullScreenFlag(Element& element, bool on) {
  if (on) {
    element.EnsureExtraData()->SetFlag(kExtraContainsFullScreen);
  } else if (NodeExtraData* extra = element.ExtraData()) {
    extra->ClearFlag(kExtraContainsFullScreen);
  }
}

void InvalidateFullScreenState(Element& element, int32_t pseudo_state) {
  Document* document = element.document();
  if (document == nullptr) return;
  DomStyleHooks& style = *DomServices::Current().style;
  style.EnsureFullScreenStyle(*document);
  if (document->lifecycle_state() == kLifecycleStyleRecalcRunning) return;
  style.ScheduleInvalidationForPseudoState(*document, pseudo_state, element);
}

}  // namespace

bool Element::IsFullScreenElement() const {
  Document* document = this->document();
  if (document == nullptr) return false;
  DocumentFullScreenRecord* record = DocumentFullScreenRecord::FromIfExists(*document);
  return record != nullptr && record->current_element() == this;
}

bool Element::ContainsFullScreenElement() const {
  NodeExtraData* extra = ExtraData();
  return extra != nullptr && extra->HasFlag(kExtraContainsFullScreen);
}

Element* Element::NextAncestorAcrossFrames() const {
  Node* parent = ParentOrShadowHostNode();
  // A shadow root's parent field holds its host.
  if (parent != nullptr && parent->IsShadowRoot()) parent = parent->ParentOrShadowHostNode();
  if (parent != nullptr && parent->IsElementNode()) return static_cast<Element*>(parent);
  Document* document = this->document();
  if (document == nullptr) return nullptr;
  return document->LocalOwnerElement();
}

void Element::MarkContainsFullScreen(bool on) {
  SetContainsFullScreenFlag(*this, on);
  InvalidateFullScreenState(*this, kFullScreenAncestorPseudoState);
}

void Element::MarkAncestorsContainFullScreen(bool on) {
  for (Element* ancestor = NextAncestorAcrossFrames(); ancestor != nullptr;
       ancestor = ancestor->NextAncestorAcrossFrames()) {
    SetContainsFullScreenFlag(*ancestor, on);
    InvalidateFullScreenState(*ancestor, kFullScreenAncestorPseudoState);
  }
}

void Element::NotifyFullScreenRecordOfRemoval() {
  Document* document = this->document();
  if (document == nullptr) return;
  if (DocumentFullScreenRecord* record = DocumentFullScreenRecord::FromIfExists(*document)) {
    record->OnElementRemoved(*this);
  }
}

void InvalidateFullScreenPseudoState(Element& element) {
  InvalidateFullScreenState(element, kFullScreenPseudoState);
}

}  // namespace engine
