/*
 * Checks the errno mapping, the counting of unmapped values and the code texts. The first test
 * goes through a table of errno values; the second compares histogram counts before and after a
 * call, as the histogram is shared by the whole process; the third walks the full code range.
 */
#include "base/files/file_error.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/files/internal/file_error_histogram.h"
#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"

namespace {

using base::FileError;

// Runs before each test because the code under test keeps the histogram it gets on its first
// unmapped error, and whichever test runs first may cause that.
class FileErrorTest : public testing::Test {
 protected:
  // The unmapped-error histogram is registered when it is first used after the registry exists.
  void SetUp() override { base::HistogramRegistry::Instance(); }
};

TEST_F(FileErrorTest, SystemErrorsMapThroughTheTable) {
  struct Case {
    int system_error;
    FileError expected;
  };
  // Covers every errno value the mapping names, plus EBADF and EINVAL, which it does not name and
  // which must fall back to FileErrorGeneric.
  const Case kCases[] = {
      {0, base::FileErrorNone},
      {EBUSY, base::FileErrorSharingViolation},
      {EEXIST, base::FileErrorAlreadyExists},
      {ENOENT, base::FileErrorMissing},
      {ENOTDIR, base::FileErrorMissing},
      {EACCES, base::FileErrorDenied},
      {EPERM, base::FileErrorDenied},
      {EISDIR, base::FileErrorDenied},
      {EMFILE, base::FileErrorTooManyHandles},
      {ENFILE, base::FileErrorTooManyHandles},
      {ENOMEM, base::FileErrorOutOfMemory},
      {ENOSPC, base::FileErrorDiskFull},
      {EDQUOT, base::FileErrorDiskFull},
      {ETXTBSY, base::FileErrorMappedSection},
      {EIO, base::FileErrorDevice},
      {ENXIO, base::FileErrorDevice},
      {ENODEV, base::FileErrorDevice},
      {ENOMEDIUM, base::FileErrorDevice},
      {EUCLEAN, base::FileErrorDevice},
      {EBADF, base::FileErrorGeneric},
      {EINVAL, base::FileErrorGeneric},
  };
  for (const Case& c : kCases) {
    // Adds the errno number to a failure message, as the loop would otherwise not show which row
    // failed.
    SCOPED_TRACE(c.system_error);
    EXPECT_EQ(base::FileErrorFromSystem(c.system_error), c.expected);
  }
}

TEST_F(FileErrorTest, UnmappedErrorsAreCountedInTheSparseHistogram) {
  base::FileErrorFromSystem(EBADF);  // creates the histogram
  base::HistogramRoot* histogram =
      base::HistogramRegistry::FindHistogram(base::internal::kUnmappedFileErrorHistogramName);
  ASSERT_NE(histogram, nullptr);
  // The count is not assumed to be 1: the table test also maps EBADF and may have run in the same
  // process.
  const int32_t before = histogram->CopySamples()->GetCount(EBADF);
  base::FileErrorFromSystem(EBADF);
  base::FileErrorFromSystem(ENOENT);  // mapped: not counted
  EXPECT_EQ(histogram->CopySamples()->GetCount(EBADF), before + 1);
  // Zero outright, with no earlier count to subtract, since a mapped value never reaches the
  // histogram.
  EXPECT_EQ(histogram->CopySamples()->GetCount(ENOENT), 0);
}

TEST_F(FileErrorTest, EveryCodeHasItsOwnText) {
  std::set<std::string> texts;
  // Codes 0 down to -16 are 17 values, so a set of 17 texts proves that no two codes share one.
  for (int32_t code = 0; code >= -16; --code) {
    ASSERT_NE(base::FileErrorToString(code), nullptr);
    texts.insert(base::FileErrorToString(code));
  }
  EXPECT_EQ(texts.size(), 17u);
  // -17 lies just below the range and 5 above it; both must give the fallback text, which no real
  // code uses.
  std::string fallback = base::FileErrorToString(-17);
  EXPECT_EQ(texts.count(fallback), 0u);
  EXPECT_EQ(fallback, base::FileErrorToString(5));
}

}  // namespace
