/*
 * Covers verbosity tables from the inside out: parsed entries and the levels they give, the
 * wildcard matcher alone, the active table behind KILN_VLOG, and finally the real command-line
 * switches. The switch test starts its own executable again as a child, because InitLogging may
 * put a table in place only once per process.
 */
#include "base/process/verbose_logging.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/check/test/child_process_tests.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"

namespace base {
namespace {

class VerboseLoggingTest : public testing::Test {
 protected:
  // Tests and table constructors write this process-wide threshold. Without the reset, a later
  // test that expects level 0 for an unmatched file could see a leftover -2.
  void TearDown() override { LogSeverityThreshold = 0; }
};

int32_t LevelFor(const VerbosityTable& table, const char* file) {
  return table.LevelForFile(StringSpan(file));
}

TEST_F(VerboseLoggingTest, PatternsByModuleAndPath) {
  VerbosityTable table("", "task_loop=1,*/net/*=3,both=5");
  ASSERT_EQ(table.entries().size(), 3u);
  EXPECT_EQ(table.entries()[0].match_target, VerbosityPattern::kModuleName);
  EXPECT_EQ(table.entries()[1].match_target, VerbosityPattern::kWholePath);
  EXPECT_EQ(LevelFor(table, "base/tasks/task_loop.cc"), 1);
  EXPECT_EQ(LevelFor(table, "base/tasks/task_loop_inl.h"), 1);  // The module suffix is ignored.
  EXPECT_EQ(LevelFor(table, "app\\net\\fetch.cc"), 3);          // '/' matches '\'.
  EXPECT_EQ(LevelFor(table, "x/net/task_loop.cc"), 1);          // The first entry wins.
  EXPECT_EQ(LevelFor(table, "other.cc"), 0);                    // -LogSeverityThreshold.
  // Set after the table was built, to show that the global level is looked up at each call and not
  // stored.
  LogSeverityThreshold = -2;
  EXPECT_EQ(LevelFor(table, "other.cc"), 2);
}

TEST_F(VerboseLoggingTest, GlobalLevelAndInvalidValues) {
  VerbosityTable valid("2", "");
  EXPECT_EQ(LogSeverityThreshold, -2);
  // The threshold is already -2 here, so a rejected value that reset it to 0 would be noticed as
  // well as one that was accepted as 3.
  VerbosityTable leading_space(" 3", "");
  EXPECT_EQ(LogSeverityThreshold, -2);
  VerbosityTable trailing_letter("3x", "");
  EXPECT_EQ(LogSeverityThreshold, -2);
  // Level values keep their leading digits; a pair without '=' matches no real file.
  VerbosityTable table("", "a=4x,b=x,c=99999999999,noequals");
  ASSERT_EQ(table.entries().size(), 4u);
  EXPECT_EQ(table.entries()[0].level, 4);
  EXPECT_EQ(table.entries()[1].level, 0);
  // The number does not fit in 32 bits and is held at the largest int32_t.
  EXPECT_EQ(table.entries()[2].level, 2147483647);
  EXPECT_EQ(table.entries()[3].pattern, "");
  // The pair without '=' has an empty pattern, which matches only an empty module name. The file
  // therefore gets the global level 2 left by the first table.
  EXPECT_EQ(LevelFor(table, "noequals.cc"), 2);
}

TEST_F(VerboseLoggingTest, Matching) {
  // The subjects "abc" and "abcb" against "*b" show that a match must reach the end of the
  // subject: the star has to pass over the first b and stop before the last.
  const struct {
    const char* subject;
    const char* pattern;
    bool matches;
  } kCases[] = {
      {"", "", true},        {"a", "", false},      {"abc", "abc", true},
      {"abc", "ABC", false}, {"abc", "a?c", true},  {"ac", "a?c", false},
      {"abc", "a*c", true},  {"ac", "a*c", true},   {"abc", "*", true},
      {"", "*", true},       {"", "**", true},      {"", "?", false},
      {"abc", "a**", true},  {"abc", "*b", false},  {"abcb", "*b", true},
      {"a/b", "a\\b", true}, {"a\\b", "a/b", true}, {"a/b", "a?b", true},
      {"ab", "abc", false},  {"abc", "ab", false},  {"x/y/z.cc", "*/z*", true},
  };
  for (const auto& c : kCases) {
    // Names the failing row, since all rows share one expectation.
    SCOPED_TRACE(std::string(c.subject) + " ~ " + c.pattern);
    EXPECT_EQ(MatchVerbosityPattern(StringSpan(c.subject), StringSpan(c.pattern)), c.matches);
  }
}

TEST_F(VerboseLoggingTest, ActiveTableDecidesVerboseSites) {
  // Without a table the level follows the threshold, but never below -1.
  LogSeverityThreshold = 3;
  // The negated threshold would be -3; the lower bound raises it to -1.
  EXPECT_EQ(GetVerboseLevelForFile(__FILE__, sizeof(__FILE__)), -1);
  LogSeverityThreshold = -1;
  EXPECT_EQ(GetVerboseLevelForFile(__FILE__, sizeof(__FILE__)), 1);
  LogSeverityThreshold = 0;

  VerbosityTable table("", "verbose_logging_test=2");
  VerbosityTableOverride active(&table);
  EXPECT_EQ(GetVerboseLevelForFile(__FILE__, sizeof(__FILE__)), 2);
  // A static can be used in the handler without a capture. The vector is never deleted, so no
  // destructor runs for it at exit.
  static std::vector<std::string>* seen = new std::vector<std::string>();
  InstallLogHandler([](int32_t, const char*, int32_t, size_t, const std::string& text) {
    seen->push_back(text);
    return true;
  });
  KILN_VLOG(2) << "shown";
  KILN_VLOG(3) << "hidden";
  // Removed before the checks, because a failing ASSERT returns at once and would leave the
  // handler installed for later tests.
  InstallLogHandler(nullptr);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_NE((*seen)[0].find("VERBOSE2:verbose_logging_test.cc"), std::string::npos);
}

// Runs in a child started by VerboseSwitchesOfTheCommandLine, whose command line carries the
// switches; skipped in a normal run.
KILN_CHILD_PROCESS_TEST_F(VerboseLoggingTest, ChildWithVerboseSwitches) {
  if (getenv("KILN_VERBOSE_LOGGING_CHILD") == nullptr) GTEST_SKIP() << "runs as a child only";
  ASSERT_TRUE(CommandLine::InitProcessInstance());
  ASSERT_TRUE(InitLogging(LogSettings()));
  ASSERT_NE(GetActiveVerbosityTable(), nullptr);
  EXPECT_EQ(LogSeverityThreshold, -1);
  // This file matches the --vmodule pattern and gets 3, while "other.cc" below matches nothing and
  // gets the 1 from --v.
  EXPECT_EQ(GetVerboseLevelForFile(__FILE__, sizeof(__FILE__)), 3);
  EXPECT_EQ(GetVerboseLevelForFile("other.cc", sizeof("other.cc")), 1);
  // The table may be replaced only once.
  EXPECT_DEATH(InitLogging(LogSettings()), "already replaced");
}

TEST_F(VerboseLoggingTest, VerboseSwitchesOfTheCommandLine) {
  // Keeps a child from starting further children.
  if (getenv("KILN_VERBOSE_LOGGING_CHILD") != nullptr) GTEST_SKIP() << "this is the child";
  // The process id is spelled out because system() runs a shell, where /proc/self would no longer
  // mean this test executable.
  std::string command = "KILN_VERBOSE_LOGGING_CHILD=1 /proc/" + std::to_string(getpid()) +
                        "/exe --gtest_filter=VerboseLoggingTest.ChildWithVerboseSwitches --v=1 "
                        "--vmodule=verbose_logging_test=3 > /dev/null 2>&1";
  EXPECT_EQ(system(command.c_str()), 0);
}

}  // namespace
}  // namespace base
