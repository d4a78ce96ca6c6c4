/*
 * Tests the index at three levels: the byte classes alone, the Store driven directly on the test
 * thread, and the whole index with a real file thread and a scratch folder. The fixture's Index
 * and Search start a request and then run the test thread's loop until the final callback quits
 * it, so tests can treat both as plain blocking calls. File times are set by hand, which decides
 * what a later run sees as changed.
 */
#include "app/api/page/file_content_index.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_loop.h"

namespace app {
namespace {

using Store = FileContentIndex::Store;

base::FilePath P(const std::string& text) { return base::FilePath::FromUtf8Text(text); }

TEST(FileContentIndexClassesTest, ClassesFoldCaseAndTabAndMarkBreaksAndBinary) {
  EXPECT_EQ(FileContentIndex::ByteClass(' '), 0);
  EXPECT_EQ(FileContentIndex::ByteClass('\t'), 0);
  EXPECT_EQ(FileContentIndex::ByteClass('~'), 68);
  EXPECT_EQ(FileContentIndex::ByteClass('A'), FileContentIndex::ByteClass('a'));
  EXPECT_EQ(FileContentIndex::ByteClass('Z'), FileContentIndex::ByteClass('z'));
  for (int byte : {10, 11, 12, 13, 128, 200, 255}) {
    EXPECT_EQ(FileContentIndex::ByteClass(static_cast<uint8_t>(byte)), 255) << byte;
  }
  for (int byte : {0, 8, 14, 31, 127}) {
    EXPECT_EQ(FileContentIndex::ByteClass(static_cast<uint8_t>(byte)), 254) << byte;
  }
  // The 69 printable classes are all distinct apart from the folded letters.
  std::vector<int> uses(69, 0);
  // Codes 32 to 126 are 95 characters; without the 26 capitals, 69 remain, one for each class.
  for (int byte = 32; byte < 127; ++byte) {
    if (byte >= 'A' && byte <= 'Z') continue;
    const uint8_t byte_class = FileContentIndex::ByteClass(static_cast<uint8_t>(byte));
    ASSERT_LT(byte_class, 69) << byte;
    ++uses[byte_class];
  }
  for (int byte_class = 0; byte_class < 69; ++byte_class) EXPECT_EQ(uses[byte_class], 1);
}

TEST(FileContentIndexStoreTest, QueriesMatchByTrigrams) {
  Store store;
  const base::WallTime time = base::WallTime::FromMicrosecondsSince1601(5);
  store.AddFile(P("/r/a.txt"), FileContentIndex::TrigramsOf("Hello\tWorld"), time);
  store.AddFile(P("/r/b.txt"), FileContentIndex::TrigramsOf("help me"), time);
  store.AddFile(P("/r/short"), FileContentIndex::TrigramsOf("ab"), time);
  store.AddFile(P("/r/binary"), FileContentIndex::TrigramsOf("hello\x01"), time);
  store.Normalize();
  // Listed in path order, as Search returns them: '.' sorts before 'i', so b.txt precedes binary.
  const std::vector<base::FilePath> all = {P("/r/a.txt"), P("/r/b.txt"), P("/r/binary"),
                                           P("/r/short")};
  struct Case {
    const char* query;
    std::vector<base::FilePath> expected;
  } cases[] = {
      {"", all},
      {"he", all},                       // fewer than three characters
      {"HELLO", {P("/r/a.txt")}},        // case folds
      {"hello world", {P("/r/a.txt")}},  // a space matches a tab
      {"hel", {P("/r/a.txt"), P("/r/b.txt")}},
      {"he\nl", all},       // a line break breaks every trigram
      {"h\xc3\xa9l", all},  // so does a non-ASCII byte
      {"lo\x02wo", all},    // and a control byte in a query
      {"xyz", {}},
      {"world hello", {}},  // "d h" is not in any file
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.Search(c.query), c.expected) << c.query;
  }
}

// Re-indexing a file takes away what its older version held, and ids stay distinct past 16 bits.
TEST(FileContentIndexStoreTest, ReindexingDropsOldTrigramsAndIdsAre32Bit) {
  Store store;
  const base::WallTime time = base::WallTime::FromMicrosecondsSince1601(5);
  store.AddFile(P("/r/f"), FileContentIndex::TrigramsOf("old text"), time);
  store.Normalize();
  // The new text shares "text" with the old one, so the file must leave the postings for "old" and
  // still be found once under "text".
  store.AddFile(P("/r/f"), FileContentIndex::TrigramsOf("new text"), time);
  EXPECT_TRUE(store.Search("old").empty());
  EXPECT_EQ(store.Search("new"), std::vector<base::FilePath>{P("/r/f")});
  EXPECT_EQ(store.Search("text"), std::vector<base::FilePath>{P("/r/f")});

  const std::vector<int32_t> trigrams = FileContentIndex::TrigramsOf("abc");
  for (int i = 0; i < 70000; ++i) store.AddFile(P("/many/" + std::to_string(i)), trigrams, time);
  EXPECT_EQ(store.file_count(), 70001u);
  // The first file took id 1, so "/many/0" has 2 and "/many/69999" has 70,001. A 16-bit id would
  // have wrapped to 4,465.
  EXPECT_EQ(store.IdOf(P("/many/69999")), 70001u);
  EXPECT_NE(store.IdOf(P("/many/0")), store.IdOf(P("/many/65535")));
  EXPECT_EQ(store.Search("abc").size(), 70000u);
}

class FileContentIndexTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.CreateUnique());
    ASSERT_TRUE(file_thread_.Launch());
    index_ = std::make_unique<FileContentIndex>(file_thread_.Runner());
    root_ = scratch_.path().ToUtf8Text();
  }
  void TearDown() override {
    // The index posts to this thread's runner, so it is released before the thread is shut down.
    index_.reset();
    file_thread_.Shutdown();
  }
  void Write(const std::string& name, const std::string& content, int64_t seconds = 1000000) {
    const std::string path = root_ + "/" + name;
    ASSERT_EQ(base::WriteWholeFile(P(path), content.data(), static_cast<int>(content.size())),
              static_cast<int>(content.size()));
    // A fixed time makes runs independent of the clock. Writing a file again with the same seconds
    // would look unchanged to the index, so a test that alters content must pass a larger value.
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
  }
  struct Run {
    // A list rather than a number, so a total reported twice or not at all would be noticed.
    std::vector<int32_t> totals;
    int32_t worked = 0;
    int done = 0;
  };
  Run Index() {
    Run run;
    base::LoopRun loop_run;
    index_->StartIndexing(
        P(root_), [&](int32_t total) { run.totals.push_back(total); },
        [&](int32_t count) { run.worked += count; },
        [&] {
          // Done is the last report a job posts, so by the time the loop quits the totals and
          // progress have arrived, and the locals captured by reference are still alive.
          ++run.done;
          loop_run.Quit();
        });
    loop_run.Run();
    return run;
  }
  std::vector<std::string> Search(const std::string& folder, const std::string& query) {
    std::vector<std::string> found;
    base::LoopRun loop_run;
    index_->Search(P(folder), query, [&](std::vector<std::string> paths) {
      found = std::move(paths);
      loop_run.Quit();
    });
    loop_run.Run();
    return found;
  }

  // Declared first so that it exists before any request is made: the index takes the current
  // thread's task runner to send its callbacks to.
  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::TemporaryDirectory scratch_;
  base::LoopThread file_thread_{"index file thread"};
  std::unique_ptr<FileContentIndex> index_;
  std::string root_;
};

