// Data: an immutable, shared run of bytes, optionally borrowed from its owner with a release
// routine that runs when the last reference goes (annotation payloads, encoded images).
//
//   base::RefPtr<gfx2d::Data> url = gfx2d::Data::MakeWithCopy("https://example.org", 19);
//   base::RefPtr<gfx2d::Data> view = gfx2d::Data::MakeWithRelease(
//       bytes, size, [](const void* p, void* context) { free(const_cast<void*>(p)); }, nullptr);
//
// Any thread may read and share a Data; the release routine runs on the thread that drops the
// last reference.

#ifndef GFX2D_DATA_H_
#define GFX2D_DATA_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "base/memory/ref_counted_object.h"

namespace gfx2d {

class Data : public base::RefCountedObject {
 public:
  using ReleaseProc = void (*)(const void* bytes, void* context);

  static base::RefPtr<Data> MakeWithCopy(const void* bytes, size_t size);
  // Borrows `bytes` until the last reference goes, then calls `release` (when given).
  static base::RefPtr<Data> MakeWithRelease(const void* bytes, size_t size, ReleaseProc release,
                                            void* context);

  const uint8_t* bytes() const { return bytes_; }
  size_t size() const { return size_; }

 private:
  Data(const uint8_t* bytes, size_t size, ReleaseProc release, void* context);
  ~Data() override;

  std::vector<uint8_t> copy_;
  const uint8_t* bytes_;
  size_t size_;
  ReleaseProc release_;
  void* context_;
};

}  // namespace gfx2d

#endif  // GFX2D_DATA_H_
