// FrameView: sizing the view to its document between a minimum and a maximum size
// (FrameAutoSizer), switched on and off by the view's owner.

#include <stdint.h>

#include <algorithm>
#include <memory>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_auto_sizer.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/scrolling/scrollbar.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

// Restores the record's state word's running bit on every path out of Apply.
class RunningScope {
 public:
  RunningScope(uint16_t& state, uint16_t bit) : state_(state), bit_(bit), was_set_(state & bit) {
    state_ |= bit_;
  }
  ~RunningScope() {
    if (!was_set_) state_ &= static_cast<uint16_t>(~bit_);
  }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  uint16_t& state_;
  uint16_t bit_;
  bool was_set_;
};

}  // namespace

void FrameAutoSizer::SetSizes(ViewSize minimum, ViewSize maximum) {
  if (minimum == minimum_size_ && maximum == maximum_size_) return;
  minimum_size_ = minimum;
  maximum_size_ = maximum;
  state_ = 0;
}

void FrameAutoSizer::AutoSizeIfNeeded() {
  if ((state_ & kRunning) != 0) return;
  RunningScope running(state_, kRunning);
  Document* document = view_->document();
  if (document == nullptr || !document->IsActive() || document->documentElement() == nullptr) {
    return;
  }
  // The first run after a change starts from the minimum height, so that the document's height
  // is measured against the smallest view it may get.
  if (!sized_once()) view_->Resize({view_->size().width, minimum_size_.height});
  const ViewSize size = view_->size();
  for (int32_t pass = 0; pass < 2; ++pass) {
    document->RunStyleAndLayoutUpdateForPendingSheets(0);
    LayoutNode* root = document->layout_view();
    if (root == nullptr || !root->IsLayoutView()) return;
    Element* document_element = document->documentElement();
    LayoutNode* element_node =
        document_element != nullptr ? document_element->GetLayoutNode() : nullptr;
    if (element_node == nullptr || !element_node->IsBox()) return;
    int32_t width = static_cast<LayoutView*>(root)->MinPreferredLogicalWidth().ToInt();
    int32_t height = static_cast<BoxLayoutNode*>(element_node)->ScrollHeight().ToInt();
    // A document wider than the maximum scrolls sideways: its scrollbar takes room from the
    // height (and the other way round).
    auto thickness_of = [&](ScrollbarOrientation orientation) {
      Scrollbar* bar = orientation == ScrollbarOrientation::kHorizontal
                           ? view_->HorizontalScrollbar()
                           : view_->VerticalScrollbar();
      std::unique_ptr<Scrollbar> measured;
      if (bar == nullptr) {
        measured = CreateRegularScrollbar(nullptr, orientation, ScrollbarThickness::kRegular,
                                          view_->page_client());
        measured->set_overlay(FrameRuntimeSwitches::Current().overlay_scrollbars);
        bar = measured.get();
      }
      return bar->IsOverlayScrollbar() ? 0 : bar->Thickness();
    };
    if (width > maximum_size_.width) {
      height += thickness_of(ScrollbarOrientation::kHorizontal);
    } else if (height > maximum_size_.height) {
      width += thickness_of(ScrollbarOrientation::kVertical);
    }
    width = std::max(width, minimum_size_.width);
    height = std::max(height, minimum_size_.height);
    int32_t horizontal_mode = 1;
    int32_t vertical_mode = 1;
    if (width > maximum_size_.width) {
      width = maximum_size_.width;
      horizontal_mode = 2;
    }
    if (height > maximum_size_.height) {
      height = maximum_size_.height;
      vertical_mode = 2;
    }
    if (width == size.width && height == size.height) continue;
    // While the document still loads, a view already within the maximum does not shrink: the
    // document may be caught half-built.
    if (sized_once() && size.width <= maximum_size_.width && size.height <= maximum_size_.height &&
        document->load_event_progress() < 2 && (width < size.width || height < size.height)) {
      break;
    }
    view_->Resize({width, height});
    view_->ClearScrollbarModeLocks();
    view_->SetScrollbarModes(horizontal_mode, vertical_mode, true, true);
  }
  state_ |= kSizedOnce;
}

void FrameView::EnableAutoSize(ViewSize minimum, ViewSize maximum) {
  // A view never gets a negative size, nor a range that ends before it starts.
  minimum = {std::max(0, minimum.width), std::max(0, minimum.height)};
  maximum = {std::max(minimum.width, maximum.width), std::max(minimum.height, maximum.height)};
  if (auto_size_ == nullptr) auto_size_ = std::make_unique<FrameAutoSizer>(this);
  auto_size_->SetSizes(minimum, maximum);
  layout_size_follows_frame_size_ = true;
  SetNeedsLayoutOnLayoutRoot();
  ScheduleRelayout();
}

void FrameView::DisableAutoSize() {
  if (auto_size_ == nullptr) return;
  layout_size_follows_frame_size_ = false;
  SetNeedsLayoutOnLayoutRoot();
  ScheduleRelayout();
  // The modes the record locked give way to the automatic ones.
  ClearScrollbarModeLocks();
  SetScrollbarModes(0, 0);
  auto_size_ = nullptr;
}

void FrameView::ApplyAutoSize() {
  if (auto_size_ != nullptr) auto_size_->AutoSizeIfNeeded();
}

}  // namespace engine
