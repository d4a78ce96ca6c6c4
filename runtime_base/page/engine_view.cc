/*
 * Makes views from the registered factory or, without one, as text pages, and walks the frame tree
 * through each frame's own links.
 */
#include "runtime_base/page/engine_view.h"

#include "runtime_base/page/text_page.h"

namespace runtime_base {

namespace {

EngineViewFactory g_factory = nullptr;

}  // namespace

void SetEngineViewFactory(EngineViewFactory factory) { g_factory = factory; }

bool HasEngineViewFactory() { return g_factory != nullptr; }

EngineView* EngineView::Create(EngineViewClient* client) {
  if (g_factory != nullptr) return g_factory(client);
  return TextView::CreateText(client);
}

EngineFrame* EngineFrame::TraverseNext() {
  if (EngineFrame* child = first_child()) return child;
  // Climbs from this frame itself: the first one with a next sibling gives the answer, and passing
  // the top gives null.
  for (EngineFrame* frame = this; frame != nullptr; frame = frame->parent()) {
    if (EngineFrame* sibling = frame->next_sibling()) return sibling;
  }
  return nullptr;
}

EngineFrame* EngineFrame::Top() {
  EngineFrame* frame = this;
  while (frame->parent() != nullptr) frame = frame->parent();
  return frame;
}

}  // namespace runtime_base
