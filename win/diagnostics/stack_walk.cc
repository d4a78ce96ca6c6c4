#include "win/diagnostics/stack_walk.h"

#include <execinfo.h>
#include <sys/uio.h>
#include <unistd.h>

namespace win {

namespace {

// The most frames one unwind gathers: a walk's own frames (the walking calls and, for a signal
// context, the handler's) come before the context's, so it looks further than a capture keeps.
constexpr int kUnwindCapacity = 160;

// What the reserved words of a frame record hold between calls of a walk.
constexpr int kStepIndex = 0;     // frames given so far
constexpr int kUnwindOrigin = 1;  // the program counter the walk started from
constexpr int kWalkMode = 2;      // how later frames are found
constexpr uint64_t kModeUnknown = 0;
constexpr uint64_t kModeUnwinder = 1;
constexpr uint64_t kModeFramePointers = 2;

// Reads 8 bytes of this process's memory without faulting on a bad address.
bool ReadWordSafely(uint64_t address, uint64_t* value) {
  struct iovec local = {value, sizeof(*value)};
  struct iovec remote = {reinterpret_cast<void*>(address), sizeof(*value)};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) ==
         static_cast<ssize_t>(sizeof(*value));
}

bool IsOwnProcess(HANDLE process) { return process == kCurrentProcessPseudoHandle; }

// The `index`-th frame after `origin` as the unwinder sees it from here; false when the
// unwinder does not pass `origin` or stops before that frame.
__attribute__((noinline)) bool UnwoundFrameAfter(uint64_t origin, uint64_t index, uint64_t* pc) {
  void* unwound[kUnwindCapacity];
  const int count = backtrace(unwound, kUnwindCapacity);
  for (int i = 0; i < count; ++i) {
    if (reinterpret_cast<uintptr_t>(unwound[i]) != origin) continue;
    if (index >= static_cast<uint64_t>(count - i)) return false;
    *pc = reinterpret_cast<uintptr_t>(unwound[i + index]);
    return true;
  }
  return false;
}

// Moves `frame` and `context` one link up the frame-pointer chain.
bool FollowFramePointer(StackFrame64* frame, ContextRecord* context) {
  const uint64_t link = frame->AddrFrame.Offset;
  if (link == 0 || link % 8 != 0) return false;
  uint64_t next = 0;
  uint64_t return_address = 0;
  if (!ReadWordSafely(link, &next) || !ReadWordSafely(link + 8, &return_address)) return false;
  if (return_address == 0) return false;
  frame->AddrPC.Offset = return_address;
  frame->AddrStack.Offset = link + 16;
  // A chain must move up the stack; a link that does not ends it after this frame.
  frame->AddrFrame.Offset = next > link ? next : 0;
  greg_t* registers = context->registers.uc_mcontext.gregs;
  registers[REG_RIP] = static_cast<greg_t>(frame->AddrPC.Offset);
  registers[REG_RSP] = static_cast<greg_t>(frame->AddrStack.Offset);
  registers[REG_RBP] = static_cast<greg_t>(frame->AddrFrame.Offset);
  return true;
}

}  // namespace

__attribute__((noinline)) uint16_t RtlCaptureStackBackTrace(DWORD frames_to_skip,
                                                            DWORD frames_to_capture, void** frames,
                                                            DWORD* hash) {
  if (hash != nullptr) *hash = 0;
  if (frames == nullptr || frames_to_capture == 0) return 0;
  // The caller's frame is the first reported: the unwinder's frames before it lie in this
  // function and, in instrumented builds, in a wrapper of the unwinder that the checkers add.
  constexpr int kOwnFramesAtMost = 4;
  void* unwound[kUnwindCapacity];
  const uint64_t wanted = uint64_t{frames_to_skip} + kOwnFramesAtMost + frames_to_capture;
  const int count =
      backtrace(unwound, wanted < kUnwindCapacity ? static_cast<int>(wanted) : kUnwindCapacity);
  void* const caller = __builtin_extract_return_addr(__builtin_return_address(0));
  int first = 1;
  for (int i = 0; i < count && i < kOwnFramesAtMost; ++i) {
    if (unwound[i] == caller) {
      first = i;
      break;
    }
  }
  uint16_t stored = 0;
  for (uint64_t i = uint64_t{frames_to_skip} + static_cast<uint64_t>(first);
       i < static_cast<uint64_t>(count) && stored < frames_to_capture; ++i) {
    frames[stored++] = unwound[i];
  }
  return stored;
}

BOOL StackWalk64(DWORD machine, HANDLE process, HANDLE thread, StackFrame64* frame,
                 ContextRecord* context, ReadProcessMemoryRoutine64 read_memory,
                 FunctionTableAccessRoutine64 function_table_access,
                 GetModuleBaseRoutine64 get_module_base,
                 TranslateAddressRoutine64 translate_address) {
  if (machine != kImageFileMachineAmd64 || !IsOwnProcess(process) ||
      thread != kCurrentThreadPseudoHandle || frame == nullptr || context == nullptr ||
      read_memory != nullptr || translate_address != nullptr ||
      (context->ContextFlags & kContextControl) != kContextControl) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  uint64_t& step = frame->Reserved[kStepIndex];
  if (step == 0) {
    // The first frame is the context's own.
    const greg_t* registers = context->registers.uc_mcontext.gregs;
    if (frame->AddrPC.Offset == 0) frame->AddrPC.Offset = static_cast<uint64_t>(registers[REG_RIP]);
    if (frame->AddrFrame.Offset == 0) {
      frame->AddrFrame.Offset = static_cast<uint64_t>(registers[REG_RBP]);
    }
    if (frame->AddrStack.Offset == 0) {
      frame->AddrStack.Offset = static_cast<uint64_t>(registers[REG_RSP]);
    }
    frame->Reserved[kUnwindOrigin] = frame->AddrPC.Offset;
    frame->Reserved[kWalkMode] = kModeUnknown;
  } else {
    uint64_t& mode = frame->Reserved[kWalkMode];
    uint64_t pc = 0;
    if (mode != kModeFramePointers &&
        UnwoundFrameAfter(frame->Reserved[kUnwindOrigin], step, &pc)) {
      mode = kModeUnwinder;
      frame->AddrPC.Offset = pc;
      context->registers.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(pc);
    } else if (mode == kModeUnwinder) {
      return 0;  // the unwinder's walk has ended
    } else {
      mode = kModeFramePointers;
      if (!FollowFramePointer(frame, context)) return 0;
    }
    if (get_module_base != nullptr && get_module_base(process, frame->AddrPC.Offset) == 0) {
      return 0;
    }
  }
  frame->AddrPC.Mode = frame->AddrFrame.Mode = frame->AddrStack.Mode = kAddrModeFlat;
  frame->FuncTableEntry = function_table_access != nullptr
                              ? function_table_access(process, frame->AddrPC.Offset)
                              : nullptr;
  ++step;
  return 1;
}

}  // namespace win
