// A whole file or a region of it mapped into memory for reading or writing.
//
//   base::MappedFile map;
//   if (!map.Initialize(path, base::kMappedFileReadOnly)) return false;
//   Parse(map.data(), map.length());
//
// The mapping is shared with the file: writes through data() reach it. The file and the mapping
// (a descriptor of its own, registered with the handle tracker) stay open while mapped; the
// destructor unmaps and closes both. One thread at a time.

#ifndef BASE_FILES_MAPPED_FILE_H_
#define BASE_FILES_MAPPED_FILE_H_

#include <stddef.h>
#include <stdint.h>

#include "base/files/file.h"
#include "base/os/owned_os_handle.h"
#include "base/path/file_path.h"

namespace base {

// How a file is mapped.
enum : int32_t {
  kMappedFileReadOnly = 0,
  kMappedFileReadWrite = 1,
  // Read and write, the file first extended to the end of the region.
  kMappedFileReadWriteExtend = 2,
};

struct FileRegion {
  int64_t offset = 0;
  int64_t size = 0;
  // {0, 0}: the whole file.
  bool IsWholeFile() const { return offset == 0 && size == 0; }
};

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Opens the existing file (read only, or read and write) and maps it whole. False when
  // something is mapped already, for the extending access (which needs a region), or on failure.
  bool Initialize(const FilePath& path, int32_t access);
  bool InitializeWithFile(File file, int32_t access);
  // Maps the region of the file, which it takes. In every failing case the file is closed.
  bool InitializeRegion(File file, FileRegion region, int32_t access);

  bool IsValid() const { return data_ != nullptr; }
  uint8_t* data() const { return data_; }
  int64_t length() const { return length_; }

 private:
  bool MapRegion(FileRegion region, int32_t access);
  void Close();

  File file_;
  // The region's first byte, inside the view.
  uint8_t* data_ = nullptr;
  int64_t length_ = 0;
  // The mapping object: its own descriptor of the file.
  OwnedOsHandle mapping_;
  // The view that data_ lies in, as munmap needs it.
  void* view_ = nullptr;
  size_t view_size_ = 0;
};

}  // namespace base

#endif  // BASE_FILES_MAPPED_FILE_H_
