#include "win/diagnostics/stack_walk.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "win/diagnostics/symbol_services.h"

namespace {

// Gives the return addresses seen from `depth` nested calls down.
__attribute__((noinline)) std::vector<void*> CaptureFromDepth(int depth, win::DWORD skip) {
  if (depth == 0) {
    void* frames[16];
    uint16_t count = win::RtlCaptureStackBackTrace(skip, 16, frames, nullptr);
    return std::vector<void*>(frames, frames + count);
  }
  std::vector<void*> frames = CaptureFromDepth(depth - 1, skip);
  asm volatile("" ::: "memory");  // keeps the call from becoming a tail call
  return frames;
}

// The start of the function holding a return address (the byte before it is the call's).
uint64_t FunctionStart(void* address) {
  win::SymbolInfo symbol;
  symbol.MaxNameLen = win::kMaxSymbolNameLength;
  const uint64_t at = reinterpret_cast<uintptr_t>(address) - 1;
  return win::SymFromAddr(win::GetCurrentProcess(), at, nullptr, &symbol) ? symbol.Address : 0;
}

// Frames are told apart by the functions the symbol services name for them.
class StackWalkTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(win::SymInitialize(win::GetCurrentProcess(), nullptr, /*invade_process=*/1));
  }
  void TearDown() override { win::SymCleanup(win::GetCurrentProcess()); }
};

TEST_F(StackWalkTest, CaptureSkipsAndBoundsFrames) {
  std::vector<void*> all = CaptureFromDepth(3, 0);
  ASSERT_GE(all.size(), 5u);
  // Frame 0 lies in the capturing function, the next three in its recursion.
  const uint64_t capturing = reinterpret_cast<uintptr_t>(&CaptureFromDepth);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FunctionStart(all[i]), capturing) << i;

  std::vector<void*> skipped = CaptureFromDepth(3, 2);
  ASSERT_GE(skipped.size(), 3u);
  EXPECT_EQ(FunctionStart(skipped[1]), capturing);
  EXPECT_NE(FunctionStart(skipped[2]), capturing);

  void* frame = nullptr;
  win::DWORD hash = 7;
  EXPECT_EQ(win::RtlCaptureStackBackTrace(0, 0, &frame, &hash), 0);
  EXPECT_EQ(hash, 0u);
}

__attribute__((noinline)) int WalkOwnContext(int depth, std::vector<uint64_t>* walked) {
  if (depth > 0) {
    int result = WalkOwnContext(depth - 1, walked);
    asm volatile("" ::: "memory");
    return result + 1;
  }
  win::ContextRecord context;
  context.ContextFlags = win::kContextAmd64Full;
  getcontext(&context.registers);
  win::StackFrame64 frame;
  while (walked->size() < 20 &&
         win::StackWalk64(win::kImageFileMachineAmd64, win::GetCurrentProcess(),
                          win::GetCurrentThread(), &frame, &context, nullptr,
                          &win::SymFunctionTableAccess64, &win::SymGetModuleBase64, nullptr)) {
    walked->push_back(frame.AddrPC.Offset);
    EXPECT_EQ(frame.AddrPC.Mode, win::kAddrModeFlat);
  }
  return 0;
}

TEST_F(StackWalkTest, WalkFromAContextGivesItsFrameThenItsCallers) {
  std::vector<uint64_t> walked;
  WalkOwnContext(4, &walked);
  ASSERT_GE(walked.size(), 6u);
  const uint64_t walking = reinterpret_cast<uintptr_t>(&WalkOwnContext);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(FunctionStart(reinterpret_cast<void*>(walked[i])), walking) << i;
  }
  EXPECT_NE(FunctionStart(reinterpret_cast<void*>(walked[5])), walking);
}

// The registers of this call (its frame is gone once it returns: such a context is never walked).
__attribute__((noinline)) win::ContextRecord ContextWithFlags(win::DWORD flags) {
  win::ContextRecord context;
  context.ContextFlags = flags;
  getcontext(&context.registers);
  return context;
}

TEST_F(StackWalkTest, RefusedWalks) {
  struct Case {
    const char* name;
    win::DWORD machine;
    win::HANDLE process;
    win::DWORD flags;
  } cases[] = {
      {"another machine", 0x14c, win::GetCurrentProcess(), win::kContextAmd64Full},
      {"another process", win::kImageFileMachineAmd64, 5, win::kContextAmd64Full},
      {"no control registers", win::kImageFileMachineAmd64, win::GetCurrentProcess(),
       win::kContextInteger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::ContextRecord context = ContextWithFlags(c.flags);
    win::StackFrame64 frame;
    win::SetLastError(0);
    EXPECT_FALSE(win::StackWalk64(c.machine, c.process, win::GetCurrentThread(), &frame, &context,
                                  nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(win::GetLastError(), win::kErrorInvalidParameter);
  }
}

TEST_F(StackWalkTest, ModuleBaseAndFunctionTableOfCode) {
  const uint64_t code = reinterpret_cast<uintptr_t>(&WalkOwnContext) + 4;
  Dl_info info;
  ASSERT_NE(dladdr(reinterpret_cast<void*>(code), &info), 0);
  EXPECT_EQ(win::SymGetModuleBase64(win::GetCurrentProcess(), code),
            reinterpret_cast<uintptr_t>(info.dli_fbase));
  EXPECT_NE(win::SymFunctionTableAccess64(win::GetCurrentProcess(), code), nullptr);
  // Memory that holds no code belongs to no module and has no table entry.
  int on_stack = 0;
  const uint64_t data = reinterpret_cast<uintptr_t>(&on_stack);
  EXPECT_EQ(win::SymGetModuleBase64(win::GetCurrentProcess(), data), 0u);
  EXPECT_EQ(win::SymFunctionTableAccess64(win::GetCurrentProcess(), data), nullptr);
  EXPECT_EQ(win::SymGetModuleBase64(win::GetCurrentProcess(), 0), 0u);
}

}  // namespace
