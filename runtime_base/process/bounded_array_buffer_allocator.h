// The process's allocator of array-buffer memory: the script runtime's own allocator with the
// process's memory bound (runtime_base/heap/process_memory_bound.h) in front of it.
//
//   std::unique_ptr<node::ArrayBufferAllocator> allocator = CreateBoundedArrayBufferAllocator();
//
// Every allocation is noted as growth of the process's memory; under a bound the zeroed ones are
// written, so that the memory a buffer holds is resident, and counted, from the start rather than
// from when a script first touches it. The runtime's switch for buffers left unzeroed reaches only
// its own allocator, which this one does not expose: buffers are always zeroed. Any thread, as the
// engine's allocator interface allows.

#ifndef RUNTIME_BASE_PROCESS_BOUNDED_ARRAY_BUFFER_ALLOCATOR_H_
#define RUNTIME_BASE_PROCESS_BOUNDED_ARRAY_BUFFER_ALLOCATOR_H_

#include <node.h>

#include <memory>

namespace runtime_base {

std::unique_ptr<node::ArrayBufferAllocator> CreateBoundedArrayBufferAllocator();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_BOUNDED_ARRAY_BUFFER_ALLOCATOR_H_
