// KeepAlive: makes a value on the stack stay visible in a crash dump.
//
//   char copy[1024];
//   ...
//   KeepAlive(copy);   // the compiler must assume the bytes are read
//
// An empty function: passing it the address of a local forces the compiler to keep the local's
// contents in memory up to the call, so crash analysis finds them on the stack. Inline, since a
// task run calls it twice; the empty assembly with the address as input is a use the optimiser
// cannot see through, inlined or not. Any thread may call it.

#ifndef BASE_MEMORY_KEEP_ALIVE_H_
#define BASE_MEMORY_KEEP_ALIVE_H_

namespace base {

inline void KeepAlive(const void* address) { asm volatile("" : : "r"(address) : "memory"); }

}  // namespace base

#endif  // BASE_MEMORY_KEEP_ALIVE_H_
