#include "app/host/archive_entry_temp_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "base/check/test/child_process_tests.h"
#include "base/check/test/child_test_run.h"
#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/text/utf_conversion.h"

namespace app {
namespace {

using base::FilePath;

constexpr char kSweepChildMarker[] = "KILN_ARCHIVE_COPY_SWEEP_CHILD";

mode_t ModeOf(const FilePath& path) {
  struct stat status;
  EXPECT_EQ(stat(path.ToUtf8Text().c_str(), &status), 0) << path.ToUtf8Text();
  return status.st_mode & 07777;
}

class ArchiveEntryTempFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.CreateUnique());
    source_path_ = scratch_.path().AddAsciiComponent("source");
    const std::string bytes = "0123456789";
    ASSERT_EQ(base::WriteWholeFile(source_path_, bytes.data(), 10), 10);
    source_ = base::File(source_path_, base::FileFlagOpenExisting | base::FileFlagReadAccess);
    ASSERT_TRUE(source_.HasHandle());
  }

  base::TemporaryDirectory scratch_;
  FilePath source_path_;
  base::File source_;
};

TEST_F(ArchiveEntryTempFileTest, SanitizeExtension) {
  struct Case {
    const char16_t* given;
    const char16_t* used;
  } const kCases[] = {
      {u"", u""},
      {u".png", u".png"},
      {u"png", u""},  // not an extension
      {u".tar.gz", u".tar.gz"},
      {u".Web_M-4", u".Web_M-4"},
      {u".ab$cd", u".ab"},
      {u".a/../../x", u".a"},  // the dots before the separator are trailing: dropped
      {u".a\\..\\x", u".a"},
      {u".", u""},
      {u"..", u""},
      {u".\u00e9t\u00e9", u""},
      {u".abcdefghijklmnopqrstuvwxyz", u".abcdefghijklmno"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(test.given));
    EXPECT_EQ(ArchiveEntryTempFile::SanitizeExtension(test.given), test.used);
  }
}

TEST_F(ArchiveEntryTempFileTest, CopiesBytesIntoAPrivateFile) {
  FilePath copied;
  {
    ArchiveEntryTempFile copy;
    EXPECT_TRUE(copy.Path().empty());
    ASSERT_TRUE(copy.WriteEntry(source_, u".bin", 3, 4));
    copied = FilePath(copy.Path());
    std::string contents;
    ASSERT_TRUE(base::ReadWholeFile(copied, &contents));
    EXPECT_EQ(contents, "3456");
    EXPECT_EQ(copied.ExtensionText(), u".bin");
    EXPECT_EQ(ModeOf(copied), 0600u);
    EXPECT_EQ(ModeOf(copied.Parent()), 0700u);
    // Prepared once: a second Prepare keeps the file, whatever extension it is given.
    EXPECT_TRUE(copy.Prepare(u".other"));
    EXPECT_EQ(FilePath(copy.Path()), copied);
  }
  EXPECT_FALSE(base::IsExistingPath(copied));  // deleted with the object
}

TEST_F(ArchiveEntryTempFileTest, NamesAndFailures) {
  // Without an extension the file keeps its temporary name.
  ArchiveEntryTempFile plain;
  ASSERT_TRUE(plain.Prepare(u""));
  EXPECT_TRUE(base::IsExistingPath(FilePath(plain.Path())));
  EXPECT_EQ(FilePath(plain.Path()).ExtensionText(), u".tmp");
  ArchiveEntryTempFile undotted;
  ASSERT_TRUE(undotted.Prepare(u"ico"));  // no dot: no extension
  EXPECT_EQ(FilePath(undotted.Path()).ExtensionText(), u".tmp");
  // With one, the file is renamed: the temporary name is gone.
  ArchiveEntryTempFile renamed;
  ASSERT_TRUE(renamed.Prepare(u".ico"));
  const FilePath with_extension(renamed.Path());
  EXPECT_EQ(with_extension.ExtensionText(), u".ico");
  EXPECT_TRUE(base::IsExistingPath(with_extension));
  EXPECT_FALSE(base::IsExistingPath(with_extension.WithoutExtension()));

  // A negative size is refused before anything is made.
  ArchiveEntryTempFile negative;
  EXPECT_FALSE(negative.WriteEntry(source_, u".x", 0, -1));
  EXPECT_TRUE(negative.Path().empty());
  // An archive without a handle.
  base::File closed;
  ArchiveEntryTempFile no_source;
  EXPECT_FALSE(no_source.WriteEntry(closed, u".x", 0, 1));
  EXPECT_TRUE(no_source.Path().empty());

  // A short read fails the copy; the half-made file is still the object's, and goes with it.
  FilePath partial;
  {
    ArchiveEntryTempFile short_read;
    EXPECT_FALSE(short_read.WriteEntry(source_, u".x", 8, 4));
    partial = FilePath(short_read.Path());
    EXPECT_TRUE(base::IsExistingPath(partial));
    ArchiveEntryTempFile beyond;
    EXPECT_FALSE(beyond.WriteEntry(source_, u"", ~uint64_t{0}, 1));
  }
  EXPECT_FALSE(base::IsExistingPath(partial));

  // Copies of nothing are files of nothing.
  ArchiveEntryTempFile empty;
  ASSERT_TRUE(empty.WriteEntry(source_, u"", 10, 0));
  std::string contents = "x";
  ASSERT_TRUE(base::ReadWholeFile(FilePath(empty.Path()), &contents));
  EXPECT_EQ(contents, "");
}

}  // namespace

// Where the child below keeps the copy it never destroys (visible outside this file, so that the
// store is kept).
ArchiveEntryTempFile* g_copy_left_behind = nullptr;

namespace {

// Run in a child process by the test below: makes copies and leaves one undestroyed.
KILN_CHILD_PROCESS_TEST(ArchiveEntryTempFileChild, LeavesACopyBehind) {
  if (getenv(kSweepChildMarker) == nullptr) GTEST_SKIP() << "runs as a child only";
  auto kept = std::make_unique<ArchiveEntryTempFile>();
  ASSERT_TRUE(kept->Prepare(u".left"));
  ArchiveEntryTempFile destroyed;
  ASSERT_TRUE(destroyed.Prepare(u""));
  // Never destroyed, but kept reachable so that leak checkers do not end the child: the exit
  // sweep must remove its file.
  g_copy_left_behind = kept.release();
}

TEST(ArchiveEntryTempFileExit, LeftoversAreRemovedAtExit) {
  base::TemporaryDirectory temp;
  ASSERT_TRUE(temp.CreateUnique());
  EXPECT_EQ(base::test::RunTestInChild(
                "ArchiveEntryTempFileChild.LeavesACopyBehind", {},
                {std::string(kSweepChildMarker) + "=1", "TMPDIR=" + temp.path().ToUtf8Text()}),
            0);
  // The child's copy directory was made in its temporary directory and is gone with everything
  // in it.
  EXPECT_TRUE(base::DirectoryHasNoEntries(temp.path()));
}

}  // namespace
}  // namespace app
