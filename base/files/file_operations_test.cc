/*
 * Runs the calls that make, delete, copy, move and swap files against real directories and checks
 * the result together with what is left on disk. Paths are built by At from text relative to the
 * fixture's scratch directory, files are written by MakeFile and read back by Contents. Within a
 * test the steps build on one another: a later expectation often rests on files that an earlier
 * call made or moved, so reordering them changes what is tested. The umask, errno and the shared
 * temporary directory lie outside the scratch directory, and the tests that touch them set or tidy
 * them themselves.
 */
#include "base/files/file_operations.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/files/directory_walker.h"
#include "base/files/file_system_queries.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/text/utf_conversion.h"

namespace {

using base::FilePath;

// gtest builds a new fixture object for each test, so scratch_ is a different directory every time
// and names such as "a" or "dir" can be reused between tests.
class FileOperationsTest : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running. Without that, an empty scratch path
  // would turn At("a") into "/a", at the root of the file system.
  void SetUp() override { ASSERT_TRUE(scratch_.CreateUnique()); }

  // The text is joined as it stands, so one string may hold several components or a parent
  // reference, as in "d/sub/../top".
  FilePath At(const std::string& relative) const {
    return FilePath::FromUtf8Text(scratch_.path().ToUtf8Text() + "/" + relative);
  }
  // ASSERT_EQ returns from this helper alone: a failed write marks the test as failed, but its
  // body goes on.
  void MakeFile(const std::string& relative, const std::string& contents = "data") {
    ASSERT_EQ(
        base::WriteWholeFile(At(relative), contents.data(), static_cast<int>(contents.size())),
        static_cast<int>(contents.size()));
  }
  // EXPECT_TRUE is used because the fatal ASSERT forms need a function returning void; after a
  // failed read the string is returned as the read left it, and the message names the file.
  std::string Contents(const std::string& relative) {
    std::string contents;
    EXPECT_TRUE(base::ReadWholeFile(At(relative), &contents)) << relative;
    return contents;
  }
  bool Exists(const std::string& relative) { return base::IsExistingPath(At(relative)); }

  base::TemporaryDirectory scratch_;
};

TEST_F(FileOperationsTest, CreateDirectoryTree) {
  // One level exists beforehand, so the next call has to pass over "a" and make both "b" and "c".
  ASSERT_TRUE(base::MakeDirectory(At("a")));
  base::FileError error = base::FileErrorNone;
  EXPECT_TRUE(base::CreateDirectoryTree(At("a/b/c"), &error));
  EXPECT_TRUE(base::IsExistingDirectory(At("a/b/c")));
  EXPECT_TRUE(base::CreateDirectoryTree(At("a/b/c"), &error));  // exists already

  // A file in the way of a directory.
  MakeFile("a/file");
  EXPECT_FALSE(base::CreateDirectoryTree(At("a/file"), &error));
  EXPECT_EQ(error, base::FileErrorNotADirectory);
  // Reset so that the next check cannot pass on the value left by the call before it.
  error = base::FileErrorNone;
  // Here the file stands in the middle of the path, not at its end; both cases must give the same
  // error.
  EXPECT_FALSE(base::CreateDirectoryTree(At("a/file/below"), &error));
  EXPECT_EQ(error, base::FileErrorNotADirectory);
}