TEST_F(FileContentIndexTest, IndexesContentsAcrossChunksAndSkipsUnchangedFiles) {
  ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0700), 0);
  // "qzx" straddles the first chunk's end; the file's other bytes are all "ab".
  std::string large(FileContentIndex::kChunkSize - 1, 'a');
  // The 'q' is byte 10,239, the last of the first chunk, and "zx" follows at 10,240. The second
  // chunk starts at 10,238 and so holds "qzx" whole; without the overlap it would be lost.
  large += "qzx";
  large += std::string(100, 'b');
  Write("sub/large.txt", large);
  Write("empty", "");
  Write("two", "qz");
  std::string binary(FileContentIndex::kChunkSize * 2, 'q');
  binary += "zx";
  // Byte 10,245 lies beyond the first chunk, so "qqq" has already been collected when the zero
  // byte turns up and has to be thrown away again.
  binary[FileContentIndex::kChunkSize + 5] = '\0';  // binary only in the second chunk
  Write("binary.bin", binary);

  Run first = Index();
  EXPECT_EQ(first.totals, std::vector<int32_t>{4});
  // Progress is limited to one report per 200 ms, so with four small files only the first report
  // is certain.
  EXPECT_GE(first.worked, 1);
  EXPECT_EQ(first.done, 1);
  // The binary file ends in "qzx" too, so its absence here shows that it was left without
  // trigrams.
  EXPECT_EQ(Search(root_, "QZX"), std::vector<std::string>{root_ + "/sub/large.txt"});
  EXPECT_EQ(Search(root_ + "/sub", "qz").size(), 1u);  // no trigram: every file below the folder
  EXPECT_EQ(Search(root_, "").size(), 4u);
  EXPECT_TRUE(Search(root_, "qqq").empty());  // the binary file has no trigrams

  // Unchanged files are not read again; a changed one is re-read and its old content dropped.
  Write("two", "new content", 2000000);
  Run second = Index();
  EXPECT_EQ(second.totals, std::vector<int32_t>{1});
  EXPECT_EQ(Search(root_, "content"), std::vector<std::string>{root_ + "/two"});
  Write("two", "other", 3000000);
  Index();
  EXPECT_TRUE(Search(root_, "content").empty());
}

TEST_F(FileContentIndexTest, StoppedJobReportsNothing) {
  for (int i = 0; i < 20; ++i) Write("f" + std::to_string(i), "text");
  int calls = 0;
  auto job = index_->StartIndexing(
      P(root_), [&](int32_t) { ++calls; }, [&](int32_t) { ++calls; }, [&] { ++calls; });
  // This thread's loop has not run since the job started, so no callback can have run yet, however
  // far the file thread has got. The loop inside Search then lets any queued reports arrive and
  // find the flag set.
  job->Stop();
  // A search queued after the job runs after every step it could still take.
  std::vector<std::string> found = Search(root_, "");
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace app
