/*
 * Checks MappedFile through files written and read back by the whole-file helpers, then
 * TemporaryDirectory, on which the fixture itself depends. Writes through a map are verified only
 * after the map's block has ended, when it is unmapped and closed. Region tests take their offsets
 * from the system's granularity instead of a fixed number, so they cross a view boundary on any
 * system.
 */
#include "base/files/mapped_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/internal/allocation_granularity.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"

namespace {

using base::FilePath;
using base::MappedFile;

class MappedFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.CreateUnique()); }
  FilePath PathOf(const char* name) const { return scratch_.path().AddAsciiComponent(name); }
  FilePath MakeFile(const char* name, const std::string& contents) {
    FilePath path = PathOf(name);
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void.
    EXPECT_EQ(base::WriteWholeFile(path, contents.data(), static_cast<int>(contents.size())),
              static_cast<int>(contents.size()));
    return path;
  }
  base::TemporaryDirectory scratch_;
};

TEST_F(MappedFileTest, MapsWholeFilesForReadingAndWriting) {
  FilePath path = MakeFile("whole", "mapped contents");
  {
    MappedFile map;
    ASSERT_TRUE(map.Initialize(path, base::kMappedFileReadWrite));
    // The refusal must leave the first map in place, which the following lines go on using.
    EXPECT_FALSE(map.Initialize(path, base::kMappedFileReadOnly));  // mapped already
    ASSERT_EQ(map.length(), 15);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(map.data()), 6), "mapped");
    map.data()[0] = 'M';
  }
  std::string contents;
  ASSERT_TRUE(base::ReadWholeFile(path, &contents));
  EXPECT_EQ(contents, "Mapped contents");

  MappedFile read_only;
  ASSERT_TRUE(read_only.Initialize(path, base::kMappedFileReadOnly));
  EXPECT_EQ(read_only.data()[0], 'M');
}

TEST_F(MappedFileTest, EmptyMissingOrExtendingWholeFilesAreRefused) {
  MappedFile map;
  // One object serves all three refusals: each failure has to leave it closed, or the next call
  // would be refused merely for being mapped already.
  EXPECT_FALSE(map.Initialize(MakeFile("empty", ""), base::kMappedFileReadOnly));
  EXPECT_FALSE(map.Initialize(PathOf("missing"), base::kMappedFileReadOnly));
  // The file has a byte in it, so the refusal comes from the access and not from emptiness.
  EXPECT_FALSE(map.Initialize(MakeFile("some", "x"), base::kMappedFileReadWriteExtend));
  EXPECT_FALSE(map.IsValid());
}

TEST_F(MappedFileTest, RegionsStartInsideTheirView) {
  const int64_t granularity = base::internal::AllocationGranularity();
  // Reaches 300 bytes past the first granularity step, so that "second" lies wholly beyond it.
  std::string contents(static_cast<size_t>(granularity) + 300, '.');
  contents.replace(100, 5, "first");
  contents.replace(static_cast<size_t>(granularity) + 10, 6, "second");
  FilePath path = MakeFile("regions", contents);

  MappedFile near_start;
  // Offset 100 rounds down to a view starting at 0, so data() must point 100 bytes into the view.
  ASSERT_TRUE(near_start.InitializeRegion(
      base::File(path, base::FileFlagOpenExisting | base::FileFlagReadAccess),
      base::FileRegion{100, 5}, base::kMappedFileReadOnly));
  EXPECT_EQ(near_start.length(), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(near_start.data()), 5), "first");

  MappedFile past_granularity;
  // Here the view starts at the granularity itself and data() lies 10 bytes in.
  ASSERT_TRUE(past_granularity.InitializeRegion(
      base::File(path, base::FileFlagOpenExisting | base::FileFlagReadAccess),
      base::FileRegion{granularity + 10, 6}, base::kMappedFileReadOnly));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(past_granularity.data()), 6), "second");

  MappedFile negative;
  EXPECT_FALSE(negative.InitializeRegion(
      base::File(path, base::FileFlagOpenExisting | base::FileFlagReadAccess),
      base::FileRegion{-1, 5}, base::kMappedFileReadOnly));
  MappedFile unknown_access;
  // Access 7 passes the range checks, which cover the known values only, and is turned down in
  // MapRegion.
  EXPECT_FALSE(unknown_access.InitializeRegion(
      base::File(path, base::FileFlagOpenExisting | base::FileFlagReadAccess),
      base::FileRegion{0, 5}, 7));
}

