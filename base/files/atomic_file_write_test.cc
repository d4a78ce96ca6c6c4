#include "base/files/atomic_file_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <string>
#include <vector>

#include "base/check/test/child_process_tests.h"
#include "base/files/directory_walker.h"
#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"

extern char** environ;

namespace {

using base::FilePath;

// What the child helper below reads from its environment.
constexpr char kChildTargetVariable[] = "KILN_ATOMIC_WRITE_CHILD_TARGET";
constexpr char kChildReportVariable[] = "KILN_ATOMIC_WRITE_CHILD_REPORT";
constexpr char kChildFilter[] = "--gtest_filter=AtomicFileWriteChild.WritesThenStopsBeforeTheMove";

std::string NewContents() { return std::string(100000, 'n') + "end"; }

mode_t ModeOf(const FilePath& path) {
  struct stat status;
  EXPECT_EQ(stat(path.ToUtf8Text().c_str(), &status), 0);
  return status.st_mode & 07777;
}

// 4 GiB and 5 bytes of data, most of it never touched: an anonymous mapping reads as zeros
// without taking memory. Only its last page holds bytes of its own, the tail "tail!".
class HugeData {
 public:
  static constexpr uint64_t kSize = (uint64_t{1} << 32) + 5;
  static constexpr char kTail[] = "tail!";

  HugeData() {
    void* mapping = mmap(nullptr, kSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) return;
    bytes_ = static_cast<char*>(mapping);
    std::memcpy(bytes_ + kSize - 5, kTail, 5);
  }
  HugeData(const HugeData&) = delete;
  HugeData& operator=(const HugeData&) = delete;
  ~HugeData() {
    if (bytes_ != nullptr) munmap(bytes_, kSize);
  }
  bool valid() const { return bytes_ != nullptr; }
  base::StringSpan span() const { return base::StringSpan(bytes_, kSize); }

 private:
  char* bytes_ = nullptr;
};

std::vector<std::string> EntriesOf(const FilePath& directory) {
  std::vector<std::string> names;
  base::DirectoryWalker walker(directory, false, base::DirectoryWalker::kFiles);
  for (FilePath path = walker.Next(); !path.empty(); path = walker.Next()) {
    names.push_back(path.LastComponent().ToUtf8Text());
  }
  return names;
}

class AtomicFileWriteTest : public testing::Test {
 protected:
  void SetUp() override {
    base::HistogramRegistry::Instance();
    ASSERT_TRUE(scratch_.CreateUnique());
  }
  FilePath PathOf(const char* name) const { return scratch_.path().AddAsciiComponent(name); }
  std::string Contents(const FilePath& path) {
    std::string contents;
    EXPECT_TRUE(base::ReadWholeFile(path, &contents));
    return contents;
  }

  // Runs the child helper on `target` and kills it once it reports that the temporary file is
  // written and flushed but not yet moved.
  void KillChildBetweenWriteAndMove(const FilePath& target) {
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);  // the child's report descriptor
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      environment.push_back(*variable);
    }
    environment.push_back(std::string(kChildTargetVariable) + "=" + target.ToUtf8Text());
    environment.push_back(std::string(kChildReportVariable) + "=3");
    std::vector<char*> environment_pointers;
    for (std::string& variable : environment) environment_pointers.push_back(variable.data());
    environment_pointers.push_back(nullptr);
    std::string executable = "/proc/self/exe";
    char* argv[] = {executable.data(), const_cast<char*>(kChildFilter), nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, executable.c_str(), &actions, nullptr, argv,
                          environment_pointers.data()),
              0);
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);

    char reported = 0;
    ASSERT_EQ(read(report[0], &reported, 1), 1) << "the child ended before the move";
    close(report[0]);
    EXPECT_EQ(reported, 'w');
    // The new contents are complete in the temporary file beside the target.
    bool complete_temporary = false;
    for (const std::string& name : EntriesOf(target.Parent())) {
      if (name != target.LastComponent().ToUtf8Text()) {
        complete_temporary |= Contents(target.Parent().AddAsciiComponent(name)) == NewContents();
      }
    }
    EXPECT_TRUE(complete_temporary);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
  }

  base::TemporaryDirectory scratch_;
};

