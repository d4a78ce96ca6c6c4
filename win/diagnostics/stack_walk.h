// Capturing call stacks: the current thread's return addresses, and a frame-by-frame walk from a
// register context (a signal's, or one taken with getcontext).
//
//   void* frames[62];
//   uint16_t count = win::RtlCaptureStackBackTrace(0, 62, frames, nullptr);
//
//   win::ContextRecord copy = {win::kContextAmd64Full, *signal_context};
//   win::StackFrame64 frame = {};
//   frame.AddrPC = {pc, win::kAddrModeFlat};   // and AddrFrame, AddrStack likewise
//   while (win::StackWalk64(win::kImageFileMachineAmd64, win::GetCurrentProcess(),
//                           win::GetCurrentThread(), &frame, &copy, nullptr,
//                           &win::SymFunctionTableAccess64, &win::SymGetModuleBase64, nullptr)) {
//     Use(frame.AddrPC.Offset);
//   }
//
// On Linux the capture is the system unwinder's (backtrace(3)). The walk first looks for the
// context's program counter among the frames the unwinder sees from the walking call (true for a
// signal context on this thread's stack: the unwinder follows the signal frame) and goes on from
// there; otherwise it follows the frame-pointer chain from the context's frame register, reading
// each link through a call that fails in place of faulting. Only the current process and thread
// can be walked. Any thread; both calls take no lock and allocate nothing once the unwinder is
// loaded (the first capture of the process loads it, so capture once before a crash can come).

#ifndef WIN_DIAGNOSTICS_STACK_WALK_H_
#define WIN_DIAGNOSTICS_STACK_WALK_H_

#include <stdint.h>
#include <ucontext.h>

#include "win/kernel/handles.h"

namespace win {

inline constexpr DWORD kImageFileMachineAmd64 = 0x8664;  // IMAGE_FILE_MACHINE_AMD64
inline constexpr DWORD kContextAmd64 = 0x100000;         // CONTEXT_AMD64
inline constexpr DWORD kContextControl = kContextAmd64 | 0x1;
inline constexpr DWORD kContextInteger = kContextAmd64 | 0x2;
// Control and integer registers: what a walk reads.
inline constexpr DWORD kContextAmd64Full = 0x100003;

// A thread's registers as a walk reads and updates them: the flags say which parts are valid.
struct ContextRecord {
  DWORD ContextFlags = 0;
  ucontext_t registers = {};
};

inline constexpr DWORD kAddrModeFlat = 3;  // AddrModeFlat

struct Address64 {
  uint64_t Offset = 0;
  uint16_t Segment = 0;
  DWORD Mode = 0;
};

// One frame of a walk. Zero it before the first call and set the three addresses from the
// context; each successful call leaves the next frame in it. The reserved words carry the walk's
// position between calls and must not be touched.
struct StackFrame64 {
  Address64 AddrPC;
  Address64 AddrReturn;
  Address64 AddrFrame;
  Address64 AddrStack;
  Address64 AddrBStore;
  void* FuncTableEntry = nullptr;
  uint64_t Params[4] = {};
  BOOL Far = 0;
  BOOL Virtual = 0;
  uint64_t Reserved[3] = {};
};

using ReadProcessMemoryRoutine64 = BOOL (*)(HANDLE process, uint64_t base_address, void* buffer,
                                            DWORD size, DWORD* bytes_read);
using FunctionTableAccessRoutine64 = void* (*)(HANDLE process, uint64_t address);
using GetModuleBaseRoutine64 = uint64_t (*)(HANDLE process, uint64_t address);
using TranslateAddressRoutine64 = uint64_t (*)(HANDLE process, HANDLE thread, Address64* address);

// Fills `frames` with up to `frames_to_capture` return addresses of the calling thread,
// innermost first (the calling function's own return address is not among them: frame 0 is the
// point in the caller of RtlCaptureStackBackTrace), after skipping `frames_to_skip`; gives how
// many were stored. `hash` (may be null) receives 0: no hash is kept.
uint16_t RtlCaptureStackBackTrace(DWORD frames_to_skip, DWORD frames_to_capture, void** frames,
                                  DWORD* hash);

// Advances `frame` by one frame of the stack described by `context`: the first call gives the
// context's own frame, later ones its callers. False when the walk ends (no caller, an unreadable
// link, a caller outside every module when `get_module_base` is given), for another machine,
// process or thread, or when the context lacks its control registers (last error invalid
// parameter). `read_memory` and `translate_address` must be null: this process's memory is read
// directly. `function_table_access`, when given, fills FuncTableEntry for each frame.
BOOL StackWalk64(DWORD machine, HANDLE process, HANDLE thread, StackFrame64* frame,
                 ContextRecord* context, ReadProcessMemoryRoutine64 read_memory,
                 FunctionTableAccessRoutine64 function_table_access,
                 GetModuleBaseRoutine64 get_module_base,
                 TranslateAddressRoutine64 translate_address);

}  // namespace win

#endif  // WIN_DIAGNOSTICS_STACK_WALK_H_
