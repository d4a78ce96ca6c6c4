/*
 * Turns the quads of a range's text into one whole-pixel box by folding each quad's axis-aligned
 * bounds into a running union, and scales such a box to 1/64 pixel units.
 */
#include "engine/editing/iterators/range_text_bounds.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/dom/collections/range.h"
#include "engine/dom/names/float_quad.h"

namespace engine {
namespace {

// The limits differ because 2^25 * 64 is 2^31, one more than an int32_t holds, while -2^25 * 64 is
// exactly the smallest int32_t and needs no saturating.
int32_t ToSubpixels(int32_t v) {
  constexpr int32_t kLimit = 1 << 25;
  if (v >= kLimit) return std::numeric_limits<int32_t>::max();
  if (v < -kLimit) return std::numeric_limits<int32_t>::min();
  return v * 64;
}

// A quad may be rotated, so no corner can be assumed to be the top left one.
FloatRect BoundsOfQuad(const FloatQuad& quad) {
  float left = std::min({quad.p1.x, quad.p2.x, quad.p3.x, quad.p4.x});
  float top = std::min({quad.p1.y, quad.p2.y, quad.p3.y, quad.p4.y});
  float right = std::max({quad.p1.x, quad.p2.x, quad.p3.x, quad.p4.x});
  float bottom = std::max({quad.p1.y, quad.p2.y, quad.p3.y, quad.p4.y});
  return {left, top, right - left, bottom - top};
}

}  // namespace

void UniteEnclosingIntRect(IntRect* united, const FloatRect& rect) {
  IntRect enclosing = RectToEnclosingIntegers(rect);
  if (enclosing.width <= 0 || enclosing.height <= 0) return;
  // An empty box is replaced, not united, or its origin would stretch the result.
  if (united->width <= 0 || united->height <= 0) {
    *united = enclosing;
    return;
  }
  // Edges are united, not sizes: {10, 10, 5, 5} with {20, 12, 4, 10} gives right 24 and bottom 22,
  // hence {10, 10, 14, 12}.
  int32_t left = std::min(united->x, enclosing.x);
  int32_t top = std::min(united->y, enclosing.y);
  int32_t right = std::max(united->x + united->width, enclosing.x + enclosing.width);
  int32_t bottom = std::max(united->y + united->height, enclosing.y + enclosing.height);
  *united = {left, top, right - left, bottom - top};
}

IntRect TextBoundsOfRange(Range* range) {
  // FIXME(merge): Range::CollectTextRects (the range's text rectangles) from helper B's ranges
  // replaces the quads read here once it lands.
  std::vector<FloatQuad> quads;
  range->CollectTextQuads(&quads);
  IntRect united;
  for (const FloatQuad& quad : quads) UniteEnclosingIntRect(&united, BoundsOfQuad(quad));
  return united;
}

IntRect IntRectInSubpixels(const IntRect& rect) {
  return {ToSubpixels(rect.x), ToSubpixels(rect.y), ToSubpixels(rect.width),
          ToSubpixels(rect.height)};
}

}  // namespace engine
