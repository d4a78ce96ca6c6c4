/*
 * Checks the file helpers against the real file system: a bounded read, an atomic replacement and
 * the making of a directory tree. The fixture gives each test an empty directory under /tmp and
 * deletes it afterwards, so a test can compare the whole listing. Each test runs a table of cases
 * in order through one helper; the cases share the directory, and some rely on what earlier ones
 * left there.
 */
#include "win/internal/posix_files.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win/test/directory_entries.h"

namespace win::internal {
namespace {

// Every test works in a fresh directory of its own.
class PosixFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/kiln-posix-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + directory_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  std::string PathOf(const std::string& name) const { return directory_ + "/" + name; }
  std::string Put(const std::string& name, const std::string& contents, mode_t mode = 0644) {
    const std::string path = PathOf(name);
    // The temporary stream closes, and so flushes, at the end of this statement. The mode is set
    // afterwards because chmod ignores the umask and a file meant to be 0444 must be written
    // first.
    std::ofstream(path, std::ios::binary) << contents;
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  }
  // A file that cannot be opened reads as empty, so an empty result alone does not prove that the
  // file exists.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool IsDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  }

  std::string directory_;
};

TEST_F(PosixFilesTest, ReadWholeFileUpToStopsAtTheLimit) {
  // More than one read block, so that the limit is also met inside a later block.
  std::string large(200000, 'x');
  // The letters vary along the file (a, j, s, b at 0, 997, 1994, 2991), which helps the comparison
  // notice blocks joined in the wrong order.
  for (std::size_t at = 0; at < large.size(); at += 997)
    large[at] = static_cast<char>('a' + at % 26);
  Put("large", large);
  Put("small", "abcdef");
  Put("empty", "");
  mkdir(PathOf("sub").c_str(), 0700);
  struct Case {
    std::string path;
    std::size_t maximum;
    bool ok;
    // Going over the limit still leaves the first `maximum` bytes: "abcdef" with a limit of 5
    // gives false and "abcde".
    std::string contents;
  } cases[] = {
      {PathOf("small"), 6, true, "abcdef"},
      {PathOf("small"), 5, false, "abcde"},
      {PathOf("small"), 0, false, ""},
      {PathOf("empty"), 0, true, ""},
      {PathOf("large"), large.size(), true, large},
      {PathOf("large"), large.size() - 1, false, large.substr(0, large.size() - 1)},
      {PathOf("large"), 70000, false, large.substr(0, 70000)},
      {PathOf("missing"), 100, false, ""},
      {PathOf("sub"), 100, false, ""},           // a directory
      {PathOf("sub/../small"), 100, false, ""},  // names a parent
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path + " up to " + std::to_string(test.maximum));
    // Old text in the output shows that a failure replaces it too: the missing file must leave "",
    // not "stale".
    std::string contents = "stale";
    EXPECT_EQ(ReadWholeFileUpTo(test.path, &contents, test.maximum), test.ok);
    EXPECT_EQ(contents, test.contents);
  }
}

// A new file is made with mode 0600; a replaced one keeps the mode it had.
TEST_F(PosixFilesTest, AtomicWriteKeepsTheModeOfTheFileItReplaces) {
  const struct Case {
    const char* name;
    mode_t existing_mode;  // 0: no file before
    std::string data;
    mode_t mode;
  } cases[] = {
      {"new", 0, "fresh contents", 0600},    {"replaced", 0644, "new contents", 0644},
      {"group", 0660, "new contents", 0660}, {"read-only", 0444, "new contents", 0444},
      {"emptied", 0600, "", 0600},           {"large", 0, std::string(3 << 20, 'z'), 0600},
  };
  std::vector<std::string> names;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string path =
        test.existing_mode != 0
            ? Put(test.name, "old contents, longer than new ones", test.existing_mode)
            : PathOf(test.name);
    ASSERT_TRUE(WriteFileAtomically(path, test.data));
    EXPECT_EQ(Contents(path), test.data);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask drops the file type bits: a regular file with st_mode 0100644 compares as 0644.
    EXPECT_EQ(status.st_mode & 07777, test.mode);
    names.push_back(test.name);
    // The listing is compared in order, so the names so far stay sorted: group, new, replaced
    // after three cases.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(test::DirectoryEntries(directory_),
              names);  // no temporary file left beside the target
  }
}

TEST_F(PosixFilesTest, FailedAtomicWriteKeepsTheTargetAndRemovesTheTemporary) {
  // A directory cannot be replaced by a file; a missing directory cannot hold the temporary.
  mkdir(PathOf("folder").c_str(), 0700);
  Put("folder/inside", "kept");
  const struct Case {
    std::string target;
    int error;
  } cases[] = {
      {PathOf("folder"), EISDIR},
      {PathOf("missing/file"), ENOENT},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.target);
    // Cleared so that the expected code cannot be left over from the case before.
    errno = 0;
    EXPECT_FALSE(WriteFileAtomically(test.target, "data"));
    EXPECT_EQ(errno, test.error);
    EXPECT_EQ(test::DirectoryEntries(directory_), std::vector<std::string>{"folder"});
    EXPECT_EQ(test::DirectoryEntries(PathOf("folder")), std::vector<std::string>{"inside"});
    EXPECT_EQ(Contents(PathOf("folder/inside")), "kept");
  }
}

TEST_F(PosixFilesTest, CreateDirectoryTreeMakesMissingParentsOnly) {
  Put("file", "not a directory");
  mkdir(PathOf("existing").c_str(), 0700);
  ASSERT_EQ(symlink(PathOf("existing").c_str(), PathOf("link").c_str()), 0);
  ASSERT_EQ(symlink(PathOf("nowhere").c_str(), PathOf("dangling").c_str()), 0);
  const struct Case {
    std::string path;
    bool ok;
  } cases[] = {
      {PathOf("a/b/c"), true},
      {PathOf("a/b/c"), true},  // made already
      {PathOf("existing"), true},
      {PathOf("link"), true},
      {PathOf("link/made/through"), true},
      {PathOf("file"), false},
      {PathOf("file/child"), false},
      {PathOf("dangling"), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path);
    EXPECT_EQ(CreateDirectoryTree(test.path), test.ok);
    // stat follows links, so false for `dangling` also shows that no directory `nowhere` was made
    // through it.
    EXPECT_EQ(IsDirectory(test.path), test.ok);
  }
  // The tree made through the link must appear in the directory it points to.
  EXPECT_TRUE(IsDirectory(PathOf("existing/made/through")));
  EXPECT_EQ(Contents(PathOf("file")), "not a directory");
}

}  // namespace
}  // namespace win::internal
