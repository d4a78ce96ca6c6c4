/*
 * Turns the bytes of a pack file into a searchable object, in two stages. Parse checks the whole
 * table once and hands the bytes to a private constructor; Find then reads ids and offsets without
 * checking them again. That works because the bytes are const after construction, so the checked
 * bounds and order keep holding.
 */
#include "runtime_base/resources/resource_pack.h"

#include <string.h>

namespace runtime_base {

namespace {

// memcpy works at any alignment; the caller keeps offset + 4 within the bytes.
uint32_t ReadUint32(const std::string& bytes, size_t offset) {
  uint32_t value;
  memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

uint16_t ReadUint16(const std::string& bytes, size_t offset) {
  uint16_t value;
  memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

bool Fail(std::string* error, const char* why) {
  *error = why;
  return false;
}

// The checks of the file comment, in order.
bool Validate(const std::string& bytes, uint32_t* entry_count, std::string* error) {
  // Comes first, since the reads below need bytes 0 to 11.
  if (bytes.size() < ResourcePack::kHeaderSize) return Fail(error, "shorter than its header");
  if (memcmp(bytes.data(), ResourcePack::kMagic, sizeof(ResourcePack::kMagic)) != 0) {
    return Fail(error, "not a resource pack");
  }
  if (ReadUint32(bytes, 4) != ResourcePack::kVersion) return Fail(error, "unknown version");
  // Held in 64 bits: a count of 0x40000000 times 12 would wrap to 0 in 32 bits and make the table
  // look empty.
  const uint64_t count = ReadUint32(bytes, 8);
  const uint64_t table_end = ResourcePack::kHeaderSize + count * ResourcePack::kEntrySize;
  if (table_end > bytes.size()) return Fail(error, "shorter than its entry table");
  // Starts below every uint16 value, so id 0 is accepted as the first entry.
  int32_t previous_id = -1;
  for (uint64_t i = 0; i < count; ++i) {
    const size_t entry = ResourcePack::kHeaderSize + i * ResourcePack::kEntrySize;
    const int32_t id = ReadUint16(bytes, entry);
    if (id <= previous_id) return Fail(error, "entry ids out of order");
    previous_id = id;
    const uint64_t offset = ReadUint32(bytes, entry + 4);
    const uint64_t length = ReadUint32(bytes, entry + 8);
    // An empty entry may start exactly at the end of the file.
    if (offset < table_end || offset + length > bytes.size()) {
      return Fail(error, "an entry's data lies outside the file");
    }
  }
  *entry_count = static_cast<uint32_t>(count);
  return true;
}

}  // namespace

std::unique_ptr<ResourcePack> ResourcePack::Parse(std::string bytes, int32_t scale,
                                                  std::string* error) {
  uint32_t count = 0;
  if (bytes.size() > kMaximumSize) {
    *error = "larger than a pack may be";
    return nullptr;
  }
  if (!Validate(bytes, &count, error)) return nullptr;
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<ResourcePack>(new ResourcePack(std::move(bytes), count, scale));
}

ResourcePack::ResourcePack(std::string bytes, uint32_t entry_count, int32_t scale)
    : bytes_(std::move(bytes)), entry_count_(entry_count), scale_(scale) {}

bool ResourcePack::Find(uint16_t id, std::string_view* data) const {
  // Binary search over the validated, ascending table.
  uint32_t low = 0;
  uint32_t high = entry_count_;
  // With ids 1, 7 and 300, a search for 2 meets 7, sets high to 1, meets 1, sets low to 1 and
  // ends, leaving data unwritten.
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    const size_t entry = kHeaderSize + size_t{middle} * kEntrySize;
    const uint16_t found = ReadUint16(bytes_, entry);
    if (found == id) {
      *data = std::string_view(bytes_.data() + ReadUint32(bytes_, entry + 4),
                               ReadUint32(bytes_, entry + 8));
      return true;
    }
    if (found < id) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return false;
}

}  // namespace runtime_base