// Private trees are 0700 whatever the umask; an existing directory of ours is narrowed, its
// parents that were there before are not.
TEST_F(FileOperationsTest, CreatePrivateDirectoryTree) {
  // The umask belongs to the whole process. Fixing it at 022 makes the ordinary mode predictable,
  // 0777 less 022 being 0755, and the old value is put back at the end.
  const mode_t old_mask = umask(022);
  // The mask 07777 drops the file type bits and keeps the permissions with the set-id and sticky
  // bits, so an unexpected special bit would show too.
  const auto mode_of = [this](const std::string& relative) {
    struct stat status;
    EXPECT_EQ(stat(At(relative).ToUtf8Text().c_str(), &status), 0) << relative;
    return status.st_mode & 07777;
  };
  // The error output may be null when the caller has no use for the reason.
  ASSERT_TRUE(base::CreateDirectoryTree(At("shared"), nullptr));
  ASSERT_EQ(mode_of("shared"), 0755u);
  base::FileError error = base::FileErrorNone;
  EXPECT_TRUE(base::CreatePrivateDirectoryTree(At("shared/a/b"), &error));
  EXPECT_EQ(mode_of("shared/a"), 0700u);
  EXPECT_EQ(mode_of("shared/a/b"), 0700u);
  EXPECT_EQ(mode_of("shared"), 0755u);
  // An older, wider directory of ours.
  ASSERT_EQ(chmod(At("shared/a/b").ToUtf8Text().c_str(), 0775), 0);
  // chmod is not subject to the umask, so the directory really is 0775 here. Nothing has to be
  // made this time; the call succeeds by narrowing alone.
  EXPECT_TRUE(base::CreatePrivateDirectoryTree(At("shared/a/b"), &error));
  EXPECT_EQ(mode_of("shared/a/b"), 0700u);
  MakeFile("shared/file");
  EXPECT_FALSE(base::CreatePrivateDirectoryTree(At("shared/file"), &error));
  EXPECT_EQ(error, base::FileErrorNotADirectory);
  umask(old_mask);
}

