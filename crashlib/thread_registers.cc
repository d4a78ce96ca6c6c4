/*
 * Copies the registers of a signal's context into the flat record that dumps store, either as a
 * new record or over an existing one. Both functions are plain assignments, with no allocation or
 * locking.
 */
#include "crashlib/thread_registers.h"

namespace crashlib {

ThreadRegisters RegistersFromContext(const ucontext_t& context) {
  const greg_t* g = context.uc_mcontext.gregs;
  // Zeroed first, so fields the context has no value for, such as orig_rax and fs_base, read as 0.
  ThreadRegisters r = {};
  r.r8 = static_cast<uint64_t>(g[REG_R8]);
  r.r9 = static_cast<uint64_t>(g[REG_R9]);
  r.r10 = static_cast<uint64_t>(g[REG_R10]);
  r.r11 = static_cast<uint64_t>(g[REG_R11]);
  r.r12 = static_cast<uint64_t>(g[REG_R12]);
  r.r13 = static_cast<uint64_t>(g[REG_R13]);
  r.r14 = static_cast<uint64_t>(g[REG_R14]);
  r.r15 = static_cast<uint64_t>(g[REG_R15]);
  r.rdi = static_cast<uint64_t>(g[REG_RDI]);
  r.rsi = static_cast<uint64_t>(g[REG_RSI]);
  r.rbp = static_cast<uint64_t>(g[REG_RBP]);
  r.rbx = static_cast<uint64_t>(g[REG_RBX]);
  r.rdx = static_cast<uint64_t>(g[REG_RDX]);
  r.rax = static_cast<uint64_t>(g[REG_RAX]);
  r.rcx = static_cast<uint64_t>(g[REG_RCX]);
  r.rsp = static_cast<uint64_t>(g[REG_RSP]);
  r.rip = static_cast<uint64_t>(g[REG_RIP]);
  r.eflags = static_cast<uint64_t>(g[REG_EFL]);
  // CSGSFS packs cs, gs and fs in 16-bit pieces, lowest first.
  const uint64_t selectors = static_cast<uint64_t>(g[REG_CSGSFS]);
  // A packed value of 0x33 gives cs 0x33, with gs and fs 0.
  r.cs = selectors & 0xFFFF;
  r.gs = (selectors >> 16) & 0xFFFF;
  r.fs = (selectors >> 32) & 0xFFFF;
  return r;
}

// Copied field by field because a record made from a context holds zeros in fields such as
// fs_base, which a whole-struct copy would write over the values in r.
void OverlayContextRegisters(const ThreadRegisters& c, ThreadRegisters* r) {
  r->r8 = c.r8;
  r->r9 = c.r9;
  r->r10 = c.r10;
  r->r11 = c.r11;
  r->r12 = c.r12;
  r->r13 = c.r13;
  r->r14 = c.r14;
  r->r15 = c.r15;
  r->rdi = c.rdi;
  r->rsi = c.rsi;
  r->rbp = c.rbp;
  r->rbx = c.rbx;
  r->rdx = c.rdx;
  r->rax = c.rax;
  r->rcx = c.rcx;
  r->rsp = c.rsp;
  r->rip = c.rip;
  r->eflags = c.eflags;
}

}  // namespace crashlib
