/*
 * Checks that the top-level filter sees raised exceptions and signals, and that its answer decides
 * whether the process goes on. RecordingFilter is steered through g_answer and leaves what it saw
 * in g_seen. Cases that end the process run inside EXPECT_EXIT, in a child process, so the filters
 * and handlers set there do not reach the other tests; the remaining tests put the original filter
 * back themselves.
 */
#include "win/exceptions/unhandled_exception_filter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "base/check/test/signal_death.h"

namespace {

int g_answer = win::kExceptionContinueSearch;
win::ExceptionRecord g_seen;

int RecordingFilter(win::ExceptionPointers* pointers) {
  // Copies the record, which lives on the stack of the function that called the filter and is gone
  // once that returns.
  g_seen = *pointers->record;
  return g_answer;
}

int OtherFilter(win::ExceptionPointers*) { return win::kExceptionContinueSearch; }

TEST(UnhandledExceptionFilterTest, SettingGivesTheReplacedFilter) {
  win::TopLevelExceptionFilter original = win::SetUnhandledExceptionFilter(&RecordingFilter);
  EXPECT_EQ(win::SetUnhandledExceptionFilter(&OtherFilter), &RecordingFilter);
  EXPECT_EQ(win::SetUnhandledExceptionFilter(original), &OtherFilter);
}

TEST(UnhandledExceptionFilterTest, ContinuableExceptionResumesWhenTheFilterSaysSo) {
  win::TopLevelExceptionFilter original = win::SetUnhandledExceptionFilter(&RecordingFilter);
  g_answer = win::kExceptionContinueExecution;
  const uint64_t arguments[] = {11, 22};
  // Flags of 0 leave the exception continuable; with kExceptionNoncontinuable this call would end
  // the test process.
  win::RaiseException(0xE0000001, 0, 2, arguments);
  EXPECT_EQ(g_seen.code, 0xE0000001u);
  EXPECT_EQ(g_seen.argument_count, 2u);
  EXPECT_EQ(g_seen.arguments[1], 22u);
  EXPECT_EQ(g_seen.signal_number, 0);
  win::SetUnhandledExceptionFilter(original);
}

TEST(UnhandledExceptionFilterDeathTest, RaisedExceptionEndsTheProcessWithItsCode) {
  // Non-continuable: even a filter that asks to continue cannot resume it.
  EXPECT_EXIT(
      {
        win::SetUnhandledExceptionFilter(&RecordingFilter);
        g_answer = win::kExceptionContinueExecution;
        win::RaiseException(0xE0000008, win::kExceptionNoncontinuable, 0, nullptr);
      },
      testing::ExitedWithCode(0x08), "");
  // No filter at all.
  EXPECT_EXIT(
      {
        win::SetUnhandledExceptionFilter(nullptr);
        win::RaiseException(0xE000002A, 0, 0, nullptr);
      },
      testing::ExitedWithCode(0x2A), "");
}

// SIGSEGV maps to 0xC0000005, whose low 8 bits give the exit status 5. For SIGFPE the saved
// default action is put back and the signal raised again, so the child dies of the signal itself.
TEST(UnhandledExceptionFilterDeathTest, FilterAnswerDecidesTheFateOfAFault) {
  // Execute handler: the process ends with the exception code.
  EXPECT_EXIT(
      {
        win::SetUnhandledExceptionFilter(&RecordingFilter);
        g_answer = win::kExceptionExecuteHandler;
        raise(SIGSEGV);
      },
      testing::ExitedWithCode(0x05), "");
  // Continue search: the signal's previous (default) action ends it.
  EXPECT_EXIT(
      {
        win::SetUnhandledExceptionFilter(&RecordingFilter);
        g_answer = win::kExceptionContinueSearch;
        raise(SIGFPE);
      },
      base::test::DiedOfSignal(SIGFPE), "");
}

// Runs in signal context, hence write and _exit rather than stdio and exit. Status 3 and the text
// tell this ending apart from one made by the filter layer.
void PreviousHandler(int) {
  static const char kText[] = "previous handler ran\n";
  write(STDERR_FILENO, kText, sizeof(kText) - 1);
  _exit(3);
}

// The order inside matters: the first SetUnhandledExceptionFilter call saves the handlers it
// finds, so PreviousHandler must be in place before it to become the fallback for SIGBUS.
TEST(UnhandledExceptionFilterDeathTest, ContinueSearchReachesTheEarlierHandler) {
  EXPECT_EXIT(
      {
        signal(SIGBUS, &PreviousHandler);
        win::SetUnhandledExceptionFilter(&RecordingFilter);
        g_answer = win::kExceptionContinueSearch;
        raise(SIGBUS);
      },
      testing::ExitedWithCode(3), "previous handler ran");
}

}  // namespace