TEST_F(FileOperationsTest, TemporaryFilesAndDirectories) {
  FilePath file;
  ASSERT_TRUE(base::MakeTempFileIn(scratch_.path(), &file));
  // The new path comes back in canonical form, so the scratch path has to be expanded before
  // comparing, in case it runs through a symbolic link.
  EXPECT_EQ(file.Parent(), base::ExpandFilePath(scratch_.path()));
  EXPECT_EQ(file.ExtensionText(), u".tmp");
  // 36 units of random name and the four of ".tmp", 40 in all.
  EXPECT_EQ(file.LastComponent().Text().size(), 36u + 4u);
  struct stat status;
  ASSERT_EQ(stat(file.ToUtf8Text().c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  FilePath directory;
  ASSERT_TRUE(base::MakeTempDirectoryIn(scratch_.path(), u"pre_", &directory));
  const std::string expected_start = "pre_" + std::to_string(getpid()) + "_";
  const std::string name = directory.LastComponent().ToUtf8Text();
  // rfind with position 0 can match at the very start alone, which makes this a starts-with test.
  EXPECT_EQ(name.rfind(expected_start, 0), 0u) << name;
  // What follows the prefix must be the number: with process id 4321, "pre_4321_977" gives 977.
  const int number = std::stoi(name.substr(expected_start.size()));
  EXPECT_GE(number, 0);
  EXPECT_LE(number, 32767);
  ASSERT_EQ(stat(directory.ToUtf8Text().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  FilePath in_temp;
  // This file lands in the shared temporary directory, outside scratch_, so the test has to delete
  // it itself.
  ASSERT_TRUE(base::MakeTempFile(&in_temp));
  EXPECT_TRUE(base::DeletePath(in_temp, false));
}

TEST_F(FileOperationsTest, DeletingFilesDirectoriesAndPatterns) {
  // An empty path counts as a success, like a missing one.
  EXPECT_TRUE(base::DeletePath(FilePath(), false));
  EXPECT_TRUE(base::DeletePath(At("missing"), false));

  MakeFile("read_only");
  ASSERT_EQ(chmod(At("read_only").ToUtf8Text().c_str(), 0444), 0);
  EXPECT_TRUE(base::DeletePath(At("read_only"), false));
  EXPECT_FALSE(Exists("read_only"));

  ASSERT_TRUE(base::MakeDirectory(At("tree/sub")));
  MakeFile("tree/sub/leaf");
  EXPECT_FALSE(base::DeletePath(At("tree"), false));  // not empty
  EXPECT_TRUE(Exists("tree/sub/leaf"));

  MakeFile("tree/keep.txt");
  MakeFile("tree/drop.log");
  MakeFile("tree/also.log");
  EXPECT_TRUE(base::DeletePath(At("tree/*.log"), false));
  EXPECT_FALSE(Exists("tree/drop.log"));
  EXPECT_FALSE(Exists("tree/also.log"));
  EXPECT_TRUE(Exists("tree/keep.txt"));
  EXPECT_TRUE(Exists("tree/sub/leaf"));  // directories are skipped without recursion

  // A link to a directory outside the tree goes as the link; its target stays.
  ASSERT_TRUE(base::MakeDirectory(At("outside")));
  MakeFile("outside/precious");
  ASSERT_EQ(symlink(At("outside").ToUtf8Text().c_str(), At("tree/link").ToUtf8Text().c_str()), 0);
  // Unless the user is root, removing an entry needs write permission on its directory. With
  // tree/sub at 0555 the leaf can go only after the deletion has made the directory writable.
  ASSERT_EQ(chmod(At("tree/sub").ToUtf8Text().c_str(), 0555), 0);
  EXPECT_TRUE(base::DeletePath(At("tree"), true));
  EXPECT_FALSE(Exists("tree"));
  EXPECT_TRUE(Exists("outside/precious"));

  // 300 units exceed the limit of 260 whatever the scratch path adds. The file does not exist
  // either, so without the length check this would count as a missing path and succeed.
  std::string long_name(300, 'n');
  EXPECT_FALSE(base::DeletePath(At(long_name), false));
}

TEST_F(FileOperationsTest, CopyingTrees) {
  ASSERT_TRUE(base::MakeDirectory(At("d/sub")));
  MakeFile("d/top", "top");
  MakeFile("d/sub/leaf", "leaf");
  ASSERT_EQ(chmod(At("d/top").ToUtf8Text().c_str(), 0444), 0);

  // Never into itself or below itself, however it is spelt.
  EXPECT_FALSE(base::CopyTree(At("d"), At("d/sub"), true));
  EXPECT_FALSE(base::CopyTree(At("d"), At("d"), true));
  EXPECT_FALSE(base::CopyTree(At("d"), At("d/sub/../sub/new"), true));
  // A false result alone would not show that nothing was written. "d/sub/d" is where a copy of d
  // into the existing d/sub would have landed.
  EXPECT_FALSE(Exists("d/sub/new"));
  EXPECT_FALSE(Exists("d/sub/d"));

  // Into an existing directory: it becomes e/d.
  ASSERT_TRUE(base::MakeDirectory(At("e")));
  // Because e exists, the source's last component is added to the target: d/sub/leaf arrives as
  // e/d/sub/leaf.
  EXPECT_TRUE(base::CopyTree(At("d"), At("e"), true));
  EXPECT_EQ(Contents("e/d/top"), "top");
  EXPECT_EQ(Contents("e/d/sub/leaf"), "leaf");
  EXPECT_TRUE(base::CanWriteAtPath(At("e/d/top")));  // the copy is made writable

  // To a new name: the tree itself.
  EXPECT_TRUE(base::CopyTree(At("d"), At("f"), true));
  EXPECT_EQ(Contents("f/sub/leaf"), "leaf");

  // Without recursion: the files of the top level only.
  EXPECT_TRUE(base::CopyTree(At("d"), At("g"), false));
  EXPECT_EQ(Contents("g/top"), "top");
  EXPECT_FALSE(Exists("g/sub"));

  EXPECT_FALSE(base::CopyTree(At("missing"), At("h"), true));
  EXPECT_TRUE(base::CopyOneFile(At("d/top"), At("copy")));
  EXPECT_EQ(Contents("copy"), "top");
  // The path names the same file that was just copied under its plain spelling; the parent
  // reference is what gets it refused.
  EXPECT_FALSE(base::CopyOneFile(At("d/sub/../top"), At("copy2")));
}

TEST_F(FileOperationsTest, MovingFilesAndDirectories) {
  MakeFile("from", "new");
  MakeFile("to", "old");
  EXPECT_TRUE(base::MovePath(At("from"), At("to")));  // replaces a file
  EXPECT_EQ(Contents("to"), "new");
  EXPECT_FALSE(Exists("from"));
  EXPECT_FALSE(base::MovePath(At("to"), At("x/../moved")));

  ASSERT_TRUE(base::MakeDirectory(At("dir/sub")));
  MakeFile("dir/sub/leaf", "leaf");
  EXPECT_TRUE(base::MovePath(At("dir"), At("renamed")));
  EXPECT_EQ(Contents("renamed/sub/leaf"), "leaf");

  // Onto an existing directory: moved into it.
  ASSERT_TRUE(base::MakeDirectory(At("holder")));
  // A plain rename may replace an empty directory. The expectation here is that holder stays and
  // receives the tree below it.
  EXPECT_TRUE(base::MovePath(At("renamed"), At("holder")));
  EXPECT_EQ(Contents("holder/renamed/sub/leaf"), "leaf");
  EXPECT_FALSE(Exists("renamed"));

  // Cleared so that ENOENT must come from this call, whose errno is that of the first attempt.
  errno = 0;
  EXPECT_FALSE(base::MovePath(At("missing"), At("anywhere")));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileOperationsTest, MovingAcrossFileSystemsCopiesAndDeletes) {
  // Memory-backed shared memory is another file system than the scratch directory's.
  base::TemporaryDirectory other;
  // The process id in the name keeps test runs going on at the same time apart.
  if (!other.Set(FilePath::FromUtf8Text("/dev/shm/kiln_move_test_" + std::to_string(getpid())))) {
    GTEST_SKIP() << "no second file system to move to";
  }
  MakeFile("file", "across");
  // rename cannot cross file systems, so the target is a newly made file. 0640 differs from the
  // private 0600 and from the usual 0644, which shows that the mode was carried over.
  ASSERT_EQ(chmod(At("file").ToUtf8Text().c_str(), 0640), 0);
  const FilePath moved_file = other.path().AddAsciiComponent("file");
  EXPECT_TRUE(base::MovePath(At("file"), moved_file));
  EXPECT_FALSE(Exists("file"));
  std::string contents;
  ASSERT_TRUE(base::ReadWholeFile(moved_file, &contents));
  EXPECT_EQ(contents, "across");
  struct stat status;
  ASSERT_EQ(stat(moved_file.ToUtf8Text().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);

  ASSERT_TRUE(base::MakeDirectory(At("tree/sub")));
  MakeFile("tree/sub/leaf", "leaf");
  const FilePath moved_tree = other.path().AddAsciiComponent("tree");
  EXPECT_TRUE(base::MovePath(At("tree"), moved_tree));
  EXPECT_FALSE(Exists("tree"));
  ASSERT_TRUE(base::ReadWholeFile(moved_tree.AddAsciiComponent("sub").AddAsciiComponent("leaf"),
                                  &contents));
  EXPECT_EQ(contents, "leaf");
}

TEST_F(FileOperationsTest, FailedDirectoryMoveLeavesNothingHalfDone) {
  // The copy into the holder cannot finish: one destination path reaches the length limit
  // while its source path does not. The source stays whole; the partial copy goes.
  ASSERT_TRUE(base::MakeDirectory(At("holder")));
  // With a scratch path of S units the name gets 255 - S units, so S must stay below 255. The
  // source path is then S + 3 + 255 - S = 258 units, under the limit of 260, while
  // "/holder/dst/s/" adds 14 instead of 3 and gives 269.
  const std::string deep_name(259 - scratch_.path().Text().size() - std::string("/s/").size() - 1,
                              'n');
  ASSERT_TRUE(base::MakeDirectory(At("s")));
  // A file with a short path can be copied before the deep one fails, which gives the cleanup
  // something to remove.
  MakeFile("s/a", "first");
  MakeFile("s/" + deep_name, "deep");
  ASSERT_LT(At("s/" + deep_name).Text().size(), base::kMaxPathUnits);
  ASSERT_GE(At("holder/dst/s/" + deep_name).Text().size(), base::kMaxPathUnits);
  ASSERT_TRUE(base::MakeDirectory(At("holder/dst")));
  EXPECT_FALSE(base::MovePathUnchecked(At("s"), At("holder/dst")));
  EXPECT_EQ(Contents("s/a"), "first");
  EXPECT_EQ(Contents("s/" + deep_name), "deep");
  EXPECT_TRUE(Exists("holder/dst"));
  // The cleanup takes away what the move made, holder/dst/s, and not holder/dst, which was there
  // before.
  EXPECT_FALSE(Exists("holder/dst/s"));
}

TEST_F(FileOperationsTest, MovingWithoutReplacing) {
  MakeFile("first", "one");
  EXPECT_TRUE(base::MovePathWithoutReplacing(At("first"), At("moved")));
  EXPECT_EQ(Contents("moved"), "one");
  EXPECT_FALSE(Exists("first"));

  // An existing target, file or directory, stays as it was and so does the source.
  MakeFile("second", "two");
  errno = 0;
  EXPECT_FALSE(base::MovePathWithoutReplacing(At("second"), At("moved")));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Contents("moved"), "one");
  EXPECT_EQ(Contents("second"), "two");
  ASSERT_TRUE(base::MakeDirectory(At("dir")));
  EXPECT_FALSE(base::MovePathWithoutReplacing(At("second"), At("dir")));
  EXPECT_EQ(Contents("second"), "two");

  // second exists, dir exists and elsewhere is free, so the move could be carried out; the
  // spelling with a parent reference is the ground for refusal.
  EXPECT_FALSE(base::MovePathWithoutReplacing(At("second"), At("dir/../elsewhere")));
  EXPECT_FALSE(Exists("elsewhere"));
  EXPECT_FALSE(base::MovePathWithoutReplacing(At("missing"), At("anywhere")));
}

TEST_F(FileOperationsTest, SwapInFile) {
  MakeFile("new", "fresh");
  base::FileError error = base::FileErrorNone;
  EXPECT_TRUE(base::SwapInFile(At("new"), At("target"), &error));  // nothing to replace
  EXPECT_EQ(Contents("target"), "fresh");
  MakeFile("newer", "fresher");
  EXPECT_TRUE(base::SwapInFile(At("newer"), At("target"), &error));  // replaces
  EXPECT_EQ(Contents("target"), "fresher");
  EXPECT_FALSE(Exists("newer"));

  // With no target there is nothing to replace, so the error reported is that of the plain move.
  EXPECT_FALSE(base::SwapInFile(At("missing"), At("also_missing"), &error));
  EXPECT_EQ(error, base::FileErrorMissing);
  error = base::FileErrorNone;
  // Now the target exists and the error is the replacement's. A missing source must leave the
  // target's contents alone.
  EXPECT_FALSE(base::SwapInFile(At("missing"), At("target"), &error));
  EXPECT_EQ(error, base::FileErrorMissing);
  EXPECT_EQ(Contents("target"), "fresher");
}

TEST_F(FileOperationsTest, NoDeletionAtRestart) {
  MakeFile("later");
  // Cleared so that ENOTSUP is known to be set by the call itself.
  errno = 0;
  EXPECT_FALSE(base::DeletePathAtRestart(At("later")));
  EXPECT_EQ(errno, ENOTSUP);
  EXPECT_TRUE(Exists("later"));
}

}  // namespace
