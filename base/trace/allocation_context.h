// Where a heap allocation was made: a pseudo stack of frames and a type name.
//
//   AllocationContext context;
//   context.frames[context.frame_count++] = StackFrame::FromName("BrowserMain");
//   context.type_name = "std::string";
//   uint64_t hash = HashAllocationContext(context);
//
// Frames go from the outermost to the innermost. A frame's value is the address of a name text
// (types 0 and 1) or a program counter (type 2); texts must live as long as the process. Plain
// values: copy freely, any thread.

#ifndef BASE_TRACE_ALLOCATION_CONTEXT_H_
#define BASE_TRACE_ALLOCATION_CONTEXT_H_

#include <cstddef>
#include <cstdint>

namespace base {

enum StackFrameType : int32_t {
  // The value is the address of a zero-terminated name (a trace event's name).
  kStackFrameTraceEventName = 0,
  // The value is the address of a name text of its own kind (a thread name, a sentinel).
  kStackFrameThreadName = 1,
  // The value is a program counter.
  kStackFrameProgramCounter = 2,
};

struct StackFrame {
  int32_t type = kStackFrameTraceEventName;
  uint64_t value = 0;

  static StackFrame FromName(const char* name) {
    return {kStackFrameTraceEventName, reinterpret_cast<uintptr_t>(name)};
  }
  static StackFrame FromThreadName(const char* name) {
    return {kStackFrameThreadName, reinterpret_cast<uintptr_t>(name)};
  }
  static StackFrame FromProgramCounter(const void* pc) {
    return {kStackFrameProgramCounter, reinterpret_cast<uintptr_t>(pc)};
  }
};

inline constexpr int kMaxAllocationFrames = 48;

struct AllocationContext {
  StackFrame frames[kMaxAllocationFrames];
  uint64_t frame_count = 0;
  // Null when no type name was given.
  const char* type_name = nullptr;
};

// Two contexts are equal when their frame counts, every frame (type and value) and their type-name
// pointers are equal.
bool operator==(const AllocationContext& a, const AllocationContext& b);

// SuperFastHash of the frame values (8 bytes each) to h; then type-name address * 0x9E3779B1 +
// 3 * h, in 64-bit wrapping arithmetic.
uint64_t HashAllocationContext(const AllocationContext& context);

struct AllocationContextHash {
  size_t operator()(const AllocationContext& context) const {
    return static_cast<size_t>(HashAllocationContext(context));
  }
};

}  // namespace base

#endif  // BASE_TRACE_ALLOCATION_CONTEXT_H_
