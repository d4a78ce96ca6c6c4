// Counting the system errors that the FileError table does not map.

#ifndef BASE_FILES_INTERNAL_FILE_ERROR_HISTOGRAM_H_
#define BASE_FILES_INTERNAL_FILE_ERROR_HISTOGRAM_H_

namespace base::internal {

// The sparse histogram of errno values that FileErrorFromSystem does not map.
inline constexpr char kUnmappedFileErrorHistogramName[] = "Kiln.File.UnmappedSystemError";

// Adds one sample, the errno value, to the sparse histogram of unmapped file errors.
void RecordUnmappedFileError(int system_error);

}  // namespace base::internal

#endif  // BASE_FILES_INTERNAL_FILE_ERROR_HISTOGRAM_H_
