// ElementRenderingHooks: what the node tree asks of the rendering folder, which lies above it: an
// element's layout attachment steps (its layout node, pseudo-elements and shadow roots' layout),
// its move to another document, a style recalculation from an element, the style of a
// pseudo-element, a script edit of an inline style in progress, and the end of a document's link
// visit tracker. The element's members that need them (Element::AttachLayoutNode,
// Element::RecalculateStyle and the others of element_layout_attachment.cc) call through this
// record, which the rendering folder fills in as the program starts
// (engine/dom/rendering/element_style_recalc.cc).
//
//   engine::GetElementRenderingHooks().recalculate_style(element, change);
//
// A program whose elements reach these without the rendering folder has none filled in, a fatal
// trap at the first use. Written once during static initialisation and only read after it; main
// thread only (the thread of the tree).

#ifndef ENGINE_DOM_NODES_ELEMENT_RENDERING_HOOKS_H_
#define ENGINE_DOM_NODES_ELEMENT_RENDERING_HOOKS_H_

#include <stdint.h>

#include "engine/dom/nodes/node.h"

namespace engine {

class Document;
class Element;
class LinkVisitTracker;

struct ElementRenderingHooks {
  // The work of Element::AttachLayoutNode, FinishLayoutAttachment, DetachLayoutNode and
  // DidMoveToNewDocument.
  void (*attach_layout_node)(Element* element, const LayoutAttachContext& context,
                             LayoutWalkList* below) = nullptr;
  void (*finish_layout_attachment)(Element* element, const LayoutAttachContext& context) = nullptr;
  void (*detach_layout_node)(Element* element, const LayoutAttachContext& context,
                             LayoutWalkList* below) = nullptr;
  void (*did_move_to_new_document)(Element* element, Document* old_document) = nullptr;
  // The work of Element::RecalculateStyle and Element::StyleForPseudoElement.
  void (*recalculate_style)(Element* element, int32_t change) = nullptr;
  ComputedStyle* (*style_for_pseudo_element)(Element* element, int32_t kind) = nullptr;
  // Whether a script edit of `element`'s inline style is under way; if so the change is noted
  // for the record the edit sends when it ends.
  bool (*note_change_in_style_edit)(const Element* element) = nullptr;
  // Deletes a document's link visit tracker (Document::LinkVisitTrackerDeleter).
  void (*delete_link_visit_tracker)(LinkVisitTracker* tracker) = nullptr;
};

// The record; a trap when the rendering folder has not filled it in.
const ElementRenderingHooks& GetElementRenderingHooks();
// Fills the record in; called once, by the rendering folder, while the program starts.
void SetElementRenderingHooks(const ElementRenderingHooks& hooks);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_ELEMENT_RENDERING_HOOKS_H_
