/*
 * Creates zero-filled array buffers with one reference and frees them when the last reference is
 * released.
 */
#include "engine/heap/typed_array_view.h"

#include <string.h>

namespace engine {

ArrayBufferRecord* MakeArrayBuffer(uint32_t byte_length) {
  auto* buffer = static_cast<ArrayBufferRecord*>(
      runtime_base::PartitionedAllocator::Allocate(sizeof(ArrayBufferRecord), "ArrayBuffer"));
  buffer->count = 1;
  // Stays null for a zero-length buffer, which has no contents record at all.
  buffer->contents = nullptr;
  if (byte_length != 0) {
    auto* contents = static_cast<ArrayBufferContents*>(
        runtime_base::PartitionedAllocator::Allocate(sizeof(ArrayBufferContents), nullptr));
    contents->data =
        static_cast<uint8_t*>(runtime_base::PartitionedAllocator::AllocateBuffer(byte_length));
    memset(contents->data, 0, byte_length);
    contents->byte_length = byte_length;
    contents->release_external = nullptr;
    buffer->contents = contents;
  }
  return buffer;
}

void ReleaseArrayBuffer(ArrayBufferRecord* buffer) {
  if (buffer == nullptr) return;
  // The comparison sees the count before the decrement, so only the release that finds 1 goes on
  // to free.
  if (buffer->count-- != 1) return;
  if (ArrayBufferContents* contents = buffer->contents; contents != nullptr) {
    if (contents->release_external != nullptr) {
      // The callback receives the contents, and neither they nor their data are freed here; only
      // the buffer record is.
      contents->release_external(contents);
      runtime_base::PartitionedAllocator::Free(buffer);
      return;
    }
    runtime_base::PartitionedAllocator::FreeBuffer(contents->data);
    runtime_base::PartitionedAllocator::Free(contents);
  }
  runtime_base::PartitionedAllocator::Free(buffer);
}

}  // namespace engine
