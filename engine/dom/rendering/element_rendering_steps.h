// The rendering folder's work of the element members the node tree passes on through
// ElementRenderingHooks (engine/dom/nodes/element_rendering_hooks.h): the layout attachment steps
// (element_layout_attachment.cc), the move to another document, the style recalculation from an
// element (element_style_recalc.cc) and the style of a pseudo-element (element_pseudo_elements.cc).
// Main thread only.

#ifndef ENGINE_DOM_RENDERING_ELEMENT_RENDERING_STEPS_H_
#define ENGINE_DOM_RENDERING_ELEMENT_RENDERING_STEPS_H_

#include <stdint.h>

#include "engine/dom/nodes/node.h"

namespace engine {

class Document;
class Element;

void AttachElementLayoutNode(Element* element, const LayoutAttachContext& context,
                             LayoutWalkList* below);
void FinishElementLayoutAttachment(Element* element, const LayoutAttachContext& context);
void DetachElementLayoutNode(Element* element, const LayoutAttachContext& context,
                             LayoutWalkList* below);
void ElementMovedToNewDocument(Element* element, Document* old_document);
ComputedStyle* StyleForPseudoElementOf(Element* element, int32_t kind);

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_ELEMENT_RENDERING_STEPS_H_
