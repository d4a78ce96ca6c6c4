/*
 * Maps a file by opening or taking it, duplicating its descriptor and calling mmap on the
 * duplicate. The public entry points all end in MapRegion, which may stop halfway and leave
 * members set; its callers then run Close, which copes with any stage. data_ is set last, so
 * IsValid() is true only after complete success.
 */
#include "base/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <limits>
#include <utility>

#include "base/files/internal/allocation_granularity.h"

namespace base {

namespace {

// Bounds whole-file maps only; a region's size is not compared with it.
constexpr int64_t kMaxWholeFileLength = 2147483647;

}  // namespace

MappedFile::~MappedFile() { Close(); }

bool MappedFile::Initialize(const FilePath& path, int32_t access) {
  if (IsValid()) return false;
  // Stays 0 for the extending access, so no disposition is given, no handle results and the call
  // returns false.
  uint32_t flags = 0;
  if (access == kMappedFileReadOnly) {
    flags = FileFlagOpenExisting | FileFlagReadAccess;
  } else if (access == kMappedFileReadWrite) {
    flags = FileFlagOpenExisting | FileFlagReadAccess | FileFlagWriteAccess;
  }
  file_.OpenPath(path, flags);
  if (!file_.HasHandle() || !MapRegion(FileRegion(), access)) {
    Close();
    return false;
  }
  return true;
}

bool MappedFile::InitializeWithFile(File file, int32_t access) {
  return InitializeRegion(std::move(file), FileRegion(), access);
}

bool MappedFile::InitializeRegion(File file, FileRegion region, int32_t access) {
  switch (access) {
    case kMappedFileReadOnly:
    case kMappedFileReadWrite:
      if (region.offset < 0 || region.size < 0) return false;
      break;
    case kMappedFileReadWriteExtend:
      // Subtracting keeps the test itself from overflowing: offset INT64_MAX - 10 with size 20 is
      // refused, since only 10 would fit.
      if (region.offset < 0 || region.size < 0 ||
          region.offset > std::numeric_limits<int64_t>::max() - region.size) {
        return false;
      }
      break;
    default:
      break;  // fails in the mapping
  }
  // A map already in place is left as it is; the refused file closes with the parameter.
  if (IsValid()) return false;
  file_ = std::move(file);
  if (MapRegion(region, access)) return true;
  Close();
  return false;
}

bool MappedFile::MapRegion(FileRegion region, int32_t access) {
  if (!file_.HasHandle()) return false;
  if (access != kMappedFileReadOnly && access != kMappedFileReadWrite &&
      access != kMappedFileReadWriteExtend) {
    return false;
  }
  const bool read_only = access == kMappedFileReadOnly;

  // The mapping object. Extending grows the file to the region's end (never shrinks it): the
  // mapping must hold the whole view, so the end counts, not just the region's size.
  int descriptor = fcntl(static_cast<int>(file_.SystemHandle()), F_DUPFD_CLOEXEC, 3);
  if (descriptor < 0) return false;
  // Owned before the next steps can fail, so Close releases it.
  mapping_.Set(descriptor);
  if (access == kMappedFileReadWriteExtend) {
    const int64_t end = region.offset + region.size;
    if (file_.GetLength() < end && ftruncate(descriptor, static_cast<off_t>(end)) != 0) {
      return false;
    }
  }

  int64_t map_start = 0;
  int64_t map_size = 0;
  int64_t data_offset = 0;
  if (region.IsWholeFile()) {
    length_ = file_.GetLength();
    // mmap refuses a length of zero, so an empty file cannot be mapped.
    if (length_ < 1 || length_ > kMaxWholeFileLength) return false;
    map_size = length_;
  } else {
    const int64_t granularity = internal::AllocationGranularity();
    // With a granularity of 4096, region {4106, 6} gives map_start 4096, data_offset 10 and
    // map_size 16.
    map_start = region.offset / granularity * granularity;
    data_offset = region.offset - map_start;
    map_size = region.size + data_offset;
    if (map_start < 0 || map_size < 0) return false;
    length_ = region.size;
  }

  void* view =
      mmap(nullptr, static_cast<size_t>(map_size), read_only ? PROT_READ : PROT_READ | PROT_WRITE,
           MAP_SHARED, descriptor, static_cast<off_t>(map_start));
  // Failure is MAP_FAILED, not null.
  if (view == MAP_FAILED) return false;
  view_ = view;
  view_size_ = static_cast<size_t>(map_size);
  data_ = static_cast<uint8_t*>(view) + data_offset;
  return true;
}

void MappedFile::Close() {
  // Null when mapping failed earlier or Close has already run, so a repeated call does no harm.
  if (view_ != nullptr) munmap(view_, view_size_);
  view_ = nullptr;
  view_size_ = 0;
  mapping_.Close();
  file_.Close();
  length_ = 0;
  data_ = nullptr;
}

}  // namespace base
