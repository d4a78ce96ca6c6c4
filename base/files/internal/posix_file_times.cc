/*
 * Converts between WallTime, which counts microseconds from 1601, and the system's timespec, which
 * counts seconds and nanoseconds from 1970. Both status queries ask statx for the same fields and
 * share FillStatus, which runs only after the call succeeds, so a failure leaves the caller's
 * record alone.
 */
#include "base/files/internal/posix_file_times.h"

#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>

namespace base::internal {

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;

// Fills the record from a statx result; the creation time is the birth time where the file
// system keeps one, else the status-change time.
void FillStatus(const struct statx& result, FileStatus* status) {
  auto stamp = [](const struct statx_timestamp& time) {
    struct timespec spec;
    spec.tv_sec = static_cast<time_t>(time.tv_sec);
    spec.tv_nsec = static_cast<long>(time.tv_nsec);
    return WallTimeOfTimestamp(spec);
  };
  status->size = static_cast<int64_t>(result.stx_size);
  status->is_directory = S_ISDIR(result.stx_mode);
  // The path query follows links, so its record describes the target.
  status->is_symbolic_link = false;
  status->last_modified = stamp(result.stx_mtime);
  status->last_accessed = stamp(result.stx_atime);
  status->creation_time =
      (result.stx_mask & STATX_BTIME) != 0 ? stamp(result.stx_btime) : stamp(result.stx_ctime);
}

}  // namespace

struct timespec FileTimestampOf(WallTime time) {
  struct timespec stamp = {0, UTIME_OMIT};
  const int64_t value = time.ToMicrosecondsSince1601();
  if (value == 0 || value == INT64_MAX) return stamp;
  const int64_t unix_microseconds = value - WallTime::UnixEpoch().ToMicrosecondsSince1601();
  int64_t seconds = unix_microseconds / kMicrosecondsPerSecond;
  int64_t remainder = unix_microseconds % kMicrosecondsPerSecond;
  // Division truncates toward zero, but tv_nsec may not be negative. One microsecond before 1970
  // gives 0 seconds and remainder -1, which becomes -1 seconds and 999999 microseconds.
  if (remainder < 0) {
    remainder += kMicrosecondsPerSecond;
    --seconds;
  }
  stamp.tv_sec = static_cast<time_t>(seconds);
  stamp.tv_nsec = static_cast<long>(remainder * 1000);
  return stamp;
}

WallTime WallTimeOfTimestamp(const struct timespec& stamp) {
  // Anything below a microsecond is dropped: 1999 nanoseconds count as 1 microsecond.
  const int64_t microseconds = static_cast<int64_t>(stamp.tv_sec) * kMicrosecondsPerSecond +
                               static_cast<int64_t>(stamp.tv_nsec) / 1000;
  return WallTime::FromMicrosecondsSince1601(
      SaturatedAdd64(microseconds, WallTime::UnixEpoch().ToMicrosecondsSince1601()));
}

bool QueryDescriptorStatus(int descriptor, FileStatus* status) {
  struct statx result;
  // The empty path with AT_EMPTY_PATH makes statx report on the descriptor itself.
  if (statx(descriptor, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &result) != 0) {
    return false;
  }
  FillStatus(result, status);
  return true;
}

bool QueryPathStatusFollowingLinks(const char* path, FileStatus* status) {
  struct statx result;
  if (statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &result) != 0) return false;
  FillStatus(result, status);
  return true;
}

}  // namespace base::internal
