/*
 * Appends named values to a byte area that other processes can read, and rebuilds an index of
 * names from those same bytes. The constructor stamps or reads the owner block and imports what is
 * there, Set appends an entry or overwrites a value in place, and Snapshot copies the values out
 * between two imports. The write position is both the append point and the place where the next
 * import resumes. Once an import finds the owner block changed, the object drops its area and Set
 * does nothing from then on.
 */
#include "base/activity/activity_named_values.h"

#include <atomic>
#include <cstring>

namespace base {
namespace {

constexpr size_t kHeaderBytes = 6;  // type, name length, value size, entry size

size_t RoundDown8(size_t value) { return value & ~size_t{7}; }
size_t RoundUp8(size_t value) { return (value + 7) & ~size_t{7}; }

uint16_t LoadSize(const uint8_t* field) {
  return std::atomic_ref<uint16_t>(*reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(field)))
      .load(std::memory_order_acquire);
}

// A plain copy is enough: Import loads the type with acquire first, and Set fills this field
// before it publishes the type and leaves it alone afterwards.
uint16_t ReadEntrySize(const uint8_t* entry) {
  uint16_t size;
  std::memcpy(&size, entry + 4, sizeof(size));
  return size;
}

}  // namespace

ActivityNamedValues::ActivityNamedValues(void* area, size_t size) {
  if (!area || size < sizeof(OwningProcess)) return;
  area_ = static_cast<uint8_t*>(area);
  bytes_left_ = RoundDown8(size);
  auto* owner = reinterpret_cast<OwningProcess*>(area_);
  if (std::atomic_ref<uint32_t>(owner->data_id).load(std::memory_order_acquire) == 0) {
    StampOwningProcess(owner);
  }
  write_position_ = area_ + sizeof(OwningProcess);
  bytes_left_ -= sizeof(OwningProcess);
  if (!ReadOwningProcess(owner, &process_id_, &create_stamp_)) {
    area_ = nullptr;
    write_position_ = nullptr;
    bytes_left_ = 0;
    return;
  }
  data_id_ = std::atomic_ref<uint32_t>(owner->data_id).load(std::memory_order_acquire);
  Import();
}

ActivityNamedValues::~ActivityNamedValues() = default;

void ActivityNamedValues::Set(std::string_view name, ValueType type, const void* value,
                              size_t size) {
  if (size > kMaxValueSize) size = kMaxValueSize;
  if (!area_) return;
  if (name.size() > kMaxNameLength) name = name.substr(0, kMaxNameLength);

  auto it = index_.find(name);
  if (it == index_.end()) {
    const size_t name_length = name.size();
    // This rounds the end of the name up to a multiple of 8: a 9-byte name ends at 15 and gives
    // 16, a 10-byte name ends at 16 and gives 16 too.
    size_t value_offset = RoundDown8(name_length + 13);
    if (value_offset > bytes_left_) return;
    size_t entry_size = value_offset + RoundUp8(size);
    if (entry_size > bytes_left_) entry_size = bytes_left_;
    // With a 9-byte name, byte 15 is free and the entry takes 16 bytes; with a 10-byte name there
    // is no padding, so the value sits at 16 and the entry takes 24.
    if (size == 1 && value_offset - kHeaderBytes > name_length) {
      // The value fits in the last byte of the name's padding.
      value_offset -= 1;
      entry_size = value_offset + 1;
    } else if (size != 0) {
      if (size > entry_size - value_offset) size = entry_size - value_offset;
      if (size == 0) return;
    }
    uint8_t* entry = write_position_;
    write_position_ += entry_size;
    bytes_left_ -= entry_size;
    entry[1] = static_cast<uint8_t>(name_length);
    auto stored_size = static_cast<uint16_t>(entry_size);
    std::memcpy(entry + 4, &stored_size, sizeof(stored_size));
    std::memcpy(entry + kHeaderBytes, name.data(), name_length);
    // The type goes last, with release: an importer that sees it nonzero also sees the name and
    // the entry size.
    std::atomic_ref<uint8_t>(entry[0]).store(type, std::memory_order_release);
    // The key views the name inside the area, not the caller's text, which may be gone after this
    // call.
    std::string_view key(reinterpret_cast<const char*>(entry + kHeaderBytes), name_length);
    it =
        index_.emplace(key, Entry{entry + value_offset, entry + 2, type, entry_size - value_offset})
            .first;
  }

  Entry& entry = it->second;
  if (size > entry.capacity) size = entry.capacity;
  std::atomic_ref<uint16_t> size_field(*reinterpret_cast<uint16_t*>(entry.size_field));
  // The acquire half keeps the copy below from moving ahead of the zero; the release store after
  // it makes the bytes visible before their size.
  size_field.exchange(0, std::memory_order_acq_rel);
  if (size != 0) std::memcpy(entry.value, value, size);
  size_field.store(static_cast<uint16_t>(size), std::memory_order_release);
}