TEST_F(AtomicFileWriteTest, WritesNewAndReplacesExistingTargets) {
  const FilePath target = PathOf("state.json");
  EXPECT_TRUE(base::WriteFileAtomically(target, "first"));
  EXPECT_EQ(Contents(target), "first");
  // The plain move refuses an existing target; the replacement puts the new contents in place.
  EXPECT_TRUE(base::WriteFileAtomically(target, "second, longer"));
  EXPECT_EQ(Contents(target), "second, longer");
  EXPECT_TRUE(base::WriteFileAtomically(target, ""));
  EXPECT_EQ(Contents(target), "");
  EXPECT_EQ(EntriesOf(scratch_.path()), std::vector<std::string>{"state.json"});
}

TEST_F(AtomicFileWriteTest, FailuresLeaveTheTargetAndNoTemporaryFile) {
  base::LinearBucketHistogram* failures =
      base::LinearBucketHistogram::GetOrCreate(base::kAtomicWriteFailureHistogramName, 1, 6, 7, 1);
  const int32_t creating_before = failures->CopySamples()->GetCount(
      static_cast<int32_t>(base::AtomicWriteFailure::kCreatingTemporaryFile));
  EXPECT_FALSE(base::WriteFileAtomically(PathOf("no_such_dir").AddAsciiComponent("f"), "x"));
  EXPECT_EQ(failures->CopySamples()->GetCount(
                static_cast<int32_t>(base::AtomicWriteFailure::kCreatingTemporaryFile)),
            creating_before + 1);

  // A directory in the target's place cannot be replaced by a file.
  const FilePath blocked = PathOf("blocked");
  ASSERT_TRUE(base::MakeDirectory(blocked.AddAsciiComponent("inside")));
  const int32_t moving_before = failures->CopySamples()->GetCount(
      static_cast<int32_t>(base::AtomicWriteFailure::kMovingIntoPlace));
  EXPECT_FALSE(base::WriteFileAtomically(blocked, "x"));
  EXPECT_EQ(failures->CopySamples()->GetCount(
                static_cast<int32_t>(base::AtomicWriteFailure::kMovingIntoPlace)),
            moving_before + 1);
  EXPECT_TRUE(base::IsExistingDirectory(blocked.AddAsciiComponent("inside")));
  EXPECT_TRUE(EntriesOf(scratch_.path()).empty());
}

TEST_F(AtomicFileWriteTest, ReplacedFilesKeepTheirModeAndNewFilesAreOwnerOnly) {
  const FilePath fresh = PathOf("fresh");
  ASSERT_TRUE(base::WriteFileAtomically(fresh, "new"));
  EXPECT_EQ(ModeOf(fresh), 0600u);
  for (mode_t mode : {0644, 0664, 0755, 0400, 0600}) {
    SCOPED_TRACE(mode);
    const FilePath target = PathOf("shared");
    ASSERT_EQ(base::WriteWholeFile(target, "old", 3), 3);
    ASSERT_EQ(chmod(target.ToUtf8Text().c_str(), mode), 0);
    ASSERT_TRUE(base::WriteFileAtomically(target, "replaced"));
    EXPECT_EQ(Contents(target), "replaced");
    EXPECT_EQ(ModeOf(target), mode);
    ASSERT_TRUE(base::DeletePath(target, false));
  }
}

