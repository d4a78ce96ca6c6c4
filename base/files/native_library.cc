#include "base/files/native_library.h"

#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "base/files/internal/native_library_internal.h"
#include "base/metrics/histogram.h"
#include "base/os/owned_os_handle.h"
#include "base/text/utf_conversion.h"

namespace base {

namespace internal {

const char kLoadOutcomeHistogramName[] = "Kiln.NativeLibrary.LoadOutcome";

bool g_restricted_search_available = true;

void RecordNativeLibraryLoadOutcome(int32_t outcome) {
  constexpr int32_t kHistogramFlags = 1;
  static LinearBucketHistogram* const histogram =
      LinearBucketHistogram::GetOrCreate(kLoadOutcomeHistogramName, 1, 5, 6, kHistogramFlags);
  histogram->Add(outcome);
}

}  // namespace internal

namespace {

constexpr char kLibraryNameSuffix[] = ".so";
constexpr char kLoadErrorFormatText[] = "system error ";

bool ReadAt(int descriptor, void* buffer, size_t size, uint64_t offset) {
  return pread(descriptor, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// The names in the dynamic section's list of needed libraries; empty for anything that is not a
// 64-bit ELF file with one.
std::vector<std::string> ReadNeededLibraries(const std::string& path) {
  std::vector<std::string> needed;
  OwnedOsHandle file;
  file.Set(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsValid()) return needed;
  Elf64_Ehdr header;
  if (!ReadAt(file.Get(), &header, sizeof(header), 0) ||
      memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shentsize != sizeof(Elf64_Shdr)) {
    return needed;
  }
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr dynamic;
    if (!ReadAt(file.Get(), &dynamic, sizeof(dynamic), header.e_shoff + i * sizeof(Elf64_Shdr))) {
      return needed;
    }
    if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= header.e_shnum) continue;
    Elf64_Shdr strings;
    if (!ReadAt(file.Get(), &strings, sizeof(strings),
                header.e_shoff + dynamic.sh_link * sizeof(Elf64_Shdr))) {
      return needed;
    }
    std::vector<char> text(strings.sh_size + 1, '\0');
    if (!ReadAt(file.Get(), text.data(), strings.sh_size, strings.sh_offset)) return needed;
    for (uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic.sh_size; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      if (!ReadAt(file.Get(), &entry, sizeof(entry), dynamic.sh_offset + at)) return needed;
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < strings.sh_size) {
        needed.emplace_back(text.data() + entry.d_un.d_val);
      }
    }
    return needed;
  }
  return needed;
}

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The error of a failed dlopen of `path`.
NativeLibraryLoadError LoadErrorFor(const std::string& path) {
  NativeLibraryLoadError error;
  const char* message = dlerror();
  if (message != nullptr) error.message = message;
  struct stat status;
  if (path.find('/') != std::string::npos && stat(path.c_str(), &status) != 0) {
    error.code = static_cast<uint32_t>(errno);
  } else {
    error.code = ENOEXEC;
  }
  return error;
}

// Loads, depth first, the libraries `path` needs that lie in `directory`, keeping one handle for
// each in `preloaded` so that they stay loaded until the library itself holds them.
void PreloadFromDirectory(const std::string& path, const std::string& directory,
                          std::set<std::string>* visited, std::vector<void*>* preloaded) {
  for (const std::string& name : ReadNeededLibraries(path)) {
    if (name.find('/') != std::string::npos) continue;
    std::string beside = directory + "/" + name;
    if (!visited->insert(beside).second || !IsRegularFile(beside)) continue;
    PreloadFromDirectory(beside, directory, visited, preloaded);
    // A library already loaded under the same name is found by the loader and shared.
    void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) preloaded->push_back(handle);
  }
}

// The restricted search: the library's own directory for what it needs, then the defaults.
void* LoadWithRestrictedSearch(const std::string& path, NativeLibraryLoadError* error) {
  if (path.empty() || path[0] != '/') {
    if (error != nullptr) {
      error->code = EINVAL;
      error->message = "the restricted search needs an absolute path";
    }
    return nullptr;
  }
  std::string directory = path.substr(0, path.rfind('/'));
  if (directory.empty()) directory = "/";
  std::set<std::string> visited = {path};
  std::vector<void*> preloaded;
  PreloadFromDirectory(path, directory, &visited, &preloaded);
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && error != nullptr) *error = LoadErrorFor(path);
  // The library holds what it needs by now; the preload handles are no longer wanted.
  for (void* handle : preloaded) dlclose(handle);
  return library;
}

void RecordLoadOutcome(NativeLibraryLoadOutcome outcome) {
  internal::RecordNativeLibraryLoadOutcome(static_cast<int32_t>(outcome));
}

}  // namespace

std::string NativeLibraryLoadError::ToString() const {
  return kLoadErrorFormatText + std::to_string(code);
}

NativeLibrary LoadNativeLibrary(WideStringSpan path, NativeLibraryLoadError* error) {
  const std::string narrow_path = ConvertWideViewToUtf8(path);
  const bool restricted = internal::g_restricted_search_available;
  if (restricted) {
    void* library = LoadWithRestrictedSearch(narrow_path, error);
    if (library != nullptr) {
      RecordLoadOutcome(NativeLibraryLoadOutcome::kRestrictedSearch);
      return library;
    }
  }

  // The old way: the library's directory is the current one while it loads.
  std::string previous_directory;
  bool changed_directory = false;
  char current[PATH_MAX];
  std::string::size_type slash = narrow_path.rfind('/');
  if (getcwd(current, sizeof(current)) != nullptr && slash != std::string::npos) {
    std::string directory = slash == 0 ? std::string("/") : narrow_path.substr(0, slash);
    if (chdir(directory.c_str()) == 0) {
      previous_directory = current;
      changed_directory = true;
    }
  }
  void* library = dlopen(narrow_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr && error != nullptr) *error = LoadErrorFor(narrow_path);
  if (changed_directory && chdir(previous_directory.c_str()) != 0) {
    // The previous directory went away while loading; nothing better is left to go back to.
  }

  int32_t outcome = (library == nullptr ? 1 : 0) + (restricted ? 1 : 3);
  RecordLoadOutcome(static_cast<NativeLibraryLoadOutcome>(outcome));
  return library;
}

void UnloadNativeLibrary(NativeLibrary library) {
  if (library != nullptr) dlclose(library);
}

void* GetNativeLibraryFunction(NativeLibrary library, const char* name) {
  return library != nullptr ? dlsym(library, name) : nullptr;
}

std::string GetNativeLibraryName(StringSpan name) { return name.ToString() + kLibraryNameSuffix; }

}  // namespace base