void ActivityNamedValues::Import() {
  while (area_ && bytes_left_ > kHeaderBytes) {
    uint8_t* entry = write_position_;
    uint8_t type = std::atomic_ref<uint8_t>(entry[0]).load(std::memory_order_acquire);
    if (type == kEndOfList) break;
    size_t entry_size = ReadEntrySize(entry);
    // Entries are written 8-aligned with sizes in multiples of 8; anything else is not ours.
    if (entry_size > bytes_left_ || entry_size % 8 != 0) break;
    size_t name_length = entry[1];
    size_t value_offset = RoundDown8(name_length + 13);
    uint16_t value_size = LoadSize(entry + 2);
    // An entry that ends at the value offset yet holds one byte has it in the name's padding, as
    // Set placed it.
    if (entry_size == value_offset && value_size == 1) value_offset -= 1;
    if (entry_size < value_offset + value_size) break;
    std::string_view key(reinterpret_cast<const char*>(entry + kHeaderBytes), name_length);
    index_.emplace(key, Entry{entry + value_offset, entry + 2, static_cast<ValueType>(type),
                              entry_size - value_offset});
    write_position_ += entry_size;
    bytes_left_ -= entry_size;
  }
  if (!area_) return;
  // A block that changed means the record was freed and reused: its entries are someone else's.
  const auto* owner = reinterpret_cast<const OwningProcess*>(area_);
  int64_t process_id = 0, create_stamp = 0;
  uint32_t data_id = std::atomic_ref<uint32_t>(const_cast<uint32_t&>(owner->data_id)).load();
  if (!ReadOwningProcess(owner, &process_id, &create_stamp) || data_id != data_id_ ||
      process_id != process_id_ || create_stamp != create_stamp_) {
    area_ = nullptr;
    write_position_ = nullptr;
    bytes_left_ = 0;
    index_.clear();
  }
}

bool ActivityNamedValues::Snapshot(std::map<std::string, TypedValue>* out) {
  Import();
  for (const auto& [name, entry] : index_) {
    TypedValue value;
    value.type = entry.type;
    size_t size = LoadSize(entry.size_field);
    if (size > entry.capacity) size = entry.capacity;
    // The type comes from the shared bytes and may match no enumerator; such entries are skipped.
    switch (static_cast<uint8_t>(entry.type)) {
      case kRawValue:
      case kString:
        value.bytes.assign(reinterpret_cast<const char*>(entry.value), size);
        break;
      case kRawReference:
      case kStringReference:
        if (entry.capacity < 16) continue;
        std::memcpy(&value.address, entry.value, 8);
        std::memcpy(&value.length, entry.value + 8, 8);
        break;
      case kChar:
      case kBool:
        if (entry.capacity < 1) continue;
        value.number = entry.value[0];
        break;
      case kSigned:
      case kUnsigned:
        if (entry.capacity < 8) continue;
        std::memcpy(&value.number, entry.value, 8);
        break;
      default:
        continue;
    }
    out->emplace(std::string(name), std::move(value));
  }
  // The second import repeats the owner check after the copying, so values taken while the area
  // changed hands are thrown away.
  Import();
  if (!area_) {
    out->clear();
    return false;
  }
  return true;
}

}  // namespace base
