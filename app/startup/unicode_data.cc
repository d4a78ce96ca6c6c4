#include "app/startup/unicode_data.h"

#include <errno.h>
#include <string.h>
#include <unicode/udata.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <memory>
#include <span>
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
  // The library takes the data without its length and trusts every offset in it: a cut or
  // damaged file is refused here, before the library sees it.
  if (!IsCompleteUnicodeDataPackage(std::span<const uint8_t>(
          state.mapped->data(), static_cast<size_t>(state.mapped->length())))) {
    state.load_state = UnicodeDataLoadState::kRejectedByLibrary;
    state.library_error = U_INVALID_FORMAT_ERROR;
    return false;
  }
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

// The layout of a common data package: a data header, then a table of contents of (name offset,
// data offset) pairs, both counted from the start of the table, then the entries' names and the
// entries, laid out in the order of the table. Each entry is a data item with a header of its
// own and reaches to the next entry (the last to the end of the file).
constexpr size_t kDataHeaderMinimum = 4 + 20;  // header size, magic, the information block
constexpr uint8_t kDataMagic[2] = {0xDA, 0x27};
constexpr uint8_t kPackageFormat[4] = {'C', 'm', 'n', 'D'};
constexpr uint8_t kPackageFormatVersion = 1;
constexpr size_t kItemHeaderMinimum = 4;  // header size and magic
constexpr size_t kTocEntrySize = 8;

uint16_t ReadUint16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t ReadUint32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// The size of the data header at `at` when `available` bytes hold a whole one with the magic.
size_t DataHeaderSize(const uint8_t* at, size_t available) {
  if (available < kItemHeaderMinimum || at[2] != kDataMagic[0] || at[3] != kDataMagic[1]) return 0;
  const size_t size = ReadUint16(at);
  return size >= kItemHeaderMinimum && size <= available ? size : 0;
}

}  // namespace

bool IsCompleteUnicodeDataPackage(std::span<const uint8_t> data) {
  // The package's own header: little-endian, ASCII, 16-bit characters, the package format.
  const size_t header_size = DataHeaderSize(data.data(), data.size());
  if (header_size < kDataHeaderMinimum) return false;
  const uint8_t* info = data.data() + 4;
  const bool little_endian_package = ReadUint16(info) >= 20 && info[4] == 0 && info[5] == 0 &&
                                     info[6] == 2 && memcmp(info + 8, kPackageFormat, 4) == 0 &&
                                     info[12] == kPackageFormatVersion;
  if (!little_endian_package) return false;

  // The table of contents lies in the file.
  const size_t toc = header_size;
  if (data.size() - toc < 4) return false;
  const uint64_t count = ReadUint32(data.data() + toc);
  const size_t toc_room = data.size() - toc;
  if (count == 0 || (toc_room - 4) / kTocEntrySize < count) return false;
  const uint8_t* entries = data.data() + toc + 4;

  // Every name ends inside the file; every entry starts after the table and after the entry
  // before it, and ends before the next one begins (the last at the end of the file). Only the
  // table and the names are read: the entries stay untouched until the library opens them, so
  // that checking the file does not bring its pages in.
  const uint64_t table_end = 4 + count * kTocEntrySize;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t name = ReadUint32(entries + i * kTocEntrySize);
    const uint64_t start = ReadUint32(entries + i * kTocEntrySize + 4);
    if (name < table_end || name >= toc_room ||
        memchr(data.data() + toc + name, 0, toc_room - name) == nullptr) {
      return false;
    }
    const uint64_t end =
        i + 1 < count ? ReadUint32(entries + (i + 1) * kTocEntrySize + 4) : toc_room;
    if (start < table_end || end > toc_room || start >= end) return false;
  }
  // A file cut inside its last entry still has a table that fits it: the last entry must hold a
  // whole item header (one page at the file's end is read for it).
  const uint64_t last_start = ReadUint32(entries + (count - 1) * kTocEntrySize + 4);
  return DataHeaderSize(data.data() + toc + last_start, toc_room - last_start) != 0;
}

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