TEST_F(MappedFileTest, ExtendingGrowsTheFileToTheRegionsEnd) {
  FilePath path = MakeFile("grow", "abc");
  {
    MappedFile map;
    // The file has 3 bytes and the region ends at 100 + 50 = 150, so it must grow before it is
    // mapped.
    ASSERT_TRUE(map.InitializeRegion(
        base::File(path, base::FileFlagOpenExisting | base::FileFlagReadAccess |
                             base::FileFlagWriteAccess),
        base::FileRegion{100, 50}, base::kMappedFileReadWriteExtend));
    // The region's last byte, at file offset 100 + 49 = 149.
    map.data()[49] = 'z';
  }
  int64_t size = 0;
  ASSERT_TRUE(base::GetSizeOfPath(path, &size));
  EXPECT_EQ(size, 150);
  std::string contents;
  ASSERT_TRUE(base::ReadWholeFile(path, &contents));
  EXPECT_EQ(contents.substr(0, 3), "abc");
  EXPECT_EQ(contents[149], 'z');
  MappedFile overflowing;
  // Offset plus size would pass INT64_MAX; the call is refused before the file's length is
  // touched.
  EXPECT_FALSE(overflowing.InitializeRegion(
      base::File(path,
                 base::FileFlagOpenExisting | base::FileFlagReadAccess | base::FileFlagWriteAccess),
      base::FileRegion{INT64_MAX - 10, 20}, base::kMappedFileReadWriteExtend));
}

TEST(TemporaryDirectoryTest, OwnsAndDeletesItsDirectory) {
  FilePath kept;
  {
    base::TemporaryDirectory scratch;
    ASSERT_TRUE(scratch.CreateUnique());
    // While it owns a directory, neither way of getting another may succeed, or the first would
    // lose its owner.
    EXPECT_FALSE(scratch.CreateUnique());
    EXPECT_FALSE(scratch.Set(scratch.path()));
    // Copied out because the path is still needed once the owner is gone.
    kept = scratch.path();
    // Makes the directory non-empty at two levels, so the deletion has to be recursive.
    ASSERT_TRUE(base::MakeDirectory(kept.AddAsciiComponent("inner")));
    ASSERT_EQ(base::WriteWholeFile(kept.AddAsciiComponent("inner").AddAsciiComponent("f"), "x", 1),
              1);
  }
  EXPECT_FALSE(base::IsExistingPath(kept));

  base::TemporaryDirectory outer;
  ASSERT_TRUE(outer.CreateUnique());
  base::TemporaryDirectory set;
  // Neither level exists yet, so Set has to make both.
  const FilePath made = outer.path().AddAsciiComponent("a").AddAsciiComponent("b");
  EXPECT_TRUE(set.Set(made));
  EXPECT_TRUE(base::IsExistingDirectory(made));
  // Taking the path ends ownership, so set's destructor leaves the directory; it goes with outer,
  // which contains it.
  EXPECT_EQ(set.Take(), made);
  EXPECT_FALSE(set.IsValid());

  // A file where the directory should be: the tree cannot be made there.
  const FilePath file = outer.path().AddAsciiComponent("file");
  ASSERT_EQ(base::WriteWholeFile(file, "x", 1), 1);
  base::TemporaryDirectory on_file;
  EXPECT_FALSE(on_file.Set(file));
}

TEST(TemporaryDirectoryTest, UndeletableDirectoryStaysOnDisk) {
  base::TemporaryDirectory outer;
  ASSERT_TRUE(outer.CreateUnique());
  // A path at the length limit can be made but is refused by the deletion.
  const FilePath deep = outer.path()
                            .AddAsciiComponent(std::string(200, 'a'))
                            .AddAsciiComponent(std::string(100, 'b'));
  // The two names and their separators add 302 units to outer's path. This confirms that the limit
  // is really reached, without which the test would prove nothing.
  ASSERT_GE(deep.Text().size(), base::kMaxPathUnits);
  {
    // The block runs the destructor, whose deletion must fail without removing the directory.
    base::TemporaryDirectory owner;
    ASSERT_TRUE(owner.Set(deep));
  }
  EXPECT_TRUE(base::IsExistingDirectory(deep));
  // Removed by a direct system call, so that outer's destructor does not meet the overlong path.
  ASSERT_EQ(rmdir(deep.ToUtf8Text().c_str()), 0);
}

}  // namespace
