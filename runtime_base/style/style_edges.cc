/*
 * Keeps an edge image's collected image alive through a root node that points at the record's own
 * image slot. Setting, copying and destroying all go through DropImage or SetImage, so a record
 * has a root exactly while it holds an image.
 */
#include "runtime_base/style/style_edges.h"

namespace runtime_base {

EdgeImageData::EdgeImageData(const EdgeImageData& other)
    : StyleDataGroup<EdgeImageData>(other),
      flags(other.flags),
      slices(other.slices),
      widths(other.widths),
      outsets(other.outsets) {
  // The root refers to the address of a record's slot, so the other record's root cannot serve
  // this one.
  SetImage(other.image_, other.image_trace_, other.image_roots_);
}

EdgeImageData::~EdgeImageData() { DropImage(); }

void EdgeImageData::SetImage(StyleImage* image, GcTraceCallback trace, GcRootNodePool* roots) {
  DropImage();
  if (image == nullptr) return;
  image_ = image;
  image_trace_ = trace;
  image_roots_ = roots;
  image_root_ = roots->Allocate(&image_, trace);
}

void EdgeImageData::DropImage() {
  // The node goes back to the pool that allocated it, so this must run before image_roots_ is
  // cleared.
  if (image_root_ != nullptr) image_roots_->Free(image_root_);
  image_root_ = nullptr;
  image_roots_ = nullptr;
  image_trace_ = nullptr;
  image_ = nullptr;
}

bool EdgeImageData::operator==(const EdgeImageData& other) const {
  if (!(slices == other.slices) || !(widths == other.widths) || !(outsets == other.outsets)) {
    return false;
  }
  // Images compare by address, so two separate but identical images count as different.
  return flags == other.flags && image_ == other.image_;
}

void ResetEdgeImageToInitial(EdgeImageData* image, bool mask) {
  image->SetImage(nullptr, nullptr, nullptr);
  ImageSide zero;
  zero.kind = 1;
  ImageSide one = zero;
  one.number = 1;
  for (int side = 0; side < 4; ++side) {
    image->slices[side] = mask ? Length::Fixed(0) : Length::Percent(100);
    image->widths[side] = mask ? ImageSide() : one;
    image->outsets[side] = zero;
  }
  image->flags = mask ? 1u : 0u;
}

}  // namespace runtime_base
