#include "base/process/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// Closes standard input and output, opens what is missing and exits with 0 when the two are on the
// null device, standard error is what it was, and the next descriptor lands above the streams.
[[noreturn]] void CloseTwoStreamsAndReopen() {
  struct stat error_before;
  if (fstat(2, &error_before) != 0) _exit(1);
  close(0);
  close(1);
  OpenMissingStandardStreams();
  struct stat in;
  struct stat out;
  struct stat error;
  if (fstat(0, &in) != 0 || fstat(1, &out) != 0 || fstat(2, &error) != 0) _exit(2);
  if (!S_ISCHR(in.st_mode) || !S_ISCHR(out.st_mode)) _exit(3);
  if (!SameFile(error, error_before)) _exit(4);
  if (open("/dev/null", O_RDONLY) <= 2) _exit(5);
  _exit(0);
}

TEST(StandardStreamsTest, MissingStreamsAreOpenedAndOthersLeftAlone) {
  EXPECT_EXIT(CloseTwoStreamsAndReopen(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace base
