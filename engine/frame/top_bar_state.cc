/*
 * Turns vertical scrolls and explicit requests into a shown ratio between 0 and 1, and tells the
 * page's client when the ratio or the strip's size changes. Scrolling sums scaled movement against
 * a baseline offset, whereas the setters write the ratio directly.
 */
#include "engine/frame/top_bar_state.h"

#include <algorithm>

#include "engine/frame/empty_page_client.h"
#include "engine/frame/page.h"

namespace engine {

void TopBarState::Changed() {
  PageClient& client = page_ != nullptr ? page_->client() : EmptyPageClient::Instance();
  client.DidUpdateTopBar();
}

TopBarState::Delta TopBarState::ScrollBy(float dx, float dy) {
  if ((permitted_state_ == kTopBarShown && dy > 0) ||
      (permitted_state_ == kTopBarHidden && dy < 0) || height_ == 0) {
    return {dx, dy};
  }
  const float scale = page_scale_;
  const float old_ratio = shown_ratio_;
  // With height and baseline 50, nothing accumulated, ratio 1 and scale 2, a dy of 10 accumulates
  // 20. That leaves 30 shown, a ratio of 0.6, and 20 / 2 = 10 is consumed, so y returns as 0.
  accumulated_delta_ += dy * scale;
  const float shown = baseline_offset_ - accumulated_delta_;
  const float ratio = std::clamp(shown / height_, 0.0f, 1.0f);
  if (ratio != shown_ratio_) {
    shown_ratio_ = ratio;
    Changed();
  }
  // Fully shown again: the sum restarts, so overshoot does not delay the next hiding.
  if (shown_ratio_ == 1) {
    accumulated_delta_ = 0;
    baseline_offset_ = height_;
  }
  const float consumed = old_ratio * height_ - std::clamp(shown, 0.0f, height_);
  return {dx, dy - consumed / scale};
}

void TopBarState::SetShownRatio(float ratio) {
  ratio = std::clamp(ratio, 0.0f, 1.0f);
  if (ratio == shown_ratio_) return;
  shown_ratio_ = ratio;
  Changed();
}

void TopBarState::UpdateConstraintsAndState(int32_t permitted, int32_t current, bool animate) {
  permitted_state_ = permitted;
  if (animate) return;
  if (permitted == kTopBarBoth && current == kTopBarBoth) return;
  if (permitted == kTopBarHidden || current == kTopBarHidden) {
    if (shown_ratio_ != 0) {
      shown_ratio_ = 0;
      Changed();
    }
    return;
  }
  if (shown_ratio_ != 1) {
    shown_ratio_ = 1;
    Changed();
  }
}

void TopBarState::SetHeight(float height, bool shrinks_view) {
  if (height == height_ && shrinks_view == shrinks_view_) return;
  height_ = height;
  shrinks_view_ = shrinks_view;
  Changed();
}

}  // namespace engine
