/*
 * Keeps bytes in a vector of its own or borrows them with a release routine, behind one pointer
 * and size.
 */
#include "gfx2d/data.h"

namespace gfx2d {

Data::Data(const uint8_t* bytes, size_t size, ReleaseProc release, void* context)
    : bytes_(bytes), size_(size), release_(release), context_(context) {}

Data::~Data() {
  if (release_) release_(bytes_, context_);
}

base::RefPtr<Data> Data::MakeWithCopy(const void* bytes, size_t size) {
  base::RefPtr<Data> data(new Data(nullptr, 0, nullptr, nullptr));
  if (bytes && size) {
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    data->copy_.assign(from, from + size);
  }
  // Taken only after the vector is filled, since assigning allocates the storage this points into.
  data->bytes_ = data->copy_.data();
  data->size_ = data->copy_.size();
  return data;
}

base::RefPtr<Data> Data::MakeWithRelease(const void* bytes, size_t size, ReleaseProc release,
                                         void* context) {
  // Null bytes give size 0, but a given release routine is kept and still runs, with null.
  return base::RefPtr<Data>(
      new Data(static_cast<const uint8_t*>(bytes), bytes ? size : 0, release, context));
}

}  // namespace gfx2d
