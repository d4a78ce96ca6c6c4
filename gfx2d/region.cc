/*
 * Wraps a pixman region behind a private Impl, with every operation going through the Pixman()
 * function table. Each Region owns one initialised pixman region, which the operations change in
 * place. Rectangles are clamped on their way in, and boxes are copied out as plain IRect values.
 */
#include "gfx2d/region.h"

#include <pixman.h>

#include <algorithm>
#include <limits>

#include "gfx2d/raster_libraries.h"

namespace gfx2d {

// Ties pixman's init and fini to the object's lifetime, so the rectangle storage pixman may
// allocate is released with the Impl.
struct Region::Impl {
  pixman_region32_t region;
  Impl() { Pixman().region32_init(&region); }
  ~Impl() { Pixman().region32_fini(&region); }
};

namespace {

// pixman keeps 32-bit edges but computes sizes in them; keep edges in a range whose width fits.
constexpr int32_t kEdgeLimit = std::numeric_limits<int32_t>::max() / 2;

// The limit is 1073741823, so the widest clamped rectangle spans 2147483646, which still fits in
// int32_t.
IRect Clamp(const IRect& r) {
  return {std::clamp(r.left, -kEdgeLimit, kEdgeLimit), std::clamp(r.top, -kEdgeLimit, kEdgeLimit),
          std::clamp(r.right, -kEdgeLimit, kEdgeLimit),
          std::clamp(r.bottom, -kEdgeLimit, kEdgeLimit)};
}

// Writes over `region` without releasing what it held, so the caller must have finished it
// beforehand.
void InitRect(pixman_region32_t* region, const IRect& rect) {
  IRect r = Clamp(rect);
  // Clamping can itself empty a rectangle: edges 1500000000 and 2000000000 both become 1073741823,
  // leaving no width.
  if (r.IsEmpty()) {
    Pixman().region32_init(region);
  } else {
    Pixman().region32_init_rect(region, r.left, r.top, static_cast<unsigned>(r.width()),
                                static_cast<unsigned>(r.height()));
  }
}

}  // namespace

Region::Region() : impl_(std::make_unique<Impl>()) {}

Region::Region(const IRect& rect) : Region() { SetRect(rect); }

Region::Region(const Region& other) : Region() {
  Pixman().region32_copy(&impl_->region, &other.impl_->region);
}

Region& Region::operator=(const Region& other) {
  if (this != &other) Pixman().region32_copy(&impl_->region, &other.impl_->region);
  return *this;
}

// The new region starts with its own empty Impl and swaps it in, so the moved-from region stays a
// usable, empty one and impl_ is not left null.
Region::Region(Region&& other) noexcept : Region() { std::swap(impl_, other.impl_); }

Region& Region::operator=(Region&& other) noexcept {
  // The source receives this region's old rectangles, which live on until it is changed or
  // destroyed.
  std::swap(impl_, other.impl_);
  return *this;
}

Region::~Region() = default;

bool Region::IsEmpty() const { return !Pixman().region32_not_empty(&impl_->region); }

bool Region::IsRect() const { return Pixman().region32_n_rects(&impl_->region) <= 1; }

IRect Region::GetBounds() const {
  if (IsEmpty()) return {};
  const pixman_box32_t* box = Pixman().region32_extents(&impl_->region);
  return {box->x1, box->y1, box->x2, box->y2};
}

bool Region::Contains(int32_t x, int32_t y) const {
  return Pixman().region32_contains_point(&impl_->region, x, y, nullptr);
}

bool Region::Intersects(const IRect& rect) const {
  IRect r = Clamp(rect);
  if (r.IsEmpty()) return false;
  pixman_box32_t box{r.left, r.top, r.right, r.bottom};
  // Partial overlap and full containment both count, so only PIXMAN_REGION_OUT gives false.
  return Pixman().region32_contains_rectangle(&impl_->region, &box) != PIXMAN_REGION_OUT;
}

std::vector<IRect> Region::Rects() const {
  int count = 0;
  // The array belongs to the region, so the boxes are copied out before a later change can
  // invalidate them.
  const pixman_box32_t* boxes = Pixman().region32_rectangles(&impl_->region, &count);
  std::vector<IRect> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i)
    out.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  return out;
}

void Region::SetEmpty() { Pixman().region32_clear(&impl_->region); }

void Region::SetRect(const IRect& rect) {
  // Frees the old rectangles first, because InitRect treats the region as uninitialised memory.
  Pixman().region32_fini(&impl_->region);
  InitRect(&impl_->region, rect);
}

// The temporary Region applies the same clamping as SetRect, so kReplace with a far-off rectangle
// can leave the region empty.
void Region::Op(const IRect& rect, enum Op op) { Op(Region(rect), op); }

void Region::Op(const Region& other, enum Op op) {
  pixman_region32_t* a = &impl_->region;
  pixman_region32_t* b = &other.impl_->region;
  switch (op) {
    case Op::kDifference:
      Pixman().region32_subtract(a, a, b);
      return;
    case Op::kIntersect:
      Pixman().region32_intersect(a, a, b);
      return;
    case Op::kUnion:
      Pixman().region32_union(a, a, b);
      return;
    case Op::kXor: {
      // The overlap must be saved before the union overwrites `a`. For spans 0..10 and 5..15 the
      // overlap is 5..10 and the union 0..15, leaving 0..5 and 10..15. Passing the region itself
      // gives an empty result.
      Region both(*this);
      Pixman().region32_intersect(&both.impl_->region, &both.impl_->region, b);
      Pixman().region32_union(a, a, b);
      Pixman().region32_subtract(a, a, &both.impl_->region);
      return;
    }
    case Op::kReverseDifference:
      // The operands are swapped and the result lands in `a`; pixman lets the destination also be
      // a source.
      Pixman().region32_subtract(a, b, a);
      return;
    case Op::kReplace:
      Pixman().region32_copy(a, b);
      return;
  }
}

void Region::Translate(int32_t dx, int32_t dy) {
  Pixman().region32_translate(&impl_->region, dx, dy);
}

bool operator==(const Region& a, const Region& b) {
  return Pixman().region32_equal(&a.impl_->region, &b.impl_->region);
}

}  // namespace gfx2d
