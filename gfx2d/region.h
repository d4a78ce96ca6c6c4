// Region: a set of pixels made of integer rectangles, with the set operations clips use.
//
//   gfx2d::Region region(gfx2d::IRect::MakeWH(10, 10));
//   region.Op(gfx2d::IRect::MakeLTRB(2, 2, 4, 4), gfx2d::Region::Op::kDifference);
//   region.Contains(3, 3);     // false
//   region.GetBounds();        // (0, 0, 10, 10)
//
// Copies are deep. Plain value: one thread at a time.

#ifndef GFX2D_REGION_H_
#define GFX2D_REGION_H_

#include <memory>
#include <vector>

#include "gfx2d/geometry.h"

namespace gfx2d {

class Region {
 public:
  enum class Op : int32_t {
    kDifference = 0,
    kIntersect = 1,
    kUnion = 2,
    kXor = 3,
    kReverseDifference = 4,
    kReplace = 5,
  };

  Region();
  explicit Region(const IRect& rect);
  Region(const Region& other);
  Region& operator=(const Region& other);
  Region(Region&&) noexcept;
  Region& operator=(Region&&) noexcept;
  ~Region();

  bool IsEmpty() const;
  // True when the region is a single rectangle (or empty).
  bool IsRect() const;
  IRect GetBounds() const;
  bool Contains(int32_t x, int32_t y) const;
  bool Intersects(const IRect& rect) const;
  // The rectangles, banded top to bottom and left to right, none overlapping.
  std::vector<IRect> Rects() const;

  void SetEmpty();
  void SetRect(const IRect& rect);
  // this = this op other (kReverseDifference: other minus this; kReplace: other).
  void Op(const IRect& rect, Op op);
  void Op(const Region& other, enum Op op);
  void Translate(int32_t dx, int32_t dy);

  friend bool operator==(const Region& a, const Region& b);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gfx2d

#endif  // GFX2D_REGION_H_
