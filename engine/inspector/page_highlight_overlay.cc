/*
 * Paints a tool's highlight over a page view and, in pick mode, turns mouse input into highlights
 * and a picked node. The highlight calls only store what to show in node_ or quad_, with style_,
 * and ask the view for a frame; PaintOverlay reads that state when the frame is drawn. Setting one
 * of node_ and quad_ clears the other, so at most one is shown. Pointer moves in pick mode go
 * through the same HighlightNode and ClearHighlight as the tool's own calls.
 */
#include "engine/inspector/page_highlight_overlay.h"

#include <math.h>

#include <utility>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/engine_page.h"
#include "engine/inspector/box_geometry.h"
#include "engine/inspector/node_tree_agent.h"
#include "gfx2d/paint.h"
#include "gfx2d/path.h"

namespace engine {
namespace {

using runtime_base::LayoutQuad;

// Alpha is the top byte: 0x000000FF has alpha 0 and is skipped, 0x800000FF is drawn.
bool IsVisible(uint32_t color) { return (color >> 24) != 0; }

void AddQuad(const LayoutQuad& quad, gfx2d::Path* path) {
  path->MoveTo(quad.p1.x, quad.p1.y);
  path->LineTo(quad.p2.x, quad.p2.y);
  path->LineTo(quad.p3.x, quad.p3.y);
  path->LineTo(quad.p4.x, quad.p4.y);
  path->Close();
}

// The part of `outer` outside `inner`, in `color`: each box colour covers only its own ring, so
// translucent colours do not add up where the boxes overlap.
void FillRing(gfx2d::Canvas* canvas, const LayoutQuad& outer, const LayoutQuad& inner,
              uint32_t color) {
  if (!IsVisible(color)) return;
  gfx2d::Path path;
  AddQuad(outer, &path);
  AddQuad(inner, &path);
  // With even-odd filling, a point inside both quads counts two contours and stays empty, while
  // one inside only the outer quad counts one and is filled, whichever way the corners run.
  path.SetFillType(gfx2d::Path::FillType::kEvenOdd);
  canvas->DrawPath(path, gfx2d::Paint(color));
}

void FillQuad(gfx2d::Canvas* canvas, const LayoutQuad& quad, uint32_t fill, uint32_t outline) {
  gfx2d::Path path;
  AddQuad(quad, &path);
  if (IsVisible(fill)) canvas->DrawPath(path, gfx2d::Paint(fill));
  // Stroked after the fill, so the fill does not cover the outline.
  if (IsVisible(outline)) {
    gfx2d::Paint paint(outline);
    paint.SetStyle(gfx2d::Paint::Style::kStroke);
    paint.SetStrokeWidth(1);
    canvas->DrawPath(path, paint);
  }
}

LayoutQuad QuadOf(const HighlightQuad& quad) {
  // The eight floats are x, y pairs, one pair for each corner in path order.
  const float* p = quad.points;
  return LayoutQuad{{p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}, {p[6], p[7]}};
}

}  // namespace

PageHighlightOverlay::PageHighlightOverlay(EnginePageView* view, InProcessFrame* frame,
                                           PickedCallback picked)
    : view_(view), frame_(frame), picked_(std::move(picked)) {
  view_->SetOverlay(this);
}

PageHighlightOverlay::~PageHighlightOverlay() {
  // Another overlay may have been installed since; that one must stay.
  if (view_->overlay() == this) view_->SetOverlay(nullptr);
}

void PageHighlightOverlay::ShowChange() { view_->NotifyFrameWanted(); }

void PageHighlightOverlay::ClearHighlight() {
  // Pointer moves over no node call this repeatedly, so a frame is asked for only when something
  // was showing.
  if (node_.Get() == nullptr && quad_ == nullptr) return;
  node_ = nullptr;
  quad_.reset();
  ShowChange();
}

void PageHighlightOverlay::HighlightNode(Node* node, const NodeHighlightStyle& style, int32_t) {
  node_ = node;
  // PaintOverlay looks at quad_ first, so one left here would hide the node.
  quad_.reset();
  style_ = style;
  ShowChange();
}

void PageHighlightOverlay::HighlightQuadrilateral(std::unique_ptr<HighlightQuad> quad,
                                                  const NodeHighlightStyle& style) {
  node_ = nullptr;
  quad_ = std::move(quad);
  style_ = style;
  ShowChange();
}

void PageHighlightOverlay::SetPickMode(int32_t mode, std::unique_ptr<NodeHighlightStyle> style) {
  // Leaving pick mode takes down what the pointer highlighted.
  if (mode == 0 && pick_mode_ != 0) ClearHighlight();
  // Keeps the rule that a nonzero pick_mode_ comes with a pick_style_, which HandleMouseInput
  // dereferences unchecked. A mode without a style counts as 0.
  pick_mode_ = style != nullptr ? mode : 0;
  pick_style_ = std::move(style);
}

bool PageHighlightOverlay::HasContent() const { return node_.Get() != nullptr || quad_ != nullptr; }

void PageHighlightOverlay::PaintOverlay(const FrameView&, gfx2d::Canvas* canvas) {
  if (quad_ != nullptr) {
    FillQuad(canvas, QuadOf(*quad_), style_.content_color, style_.content_outline_color);
    return;
  }
  Node* node = node_.Get();
  if (node == nullptr) return;
  // The boxes of the last layout: the view brought it up to date before painting.
  LayoutQuad content, padding, border, margin;
  if (!ComputeBoxQuads(node, &content, &padding, &border, &margin)) return;
  FillRing(canvas, margin, border, style_.margin_color);
  FillRing(canvas, border, padding, style_.border_color);
  FillRing(canvas, padding, content, style_.padding_color);
  FillQuad(canvas, content, style_.content_color, style_.content_outline_color);
}

bool PageHighlightOverlay::HandleMouseInput(const runtime_base::NativeMouseInput& input) {
  const int32_t kind = input.header.kind;
  if (pick_mode_ == 0) {
    // The release of the press that picked a node is the pick's too.
    if (swallow_release_ && kind == runtime_base::kInputButtonUp) {
      swallow_release_ = false;
      return true;
    }
    return false;
  }
  // Other kinds, such as a release, are taken without effect so that the page does not see them.
  if (kind != runtime_base::kInputPointerMove && kind != runtime_base::kInputButtonDown) {
    return true;
  }
  Node* node = nullptr;
  if (FrameView* view = frame_->view()) {
    // Rounds down before the cast, which alone would cut toward zero: -0.5 becomes -1 and stays
    // outside the page instead of landing on 0.
    const IntPoint point = view->RootFrameToContents(
        IntPoint{static_cast<int32_t>(floorf(input.x)), static_cast<int32_t>(floorf(input.y))});
    node = NodeTreeAgent::NodeUnderPoint(frame_, point.x, point.y, pick_mode_ == 2);
  }
  if (kind == runtime_base::kInputPointerMove) {
    if (node != nullptr) {
      HighlightNode(node, *pick_style_, 0);
    } else {
      ClearHighlight();
    }
    return true;
  }
  // A press picks: pick mode ends, and the client hears of the node.
  SetPickMode(0, nullptr);
  // Set even when no node was hit, since that press was kept from the page too.
  swallow_release_ = true;
  if (node != nullptr && picked_) picked_(node);
  return true;
}

}  // namespace engine
