// Symbol lookup for crash paths: finds the function that holds a program counter by reading the
// symbol tables of the process's mapped ELF files with open, read, pread and close only, into
// buffers on the caller's stack. No allocation, no lock, no loader call: it may run in a signal
// handler while the process is in any state. Names come out as stored (not demangled), and there
// is no file or line information; the ordinary resolver of CallStackCapture gives both.

#ifndef BASE_PROCESS_INTERNAL_SIGNAL_SAFE_SYMBOLIZER_H_
#define BASE_PROCESS_INTERNAL_SIGNAL_SAFE_SYMBOLIZER_H_

#include <stddef.h>
#include <stdint.h>

namespace base::internal {

// On success writes the NUL-terminated symbol name (cut to fit `capacity`, which must be at
// least 1) and the distance of `address` from the symbol's start, and gives true. Gives false
// when no mapped file holds a function symbol around the address.
bool FindSymbolSignalSafe(uintptr_t address, char* name, size_t capacity, uint64_t* displacement);

// Appends text and numbers to a fixed buffer and writes it out with write(2): the output side of
// crash paths. Text past the buffer's end is dropped; Flush writes what was gathered.
class SignalSafeWriter {
 public:
  explicit SignalSafeWriter(int descriptor) : descriptor_(descriptor) {}
  ~SignalSafeWriter() { Flush(); }
  SignalSafeWriter(const SignalSafeWriter&) = delete;
  SignalSafeWriter& operator=(const SignalSafeWriter&) = delete;

  void Text(const char* text);
  void Decimal(uint64_t value);
  void Hex(uint64_t value);  // "0x" and lower-case digits
  void Flush();

 private:
  int descriptor_;
  size_t used_ = 0;
  char buffer_[512];
};

}  // namespace base::internal

#endif  // BASE_PROCESS_INTERNAL_SIGNAL_SAFE_SYMBOLIZER_H_
