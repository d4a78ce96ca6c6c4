/*
 * Keeps each scrollbar's slot, its presence bit, the view's child widgets and the owner's
 * knowledge in step. The setters and SetScrollbar go through Attach and DestroyScrollbar and then
 * report the change to the owner once. DestroyAll, which the destructor also uses, skips that last
 * report.
 */
#include "engine/frame/view_scrollbars.h"

#include <utility>

#include "engine/frame/frame_view.h"

namespace engine {
namespace {

uint8_t PresenceBit(ScrollbarOrientation orientation) {
  return orientation == ScrollbarOrientation::kHorizontal ? ViewScrollbars::kHorizontalPresent
                                                          : ViewScrollbars::kVerticalPresent;
}

}  // namespace

ViewScrollbars::~ViewScrollbars() { DestroyAll(); }

void ViewScrollbars::SetHasHorizontalScrollbar(bool has) {
  if (has == ((presence_ & kHorizontalPresent) != 0)) return;
  if (has) {
    Attach(ScrollbarOrientation::kHorizontal, CreateScrollbar(ScrollbarOrientation::kHorizontal));
  } else {
    // The bit goes first, so while the owner is told of the removal the accessor already returns
    // null.
    presence_ &= static_cast<uint8_t>(~kHorizontalPresent);
    DestroyScrollbar(ScrollbarOrientation::kHorizontal);
  }
  owner_->ScrollbarExistenceDidChange();
}

void ViewScrollbars::SetHasVerticalScrollbar(bool has) {
  if (has == ((presence_ & kVerticalPresent) != 0)) return;
  if (has) {
    Attach(ScrollbarOrientation::kVertical, CreateScrollbar(ScrollbarOrientation::kVertical));
  } else {
    presence_ &= static_cast<uint8_t>(~kVerticalPresent);
    DestroyScrollbar(ScrollbarOrientation::kVertical);
  }
  owner_->ScrollbarExistenceDidChange();
}

std::unique_ptr<Scrollbar> ViewScrollbars::CreateScrollbar(ScrollbarOrientation orientation) {
  std::unique_ptr<Scrollbar> bar = CreateRegularScrollbar(
      owner_, orientation, ScrollbarThickness::kRegular, view_->page_client());
  bar->set_overlay(FrameRuntimeSwitches::Current().overlay_scrollbars);
  return bar;
}

void ViewScrollbars::Attach(ScrollbarOrientation orientation,
                            std::unique_ptr<Scrollbar> scrollbar) {
  // The raw pointer is taken before the move below empties `scrollbar`.
  Scrollbar* bar = scrollbar.get();
  (orientation == ScrollbarOrientation::kHorizontal ? horizontal_ : vertical_) =
      std::move(scrollbar);
  bar->SetParentView(view_);
  view_->AddChildWidget(bar);
  // The bit is set before the owner is told, so the owner can already read the new scrollbar
  // through its accessor.
  presence_ |= PresenceBit(orientation);
  owner_->DidAddScrollbar(*bar, orientation);
  // Note: a regular scrollbar takes its look from the theme alone; there is no style to apply.
}

void ViewScrollbars::DestroyScrollbar(ScrollbarOrientation orientation) {
  std::unique_ptr<Scrollbar>& slot =
      orientation == ScrollbarOrientation::kHorizontal ? horizontal_ : vertical_;
  if (slot == nullptr) return;
  // The scrollbar is still whole and parented when the owner hears; it is destroyed after the view
  // and the scrollbar have let go of each other.
  owner_->WillRemoveScrollbar(*slot, orientation);
  view_->RemoveChildWidget(slot.get());
  slot->Disconnect();
  slot.reset();
}

void ViewScrollbars::SetScrollbar(ScrollbarOrientation orientation,
                                  std::unique_ptr<Scrollbar> scrollbar) {
  const uint8_t bit = PresenceBit(orientation);
  // The old scrollbar is removed completely before the new one takes the slot, so the owner never
  // has two of one direction.
  if ((presence_ & bit) != 0) {
    presence_ &= static_cast<uint8_t>(~bit);
    DestroyScrollbar(orientation);
  }
  if (scrollbar != nullptr) Attach(orientation, std::move(scrollbar));
  owner_->ScrollbarExistenceDidChange();
}

void ViewScrollbars::DestroyAll() {
  presence_ = 0;
  DestroyScrollbar(ScrollbarOrientation::kHorizontal);
  DestroyScrollbar(ScrollbarOrientation::kVertical);
}

}  // namespace engine
