#include "engine/css/computed/direction_aware_property.h"

#include "engine/css/properties/style_ids.h"

namespace engine {
namespace {

// Positions in the four-sided lists.
constexpr int kTop = 0;
constexpr int kRight = 1;
constexpr int kBottom = 2;
constexpr int kLeft = 3;

enum class FlowSide { kBlockEnd, kBlockStart, kInlineStart, kInlineEnd };

constexpr uint16_t kSideShorthands[4] = {kPropertyBorderTop, kPropertyBorderRight,
                                         kPropertyBorderBottom, kPropertyBorderLeft};

int PhysicalSide(FlowSide side, bool rtl, uint32_t writing_mode) {
  bool horizontal = writing_mode == 0;
  switch (side) {
    case FlowSide::kBlockEnd:
      return horizontal ? kBottom : writing_mode == 2 ? kRight : kLeft;
    case FlowSide::kBlockStart:
      return horizontal ? kTop : writing_mode == 2 ? kLeft : kRight;
    case FlowSide::kInlineStart:
      if (rtl) return PhysicalSide(FlowSide::kInlineEnd, false, writing_mode);
      return horizontal ? kLeft : kTop;
    case FlowSide::kInlineEnd:
      if (rtl) return PhysicalSide(FlowSide::kInlineStart, false, writing_mode);
      return horizontal ? kRight : kBottom;
  }
  return kTop;
}

// The side list of a flow-relative id and the side it names; false for other ids.
bool SideFamily(int32_t id, LonghandList* list, FlowSide* side) {
  // Each family: the per-side shorthand, its colour, style and width, then margin and padding.
  struct Family {
    int32_t first;  // the border shorthand; the next three ids are its longhands
    int32_t margin;
    int32_t padding;
    FlowSide side;
  };
  // Note: the inline families follow the names of their ids (end, then start): the end side is
  // the right one in horizontal left-to-right text.
  static constexpr Family kFamilies[] = {
      {kPropertyWebkitBorderAfter, kPropertyWebkitMarginAfter, kPropertyWebkitPaddingAfter,
       FlowSide::kBlockEnd},
      {kPropertyWebkitBorderBefore, kPropertyWebkitMarginBefore, kPropertyWebkitPaddingBefore,
       FlowSide::kBlockStart},
      {kPropertyWebkitBorderEnd, kPropertyWebkitMarginEnd, kPropertyWebkitPaddingEnd,
       FlowSide::kInlineEnd},
      {kPropertyWebkitBorderStart, kPropertyWebkitMarginStart, kPropertyWebkitPaddingStart,
       FlowSide::kInlineStart},
  };
  static constexpr int32_t kFourSided[3] = {kPropertyBorderColor, kPropertyBorderStyle,
                                            kPropertyBorderWidth};
  for (const Family& family : kFamilies) {
    *side = family.side;
    if (id == family.first) {
      *list = SideShorthandList();
    } else if (id > family.first && id <= family.first + 3) {
      *list = ShorthandLonghands(kFourSided[id - family.first - 1]);
    } else if (id == family.margin) {
      *list = ShorthandLonghands(kPropertyMargin);
    } else if (id == family.padding) {
      *list = ShorthandLonghands(kPropertyPadding);
    } else {
      continue;
    }
    return true;
  }
  return false;
}

// The physical size of a flow-relative size id in horizontal and in vertical writing modes; 0
// for other ids.
struct SizePair {
  int32_t horizontal;
  int32_t vertical;
};

SizePair FlowSize(int32_t id) {
  switch (id) {
    case kPropertyBlockSize:
    case kPropertyWebkitLogicalHeight:
      return {kPropertyHeight, kPropertyWidth};
    case kPropertyInlineSize:
    case kPropertyWebkitLogicalWidth:
      return {kPropertyWidth, kPropertyHeight};
    case kPropertyMaxBlockSize:
    case kPropertyWebkitMaxLogicalHeight:
      return {kPropertyMaxHeight, kPropertyMaxWidth};
    case kPropertyMaxInlineSize:
    case kPropertyWebkitMaxLogicalWidth:
      return {kPropertyMaxWidth, kPropertyMaxHeight};
    case kPropertyMinBlockSize:
    case kPropertyWebkitMinLogicalHeight:
      return {kPropertyMinHeight, kPropertyMinWidth};
    case kPropertyMinInlineSize:
    case kPropertyWebkitMinLogicalWidth:
      return {kPropertyMinWidth, kPropertyMinHeight};
    default:
      return {0, 0};
  }
}

}  // namespace

LonghandList SideShorthandList() { return LonghandList{kSideShorthands, 4, kPropertyBorder}; }

int32_t ResolveDirectionAwareProperty(int32_t id, uint32_t direction, uint32_t writing_mode) {
  LonghandList list;
  FlowSide side;
  if (SideFamily(id, &list, &side)) {
    int position = PhysicalSide(side, direction == kDirectionRtl, writing_mode);
    return list.longhands[position];
  }
  SizePair size = FlowSize(id);
  if (size.horizontal == 0) return id;
  return writing_mode == 0 ? size.horizontal : size.vertical;
}

}  // namespace engine
