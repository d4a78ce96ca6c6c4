/*
 * Runs File against the real file system, with paths under a scratch directory that the fixture
 * makes anew for each test. The tests check return values and error codes, and often look at the
 * disk through a second route such as access(), so that a File cannot vouch for itself. Several
 * rely on scopes: a File closes when its block or full expression ends, and the next check needs
 * that close to have happened. The last test installs a process-wide tracer around one File's
 * whole life and compares the recorded calls.
 */
#include "base/files/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/files/file_tracer.h"
#include "base/files/temporary_directory.h"

namespace {

using base::File;
using base::FilePath;

class FileTest : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test goes on with an unset scratch
  // path.
  void SetUp() override { ASSERT_TRUE(scratch_.CreateUnique()); }
  FilePath PathOf(const char* name) const { return scratch_.path().AddAsciiComponent(name); }
  base::TemporaryDirectory scratch_;
};

TEST_F(FileTest, OpenFlagsReportCreation) {
  const FilePath path = PathOf("created.txt");
  const uint32_t kWrite = base::FileFlagReadAccess | base::FileFlagWriteAccess;
  struct Step {
    uint32_t disposition;
    base::FileError error;
    // True also when create-always replaces a file that was there, as the fifth step shows.
    bool created;
  };
  // In order, on the same path.
  const Step kSteps[] = {
      {base::FileFlagOpenExisting, base::FileErrorMissing, false},
      {base::FileFlagOpenAlways, base::FileErrorNone, true},
      {base::FileFlagOpenAlways, base::FileErrorNone, false},
      {base::FileFlagCreateNew, base::FileErrorAlreadyExists, false},
      {base::FileFlagCreateAlways, base::FileErrorNone, true},
      {base::FileFlagOpenExisting, base::FileErrorNone, false},
      // The highest disposition wins: open-always over create-new.
      {base::FileFlagOpenAlways | base::FileFlagCreateNew, base::FileErrorNone, false},
  };
  // Each step starts from what the one before left: the second makes the file that the third finds
  // and the fourth collides with. The File closes at the end of its pass, so no two steps hold the
  // path open together.
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.disposition);
    File file(path, step.disposition | kWrite);
    EXPECT_EQ(file.error(), step.error);
    EXPECT_EQ(file.HasHandle(), step.error == base::FileErrorNone);
    EXPECT_EQ(file.created(), step.created);
  }
  File fresh(PathOf("new.txt"), base::FileFlagCreateNew | kWrite);
  EXPECT_TRUE(fresh.created());
}

TEST_F(FileTest, OpeningWithoutDispositionOrWithParentReferenceTouchesNothing) {
  File no_disposition(PathOf("never.txt"), base::FileFlagReadAccess);
  EXPECT_FALSE(no_disposition.HasHandle());
  // No handle and yet no error: callers must test HasHandle() to learn whether a file is open, not
  // error().
  EXPECT_EQ(no_disposition.error(), base::FileErrorNone);
  EXPECT_EQ(access(PathOf("never.txt").ToUtf8Text().c_str(), F_OK), -1);

  // The system would resolve this to a sibling of the scratch directory. The check below uses the
  // same unresolved path, so it would find a file created outside.
  FilePath escaping = scratch_.path().AddComponent(u"..").AddComponent(u"escaped.txt");
  File refused(escaping, base::FileFlagCreateAlways | base::FileFlagWriteAccess);
  EXPECT_FALSE(refused.HasHandle());
  EXPECT_EQ(refused.error(), base::FileErrorDenied);
  EXPECT_EQ(access(escaping.ToUtf8Text().c_str(), F_OK), -1);

  // A File that never tried to open anything already carries an error.
  EXPECT_EQ(File().error(), base::FileErrorGeneric);
}

