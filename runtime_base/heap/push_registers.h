// PushRegistersAndScan: spills the callee-saved registers onto the stack before a conservative
// stack scan, so that a reference held only in a register is seen in memory.
//
//   void Scan(void* heap, void* visitor, void* stack_pointer) {
//     // scan [stack_pointer, stack start) for references
//   }
//   runtime_base::PushRegistersAndScan(heap, visitor, &Scan);
//
// x86-64 System V: the trampoline pushes an 8-byte zero (keeping the stack 16-byte aligned at
// the call) and the six callee-saved registers (rbx, rbp, r12 to r15), calls scan(a, b, sp) with
// the stack pointer after the pushes, then drops the 56 pushed bytes without reloading anything.
// It runs on the calling thread's stack and may be used by any thread. A scan function reads
// stack memory that the address sanitizer keeps as redzones, so it is declared
// KILN_NO_SANITIZE_ADDRESS.

#ifndef RUNTIME_BASE_HEAP_PUSH_REGISTERS_H_
#define RUNTIME_BASE_HEAP_PUSH_REGISTERS_H_

#define KILN_NO_SANITIZE_ADDRESS __attribute__((no_sanitize("address")))

namespace runtime_base {

using StackScanFunction = void (*)(void* first, void* second, void* stack_pointer);

extern "C" void KilnPushRegistersAndScan(void* first, void* second, StackScanFunction scan);

inline void PushRegistersAndScan(void* first, void* second, StackScanFunction scan) {
  KilnPushRegistersAndScan(first, second, scan);
}

// Bytes the trampoline pushes: the padding word and six registers.
inline constexpr int kPushedRegisterBytes = 56;

}  // namespace runtime_base

#endif  // RUNTIME_BASE_HEAP_PUSH_REGISTERS_H_
