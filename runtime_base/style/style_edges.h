// The edges of a box as computed styles store them: EdgeRecord (one border side: colour, width
// in 1/64 pixel and line style packed in two words), EdgeImageData (the shared record of an edge
// image: its image, slices, widths and outsets) and EdgeSet (four sides, the edge image and four
// corner radii), held by BoxData.
//
//   EdgeRecord left;
//   left.SetWidthUnits(3 * 64);
//   left.SetLineStyle(kEdgeStyleSolid);
//   float pixels = left.UsedWidth();                 // 3; 0 while the style is none or hidden
//   StyleGroupRef<EdgeImageData> image = StyleGroupRef<EdgeImageData>::Create();
//
// EdgeImageData is counted like a style group (StyleDataGroup) and shared by the edge sets and
// ExtraData that refer to it; its image, a collected object of the engine, is kept alive by a root
// node of the heap of the thread that set it while the record holds it (copies root it again in
// the same pool). Main thread only.

#ifndef RUNTIME_BASE_STYLE_STYLE_EDGES_H_
#define RUNTIME_BASE_STYLE_STYLE_EDGES_H_

#include <stdint.h>

#include "runtime_base/heap/gc_root_nodes.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/style/style_data_group.h"
#include "runtime_base/style/style_length.h"

namespace runtime_base {

// An image a style refers to: one of the engine's collected image values, opaque here.
class StyleImage;

// Line styles of an edge (the 4-bit field); styles 0 (none) and 1 (hidden) draw nothing.
inline constexpr uint32_t kEdgeStyleNone = 0;
inline constexpr uint32_t kEdgeStyleHidden = 1;
inline constexpr uint32_t kEdgeStyleInset = 2;
inline constexpr uint32_t kEdgeStyleGroove = 3;
inline constexpr uint32_t kEdgeStyleOutset = 4;
inline constexpr uint32_t kEdgeStyleRidge = 5;
inline constexpr uint32_t kEdgeStyleDotted = 6;
inline constexpr uint32_t kEdgeStyleDashed = 7;
inline constexpr uint32_t kEdgeStyleSolid = 8;
inline constexpr uint32_t kEdgeStyleDouble = 9;

struct EdgeRecord {
  uint32_t color = 0;
  // Bit 0: the colour is the current colour; bits 1-26: the width in 1/64 pixel; bits 27-30: the
  // line style.
  uint32_t word = 1;

  bool IsCurrentColor() const { return (word & 1) != 0; }
  void SetCurrentColor(bool current) { word = (word & ~1u) | (current ? 1u : 0u); }
  uint32_t WidthUnits() const { return (word >> 1) & 0x3FFFFFF; }
  // Widths above the 26-bit field saturate.
  void SetWidthUnits(uint32_t units) {
    if (units > 0x3FFFFFF) units = 0x3FFFFFF;
    word = (word & ~(0x3FFFFFFu << 1)) | (units << 1);
  }
  uint32_t LineStyle() const { return (word >> 27) & 0xF; }
  void SetLineStyle(uint32_t style) { word = (word & ~(0xFu << 27)) | ((style & 0xF) << 27); }
  // The width that layout uses, in pixels: 0 unless the line style draws (bits 28-30 not all 0).
  float UsedWidth() const {
    return (word & (7u << 28)) != 0 ? static_cast<float>(WidthUnits()) / 64 : 0;
  }
  bool operator==(const EdgeRecord& other) const = default;
};

// A width or outset side of an edge image: with kind 1 the number is the value (a multiple of
// the border width); with any other kind the length is (a length of type 0 being auto).
struct ImageSide {
  Length length;
  double number = 0;
  int32_t kind = 0;
  bool operator==(const ImageSide& other) const = default;
};

// The widths or the outsets of an edge image: four sides stored left, right, top, bottom.
struct ImageSideQuad {
  ImageSide sides[4];

