// The full-screen marks of elements: which element is shown full-screen, and which elements
// (across frames) contain it, for the full-screen and full-screen-ancestor pseudo-classes; and
// the notice the document's full-screen record gets of an element that leaves its tree. The
// record is the documents folder's (engine/dom/documents/document_full_screen.h), reached through
// document_hooks.h.

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_hooks.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"

namespace engine {

namespace {

// The style-side number of the full-screen-ancestor pseudo-class, as the selector code names it.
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
  return GetDocumentHooks().full_screen_element(*document) == this;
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
  GetDocumentHooks().full_screen_element_removed(*this);
}

Element* Document::LocalOwnerElement() const {
  if (frame_ == nullptr) return nullptr;
  return DomServices::Current().frame->OwnerElementOf(frame_);
}

}  // namespace engine
