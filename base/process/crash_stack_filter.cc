#include "base/process/crash_stack_filter.h"

#include <unistd.h>

#include <atomic>

#include "base/process/call_stack_capture.h"

namespace base {

namespace {

std::atomic<win::TopLevelExceptionFilter> g_previous_filter{nullptr};

}  // namespace

int CrashStackFilter(win::ExceptionPointers* pointers) {
  CallStackCapture::StackTrace(*pointers->context).WriteToDescriptorSignalSafe(STDERR_FILENO);
  win::TopLevelExceptionFilter previous = PreviousExceptionFilter();
  return previous != nullptr ? previous(pointers) : win::kExceptionContinueSearch;
}

win::TopLevelExceptionFilter PreviousExceptionFilter() {
  return g_previous_filter.load(std::memory_order_acquire);
}

void SetPreviousExceptionFilter(win::TopLevelExceptionFilter filter) {
  g_previous_filter.store(filter, std::memory_order_release);
}

void InstallCrashStackFilter() {
  // The first unwind loads the unwinder's library, which must not happen inside a signal handler.
  CallStackCapture::StackTrace(1);
  win::TopLevelExceptionFilter previous = win::SetUnhandledExceptionFilter(&CrashStackFilter);
  // A second installation must not make the filter its own predecessor.
  if (previous != &CrashStackFilter) SetPreviousExceptionFilter(previous);
}

}  // namespace base
