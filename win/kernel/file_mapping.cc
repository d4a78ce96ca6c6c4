#include "win/kernel/file_mapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>

namespace win {

namespace {

constexpr DWORD kErrorInvalidAddress = 487;  // ERROR_INVALID_ADDRESS

std::mutex& ViewLock() {
  static std::mutex lock;
  return lock;
}

// Mapped views and their lengths, for unmapping by address.
std::map<const void*, std::size_t>& Views() {
  static auto* views = new std::map<const void*, std::size_t>();
  return *views;
}

}  // namespace

HANDLE CreateFileMappingW(HANDLE file, const void* /*security*/, DWORD protection, DWORD size_high,
                          DWORD size_low, const char16_t* name) {
  const std::uint64_t size = (std::uint64_t{size_high} << 32) | size_low;
  if (file != kInvalidHandleValue || name != nullptr || protection != kPageReadWrite || size == 0 ||
      size > static_cast<std::uint64_t>(INT64_MAX)) {
    SetLastError(kErrorInvalidParameter);
    return kNullHandle;
  }
  int fd = memfd_create("section", MFD_CLOEXEC);
  if (fd < 0) {
    SetLastError(kErrorNotEnoughMemory);
    return kNullHandle;
  }
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    SetLastError(kErrorNotEnoughMemory);
    return kNullHandle;
  }
  return fd;
}

std::size_t SectionSizeForTesting(HANDLE section) {
  struct stat info {};
  if (section <= 0 || fstat(section, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::size_t>(info.st_size);
}

void* MapViewOfFile(HANDLE section, DWORD access, DWORD offset_high, DWORD offset_low,
                    std::size_t bytes) {
  const std::uint64_t offset = (std::uint64_t{offset_high} << 32) | offset_low;
  const std::uint64_t size = SectionSizeForTesting(section);
  if (size == 0 || offset >= size || offset % static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) ||
      bytes > size - offset) {
    SetLastError(kErrorAccessDenied);
    return nullptr;
  }
  if (bytes == 0) bytes = static_cast<std::size_t>(size - offset);
  const int protection = (access & kFileMapWrite) ? PROT_READ | PROT_WRITE : PROT_READ;
  void* view = mmap(nullptr, bytes, protection, MAP_SHARED, section, static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    SetLastError(kErrorNotEnoughMemory);
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(ViewLock());
  Views()[view] = bytes;
  return view;
}

BOOL UnmapViewOfFile(const void* view) {
  std::size_t bytes = 0;
  {
    std::lock_guard<std::mutex> hold(ViewLock());
    auto found = Views().find(view);
    if (found == Views().end()) {
      SetLastError(kErrorInvalidAddress);
      return 0;
    }
    bytes = found->second;
    Views().erase(found);
  }
  munmap(const_cast<void*>(view), bytes);
  return 1;
}

}  // namespace win
