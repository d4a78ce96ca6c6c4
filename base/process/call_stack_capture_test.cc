/*
 * Checks what a captured stack holds and how its text reads, mostly by writing a capture to a
 * string stream and searching or matching the result. Small functions that are never inlined put
 * known names on the stack, and hand-built register contexts give traces with a known single
 * frame. Symbol preparation happens once per process, so the test of its failure runs in a fresh
 * child, while another test plants an error code and puts it back. Tests that end in a signal also
 * run in children, where standard error and the way of dying are matched.
 */
#include "base/process/call_stack_capture.h"

#include <elfutils/libdwfl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "base/check/deliberate_fault.h"
#include "base/check/test/signal_death.h"
#include "base/process/crash_stack_filter.h"
#include "base/process/internal/call_stack_symbols.h"
#include "win/diagnostics/symbol_services.h"

namespace {

using base::CallStackCapture;

// Without noinline the compiler could merge this body into the test, and the trace might lose the
// frame that the tests look up by name.
__attribute__((noinline)) CallStackCapture CaptureInNamedFunction() {
  CallStackCapture capture = CallStackCapture::StackTrace();
  asm volatile("" ::: "memory");  // keeps the call from becoming a tail call
  return capture;
}

__attribute__((noinline)) CallStackCapture RecurseThenCapture(int depth) {
  if (depth == 0) return CallStackCapture::StackTrace();
  CallStackCapture capture = RecurseThenCapture(depth - 1);
  asm volatile("" ::: "memory");
  return capture;
}

std::string TextOf(const CallStackCapture& capture) {
  std::ostringstream text;
  capture.WriteToStream(text);
  return text.str();
}

TEST(CallStackCaptureTest, TraceNamesTheCapturingFunctionWithFileAndLine) {
  std::string text = TextOf(CaptureInNamedFunction());
  // A result of 0 from rfind with start position 0 means that the text begins with the header; a
  // header further on would not count.
  EXPECT_EQ(text.rfind("Stack trace:\n", 0), 0u) << text;
  EXPECT_NE(text.find("CaptureInNamedFunction() [0x"), std::string::npos) << text;
  EXPECT_NE(text.find("call_stack_capture_test.cc:"), std::string::npos) << text;
  // The test body's own name has to appear as well, which shows that the walk went on from the
  // capturing function to its caller.
  EXPECT_NE(text.find("TraceNamesTheCapturingFunctionWithFileAndLine"), std::string::npos) << text;
}

TEST(CallStackCaptureTest, FrameCountsAreBounded) {
  size_t count = 0;
  // Depth 80 puts 81 activations of the function on the stack, more than the 62 frames a capture
  // can hold, so the count must stop exactly at the limit.
  CallStackCapture deep = RecurseThenCapture(80);
  EXPECT_NE(deep.Addresses(&count), nullptr);
  EXPECT_EQ(count, CallStackCapture::kMaxFrames);

  CallStackCapture five = CallStackCapture::StackTrace(5);
  EXPECT_NE(five.Addresses(&count), nullptr);
  EXPECT_EQ(count, 5u);

  CallStackCapture none = CallStackCapture::StackTrace(0);
  EXPECT_EQ(none.Addresses(&count), nullptr);
  EXPECT_EQ(count, 0u);
}

// A context whose program counter lies at `pc` and whose frame chain is empty.
ucontext_t ContextAt(uint64_t pc) {
  // Zeroing the whole context keeps stray register values from leading the unwinder to callers
  // that don't exist.
  ucontext_t context = {};
  context.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(pc);
  context.uc_mcontext.gregs[REG_RBP] = 0;
  return context;
}

TEST(CallStackCaptureTest, FramesWithoutSymbolOrLineLeaveThoseParts) {
  // Comparing the complete text also proves that the walk ended after the one frame: a second
  // frame line would break the equality.
  std::string unknown = TextOf(CallStackCapture::StackTrace(ContextAt(0x10)));
  EXPECT_EQ(unknown, "Stack trace:\n    (no symbol) [0x10]\n");

  // A function of a library installed without its debug information: a symbol but no line. The
  // frame address is one past the function's start, as a return address would be.
  uint64_t in_library = reinterpret_cast<uintptr_t>(&dwfl_errno) + 1;
  std::string library = TextOf(CallStackCapture::StackTrace(ContextAt(in_library)));
  EXPECT_NE(library.find("dwfl_errno [0x"), std::string::npos) << library;
  // The bracket followed directly by the line end shows that no file and line part was written
  // after the displacement of 1.
  EXPECT_NE(library.find("+1]\n"), std::string::npos) << library;
}

TEST(CallStackCaptureTest, FailedSymbolSetupListsBareAddresses) {
  // Preparation has to be finished before the error code is planted below; otherwise the first
  // write would run it in the middle of the test.
  ASSERT_TRUE(base::PrepareSymbolEngine());
  EXPECT_TRUE(base::SymbolEngineReady());
  EXPECT_EQ(base::SymbolSetupError(), 0u);
  base::internal::g_symbol_setup_error = 38;
  CallStackCapture capture = CallStackCapture::StackTrace(3);
  std::string text = TextOf(capture);
  // Put back before the checks, so that later tests in this process resolve symbols again even
  // when an expectation here fails.
  base::internal::g_symbol_setup_error = 0;

  size_t count = 0;
  const uint64_t* frames = capture.Addresses(&count);
  std::ostringstream expected;
  expected << "Symbols could not be prepared (error 38); addresses only:\n";
  for (size_t i = 0; i < count; ++i) expected << "    0x" << std::hex << frames[i] << "\n";
  EXPECT_EQ(text, expected.str());
}

// The symbol services refuse a second session: a process that started one before the trace
// writer did sees the writer's preparation fail, with the services' error code, and keeps that
// answer.
TEST(CallStackCaptureDeathTest, PreparationFailureIsRememberedWithItsCode) {
  // A child that starts afresh: this process may have prepared the symbols already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child opens its own symbol session first, so the preparation started by Print is the one
  // refused. It exits with 0 only if preparation counts as run, a repeated call still gives false
  // and the code is 183. The pattern is anchored at both ends, so two bare addresses must be all
  // that follows the failure line.
  EXPECT_EXIT(
      {
        win::SymInitialize(win::GetCurrentProcess(), nullptr, 1);
        CallStackCapture::StackTrace(2).Print();
        bool second = base::PrepareSymbolEngine();
        _exit(base::SymbolEngineReady() && !second && base::SymbolSetupError() == 183 ? 0 : 1);
      },
      testing::ExitedWithCode(0),
      "^Symbols could not be prepared \\(error 183\\); addresses only:\n"
      "    0x[0-9a-f]+\n    0x[0-9a-f]+\n$");
}

TEST(CallStackCaptureTest, WritingStopsWhenTheStreamFails) {
  std::ostringstream text;
  // The stream has failed before the first write, so even the header line must be missing.
  text.setstate(std::ios::badbit);
  CaptureInNamedFunction().WriteToStream(text);
  EXPECT_EQ(text.str(), "");
}

// getcontext records a program counter inside this function, so the trace has to begin here and
// not in the capture code.
__attribute__((noinline)) CallStackCapture CaptureFromOwnContext() {
  ucontext_t context;
  getcontext(&context);
  CallStackCapture capture = CallStackCapture::StackTrace(context);
  asm volatile("" ::: "memory");
  return capture;
}

TEST(CallStackCaptureTest, ContextWalkStartsAtTheContextsFunction) {
  std::string text = TextOf(CaptureFromOwnContext());
  std::string::size_type first_line = text.find('\n') + 1;
  // The frame line starts with 4 spaces and the 21 characters of "(anonymous namespace)", so the
  // "::" before the function name stands at offset 4 + 21 = 25.
  EXPECT_EQ(text.find("::CaptureFromOwnContext() [", first_line), first_line + 25) << text;
  EXPECT_NE(text.find("ContextWalkStartsAtTheContextsFunction"), std::string::npos) << text;
}

TEST(CallStackCaptureTest, ModuleFilePathNamesTheTestExecutable) {
  std::u16string path = base::GetModuleFilePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], u'/');
  EXPECT_NE(path.find(u"base_unittests"), std::u16string::npos);
}

