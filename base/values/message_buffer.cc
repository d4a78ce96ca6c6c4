#include "base/values/message_buffer.h"

#include <stdlib.h>
#include <string.h>

#include <limits>
#include <utility>

#include "base/check/check.h"
#include "base/sync/held_lock.h"

namespace base {

namespace {

constexpr uint64_t RoundUp4(uint64_t x) { return (x + 3) & ~uint64_t{3}; }
constexpr uint64_t RoundUp64(uint64_t x) { return (x + 63) & ~uint64_t{63}; }
constexpr uint64_t RoundUp4096(uint64_t x) { return (x + 4095) & ~uint64_t{4095}; }

// Payloads are sized by a 32-bit field.
constexpr uint64_t kMaxPayload = std::numeric_limits<uint32_t>::max() & ~uint64_t{3};

char* Reallocate(char* block, uint64_t size) {
  void* grown = realloc(block, size);
  KILN_CHECK(grown != nullptr, "out of memory");
  return static_cast<char*>(grown);
}

// Optimization: large blocks released on a thread are kept (a few, of bounded size) for that
// thread's next large buffer. Host messages of tens of kilobytes are made and released at every
// round trip; handed back to the allocator, such a block is often returned to the system and the
// next one faults its pages in again.
constexpr uint64_t kSpareMinimum = 16 * 1024;
constexpr uint64_t kSpareMaximum = 512 * 1024;
constexpr int kSpareCount = 2;

struct SpareBlocks {
  char* blocks[kSpareCount] = {};
  uint64_t sizes[kSpareCount] = {};
  ~SpareBlocks();
};

// Set once the thread's spares are gone (at thread exit), so that a buffer released after that
// frees its block. Trivially destructible, so it can still be read then.
thread_local bool spares_gone = false;
thread_local SpareBlocks spares;

SpareBlocks::~SpareBlocks() {
  spares_gone = true;
  for (char* block : blocks) free(block);
}

// Blocks above kSpareMaximum are kept process-wide, since messages that large are often made on
// one thread and released on another (a request written by the sending thread and freed there, a
// message read on one thread and handled on another). Two are kept, of at most the largest block
// released so far, so the memory kept is at most twice that of the largest message: one for the
// message being made, one for the message coming back.
constexpr int kLargeSpareCount = 2;
// Above this a block is returned to the allocator: messages are much smaller (a peer's may not
// exceed 64 MiB), and so much memory is not held on to for a rare one.
constexpr uint64_t kLargeSpareMaximum = 80ull << 20;

// Blocks kept for the whole process, under their own lock.
template <int kCount>
struct SharedSpareBlocks {
  LockWord lock;
  char* blocks[kCount] = {};
  uint64_t sizes[kCount] = {};
};

using LargeSpareBlocks = SharedSpareBlocks<kLargeSpareCount>;

// Never destroyed: buffers may be released during exit.
LargeSpareBlocks& LargeSpares() {
  static LargeSpareBlocks* const large = new LargeSpareBlocks;
  return *large;
}

// Blocks of 1 to 16 KiB are kept process-wide too, a few of them: a message of a kilobyte or two
// is typically made on the thread that reads a channel and released on the thread that handles
// it, and given back to the allocator there, each such block costs the reading thread a slow
// allocation (the allocator's cache of small blocks is per thread and does not reach that size).
constexpr uint64_t kMediumSpareMinimum = 1024;
constexpr int kMediumSpareCount = 4;

using MediumSpareBlocks = SharedSpareBlocks<kMediumSpareCount>;

// Never destroyed: buffers may be released during exit.
MediumSpareBlocks& MediumSpares() {
  static MediumSpareBlocks* const medium = new MediumSpareBlocks;
  return *medium;
}

// The smallest of `count` kept blocks of at least `size` bytes, removed from the list with its
// size in `*block_size`; null when none fits.
char* TakeBestFit(char** blocks, uint64_t* sizes, int count, uint64_t size,
                  uint64_t* block_size) {
  int best = -1;
  for (int i = 0; i < count; ++i) {
    if (blocks[i] == nullptr || sizes[i] < size) continue;
    if (best < 0 || sizes[i] < sizes[best]) best = i;
  }
  if (best < 0) return nullptr;
  *block_size = sizes[best];
  sizes[best] = 0;
  return std::exchange(blocks[best], nullptr);
}

// Keeps `block` of `size` bytes in the place of the smallest kept block, when that is smaller;
// gives back the block that is let go (`block` itself, the one it replaced, or null).
char* KeepInPlaceOfSmallest(char** blocks, uint64_t* sizes, int count, char* block,
                            uint64_t size) {
  int slot = 0;
  for (int i = 1; i < count; ++i) {
    if (sizes[i] < sizes[slot]) slot = i;
  }
  if (blocks[slot] != nullptr && sizes[slot] >= size) return block;
  char* released = blocks[slot];
  blocks[slot] = block;
  sizes[slot] = size;
  return released;
}

// The smallest kept block of at least `size` bytes, taken from the thread's spares or the
// process's large ones, with its size in `*block_size`; null when none fits.
char* TakeSpareBlock(uint64_t size, uint64_t* block_size) {
  if (size < kSpareMinimum) {
    MediumSpareBlocks& medium = MediumSpares();
    HeldLock held(&medium.lock);
    return TakeBestFit(medium.blocks, medium.sizes, kMediumSpareCount, size, block_size);
  }
  if (size <= kSpareMaximum && !spares_gone) {
    char* block = TakeBestFit(spares.blocks, spares.sizes, kSpareCount, size, block_size);
    if (block != nullptr) return block;
  }
  LargeSpareBlocks& large = LargeSpares();
  HeldLock held(&large.lock);
  return TakeBestFit(large.blocks, large.sizes, kLargeSpareCount, size, block_size);
}

// Keeps `block` (of `size` bytes) for reuse when it is large enough to be worth it and not too
// large to hold on to, in place of a smaller kept one if need be; frees it otherwise.
void ReleaseBlock(char* block, uint64_t size) {
  if (block == nullptr) return;
  if (size < kMediumSpareMinimum || size > kLargeSpareMaximum) {
    free(block);
    return;
  }
  if (size < kSpareMinimum) {
    char* released;
    {
      MediumSpareBlocks& medium = MediumSpares();
      HeldLock held(&medium.lock);
      released = KeepInPlaceOfSmallest(medium.blocks, medium.sizes, kMediumSpareCount, block, size);
    }
    free(released);
    return;
  }
  if (size <= kSpareMaximum) {
    if (spares_gone) {
      free(block);
      return;
    }
    free(KeepInPlaceOfSmallest(spares.blocks, spares.sizes, kSpareCount, block, size));
    return;
  }
  char* released;
  {
    LargeSpareBlocks& large = LargeSpares();
    HeldLock held(&large.lock);
    released = KeepInPlaceOfSmallest(large.blocks, large.sizes, kLargeSpareCount, block, size);
  }
  free(released);
}

}  // namespace

MessageBuffer::MessageBuffer() : MessageBuffer(kDefaultHeaderSize) {}

MessageBuffer::MessageBuffer(uint64_t header_size)
    : MessageBuffer(header_size, kFirstCapacity) {}

MessageBuffer::MessageBuffer(uint64_t header_size, uint64_t payload_capacity) {
  KILN_CHECK(header_size < (uint64_t{1} << 31), "header too large");
  KILN_CHECK(payload_capacity <= kMaxPayload, "message payload beyond 32 bits");
  header_size_ = header_size < 4 ? 4 : RoundUp4(header_size);
  Allocate(payload_capacity <= kFirstCapacity ? kFirstCapacity : RoundUp64(payload_capacity));
  memset(header_, 0, header_size_);
}

MessageBuffer::MessageBuffer(const void* data, int32_t length) : capacity_(kViewCapacity) {
  if (data == nullptr || length < 4) return;
  uint32_t payload_size;
  memcpy(&payload_size, data, sizeof(payload_size));
  const uint32_t header_size = static_cast<uint32_t>(length) - payload_size;
  if (header_size == 0 || header_size > static_cast<uint32_t>(length) || header_size % 4 != 0) {
    return;
  }
  header_ = const_cast<char*>(static_cast<const char*>(data));  // never written: a view
  header_size_ = header_size;
}

MessageBuffer::MessageBuffer(const MessageBuffer& other) {
  if (other.header_ == nullptr) {
    header_size_ = kDefaultHeaderSize;
    Allocate(kFirstCapacity);
    memset(header_, 0, header_size_);
    return;
  }
  header_size_ = other.header_size_;
  CopyPayloadFrom(other);
}

MessageBuffer& MessageBuffer::operator=(const MessageBuffer& other) {
  if (this == &other) return *this;
  if (is_view()) {
    // A view forgets the bytes it does not own.
    header_ = nullptr;
    capacity_ = 0;
  }
  if (other.header_ == nullptr) {
    MessageBuffer empty(other);
    return *this = empty;
  }
  if (header_size_ != other.header_size_) {
    ReleaseBlock(header_, block_size_);
    header_ = nullptr;
    block_size_ = 0;
    header_size_ = other.header_size_;
  }
  CopyPayloadFrom(other);
  return *this;
}

void MessageBuffer::CopyPayloadFrom(const MessageBuffer& other) {
  const uint32_t size = other.payload_size();
  Allocate(RoundUp64(size));
  memcpy(header_, other.header_, header_size_ + size);
  // Note: writes continue after the copied payload. A view may end inside an item (its size need
  // not be a multiple of 4); the next write then starts at the following multiple of 4, after
  // zero padding, and the payload size is left as copied until that write.
  write_offset_ = RoundUp4(size);
  memset(header_ + header_size_ + size, 0, write_offset_ - size);
}

MessageBuffer::~MessageBuffer() {
  if (!is_view()) ReleaseBlock(header_, block_size_);
}

bool MessageBuffer::ReserveFromSpareBlocks(uint64_t payload_capacity) {
  if (is_view() || payload_capacity > kMaxPayload) return false;
  const uint64_t size = header_size_ + payload_capacity;
  if (block_size_ < size) {
    uint64_t spare_size = 0;
    char* spare = size >= kSpareMinimum ? TakeSpareBlock(size, &spare_size) : nullptr;
    if (spare == nullptr) return false;
    memcpy(spare, header_, header_size_ + write_offset_);
    ReleaseBlock(header_, block_size_);
    header_ = spare;
    block_size_ = spare_size;
  }
  if (capacity_ < payload_capacity) capacity_ = payload_capacity;
  return true;
}

void MessageBuffer::Allocate(uint64_t capacity) {
  const uint64_t size = header_size_ + capacity;
  // The block may hold the new capacity already (a kept block larger than was asked for).
  if (header_ != nullptr && block_size_ >= size) {
    capacity_ = capacity;
    return;
  }
  // The capacity stays the one asked for when a larger kept block serves it, so that growth
  // follows the same steps either way.
  uint64_t spare_size = 0;
  char* spare = size >= kMediumSpareMinimum ? TakeSpareBlock(size, &spare_size) : nullptr;
  capacity_ = capacity;
  if (spare == nullptr) {
    header_ = Reallocate(header_, size);
    block_size_ = size;
    return;
  }
  if (header_ != nullptr) {
    memcpy(spare, header_, header_size_ + write_offset_);
    ReleaseBlock(header_, block_size_);
  }
  header_ = spare;
  block_size_ = spare_size;
}

char* MessageBuffer::mutable_header() {
  KILN_CHECK(!is_view(), "a view is read-only");
  return header_;
}

void MessageBuffer::SetPayloadSize(uint32_t size) { memcpy(header_, &size, sizeof(size)); }

char* MessageBuffer::ReserveBytes(uint64_t n) {
  KILN_CHECK(!is_view(), "a view is read-only");
  KILN_CHECK(n <= kMaxPayload && write_offset_ + RoundUp4(n) <= kMaxPayload,
             "message payload beyond 32 bits");
  const uint64_t padded = RoundUp4(n);
  const uint64_t needed = write_offset_ + padded;
  if (needed > capacity_) {
    uint64_t grown = 2 * capacity_;
    if (grown > 4096) grown = RoundUp4096(grown) - 64;
    Allocate(RoundUp64(grown > needed ? grown : needed));
  }
  char* item = header_ + header_size_ + write_offset_;
  memset(item + n, 0, padded - n);
  write_offset_ = needed;
  SetPayloadSize(static_cast<uint32_t>(needed));
  return item;
}

void MessageBuffer::WriteInt16(int16_t value) { memcpy(ReserveBytes(2), &value, 2); }

void MessageBuffer::WriteInt32(int32_t value) { memcpy(ReserveBytes(4), &value, 4); }

void MessageBuffer::WriteFloat64(double value) { memcpy(ReserveBytes(8), &value, 8); }

void MessageBuffer::WriteInt64(int64_t value) { memcpy(ReserveBytes(8), &value, 8); }

bool MessageBuffer::WriteString8(StringSpan text) {
  if (text.size() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  const int32_t length = static_cast<int32_t>(text.size());
  WriteInt32(length);
  if (length > 0) memcpy(ReserveBytes(static_cast<uint64_t>(length)), text.data(), text.size());
  return true;
}

bool MessageBuffer::WriteString16(WideStringSpan text) {
  if (text.size() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max() / 2)) return false;
  const int32_t count = static_cast<int32_t>(text.size());
  WriteInt32(count);
  if (count > 0) memcpy(ReserveBytes(2 * text.size()), text.data(), 2 * text.size());
  return true;
}

bool MessageBuffer::WriteBlock(const void* data, int32_t length) {
  if (length < 0) return false;
  WriteInt32(length);
  if (length > 0) memcpy(ReserveBytes(static_cast<uint64_t>(length)), data, length);
  return true;
}

bool MessageBuffer::WriteRawBytes(const void* data, int32_t length) {
  if (length < 0) return false;
  char* bytes = ReserveBytes(static_cast<uint64_t>(length));
  if (length > 0) memcpy(bytes, data, length);
  return true;
}

}  // namespace base
