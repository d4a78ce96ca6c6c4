// PeImageAsFile: a PE32+ image read as a plain file (not laid out by a loader): relative virtual
// addresses are translated through the section table into file offsets. Also the lookup of a
// resource in an image's resource directory.
//
//   base::PeImageAsFile image(file_bytes.data(), file_bytes.size());
//   uint32_t size = 0;
//   const uint8_t* version = base::FindPeResource(image, /*type=*/16, /*id=*/1, &size);
//
// Every read stays inside the bytes (base/windows/pe_image.h); the bytes must outlive the reader.
// Any thread may use it.

#ifndef BASE_WINDOWS_PE_IMAGE_AS_FILE_H_
#define BASE_WINDOWS_PE_IMAGE_AS_FILE_H_

#include <stdint.h>

#include "base/windows/pe_image.h"

namespace base {

class PeImageAsFile : public PeImage {
 public:
  using PeImage::PeImage;

  // The header bytes map to themselves; section contents to their raw data; other RVAs to null.
  const uint8_t* RvaToAddress(uint32_t rva) const override;
};

// The data of the resource of `type` and `id` (its first language), or null; `*size` receives
// its length. The resource directory and every entry on the way are checked to lie inside.
const uint8_t* FindPeResource(const PeImage& image, uint32_t type, uint32_t id, uint32_t* size);

}  // namespace base

#endif  // BASE_WINDOWS_PE_IMAGE_AS_FILE_H_
