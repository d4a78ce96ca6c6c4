/*
 * Turns errno values into the library's own failure codes, and those codes into fixed English
 * texts. Both are plain switches; the one side effect is in the default case of the errno switch,
 * which counts the unknown value in a histogram before it falls back to FileErrorGeneric.
 */
#include "base/files/file_error.h"

#include <errno.h>

#include "base/files/internal/file_error_histogram.h"
#include "base/metrics/sparse_histogram.h"

namespace base {

namespace internal {

void RecordUnmappedFileError(int system_error) {
  constexpr int32_t kHistogramFlags = 1;
  // Looked up once, on the first unmapped error; the language makes this initialization safe when
  // threads race, and later calls go straight to Add.
  static HistogramRoot* const histogram =
      SparseHistogram::FactoryGet(kUnmappedFileErrorHistogramName, kHistogramFlags);
  histogram->Add(system_error);
}

}  // namespace internal

FileError FileErrorFromSystem(int system_error) {
  switch (system_error) {
    case 0:
      return FileErrorNone;
    case EBUSY:
      return FileErrorSharingViolation;
    case EEXIST:
      return FileErrorAlreadyExists;
    // ENOTDIR means that a part of the path before the last is not a directory, so the path cannot
    // exist. FileErrorNotADirectory is therefore never given here.
    case ENOENT:
    case ENOTDIR:
      return FileErrorMissing;
    case EACCES:
    case EPERM:
    case EISDIR:
      return FileErrorDenied;
    case EMFILE:
    case ENFILE:
      return FileErrorTooManyHandles;
    case ENOMEM:
      return FileErrorOutOfMemory;
    case ENOSPC:
    case EDQUOT:
      return FileErrorDiskFull;
    case ETXTBSY:
      return FileErrorMappedSection;
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case EUCLEAN:
      return FileErrorDevice;
    default:
      // EBADF, for example, adds one sample with its own number, so the histogram shows which
      // values lack a case above.
      internal::RecordUnmappedFileError(system_error);
      return FileErrorGeneric;
  }
}

// Takes a plain integer, so that the reserved codes without an enumerator, and any other number,
// can be passed. The texts are string literals: they stay valid for the whole run and must not be
// freed.
const char* FileErrorToString(int32_t code) {
  switch (code) {
    case FileErrorNone:
      return "no error";
    case FileErrorGeneric:
      return "file operation failed";
    case FileErrorSharingViolation:
      return "file is in use";
    case FileErrorAlreadyExists:
      return "file already exists";
    case FileErrorMissing:
      return "file or directory not found";
    case FileErrorDenied:
      return "access denied";
    case FileErrorTooManyHandles:
      return "too many open files";
    case FileErrorOutOfMemory:
      return "out of memory";
    case FileErrorDiskFull:
      return "disk full";
    case FileErrorNotADirectory:
      return "not a directory";
    case FileErrorMappedSection:
      return "file is mapped";
    case -11:
      return "invalid operation";
    case -12:
      return "operation aborted";
    case -13:
      return "no space in buffer";
    case -14:
      return "invalid URL";
    case -15:
      return "file is not empty";
    case FileErrorDevice:
      return "device error";
    default:
      return "unknown file error";
  }
}

}  // namespace base
