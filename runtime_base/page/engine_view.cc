#include "runtime_base/page/engine_view.h"

#include "runtime_base/page/text_page.h"

namespace runtime_base {

EngineView* EngineView::Create(EngineViewClient* client) { return TextView::CreateText(client); }

EngineFrame* EngineFrame::TraverseNext() {
  if (EngineFrame* child = first_child()) return child;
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
