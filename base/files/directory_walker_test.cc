/*
 * Checks the walker against small trees built on disk in a scratch directory made anew for each
 * test. The fixture's helpers create the entries and Walk() runs a walker to its end, giving paths
 * with the scratch prefix cut off. The system's listing order is not fixed, so lists are sorted
 * before they are compared, except in the test of the walk order, which works out what to expect
 * from the root listing it got.
 */
#include "base/files/directory_walker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/files/file_operations.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"

namespace {

using base::DirectoryWalker;
using base::FilePath;

class DirectoryWalkerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.CreateUnique()); }

  FilePath At(const std::string& relative) const {
    return FilePath::FromUtf8Text(scratch_.path().ToUtf8Text() + "/" + relative);
  }
  // An ASSERT inside a helper returns from the helper only; the test body goes on with the failure
  // recorded.
  void MakeDirectory(const std::string& relative) {
    ASSERT_TRUE(base::MakeDirectory(At(relative)));
  }
  void MakeFile(const std::string& relative, const std::string& contents = "x") {
    ASSERT_EQ(
        base::WriteWholeFile(At(relative), contents.data(), static_cast<int>(contents.size())),
        static_cast<int>(contents.size()));
  }
  // Every path the walker gives, relative to the scratch directory.
  std::vector<std::string> Walk(DirectoryWalker* walker) {
    std::vector<std::string> found;
    const std::string root = scratch_.path().ToUtf8Text() + "/";
    for (FilePath path = walker->Next(); !path.empty(); path = walker->Next()) {
      std::string text = path.ToUtf8Text();
      // rfind with position 0 tests for a prefix. With the root "/t/s/", "/t/s/a/in_a" becomes
      // "a/in_a". A path outside the root is kept whole, so a walk that leaves the tree shows up
      // in the comparison.
      found.push_back(text.rfind(root, 0) == 0 ? text.substr(root.size()) : text);
    }
    return found;
  }

  base::TemporaryDirectory scratch_;
};

TEST_F(DirectoryWalkerTest, EmptyDirectoryEndsAtOnceAndStaysEnded) {
  DirectoryWalker walker(scratch_.path(), true,
                         DirectoryWalker::kFiles | DirectoryWalker::kDirectories);
  EXPECT_TRUE(walker.Next().empty());
  // A second call after the end must not start the walk again.
  EXPECT_TRUE(walker.Next().empty());
  EXPECT_EQ(walker.CurrentEntry().attributes, 0u);
}

TEST_F(DirectoryWalkerTest, SubdirectoriesAreListedLastInFirstOut) {
  MakeDirectory("a");
  MakeDirectory("b");
  MakeFile("a/in_a");
  MakeFile("b/in_b");
  MakeFile("top");
  DirectoryWalker walker(scratch_.path(), true,
                         DirectoryWalker::kFiles | DirectoryWalker::kDirectories);
  std::vector<std::string> found = Walk(&walker);
  // ASSERT rather than EXPECT: the iterators and indexes below need all five entries to be there.
  ASSERT_EQ(found.size(), 5u);
  // The root's three entries come first, in the system's order; then the directory found last
  // is listed first.
  std::vector<std::string> root_entries(found.begin(), found.begin() + 3);
  std::string last_directory;
  // The last of "a" and "b" to be overwritten here is the directory the walker found last. If the
  // root lists "b", "top", "a", then last_directory is "a", and the walk must go on with "a/in_a"
  // and end with "b/in_b".
  for (const std::string& entry : root_entries) {
    if (entry == "a" || entry == "b") last_directory = entry;
  }
  const std::string first_directory = last_directory == "a" ? "b" : "a";
  EXPECT_EQ(found[3], last_directory + "/in_" + last_directory);
  EXPECT_EQ(found[4], first_directory + "/in_" + first_directory);
}

TEST_F(DirectoryWalkerTest, EntryTypesAndTheParentEntry) {
  MakeDirectory("sub");
  MakeFile("file", "12345");
  DirectoryWalker files(scratch_.path(), false, DirectoryWalker::kFiles);
  EXPECT_EQ(files.Next(), At("file"));
  // The size comes from the record of the entry Next() has just returned: "12345" is 5 bytes.
  EXPECT_EQ(files.CurrentEntry().ByteSize(), 5);
  EXPECT_FALSE(files.CurrentEntry().IsFolder());
  EXPECT_EQ(files.CurrentEntry().EntryName(), FilePath::FromUtf16(u"file"));
  EXPECT_TRUE(files.Next().empty());

  DirectoryWalker directories(scratch_.path(), true,
                              DirectoryWalker::kDirectories | DirectoryWalker::kIncludeParentEntry);
  std::vector<std::string> found = Walk(&directories);
  // Sorting puts ".." before "sub", and "sub" before the longer "sub/..".
  std::sort(found.begin(), found.end());
  // The parent entries of the root and of sub; never a current-directory entry, and the parent
  // entry is not followed out of the tree.
  EXPECT_EQ(found, (std::vector<std::string>{"..", "sub", "sub/.."}));
}

TEST_F(DirectoryWalkerTest, PatternFiltersTheRootListingOnly) {
  MakeDirectory("match_dir");
  MakeDirectory("other_dir");
  MakeFile("match.txt");
  MakeFile("other.txt");
  MakeFile("match_dir/anything");
  MakeFile("other_dir/match_hidden");
  DirectoryWalker walker(scratch_.path(), true,
                         DirectoryWalker::kFiles | DirectoryWalker::kDirectories,
                         FilePath::FromUtf16(u"match*"));
  std::vector<std::string> found = Walk(&walker);
  std::sort(found.begin(), found.end());
  // "anything" does not match the pattern but is listed, since only the root is filtered.
  // "match_hidden" would match but is missing, because "other_dir" was filtered out at the root
  // and so never queued.
  EXPECT_EQ(found, (std::vector<std::string>{"match.txt", "match_dir", "match_dir/anything"}));
}

TEST_F(DirectoryWalkerTest, LinksToDirectoriesAreReturnedButNotFollowed) {
  MakeDirectory("inside");
  MakeFile("inside/file");
  // The link points back to the scratch root, so a walker that followed it would find "inside"
  // again below "inside/loop", and so on down.
  ASSERT_EQ(symlink(scratch_.path().ToUtf8Text().c_str(), At("inside/loop").ToUtf8Text().c_str()),
            0);
  DirectoryWalker walker(scratch_.path(), true,
                         DirectoryWalker::kFiles | DirectoryWalker::kDirectories);
  std::vector<std::string> found = Walk(&walker);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"inside", "inside/file", "inside/loop"}));
}

TEST_F(DirectoryWalkerTest, UnreadableDirectoryListsAsEmpty) {
  // The root was never created, so opening it fails; the walk must end at once, just as for an
  // empty directory.
  DirectoryWalker walker(At("missing"), true, DirectoryWalker::kFiles);
  EXPECT_TRUE(walker.Next().empty());
}

}  // namespace
