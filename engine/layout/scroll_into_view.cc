// Scrolling into view: a rectangle travels up the containing-block chain, each box that scrolls
// its overflow moving its contents so that the rectangle shows and handing up where it then
// shows; the layout view scrolls its frame's viewport and hands the rectangle on to the box of
// the frame's owner element in the parent document. Beside it, scroll deltas passed up to the
// scroller that can take them, and the autoscroll of selection drags.

#include <math.h>

#include <algorithm>

#include "engine/css/computed/style_flags.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_geometry.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/layout/geometry_mapping.h"

namespace engine {
namespace {

using runtime_base::SubpixelPoint;
using runtime_base::SubpixelSize;

DomFrameHooks& Frames() { return *DomServices::Current().frame; }

FrameView* ViewOfNode(const LayoutNode& node) {
  InProcessFrame* frame = node.GetFrame();
  return frame != nullptr ? Frames().ViewOf(frame) : nullptr;
}

SubpixelPoint ViewScrollOffset(FrameView* view) {
  float x = 0;
  float y = 0;
  Frames().ViewScrollOffset(view, &x, &y);
  return {SubpixelLength::FromFloat(x), SubpixelLength::FromFloat(y)};
}

// The view's scroll offset in whole pixels, rounded down, as the root-frame conversions use it.
gfx2d::Point FlooredViewScrollOffset(FrameView* view) {
  float x = 0;
  float y = 0;
  Frames().ViewScrollOffset(view, &x, &y);
  return {floorf(x), floorf(y)};
}

gfx2d::Point ViewOriginInRootFrame(FrameView* view) {
  gfx2d::Point origin;
  Frames().ViewOriginInRootFrame(view, &origin.x, &origin.y);
  return origin;
}

// Where a node's own space lies in its document.
SubpixelPoint OriginInDocument(const LayoutNode& node) {
  return runtime_base::LocalToDocumentPoint(node, {});
}

SubpixelRect Intersection(const SubpixelRect& a, const SubpixelRect& b) {
  const SubpixelLength left = std::max(a.x(), b.x());
  const SubpixelLength top = std::max(a.y(), b.y());
  const SubpixelLength right = std::min(a.MaxX(), b.MaxX());
  const SubpixelLength bottom = std::min(a.MaxY(), b.MaxY());
  if (right <= left || bottom <= top) return SubpixelRect{{left, top}, {}};
  return SubpixelRect{{left, top}, {right - left, bottom - top}};
}

bool IsFixedPositioned(const LayoutNode& node) {
  return node.style() != nullptr && PositionKind(*node.style()) == kPositionFixed;
}

// A box whose line clamp is set lays its lines out for the clamp: the boxes inside it do not
// scroll themselves into view, the clamping block decides what shows.
bool ClampsLines(const LayoutNode* node) {
  return node != nullptr && node->style() != nullptr && node->style()->extra().line_clamp != -1;
}

// The box a scroll into view goes on to: an out-of-flow box's is the block it is placed
// against, another box's its containing block.
BoxLayoutNode* ContainingBoxForScrolling(const BoxLayoutNode& box) {
  if (box.IsOutOfFlowPositioned()) return box.ContainerForPositioning();
  return box.ContainingBlock();
}

// A fixed box placed against the viewport stays where it is whatever the viewport is scrolled
// to: nothing above it needs to move for it.
bool FixedToViewport(const BoxLayoutNode& box) {
  if (!IsFixedPositioned(box)) return false;
  const BlockContainerBox* container = box.ContainerForPositioning();
  return container != nullptr && container->IsLayoutView();
}

// The box scrolls `rect` (its own space, as it shows now) into its client area as the
// alignments ask; the answer is the part of the rectangle its client area shows afterwards, in
// the box's own space (empty when none).
SubpixelRect ScrollBoxToShow(BoxLayoutNode& box, const SubpixelRect& rect, ScrollAlignment align_x,
                             ScrollAlignment align_y) {
  const SubpixelRect client{{box.ClientLeft(), box.ClientTop()},
                            {box.ClientWidth(), box.ClientHeight()}};
  const SubpixelPoint old_offset = box.ScrollOffset();
  // Where the rectangle lies in the scrolled contents.
  const SubpixelPoint in_contents = rect.location - client.location + old_offset;
  const double x =
      AlignedScrollPosition(in_contents.x().ToFloat(), rect.width().ToFloat(),
                            old_offset.x().ToFloat(), client.width().ToFloat(), align_x);
  const double y =
      AlignedScrollPosition(in_contents.y().ToFloat(), rect.height().ToFloat(),
                            old_offset.y().ToFloat(), client.height().ToFloat(), align_y);
  box.ScrollTo({SubpixelLength::FromDouble(x), SubpixelLength::FromDouble(y)});
  const SubpixelRect moved{rect.location - (box.ScrollOffset() - old_offset), rect.size};
  return Intersection(moved, client);
}

// The frame's layout viewport scrolls `rect` (document coordinates) into view.
void ScrollViewportToShow(FrameView* view, const LayoutView& layout_view, const SubpixelRect& rect,
                          ScrollAlignment align_x, ScrollAlignment align_y) {
  float x = 0;
  float y = 0;
  Frames().ViewScrollOffset(view, &x, &y);
  const double to_x = AlignedScrollPosition(rect.x().ToFloat(), rect.width().ToFloat(), x,
                                            layout_view.ClientWidth().ToFloat(), align_x);
  const double to_y = AlignedScrollPosition(rect.y().ToFloat(), rect.height().ToFloat(), y,
                                            layout_view.ClientHeight().ToFloat(), align_y);
  Frames().SetViewScrollOffset(view, static_cast<float>(to_x), static_cast<float>(to_y));
}

const InternedString& IframeTag() {
  static const InternedString* const tag = new InternedString("iframe");
  return *tag;
}
const InternedString& FrameTag() {
  static const InternedString* const tag = new InternedString("frame");
  return *tag;
}

// While a selection is dragged past a scroller's edge, a document whose frame's owner (an
// iframe or frame element) turned scrolling off stays where it is.
bool ScrollingLockedDuringAutoscroll(InProcessFrame* frame, const Element* owner) {
  if (owner == nullptr ||
      !(owner->HasHtmlTagName(IframeTag()) || owner->HasHtmlTagName(FrameTag())))
    return false;
  if (Frames().AutoscrollState(frame) != kSelectionAutoscrollState) return false;
  FrameOwnerSettings settings;
  return Frames().OwnerPropertiesOf(frame, &settings) && settings.scrolling_mode == 1;
}

// `rect` in the coordinates of the document `view` shows, in the own space of `owner_box` (the
// box of the frame's owner element): its content box shows the document moved back by the
// view's scroll offset.
SubpixelRect RectInOwnerBox(const SubpixelRect& rect, FrameView* view,
                            const BoxLayoutNode& owner_box) {
  const SubpixelPoint content{owner_box.BorderLeft() + owner_box.PaddingLeft(),
                              owner_box.BorderTop() + owner_box.PaddingTop()};
  return SubpixelRect{rect.location - ViewScrollOffset(view) + content, rect.size};
}

// Whether the frame showing the layout view's document may scroll: its owner did not turn
// scrolling off, and the document's content reaches past the viewport on some axis.
bool ViewportCanScroll(const LayoutView& layout_view) {
  InProcessFrame* frame = layout_view.GetFrame();
  if (frame == nullptr || Frames().ViewOf(frame) == nullptr) return false;
  FrameOwnerSettings settings;
  if (Frames().OwnerPropertiesOf(frame, &settings) && settings.scrolling_mode == 1) return false;
  const SubpixelSize contents = DocumentContentSize(layout_view);
  return contents.width() > layout_view.ClientWidth() ||
         contents.height() > layout_view.ClientHeight();
}

bool HasSomethingToAutoscroll(const BoxLayoutNode& box) {
  if (box.IsLayoutView()) return ViewportCanScroll(static_cast<const LayoutView&>(box));
  if (!box.AcceptsScriptScrolling()) return false;
  const SubpixelLength left = box.FrameRect().x() + box.ClientLeft();
  const SubpixelLength top = box.FrameRect().y() + box.ClientTop();
  return runtime_base::SnapSizeToPixel(box.ScrollWidth(), left) !=
             runtime_base::SnapSizeToPixel(box.ClientWidth(), left) ||
         runtime_base::SnapSizeToPixel(box.ScrollHeight(), top) !=
             runtime_base::SnapSizeToPixel(box.ClientHeight(), top);
}

}  // namespace

BoxLayoutNode* BoxLayoutNode::NearestScrollableBox() const {
  for (LayoutNode* n = Parent(); n != nullptr; n = n->Parent()) {
    if (!n->IsBox()) continue;
    auto* box = static_cast<BoxLayoutNode*>(n);
    if (box->HasScrollableArea() || box->IsLayoutView()) return box;
  }
  return nullptr;
}

void BoxLayoutNode::ScrollRectIntoView(const SubpixelRect& rect, ScrollAlignment align_x,
                                       ScrollAlignment align_y, int32_t scroll_type,
                                       bool visual_viewport) {
  ScrollRectIntoViewFrom(rect, align_x, align_y, scroll_type, visual_viewport,
                         /*scroll_self=*/true);
}

void BoxLayoutNode::ScrollOwnRectIntoView(const SubpixelRect& rect, ScrollAlignment align_x,
                                          ScrollAlignment align_y, int32_t scroll_type,
                                          bool visual_viewport) {
  ScrollRectIntoViewFrom(rect, align_x, align_y, scroll_type, visual_viewport,
                         /*scroll_self=*/false);
}

void BoxLayoutNode::ScrollRectIntoViewFrom(const SubpixelRect& rect, ScrollAlignment align_x,
                                           ScrollAlignment align_y, int32_t scroll_type,
                                           bool visual_viewport, bool scroll_self) {
  // A collapsed side (a caret) counts as one pixel, so that something of it has to show.
  SubpixelRect target = rect;
  if (target.width() <= SubpixelLength()) target.size.first = SubpixelLength::FromInt(1);
  if (target.height() <= SubpixelLength()) target.size.second = SubpixelLength::FromInt(1);

  // What goes up, and the box whose own space it is in.
  SubpixelRect upward = target;
  const LayoutNode* upward_space = this;
  BoxLayoutNode* parent_box = ContainingBoxForScrolling(*this);
  const bool line_clamped = ClampsLines(parent_box);

  // Note: the layout view's scrolling is its frame's viewport, below, whatever overflow the
  // document gave it.
  if (HasScrollableArea() && !IsLayoutView() && !line_clamped) {
    // A box's own rectangle lies where its border box is, however its contents are scrolled:
    // only the scrollers around it move.
    if (scroll_self) {
      upward = ScrollBoxToShow(*this, target, align_x, align_y);
      // Nothing of the rectangle can show here: nothing above needs to move for it.
      if (upward.width() <= SubpixelLength() || upward.height() <= SubpixelLength()) return;
    }
  } else if (parent_box == nullptr && AcceptsScriptScrolling()) {
    // The top of the document's tree: the frame's viewport, then the parent document.
    FrameView* view = ViewOfNode(*this);
    InProcessFrame* frame = GetFrame();
    Element* owner = view != nullptr ? Frames().OwnerElementOf(frame) : nullptr;
    if (view == nullptr || ScrollingLockedDuringAutoscroll(frame, owner)) return;
    // A request for the visual viewport goes to the view's root viewport when it has one: the
    // rectangle must show in the part on screen, which a magnified page makes smaller than the
    // layout viewport. Any other request scrolls the layout viewport alone.
    const bool through_root =
        visual_viewport &&
        Frames().ScrollRootViewportToShow(view, target.x().ToFloat(), target.y().ToFloat(),
                                          target.width().ToFloat(), target.height().ToFloat(),
                                          align_x, align_y, scroll_type == kUserScroll);
    if (!through_root) {
      ScrollViewportToShow(view, static_cast<const LayoutView&>(*this), target, align_x, align_y);
    }
    // An owner without a box of its own shows no frame: there is nothing to scroll for it.
    LayoutNode* owner_node = owner != nullptr ? owner->GetLayoutNode() : nullptr;
    if (owner_node == nullptr || !owner_node->IsBox() || !Frames().ScrollsPropagateToParent(view))
      return;
    parent_box = static_cast<BoxLayoutNode*>(owner_node);
    // The rectangle as the owner shows it, now that the view has scrolled.
    upward = RectInOwnerBox(target, view, *parent_box);
    upward_space = parent_box;
  }

  if (FixedToViewport(*this)) return;
  // A selection drag scrolls only the scrollers around the box, never across frames.
  if (Frames().AutoscrollState(GetFrame()) == kSelectionAutoscrollState) {
    parent_box = NearestScrollableBox();
  }
  if (parent_box == nullptr) return;
  if (upward_space != parent_box) {
    upward.location =
        upward.location + OriginInDocument(*upward_space) - OriginInDocument(*parent_box);
  }
  parent_box->ScrollRectIntoView(upward, align_x, align_y, scroll_type, visual_viewport);
}

void BoxLayoutNode::ScrollByThroughAncestors(gfx2d::Point delta) {
  if (delta.x == 0 && delta.y == 0) return;
  LayoutNode* parent = Parent();
  if (HasScrollableArea() && !IsLayoutView() && !ClampsLines(parent)) {
    const SubpixelPoint wanted = ScrollOffset() + SubpixelPoint{SubpixelLength::FromFloat(delta.x),
                                                                SubpixelLength::FromFloat(delta.y)};
    ScrollTo(wanted);
    const SubpixelPoint remaining = wanted - ScrollOffset();
    if (remaining == SubpixelPoint() || parent == nullptr) return;
    // What the box's range could not take goes to the scroller around it.
    if (BoxLayoutNode* up = NearestScrollableBox()) {
      up->ScrollByThroughAncestors({remaining.x().ToFloat(), remaining.y().ToFloat()});
    }
    if (InProcessFrame* frame = GetFrame()) Frames().UpdateAutoscrollTarget(frame);
    return;
  }
  FrameView* view = ViewOfNode(*this);
  if (view == nullptr) return;
  float x = 0;
  float y = 0;
  Frames().ViewScrollOffset(view, &x, &y);
  Frames().SetViewScrollOffset(view, x + delta.x, y + delta.y);
}

void BoxLayoutNode::AutoscrollToPoint(gfx2d::Point point) {
  FrameView* view = ViewOfNode(*this);
  if (view == nullptr) return;
  // From the root frame into the frame's view, then into its document.
  const gfx2d::Point origin = ViewOriginInRootFrame(view);
  const gfx2d::Point scroll = FlooredViewScrollOffset(view);
  const SubpixelPoint in_document{SubpixelLength::FromFloat(point.x - origin.x + scroll.x),
                                  SubpixelLength::FromFloat(point.y - origin.y + scroll.y)};
  const SubpixelRect rect{in_document - OriginInDocument(*this),
                          {SubpixelLength::FromInt(1), SubpixelLength::FromInt(1)}};
  ScrollRectIntoView(rect, ScrollAlignment::kToEdgeIfNeeded, ScrollAlignment::kToEdgeIfNeeded,
                     kUserScroll, /*visual_viewport=*/true);
}

SubpixelPoint BoxLayoutNode::AutoscrollDelta(SubpixelPoint point) const {
  FrameView* view = ViewOfNode(*this);
  if (view == nullptr) return {};
  // The box's bounding box in the root frame: out of the document into its view, then into
  // the root frame.
  gfx2d::IntRect bounds;
  if (!AbsoluteBoundingBoxRect(*this, &bounds)) return {};
  const gfx2d::Point scroll = FlooredViewScrollOffset(view);
  const gfx2d::Point origin = ViewOriginInRootFrame(view);
  const SubpixelRect box{
      {SubpixelLength::FromFloat(static_cast<float>(bounds.x) - scroll.x + origin.x),
       SubpixelLength::FromFloat(static_cast<float>(bounds.y) - scroll.y + origin.y)},
      {SubpixelLength::FromInt(bounds.width), SubpixelLength::FromInt(bounds.height)}};
  const SubpixelLength belt = SubpixelLength::FromInt(kAutoscrollBeltPixels);
  auto axis = [&belt](SubpixelLength at, SubpixelLength start, SubpixelLength size) {
    if (at < start + belt) return -belt;
    if (at > start + size - belt) return belt;
    return SubpixelLength();
  };
  return {axis(point.x(), box.x(), box.width()), axis(point.y(), box.y(), box.height())};
}

BoxLayoutNode* BoxLayoutNode::NearestAutoscrollable(LayoutNode* node) {
  for (LayoutNode* n = node; n != nullptr;) {
    if (n->IsBox()) {
      auto* box = static_cast<BoxLayoutNode*>(n);
      if (HasSomethingToAutoscroll(*box)) return box;
      // What is fixed to the viewport does not move with any scroller around it.
      if (FixedToViewport(*box)) return nullptr;
    }
    LayoutNode* next = n->Parent();
    if (next == nullptr && n->IsLayoutView()) {
      // From the top of a frame's document to its owner element in the parent document.
      InProcessFrame* frame = n->GetFrame();
      Element* owner = frame != nullptr ? Frames().OwnerElementOf(frame) : nullptr;
      next = owner != nullptr ? owner->GetLayoutNode() : nullptr;
    }
    n = next;
  }
  return nullptr;
}

}  // namespace engine
