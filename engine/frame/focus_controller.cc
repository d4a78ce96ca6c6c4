#include "engine/frame/focus_controller.h"

#include <algorithm>
#include <unordered_map>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"

namespace engine {
namespace {

// The place of every element of the document's own tree in tree order.
std::unordered_map<const Element*, size_t> TreePositions(Document& document) {
  std::unordered_map<const Element*, size_t> positions;
  size_t index = 0;
  for (Node* node = &document; node != nullptr; node = TreeTraversal::Next(node)) {
    if (node->IsElementNode()) positions[static_cast<Element*>(node)] = index++;
  }
  return positions;
}

// The element to focus after `start` (in sequential order, wrapping) for `focus_type`; null for
// an empty order.
Element* NextInOrder(const std::vector<Element*>& order, Document& document, Element* start,
                     int32_t focus_type) {
  if (order.empty()) return nullptr;
  const bool forward = focus_type != kFocusTypeBackward;
  if (start == nullptr) return forward ? order.front() : order.back();
  auto found = std::find(order.begin(), order.end(), start);
  if (found != order.end()) {
    size_t index = static_cast<size_t>(found - order.begin());
    if (forward) return order[(index + 1) % order.size()];
    return order[(index + order.size() - 1) % order.size()];
  }
  // The start is no element of the order (the focus is on an element that Tab skips, or the
  // navigation starts from a place): the nearest element of tab index 0 after it (before it,
  // going backward) in tree order.
  std::unordered_map<const Element*, size_t> positions = TreePositions(document);
  auto start_position = positions.find(start);
  if (start_position == positions.end()) return forward ? order.front() : order.back();
  const size_t here = start_position->second;
  if (forward) {
    for (Element* element : order) {
      if (element->TabIndex() == 0 && positions[element] > here) return element;
    }
    return order.front();
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if ((*it)->TabIndex() > 0) return *it;
    if (positions[*it] < here) return *it;
  }
  return order.back();
}

}  // namespace

void FocusController::SetFocusedFrame(InProcessFrame* frame) {
  if (frame == focused_frame_) return;
  InProcessFrame* old_frame = focused_frame_;
  focused_frame_ = frame;
  // The frame losing the focus hides its caret before the one gaining it shows its own.
  if (old_frame != nullptr && old_frame->selection() != nullptr)
    old_frame->selection()->SetFocused(false);
  if (frame != nullptr && frame == focused_frame_ && frame->selection() != nullptr)
    frame->selection()->SetFocused(true);
}

InProcessFrame* FocusController::FocusedOrMainFrame() const {
  if (focused_frame_ != nullptr && !focused_frame_->is_detached()) return focused_frame_;
  return page_ != nullptr ? InProcessFrame::InProcessOrNull(page_->main_frame()) : nullptr;
}

std::vector<Element*> FocusController::SequentialOrder(Document& document) {
  std::vector<Element*> positive;
  std::vector<Element*> zero;
  for (Node* node = &document; node != nullptr; node = TreeTraversal::Next(node)) {
    if (!node->IsElementNode()) continue;
    auto* element = static_cast<Element*>(node);
    if (!element->IsKeyboardFocusable()) continue;
    (element->TabIndex() > 0 ? positive : zero).push_back(element);
  }
  // Positive tab indexes first, ascending; equal ones keep tree order.
  std::stable_sort(positive.begin(), positive.end(),
                   [](Element* a, Element* b) { return a->TabIndex() < b->TabIndex(); });
  positive.insert(positive.end(), zero.begin(), zero.end());
  return positive;
}

bool FocusController::AdvanceFocus(int32_t focus_type, InputDeviceCapabilities* capabilities) {
  InProcessFrame* frame = FocusedOrMainFrame();
  Document* document = frame != nullptr ? frame->document() : nullptr;
  if (document == nullptr) return false;
  document->RunStyleAndLayoutUpdate();
  // FIXME: the order steps into the documents of child frames and into shadow trees once
  // frames show their children's documents to this walk; it stays within the focused document.
  std::vector<Element*> order = SequentialOrder(*document);
  Element* start = document->SequentialFocusNavigationStartingPoint(focus_type);
  Element* next = NextInOrder(order, *document, start, focus_type);
  if (next == nullptr) return false;
  if (next == document->focused_element()) return true;
  next->Focus(FocusRequest{/*selection_behavior=*/0, focus_type, capabilities});
  return true;
}

bool FocusController::AdvanceFocusDirectionally(int32_t focus_type) { return false; }

}  // namespace engine
