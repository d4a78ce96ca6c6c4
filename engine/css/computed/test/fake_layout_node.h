// FakeLayoutNode: a stand-in for an element's layout node in tests of the computed values that
// read one. Real layout nodes will answer these queries themselves once layout implements
// ComputedValueLayout; until then this fake holds whatever facts a test sets, in pixels.
//
//   FakeLayoutNode node;
//   node.positioning = ComputedValueLayout::kRelativePositioning;
//   node.percent_base_width = 200;
//   StyleValueForProperty(kPropertyTop, *style, ComputedValueContext{&node, nullptr});

#ifndef ENGINE_CSS_COMPUTED_TEST_FAKE_LAYOUT_NODE_H_
#define ENGINE_CSS_COMPUTED_TEST_FAKE_LAYOUT_NODE_H_

#include <vector>

#include "engine/css/computed/computed_value_layout.h"

namespace engine {

class FakeLayoutNode : public ComputedValueLayout {
 public:
  bool box = true;
  Positioning positioning = kStaticPositioning;
  // x, y, width, height.
  float frame[4] = {0, 0, 0, 0};
  uint32_t flags = 0;
  bool sized_kind = true;
  bool unsized_kind = false;
  bool track_container = false;
  const FakeLayoutNode* containing_block = nullptr;
  float border_top = 0;
  float border_left = 0;
  float margin_top = 0;
  float margin_bottom = 0;
  float margin_left = 0;
  float margin_right = 0;
  float percent_base_width = 0;
  float percent_base_height = 0;
  bool scrollbar_on_left = false;
  float client_width = 0;
  float client_height = 0;
  int32_t vertical_scrollbar_width = 0;
  // Used track sizes of a track container; the repeated counts say how many came from the
  // automatic repetition.
  std::vector<float> used_columns;
  std::vector<float> used_rows;
  int64_t repeated_columns = 0;
  int64_t repeated_rows = 0;

  bool IsBox() const override { return box; }
  Positioning PositioningKind() const override { return positioning; }
  SubpixelRect FrameRect() const override {
    SubpixelRect rect;
    rect.location = {Px(frame[0]), Px(frame[1])};
    rect.size = {Px(frame[2]), Px(frame[3])};
    return rect;
  }
  uint32_t Flags() const override { return flags; }
  bool IsOfKind(int32_t kind) const override {
    if (kind == kTrackContainerKind) return track_container;
    return kind == kSizedBoxKind ? sized_kind : kind == kUnsizedBoxKind && unsized_kind;
  }
  const ComputedValueLayout* ContainingBlock() const override { return containing_block; }
  SubpixelLength BorderBoxWidth() const override { return Px(frame[2]); }
  SubpixelLength BorderBoxHeight() const override { return Px(frame[3]); }
  SubpixelLength BorderTop() const override { return Px(border_top); }
  SubpixelLength BorderLeft() const override { return Px(border_left); }
  SubpixelLength MarginTop() const override { return Px(margin_top); }
  SubpixelLength MarginBottom() const override { return Px(margin_bottom); }
  SubpixelLength MarginLeft() const override { return Px(margin_left); }
  SubpixelLength MarginRight() const override { return Px(margin_right); }
  SubpixelLength PercentBaseWidth() const override { return Px(percent_base_width); }
  SubpixelLength PercentBaseHeight() const override { return Px(percent_base_height); }
  bool ScrollbarOnLeft() const override { return scrollbar_on_left; }
  SubpixelLength ClientWidth() const override { return Px(client_width); }
  SubpixelLength ClientHeight() const override { return Px(client_height); }
  int32_t VerticalScrollbarWidth() const override { return vertical_scrollbar_width; }
  bool UsedTrackSizes(bool columns, std::vector<SubpixelLength>* sizes,
                      int64_t* repeated_tracks) const override {
    if (!track_container) return false;
    for (float size : columns ? used_columns : used_rows) sizes->push_back(Px(size));
    *repeated_tracks = columns ? repeated_columns : repeated_rows;
    return true;
  }

 private:
  static SubpixelLength Px(float pixels) { return SubpixelLength::FromFloat(pixels); }
};

}  // namespace engine

#endif  // ENGINE_CSS_COMPUTED_TEST_FAKE_LAYOUT_NODE_H_
