/*
 * Answers version queries in the manner of the Win32 calls. Both file calls go through
 * ReadVersionData, which gives the executable's block for its own path and otherwise reads the
 * whole file and lets the installed finder locate the resource. No result is kept between the size
 * call and the data call, so each of them reads the file anew. The language lookup stands apart
 * and depends only on the environment.
 */
#include "win/desktop/version_info.h"

#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "base/path/file_path.h"
#include "win/executable_version.h"
#include "win/internal/posix_files.h"
#include "win/desktop/module_resources.h"
#include "win/desktop/modules.h"

namespace win {

namespace {

constexpr std::size_t kLargestImage = 256 * 1024 * 1024;
// The fixed header of a version block: its length, value length and type.
constexpr std::uint32_t kSmallestVersionBlock = 6;

std::atomic<VersionResourceFinder> g_finder{nullptr};

// The file's version data, or false.
bool ReadVersionData(const char16_t* path, std::vector<std::uint8_t>* data) {
  if (path == nullptr) return false;
  const base::FilePath file(path);
  char16_t own[4096];
  const DWORD own_length = GetModuleFileNameW(nullptr, own, 4096);
  // A length that fills the buffer may belong to a path that was cut off, so it is not compared.
  if (own_length > 0 && own_length < 4096 && file.value() == std::u16string(own, own_length)) {
    *data = ExecutableVersionBlock();
    return true;
  }
  // Other files are images only to the finder; without one they have no version data.
  const VersionResourceFinder finder = g_finder.load(std::memory_order_acquire);
  if (finder == nullptr) return false;
  std::string bytes;
  if (!internal::ReadWholeFileUpTo(file.ToUtf8Text(), &bytes, kLargestImage)) return false;
  const auto* image = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::uint32_t size = 0;
  const std::uint8_t* resource = finder(image, bytes.size(), &size);
  if (resource == nullptr || size < kSmallestVersionBlock) return false;
  // Only bytes inside the image are copied, whatever the finder answered.
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(image);
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(resource);
  // Subtracting instead of adding keeps these checks from wrapping. In a 16-byte image, a resource
  // at offset 14 with size 8 fails because 8 is more than the 2 bytes left.
  if (at < begin || at - begin > bytes.size() || size > bytes.size() - (at - begin)) return false;
  data->assign(resource, resource + size);
  return true;
}

}  // namespace

VersionResourceFinder InstallVersionResourceFinder(VersionResourceFinder finder) {
  return g_finder.exchange(finder, std::memory_order_acq_rel);
}

DWORD GetFileVersionInfoSizeW(const char16_t* path, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  std::vector<std::uint8_t> data;
  if (!ReadVersionData(path, &data)) {
    SetLastError(kErrorResourceDataNotFound);
    return 0;
  }
  return static_cast<DWORD>(data.size());
}

BOOL GetFileVersionInfoW(const char16_t* path, DWORD, DWORD size, void* data) {
  std::vector<std::uint8_t> bytes;
  if (data == nullptr || !ReadVersionData(path, &bytes)) {
    SetLastError(kErrorResourceDataNotFound);
    return 0;
  }
  // A buffer smaller than the data gets only the first part and the call still succeeds; in a
  // larger one the bytes after the data stay as they were.
  std::memcpy(data, bytes.data(), bytes.size() < size ? bytes.size() : size);
  return 1;
}

BOOL VerQueryValueW(const void* block, const char16_t* sub_block, void** value, UINT* length) {
  const void* found = nullptr;
  if (value == nullptr || !FindVersionBlockValue(block, sub_block, &found, length)) return 0;
  *value = const_cast<void*>(found);
  return 1;
}

LANGID GetUserDefaultLangID() {
  static constexpr struct {
    const char* language;
    LANGID id;
  } kLanguages[] = {
      {"ar", 0x0401}, {"cs", 0x0405}, {"da", 0x0406}, {"de", 0x0407}, {"el", 0x0408},
      {"en", 0x0409}, {"es", 0x0C0A}, {"fi", 0x040B}, {"fr", 0x040C}, {"he", 0x040D},
      {"hu", 0x040E}, {"it", 0x0410}, {"ja", 0x0411}, {"ko", 0x0412}, {"nl", 0x0413},
      {"nb", 0x0414}, {"pl", 0x0415}, {"pt", 0x0416}, {"ru", 0x0419}, {"sv", 0x041D},
      {"tr", 0x041F}, {"zh", 0x0804},
  };
  const char* setting = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    setting = getenv(name);
    // A variable that is set but empty counts as unset, so the next name is tried.
    if (setting != nullptr && setting[0] != '\0') break;
  }
  if (setting == nullptr) return 0x0409;
  // Two letters decide: de_AT.UTF-8 becomes de and gives 0x0407, while C matches no entry and
  // falls through to 0x0409.
  const std::string language = std::string(setting).substr(0, 2);
  for (const auto& entry : kLanguages) {
    if (language == entry.language) return entry.id;
  }
  return 0x0409;
}

}  // namespace win
