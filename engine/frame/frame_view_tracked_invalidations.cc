// FrameView: the repaints its paint-invalidation walks asked for, kept while tracking is on, and
// their collection over the page's frame tree for inspection tools.

#include <stdint.h>

#include <memory>
#include <string>

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// Zero is the one value worded as a partial repaint; any other is printed as its number, so 4
// gives "whole repaint, reason 4".
std::string ReasonText(uint64_t reason) {
  if (reason == 0) return "repaint of what changed";
  return "whole repaint, reason " + std::to_string(reason);
}

// The frame after `frame` in pre-order, within the tree under `top`.
Frame* NextInPreOrder(Frame* frame, Frame* top) {
  if (Frame* child = frame->FirstChild()) return child;
  // Climbs until an ancestor has a next sibling. Stopping at `top` keeps the walk from leaving its
  // tree: for a top with children A (holding A1) and B, the order is top, A, A1, B, then null.
  for (Frame* at = frame; at != nullptr && at != top; at = at->Parent()) {
    if (Frame* sibling = at->NextSibling()) return sibling;
  }
  return nullptr;
}

}  // namespace

// A null list is what marks tracking as off. Switching off drops the entries, while switching on
// twice keeps those already recorded.
void FrameView::SetTracksInvalidations(bool on) {
  if (!on) {
    tracked_invalidations_ = nullptr;
  } else if (tracked_invalidations_ == nullptr) {
    tracked_invalidations_ = std::make_unique<TrackedInvalidationList>();
  }
}

// Stores the node's name as text rather than a pointer, so reading an entry later does not need
// the node.
void FrameView::RecordTrackedInvalidation(const LayoutNode& node, uint64_t reason) {
  if (tracked_invalidations_ == nullptr) return;
  TrackedInvalidation entry;
  MakeRefString(&entry.text, node.Name());
  entry.reason = reason;
  tracked_invalidations_->Append(std::move(entry));
}

// Null means this view is not tracking, even if others are; an empty list means nothing was found.
// The walk starts at the top frame, whichever view is asked.
std::unique_ptr<base::ValueList> FrameView::CollectTrackedInvalidations() const {
  if (tracked_invalidations_ == nullptr) return nullptr;
  auto list = std::make_unique<base::ValueList>();
  Frame* top = frame_->Top();
  for (Frame* frame = top; frame != nullptr; frame = NextInPreOrder(frame, top)) {
    if (!frame->IsInProcess()) continue;
    auto* local = static_cast<InProcessFrame*>(frame);
    FrameView* view = local->view();
    // Each view has its own tracking state, so views with tracking off are passed over, as are
    // documents without a layout view.
    if (view == nullptr || view->tracked_invalidations_ == nullptr ||
        local->document() == nullptr || local->document()->layout_view() == nullptr) {
      continue;
    }
    for (const TrackedInvalidation& entry : *view->tracked_invalidations_) {
      auto dictionary = std::make_unique<base::ValueDictionary>();
      dictionary->StoreStringForKey(kTrackedObjectKey, RefStringToUtf8(entry.text));
      dictionary->StoreStringForKey(kTrackedReasonKey, ReasonText(entry.reason));
      list->AddLast(std::move(dictionary));
    }
  }
  return list;
}

// Covers this view alone, and gives an empty string both when tracking is off and when nothing was
// recorded.
std::string FrameView::TrackedInvalidationsAsText() const {
  std::string text;
  if (tracked_invalidations_ == nullptr) return text;
  for (const TrackedInvalidation& entry : *tracked_invalidations_) {
    text += "  " + RefStringToUtf8(entry.text) + ": " + ReasonText(entry.reason) + "\n";
  }
  return text;
}

}  // namespace engine
