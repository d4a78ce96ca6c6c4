#include "base/files/atomic_file_write.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>

#include "base/files/file.h"
#include "base/files/file_operations.h"
#include "base/metrics/histogram.h"

namespace base {

namespace {

std::atomic<internal::AtomicWriteMoveHook> g_move_hook{nullptr};

// The most one write call is given; larger data goes in several.
constexpr uint64_t kLargestWrite = uint64_t{1} << 30;

// Writes all of `data` at offset 0, in pieces that a single write takes; gives the bytes written.
uint64_t WriteAllAtStart(File* file, StringSpan data) {
  uint64_t written = 0;
  while (written < data.size()) {
    const int piece = static_cast<int>(std::min(data.size() - written, kLargestWrite));
    const int got =
        file->WriteAtOffset(static_cast<int64_t>(written), data.data() + written, piece);
    if (got <= 0) break;
    written += static_cast<uint64_t>(got);
  }
  return written;
}

// A replaced file keeps its permission bits: the temporary file is made 0600, which would narrow
// them. A new target keeps 0600.
void TakeModeOfTarget(const File& temporary, const FilePath& target) {
  struct stat status;
  if (stat(target.ToUtf8Text().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  fchmod(static_cast<int>(temporary.SystemHandle()), status.st_mode & 07777);
}

void RecordFailure(AtomicWriteFailure failure) {
  constexpr int32_t kHistogramFlags = 1;
  static LinearBucketHistogram* const histogram = LinearBucketHistogram::GetOrCreate(
      kAtomicWriteFailureHistogramName, 1, 6, 7, kHistogramFlags);
  histogram->Add(static_cast<int32_t>(failure));
}

}  // namespace

namespace internal {
void SetAtomicWriteMoveHookForTesting(AtomicWriteMoveHook hook) { g_move_hook.store(hook); }
}  // namespace internal

bool WriteFileAtomically(const FilePath& path, StringSpan data) {
  // 1. A new temporary file beside the target, so that the final move stays on one file system.
  FilePath temporary;
  if (!MakeTempFileIn(path.Parent(), &temporary)) {
    RecordFailure(AtomicWriteFailure::kCreatingTemporaryFile);
    return false;
  }
  // 2. Opened for writing as an existing file.
  File file(temporary, FileFlagOpenExisting | FileFlagWriteAccess);
  if (!file.HasHandle()) {
    RecordFailure(AtomicWriteFailure::kOpeningTemporaryFile);
    DeletePath(temporary, false);
    return false;
  }
  // 3-4. The whole data at offset 0, flushed, closed, with the mode of the file it replaces.
  const uint64_t written = WriteAllAtStart(&file, data);
  TakeModeOfTarget(file, path);
  const bool flushed = file.FlushToDisk();
  file.Close();
  if (written != data.size()) {
    RecordFailure(AtomicWriteFailure::kShortWrite);
    DeletePath(temporary, false);
    return false;
  }
  if (!flushed) {
    RecordFailure(AtomicWriteFailure::kFlushing);
    DeletePath(temporary, false);
    return false;
  }
  if (internal::AtomicWriteMoveHook hook = g_move_hook.load()) hook(temporary);
  // 5. A move that only succeeds when there is no target, else the replacement of the target.
  if (!SwapInFile(temporary, path, nullptr)) {
    RecordFailure(AtomicWriteFailure::kMovingIntoPlace);
    DeletePath(temporary, false);
    return false;
  }
  return true;
}

}  // namespace base
