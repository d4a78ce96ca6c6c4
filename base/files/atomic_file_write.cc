#include "base/files/atomic_file_write.h"

#include <atomic>

#include "base/files/file.h"
#include "base/files/file_operations.h"
#include "base/metrics/histogram.h"

namespace base {

namespace {

std::atomic<internal::AtomicWriteMoveHook> g_move_hook{nullptr};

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
  // 3-4. The whole data at offset 0, flushed, closed.
  const int size = static_cast<int>(data.size());
  const int written = file.WriteAtOffset(0, data.data(), size);
  const bool flushed = file.FlushToDisk();
  file.Close();
  if (written != size) {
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