int g_previous_answer = 0;
int PreviousFilter(win::ExceptionPointers*) { return g_previous_answer; }

TEST(CrashStackFilterTest, HandsOnThePreviousFiltersAnswer) {
  ucontext_t context;
  getcontext(&context);
  win::ExceptionRecord record;
  win::ExceptionPointers pointers{&record, &context};

  base::SetPreviousExceptionFilter(nullptr);
  EXPECT_EQ(base::CrashStackFilter(&pointers), win::kExceptionContinueSearch);

  base::SetPreviousExceptionFilter(&PreviousFilter);
  // This answer differs from the one given without a previous filter, so the check can tell a
  // handed-on answer from the default.
  g_previous_answer = win::kExceptionExecuteHandler;
  EXPECT_EQ(base::CrashStackFilter(&pointers), win::kExceptionExecuteHandler);
  base::SetPreviousExceptionFilter(nullptr);
}

__attribute__((noinline)) KILN_FAULTS_ON_PURPOSE void CrashByNullWrite() {
  // The pointer itself is volatile too, so the compiler can't assume that it is null and replace
  // or drop the store; the fault happens at run time in this function.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
  asm volatile("" ::: "memory");
}

__attribute__((noinline)) void CallThatCrashes() {
  CrashByNullWrite();
  asm volatile("" ::: "memory");
}

TEST(CrashStackFilterDeathTest, CrashInChildPrintsSymbolisedTrace) {
  // The death test runs in a re-executed child; its standard error is matched here.
  EXPECT_EXIT(
      {
        base::InstallCrashStackFilter();
        CallThatCrashes();
      },
      base::test::DiedOfSignal(SIGSEGV),
      "Stack trace:\n    [^\n]*CrashByNullWrite[^\n]*\\[0x[0-9a-f]+\\+[0-9]+\\]\n"
      "    [^\n]*CallThatCrashes");
}

// The pattern lets other frames come before raise, since the signal may be sent from a function
// further in. The C library can list the same function as gsignal, so both names match.
TEST(CrashStackFilterDeathTest, AbortIsTracedAndStillEndsTheProcess) {
  EXPECT_EXIT(
      {
        base::InstallCrashStackFilter();
        raise(SIGABRT);
      },
      base::test::DiedOfSignal(SIGABRT), "Stack trace:\n(    [^\n]*\n)*    (raise|gsignal) ");
}

}  // namespace
