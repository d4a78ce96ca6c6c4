// ArchiveEntryTempFile: a real file on disk holding a copy of one packed archive entry, for code
// that needs a file path rather than bytes (an icon loader, a native library, another program).
//
//   auto copy = std::make_unique<app::ArchiveEntryTempFile>();
//   if (!copy->WriteEntry(archive_file, u".png", info.offset, static_cast<int32_t>(info.size))) {
//     return false;                 // nothing usable; the object still cleans up what it made
//   }
//   LoadIcon(copy->Path());         // valid while `copy` lives
//
// Every copy lives in one private directory per process (mode 0700, made on first use in the
// system's temporary directory); the files are mode 0600. A copy's file is deleted when the
// object is destroyed, and whatever is left in the directory when the process exits (copies that
// were never destroyed) is removed with the directory. A copy that failed half-way keeps its
// partly made file until it is destroyed, like a complete one.
//
// The extension given is reduced to a short run of safe characters before it is used, so an
// entry name from an archive never decides more of the file name than a plain extension. The
// file with the extension is made by a rename that never replaces an existing file.
//
// One object is used by one thread at a time; different objects may be used on any threads. The
// owner (normally the extracted-file cache of an ArchiveReader) owns the object.

#ifndef APP_HOST_ARCHIVE_ENTRY_TEMP_FILE_H_
#define APP_HOST_ARCHIVE_ENTRY_TEMP_FILE_H_

#include <stdint.h>

#include <string>

#include "base/files/file.h"
#include "base/path/file_path.h"
#include "base/text/string_span.h"

namespace app {

class ArchiveEntryTempFile {
 public:
  // The longest extension kept, its dot included.
  static constexpr size_t kMaxExtensionUnits = 16;

  // No file yet: Path() is empty.
  ArchiveEntryTempFile() = default;
  ArchiveEntryTempFile(const ArchiveEntryTempFile&) = delete;
  ArchiveEntryTempFile& operator=(const ArchiveEntryTempFile&) = delete;
  // Deletes the file, if one was made.
  virtual ~ArchiveEntryTempFile();

  // Makes the empty file once: true at once when it exists already. With a (sanitised) extension
  // that is not empty, the new file is renamed to carry it. False when the file cannot be made or
  // renamed; a file made before the failure stays owned by the object.
  bool Prepare(base::WideStringSpan extension);

  // Prepares the file, then copies `size` bytes at `offset` of `archive` into it: true only when
  // exactly `size` bytes were read and written. False for a negative size, an archive without an
  // open handle, a failed Prepare, a short read or a failed open or write of the copy.
  bool WriteEntry(base::File& archive, base::WideStringSpan extension, uint64_t offset,
                  int32_t size);

  // A copy of the file's path; empty until a file was made.
  std::u16string Path() const { return path_.Text(); }

  // The extension as it is used: the text from its leading '.' as long as it stays ASCII letters,
  // digits, '.', '_' or '-', at most kMaxExtensionUnits units, trailing dots dropped; empty when
  // the text does not begin with a '.' or nothing but the dot is left.
  static std::u16string SanitizeExtension(base::WideStringSpan extension);

 private:
  base::FilePath path_;
};

}  // namespace app

#endif  // APP_HOST_ARCHIVE_ENTRY_TEMP_FILE_H_