  // Takes the sides in the order style text gives them; calculations are retained.
  static ImageSideQuad Create(const ImageSide& top, const ImageSide& right, const ImageSide& bottom,
                              const ImageSide& left) {
    return ImageSideQuad{{left, right, top, bottom}};
  }
  // The four sides in order equal: the same kind and number and equal lengths.
  static bool Equals(const ImageSideQuad& a, const ImageSideQuad& b) { return a == b; }
  // Copies the four sides into `target`, each source calculation retained before the target's is
  // released.
  static void Assign(ImageSideQuad* target, const ImageSideQuad& source) {
    for (int side = 0; side < 4; ++side) target->sides[side] = source.sides[side];
  }

  ImageSide& operator[](int side) { return sides[side]; }
  const ImageSide& operator[](int side) const { return sides[side]; }
  const ImageSide* begin() const { return sides; }
  const ImageSide* end() const { return sides + 4; }
  bool operator==(const ImageSideQuad& other) const = default;
};

class EdgeImageData : public StyleDataGroup<EdgeImageData> {
 public:
  EdgeImageData() = default;
  // A copy holds the same image, rooted again for itself; lengths retain their calculations.
  EdgeImageData(const EdgeImageData& other);
  ~EdgeImageData();

  // Bit 0 the fill flag, bits 1-2 the first repeat kind, bits 3-4 the second.
  uint32_t flags = 0;

  StyleImage* image() const { return image_; }
  // Holds `image` (null clears it), rooted in `roots`, the root node pool of the calling thread's
  // heap; `trace` marks the image and is called with the address of the record's image slot,
  // whose first word is the image.
  void SetImage(StyleImage* image, GcTraceCallback trace, GcRootNodePool* roots);

  // The slices (left, right, top, bottom), then the widths (border-image-width,
  // -webkit-mask-box-image-width) and the outsets.
  LengthEdges slices;
  ImageSideQuad widths;
  ImageSideQuad outsets;

  // The same image object and equal numbers; the roots do not take part.
  bool operator==(const EdgeImageData& other) const;

 private:
  void DropImage();

  StyleImage* image_ = nullptr;
  GcRootNode* image_root_ = nullptr;
  GcTraceCallback image_trace_ = nullptr;
  GcRootNodePool* image_roots_ = nullptr;
};

// Puts `image` back to the initial edge image, keeping nothing of its image: stretched, with
// slices of 100%, widths of 1 and outsets of 0 for a border image, and for a mask box image
// (`mask`) slices of 0 filling the middle, automatic widths and outsets of 0.
void ResetEdgeImageToInitial(EdgeImageData* image, bool mask);

// Style resolution's names for the same records: the nine-part image that a border or mask box
// image keeps, one of its widths or outsets (a length or a number) and the box of four of them.
using NinePartImage = EdgeImageData;
using ImageLength = ImageSide;
using ImageLengthBox = ImageSideQuad;

// Sides in the order left, right, top, bottom; corners top-left, top-right, bottom-left,
// bottom-right, each a (horizontal, vertical) radius pair.
struct EdgeSet {
  EdgeRecord edges[4];
  StyleGroupRef<EdgeImageData> image;
  LengthPair corners[4] = {
      {Length::Fixed(0), Length::Fixed(0)},
      {Length::Fixed(0), Length::Fixed(0)},
      {Length::Fixed(0), Length::Fixed(0)},
      {Length::Fixed(0), Length::Fixed(0)},
  };
  bool operator==(const EdgeSet& other) const = default;
};

// The reflection of a box (-webkit-box-reflect): the side it shows on (0 below, 1 above, 2 left,
// 3 right), its distance from the box and the mask it is drawn through. None while a style holds
// no record.
class ReflectionSpec : public StyleDataGroup<ReflectionSpec> {
 public:
  static constexpr uint8_t kBelow = 0;
  static constexpr uint8_t kAbove = 1;
  static constexpr uint8_t kLeft = 2;
  static constexpr uint8_t kRight = 3;
  uint8_t direction = kBelow;
  Length offset = Length::Fixed(0);
  StyleGroupRef<EdgeImageData> mask;
  bool operator==(const ReflectionSpec& other) const = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_EDGES_H_
