#include "engine/layout/hit_test_result.h"

#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/pseudo_element.h"

namespace engine {

void HitTestResult::SetInnerNode(Node* node) {
  inner_possibly_pseudo_node_ = node;
  if (node == nullptr) {
    inner_node_ = nullptr;
    return;
  }
  if (node->PseudoElementKind() != 0)
    node = ResolvePseudoElementToNode(static_cast<PseudoElement*>(node));
  // FIXME: an image with a use-map gives the map's area under the point once image maps exist.
  inner_node_ = node;
}

void HitTestResult::SetCanvasRegion(Node* control, const RefString& id) {
  canvas_region_id_ = id;
  if (control == nullptr) return;
  if (control->PseudoElementKind() != 0) {
    control = ResolvePseudoElementToNode(static_cast<PseudoElement*>(control));
  }
  inner_node_ = control;
}

void HitTestResult::Append(const HitTestResult& other) {
  if (inner_node_ != nullptr) return;
  inner_node_ = other.inner_node_;
  inner_possibly_pseudo_node_ = other.inner_possibly_pseudo_node_;
  local_point_ = other.local_point_;
  point_in_frame_ = other.point_in_frame_;
  url_element_ = other.url_element_;
  over_embedded_content_ = other.over_embedded_content_;
  canvas_region_id_ = other.canvas_region_id_;
}

}  // namespace engine
