// Call stacks as program counters, and their text with symbol names, files and lines.
//
//   base::CallStackCapture stack = base::CallStackCapture::StackTrace();
//   stack.Print();  // to standard error: one line per frame
//
// A CallStackCapture is a plain value of at most 62 frames; capturing takes no lock and is safe
// on any thread. Writing it resolves symbols through one process-wide resolver (prepared on first
// use, its lookups serialised by one lock) through the operating system's symbol services
// (win/diagnostics), which read the loaded modules' symbol tables and debug information. A failed
// preparation is remembered: every later text lists the bare addresses after a failure line with
// the error code.
//
// Crash paths use WriteToDescriptorSignalSafe, which is async-signal-safe: it names each frame's
// function from the mapped files' symbol tables (names as stored, no files or lines) without
// allocating or locking.

#ifndef BASE_PROCESS_CALL_STACK_CAPTURE_H_
#define BASE_PROCESS_CALL_STACK_CAPTURE_H_

#include <stddef.h>
#include <stdint.h>
#include <ucontext.h>

#include <iosfwd>
#include <string>

namespace base {

class CallStackCapture {
 public:
  static constexpr size_t kMaxFrames = 62;

  // An empty trace.
  CallStackCapture() = default;

  // The current stack, innermost frame first (the capturing function itself is frame 0), at
  // most min(62, maximum_count) frames.
  static CallStackCapture StackTrace();
  static CallStackCapture StackTrace(size_t maximum_count);
  // The stack described by a register context (a signal's, or one from getcontext): the
  // context's program counter first, then its callers; at most 62 frames. Async-signal-safe as
  // far as the system unwinder is (it is loaded beforehand by any earlier capture).
  static CallStackCapture StackTrace(const ucontext_t& context);

  // The frame array, null when the count is 0.
  const uint64_t* Addresses(size_t* count) const;

  // One header line, then one line per frame: "    name [0xaddress+displacement]" or
  // "    (no symbol) [0xaddress]", followed by " (file:line)" when line information is known.
  // Stops early when the stream fails.
  void WriteToStream(std::ostream& stream) const;
  // WriteToStream on standard error.
  void Print() const;
  // The same frame lines for crash paths, written with write(2) to `descriptor`.
  void WriteToDescriptorSignalSafe(int descriptor) const;

 private:
  // Entries at and beyond count_ are zero.
  uint64_t frames_[kMaxFrames] = {};
  uint64_t count_ = 0;
};

// Prepares the symbol services once; later calls give the first call's answer. The search path
// for separate debug information is the services' default, then the directory of the executable.
// The first trace written calls it; call it directly only before other threads start.
bool PrepareSymbolEngine();

// Whether PrepareSymbolEngine has run.
bool SymbolEngineReady();
// The error code of the failed preparation, 0 after success (or before it ran).
uint32_t SymbolSetupError();

// The executable's full path (at most 259 units; longer paths are cut), empty when unknown.
std::u16string GetModuleFilePath();

}  // namespace base

#endif  // BASE_PROCESS_CALL_STACK_CAPTURE_H_
