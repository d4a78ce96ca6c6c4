/*
 * Carries out the selection and scroll commands by translating each into a call on the frame's
 * selection owner, its scroll handler or the page's client. The page move first works out a
 * distance in pixels from the focused box and the visible height, then asks the owner to move by
 * it. Selecting by unit brings style, layout and the cached selection up to date, widens a copy of
 * the endpoints and stores the outcome as a range. Without a selection owner, select all and
 * select none still report success, while the other selection commands report false.
 */
#include "engine/editing/commands/selection_commands.h"

#include <algorithm>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/scroll_input_handler.h"
#include "engine/frame/page.h"
#include "engine/frame/page_client.h"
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
  const bool result = owner->Modify(parameters.alter, parameters.direction, parameters.granularity,
                                    SelectionOwner::kSetByUser);
  // The result of the move is passed on only for commands that ask for it; the others report true
  // even when nothing moved.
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
  // Converts the subpixel length to whole pixels, dropping the fraction.
  const int32_t client = box->ClientHeight().Raw() / runtime_base::SubpixelLength::kPerPixel;
  const int32_t available = std::min(client, visible);
  // 5.
  const int32_t by_fraction =
      static_cast<int32_t>(static_cast<float>(available) * kMinimumPageFraction);
  // Takes the larger of the fraction and the height less the overlap: 600 available pixels give at
  // least 560. For 30 the overlap term is -10, so the floor of 1 guarantees a step above 0, the
  // value ExecutePageMove reads as nothing to page through.
  return std::max({by_fraction, available - kMaximumPageOverlap, 1});
}

bool ExecutePageMove(InProcessFrame& frame, int32_t alter, int32_t vertical_direction) {
  const int32_t distance = PageStepDistance(frame);
  if (distance == 0) return false;
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr) return false;
  return owner->ModifyByDistance(alter, distance, vertical_direction);
}

namespace {

void UpdateStyleAndLayout(InProcessFrame& frame) {
  Document* document = frame.document();
  if (document == nullptr) return;
  // Pending sheets are handled before layout runs, so that the layout reflects their rules.
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
}

// The selection brought up to date (style, layout and the cache).
const DisplaySelection& RefreshedSelection(InProcessFrame& frame, SelectionOwner& owner) {
  UpdateStyleAndLayout(frame);
  return owner.cache().Refresh();
}

// The stored offset is compared only for offset anchors; for the other kinds, node and kind alone
// settle the position.
bool SamePosition(const Position& a, const Position& b) {
  if (a.AnchorNode() != b.AnchorNode() || a.Kind() != b.Kind()) return false;
  return a.Kind() != AnchorKind::Offset || a.StoredOffset() == b.StoredOffset();
}

}  // namespace

bool SelectByGranularity(InProcessFrame& frame, int32_t granularity) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr || owner->document() == nullptr) return false;
  // 1.
  const DisplaySelection& current = RefreshedSelection(frame, *owner);
  // 2.
  SelectionEndpoints endpoints;
  // Without a base the endpoints stay at their defaults, and a range with a null start is turned
  // down below.
  if (!current.base().IsNull()) {
    endpoints.base = current.base();
    endpoints.extent = current.extent();
  }
  endpoints.affinity = 1;
  endpoints.directional = 0;
  endpoints.trailing_whitespace = 0;
  // The unit is all that widens the selection: FromEndpoints grows the endpoints to it, so a caret
  // inside a word yields that word.
  endpoints.granularity = granularity;
  const DisplaySelection widened = DisplaySelection::FromEndpoints(endpoints);
  // 3.
  const PositionRange range = SelectionToPositionRange(widened);
  // Checked before anything is stored, so a failed command leaves the selection as it was.
  if (range.start.IsNull() || SamePosition(range.start, range.end)) return false;
  // 4.
  return owner->SetSelectionToRange(range, owner->cache().endpoints().affinity,
                                    SelectionOptions::EndTypingRun);
}

bool ExecuteScrollCommand(InProcessFrame& frame, const ScrollCommandParameters& parameters) {
  FrameEventHandler& input = frame.event_handler();
  // No start node is given, so the handler begins at the focused element or, failing that, at the
  // node of the last mouse press.
  return input.scroll().ScrollLogicallyWithBubbling(parameters.direction, parameters.granularity,
                                                    nullptr, input.mouse().press_node());
}

bool ExecuteSelectWord(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return SelectByGranularity(frame, kWordGranularity);
}

bool ExecuteSelectSentence(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return SelectByGranularity(frame, 2);
}

bool ExecuteSelectLine(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return SelectByGranularity(frame, 3);
}

bool ExecuteSelectParagraph(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return SelectByGranularity(frame, 4);
}

bool ExecuteSelectAll(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  // The answer is true whether or not there was an owner to act on.
  if (SelectionOwner* owner = SelectionOwner::Of(frame)) owner->SelectAll();
  return true;
}

bool ExecuteSelectNone(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  if (SelectionOwner* owner = SelectionOwner::Of(frame)) owner->Clear();
  return true;
}

bool ExecuteRequestFromPageClient(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  Page* page = frame.page();
  if (page == nullptr) return false;
  return page->client().AnswerEditingRequest(frame);
}

}  // namespace engine
