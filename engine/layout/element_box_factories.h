// Element box factories: how element classes of the layers above layout give their elements a
// layout object of their own. Box construction asks each installed factory in turn before it
// picks a box by the display; the first that answers with a box wins.
//
//   engine::AddElementBoxFactory([](Element& element, const ComputedStyle& style) -> LayoutNode* {
//     auto* box = dynamic_cast<MyElement*>(&element);
//     return box != nullptr ? box->CreateLayoutObject(&style) : nullptr;
//   });
//
// Installed at start-up, before any page lays out; main thread only.

#ifndef ENGINE_LAYOUT_ELEMENT_BOX_FACTORIES_H_
#define ENGINE_LAYOUT_ELEMENT_BOX_FACTORIES_H_

#include "engine/layout/layout_node.h"

namespace engine {

class Element;

// A new box for `element` with `style`, or null to leave the choice to the display.
using ElementBoxFactory = LayoutNode* (*)(Element& element, const ComputedStyle& style);

// Adds `factory` once (a repeated one is ignored); at most eight are kept.
void AddElementBoxFactory(ElementBoxFactory factory);
// The box of the first factory that makes one, else null.
LayoutNode* CreateBoxFromFactories(Element& element, const ComputedStyle& style);

}  // namespace engine

#endif  // ENGINE_LAYOUT_ELEMENT_BOX_FACTORIES_H_
