/*
 * Exercises reading files by paths that may lead into an archive: how such a path is split, what a
 * read returns for plain files, packed entries and entries kept beside the archive, and which
 * inner paths are refused. Each test builds its files in a fresh temporary folder and passes wide
 * paths below it to the functions under test. Readers are cached per thread, so teardown has to
 * empty that cache as well as delete the folder.
 */
#include "app/host/archive_file_access.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "app/host/test/archive_writer.h"
#include "base/files/whole_file_io.h"
#include "base/path/file_path.h"
#include "base/text/utf_conversion.h"

namespace app {
namespace {

class ArchiveFileAccessTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X characters in place; folder_ then takes
    // the finished name.
    char pattern[] = "/tmp/kiln-archive-access-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // Cached readers keep their archive files open and would outlive the test, so they go before
    // the folder does.
    DropThreadArchiveCache();
    std::string command = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::u16string Write(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    base::WriteWholeFile(base::FilePath::FromUtf8Text(path), bytes.data(),
                         static_cast<int>(bytes.size()));
    return base::ConvertUtf8ToWide(path);
  }
  // Only builds the path and creates nothing, so it can name files that are missing or written
  // later.
  std::u16string PathOf(const std::string& name) {
    return base::ConvertUtf8ToWide(folder_ + "/" + name);
  }
  std::string folder_;
};

TEST_F(ArchiveFileAccessTest, SplitsAtTheLastArchiveComponent) {
  // With two archive components the later one wins: /opt/a.kiln/b/c.kiln/d gives c.kiln and "d". A
  // split needs a name before the extension and a non-empty inner path; otherwise both outputs
  // stay empty.
  struct Case {
    const char16_t* path;
    bool splits;
    const char16_t* archive;
    const char16_t* inner;
  } cases[] = {
      {u"/opt/app.kiln/ui/x.js", true, u"/opt/app.kiln", u"ui/x.js"},
      {u"/opt/APP.KILN/ui/x.js", true, u"/opt/APP.KILN", u"ui/x.js"},
      {u"/opt/a.kiln/b/c.kiln/d", true, u"/opt/a.kiln/b/c.kiln", u"d"},
      {u"/opt/app.kiln", false, u"", u""},
      {u"/opt/app.kiln/", false, u"", u""},
      {u"/opt/app.kil/x", false, u"", u""},
      {u"/opt/.kiln/x", false, u"", u""},
      {u"/opt/app.kilns/x", false, u"", u""},
      {u"relative/app.kiln/x", true, u"relative/app.kiln", u"x"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(test.path));
    std::u16string archive, inner;
    EXPECT_EQ(SplitArchivePath(test.path, &archive, &inner), test.splits);
    EXPECT_EQ(archive, test.archive);
    EXPECT_EQ(inner, test.inner);
  }
}

TEST_F(ArchiveFileAccessTest, ReadsPlainFilesAndEntries) {
  test::ArchiveWriter writer;
  writer.AddFile("icons/app.png", "packed bytes");
  writer.AddFile("empty.txt", "");
  // Records only the size, 5; the bytes come from big.bin in the .outside directory made below.
  writer.AddUnpackedFile("big.bin", 5);
  std::u16string archive = Write("app.kiln", writer.Bytes());
  ASSERT_EQ(mkdir((folder_ + "/app.kiln.outside").c_str(), 0700), 0);
  Write("app.kiln.outside/big.bin", "12345");
  Write("plain.txt", "plain");

  struct Case {
    std::u16string path;
    bool reads;
    std::string bytes;
  } cases[] = {
      {PathOf("plain.txt"), true, "plain"}, {archive + u"/icons/app.png", true, "packed bytes"},
      {archive + u"/empty.txt", true, ""},  {archive + u"/big.bin", true, "12345"},
      {archive + u"/missing", false, ""},   {PathOf("missing.txt"), false, ""},
      {PathOf("none.kiln/x"), false, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(test.path));
    // The preset text makes the empty.txt case meaningful: a successful read must replace it with
    // an empty string.
    std::string bytes = "untouched";
    EXPECT_EQ(ReadFileAllowingArchive(test.path, &bytes), test.reads);
    if (test.reads) {
      EXPECT_EQ(bytes, test.bytes);
    }
  }
  // One reader per archive on this thread.
  EXPECT_EQ(GetCachedArchiveReader(archive), GetCachedArchiveReader(archive));
}

TEST_F(ArchiveFileAccessTest, AnArchiveThatFailedIsTriedAgain) {
  std::u16string archive = PathOf("late.kiln");
  std::string bytes;
  // Asked before the file exists; if this null were remembered, the read after Write would fail
  // too.
  EXPECT_EQ(GetCachedArchiveReader(archive), nullptr);
  EXPECT_FALSE(ReadFileAllowingArchive(archive + u"/a.txt", &bytes));
  test::ArchiveWriter writer;
  writer.AddFile("a.txt", "now here");
  Write("late.kiln", writer.Bytes());
  EXPECT_TRUE(ReadFileAllowingArchive(archive + u"/a.txt", &bytes));
  EXPECT_EQ(bytes, "now here");
}

TEST_F(ArchiveFileAccessTest, InnerPathsThatLeaveOrSkipTheTreeAreRefused) {
  test::ArchiveWriter writer;
  writer.AddFile("ui/x.js", "inner");
  writer.AddFile("top.js", "top");
  std::u16string archive = Write("walk.kiln", writer.Bytes());
  Write("outside.js", "outside");
  // top.js exists at the root because the reader's walk restarts there on an empty segment:
  // ui//top.js would otherwise find it.
  const std::u16string refused[] = {
      archive + u"/ui/../top.js", archive + u"/../outside.js", archive + u"/ui//top.js",
      archive + u"//top.js",      archive + u"/ui/./x.js",     archive + u"/ui/x.js/",
  };
  for (const std::u16string& path : refused) {
    SCOPED_TRACE(base::ConvertWideToUtf8(path));
    std::string bytes = "untouched";
    EXPECT_FALSE(ReadFileAllowingArchive(path, &bytes));
    EXPECT_EQ(bytes, "untouched");
  }
  // Shows that the archive itself is readable, so the refusals above come from the paths.
  std::string bytes;
  EXPECT_TRUE(ReadFileAllowingArchive(archive + u"/ui/x.js", &bytes));
  EXPECT_EQ(bytes, "inner");
}

}  // namespace
}  // namespace app
