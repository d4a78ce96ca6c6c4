// Problem reports of the Windows layer reach the log through the sink logging installs.

#include <errno.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process/logging.h"
#include "win/problem_report.h"

namespace win {
namespace {

struct Logged {
  int32_t severity;
  std::string file;
  int32_t line;
  std::string message;
};

std::vector<Logged>* g_logged = nullptr;

bool KeepMessage(int32_t severity, const char* file, int32_t line, size_t message_start,
                 const std::string& text) {
  g_logged->push_back({severity, file, line, text.substr(message_start)});
  return true;
}

TEST(ProblemReportTest, ReportsBecomeErrorMessagesOfTheReportingLine) {
  std::vector<Logged> logged;
  g_logged = &logged;
  base::InstallLogHandler(&KeepMessage);
  errno = EAGAIN;
  const int line = __LINE__ + 1;
  ReportProblem("the file f is corrupt; kept as g");
  ReportProblem("the file f cannot be moved aside", ENOENT);
  EXPECT_EQ(errno, EAGAIN);
  base::InstallLogHandler(nullptr);
  g_logged = nullptr;

  const std::string expected[] = {
      "the file f is corrupt; kept as g\n",
      "the file f cannot be moved aside: " + base::SystemErrorToString(ENOENT) + "\n",
  };
  ASSERT_EQ(logged.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(logged[i].severity, base::kLogError);
    EXPECT_EQ(logged[i].file, __FILE__);
    EXPECT_EQ(logged[i].line, line + i);
    EXPECT_EQ(logged[i].message, expected[i]);
  }
}

}  // namespace
}  // namespace win
