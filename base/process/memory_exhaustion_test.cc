#include "base/process/memory_exhaustion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <new>

#include "base/process/internal/signal_safe_symbolizer.h"
#include "win/exceptions/unhandled_exception_filter.h"

namespace {

// Reports what the crash handling saw, then lets the exception end the process.
int ReportingFilter(win::ExceptionPointers* pointers) {
  base::internal::SignalSafeWriter out(STDERR_FILENO);
  out.Text("exception ");
  out.Hex(pointers->record->code);
  out.Text(" arguments ");
  out.Decimal(pointers->record->argument_count);
  out.Text(" size ");
  out.Decimal(pointers->record->arguments[0]);
  out.Text("\n");
  return win::kExceptionContinueSearch;
}

TEST(MemoryExhaustionDeathTest, AbortRaisesTheExceptionWithTheSizeAndNeverReturns) {
  EXPECT_EXIT(
      {
        win::SetUnhandledExceptionFilter(&ReportingFilter);
        base::AbortOnMemoryExhaustion(12345);
        fprintf(stderr, "returned\n");
      },
      testing::ExitedWithCode(base::kOutOfMemoryExceptionCode & 0xFF),
      "^exception 0xe0000008 arguments 1 size 12345\n$");
}

TEST(MemoryExhaustionDeathTest, FailedAllocationEndsTheProcessAfterInstall) {
#if defined(KILN_SANITIZER_BUILD)
  GTEST_SKIP() << "sanitizers keep their own allocator";
#else
  // Far more than any machine has: the allocator refuses it at once.
  static volatile size_t huge = size_t{1} << 50;
  EXPECT_EXIT(
      {
        win::SetUnhandledExceptionFilter(&ReportingFilter);
        base::InstallMemoryExhaustionAbort();
        void* memory = ::operator new(huge);
        fprintf(stderr, "allocated %p\n", memory);
      },
      testing::ExitedWithCode(8), "^exception 0xe0000008 arguments 1 size 1125899906842624\n$");
  EXPECT_EXIT(
      {
        win::SetUnhandledExceptionFilter(&ReportingFilter);
        base::InstallMemoryExhaustionAbort();
        char* memory = new (std::nothrow) char[huge];
        fprintf(stderr, "allocated %p\n", static_cast<void*>(memory));
      },
      testing::ExitedWithCode(8), "size 1125899906842624");
#endif
}

TEST(MemoryExhaustionTest, WithoutInstallFailuresStayStandard) {
#if defined(KILN_SANITIZER_BUILD)
  GTEST_SKIP() << "sanitizers keep their own allocator";
#else
  static volatile size_t huge = size_t{1} << 50;
  EXPECT_THROW(::operator delete(::operator new(huge)), std::bad_alloc);
  EXPECT_EQ(new (std::nothrow) char[huge], nullptr);
#endif
}

}  // namespace
