#include "runtime_base/heap/push_registers.h"

#if !defined(__x86_64__)
#error "the register-spilling trampoline is written for x86-64"
#endif

// first in rdi, second in rsi, scan in rdx. On entry rsp is 8 past a 16-byte boundary (the
// return address); the padding word and six registers (56 bytes) bring it back to a boundary.
asm(R"(
  .text
  .globl KilnPushRegistersAndScan
  .type KilnPushRegistersAndScan, @function
  .p2align 4
KilnPushRegistersAndScan:
  .cfi_startproc
  pushq $0
  .cfi_adjust_cfa_offset 8
  pushq %rbx
  .cfi_adjust_cfa_offset 8
  pushq %rbp
  .cfi_adjust_cfa_offset 8
  pushq %r12
  .cfi_adjust_cfa_offset 8
  pushq %r13
  .cfi_adjust_cfa_offset 8
  pushq %r14
  .cfi_adjust_cfa_offset 8
  pushq %r15
  .cfi_adjust_cfa_offset 8
  movq %rdx, %r8
  movq %rsp, %rdx
  callq *%r8
  addq $56, %rsp
  .cfi_adjust_cfa_offset -56
  retq
  .cfi_endproc
  .size KilnPushRegistersAndScan, .-KilnPushRegistersAndScan
  .section .note.GNU-stack,"",@progbits
  .text
)");
