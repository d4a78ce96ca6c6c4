#include "runtime_base/style/style_edges.h"

namespace runtime_base {

EdgeImageData::EdgeImageData(const EdgeImageData& other)
    : StyleDataGroup<EdgeImageData>(other),
      flags(other.flags),
      slices{other.slices[0], other.slices[1], other.slices[2], other.slices[3]},
      widths{other.widths[0], other.widths[1], other.widths[2], other.widths[3]},
      outsets{other.outsets[0], other.outsets[1], other.outsets[2], other.outsets[3]} {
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
  if (image_root_ != nullptr) image_roots_->Free(image_root_);
  image_root_ = nullptr;
  image_roots_ = nullptr;
  image_trace_ = nullptr;
  image_ = nullptr;
}

bool EdgeImageData::operator==(const EdgeImageData& other) const {
  for (int i = 0; i < 4; ++i) {
    if (!(slices[i] == other.slices[i]) || !(widths[i] == other.widths[i]) ||
        !(outsets[i] == other.outsets[i]))
      return false;
  }
  return flags == other.flags && image_ == other.image_;
}

void ResetEdgeImageToInitial(EdgeImageData* image, bool mask) {
  image->SetImage(nullptr, nullptr, nullptr);
  ImageLength zero;
  zero.kind = 1;
  ImageLength one = zero;
  one.number = 1;
  for (int side = 0; side < 4; ++side) {
    image->slices[side] = mask ? Length::Fixed(0) : Length::Percent(100);
    image->widths[side] = mask ? ImageLength() : one;
    image->outsets[side] = zero;
  }
  image->flags = mask ? 1u : 0u;
}

}  // namespace runtime_base
