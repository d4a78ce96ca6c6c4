/*
 * Gives boxes with scrollbar room their bars, keeps those bars matched to layout and scroll
 * position, and finds the bar under a point. The installed hook creates a set, which enters itself
 * in a map keyed by document; UpdateBoxScrollbarsOf later walks that list, places the bars or
 * drops the set. Input on a bar comes back through ScrollFromScrollbar, which moves the box and
 * then updates both bars from it. Hit testing first undoes transforms, because the bars'
 * rectangles are kept in untransformed document coordinates.
 */
#include "engine/frame/box_scrollbars.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/layout/layout_geometry.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

static_assert(kBoxScrollbarThickness == kRegularScrollbarThickness,
              "layout leaves a box's scrollbars the room of a regular one");

namespace {

// The sets alive, by their boxes' documents.
std::unordered_map<const Document*, std::unordered_set<BoxScrollbars*>>& SetsByDocument() {
  // Allocated once and never deleted, so a set destroyed late, during process exit, still finds
  // the map.
  static auto* sets = new std::unordered_map<const Document*, std::unordered_set<BoxScrollbars*>>();
  return *sets;
}

}  // namespace

BoxScrollbars::BoxScrollbars(BoxLayoutNode* box) : box_(box), document_(box->GetDocument()) {
  SetsByDocument()[document_].insert(this);
}

BoxScrollbars::~BoxScrollbars() {
  auto& sets = SetsByDocument();
  // The lookup uses the document stored at construction, so it finds the same key without asking
  // the box, which may itself be going away.
  auto it = sets.find(document_);
  if (it == sets.end()) return;
  it->second.erase(this);
  // An emptied list goes too, so no key is left behind for a document that may be destroyed.
  if (it->second.empty()) sets.erase(it);
}

void BoxScrollbars::Update() {
  const int32_t vertical_width = box_->VerticalScrollbarWidth();
  const int32_t horizontal_height = box_->HorizontalScrollbarHeight();
  // A bar that is still wanted is kept, not remade, so its hovered and pressed parts and the
  // pointers to it survive an update.
  auto ensure = [&](std::unique_ptr<Scrollbar>& bar, bool wanted, ScrollbarOrientation o) {
    if (!wanted) {
      bar.reset();
    } else if (bar == nullptr) {
      bar = CreateRegularScrollbar(this, o, ScrollbarThickness::kRegular, nullptr);
    }
  };
  ensure(vertical_, vertical_width > 0, ScrollbarOrientation::kVertical);
  ensure(horizontal_, horizontal_height > 0, ScrollbarOrientation::kHorizontal);
  // Where the painter draws them: inside the snapped border box less the borders.
  const gfx2d::IntRect outer = runtime_base::PixelSnappedRect(AbsoluteBorderBox(*box_));
  const int32_t left = box_->BorderLeft().Round();
  const int32_t top = box_->BorderTop().Round();
  const int32_t right = box_->BorderRight().Round();
  const int32_t bottom = box_->BorderBottom().Round();
  // Borders wider than the box give a size of zero here, not a negative one.
  const IntRect inside{outer.x + left, outer.y + top, std::max(0, outer.width - left - right),
                       std::max(0, outer.height - top - bottom)};
  const bool on_left = vertical_width > 0 && box_->VerticalScrollbarOnLeft();
  auto place = [&](Scrollbar* bar, bool vertical) {
    if (bar == nullptr) return;
    if (vertical) {
      // With an inside width of 200 from x 10 and a bar 15 wide on the right, the bar starts at 10
      // + 185 = 195. Its height stops short of the horizontal bar, leaving the corner free.
      bar->SetFrameRect({on_left ? inside.x : inside.x + std::max(0, inside.width - vertical_width),
                         inside.y, std::min(vertical_width, inside.width),
                         std::max(0, inside.height - horizontal_height)});
    } else {
      // A vertical bar on the left pushes the start right by its width; on either side it shortens
      // this bar by the same amount.
      bar->SetFrameRect({inside.x + (on_left ? vertical_width : 0),
                         inside.y + std::max(0, inside.height - horizontal_height),
                         std::max(0, inside.width - vertical_width),
                         std::min(horizontal_height, inside.height)});
    }
    runtime_base::ScrollbarState state;
    box_->ScrollbarThemeState(vertical, &state);
    bar->SetProportion(state.visible_size, state.total_size);
    bar->OffsetDidChange(state.position);
    bar->SetEnabled(state.enabled);
  };
  place(vertical_.get(), true);
  place(horizontal_.get(), false);
}

void BoxScrollbars::PointerParts(bool vertical, uint8_t* hovered, uint8_t* pressed) const {
  const Scrollbar* bar = vertical ? vertical_.get() : horizontal_.get();
  // Without a bar the outputs are left untouched, so the caller must set them beforehand.
  if (bar == nullptr) return;
  *hovered = static_cast<uint8_t>(bar->hovered_part());
  *pressed = static_cast<uint8_t>(bar->pressed_part());
}

