/*
 * Carries out copy-on-write changes to edge image, fill and stroke records, and grows the vector
 * of lengths that supplies the dash lengths. Each setter first compares with the stored record
 * through the read path and asks StyleDataRef for a writable one only on a difference, so a write
 * without effect leaves a shared record shared. The `group` handed to a setter must already be
 * writable, since only the nested record is copied here.
 */
#include "runtime_base/style/style_group_access.h"

#include <algorithm>
#include <utility>

namespace runtime_base {

namespace {

// The paint `paint` would hold after the write.
PaintRecord PaintAfter(const PaintRecord& paint, uint32_t kind, uint32_t color, bool set_first,
                       bool set_second) {
  // Starting from a copy keeps the half that is not selected; with both flags false the result
  // equals the input and the setters report no change.
  PaintRecord result = paint;
  if (set_first) {
    result.kind = kind;
    result.color = color;
  }
  if (set_second) {
    result.visited_kind = kind;
    result.visited_color = color;
  }
  return result;
}

}  // namespace

EdgeImageData* StyleDataRef::Access248(StyleGroupRef<EdgeImageData>* record, bool mask) {
  if (!*record) {
    *record = StyleGroupRef<EdgeImageData>::Create();
    // The new record has one holder, so this access and the one below return it without a copy.
    ResetEdgeImageToInitial(EdgeImageData::MutableAccess(record), mask);
  }
  return EdgeImageData::MutableAccess(record);
}

bool StyleRecord9a::SetPaintsIfChanged(PaintData* group, uint32_t kind, uint32_t color,
                                       bool set_first, bool set_second) {
  const PaintRecord after = PaintAfter(group->fill->paint, kind, color, set_first, set_second);
  if (after == group->fill->paint) return false;
  StyleDataRef::AccessRecord9a(group)->paint = after;
  return true;
}

bool StyleRecord9b::SetPaintsIfChanged(PaintData* group, uint32_t kind, uint32_t color,
                                       bool set_first, bool set_second) {
  const PaintRecord after = PaintAfter(group->stroke->paint, kind, color, set_first, set_second);
  if (after == group->stroke->paint) return false;
  StyleDataRef::AccessRecord9b(group)->paint = after;
  return true;
}

bool StyleRecord9b::SetLengthVectorIfChanged(PaintData* group, const LengthVector& lengths) {
  if (!LengthVectorRecord::Differs(group->stroke->dash_array, lengths.items())) return false;
  StyleDataRef::AccessRecord9b(group)->dash_array = lengths.items();
  return true;
}

bool LengthVectorRecord::Differs(const std::vector<Length>& a, const std::vector<Length>& b) {
  // Equal counts keep b[i] in range below.
  if (a.size() != b.size()) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return true;
  }
  return false;
}

void LengthVector::Append(const Length& length) {
  if (items_.size() == items_.capacity()) {
    // Note: the copy is taken before the growth, which moves the elements: `length` may be one
    // of them.
    Length copy = length;
    const size_t capacity = items_.capacity();
    // A full vector of 4 grows to max(5, 4, 6) = 6, an empty one to max(1, 4, 1) = 4.
    items_.reserve(std::max({items_.size() + 1, size_t{4}, capacity + capacity / 4 + 1}));
    items_.push_back(std::move(copy));
    return;
  }
  items_.push_back(length);
}

void LengthVector::AppendPair(const LengthPair& pair) {
  Append(pair.first);
  Append(pair.second);
}

void LengthVector::AppendPairAndFloat(const LengthPairAndFloat& triple) {
  AppendPair(triple.pair);
  Append(Length::Fixed(triple.z));
}

LengthPair LengthVector::FirstPair() const {
  KILN_CHECK(items_.size() >= 2, "a length pair is read from a vector of two lengths or more");
  return LengthPair{items_[0], items_[1]};
}

}  // namespace runtime_base
