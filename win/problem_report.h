// Reports of problems our Windows layer meets on its own (a corrupt registry file kept aside), for
// the log of the program above it.
//
//   win::ReportProblem("the registry file " + path + " is corrupt; started anew");
//   win::ReportProblem("the registry file " + path + " cannot be moved aside", errno);
//
// This layer sits below logging, so each report goes to a sink that logging installs as it is
// loaded (base/process/logging.cc); it writes the line as an error message of the reporting file
// and line, which reaches the log handler and the log destinations. Without a sink the line goes to
// standard error. The sink is set during start-up or by a test before other threads report; any
// thread may report.

#ifndef WIN_PROBLEM_REPORT_H_
#define WIN_PROBLEM_REPORT_H_

#include <string_view>

namespace win {

// Takes the reporting source file and line, the errno value the problem came with (0 for none)
// and the text, one line without its line break.
using ProblemReportSink = void (*)(const char* file, int line, int system_error,
                                   std::string_view text);

// Hands the report to the sink; without one, writes the text to standard error in one write,
// followed by ": " and the error's text when `system_error` is not 0, and a line break. `file` and
// `line` name the reporting code (the compiler's built-ins fill them in at the call, as
// std::source_location would; the clang of the fuzz builds lacks that header's support). Leaves
// errno as it was.
void ReportProblem(std::string_view text, int system_error = 0, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE());

// Replaces the sink (null: standard error) and gives the previous one.
ProblemReportSink SetProblemReportSink(ProblemReportSink sink);

}  // namespace win

#endif  // WIN_PROBLEM_REPORT_H_
