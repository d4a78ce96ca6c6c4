/*
 * Takes the sink away for a moment and checks the exact text of the fallback output.
 */
#include "win/problem_report.h"

#include <errno.h>

#include <string>

#include <gtest/gtest.h>

namespace win {
namespace {

TEST(ProblemReportTest, WithoutASinkTheLineGoesToStandardError) {
  const ProblemReportSink logging_sink = SetProblemReportSink(nullptr);
  EXPECT_NE(logging_sink, nullptr);  // installed by logging before main
  testing::internal::CaptureStderr();
  ReportProblem("plain");
  ReportProblem("with the error", ENOENT);
  const std::string written = testing::internal::GetCapturedStderr();
  // Put back before the comparison, so that later reports reach logging even when it fails.
  SetProblemReportSink(logging_sink);
  EXPECT_EQ(written, "plain\nwith the error: No such file or directory\n");
}

}  // namespace
}  // namespace win