TEST_F(FileTest, ReadsAndWritesAtOffsetsAndInSequence) {
  File file(PathOf("data.bin"),
            base::FileFlagCreateAlways | base::FileFlagReadAccess | base::FileFlagWriteAccess);
  ASSERT_TRUE(file.HasHandle());
  EXPECT_EQ(file.WriteAtOffset(0, "hello world", 11), 11);
  char buffer[32] = {};
  // Asks for 32 bytes where 11 - 6 = 5 remain: a short read returns its count.
  EXPECT_EQ(file.ReadAtOffset(6, buffer, sizeof(buffer)), 5);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(file.ReadAtOffset(11, buffer, 4), 0);  // at the end: 0, not a failure
  // A negative size gives -1, which keeps it apart from the 0 of a read at the end.
  EXPECT_EQ(file.ReadAtOffset(0, buffer, -1), -1);
  EXPECT_EQ(file.WriteAtOffset(0, "x", -1), -1);

  // The first argument picks the origin: 0 the start, 1 the current position, 2 the end. The
  // result is the new position counted from the start.
  EXPECT_EQ(file.MovePosition(0, 6), 6);
  EXPECT_EQ(file.ReadSequential(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "wor");
  EXPECT_EQ(file.MovePosition(2, 0), 11);
  // The position is 11, the old end, so one byte makes the length 12.
  EXPECT_EQ(file.WriteSequential("!", 1), 1);
  EXPECT_EQ(file.GetLength(), 12);

  EXPECT_EQ(file.MovePosition(0, 3), 3);
  // Cuts 12 bytes to 5 with the position at 3, inside what remains, and the position must not
  // move.
  EXPECT_TRUE(file.Resize(5));
  EXPECT_EQ(file.GetLength(), 5);
  EXPECT_EQ(file.MovePosition(1, 0), 3);  // the position survived
  EXPECT_TRUE(file.FlushToDisk());
}

TEST_F(FileTest, AppendAccessWritesAtTheEnd) {
  // The temporary File closes at the end of this statement, before the log is opened again below.
  ASSERT_EQ(File(PathOf("log.txt"), base::FileFlagCreateAlways | base::FileFlagWriteAccess)
                .WriteAtOffset(0, "ab", 2),
            2);
  File file(PathOf("log.txt"), base::FileFlagOpenExisting | base::FileFlagAppendAccess);
  // Nothing moved the position after opening. A write at the start would replace "ab" and leave
  // the length at 2; 4 shows that it was appended.
  EXPECT_EQ(file.WriteSequential("cd", 2), 2);
  EXPECT_EQ(file.GetLength(), 4);
}

TEST_F(FileTest, StatusAndTimes) {
  File file(PathOf("times.txt"), base::FileFlagCreateAlways | base::FileFlagWriteAccess |
                                     base::FileFlagWriteAttributesAccess);
  ASSERT_EQ(file.WriteAtOffset(0, "1234", 4), 4);
  const base::WallTime accessed = base::WallTime::UnixEpoch() + base::Duration::FromSeconds(1000);
  const base::WallTime modified = base::WallTime::UnixEpoch() + base::Duration::FromSeconds(2000);
  // Stamped after the write, since a write sets the modification time itself. The two times differ
  // so that swapped fields would show.
  ASSERT_TRUE(file.StampTimes(accessed, modified));
  base::FileStatus status;
  ASSERT_TRUE(file.QueryStatus(&status));
  EXPECT_EQ(status.size, 4);
  EXPECT_FALSE(status.is_directory);
  EXPECT_EQ(status.last_accessed, accessed);
  EXPECT_EQ(status.last_modified, modified);
  // The null time and the maximum time leave a time as it was.
  ASSERT_TRUE(file.StampTimes(base::WallTime(), base::WallTime::Max()));
  ASSERT_TRUE(file.QueryStatus(&status));
  EXPECT_EQ(status.last_accessed, accessed);
  EXPECT_EQ(status.last_modified, modified);
}

TEST_F(FileTest, DirectoriesOpenOnlyWithBackupSemantics) {
  File denied(scratch_.path(), base::FileFlagOpenExisting | base::FileFlagReadAccess);
  EXPECT_EQ(denied.error(), base::FileErrorDenied);
  // Differs from the refused open above only in the backup-semantics flag.
  File directory(scratch_.path(), base::FileFlagOpenExisting | base::FileFlagReadAccess |
                                      base::FileFlagBackupSemantics);
  ASSERT_TRUE(directory.HasHandle());
  base::FileStatus status;
  ASSERT_TRUE(directory.QueryStatus(&status));
  EXPECT_TRUE(status.is_directory);
}

TEST_F(FileTest, LocksCloneAndDeleteOnClose) {
  const FilePath path = PathOf("locked.txt");
  File first(path, base::FileFlagCreateAlways | base::FileFlagWriteAccess);
  // Both Files live in one process, so the second is refused only if the lock belongs to the open
  // file and not to the process.
  File second(path, base::FileFlagOpenExisting | base::FileFlagWriteAccess);
  EXPECT_EQ(first.LockWhole(), base::FileErrorNone);
  EXPECT_NE(second.LockWhole(), base::FileErrorNone);  // held elsewhere: never waits
  EXPECT_EQ(first.UnlockWhole(), base::FileErrorNone);
  EXPECT_EQ(second.LockWhole(), base::FileErrorNone);

  File clone = first.CloneHandle();
  ASSERT_TRUE(clone.HasHandle());
  // A clone has a descriptor of its own but the same file behind it: the three bytes written
  // through it show in first's length.
  EXPECT_NE(clone.SystemHandle(), first.SystemHandle());
  EXPECT_EQ(clone.WriteSequential("abc", 3), 3);
  EXPECT_EQ(first.GetLength(), 3);
  EXPECT_EQ(File().CloneHandle().error(), base::FileErrorGeneric);

  {
    // The inner block makes the destructor run before the path is checked; the file is usable
    // until then.
    File temporary(PathOf("gone.txt"), base::FileFlagCreateNew | base::FileFlagWriteAccess |
                                           base::FileFlagDeleteOnClose);
    ASSERT_TRUE(temporary.HasHandle());
    EXPECT_EQ(temporary.WriteSequential("x", 1), 1);
  }
  EXPECT_EQ(access(PathOf("gone.txt").ToUtf8Text().c_str(), F_OK), -1);
}

TEST_F(FileTest, MovingKeepsOneOwner) {
  File source(PathOf("moved.txt"),
              base::FileFlagCreateAlways | base::FileFlagWriteAccess | base::FileFlagOverlapped);
  const intptr_t handle = source.SystemHandle();
  File target(std::move(source));
  // Reads the moved-from object on purpose: if it still held the handle, two owners would close
  // it.
  EXPECT_FALSE(source.HasHandle());
  EXPECT_EQ(target.SystemHandle(), handle);
  EXPECT_TRUE(target.async());
  EXPECT_TRUE(target.created());
  File assigned;
  assigned = std::move(target);
  EXPECT_EQ(assigned.SystemHandle(), handle);
  // After this no File owns the handle, so it is passed straight to another one, which goes on
  // writing with it.
  const intptr_t taken = assigned.TakeHandle();
  EXPECT_EQ(taken, handle);
  EXPECT_FALSE(assigned.HasHandle());
  File adopted(taken);
  EXPECT_EQ(adopted.WriteSequential("z", 1), 1);
}

// Records what the file code tells it.
class RecordingTracer : public base::FileTracer {
 public:
  bool IsActive() override { return true; }
  // Numbers from 1, so the first File registered gets id 1.
  void RegisterFile(int32_t* trace_id) override { *trace_id = ++registered; }
  void ForgetFile(int32_t* trace_id) override { forgotten.push_back(*trace_id); }
  void OperationStarted(const char* operation, int32_t* trace_id, const std::u16string* path,
                        int64_t size) override {
    // Gives entries such as "WriteAtOffset#1:3": name, id, size.
    started.push_back(std::string(operation) + "#" + std::to_string(*trace_id) + ":" +
                      std::to_string(size));
    // Overwritten by every operation, so after the test it holds the path passed with the final
    // Close.
    last_path = *path;
  }
  void OperationFinished(const char* operation, int32_t* trace_id) override {
    finished.push_back(operation);
  }

  int32_t registered = 0;
  std::vector<int32_t> forgotten;
  std::vector<std::string> started;
  std::vector<std::string> finished;
  std::u16string last_path;
};

TEST_F(FileTest, TracedOperationsReachTheInstalledTracer) {
  RecordingTracer tracer;
  // Installed before the File is made, because registration happens then. The tracer is a local,
  // so it must be removed before this function returns.
  base::InstallFileTracer(&tracer);
  const FilePath path = PathOf("traced.txt");
  {
    File file(path,
              base::FileFlagCreateAlways | base::FileFlagReadAccess | base::FileFlagWriteAccess);
    file.WriteAtOffset(0, "abc", 3);
    char buffer[4];
    file.ReadAtOffset(0, buffer, -1);  // refused before any system call: not traced
    file.ReadAtOffset(0, buffer, 4);
    file.GetLength();
  }
  // Comes after the block so that the File's closing and forgetting are still recorded.
  base::InstallFileTracer(nullptr);
  // Sizes are those asked for: the read logs 4 although the file holds 3 bytes.
  const std::vector<std::string> kStarted = {"Initialize#1:0", "WriteAtOffset#1:3",
                                             "ReadAtOffset#1:4", "GetLength#1:0", "Close#1:0"};
  EXPECT_EQ(tracer.started, kStarted);
  EXPECT_EQ(tracer.finished.size(), kStarted.size());
  EXPECT_EQ(tracer.last_path, path.Text());
  EXPECT_EQ(tracer.forgotten, std::vector<int32_t>{1});
}

}  // namespace
