#include "engine/layout/layout_view.h"

#include "engine/dom/document.h"

namespace engine {

LayoutView::LayoutView(Document* document) : BlockFlowBox(document), document_(document) {
  SetFlagA(kCanContainFixedPosition);
}

}  // namespace engine
