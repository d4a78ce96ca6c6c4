/*
 * Checks the filter text case by case, then the whole path by running this executable again: once
 * to list its tests and once with a filter naming the entry point. The listing check relies on
 * main having called LeaveOutChildProcessTests.
 */
#include "base/check/test/child_process_tests.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "base/check/test/child_test_run.h"

namespace base::test {
namespace {

constexpr char kChildVariable[] = "KILN_CHILD_PROCESS_TESTS_CHILD";

// Ends the child with a code of its own, so the parent knows the filter ran it.
KILN_CHILD_PROCESS_TEST(ChildProcessTestsChild, RunsWhenNamed) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs as a child only";
  // _exit does not flush stdio buffers, so output still held there would be lost.
  fflush(stdout);
  _exit(42);
}

std::string Noted() {
  std::string names;
  for (const std::string& name : ChildProcessTests()) names += (names.empty() ? "" : ":") + name;
  return names;
}

TEST(ChildProcessTestsTest, TheFilterLeavesTheNotedTestsOut) {
  // Expected texts are built from the noted names, so further entry points in this program do not
  // break the cases.
  const std::string noted = Noted();
  ASSERT_NE(noted.find("ChildProcessTestsChild.RunsWhenNamed"), std::string::npos);
  const struct {
    const char* filter;
    std::string expected;
  } cases[] = {
      {"*", "*-" + noted},
      {"", "*-" + noted},
      {"Suite.*", "Suite.*-" + noted},
      {"A.*:B.*-A.Slow", "A.*:B.*-A.Slow:" + noted},
      {"*-", "*-" + noted},
      {"-A.Slow:", "-A.Slow:" + noted},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilterWithoutChildProcessTests(c.filter), c.expected) << c.filter;
  }
}

// The program's test list has no child-process entry point, and a filter naming one still runs
// it.
TEST(ChildProcessTestsTest, AnEntryPointIsNotListedButRunsWhenNamed) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(length, 0);
  // readlink does not terminate its result; the size passed above kept a byte for this.
  self[length] = '\0';
  // popen goes through a shell, where the quotes keep a path with spaces in one piece.
  const std::string command = std::string("'") + self + "' --gtest_list_tests";
  FILE* listing = popen(command.c_str(), "r");
  ASSERT_NE(listing, nullptr);
  std::string listed;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof(buffer), listing)) > 0;)
    listed.append(buffer, got);
  // The status is taken only after reading to the end of the output, so the child is never stuck
  // on a full pipe.
  EXPECT_EQ(pclose(listing), 0);
  EXPECT_NE(listed.find("ChildProcessTestsTest."), std::string::npos) << listed;
  EXPECT_EQ(listed.find("ChildProcessTestsChild."), std::string::npos) << listed;

  EXPECT_EQ(RunTestInChild("ChildProcessTestsChild.RunsWhenNamed", {},
                           {std::string(kChildVariable) + "=1"}),
            42);
}

}  // namespace
}  // namespace base::test
