#include "runtime_base/heap/push_registers.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdint.h>

// Calls KilnPushRegistersAndScan(first, second, scan) with r12 set to ~value for the duration of
// the call, restoring r12 afterwards. Only the complemented value is ever in r12, so the scan
// can only find it through the trampoline's spill (the callers hold `value`, not its complement).
extern "C" void KilnTestScanWithR12(uint64_t value, void* first, void* second,
                                    runtime_base::StackScanFunction scan);
asm(R"(
  .text
  .globl KilnTestScanWithR12
  .type KilnTestScanWithR12, @function
KilnTestScanWithR12:
  pushq %r12
  movq %rdi, %r12
  notq %r12
  movq %rsi, %rdi
  movq %rdx, %rsi
  movq %rcx, %rdx
  call KilnPushRegistersAndScan
  popq %r12
  ret
  .size KilnTestScanWithR12, .-KilnTestScanWithR12
  .section .note.GNU-stack,"",@progbits
  .text
)");

namespace runtime_base {
namespace {

struct ScanResult {
  uint64_t wanted_complement_of;
  bool found_in_block = false;
  bool found_anywhere = false;
  uintptr_t stack_pointer = 0;
};

KILN_NO_SANITIZE_ADDRESS void FindValue(void* first, void* second, void* stack_pointer) {
  auto* result = static_cast<ScanResult*>(first);
  auto* stack_end = static_cast<uintptr_t*>(second);
  uint64_t wanted = ~result->wanted_complement_of;
  result->stack_pointer = reinterpret_cast<uintptr_t>(stack_pointer);
  auto* words = static_cast<uint64_t*>(stack_pointer);
  for (int i = 0; i < kPushedRegisterBytes / 8; ++i) {
    if (words[i] == wanted) result->found_in_block = true;
  }
  for (uint64_t* word = words; reinterpret_cast<uintptr_t>(word) < *stack_end; ++word) {
    if (*word == wanted) result->found_anywhere = true;
  }
}

TEST(PushRegistersAndScanTest, TheScanSeesAValueHeldOnlyInACalleeSavedRegister) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
  void* low = nullptr;
  size_t size = 0;
  pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  uintptr_t stack_end = reinterpret_cast<uintptr_t>(low) + size;

  ScanResult result{0x5EC2E7C0FFEE1234ull};
  KilnTestScanWithR12(result.wanted_complement_of, &result, &stack_end, &FindValue);
  EXPECT_TRUE(result.found_in_block);
  EXPECT_TRUE(result.found_anywhere);
  EXPECT_EQ(result.stack_pointer % 16, 0u);  // aligned at the call
}

TEST(PushRegistersAndScanTest, PassesItsArgumentsThrough) {
  static void* seen[2];
  int a = 0, b = 0;
  PushRegistersAndScan(&a, &b, [](void* first, void* second, void*) {
    seen[0] = first;
    seen[1] = second;
  });
  EXPECT_EQ(seen[0], &a);
  EXPECT_EQ(seen[1], &b);
}

}  // namespace
}  // namespace runtime_base
