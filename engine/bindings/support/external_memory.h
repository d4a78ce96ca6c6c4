// The external memory of the current script engine instance: native memory that script objects
// keep alive (cloned values, buffers) and that the engine counts towards its collection pressure.
//
//   if (engine::AdjustExternalMemory(size)) { ... }   // the engine was told to collect soon
//   engine::AdjustExternalMemory(-size);               // when the memory goes
//
// Calls act on the calling thread's current instance; without one they do nothing. The limit is
// process-wide.

#ifndef ENGINE_BINDINGS_SUPPORT_EXTERNAL_MEMORY_H_
#define ENGINE_BINDINGS_SUPPORT_EXTERNAL_MEMORY_H_

#include <stdint.h>

namespace engine {

// Adds `delta` to the current instance's external memory; true when a growth took the amount
// past the limit and the engine was told (a shrinking never tells it).
bool AdjustExternalMemory(int64_t delta);
// The external-memory limit that AdjustExternalMemory watches (for tests).
void SetExternalMemoryLimit(int64_t bytes);

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_EXTERNAL_MEMORY_H_
