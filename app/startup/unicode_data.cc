#include "app/startup/unicode_data.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unicode/udata.h>
#include <unicode/utypes.h>
#include <unistd.h>

#include <string>

#include "base/metrics/keep_alive.h"
#include "base/process/check.h"
#include "base/process/logging.h"

namespace app {

namespace {

constexpr size_t kMaxPathChars = 260;

// File errors of a failed open, as the platform library numbers them.
constexpr int32_t kFileErrorFailed = -1;
constexpr int32_t kFileErrorNotFound = -4;
constexpr int32_t kFileErrorAccessDenied = -5;

// The data file, found once per process.
struct UnicodeDataState {
  int file = -1;
  std::string path;
  const void* mapped_data = nullptr;
  size_t mapped_length = 0;
  // Diagnostics kept for crash dumps.
  UnicodeDataLoadState load_state = UnicodeDataLoadState::kLoaded;
  int32_t library_error = 0;
  int32_t system_error = 0;
  int32_t file_error = 0;
  char16_t failed_path[kMaxPathChars] = {};
};

UnicodeDataState& State() {
  static UnicodeDataState state;
  return state;
}

// FIXME: find, open and map the file through the platform library's path keys (key 3), File and
// MappedFile once they exist; until then the same steps are taken with the system calls.

// The directory holding the program's executable file.
bool ProgramDirectory(std::string* out) {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return false;
  std::string text(path, static_cast<size_t>(length));
  size_t slash = text.rfind('/');
  if (slash == std::string::npos) return false;
  *out = slash == 0 ? std::string("/") : text.substr(0, slash);
  return true;
}

void CopyPathInto(const std::string& path, char16_t* out, size_t capacity) {
  size_t count = 0;
  for (; count + 1 < capacity && count < path.size(); ++count) {
    out[count] = static_cast<unsigned char>(path[count]);
  }
  out[count] = 0;
}

int32_t FileErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kFileErrorNotFound;
    case EACCES:
    case EPERM:
      return kFileErrorAccessDenied;
    default:
      return kFileErrorFailed;
  }
}

void FindUnicodeDataFile() {
  UnicodeDataState& state = State();
  if (state.file >= 0) return;
  std::string directory;
  KILN_CHECK(ProgramDirectory(&directory), "the program's directory cannot be found");
  char16_t directory_copy[kMaxPathChars];
  CopyPathInto(directory, directory_copy, kMaxPathChars);
  base::KeepAlive(directory_copy);
  std::string path = directory + "/" + kUnicodeDataFileName;
  char16_t path_copy[kMaxPathChars];
  CopyPathInto(path, path_copy, kMaxPathChars);
  base::KeepAlive(path_copy);

  int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  state.path = path;
  if (file < 0) {
    state.system_error = errno;
    state.file_error = FileErrorFromErrno(errno);
    CopyPathInto(path, state.failed_path, kMaxPathChars);
    return;
  }
  state.system_error = 0;
  state.file_error = 0;
  state.failed_path[0] = 0;
  state.file = file;
}

bool InstallUnicodeData() {
  UnicodeDataState& state = State();
  if (state.mapped_data != nullptr) {
    state.load_state = UnicodeDataLoadState::kLoaded;
    return true;
  }
  if (state.file < 0) {
    state.load_state = UnicodeDataLoadState::kNoDataFile;
    KILN_LOG(base::kLogError) << "The Unicode data file is missing: " << state.path;
    return false;
  }
  // The region is the whole file; the file is closed once it is mapped.
  struct stat info;
  void* data = MAP_FAILED;
  if (fstat(state.file, &info) == 0 && info.st_size > 0) {
    data = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, state.file, 0);
  }
  close(state.file);
  state.file = -1;
  if (data == MAP_FAILED) {
    state.load_state = UnicodeDataLoadState::kMappingFailed;
    KILN_LOG(base::kLogError) << "The Unicode data file cannot be mapped: " << state.path;
    return false;
  }
  state.mapped_data = data;
  state.mapped_length = static_cast<size_t>(info.st_size);
  UErrorCode error = U_ZERO_ERROR;
  udata_setCommonData(state.mapped_data, &error);
  if (error != U_ZERO_ERROR) {
    state.load_state = UnicodeDataLoadState::kRejectedByLibrary;
    state.library_error = error;
    return false;
  }
  state.load_state = UnicodeDataLoadState::kLoaded;
  return true;
}

}  // namespace

bool InitializeUnicodeData() {
  FindUnicodeDataFile();
  bool installed = InstallUnicodeData();
  UnicodeDataState& state = State();
  int32_t load_state = static_cast<int32_t>(state.load_state);
  int32_t library_error = state.library_error;
  int32_t system_error = state.system_error;
  int32_t file_error = state.file_error;
  char16_t failed_path[kMaxPathChars];
  memcpy(failed_path, state.failed_path, sizeof(failed_path));
  base::KeepAlive(&load_state);
  base::KeepAlive(&library_error);
  base::KeepAlive(&system_error);
  base::KeepAlive(&file_error);
  base::KeepAlive(failed_path);
  KILN_CHECK(installed, "the Unicode data could not be installed");
  return true;
}

UnicodeDataLoadState GetUnicodeDataLoadState() { return State().load_state; }

}  // namespace app
