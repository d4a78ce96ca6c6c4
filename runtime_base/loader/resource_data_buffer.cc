#include "runtime_base/loader/resource_data_buffer.h"

#include <string.h>

#include <algorithm>

namespace runtime_base {

void ResourceDataBuffer::Append(const uint8_t* bytes, size_t length) {
  if (length == 0) return;
  auto copy = std::make_unique<uint8_t[]>(length);
  memcpy(copy.get(), bytes, length);
  chunks_.push_back({std::move(copy), length, size_});
  size_ += length;
}

size_t ResourceDataBuffer::GetChunkAt(size_t offset, const uint8_t** data) const {
  *data = nullptr;
  if (offset >= size_) return 0;
  // The last chunk that starts at or before the offset.
  auto after = std::upper_bound(chunks_.begin(), chunks_.end(), offset,
                                [](size_t at, const Chunk& chunk) { return at < chunk.start; });
  const Chunk& chunk = *(after - 1);
  size_t within = offset - chunk.start;
  *data = chunk.bytes.get() + within;
  return chunk.length - within;
}

bool ResourceDataBuffer::CopyPrefix(uint8_t* out, size_t length) const {
  if (length > size_) return false;
  size_t copied = 0;
  while (copied < length) {
    const uint8_t* chunk;
    size_t got = std::min(GetChunkAt(copied, &chunk), length - copied);
    memcpy(out + copied, chunk, got);
    copied += got;
  }
  return true;
}

}  // namespace runtime_base
