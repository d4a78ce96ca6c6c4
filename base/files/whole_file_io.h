// Reading and writing whole files, file streams, and stamping a path's times.
//
//   std::string settings;
//   if (!base::ReadWholeFileUpTo(path, &settings, 1 << 20)) return false;   // at most 1 MiB
//   base::WriteWholeFile(path, data.data(), static_cast<int>(data.size()));  // size or -1
//
// Streams come from the C library; their descriptors are never inherited by child processes.
// Descriptors held while a function runs are reported to the handle tracker. Results report
// failure; errno is left as the failing call set it. Any thread may call.

#ifndef BASE_FILES_WHOLE_FILE_IO_H_
#define BASE_FILES_WHOLE_FILE_IO_H_

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "base/files/file.h"
#include "base/path/file_path.h"
#include "base/time/time_values.h"

namespace base {

// Opens the existing file or directory and sets its times (null or maximum: left as is).
bool StampPathTimes(const FilePath& path, WallTime last_accessed, WallTime last_modified);

// A stream on the file in a C library mode ("rb", "w+", "r,ccs=UTF-8"), its descriptor closed on
// exec; null on failure.
FILE* OpenFile(const FilePath& path, const char* mode);
// True for null; otherwise whether closing succeeded.
bool CloseFile(FILE* stream);
// A stream over the File's descriptor, which the File gives up; null on failure. The File is
// closed in every case.
FILE* FileToStream(File file, const char* mode);

// The whole file into `contents` (may be null). With a maximum: false when the file is longer,
// `contents` then holding exactly the first `maximum_size` bytes. A path with a parent reference
// fails.
bool ReadWholeFile(const FilePath& path, std::string* contents);
bool ReadWholeFileUpTo(const FilePath& path, std::string* contents, size_t maximum_size);

// The same for files that must be regular files, which never block: the file is opened without
// waiting (a named pipe without a writer, a terminal or another device would hold the thread in
// open or read for as long as its other end likes) and refused unless it is a regular file. For
// content that only a regular file may hold: manifests, scripts, archives.
bool ReadRegularFileUpTo(const FilePath& path, std::string* contents, size_t maximum_size);
bool ReadRegularFile(const FilePath& path, std::string* contents);
// The existing regular file opened for reading, never blocking in open; a file without a handle
// when it cannot be opened (its error() from the system), or with FileErrorDenied when it is no
// regular file (a directory, a named pipe, a device, a socket). A path with a parent reference
// fails as File's own opening does.
File OpenRegularFileForReading(const FilePath& path);

// Creates or truncates the file and writes the bytes in one write; gives `size`, or -1 when
// opening or writing failed or the write was short.
int WriteWholeFile(const FilePath& path, const char* data, int size);
// Appends the bytes to the existing file (nothing is created); true when all were written.
// Failures are logged at verbose level 1.
bool AppendBytesToPath(const FilePath& path, const char* data, int size);

namespace internal {
// The C library mode with the no-inheritance character placed before its first ',' (or at its end).
std::string NoInheritMode(const char* mode);
}  // namespace internal

}  // namespace base

#endif  // BASE_FILES_WHOLE_FILE_IO_H_