void BoxScrollbars::ScrollFromScrollbar(ScrollbarOrientation orientation, float position) {
  const SubpixelLength value = SubpixelLength::FromFloat(position);
  if (orientation == ScrollbarOrientation::kVertical) {
    if (!box_->ScrollsVertically()) return;
    box_->SetScrollTop(value);
  } else {
    if (!box_->ScrollsHorizontally()) return;
    box_->SetScrollLeft(value);
  }
  // The bars show the new position at once, so that a drag's next move starts from it.
  Update();
  ScheduleRepaint();
}

void BoxScrollbars::ScrollbarNeedsRepaint(const Scrollbar& scrollbar) {
  (void)scrollbar;
  // The whole box is marked, whichever of its bars asked.
  box_->MarkMayNeedPaintInvalidation();
  ScheduleRepaint();
}

void BoxScrollbars::ScheduleRepaint() const {
  Document* document = box_->GetDocument();
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  FrameView* view = frame != nullptr ? frame->view() : nullptr;
  if (view != nullptr) view->ScheduleVisualUpdate();
}

void InstallBoxScrollbarsHook() {
  SetScrollbarRoomGainedHook([](BoxLayoutNode* box) {
    // A box that already has a set keeps it, bars included. A new set has no bars until its first
    // Update.
    if (box->scrollbar_set() == nullptr) box->SetScrollbarSet(std::make_unique<BoxScrollbars>(box));
  });
}

void UpdateBoxScrollbarsOf(const Document& document) {
  auto& sets = SetsByDocument();
  auto it = sets.find(&document);
  if (it == sets.end()) return;
  // Sets are taken after the walk: a set going leaves the list it is walked from.
  std::vector<BoxLayoutNode*> without_room;
  for (BoxScrollbars* set : it->second) {
    BoxLayoutNode* box = set->box();
    if (box->VerticalScrollbarWidth() == 0 && box->HorizontalScrollbarHeight() == 0) {
      without_room.push_back(box);
      continue;
    }
    set->Update();
  }
  // Dropping a set runs its destructor, which erases it from this list and, for the last one,
  // erases the map entry as well; `it` must not be used after this.
  for (BoxLayoutNode* box : without_room) box->SetScrollbarSet(nullptr);
}

size_t BoxScrollbarSetCount(const Document& document) {
  auto& sets = SetsByDocument();
  auto it = sets.find(&document);
  return it != sets.end() ? it->second.size() : 0;
}

bool BoxPointAsLaidOut(const BoxLayoutNode& box, IntPoint point, IntPoint* laid_out) {
  const runtime_base::SubpixelRect border = AbsoluteBorderBox(box);
  runtime_base::LayoutQuad quad = runtime_base::LayoutQuad::FromRect(border);
  const runtime_base::LayoutQuad before = quad;
  runtime_base::MapQuadThroughTransforms(box, &quad);
  if (quad == before) {
    *laid_out = point;
    return true;
  }
  // The transforms are affine: the shown corners p1 (top left), p2 (top right) and p4 (bottom
  // left) give where the point falls along the box's edges, as fractions u and v of its size.
  const double ax = double{quad.p2.x} - quad.p1.x;
  const double ay = double{quad.p2.y} - quad.p1.y;
  const double bx = double{quad.p4.x} - quad.p1.x;
  const double by = double{quad.p4.y} - quad.p1.y;
  const double det = ax * by - ay * bx;
  // A determinant near zero means the shown edges are parallel or have no length, so there is no
  // inverse to divide by.
  if (!std::isfinite(det) || std::abs(det) < 1e-9) return false;
  // The half pixel aims at the pixel's centre rather than its corner.
  const double px = double{static_cast<float>(point.x)} + 0.5 - quad.p1.x;
  const double py = double{static_cast<float>(point.y)} + 0.5 - quad.p1.y;
  // Solves p = u * a + v * b for the two edge vectors. A 200 by 100 box at (100, 100), shown at
  // twice its size from its top left corner, has a = (400, 0), b = (0, 200) and det = 80000. The
  // point (300, 200) gives u = 0.50125 and v = 0.5025, hence (200.25, 150.25), floored to (200,
  // 150).
  const double u = (px * by - py * bx) / det;
  const double v = (ax * py - ay * px) / det;
  const double x = border.x().ToFloat() + u * border.width().ToFloat();
  const double y = border.y().ToFloat() + v * border.height().ToFloat();
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  *laid_out = {runtime_base::ClampFloatToInt(static_cast<float>(std::floor(x))),
               runtime_base::ClampFloatToInt(static_cast<float>(std::floor(y)))};
  return true;
}

Scrollbar* BoxScrollbarAt(const BoxLayoutNode& box, IntPoint shown) {
  // The cast relies on each set given to a box being a BoxScrollbars, as the hook above does;
  // another kind of BoxScrollbarSet would break it.
  auto* set = static_cast<BoxScrollbars*>(box.scrollbar_set());
  if (set == nullptr) return nullptr;
  IntPoint point;
  if (!BoxPointAsLaidOut(box, shown, &point)) return nullptr;
  for (Scrollbar* bar : {set->vertical(), set->horizontal()}) {
    if (bar == nullptr) continue;
    const IntRect r = bar->frame_rect();
    // Right and bottom edges are exclusive: a bar at x 195 and 15 wide takes 195 to 209.
    if (point.x >= r.x && point.y >= r.y && point.x < r.x + r.width && point.y < r.y + r.height) {
      return bar;
    }
  }
  return nullptr;
}

}  // namespace engine
