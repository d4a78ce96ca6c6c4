// ThreadRegisters: the general registers of one x86-64 thread, in the order the kernel's
// register record for debuggers keeps them, as dumps store them.
//
//   crashlib::ThreadRegisters registers = crashlib::RegistersFromContext(*signal_context);
//   uint64_t pc = registers.rip;
//
// The conversion from a signal's context fills what the context holds (the segment bases and
// the data segment selectors are not in it and stay 0). Plain values; async-signal-safe.

#ifndef CRASHLIB_THREAD_REGISTERS_H_
#define CRASHLIB_THREAD_REGISTERS_H_

#include <stdint.h>
#include <ucontext.h>

namespace crashlib {

#if !defined(__x86_64__)
#error "crash dumps are written for x86-64 only"
#endif

struct ThreadRegisters {
  uint64_t r15, r14, r13, r12, rbp, rbx, r11, r10, r9, r8;
  uint64_t rax, rcx, rdx, rsi, rdi, orig_rax, rip, cs, eflags, rsp, ss;
  uint64_t fs_base, gs_base, ds, es, fs, gs;
};
static_assert(sizeof(ThreadRegisters) == 27 * 8);

inline constexpr int kThreadRegisterCount = 27;

ThreadRegisters RegistersFromContext(const ucontext_t& context);

// The registers of a signal context replace the general registers of `registers` (the
// instruction and stack pointers, the flags and the sixteen integer registers); the rest stays.
void OverlayContextRegisters(const ThreadRegisters& from_context, ThreadRegisters* registers);

}  // namespace crashlib

#endif  // CRASHLIB_THREAD_REGISTERS_H_
