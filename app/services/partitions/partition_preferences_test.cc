#include "app/services/partitions/partition_preferences.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/process/logging.h"
#include "base/tasks/task_loop.h"
#include "base/values/json_reader.h"

namespace app {
namespace {

class PartitionPreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.CreateUnique()); }

  std::unique_ptr<PartitionPreferences> Open() {
    return std::make_unique<PartitionPreferences>(folder_.path(), loop_.task_runner());
  }
  // Runs the writes posted so far.
  void RunWrites() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  base::FilePath File() const {
    return folder_.path().AddAsciiComponent(PartitionPreferences::kFileName);
  }
  void WriteFile(const std::string& text) {
    ASSERT_EQ(base::WriteWholeFile(File(), text.data(), static_cast<int>(text.size())),
              static_cast<int>(text.size()));
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  base::TemporaryDirectory folder_;
};

// A process killed while it rewrites the file leaves the old file or a whole new one: the store
// writes a temporary file and renames it over the old.
TEST_F(PartitionPreferencesTest, AChildKilledMidWriteLeavesAWholeFile) {
  const std::string filler(4 * 1024 * 1024, 'x');
  {
    auto prefs = Open();
    prefs->SetValue("filler", base::Value(filler));
    prefs->SetValue("round", base::Value(0));
    prefs->CommitPendingWrite();
    RunWrites();
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Rewrites the file without end; the parent kills it somewhere inside a write.
    close(ready[0]);
    PartitionPreferences prefs(folder_.path(), loop_.task_runner());
    for (int round = 1;; ++round) {
      prefs.SetValue("round", base::Value(round));
      prefs.CommitPendingWrite();
      if (round == 2 && write(ready[1], "r", 1) != 1) _exit(1);
      RunWrites();
    }
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));

  auto prefs = Open();
  EXPECT_FALSE(prefs->read_error());
  ASSERT_NE(prefs->GetValue("filler"), nullptr);
  EXPECT_EQ(*prefs->GetValue("filler"), base::Value(filler));
  int round = -1;
  ASSERT_NE(prefs->GetValue("round"), nullptr);
  ASSERT_TRUE(prefs->GetValue("round")->AsInteger(&round));
  EXPECT_GE(round, 0);
  EXPECT_FALSE(base::IsExistingPath(File().WithExtensionAdded(u"bad")));
}

TEST_F(PartitionPreferencesTest, ValuesSurviveReopeningThroughOneJsonFile) {
  auto prefs = Open();
  EXPECT_FALSE(prefs->read_error());
  EXPECT_EQ(prefs->GetValue("download.directory"), nullptr);
  prefs->SetValue("download.directory", base::Value("/tmp/d"));
  prefs->SetValue("download.prompt", base::Value(true));
  prefs->SetValue("spell.language", base::Value("fr"));
  prefs->RemoveValue("spell.language");
  EXPECT_TRUE(prefs->HasPendingWrite());
  EXPECT_FALSE(base::IsExistingPath(File()));  // nothing is written before the commit
  prefs->CommitPendingWrite();
  EXPECT_FALSE(prefs->HasPendingWrite());
  RunWrites();
  std::string text;
  ASSERT_TRUE(base::ReadWholeFile(File(), &text));
  EXPECT_NE(base::ReadJson(text), nullptr) << text;

  prefs->SetValue("download.prompt", base::Value(false));
  prefs.reset();  // the destructor writes what is pending
  RunWrites();
  prefs = Open();
  ASSERT_NE(prefs->GetValue("download.directory"), nullptr);
  EXPECT_EQ(*prefs->GetValue("download.directory"), base::Value("/tmp/d"));
  EXPECT_EQ(*prefs->GetValue("download.prompt"), base::Value(false));
  EXPECT_EQ(prefs->GetValue("spell.language"), nullptr);
  // Setting the same value again changes nothing and schedules nothing.
  prefs->SetValue("download.prompt", base::Value(false));
  EXPECT_FALSE(prefs->HasPendingWrite());
}

// Keys inside stored dictionaries (host names, with their dots) stay whole, and keys this version
// does not know survive a rewrite of the file.
TEST_F(PartitionPreferencesTest, LiteralKeysAndUnknownKeysSurviveARewrite) {
  WriteFile(R"({"from.a.later.version": {"x": 1}, "zoom": {"levels": {"a.test": 2.0}}})");
  auto prefs = Open();
  const base::Value* levels = prefs->GetValue("zoom.levels");
  ASSERT_NE(levels, nullptr);
  const base::ValueDictionary* dictionary = nullptr;
  ASSERT_TRUE(levels->AsDictionary(&dictionary));
  EXPECT_EQ(dictionary->size(), 1u);
  EXPECT_EQ(std::string(dictionary->begin()->key), "a.test");
  prefs->SetValue("download.prompt", base::Value(true));
  prefs.reset();
  RunWrites();
  std::string text;
  ASSERT_TRUE(base::ReadWholeFile(File(), &text));
  EXPECT_NE(text.find("\"from.a.later.version\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"a.test\""), std::string::npos) << text;
}

TEST_F(PartitionPreferencesTest, UnreadableFilesStartEmptyAndAreKeptAside) {
  struct Case {
    const char* text;
  } cases[] = {{"{not json"}, {"[1, 2]"}, {"\"text\""}, {""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(c.text);
    auto prefs = Open();
    EXPECT_TRUE(prefs->read_error());
    EXPECT_TRUE(prefs->values().empty());
    std::string kept;
    ASSERT_TRUE(base::ReadWholeFile(File().WithExtensionAdded(u"bad"), &kept));
    EXPECT_EQ(kept, c.text);
    prefs->SetValue("a", base::Value(1));
    prefs.reset();
    RunWrites();
    EXPECT_FALSE(Open()->read_error());
  }
}

TEST_F(PartitionPreferencesTest, InMemoryStoreWritesNothing) {
  PartitionPreferences prefs(base::FilePath(), loop_.task_runner());
  prefs.SetValue("a.b", base::Value(2));
  EXPECT_EQ(*prefs.GetValue("a.b"), base::Value(2));
  EXPECT_FALSE(prefs.HasPendingWrite());
  EXPECT_TRUE(prefs.file_path().empty());
  prefs.CommitPendingWrite();
  RunWrites();
}

// A write that fails (the folder is gone) says so on standard error also with logging off, and
// only once it has failed; a later good write is silent.
TEST_F(PartitionPreferencesTest, AFailedWriteIsReportedWithLoggingOff) {
  auto prefs = Open();
  // Stores `value` and writes it, giving what reached standard error meanwhile.
  const auto write = [&](int value) {
    prefs->SetValue("a", base::Value(value));
    testing::internal::CaptureStderr();
    prefs->CommitPendingWrite();
    RunWrites();
    return testing::internal::GetCapturedStderr();
  };
  const int32_t threshold = base::LogSeverityThreshold;
  base::LogSeverityThreshold = base::kLogFatal;
  ASSERT_TRUE(base::DeletePath(folder_.path(), true));
  const std::string failed = write(1);
  ASSERT_TRUE(base::CreateDirectoryTree(folder_.path(), nullptr));
  const std::string written = write(2);
  base::LogSeverityThreshold = threshold;
  EXPECT_NE(failed.find("preferences not written: " + File().ToUtf8Text()), std::string::npos)
      << failed;
  EXPECT_EQ(written, "");
  EXPECT_TRUE(base::IsExistingPath(File()));
}

}  // namespace
}  // namespace app
