// ResourceDataBuffer: the body of a resource as it arrives, kept as the chunks it came in, shared
// by counted reference between the resource and its readers.
//
//   auto buffer = base::MakeRefCounted<runtime_base::ResourceDataBuffer>();
//   buffer->Append(bytes, n);
//   const uint8_t* chunk;
//   for (size_t at = 0, got; (got = buffer->GetChunkAt(at, &chunk)) != 0; at += got) Use(chunk,
//   got);
//
// Bytes are only ever added; a chunk's bytes stay where they are for the buffer's life, so a
// pointer GetChunkAt gave stays valid. The count is atomic; the bytes belong to the resource's
// loading thread (append and read there).

#ifndef RUNTIME_BASE_LOADER_RESOURCE_DATA_BUFFER_H_
#define RUNTIME_BASE_LOADER_RESOURCE_DATA_BUFFER_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "base/memory/ref_counted_object.h"

namespace runtime_base {

class ResourceDataBuffer final : public base::RefCountedObject {
 public:
  ResourceDataBuffer() = default;

  // Adds a copy of `length` bytes as one chunk (nothing for 0).
  void Append(const uint8_t* bytes, size_t length);
  // The number of bytes held.
  size_t size() const { return size_; }
  // The bytes from `offset` to the end of the chunk that holds it: their count, with `*data`
  // pointing at the first; 0 (and null) at or past the end.
  size_t GetChunkAt(size_t offset, const uint8_t** data) const;
  // Copies the first `length` bytes into `out`; false (nothing copied) when fewer are held.
  [[nodiscard]] bool CopyPrefix(uint8_t* out, size_t length) const;

 private:
  struct Chunk {
    std::unique_ptr<uint8_t[]> bytes;
    size_t length;
    size_t start;  // offset of the first byte in the whole body
  };
  std::vector<Chunk> chunks_;
  size_t size_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_RESOURCE_DATA_BUFFER_H_
