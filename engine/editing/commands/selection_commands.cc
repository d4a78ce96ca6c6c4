#include "engine/editing/commands/selection_commands.h"

#include <algorithm>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/layout/box_layout_node.h"

namespace engine {
namespace {

// The part of a page a page move keeps in view: the same fraction as a page scroll, and at most
// this many pixels of overlap.
constexpr float kMinimumPageFraction = kScrollPageStepFraction;
constexpr int32_t kMaximumPageOverlap = 40;

}  // namespace

bool ExecuteSelectionModify(InProcessFrame& frame, const SelectionCommandParameters& parameters) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr) return false;
  const bool result = owner->Modify(parameters.alter, parameters.direction,
                                    parameters.granularity, SelectionOwner::kSetByUser);
  return parameters.reports_result ? result : true;
}

int32_t VisibleContentHeight(InProcessFrame& frame) {
  FrameView* view = frame.view();
  if (view == nullptr) return 0;
  return view->VisibleContentRect(false).height;
}

int32_t PageStepDistance(InProcessFrame& frame) {
  // 1.
  Document* document = frame.document();
  Element* focused = document != nullptr ? document->focused_element() : nullptr;
  if (focused == nullptr) return 0;
  // 2.
  LayoutNode* layout_node = focused->GetLayoutNode();
  if (layout_node == nullptr || !layout_node->IsBox() || layout_node->style() == nullptr) return 0;
  const auto* box = static_cast<const BoxLayoutNode*>(layout_node);
  // 3. A box that does not scroll its overflow must be editable.
  if (!box->HasFlagA(LayoutNode::kClipsOverflow) && !focused->IsEditableByStyle()) return 0;
  // 4.
  const int32_t visible = VisibleContentHeight(frame);
  const int32_t client = box->ClientHeight().Raw() / runtime_base::SubpixelLength::kPerPixel;
  const int32_t available = std::min(client, visible);
  // 5.
  const int32_t by_fraction = static_cast<int32_t>(static_cast<float>(available) *
                                                   kMinimumPageFraction);
  return std::max({by_fraction, available - kMaximumPageOverlap, 1});
}

bool ExecutePageMove(InProcessFrame& frame, int32_t alter, int32_t vertical_direction) {
  const int32_t distance = PageStepDistance(frame);
  if (distance == 0) return false;
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr) return false;
  return owner->ModifyByDistance(alter, distance, vertical_direction);
}

}  // namespace engine
