// StyleDataRef: the copy-on-write accessors through which animation writers (and the style code
// that shares their numbering) obtain a group of a ComputedStyle, or a counted record nested in
// a group, that they may modify; and the small length values written through them
// (LengthPairAndFloat, LengthVector).
//
//   BoxData* box = StyleDataRef::Access208(style);           // group 4, copied when shared
//   EdgeImageData* image = StyleDataRef::Access248(&box->edges.image, false);
//   ExtraData* extra = StyleDataRef::Access(style);          // group 5
//   ColumnData* columns = StyleDataRef::AccessRecord5b(extra);
//   columns->gap = 12;
//
// The groups are numbered in the order of a style's nine group pointers: 1 size, 2 clip,
// 3 layers, 4 box, 5 extra, 6 inherited extra, 7 font, (8 the derived styles), 9 paint. Every
// accessor follows the rule of StyleDataGroup::MutableAccess: a record held once is returned as it
// is; a shared one is copied (count 1), stored in the slot, and the original loses one reference,
// so the other holders keep what they held. A nested record is reached through its writable
// owner (obtain the owning group first). Main thread only, like the styles.

#ifndef RUNTIME_BASE_STYLE_STYLE_GROUP_ACCESS_H_
#define RUNTIME_BASE_STYLE_STYLE_GROUP_ACCESS_H_

#include <stdint.h>

#include <vector>

#include "base/check/check.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_groups.h"
#include "runtime_base/style/style_length.h"
#include "runtime_base/style/style_transform_data.h"

namespace runtime_base {

struct StyleDataRef {
  // Groups of the style, each ready for writing.
  static SizeData* Access68(ComputedStyle* style) { return style->MutableSize(); }  // 1
  // Group 2 holds the clip rectangle.
  static ClipData* Access48(ComputedStyle* style) { return style->MutableRect(); }     // 2
  static LayerData* Access80(ComputedStyle* style) { return style->MutableLayers(); }  // 3
  static BoxData* Access208(ComputedStyle* style) { return style->MutableBox(); }      // 4
  static ExtraData* Access(ComputedStyle* style) { return style->MutableExtra(); }     // 5
  static InheritedExtraData* Access192(ComputedStyle* style) {                         // 6
    return style->MutableInheritedExtra();
  }
  static FontData* AccessFont(ComputedStyle* style) { return style->MutableFont(); }  // 7
  static PaintData* Access72(ComputedStyle* style) { return style->MutablePaint(); }  // 9

  // An edge image record (the border image's in a writable group 4, the mask box image's in a
  // writable group 5) ready for writing: a record held once as it is, a shared one replaced by
  // a private copy. A slot without a record gets the initial record of its image (`mask`: the
  // mask box image's).
  static EdgeImageData* Access248(StyleGroupRef<EdgeImageData>* record, bool mask);

  // Records nested in a writable group 5: 5a the flexible box, 5b the columns.
  static FlexData* AccessRecord5a(ExtraData* group) {
    return FlexData::MutableAccess(&group->flex);
  }
  static ColumnData* AccessRecord5b(ExtraData* group) {
    return ColumnData::MutableAccess(&group->columns);
  }
  // Records nested in a writable group 9: 9a fill, 9b stroke, 9c stop, 9d filter paint, 9e the
  // geometry.
  static FillData* AccessRecord9a(PaintData* group) {
    return FillData::MutableAccess(&group->fill);
  }
  static StrokeData* AccessRecord9b(PaintData* group) {
    return StrokeData::MutableAccess(&group->stroke);
  }
  static StopData* AccessRecord9c(PaintData* group) {
    return StopData::MutableAccess(&group->stop);
  }
  static FilterPaintData* AccessRecord9d(PaintData* group) {
    return FilterPaintData::MutableAccess(&group->filter_paint);
  }
  static GeometryData* AccessGeometry(PaintData* group) {
    return GeometryData::MutableAccess(&group->geometry);
  }
};

// Record 5c, the transform, nested in a writable group 5.
struct TransformDataGroup {
  static TransformData* Access(ExtraData* group) {
    return TransformData::MutableAccess(&group->transform);
  }
};

// The paint setters of records 9a (fill) and 9b (stroke): set the kind and colour of the first
// (unvisited) and/or the second (visited) paint, each field only when it differs, taking the
// record by copy-on-write from the writable paint group `group` only then. Whether anything
// changed. (The records keep no paint server reference yet, so there is no URL to set.)
struct StyleRecord9a {
  static bool SetPaintsIfChanged(PaintData* group, uint32_t kind, uint32_t color, bool set_first,
                                 bool set_second);
};
class LengthVector;
struct StyleRecord9b {
  static bool SetPaintsIfChanged(PaintData* group, uint32_t kind, uint32_t color, bool set_first,
                                 bool set_second);
  // Stores `lengths` as the dash lengths (none while empty) when they differ from the stored
  // ones by LengthVectorRecord::Differs, taking the record from `group` by copy-on-write only
  // then. Whether anything changed.
  static bool SetLengthVectorIfChanged(PaintData* group, const LengthVector& lengths);
};

// Lists of lengths compared as a whole: they differ when their counts differ or some pair of
// elements differs by the length rules.
struct LengthVectorRecord {
  static bool Differs(const std::vector<Length>& a, const std::vector<Length>& b);
};

// A copy of the style's object position (209), its calculations retained.
inline LengthPair StyleLengthPairMember(const ComputedStyle& style) {
  return style.extra().object_position;
}

// Two lengths and a depth (the transform origin's x, y and z).
struct LengthPairAndFloat {
  LengthPair pair;
  float z = 0;

  // Both lengths equal by the length rules and the depths exactly equal (a NaN never is).
  static bool Equals(const LengthPairAndFloat& a, const LengthPairAndFloat& b) {
    return a.pair == b.pair && a.z == b.z;
  }
};

// A growable vector of lengths whose elements own their calculations (a copy retains each
// calculation, the vector's end releases them). Grows to the largest of count + 1, 4 and
// capacity + capacity / 4 + 1.
class LengthVector {
 public:
  uint32_t size() const { return static_cast<uint32_t>(items_.size()); }
  bool empty() const { return items_.empty(); }
  uint32_t capacity() const { return static_cast<uint32_t>(items_.capacity()); }
  const Length& operator[](uint32_t index) const {
    KILN_CHECK(index < size(), "length vector index in range");
    return items_[index];
  }
  const std::vector<Length>& items() const { return items_; }

  // Appends `length` (retaining its calculation); `length` may be an element of this vector.
  void Append(const Length& length);
  // Appends both lengths of `pair`.
  void AppendPair(const LengthPair& pair);
  // Appends the pair and the depth as a fixed float length.
  void AppendPairAndFloat(const LengthPairAndFloat& triple);
  // The first two elements; a vector of fewer stops the program.
  LengthPair FirstPair() const;
  // A new vector with the capacity of `source` and copies of its lengths (calculations
  // retained).
  static LengthVector Copy(const LengthVector& source) {
    LengthVector copy;
    copy.items_.reserve(source.items_.capacity());
    copy.items_.insert(copy.items_.end(), source.items_.begin(), source.items_.end());
    return copy;
  }
  // Releases every calculation and frees the buffer.
  void Clear() { std::vector<Length>().swap(items_); }

 private:
  std::vector<Length> items_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_GROUP_ACCESS_H_
