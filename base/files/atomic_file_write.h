// Writing a file so that readers see either the old or the whole new contents, never a torn file.
//
//   if (!base::WriteFileAtomically(state_path, serialized)) LOG(WARNING) << "state not saved";
//
// The data (of any size) goes to a new temporary file beside the target, is flushed, and is then
// moved over the target in one rename. A process killed at any point leaves the target as it was
// or complete (a leftover temporary file may remain beside it). A replaced file keeps its
// permission bits; a new one is made with mode 0600. Each failure is counted in a histogram. Any
// thread may call; it blocks on the file system.

#ifndef BASE_FILES_ATOMIC_FILE_WRITE_H_
#define BASE_FILES_ATOMIC_FILE_WRITE_H_

#include <stdint.h>

#include "base/path/file_path.h"
#include "base/text/string_span.h"

namespace base {

// Write failures as counted in the histogram named kAtomicWriteFailureHistogramName.
enum class AtomicWriteFailure : int32_t {
  kCreatingTemporaryFile = 0,
  kOpeningTemporaryFile = 1,
  kShortWrite = 3,
  kMovingIntoPlace = 4,
  kFlushing = 5,
};
inline constexpr char kAtomicWriteFailureHistogramName[] = "Kiln.AtomicFileWriter.WriteFailure";

// True on success; on failure the target is unchanged and the temporary file is gone.
bool WriteFileAtomically(const FilePath& path, StringSpan data);

namespace internal {
// Runs between flushing the temporary file and moving it into place (tests stop a child there).
using AtomicWriteMoveHook = void (*)(const FilePath& temporary_path);
void SetAtomicWriteMoveHookForTesting(AtomicWriteMoveHook hook);
}  // namespace internal

}  // namespace base

#endif  // BASE_FILES_ATOMIC_FILE_WRITE_H_
