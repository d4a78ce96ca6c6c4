/*
 * Checks the path queries, and beside them whole-file reads and writes, regular-file opening,
 * stdio streams and time stamps, against real files. The fixture supplies a scratch directory,
 * PathOf names an entry in it and MakeFile fills one. Outputs are often given a recognisable old
 * value first, so that a call which should leave them alone can be told from one which should
 * clear or fill them.
 */
#include "base/files/file_system_queries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/files/file_operations.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"

namespace {

using base::FilePath;

// gtest makes a new fixture for each test, so none finds the files of another. When the scratch
// directory cannot be made, the fatal failure in SetUp keeps the test body from running.
class FileSystemQueriesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.CreateUnique()); }
  FilePath PathOf(const char* name) const { return scratch_.path().AddAsciiComponent(name); }
  // Empty contents are valid: the write is then expected to return 0, and the file exists with no
  // bytes.
  void MakeFile(const FilePath& path, const std::string& contents) {
    ASSERT_EQ(base::WriteWholeFile(path, contents.data(), static_cast<int>(contents.size())),
              static_cast<int>(contents.size()));
  }
  base::TemporaryDirectory scratch_;
};

TEST_F(FileSystemQueriesTest, ExistenceKindSizeAndStatus) {
  const FilePath file = PathOf("file.txt");
  MakeFile(file, "0123456789");
  EXPECT_TRUE(base::IsExistingPath(file));
  EXPECT_FALSE(base::IsExistingDirectory(file));
  EXPECT_TRUE(base::IsExistingDirectory(scratch_.path()));
  EXPECT_FALSE(base::IsExistingPath(PathOf("missing")));
  EXPECT_TRUE(base::CanWriteAtPath(scratch_.path()));
  int64_t size = 0;
  EXPECT_TRUE(base::GetSizeOfPath(file, &size));
  EXPECT_EQ(size, 10);

  // A missing path leaves the record as it was.
  base::FileStatus status;
  status.size = 77;
  // Chosen to be wrong for a plain file: a query that worked the field out would turn it to false,
  // so finding true afterwards shows it was not touched.
  status.is_symbolic_link = true;
  EXPECT_FALSE(base::QueryPathStatus(PathOf("missing"), &status));
  EXPECT_EQ(status.size, 77);
  ASSERT_TRUE(base::QueryPathStatus(file, &status));
  EXPECT_EQ(status.size, 10);
  EXPECT_TRUE(status.is_symbolic_link);  // left as the caller had it
}

TEST_F(FileSystemQueriesTest, DirectorySumsAndEmptiness) {
  EXPECT_TRUE(base::DirectoryHasNoEntries(scratch_.path()));
  ASSERT_TRUE(base::MakeDirectory(PathOf("sub")));
  // A subdirectory alone is enough to make the directory count as not empty.
  EXPECT_FALSE(base::DirectoryHasNoEntries(scratch_.path()));
  MakeFile(PathOf("a"), "123");
  MakeFile(PathOf("sub").AddAsciiComponent("b"), "4567");
  // 3 bytes in "a" and 4 in "sub/b"; the directory's own size adds nothing.
  EXPECT_EQ(base::SumDirectoryBytes(scratch_.path()), 7);
  EXPECT_EQ(base::SumDirectoryBytes(PathOf("missing")), 0);
}

TEST_F(FileSystemQueriesTest, FreeSuffixSkipsTakenNumbers) {
  const FilePath name = PathOf("name.txt");
  EXPECT_EQ(base::FindFreePathSuffix(name, u""), 0);
  MakeFile(name, "");
  MakeFile(PathOf("name (1).txt"), "");
  MakeFile(PathOf("name (2).txt"), "");
  // The plain name, 1 and 2 are taken, so 3 is the first free number.
  EXPECT_EQ(base::FindFreePathSuffix(name, u""), 3);
  // The suffixed form must be free too.
  MakeFile(PathOf("name (3).txt.part"), "");
  // "name (3).txt" is itself free, but with the suffix it is taken, so the search goes on to 4.
  EXPECT_EQ(base::FindFreePathSuffix(name, u".part"), 4);
}

