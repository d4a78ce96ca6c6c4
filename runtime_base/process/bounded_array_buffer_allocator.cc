/*
 * Wraps the script runtime's array-buffer allocator and reports growth to the process's memory
 * bound. The inner allocator does the real work of each call, and growth is noted only after it
 * has succeeded, so a failed allocation counts nothing.
 */
#include "runtime_base/process/bounded_array_buffer_allocator.h"

#include <string.h>

#include "runtime_base/heap/process_memory_bound.h"

namespace runtime_base {

namespace {

class BoundedArrayBufferAllocator final : public node::ArrayBufferAllocator {
 public:
  BoundedArrayBufferAllocator() : inner_(node::ArrayBufferAllocator::Create()) {}

  void* Allocate(size_t length) override {
    // Without a bound the inner allocator supplies the zeroed memory itself, and no pages are
    // touched here for the sake of counting.
    if (ProcessMemoryBound() == 0) return inner_->Allocate(length);
    void* data = inner_->AllocateUninitialized(length);
    if (data == nullptr) return nullptr;
    // Zeroes the block and also makes its pages resident, so the growth noted next is memory the
    // process really holds.
    memset(data, 0, length);
    NoteProcessMemoryGrowth(kArrayBufferMemoryName, length);
    return data;
  }
  void* AllocateUninitialized(size_t length) override {
    void* data = inner_->AllocateUninitialized(length);
    if (data != nullptr) NoteProcessMemoryGrowth(kArrayBufferMemoryName, length);
    return data;
  }
  void* Reallocate(void* data, size_t old_length, size_t new_length) override {
    void* moved = inner_->Reallocate(data, old_length, new_length);
    // Only the added part counts: going from 16 to 64 bytes notes 48, while shrinking or failing
    // notes nothing.
    if (moved != nullptr && new_length > old_length) {
      NoteProcessMemoryGrowth(kArrayBufferMemoryName, new_length - old_length);
    }
    return moved;
  }
  void Free(void* data, size_t length) override { inner_->Free(data, length); }

 private:
  // The runtime reads its zero-fill switch through this; null leaves the switch without effect.
  node::NodeArrayBufferAllocator* GetImpl() override { return nullptr; }

  std::unique_ptr<node::ArrayBufferAllocator> inner_;
};

}  // namespace

std::unique_ptr<node::ArrayBufferAllocator> CreateBoundedArrayBufferAllocator() {
  return std::make_unique<BoundedArrayBufferAllocator>();
}

}  // namespace runtime_base
