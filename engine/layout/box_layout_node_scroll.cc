// The scroll state of boxes that clip their overflow: the extent of their contents (from their
// scrollable overflow) and the offset they are scrolled to, kept in the box's rare data once it
// scrolls.

#include <algorithm>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/html/html_editability.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_geometry.h"
#include "runtime_base/layout/native_theme.h"

namespace engine {
namespace {

using runtime_base::SubpixelPoint;

// overflow-x and overflow-y: visible 0, hidden 1, scroll 2, auto 3, overlay 4, paged-x 5,
// paged-y 6.
uint32_t OverflowX(const BoxLayoutNode& box) {
  return box.style() != nullptr ? box.style()->Bits(1, 25, 3) : 0;
}
uint32_t OverflowY(const BoxLayoutNode& box) {
  return box.style() != nullptr ? box.style()->Bits(1, 28, 3) : 0;
}

}  // namespace

namespace {

// Whether an overflow value keeps a bar always (scroll) or while the content overflows (auto,
// overlay).
bool AlwaysHasBar(uint32_t overflow) { return overflow == 2; }
bool BarWhenOverflowing(uint32_t overflow) { return overflow == 3 || overflow == 4; }

}  // namespace

namespace {

ScrollbarRoomGainedHook g_scrollbar_room_gained = nullptr;

}  // namespace

void SetScrollbarRoomGainedHook(ScrollbarRoomGainedHook hook) { g_scrollbar_room_gained = hook; }

bool BoxLayoutNode::SetScrollbarRoom(uint8_t room) {
  if (room == scrollbar_room_) return false;
  const bool gained = scrollbar_room_ == 0;
  scrollbar_room_ = room;
  if (gained && g_scrollbar_room_gained != nullptr) g_scrollbar_room_gained(this);
  return true;
}

bool BoxLayoutNode::UpdateScrollbarRoomFromStyle() {
  uint8_t room = 0;
  // The view's own scrollbars are the frame view's.
  if (ClipsOverflow() && !IsLayoutView()) {
    const uint32_t x = OverflowX(*this);
    const uint32_t y = OverflowY(*this);
    if (AlwaysHasBar(y) || (BarWhenOverflowing(y) && (scrollbar_room_ & kVerticalBarRoom) != 0)) {
      room |= kVerticalBarRoom;
    }
    if (AlwaysHasBar(x) || (BarWhenOverflowing(x) && (scrollbar_room_ & kHorizontalBarRoom) != 0)) {
      room |= kHorizontalBarRoom;
    }
  }
  return SetScrollbarRoom(room);
}

bool BoxLayoutNode::UpdateScrollbarRoomFromOverflow(uint8_t* changed_axes) {
  if (!ClipsOverflow() || IsLayoutView()) return false;
  uint8_t room = scrollbar_room_;
  auto settle = [&](uint32_t overflow, uint8_t bit, bool overflows) {
    if (!BarWhenOverflowing(overflow) || (*changed_axes & bit) != 0) return;
    const uint8_t wanted = overflows ? bit : 0;
    if ((room & bit) == wanted) return;
    room = static_cast<uint8_t>((room & ~bit) | wanted);
    *changed_axes |= bit;
  };
  settle(OverflowY(*this), kVerticalBarRoom,
         PixelSnappedScrollHeight() > PixelSnappedClientHeight());
  settle(OverflowX(*this), kHorizontalBarRoom,
         PixelSnappedScrollWidth() > PixelSnappedClientWidth());
  return SetScrollbarRoom(room);
}

BoxScrollbarSet* BoxLayoutNode::scrollbar_set() const {
  return rare_data() != nullptr ? rare_data()->scrollbar_set.get() : nullptr;
}

void BoxLayoutNode::SetScrollbarSet(std::unique_ptr<BoxScrollbarSet> set) {
  if (set == nullptr && rare_data() == nullptr) return;
  EnsureRareData().scrollbar_set = std::move(set);
}

runtime_base::ScrollbarGutters BoxLayoutNode::ScrollbarRoom() const {
  return {VerticalScrollbarWidth(), HorizontalScrollbarHeight(),
          VerticalScrollbarWidth() > 0 && VerticalScrollbarOnLeft()};
}

bool BoxLayoutNode::ScrollbarThemeState(bool vertical, runtime_base::ScrollbarState* state) const {
  if (vertical ? VerticalScrollbarWidth() == 0 : HorizontalScrollbarHeight() == 0) return false;
  state->vertical = vertical;
  state->visible_size = vertical ? PixelSnappedClientHeight() : PixelSnappedClientWidth();
  state->total_size = vertical ? PixelSnappedScrollHeight() : PixelSnappedScrollWidth();
  state->position = (vertical ? ScrollTop() : ScrollLeft()).ToFloat();
  // A bar with nothing to scroll is drawn disabled.
  state->enabled = state->total_size > state->visible_size;
  uint8_t hovered = 0;
  uint8_t pressed = 0;
  if (const BoxScrollbarSet* set = scrollbar_set()) set->PointerParts(vertical, &hovered, &pressed);
  state->hovered = static_cast<runtime_base::ThemeScrollbarPart>(hovered);
  state->pressed = static_cast<runtime_base::ThemeScrollbarPart>(pressed);
  return true;
}

bool BoxLayoutNode::VerticalScrollbarOnLeft() const {
  return style() != nullptr && style()->IsHorizontalWritingMode() && style()->IsRightToLeft();
}

bool BoxLayoutNode::ScrollsHorizontally() const {
  const uint32_t overflow = OverflowX(*this);
  return ClipsOverflow() && overflow >= 2 && overflow <= 4;
}

bool BoxLayoutNode::ScrollsVertically() const {
  const uint32_t overflow = OverflowY(*this);
  return ClipsOverflow() && ((overflow >= 2 && overflow <= 4) || overflow == 6);
}

SubpixelLength BoxLayoutNode::ScrollWidth() const {
  const runtime_base::SubpixelRect overflow = ScrollableOverflowRect();
  if (ClipsOverflow()) return overflow.width();
  if (!IsLeftToRight()) {
    return ClientWidth() - std::min(SubpixelLength(), overflow.x() - BorderLeft());
  }
  return std::max(ClientWidth(), overflow.MaxX() - BorderLeft());
}

SubpixelLength BoxLayoutNode::ScrollHeight() const {
  const runtime_base::SubpixelRect overflow = ScrollableOverflowRect();
  if (ClipsOverflow()) return overflow.height();
  return std::max(ClientHeight(), overflow.MaxY() - BorderTop());
}

SubpixelPoint BoxLayoutNode::ScrollOffset() const {
  return rare_data() != nullptr ? rare_data()->scroll_offset : SubpixelPoint();
}

IntPoint BoxLayoutNode::ScrollOrigin() const {
  if (!HasScrollableArea()) return {};
  // A clipping box's overflow is cut off on the side it cannot reach, so only the reachable
  // side's distance is ever positive. The overflow is kept in the box's own space, which a
  // vertical-rl box runs from its right edge: it reaches out to the left where it shows.
  const runtime_base::SubpixelRect overflow =
      runtime_base::FlipForVerticalRl(*this, ScrollableOverflowRect());
  const runtime_base::SubpixelRect client = OverflowClientRect();
  return {std::max(0, (client.x() - overflow.x()).Round()),
          std::max(0, (client.y() - overflow.y()).Round())};
}

void BoxLayoutNode::ScrollTo(SubpixelPoint offset) {
  if (!StoreScrollOffset(offset)) return;
  Node* node = GetNode();
  Document* document = GetDocument();
  if (node != nullptr && document != nullptr) document->EnqueueScrollEventForNode(node);
}

bool BoxLayoutNode::StoreScrollOffset(SubpixelPoint offset) {
  if (!HasScrollableArea()) return false;
  const IntPoint origin = ScrollOrigin();
  const SubpixelLength min_x = SubpixelLength() - SubpixelLength::FromInt(origin.x);
  const SubpixelLength min_y = SubpixelLength() - SubpixelLength::FromInt(origin.y);
  const SubpixelLength max_x = std::max(SubpixelLength(), ScrollWidth() - ClientWidth()) + min_x;
  const SubpixelLength max_y = std::max(SubpixelLength(), ScrollHeight() - ClientHeight()) + min_y;
  // Note: the maximum is never below the minimum, as std::clamp requires.
  SubpixelPoint clamped{std::clamp(offset.x(), min_x, std::max(min_x, max_x)),
                        std::clamp(offset.y(), min_y, std::max(min_y, max_y))};
  if (clamped == ScrollOffset()) return false;
  EnsureRareData().scroll_offset = clamped;
  MarkMayNeedPaintInvalidation();
  return true;
}

void BoxLayoutNode::SetScrollOffsetUnconditionally(SubpixelPoint offset) {
  if (!HasScrollableArea() || offset == ScrollOffset()) return;
  EnsureRareData().scroll_offset = offset;
  MarkMayNeedPaintInvalidation();
}

SubpixelLength BoxLayoutNode::ScrollLeft() const {
  if (!HasScrollableArea()) return SubpixelLength();
  return ScrollOffset().x() + SubpixelLength::FromInt(ScrollOrigin().x);
}

SubpixelLength BoxLayoutNode::ScrollTop() const {
  if (!HasScrollableArea()) return SubpixelLength();
  return ScrollOffset().y() + SubpixelLength::FromInt(ScrollOrigin().y);
}

void BoxLayoutNode::SetScrollLeft(SubpixelLength value) {
  if (!HasScrollableArea()) return;
  ScrollTo({value - SubpixelLength::FromInt(ScrollOrigin().x), ScrollOffset().y()});
}

void BoxLayoutNode::SetScrollTop(SubpixelLength value) {
  if (!HasScrollableArea()) return;
  ScrollTo({ScrollOffset().x(), value - SubpixelLength::FromInt(ScrollOrigin().y)});
}

IntPoint BoxLayoutNode::ScrollbarOriginAdjustment() const {
  const int32_t width = VerticalScrollbarWidth();
  const bool vertical_rl = style() != nullptr && style()->GetWritingMode() ==
                                                     runtime_base::kVerticalRightToLeftWritingMode;
  if (vertical_rl || (HasFlagA(kHorizontalWritingMode) && VerticalScrollbarOnLeft())) {
    return {width, 0};
  }
  return {};
}

IntPoint BoxLayoutNode::ScrolledContentOffset() const {
  const SubpixelPoint offset = ScrollOffset();
  const IntPoint adjustment = ScrollbarOriginAdjustment();
  // Floored: an arithmetic shift of the 1/64 px value rounds towards minus infinity.
  IntPoint result{(offset.x().Raw() >> 6) + adjustment.x, (offset.y().Raw() >> 6) + adjustment.y};
  if (HasFlagA(kHorizontalWritingMode) && VerticalScrollbarOnLeft()) {
    result.x -= VerticalScrollbarWidth();
  }
  return result;
}

bool BoxLayoutNode::CanResize() const {
  if (!ClipsOverflow() && !IsOfKind(kLayoutKindEmbeddedFrame)) return false;
  // resize: extra word B bits 25-26, none 0.
  return style() != nullptr && ((style()->extra().bits_b >> 25) & 3u) != 0;
}

int32_t BoxLayoutNode::PixelSnappedClientWidth() const {
  return runtime_base::SnapSizeToPixel(ClientWidth(), FrameRect().x() + ClientLeft());
}

int32_t BoxLayoutNode::PixelSnappedClientHeight() const {
  return runtime_base::SnapSizeToPixel(ClientHeight(), FrameRect().y() + BorderTop());
}

int32_t BoxLayoutNode::PixelSnappedScrollWidth() const {
  return runtime_base::SnapSizeToPixel(ScrollWidth(), FrameRect().x() + ClientLeft());
}

int32_t BoxLayoutNode::PixelSnappedScrollHeight() const {
  return runtime_base::SnapSizeToPixel(ScrollHeight(), FrameRect().y() + BorderTop());
}

bool BoxLayoutNode::AcceptsScriptScrolling() const {
  Node* node = GetNode();
  if (node != nullptr && node->IsDocumentNode()) return true;
  if (!ClipsOverflow()) return false;
  const bool horizontally = ScrollsHorizontally();
  const bool vertically = ScrollsVertically();
  if ((horizontally && PixelSnappedScrollWidth() != PixelSnappedClientWidth()) ||
      (vertically && PixelSnappedScrollHeight() != PixelSnappedClientHeight())) {
    return true;
  }
  // An editable box scrolls to show the caret wherever it is: the box of an editing host or of
  // an element inside one, or one whose style makes it editable (-webkit-user-modify, inherited
  // word A bits 12-13, other than read-only).
  if (node == nullptr) return false;
  if (style() != nullptr && ((style()->inherited_extra().bits_a >> 12) & 3u) != 0) return true;
  return node->IsElementNode() &&
         (IsEditingHost(*static_cast<const Element*>(node)) || IsEditable(*node));
}

bool BoxLayoutNode::HasScrollableOverflowArea() const {
  if (!AcceptsScriptScrolling()) return false;
  return PixelSnappedScrollHeight() != PixelSnappedClientHeight() ||
         PixelSnappedScrollWidth() != PixelSnappedClientWidth();
}

void BoxLayoutNode::UpdateScrollableAreaAfterLayout() {
  if (!HasScrollableArea() || rare_data() == nullptr) return;
  // Content that shrank leaves less to scroll: the offset is clamped to the new range.
  (void)StoreScrollOffset(ScrollOffset());
}

}  // namespace engine