// Data over 4 GiB is written whole. The file goes to a memory file system, where writing it
// takes seconds rather than a minute of flushing to disk; the test is skipped without room there.
TEST_F(AtomicFileWriteTest, WritesDataLargerThanFourGibibytes) {
#if defined(__SANITIZE_THREAD__)
  // The thread checker shadows every byte written: 4 GiB of data take several times that.
  GTEST_SKIP() << "4 GiB of data do not fit beside the thread checker's shadow memory";
#endif
  const char kMemoryFileSystem[] = "/dev/shm";
  struct statvfs room;
  if (statvfs(kMemoryFileSystem, &room) != 0 ||
      uint64_t{room.f_bavail} * room.f_frsize < 2 * HugeData::kSize) {
    GTEST_SKIP() << "no room for 4 GiB in " << kMemoryFileSystem;
  }
  HugeData data;
  ASSERT_TRUE(data.valid());
  base::TemporaryDirectory in_memory;
  FilePath directory;
  ASSERT_TRUE(
      base::MakeTempDirectoryIn(FilePath::FromUtf8Text(kMemoryFileSystem), u"atomic", &directory));
  ASSERT_TRUE(in_memory.Set(directory));
  const FilePath target = directory.AddAsciiComponent("huge");

  ASSERT_TRUE(base::WriteFileAtomically(target, data.span()));
  const int descriptor = open(target.ToUtf8Text().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  struct stat status;
  ASSERT_EQ(fstat(descriptor, &status), 0);
  EXPECT_EQ(static_cast<uint64_t>(status.st_size), HugeData::kSize);
  char tail[5] = {};
  EXPECT_EQ(pread(descriptor, tail, 5, static_cast<off_t>(HugeData::kSize - 5)), 5);
  EXPECT_EQ(std::string(tail, 5), HugeData::kTail);
  close(descriptor);
}

// Exits with 0 when writing 4 GiB and 5 bytes to `target` fails under a file size limit of 1 MiB.
[[noreturn]] void WriteHugeDataWithLimitedFileSize(const FilePath& target) {
  HugeData data;
  if (!data.valid()) _exit(2);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = 1 << 20;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
  _exit(base::WriteFileAtomically(target, data.span()) ? 1 : 0);
}

// A write that cannot be completed is a failure, never a success with the size cut to 32 bits.
// The child limits its file size, so that the write stops early without filling a disk.
TEST_F(AtomicFileWriteTest, UnfinishedHugeWriteFailsAndKeepsTheTarget) {
  const FilePath target = PathOf("kept");
  ASSERT_EQ(base::WriteWholeFile(target, "old contents", 12), 12);
  EXPECT_EXIT(WriteHugeDataWithLimitedFileSize(target), testing::ExitedWithCode(0), "");
  EXPECT_EQ(Contents(target), "old contents");
  EXPECT_EQ(EntriesOf(scratch_.path()), std::vector<std::string>{"kept"});
}

TEST_F(AtomicFileWriteTest, KilledBetweenWriteAndMoveLeavesTheOldContents) {
  const FilePath target = PathOf("settings");
  ASSERT_EQ(base::WriteWholeFile(target, "old contents", 12), 12);
  KillChildBetweenWriteAndMove(target);
  EXPECT_EQ(Contents(target), "old contents");
}

TEST_F(AtomicFileWriteTest, KilledBetweenWriteAndMoveLeavesNoTarget) {
  const FilePath target = PathOf("fresh");
  KillChildBetweenWriteAndMove(target);
  EXPECT_FALSE(base::IsExistingPath(target));
}

// Reports on descriptor 3, then waits to be killed.
void ReportAndStop(const FilePath&) {
  const char kWritten = 'w';
  if (write(3, &kWritten, 1) != 1) _exit(2);
  for (;;) pause();
}

// The child side of the tests above; it does nothing unless started by them.
KILN_CHILD_PROCESS_TEST(AtomicFileWriteChild, WritesThenStopsBeforeTheMove) {
  const char* target = getenv(kChildTargetVariable);
  if (target == nullptr) GTEST_SKIP() << "runs only as the child of the kill tests";
  base::internal::SetAtomicWriteMoveHookForTesting(&ReportAndStop);
  base::WriteFileAtomically(FilePath::FromUtf8Text(target), NewContents());
  _exit(3);  // not reached: killed in the hook
}

}  // namespace
