#include "app/startup/unicode_data.h"

#include <errno.h>
#include <string.h>
#include <unicode/udata.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "base/check/check.h"
#include "base/files/file.h"
#include "base/files/mapped_file.h"
#include "base/files/path_keys.h"
#include "base/memory/keep_alive.h"
#include "base/os/owned_os_handle.h"
#include "base/path/file_path.h"
#include "base/process/logging.h"

namespace app {

namespace {

constexpr size_t kMaxPathChars = 260;

// The part of the data file that is mapped: all of it.
constexpr base::FileRegion kWholeFileRegion{};

// The data file, found once per process, and the mapping of it.
struct UnicodeDataState {
  // The open data file until it is mapped; -1 until found.
  base::OsHandle file = -1;
  base::FileRegion region;
  base::FilePath path;
  std::unique_ptr<base::MappedFile> mapped;
  // Diagnostics kept for crash dumps.
  UnicodeDataLoadState load_state = UnicodeDataLoadState::kLoaded;
  int32_t library_error = 0;
  int32_t system_error = 0;
  int32_t file_error = 0;
  char16_t failed_path[kMaxPathChars] = {};
};

// Never destroyed: the Unicode library reads the mapped data until the process is gone, at-exit
// processing included.
UnicodeDataState& State() {
  static UnicodeDataState* const state = new UnicodeDataState;
  return *state;
}

// Copies the path into a fixed buffer of `capacity` units, cut short when longer, NUL-ended.
void CopyPathInto(const std::u16string& path, char16_t* out, size_t capacity) {
  const size_t count = std::min(path.size(), capacity - 1);
  std::copy_n(path.data(), count, out);
  out[count] = 0;
}

void FindUnicodeDataFile() {
  UnicodeDataState& state = State();
  if (base::OwnedOsHandle::IsHandle(state.file)) return;
  base::FilePath directory;
  KILN_CHECK(base::GetPathForKey(base::kPathModuleDirectory, &directory),
             "the program's directory cannot be found");
  char16_t directory_copy[kMaxPathChars];
  CopyPathInto(directory.value(), directory_copy, kMaxPathChars);
  base::KeepAlive(directory_copy);
  state.path = directory.AddAsciiComponent(kUnicodeDataFileName);
  char16_t path_copy[kMaxPathChars];
  CopyPathInto(state.path.value(), path_copy, kMaxPathChars);
  base::KeepAlive(path_copy);

  base::File file(state.path, base::FileFlagOpenExisting | base::FileFlagReadAccess);
  if (!file.HasHandle()) {
    state.system_error = errno;
    state.file_error = file.error();
    CopyPathInto(state.path.value(), state.failed_path, kMaxPathChars);
    return;
  }
  state.system_error = 0;
  state.file_error = 0;
  state.failed_path[0] = 0;
  state.file = static_cast<base::OsHandle>(file.TakeHandle());
  state.region = kWholeFileRegion;
}

// Maps the region of the file read-only; the file object is closed afterwards either way (on
// success the mapping keeps its own hold on the file).
bool MapUnicodeDataRegion(base::MappedFile* mapped, base::File file, base::FileRegion region) {
  return mapped->InitializeRegion(std::move(file), region, base::kMappedFileReadOnly);
}

bool InstallUnicodeData() {
  UnicodeDataState& state = State();
  if (state.mapped != nullptr) {
    state.load_state = UnicodeDataLoadState::kLoaded;
    return true;
  }
  if (!base::OwnedOsHandle::IsHandle(state.file)) {
    state.load_state = UnicodeDataLoadState::kNoDataFile;
    KILN_LOG(base::kLogError) << "The Unicode data file is missing: " << state.path.ToUtf8Text();
    return false;
  }
  auto mapped = std::make_unique<base::MappedFile>();
  // The file object owns the handle from here on.
  base::File file(static_cast<intptr_t>(std::exchange(state.file, -1)));
  if (!MapUnicodeDataRegion(mapped.get(), std::move(file), state.region)) {
    state.load_state = UnicodeDataLoadState::kMappingFailed;
    KILN_LOG(base::kLogError) << "The Unicode data file cannot be mapped: "
                              << state.path.ToUtf8Text();
    return false;
  }
  state.mapped = std::move(mapped);
  UErrorCode error = U_ZERO_ERROR;
  udata_setCommonData(state.mapped->data(), &error);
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
