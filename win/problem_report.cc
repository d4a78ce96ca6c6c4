/*
 * Passes a problem to the installed sink, held in an atomic pointer, or else formats it as one
 * line for standard error.
 */
#include "win/problem_report.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace win {

namespace {

std::atomic<ProblemReportSink> g_sink{nullptr};

void WriteToStandardError(std::string_view text) {
  // write may take only part of the text, so the rest is sent again; an interrupted call is
  // repeated and other failures end the attempt.
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void ReportProblem(std::string_view text, int system_error, const char* file, int line) {
  const int saved_errno = errno;
  if (ProblemReportSink sink = g_sink.load(std::memory_order_acquire)) {
    sink(file, line, system_error, text);
    errno = saved_errno;
    return;
  }
  std::string message(text);
  if (system_error != 0) {
    char buffer[256];
    message += ": ";
    // The returned pointer is used because the GNU strerror_r may leave `buffer` untouched.
    message += strerror_r(system_error, buffer, sizeof(buffer));
  }
  message.push_back('\n');
  WriteToStandardError(message);
  errno = saved_errno;
}

ProblemReportSink SetProblemReportSink(ProblemReportSink sink) {
  return g_sink.exchange(sink, std::memory_order_acq_rel);
}

}  // namespace win