TEST_F(FileSystemQueriesTest, WellKnownDirectories) {
  FilePath temp;
  ASSERT_TRUE(base::GetTempDirectoryPath(&temp));
  EXPECT_FALSE(temp.HasTrailingSeparator());
  EXPECT_TRUE(base::IsExistingDirectory(temp));
  EXPECT_FALSE(base::GetHomeDirectoryPath().empty());
  FilePath working;
  ASSERT_TRUE(base::ReadWorkingDirectory(&working));
  EXPECT_TRUE(base::IsExistingDirectory(working));

  // Both sides are expanded, as the scratch path may itself run through a link; the "." component
  // disappears in the canonical form.
  EXPECT_EQ(base::ExpandFilePath(scratch_.path().AddComponent(u".")),
            base::ExpandFilePath(scratch_.path()));
  EXPECT_TRUE(base::ExpandFilePath(PathOf("missing")).empty());

  int32_t limit = base::GetComponentLengthLimit(scratch_.path());
  EXPECT_GT(limit, 0);
  // An upper bound and not an exact value, because the volume's own name limit may be the smaller
  // one.
  EXPECT_LE(limit, 258 - static_cast<int32_t>(scratch_.path().Text().size()));
}

TEST_F(FileSystemQueriesTest, TempDirectoryFollowsTheEnvironment) {
  const char* saved = getenv("TMPDIR");
  // The value is copied before setenv, which may invalidate the pointer from getenv; afterwards
  // `saved` serves only to tell set from unset.
  std::string previous = saved != nullptr ? saved : "";
  // Three separators at the end check that all of them are trimmed, not just one.
  setenv("TMPDIR", (scratch_.path().ToUtf8Text() + "///").c_str(), 1);
  FilePath temp;
  EXPECT_TRUE(base::GetTempDirectoryPath(&temp));
  EXPECT_EQ(temp, scratch_.path());
  // An unset variable has to be removed again, since setting it to an empty text would leave it
  // defined.
  if (saved != nullptr) {
    setenv("TMPDIR", previous.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

TEST_F(FileSystemQueriesTest, WholeFileReadsStopAtTheirCap) {
  const FilePath file = PathOf("twenty.bin");
  const std::string twenty = "abcdefghijklmnopqrst";
  MakeFile(file, twenty);
  std::string contents = "old";
  // Going over the cap gives false, yet the first 10 bytes are kept and the old contents are gone.
  EXPECT_FALSE(base::ReadWholeFileUpTo(file, &contents, 10));
  EXPECT_EQ(contents, twenty.substr(0, 10));
  // The cap is inclusive: 20 bytes under a cap of 20 are a complete read.
  EXPECT_TRUE(base::ReadWholeFileUpTo(file, &contents, 20));
  EXPECT_EQ(contents, twenty);
  // With no output string the call still tells whether the file can be read.
  EXPECT_TRUE(base::ReadWholeFile(file, nullptr));
  EXPECT_FALSE(base::ReadWholeFile(PathOf("missing"), &contents));
  EXPECT_TRUE(contents.empty());
  EXPECT_FALSE(base::ReadWholeFile(
      scratch_.path().AddComponent(u"..").AddComponent(scratch_.path().LastComponent()),
      &contents));

  // Larger than one read block.
  std::string big(200000, 'q');
  MakeFile(file, big);
  EXPECT_TRUE(base::ReadWholeFile(file, &contents));
  EXPECT_EQ(contents.size(), big.size());
}

// What must be a regular file is refused at once when it is not one: a named pipe without a
// writer would otherwise hold the reader in open for ever, a device hand out bytes without end.
TEST_F(FileSystemQueriesTest, RegularFileReadsRefuseEverythingElseWithoutBlocking) {
  const FilePath file = PathOf("plain.txt");
  MakeFile(file, "plain bytes");
  const FilePath pipe = PathOf("pipe");
  ASSERT_EQ(mkfifo(pipe.ToUtf8Text().c_str(), 0600), 0);
  const FilePath link = PathOf("link-to-pipe");
  ASSERT_EQ(symlink(pipe.ToUtf8Text().c_str(), link.ToUtf8Text().c_str()), 0);
  // Each row gives a path, whether it may be read, and the error expected from opening it. The
  // link row shows that the kind is judged on what the link leads to.
  const struct {
    FilePath path;
    bool read;
    base::FileError error;
  } kCases[] = {
      {file, true, base::FileErrorNone},
      {pipe, false, base::FileErrorDenied},
      {link, false, base::FileErrorDenied},
      {scratch_.path(), false, base::FileErrorDenied},
      {FilePath(u"/dev/zero"), false, base::FileErrorDenied},
      {PathOf("missing"), false, base::FileErrorMissing},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path.ToUtf8Text());
    std::string contents = "old";
    EXPECT_EQ(base::ReadRegularFileUpTo(c.path, &contents, 100), c.read);
    // A refused read must also empty the string, so that "old" is not mistaken for file contents.
    EXPECT_EQ(contents, c.read ? "plain bytes" : "");
    base::File opened = base::OpenRegularFileForReading(c.path);
    EXPECT_EQ(opened.HasHandle(), c.read);
    if (!c.read) {
      EXPECT_EQ(opened.error(), c.error);
    }
  }
  // The descriptor of a regular file reads as any other: blocking, closed on exec.
  base::File opened = base::OpenRegularFileForReading(file);
  ASSERT_TRUE(opened.HasHandle());
  const int descriptor = static_cast<int>(opened.SystemHandle());
  // Opening a pipe without waiting takes O_NONBLOCK; the flag must not remain on the descriptor
  // handed to the caller. F_GETFL reads such status flags, F_GETFD the close-on-exec flag.
  EXPECT_EQ(fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0);
  // The cap holds as for any whole-file read.
  std::string contents;
  EXPECT_FALSE(base::ReadRegularFileUpTo(file, &contents, 5));
  EXPECT_EQ(contents, "plain");
  EXPECT_TRUE(base::ReadRegularFile(file, &contents));
}

TEST_F(FileSystemQueriesTest, AppendingNeedsAnExistingFile) {
  const FilePath file = PathOf("append.txt");
  // Appending does not create the file, and the failed call must leave nothing behind.
  EXPECT_FALSE(base::AppendBytesToPath(file, "x", 1));
  EXPECT_FALSE(base::IsExistingPath(file));
  MakeFile(file, "ab");
  EXPECT_TRUE(base::AppendBytesToPath(file, "cd", 2));
  std::string contents;
  ASSERT_TRUE(base::ReadWholeFile(file, &contents));
  EXPECT_EQ(contents, "abcd");
  // Writing replaces the whole contents: the result is "z", not "zbcd".
  EXPECT_EQ(base::WriteWholeFile(file, "z", 1), 1);
  ASSERT_TRUE(base::ReadWholeFile(file, &contents));
  EXPECT_EQ(contents, "z");
}

TEST_F(FileSystemQueriesTest, StreamsAreNotInherited) {
  EXPECT_EQ(base::internal::NoInheritMode("rb"), "rbe");
  // The "e" that asks for close-on-exec goes before the comma, because the text after it names the
  // character set.
  EXPECT_EQ(base::internal::NoInheritMode("r,ccs=UTF-8"), "re,ccs=UTF-8");
  const FilePath file = PathOf("stream.txt");
  FILE* stream = base::OpenFile(file, "w");
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(fcntl(fileno(stream), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(fputs("line", stream), 1);
  EXPECT_TRUE(base::CloseFile(stream));
  // Closing a null stream counts as a success.
  EXPECT_TRUE(base::CloseFile(nullptr));

  // The File is a temporary that is gone after this statement, while the stream is read further
  // down; the descriptor must therefore have passed to the stream.
  FILE* from_file = base::FileToStream(
      base::File(file, base::FileFlagOpenExisting | base::FileFlagReadAccess), "r");
  ASSERT_NE(from_file, nullptr);
  char buffer[8] = {};
  EXPECT_NE(fgets(buffer, sizeof(buffer), from_file), nullptr);
  EXPECT_STREQ(buffer, "line");
  EXPECT_TRUE(base::CloseFile(from_file));
  // A File without a handle gives no stream.
  EXPECT_EQ(base::FileToStream(base::File(), "r"), nullptr);
}

TEST_F(FileSystemQueriesTest, StampingAPathsTimes) {
  const FilePath file = PathOf("stamped");
  MakeFile(file, "x");
  // A whole number of seconds, one day after the epoch, so the later comparison does not depend on
  // how finely the file system stores times.
  const base::WallTime when = base::WallTime::UnixEpoch() + base::Duration::FromSeconds(86400);
  ASSERT_TRUE(base::StampPathTimes(file, when, when));
  ASSERT_TRUE(base::StampPathTimes(scratch_.path(), when, when));  // a directory too
  base::FileStatus status;
  ASSERT_TRUE(base::QueryPathStatus(file, &status));
  EXPECT_EQ(status.last_modified, when);
  EXPECT_FALSE(base::StampPathTimes(PathOf("missing"), when, when));
}

}  // namespace
