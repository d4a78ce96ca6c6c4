// The failure codes of file operations and their mapping from the system's error numbers.
//
//   base::FileError error = base::FileErrorFromSystem(errno);   // ENOENT gives FileErrorMissing
//   LOG(ERROR) << base::FileErrorToString(error);
//
// Codes are the negative values 0 to -16; 0 is success. FileErrorFromSystem maps errno values
// through one table; an errno value it does not know gives FileErrorGeneric and is counted as a
// sample of the sparse histogram of unmapped errors. Pure functions apart from that count; any
// thread may call them.

#ifndef BASE_FILES_FILE_ERROR_H_
#define BASE_FILES_FILE_ERROR_H_

#include <stdint.h>

namespace base {

enum FileError : int32_t {
  FileErrorNone = 0,
  FileErrorGeneric = -1,
  FileErrorSharingViolation = -2,
  FileErrorAlreadyExists = -3,
  FileErrorMissing = -4,
  FileErrorDenied = -5,
  FileErrorTooManyHandles = -6,
  FileErrorOutOfMemory = -7,
  FileErrorDiskFull = -8,
  // Given only by CreateDirectoryTree, when a non-directory stands where a directory is needed.
  FileErrorNotADirectory = -9,
  FileErrorMappedSection = -10,
  // -11 to -15 are reserved: no operation gives them, but each has its own text.
  FileErrorDevice = -16,
};

// The errno value `system_error` as a FileError (0 gives FileErrorNone).
FileError FileErrorFromSystem(int system_error);

// A fixed text for each code 0 to -16, and one fallback text for any other value.
const char* FileErrorToString(int32_t code);

}  // namespace base

#endif  // BASE_FILES_FILE_ERROR_H_
