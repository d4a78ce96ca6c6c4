#include "base/files/atomic_file_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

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
TEST(AtomicFileWriteChild, WritesThenStopsBeforeTheMove) {
  const char* target = getenv(kChildTargetVariable);
  if (target == nullptr) GTEST_SKIP() << "runs only as the child of the kill tests";
  base::internal::SetAtomicWriteMoveHookForTesting(&ReportAndStop);
  base::WriteFileAtomically(FilePath::FromUtf8Text(target), NewContents());
  _exit(3);  // not reached: killed in the hook
}

}  // namespace
