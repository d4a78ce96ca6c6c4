// FrameView: what the view tells its page of scrolls, and what the rest of the engine asks it of
// the page's viewport.

#include <stdint.h>

#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/layout/layout_node.h"

namespace engine {

void FrameView::SaveScrollPositionAndNotify() {
  // The frame's embedder keeps the position (a history entry restores it); the page hears when
  // its main frame scrolled.
  if (page_client_ == nullptr) return;
  page_client_->ScrollOffsetChanged(frame_);
  if (frame_->IsMainFrame()) page_client_->MainFrameScrolled();
}

int32_t FrameView::ViewportScrollBehavior() {
  Element* element = nullptr;
  if (FrameRuntimeSwitches::Current().viewport_scroll_behavior_from_scrolling_element) {
    // In quirks mode the scrolling element depends on the body's style.
    element = document_->ScrollingElementForBinding();
  } else {
    element = document_->Body();
  }
  LayoutNode* node = element != nullptr ? element->GetLayoutNode() : nullptr;
  if (node == nullptr || node->style() == nullptr) return kViewportScrollInstant;
  const KeywordField* field = KeywordFieldFor(kPropertyScrollBehavior);
  if (field == nullptr) return kViewportScrollInstant;
  return field->KeywordOf(ReadKeywordField(*field, *node->style())) == kKeywordSmooth
             ? kViewportScrollSmooth
             : kViewportScrollInstant;
}

}  // namespace engine
